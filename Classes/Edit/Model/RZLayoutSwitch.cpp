/*
 * Rebuilds an editor page on another layout, builds new pages from a layout and keeps the list of
 * switchable layouts. A switch reads the old page, carries its content slot by slot into a fresh
 * page held in switchLayoutPage, and compares the picture slots with the pictures at hand. It then
 * either goes straight to complete or returns Waiting, and completeWithImagePaths ends it later
 * with the picked paths. In between, switchLayoutPage and pageImageCount must stay as the switch
 * left them, because the second step counts from them. The work is changed only in complete, which
 * puts the page in, informs the delegate and stores the work.
 */
#include <Edit/Model/RZLayoutSwitch.h>

#include <Foundation/Log.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZSqliteTool.h>

#include <algorithm>
#include <set>

namespace {

using MediaList = std::vector<std::shared_ptr<RZPublishMedias>>;

// Category codes, compared with both layout slots and page elements; the carry-over pairs a slot
// with an old element by equality of these numbers.
constexpr int64_t kText = 7;
constexpr int64_t kPicture = 2;
constexpr int64_t kMultiPicture = 8;
constexpr int64_t kMask = 57;

// An absent text and an empty one both count as not set.
bool isSet(const std::optional<std::string>& text) { return text && !text->empty(); }

// Either the image or the local path is enough, so a picture that has only one of the two still
// enters the picture memory.
bool isPictureBearing(const RZPublishMedias& m) { return isSet(m.OriginalImage) || isSet(m.originalImagePath); }

// Items (and their own items) as new records, so nothing written into them reaches the source.
MediaList deepCopy(const MediaList& items)
{
    MediaList out;
    out.reserve(items.size());
    for (const auto& item : items) {
        // Null entries are dropped, so the copy can be shorter than its source, and callers may
        // dereference each entry of it without a check.
        if (!item)
            continue;
        auto copy = std::make_shared<RZPublishMedias>(*item);
        // Copying the record copies only the pointers in MediaItems; without this recursion the
        // nested items would still be shared with the source.
        copy->MediaItems = deepCopy(item->MediaItems);
        out.push_back(std::move(copy));
    }
    return out;
}

// Sets only what is the same for every new element; ID, picture and text are left for carry to
// fill from an old element or from the template.
std::shared_ptr<RZPublishMedias> newElement(const RZModelMedia& slot)
{
    auto m = std::make_shared<RZPublishMedias>();
    // This 2 is a value of Type, a field separate from Category, where kPicture is also 2.
    m->Type = 2;
    m->isLayoutChange = 1;
    m->needUpdate = true;
    m->TextAlignment = slot.TextAlignment;
    m->Category = slot.Category;
    return m;
}

// Called for text slots only; elements of other categories get no geometry from the slot here.
void takeSlotGeometry(RZPublishMedias& m, const RZModelMedia& slot)
{
    m.X = slot.X;
    m.Y = slot.Y;
    m.W = slot.W;
    m.H = slot.H;
    m.R = slot.R;
}

// A styled text still showing its old template's words takes the new template's; words the user
// wrote stay. Without the old slot the old words stay.
std::optional<std::string> textRule(const RZPublishMedias& old, const RZModelMedia* oldSlot, const RZModelMedia& slot)
{
    // Needs freLayout to be the layout the old page was built on. If the old template said "Title"
    // and the element still says "Title", the new template's text is taken; "My trip" would stay.
    if (oldSlot && old.Text == oldSlot->Text)
        return slot.Text;
    return old.Text;
}

// Fills a picture (element or item) from a picture-memory entry.
void fillFromMemory(RZPublishMedias& target, const RZPublishMedias& entry)
{
    // An entry without an OriginalImage leaves the target's own value in place, while the other
    // three fields are overwritten even when the entry has none.
    if (isSet(entry.OriginalImage))
        target.OriginalImage = entry.OriginalImage;
    target.originalImagePath = entry.originalImagePath;
    target.contount = entry.contount;
    target.filterName = entry.filterName;
}

// Lives for one switchLayoutWithPage call and holds references into it. The slots must be carried
// in ascending order, since poolPos moves on from one slot to the next.
struct Builder {
    RZLayoutSwitch& s;
    const RZPublishPageModel& oldPage;
    const RZModelLayout& layout;
    size_t poolPos = 0; // once per switch, not per slot

