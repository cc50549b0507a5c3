/*
 * Sets up a fixed screen and a private database folder for canvas tests, and captures what a
 * canvas reports to its editor. A test builds a page from JSON, passes it with a RecordingEditor
 * to makeCanvas, and then reads the recorder's call list and last-seen values. The recorder only
 * stores what it is told and answers nothing, so a test has to play the editor's part itself.
 * Screen size and database directory are global settings, so the fixture sets them before each
 * test and undoes them afterwards.
 */
#pragma once
// Shared pieces of the canvas tests: a 375 x 667 iPhone7,2 screen, a catalogue and user database in
// the test's folder, and an editor stand-in that records what a canvas tells it.
#include "support/FolioTest.h"

#include <ChooseModel/Model/RZModelLayout.h>
#include <Edit/Model/RZPublishPageModel.h>
#include <Edit/View/EditCellViews/EditMainViewDelegate.h>
#include <Edit/View/EditCellViews/RZEditMainView.h>
#include <Foundation/Device.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Main/Tools/RZSqliteTool.h>
#include <UIKit/UIScreen.h>

#include <string>
#include <vector>

namespace canvas_test {

class CanvasTest : public FolioTest {
protected:
    void SetUp() override
    {
        // The base fixture comes up first because the database path below is built from its
        // tempDir.
        FolioTest::SetUp();
        UIScreen::configure(CGSizeMake(375, 667), 2);
        RZSqliteTool::setDatabaseDirectory((tempDir / "db").string());
    }
    void TearDown() override
    {
        // The reverse of SetUp: the databases are closed and the screen reset while the base
        // fixture is still in place.
        RZSqliteTool::closeDatabases();
        UIScreen::resetToDefault();
        FolioTest::TearDown();
    }

    // The canvas frame the editor gives on this screen.
    static CGRect canvasFrame()
    {
        const CGSize s = UIScreen::mainScreen()->bounds().size;
        // Only a screen exactly 480 high takes the first branch, which narrows the width by 480 /
        // 568: 320 x 480 gives about 214.4. The fixture's 375 x 667 screen gives 297.375.
        const double w = s.height == 480 ? s.width * 0.793 * 480 / 568 : s.width * 0.793;
        // The surface plus a strip for the buttons below it. For 667 that is 528.93 + 37.25 + 4,
        // about 570.18.
        const double h = s.height * 0.793 + (s.height * 40 / 568) * 0.793 + 4;
        return CGRectMake(0, 0, w, h);
    }

    static std::shared_ptr<RZPublishPageModel> pageFrom(const Json& json)
    {
        // The Device scope is passed explicitly, here and in mediaFrom, so a page and a media made
        // separately are read under the same scope.
        return NSObjectDictAndModel::modelWithKeyValues<RZPublishPageModel>(json, DictScope::Device);
    }
    static std::shared_ptr<RZPublishMedias> mediaFrom(const Json& json)
    {
        return NSObjectDictAndModel::modelWithKeyValues<RZPublishMedias>(json, DictScope::Device);
    }
};

// Records every canvas report in order as "name:args".
struct RecordingEditor : EditMainViewDelegate {
    // Nothing here clears the list, so counts run from the recorder's creation, including reports
    // made while makeCanvas is still working.
    std::vector<std::string> calls;
    // Grows together with the "save:" entries, so element i belongs to the i-th save. It holds the
    // number as it was then, while lastSaved shares the page object and shows later changes to it.
    std::vector<size_t> savedCounts; // the page's media count at each Save report
    std::shared_ptr<RZPublishPageModel> lastSaved;
    std::shared_ptr<RZEditMainView> lastCanvas;
    std::shared_ptr<RZPublishMedias> lastTextMedia;
    // Both stay -1 until a text panel is asked for.
    int64_t lastMaxlength = -1, lastMediaID = -1;
    std::optional<std::string> lastText;

