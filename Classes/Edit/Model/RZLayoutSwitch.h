#pragma once
// The editor's page-layout operations on the work model: rebuilding a page on another layout (the
// layout switch), the page a layout chooser answer makes, and the switchable layouts of the strip.
// No views here: the editor (RZFolioEditController) owns one RZLayoutSwitch, calls it and does the
// carousel and picker steps it is told about through RZLayoutSwitchDelegate.
//
// Carry-over rule of a switch: the n-th slot of a category takes the ID and content of the n-th old
// element of that category, in page order; masks start empty with ID 0; styled texts take the new
// template's text while they still show the old template's; a picture slot that finds no old
// picture takes at most one picture of the multi-picture pool. Pictures the new layout has room for
// but the page cannot fill come from the page's picture memory or, failing that, from the photo
// picker in Picker mode 1 for exactly the shortfall.
//
// Beyond the plain carry-over:
// - Old elements that find no slot are queued in the rebuilt page's `deletaMediaIds` (service IDs
//   only: a media made on the device has ID 0 until a service answer gives it one), together with
//   the deletions the old page still had queued, so the next sync removes them from the service.
// - A new multi-picture element gets its own copy of its slot's template items, so pictures and IDs
//   written into them never reach the layout record (and never show up in a later switch).
// - A slot that matches an old element takes nothing from the pool (the pool picture stays for a
//   slot that finds none), so a matched picture never carries another picture's file.
#include <ChooseModel/Model/RZModelLayout.h>
#include <Edit/Model/RZPublishModel.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What the editor does around a switch. Every method has an empty default.
class RZLayoutSwitchDelegate {
public:
    virtual ~RZLayoutSwitchDelegate() = default;
    // The rebuilt page is in the work at `position`: rebuild that carousel item (reLoadViewAtIndex:),
    // then showTextTips and hideBtnMaskWith: 2.
    virtual void layoutSwitchReloadPageAtIndex(int64_t position) { (void)position; }
    // The switch ended and the work is stored: getData.
    virtual void layoutSwitchDidFinish(int64_t position) { (void)position; }
};

struct RZLayoutSwitchOutcome {
    enum class Form {
        None,      // nothing changed: no page or layout, or the page already uses the layout
        AtOnce,     // the new layout has no more picture slots than the page had pictures
        FromMemory, // the missing pictures came from the picture memory
        Waiting,    // the editor opens the photo picker in Picker mode 1 for `shortfall` photos
        Picked,     // completed with the picker's photos
    };
    Form form = Form::None;
    int64_t position = -1;  // where the rebuilt page went (not for None and Waiting)
    int64_t shortfall = 0;  // Waiting: exactly this many photos
    bool stored = false;    // the work was written to the per-user database
};

// A new page built from a layout by the page-layout chooser (version 2).
struct RZChooserPage {
    std::shared_ptr<RZPublishPageModel> page;
    int64_t photoCount = 0;  // 0: hand the page back at once; else open the picker for that many
    int64_t pickerType = 0;  // Picker mode: 2 once a slot with items was met (any number up to the
                             // count), 1 otherwise (exactly the count); 0 when no photos are asked
};

class RZLayoutSwitch {
public:
    RZLayoutSwitch() = default;
    RZLayoutSwitch(const RZLayoutSwitch&) = delete;
    RZLayoutSwitch& operator=(const RZLayoutSwitch&) = delete;

    // --- Editor state the switch keeps ---------------------------------------------------------
    // Layout of the page before the switch (slot i pairs with the old page's element i); set by
    // switchCurrentPage or by the caller; may be nil.
    std::shared_ptr<RZModelLayout> freLayout;
    // The page being built; kept while the photo picker is open.
    std::shared_ptr<RZPublishPageModel> switchLayoutPage;
    // Picture count of the page before the switch; 0 between switches.
    int64_t pageImageCount = 0;
    // Picture memory of the current page: its picture-bearing elements and items as they were at its
    // last switch, then entries left from earlier switches of the same page when those held more.
    std::vector<std::shared_ptr<RZPublishMedias>> photoArray;
    // Multi-picture pool: the items of the first multi-picture element any switch met while it was
    // empty; kept for the editor's life.
    std::vector<std::shared_ptr<RZPublishMedias>> richPhotoArray;
    // Set when a switch completes, and by a chooser page to its multi-picture mark.
    bool precentRichImageVC = false;