    // One new element for slot `index` of the new layout.
    std::shared_ptr<RZPublishMedias> carry(size_t index)
    {
        // The slot must not be null; the caller skips null slots before calling.
        const RZModelMedia& slot = *layout.Medias[index];
        auto el = newElement(slot);
        bool open = true;
        size_t skipped = 0, itemPos = 0;
        // How many earlier slots share this category, and so how many old elements of it belong to
        // them. In a layout picture, text, picture, slot 2 gets 1 and therefore passes over the
        // page's first picture and takes its second. Masks need no count because they never match.
        size_t sameKind = 0;
        if (slot.Category != kMask)
            for (size_t k = 0; k < index; ++k)
                if (layout.Medias[k] && layout.Medias[k]->Category == slot.Category)
                    ++sameKind;
        std::optional<MediaList> items; // this element's copy of the slot's template items
        // The template items are copied on first use and only once, so a later call returns the
        // same records with what was already written into them.
        auto slotItems = [&]() -> MediaList& {
            if (!items)
                items = deepCopy(slot.MediaItems);
            return *items;
        };
        std::shared_ptr<RZPublishMedias> poolEntry;
        bool matched = false;

        const auto& olds = oldPage.Medias;
        for (size_t i = 0; i < olds.size(); ++i) {
            if (!olds[i])
                continue;
            const RZPublishMedias& old = *olds[i];
            // Filled before the pool is read below, so the same old element can fill the pool and
            // supply this slot. With old items P, Q, R and two new picture slots, slot 0 takes P
            // and slot 1 takes Q.
            if (old.Category == kMultiPicture && s.richPhotoArray.empty())
                for (const auto& item : old.MediaItems)
                    if (item)
                        s.richPhotoArray.push_back(item);
            // Old elements pair with the old layout's slots by index; the pointer is null when
            // that layout is not set or has fewer slots.
            const RZModelMedia* oldSlot = s.freLayout && i < s.freLayout->Medias.size() ? s.freLayout->Medias[i].get() : nullptr;

            if (slot.Category == kMultiPicture) {
                // Runs again for each old element, but assigns pointers to the same single copy,
                // so pictures poured in on earlier passes are kept. A later match replaces the
                // whole list with the old element's items.
                el->MediaItems = slotItems();
                // Single pictures of the old page move into the template items in page order, one
                // each, until the items run out.
                if (old.Category == kPicture && itemPos < el->MediaItems.size()) {
                    auto& item = *el->MediaItems[itemPos];
                    item.ID = 0;
                    item.isLayoutChange = 1;
                    item.Category = kPicture;
                    item.contount = old.contount;
                    item.originalImagePath = old.originalImagePath;
                    item.OriginalImage = old.OriginalImage;
                    item.filterName = old.filterName;
                    ++itemPos;
                }
            }
            if (slot.Category == kMask || old.Category != slot.Category) {
                // Set while passing over other elements, so a text slot that ends without a match
                // still has its place and size.
                if (slot.Category == kText)
                    takeSlotGeometry(*el, slot);
                // This claim is provisional: the loop goes on, and an old picture found later
                // returns the entry to the pool. The open flag limits a slot to one entry however
                // many other elements it passes.
                if (slot.Category == kPicture && open && poolPos < s.richPhotoArray.size()) {
                    poolEntry = s.richPhotoArray[poolPos];
                    open = false;
                    ++poolPos;
                }
                continue;
            }
            if (skipped != sameKind) {
                ++skipped;
                // Reached only when every old entry has this slot's category and all belong to
                // earlier slots. With two old texts, the third text slot counts to 2 here and
                // starts from its template with ID 0.
                if (skipped == olds.size()) {
                    el->ID = 0;
                    el->OriginalImage = slot.OriginalImage;
                    el->MediaItems = slotItems();
                    if (slot.Category == kText) {
                        el->Text = textRule(old, oldSlot, slot);
                        takeSlotGeometry(*el, slot);
                    }
                }
                continue;
            }
            // Keeping the ID makes this the same element for the service and keeps it out of
            // droppedIDs.
            el->ID = old.ID;
            el->OriginalImage = old.OriginalImage;
            el->contount = old.contount;
            // The list is copied but its item records are shared with the old page's element.
            el->MediaItems = old.MediaItems;
            el->filterName = old.filterName;
            if (slot.Category == kText) {
                el->Text = textRule(old, oldSlot, slot);
                takeSlotGeometry(*el, slot);
            }
            matched = true;
            break;
        }
        if (poolEntry) {
            if (matched) {
                --poolPos; // the slot found its own picture: the pool's stays for the next slot
            } else {
                el->OriginalImage = poolEntry->OriginalImage;
                el->originalImagePath = poolEntry->originalImagePath;
                el->contount = poolEntry->contount;
            }
        }
        return el;
    }
};

// The service IDs of old elements the rebuilt page no longer holds, after the ones already queued.
std::optional<std::vector<int64_t>> droppedIDs(const RZPublishPageModel& oldPage, const MediaList& rebuilt)
{
    // ID 0 stands for an element the service has not numbered, so it is neither kept nor queued.
    std::set<int64_t> kept;
    for (const auto& m : rebuilt)
        if (m && m->ID != 0)
            kept.insert(m->ID);
    std::vector<int64_t> queue;
    // Refuses IDs still in use and duplicates, so an ID that was queued earlier and is also on the
    // page appears once. With queued 5, old elements 5, 6, 7 and 6 kept, the result is 5, 7.
    auto add = [&](int64_t id) {
        if (id > 0 && !kept.count(id) && std::find(queue.begin(), queue.end(), id) == queue.end())
            queue.push_back(id);
    };
    if (oldPage.deletaMediaIds)
        for (int64_t id : *oldPage.deletaMediaIds)
            add(id);
    for (const auto& m : oldPage.Medias)
        if (m)
            add(m->ID);
    if (queue.empty())
        return std::nullopt;
    return queue;
}

} // namespace