    void precentImagePickerVcFromView(const std::shared_ptr<UIView>&) override { calls.push_back("picker"); }
    void precentImageCroperVcFromView(const std::shared_ptr<UIView>&, CGRect r, const std::shared_ptr<UIImage>&) override
    {
        // Only the width is kept, cut to a whole number: a crop 297.375 wide is recorded as
        // "cropper:297".
        calls.push_back("cropper:" + std::to_string(int(r.size.width)));
    }
    void precentTextToImageVcFromView(const std::shared_ptr<RZEditBasicView>&, const std::shared_ptr<RZEditMainView>& canvas, CGRect,
        const std::shared_ptr<UIImage>&, int64_t mediaID, const std::optional<std::string>& Text, int64_t Maxlength, const std::string&,
        int64_t, const MediaList&, const Json&, const std::optional<std::string>&, const std::optional<std::string>&,
        const std::shared_ptr<RZPublishMedias>& andMedia, int64_t, int64_t, const std::optional<std::string>&, const Json&) override
    {
        // Of the many arguments only the canvas, media id, text, length limit and media are kept,
        // each overwritten by the next text panel request.
        calls.push_back("textPanel");
        lastCanvas = canvas;
        lastMediaID = mediaID;
        lastText = Text;
        lastMaxlength = Maxlength;
        lastTextMedia = andMedia;
    }
    void precentRichImageEditerVcFromView(const std::shared_ptr<RZEditBasicView>&, const MediaList& m) override
    {
        // Records how many medias were handed over, not which ones.
        calls.push_back("richEditor:" + std::to_string(m.size()));
    }
    void precentVC(const std::shared_ptr<UIViewController>&) override { calls.push_back("present"); }
    void changeImageViewDelegateLongPress(const std::shared_ptr<UIView>&, const std::shared_ptr<RZEditBasicView>&,
        const std::shared_ptr<RZEditMainView>& c, const std::shared_ptr<UIGestureRecognizer>&) override
    {
        calls.push_back("longPress");
        lastCanvas = c;
    }
    void changeImageViewDelegatePinch(const std::shared_ptr<UIView>&, const std::shared_ptr<RZEditBasicView>&,
        const std::shared_ptr<RZEditMainView>& c, const std::shared_ptr<UIGestureRecognizer>&) override
    {
        calls.push_back("pinch");
        lastCanvas = c;
    }
    void changeImageViewDelegateRotation(const std::shared_ptr<UIView>&, const std::shared_ptr<RZEditBasicView>&,
        const std::shared_ptr<RZEditMainView>& c, const std::shared_ptr<UIGestureRecognizer>&) override
    {
        calls.push_back("rotation");
        lastCanvas = c;
    }
    // This report carries no canvas, so lastCanvas still shows the one from an earlier report.
    void changeImageViewDelegatePan(const std::shared_ptr<UIView>&, const std::shared_ptr<UIGestureRecognizer>&) override { calls.push_back("pan"); }
    void textTap() override { calls.push_back("textTap"); }
    void editmainViewBasicViewAndLongPressGesture(const std::shared_ptr<RZEditMainView>& c, const std::shared_ptr<RZEditBasicView>&,
        const std::shared_ptr<UIGestureRecognizer>&) override
    {
        calls.push_back("stylePanel");
        lastCanvas = c;
    }
    void editmainViewBasicViewEndSettingWith(const std::shared_ptr<RZEditMainView>& c, const std::shared_ptr<RZEditBasicView>&, const Json&) override
    {
        calls.push_back("endSetting");
        lastCanvas = c;
    }
    void editmainViewBasicViewReloadPageWithMediaIndex(const std::shared_ptr<RZEditMainView>&, const std::shared_ptr<RZEditBasicView>&,
        int64_t media, int64_t pageIndex) override
    {
        // Media index first, then page index: media 2 on page 0 becomes "reload:2,0". The delete
        // report below uses the same order.
        calls.push_back("reload:" + std::to_string(media) + "," + std::to_string(pageIndex));
    }
    void editmainViewBasicViewDeleteWithMediaIndex(const std::shared_ptr<RZEditMainView>&, const std::shared_ptr<RZEditBasicView>&,
        int64_t media, int64_t pageIndex) override
    {
        calls.push_back("delete:" + std::to_string(media) + "," + std::to_string(pageIndex));
    }
    void editmainViewSavePage(const std::shared_ptr<RZEditMainView>&, const std::shared_ptr<RZPublishPageModel>& page, int64_t index) override
    {
        calls.push_back("save:" + std::to_string(index));
        lastSaved = page;
        // A null page is recorded as 0 medias, so a 0 here does not by itself mean an empty page;
        // lastSaved tells the two apart.
        savedCounts.push_back(page ? page->Medias.size() : 0);
    }
    void selectAtIndex(int64_t index) override { calls.push_back("select:" + std::to_string(index)); }
    void changeImageViewDelegateTap(const std::shared_ptr<UIView>&, const std::shared_ptr<RZEditBasicView>&,
        const std::shared_ptr<RZEditMainView>& c, const std::shared_ptr<UIGestureRecognizer>&) override
    {
        calls.push_back("tap");
        lastCanvas = c;
    }
    void changImageEnd() override { calls.push_back("changImageEnd"); }
    void mainViewChangeLyoutWithIndex(const std::shared_ptr<RZEditMainView>&, int64_t i) override { calls.push_back("changeLayout:" + std::to_string(i)); }
    void mainViewAddPageWithIndex(const std::shared_ptr<RZEditMainView>&, int64_t i) override { calls.push_back("addPage:" + std::to_string(i)); }

    size_t count(const std::string& prefix) const
    {
        // Counts entries that start with the prefix, since rfind from position 0 can match only
        // there. "save" counts the saves of every page, but "save:1" also counts "save:10", and
        // "tap" does not count "textTap".
        size_t n = 0;
        for (const auto& c : calls)
            n += c.rfind(prefix, 0) == 0;
        return n;
    }
};

// A canvas made the way the editor makes it.
inline std::shared_ptr<RZEditMainView> makeCanvas(CGRect frame, const std::shared_ptr<RecordingEditor>& editor, int64_t index,
    const std::shared_ptr<RZPublishPageModel>& page, int64_t workID = 77, int64_t themeId = 1)
{
    auto canvas = RZEditMainView::initWithFrame(frame);
    // The delegate is set before the page, so that reports made while the page is being taken in
    // reach the recorder.
    canvas->delegate = editor;
    canvas->setIndex(index);
    canvas->workID = workID;
    canvas->themeId = themeId;
    // Comes last: by now the index, work and theme are in place for whatever the canvas does with
    // the page. A save can already be recorded when this function returns.
    canvas->setOldPage(page);
    return canvas;
}

} // namespace canvas_test