    // --- Layout switch -------------------------------------------------------------------------
    // Rebuilds `page` (at `andIndex` in the work's Pages; callers pass the carousel's current item)
    // on `layout`. AtOnce and FromMemory complete at once: the rebuilt page replaces the old one, the
    // delegate reloads the item, the work is stored. Otherwise it returns Waiting with the shortfall and
    // leaves the work as it was until completeWithImagePaths. `andType` is the Picker mode the
    // callers name (1); the picker is always asked for in mode 1.
    RZLayoutSwitchOutcome switchLayoutWithPage(RZPublishModel& work, const std::shared_ptr<RZPublishPageModel>& page,
        const std::shared_ptr<RZModelLayout>& layout, int64_t andIndex, const std::weak_ptr<RZLayoutSwitchDelegate>& andDelegate,
        int64_t andType = 1);

    // What the strip's tap and the chooser's switch answer (choosePageVc:WithLayout:) both do: the
    // page at `currentIndex`, freLayout from the store for it, and the switch unless the page
    // already uses the layout.
    RZLayoutSwitchOutcome switchCurrentPage(RZPublishModel& work, int64_t currentIndex, const std::shared_ptr<RZModelLayout>& layout,
        const std::weak_ptr<RZLayoutSwitchDelegate>& delegate);

    // The picker's answer in Picker mode 1 to a Waiting switch: pours the photo paths (pick order) into the
    // waiting page and completes at `currentIndex` (the carousel's current item). Without a waiting
    // page: None. `markLayoutChange` NO is the chooser's forwarded picker answer, which completes
    // without setting isLayoutChange.
    RZLayoutSwitchOutcome completeWithImagePaths(RZPublishModel& work, const std::vector<std::string>& paths, int64_t currentIndex,
        const std::weak_ptr<RZLayoutSwitchDelegate>& delegate, bool markLayoutChange = true);

    // The carousel moved to another page, a page was deleted, the preview opens.
    void clearPictureMemory() { photoArray.clear(); }

    // --- Chooser pages -------------------------------------------------------------------------
    // The page a tap in the chooser's version 2 makes: one element per slot (Category,
    // TextAlignment, ID 0, needUpdate, Type 2, a copy of the slot's items when it has any), and the
    // photo count: a slot with items sets it to 7 (and Picker mode 2), each picture slot adds 1.
    static RZChooserPage chooserPageForLayout(const RZModelLayout& layout);
    // Pours the picked photos (pick order) into the chooser page: each picture slot takes the next
    // photo, a multi-picture element takes every photo left (reusing its template items, then new
    // picture items). A picture slot with no photo left stays empty. Returns the multi-picture mark.
    static bool pourChooserPhotos(RZPublishPageModel& page, const std::vector<std::string>& paths);
    // The editor's part of chooseModelPage:andImagePaths:haveRichImage: on the model: the page gets
    // the work's Provisional ID, every element's mediaHash is cleared (so the sync posts them all)
    // and precentRichImageVC becomes the mark. The editor then inserts it after the current page.
    // `assignID`, when given, gives the page its Provisional ID instead (the page sync's, which also
    // marks the page as never seen by the service).
    void chooseModelPage(const RZPublishModel& work, RZPublishPageModel& page, bool haveRichImage,
        const std::function<void(RZPublishPageModel&)>& assignID = {});
    // The Provisional ID of a page made on the device: the largest page ID of the work (at least 0)
    // plus 2.
    static int64_t getPageIdWith(const RZPublishModel& work);

    // --- The strip's layouts -------------------------------------------------------------------
    // The switchable layouts for this editor: read from the store on first use. When none are
    // stored, "/Layout/GetList" is asked once (count 10); when it ends the store is read again and
    // `onLayoutsLoaded` runs (the strip reloads). A failed request leaves the list empty and asks
    // no more.
    const std::vector<std::shared_ptr<RZModelLayout>>& layouts();
    std::function<void()> onLayoutsLoaded;

private:
    RZLayoutSwitchOutcome complete(RZPublishModel& work, int64_t position, const std::weak_ptr<RZLayoutSwitchDelegate>& delegate,
        RZLayoutSwitchOutcome::Form form, bool markLayoutChange);

    struct LayoutList {
        bool read = false, asked = false;
        std::vector<std::shared_ptr<RZModelLayout>> layouts;
    };
    std::shared_ptr<LayoutList> m_layouts = std::make_shared<LayoutList>();
};