// Builds the page first and decides afterwards where missing pictures come from. The picture
// memory and the pool are updated even when the answer is Waiting.
RZLayoutSwitchOutcome RZLayoutSwitch::switchLayoutWithPage(RZPublishModel& work, const std::shared_ptr<RZPublishPageModel>& page,
    const std::shared_ptr<RZModelLayout>& layout, int64_t andIndex, const std::weak_ptr<RZLayoutSwitchDelegate>& andDelegate,
    int64_t andType)
{
    (void)andType; // the picker is always asked for exactly the shortfall
    if (!page || !layout || page->LayoutID == layout->ID)
        return {};

    // The rebuilt page keeps the page's identity (ID, Guid and the device's own marks)
    // and takes the layout; what named the old layout or its state is reset.
    pageImageCount = 0;
    // A copy of the page record, so clearing its Medias leaves the old page's list intact for the
    // builder and for droppedIDs.
    auto rebuilt = std::make_shared<RZPublishPageModel>(*page);
    rebuilt->LayoutID = layout->ID;
    rebuilt->LayoutGuid.reset();
    rebuilt->AllowCustom = false;
    rebuilt->CustomEnable = false;
    rebuilt->upDating = false;
    rebuilt->upDateSuccess = false;
    rebuilt->Medias.clear();

    MediaList pictures;
    for (const auto& m : page->Medias) {
        if (!m)
            continue;
        if (isPictureBearing(*m))
            pictures.push_back(m);
        // Counts places rather than pictures: an empty picture element counts too, as does each
        // entry of a multi-picture element.
        if (m->Category == kPicture)
            ++pageImageCount;
        if (m->Category == kMultiPicture) {
            pageImageCount += static_cast<int64_t>(m->MediaItems.size());
            for (const auto& item : m->MediaItems)
                if (item)
                    pictures.push_back(item);
        }
    }
    // Overwrites only the front, so entries from a fuller earlier state survive behind it. With
    // memory A, B, C, D and a page now holding A, B, the memory keeps C and D for a layout with
    // more slots.
    if (pictures.size() < photoArray.size())
        std::copy(pictures.begin(), pictures.end(), photoArray.begin());
    else
        photoArray = pictures;

    Builder builder { *this, *page, *layout };
    int64_t pictureSlots = 0;
    for (size_t i = 0; i < layout->Medias.size(); ++i) {
        if (!layout->Medias[i])
            continue;
        rebuilt->Medias.push_back(builder.carry(i));
        if (layout->Medias[i]->Category == kPicture)
            ++pictureSlots;
        else if (layout->Medias[i]->Category == kMultiPicture)
            pictureSlots += static_cast<int64_t>(layout->Medias[i]->MediaItems.size());
    }
    rebuilt->deletaMediaIds = droppedIDs(*page, rebuilt->Medias);
    // Must be set before complete, which takes the page from here, and it has to outlast this call
    // when the picker is needed.
    switchLayoutPage = rebuilt;

    // Two shortages: against the page, then against the memory. With 5 slots, 2 pictures on the
    // page and 5 in memory, missing is 3 and shortBy is 0, so the memory serves; with only 2 in
    // memory, shortBy is 3 and the editor asks for 3 photos.
    int64_t missing = pictureSlots - pageImageCount;
    int64_t shortBy = pictureSlots - static_cast<int64_t>(photoArray.size());
    if (missing <= 0)
        return complete(work, andIndex, andDelegate, RZLayoutSwitchOutcome::Form::AtOnce, true);
    if (shortBy <= 0) {
        // From the picture memory: the pictures the page carried in (the first pageImageCount) are
        // skipped; multi-picture items are refilled, single pictures only when they hold none.
        size_t k = 0;
        // Gives the entry after the carried ones without using it up; k moves on only once it is
        // written into a target. Null at the end of the memory leaves the remaining targets as
        // they are.
        auto next = [&]() -> std::shared_ptr<RZPublishMedias> {
            size_t at = static_cast<size_t>(pageImageCount) + k;
            return at < photoArray.size() ? photoArray[at] : nullptr;
        };
        for (const auto& el : rebuilt->Medias) {
            if (el->Category == kMultiPicture) {
                for (const auto& item : el->MediaItems)
                    if (auto entry = item ? next() : nullptr) {
                        fillFromMemory(*item, *entry);
                        ++k;
                    }
            } else if (el->Category == kPicture && !isSet(el->OriginalImage)) {
                if (auto entry = next()) {
                    fillFromMemory(*el, *entry);
                    ++k;
                }
            }
        }
        return complete(work, andIndex, andDelegate, RZLayoutSwitchOutcome::Form::FromMemory, true);
    }
    // The position stays at -1 because the work still holds the old page.
    RZLayoutSwitchOutcome waiting;
    waiting.form = RZLayoutSwitchOutcome::Form::Waiting;
    waiting.shortfall = shortBy;
    return waiting;
}

RZLayoutSwitchOutcome RZLayoutSwitch::switchCurrentPage(RZPublishModel& work, int64_t currentIndex,
    const std::shared_ptr<RZModelLayout>& layout, const std::weak_ptr<RZLayoutSwitchDelegate>& delegate)
{
    if (!layout || currentIndex < 0 || static_cast<size_t>(currentIndex) >= work.Pages.size())
        return {};
    auto page = work.Pages[static_cast<size_t>(currentIndex)];
    if (!page)
        return {};
    // Has to come before the switch, since the builder compares the old texts with this layout's
    // slots.
    freLayout = RZSqliteTool::searchLayoutWithGuid(page->LayoutID);
    if (page->LayoutID == layout->ID)
        return {};
    return switchLayoutWithPage(work, page, layout, currentIndex, delegate, 1);
}

RZLayoutSwitchOutcome RZLayoutSwitch::completeWithImagePaths(RZPublishModel& work, const std::vector<std::string>& paths,
    int64_t currentIndex, const std::weak_ptr<RZLayoutSwitchDelegate>& delegate, bool markLayoutChange)
{
    if (!switchLayoutPage)
        return {};
    // The picked photos: multi-picture items from pageImageCount on and single pictures each count the
    // paths from the first one; the first pageImageCount single pictures count as filled.
    size_t others = 0, skipped = 0;
    const size_t carried = static_cast<size_t>(std::max<int64_t>(0, pageImageCount));
    const auto& medias = switchLayoutPage->Medias;
    for (size_t pos = 0; pos < medias.size(); ++pos) {
        if (!medias[pos]) {
            ++others;
            continue;
        }
        auto& el = *medias[pos];
        if (el.Category == kMultiPicture) {
            // With 2 carried pictures, 5 items and 3 paths, items 2, 3 and 4 take paths 0, 1 and
            // 2. A null item still uses up its path.
            for (size_t j = carried, p = 0; j < el.MediaItems.size() && p < paths.size(); ++j, ++p) {
                if (!el.MediaItems[j])
                    continue;
                el.MediaItems[j]->originalImagePath = paths[p];
                el.MediaItems[j]->contount = paths[p];
            }
        } else if (el.Category == kPicture) {
            if (skipped < carried) {
                ++skipped;
                continue;
            }
            // Position less the elements that take no path. For picture, text, picture, picture
            // with 1 carried and 2 paths, the element at 2 gets 2 - 1 - 1 = 0 and the one at 3
            // gets path 1.
            size_t at = pos - others - skipped;
            if (at < paths.size()) {
                el.originalImagePath = paths[at];
                el.contount = paths[at];
            } else {
                ++skipped;
            }
        } else {
            ++others;
        }
    }
    return complete(work, currentIndex, delegate, RZLayoutSwitchOutcome::Form::Picked, markLayoutChange);
}

// The common end of each switch form. The page goes into the work before the reload call, so the
// delegate finds it there, and the save follows once the hashes are cleared.
RZLayoutSwitchOutcome RZLayoutSwitch::complete(RZPublishModel& work, int64_t position, const std::weak_ptr<RZLayoutSwitchDelegate>& delegate,
    RZLayoutSwitchOutcome::Form form, bool markLayoutChange)
{
    RZLayoutSwitchOutcome out;
    auto page = switchLayoutPage;
    if (!page || position < 0 || static_cast<size_t>(position) >= work.Pages.size()) {
        Log::error("layout switch: no page to replace", Json { { "position", position } });
        return out;
    }
    if (markLayoutChange)
        for (const auto& el : page->Medias) {
            if (!el)
                continue;
            el->isLayoutChange = 1;
            if (el->Category == kMultiPicture)
                for (const auto& item : el->MediaItems)
                    if (item)
                        item->isLayoutChange = 1;
        }
    work.Pages[static_cast<size_t>(position)] = page;
    // The delegate is locked separately for each call, so one that goes away during the reload is
    // simply not told of the end.
    if (auto d = delegate.lock())
        d->layoutSwitchReloadPageAtIndex(position);
    // The page's Medias may now be the canvas's own list; clearing through the page reaches it.
    for (const auto& el : page->Medias)
        if (el)
            el->mediaHash.reset();
    precentRichImageVC = true;
    out.stored = RZSqliteTool::savePublish(work);
    // A failed save does not undo the switch: the page stays in the work, and the caller learns of
    // it from stored being false.
    if (!out.stored)
        Log::error("layout switch: the work could not be stored", Json { { "reason", RZSqliteTool::lastError() } });
    pageImageCount = 0;
    switchLayoutPage = page; // the last rebuilt page, as the idle state keeps it
    if (auto d = delegate.lock())
        d->layoutSwitchDidFinish(position);
    out.form = form;
    out.position = position;
    return out;
}

// --- Chooser pages ---------------------------------------------------------------------------

RZChooserPage RZLayoutSwitch::chooserPageForLayout(const RZModelLayout& layout)
{
    RZChooserPage out;
    out.page = std::make_shared<RZPublishPageModel>();
    out.page->ID = 0;
    out.page->LayoutID = layout.ID;
    bool modeTwo = false;
    for (const auto& slot : layout.Medias) {
        if (!slot)
            continue;
        auto m = std::make_shared<RZPublishMedias>();
        m->Category = slot->Category;
        m->TextAlignment = slot->TextAlignment;
        m->ID = 0;
        m->needUpdate = true;
        m->Type = 2;
        if (!slot->MediaItems.empty()) {
            // A copy, because pourChooserPhotos writes paths into these items and the layout
            // record must not receive them.
            m->MediaItems = deepCopy(slot->MediaItems);
            // Assigns rather than adds, so picture slots met earlier are no longer counted while
            // later ones still are. Picture, slot with items, picture gives 1, then 7, then 8.
            out.photoCount = 7;
            modeTwo = true;
        }
        if (m->Category == kPicture)
            ++out.photoCount;
        out.page->Medias.push_back(std::move(m));
    }
    out.pickerType = out.photoCount == 0 ? 0 : modeTwo ? 2 : 1;
    return out;
}

bool RZLayoutSwitch::pourChooserPhotos(RZPublishPageModel& page, const std::vector<std::string>& paths)
{
    size_t at = 0;
    bool rich = false;
    for (const auto& el : page.Medias) {
        if (!el)
            continue;
        if (el->Category == kPicture) {
            if (at < paths.size()) {
                el->originalImagePath = paths[at];
                el->contount = paths[at];
            }
            // Advances even without a photo, so the index can pass the end of the paths; the check
            // before the subtraction below keeps the unsigned result from wrapping.
            ++at;
        } else if (el->Category == kMultiPicture) {
            rich = true;
            size_t left = at < paths.size() ? paths.size() - at : 0;
            MediaList items;
            // The list is rebuilt to the number of photos left. With paths a, b, c, d after one
            // picture slot and two template items, those items take b and c and a new picture item
            // takes d; template items beyond the photos are dropped.
            for (size_t j = 0; j < left; ++j) {
                auto item = j < el->MediaItems.size() && el->MediaItems[j] ? el->MediaItems[j] : std::make_shared<RZPublishMedias>();
                if (j >= el->MediaItems.size())
                    item->Category = kPicture;
                item->originalImagePath = paths[at + j];
                item->contount = paths[at + j];
                items.push_back(std::move(item));
            }
            el->MediaItems = std::move(items);
            at += left;
        }
    }
    return rich;
}

void RZLayoutSwitch::chooseModelPage(const RZPublishModel& work, RZPublishPageModel& page, bool haveRichImage,
    const std::function<void(RZPublishPageModel&)>& assignID)
{
    // The callback replaces the local numbering entirely, so it must set the page's ID itself.
    if (assignID)
        assignID(page);
    else
        page.ID = getPageIdWith(work);
    for (const auto& el : page.Medias)
        if (el)
            el->mediaHash.reset();
    precentRichImageVC = haveRichImage;
}

int64_t RZLayoutSwitch::getPageIdWith(const RZPublishModel& work)
{
    // Null pages are skipped. IDs 4 and 9 give 11, and a work without pages gives 2.
    int64_t largest = 0;
    for (const auto& p : work.Pages)
        if (p)
            largest = std::max(largest, p->ID);
    return largest + 2;
}

// --- The strip's layouts ---------------------------------------------------------------------

const std::vector<std::shared_ptr<RZModelLayout>>& RZLayoutSwitch::layouts()
{
    // The returned reference stays good for this object's life, but the request's answer replaces
    // the contents, so references to single entries should not be kept.
    auto& list = *m_layouts;
    if (!list.read) {
        list.read = true;
        list.layouts = RZSqliteTool::cacheLayoutsAllowSwitch();
    }
    if (list.layouts.empty() && !list.asked) {
        // Set before the request goes out, so calls made while it is running do not send another.
        list.asked = true;
        // The list lives as long as this object (which is neither copied nor moved), so a held list
        // means `this` is still there.
        std::weak_ptr<LayoutList> weak = m_layouts;
        RZNetWorkTool::newLoadModelsWith(10, [weak, this](bool stored) {
            auto held = weak.lock();
            if (!held || !stored)
                return;
            held->layouts = RZSqliteTool::cacheLayoutsAllowSwitch();
            if (onLayoutsLoaded)
                onLayoutsLoaded();
        });
    }
    return list.layouts;
}
