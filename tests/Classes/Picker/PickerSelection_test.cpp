// The photo picker's screen, its selection rules and messages in each mode, and finishing: the
// cached photo files (GUID names, JPEG by the downscale rule, capped at 1), one delivery per
// finishing in tap order, the failures that deliver nothing, cancel, and create mode's style step.
#include "PickerFixture.h"

#include <Edit/Controller/RZChooseThemeController.h>
#include <Main/Controller/RZTipsController.h>
#include <Relationship/View/RZGoodBtn.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIColor.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UINavigationItem.h>

namespace {

// The first value of a JPEG's first quantisation table: 16 at quality 0.5, 3 at quality 0.9.
int firstQuantiser(const std::string& path)
{
    // Returns -1 both for a file that cannot be read and for one with no table, so either fails an
    // expected 16 or 3.
    auto bytes = NSData::dataWithContentsOfFile(path);
    if (!bytes)
        return -1;
    const std::string& b = *bytes;
    // The scan starts behind the two-byte start marker. With FF DB at i, two length bytes and one
    // precision and table-id byte follow, so the first value is at i + 5. Writing the bound as i +
    // 5 < size, not i < size - 5, keeps the unsigned size from wrapping on a very short file.
    for (size_t i = 2; i + 5 < b.size(); ++i)
        if (uint8_t(b[i]) == 0xFF && uint8_t(b[i + 1]) == 0xDB)
            return uint8_t(b[i + 5]);
    return -1;
}

// A missing colour compares as false, so the expectation fails instead of dereferencing null.
// Alpha is fetched but plays no part in the result.
bool sameColour(const std::shared_ptr<UIColor>& c, int r, int g, int b)
{
    if (!c)
        return false;
    double cr = 0, cg = 0, cb = 0, ca = 0;
    c->getRed(&cr, &cg, &cb, &ca);
    // Components are fractions of 1, so 142 is held as about 0.5569. Rounding after scaling by 255
    // absorbs the error that truncation could turn into 141.
    return std::lround(cr * 255) == r && std::lround(cg * 255) == g && std::lround(cb * 255) == b;
}

class PickerSelectionTest : public PickerFixture {
protected:
    // Five photos in the camera roll, A oldest ... E newest: the grid shows E, D, C, B, A.
    void fiveSmallPhotos()
    {
        const char* names[] = { "A.JPG", "B.JPG", "C.JPG", "D.JPG", "E.JPG" };
        // The fourth argument falls from 50 for A to 10 for E, and the grid puts E first, so a
        // smaller number makes a newer photo.
        for (int i = 0; i < 5; ++i)
            writePhoto(names[i], 320, 240, 50 - i * 10, {}, uint32_t(i));
        // The rescan has to follow the writes and precede open(), the order the other tests here
        // keep too.
        rescanQuietly();
    }
};

TEST_F(PickerSelectionTest, TheScreenShowsTheCameraRollNewestFirstBehindTheCameraItem)
{
    // Clears pages logged before this test, so that finding the page below is this picker's doing.
    UMAnalytics::reset();
    fiveSmallPhotos();
    open(2, 9);
    EXPECT_EQ(picker->title().value_or(""), "选照片");
    EXPECT_EQ(gridFiles(), (std::vector<std::string> { "E.JPG", "D.JPG", "C.JPG", "B.JPG", "A.JPG" }));
    auto grid = picker->collectionView();
    // Five photos plus the camera item at 0. Photo item n therefore shows assets()[n - 1], which
    // is why item 1 is compared with the front asset.
    EXPECT_EQ(grid->numberOfItemsInSection(0), 6);
    EXPECT_TRUE(std::dynamic_pointer_cast<RZCameraCell>(grid->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(0, 0))));
    auto cell = std::dynamic_pointer_cast<PicaAssetsViewCell>(grid->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(1, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->asset->url(), picker->assets().front()->url());
    // Geometry: squares of 104·W/320 in a grid over the bottom bar; the bar, badge and hint line.
    const double W = 375, H = 667;
    // 375 / 320 * 104 = 121.875 points a side.
    EXPECT_DOUBLE_EQ(cell->frame().size.width, W / 320 * 104);
    EXPECT_EQ(grid->frame(), CGRectMake(0, 0, W, H - 59));
    EXPECT_EQ(picker->bottomView()->frame(), CGRectMake(0, H - 59, W, 59));
    // The hint line spans y 583 to 608 and so covers the last 25 points of the grid, which ends at
    // 608. It can be seen only while the grid is the rearmost subview, as checked below.
    EXPECT_EQ(picker->labelSelectedMedia()->frame(), CGRectMake(0, H - 59 - 25, W, 25));
    EXPECT_EQ(picker->btnDone()->frame(), CGRectMake(W - 124, 0, 124, 59));
    EXPECT_EQ(picker->imageCountLable()->frame(), CGRectMake(160, 4, 17, 17));
    EXPECT_EQ(picker->view()->subviews().front(), grid) << "the grid lies under every other view";
    EXPECT_EQ(picker->groupBtn()->currentTitle().value_or(""), "Camera Roll");
    EXPECT_EQ(picker->btnDone()->currentTitle().value_or(""), "选好了");
    EXPECT_FALSE(picker->btnDone()->isEnabled());
    EXPECT_TRUE(sameColour(picker->btnDone()->backgroundColor(), 142, 145, 147));
    EXPECT_EQ(picker->labelSelectedMedia()->text().value_or(""), "   请选择一张或一组图片");
    EXPECT_EQ(picker->imageCountLable()->text().value_or(""), "0");
    EXPECT_FALSE(picker->photoTipView()) << "the tip banner is create mode's";
    EXPECT_EQ(picker->maximumNumberOfSelection(), 9);
    EXPECT_EQ(picker->assetsFilter()->kind(), ALAssetsFilter::Kind::Photos);
    // The close button on the left of the bar; the limit copied once.
    auto left = picker->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(left);
    EXPECT_EQ(left->customView(), picker->btnClose());
    picker->setMaximumNumberOfSelectionPhoto(1);
    EXPECT_EQ(picker->maximumNumberOfSelection(), 9);
    // The page is logged while the picker shows.
    const auto pages = UMAnalytics::openPages();
    EXPECT_NE(std::find(pages.begin(), pages.end(), "选择图片"), pages.end());
    host->tap(picker->btnClose());
    // The page is closed as the picker goes away, so the clock must run past the dismissal before
    // the log is read again.
    host->advance(1);
    const auto after = UMAnalytics::openPages();
    EXPECT_EQ(std::find(after.begin(), after.end(), "选择图片"), after.end());
}

// The selection rules of the three modes, as a person taps: what is selected, the hint line, the
// done button and the limit message.
struct LimitCase {
    // Serves as the printed value and as the test's name suffix, so it must be unique and made of
    // letters and digits, as GoogleTest requires.
    const char* name;
    // The mode passed to open(): in these cases 0 goes with create mode, 1 asks for an exact count
    // and 2 allows up to the maximum.
    int64_t type;
    bool createMode;
    int64_t maximum;
    // Items 1 to taps are tapped once each, so this must not exceed the 11 photos the test writes.
    int taps;
    // The smaller of taps and maximum: 10 taps with a limit of 9 leave 9.
    size_t selected;
    const char* toast; // nullptr: none
    // Read only when a toast is expected; it has no effect in a case whose toast is nullptr.
    bool toastStillAfterOneSecond;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in LimitCase's
// namespace. Without it a failing case would be printed as raw bytes.
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

// Adds GetParam() to the existing fixture, so the limit cases share its helpers with the plain
// tests.
class PickerLimitTest : public PickerSelectionTest, public ::testing::WithParamInterface<LimitCase> { };

TEST_P(PickerLimitTest, ATapPastTheLimitIsRefusedWithItsMessage)
{
    const LimitCase c = GetParam();
    // Eleven photos leave one spare beyond the longest case of 10 taps. Starting the names at 10
    // gives each two digits, P10 to P20.
    for (int i = 0; i < 11; ++i)
        writePhoto("P" + std::to_string(10 + i) + ".JPG", 160, 120, 100 - i, {}, uint32_t(i));
    rescanQuietly();
    open(c.type, c.maximum, c.createMode);
    // Starts at 1 because item 0 is the camera.
    for (int i = 1; i <= c.taps; ++i)
        tapItem(i);
    EXPECT_EQ(picker->selectedItems().size(), c.selected);
    EXPECT_EQ(picker->collectionView()->indexPathsForSelectedItems().size(), c.selected);
    EXPECT_EQ(picker->imageCountLable()->text().value_or(""), std::to_string(c.selected));
    // Taken before the clock moves, since a 0.7 s message would be gone after the wait below.
    const auto shown = toasts();
    if (c.toast) {
        // Must be an ASSERT: back() on an empty vector is undefined, so the test has to stop here.
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), c.toast);
        // One second lies between the two display times: a 0.7 s message has gone and a 1.5 s one
        // is still up.
        host->advance(1.0);
        EXPECT_EQ(!toasts().empty(), c.toastStillAfterOneSecond) << "create mode's message stays 1.5 s, the others 0.7 s";
    } else {
        EXPECT_TRUE(shown.empty());
    }
    // A refused cell is never selected: it keeps the empty check icon and does not spring.
    if (c.selected < size_t(c.taps)) {
        // The last item tapped is refused whenever there are more taps than places. UpToThree taps
        // items 1 to 4 and looks at item 4; UpToZero refuses both of its taps and looks at item 2.
        auto refused = picker->collectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(c.taps, 0));
        ASSERT_TRUE(refused);
        EXPECT_FALSE(refused->isSelected());
    }
}

// The four limited cases each tap past their maximum, and UnderTheLimit stops one short of it to
// show that no message appears. UpToZero pins down that a maximum of 0 means no photo may be
// picked, not that there is no limit.
INSTANTIATE_TEST_SUITE_P(Modes, PickerLimitTest,
    ::testing::Values(LimitCase { "CreateModeNine", 0, true, 9, 10, 9, "一次最多选9张\n更多页数可以在编辑时添加", true },
        LimitCase { "UpToThree", 2, false, 3, 4, 3, "最多选3张哦", false }, LimitCase { "UpToZero", 2, false, 0, 2, 0, "最多选0张哦", false },
        LimitCase { "ExactlyTwo", 1, false, 2, 3, 2, "最多选2张哦", false }, LimitCase { "UnderTheLimit", 2, false, 5, 4, 4, nullptr, false }),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

TEST_F(PickerSelectionTest, ExactCountModeCountsDownAndEnablesDoneOnlyAtTheCount)
{
    fiveSmallPhotos();
    open(1, 2);
    auto hint = picker->labelSelectedMedia();
    EXPECT_FALSE(hint->isHidden());
    // The number is the limit less the photos selected: 2 - 0 here, then 1, then 0 as the taps go
    // on.
    EXPECT_EQ(hint->text().value_or(""), "   还需要选择 2 张");
    tapItem(1);
    EXPECT_EQ(hint->text().value_or(""), "   还需要选择 1 张");
    EXPECT_FALSE(picker->btnDone()->isEnabled());
    tapItem(2);
    EXPECT_EQ(hint->text().value_or(""), "   还需要选择 0 张");
    // Counting down to 0 leaves the hint visible; it is hidden when the limit itself is 0, as the
    // next test shows.
    EXPECT_FALSE(hint->isHidden());
    EXPECT_TRUE(picker->btnDone()->isEnabled());
    EXPECT_TRUE(sameColour(picker->btnDone()->backgroundColor(), 254, 36, 84));
    tapItem(1); // deselects
    EXPECT_EQ(hint->text().value_or(""), "   还需要选择 1 张");
    EXPECT_FALSE(picker->btnDone()->isEnabled());
    EXPECT_TRUE(sameColour(picker->btnDone()->backgroundColor(), 142, 145, 147));
}

TEST_F(PickerSelectionTest, ExactCountModeWithNothingToPickHidesTheHint)
{
    fiveSmallPhotos();
    open(1, 0);
    EXPECT_TRUE(picker->labelSelectedMedia()->isHidden());
    // With a limit of 0 the very first tap is already one too many, so it is refused with the
    // limit message.
    EXPECT_FALSE(tapItem(1));
    EXPECT_EQ(toasts(), (std::vector<std::string> { "最多选0张哦" }));
}

TEST_F(PickerSelectionTest, DeselectingKeepsTheOthersInTapOrder)
{
    fiveSmallPhotos();
    open(2, 9);
    // Looking items up by file name keeps the test independent of grid positions. The tap order B,
    // D, A differs from the grid's D, B, A, so a selection sorted by position would fail.
    tapItem(itemOfFile("B.JPG"));
    tapItem(itemOfFile("D.JPG"));
    tapItem(itemOfFile("A.JPG"));
    EXPECT_EQ(selectedFiles(), (std::vector<std::string> { "B.JPG", "D.JPG", "A.JPG" }));
    EXPECT_TRUE(picker->btnDone()->isEnabled());
    tapItem(itemOfFile("B.JPG"));
    // Removing the first entry closes the gap and leaves the rest in order, so D now leads.
    EXPECT_EQ(selectedFiles(), (std::vector<std::string> { "D.JPG", "A.JPG" }));
    EXPECT_EQ(picker->imageCountLable()->text().value_or(""), "2");
    tapItem(itemOfFile("D.JPG"));
    tapItem(itemOfFile("A.JPG"));
    EXPECT_FALSE(picker->btnDone()->isEnabled()) << "an empty selection disables done";
    // The camera item is never selected.
    picker->tapItem(0);
    EXPECT_TRUE(picker->collectionView()->indexPathsForSelectedItems().empty());
}

TEST_F(PickerSelectionTest, DoneWritesCachedPhotoFilesAndDeliversThemOnceInTapOrder)
{
    fiveSmallPhotos();
    // The fourth argument, 4, is an arbitrary number of the opener's that must come back unchanged
    // as the index of the finishing.
    open(2, 9, false, 4);
    // The folder may already hold photo files, so later counts are taken relative to this
    // snapshot.
    const auto before = cachedPhotoFiles();
    tapItem(itemOfFile("A.JPG"));
    tapItem(itemOfFile("C.JPG"));
    tapItem(itemOfFile("B.JPG"));
    ASSERT_TRUE(pressDone());
    letConversionsRun();
    // Stops the test unless there is exactly one finishing, since the next line indexes the first.
    ASSERT_EQ(recorder->finishes.size(), 1u);
    const auto& f = recorder->finishes[0];
    EXPECT_EQ(f.type, 2);
    EXPECT_EQ(f.index, 4) << "the opener's number comes back";
    EXPECT_TRUE(f.pickerStillPresented) << "the picker never dismisses itself after finishing";
    ASSERT_EQ(f.urls.size(), 3u);
    // The camera's item is subtracted: A is item 5 of the grid and so assets()[4].
    EXPECT_EQ(f.urls[0], picker->assets().at(size_t(itemOfFile("A.JPG") - 1))->url());
    EXPECT_EQ(f.urls[1], picker->assets().at(size_t(itemOfFile("C.JPG") - 1))->url());
    EXPECT_EQ(f.urls[2], picker->assets().at(size_t(itemOfFile("B.JPG") - 1))->url());
    ASSERT_EQ(f.guids.size(), 3u);
    ASSERT_EQ(f.paths.size(), 3u);
    std::set<std::string> guids(f.guids.begin(), f.guids.end());
    // Three distinct GUIDs mean that no photo's file can overwrite another's.
    EXPECT_EQ(guids.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(std::filesystem::path(f.paths[i]).parent_path(), std::filesystem::path(Sandbox::cachesDirectory()));
        EXPECT_EQ(std::filesystem::path(f.paths[i]).filename().string(), f.guids[i]) << "named by its GUID, no extension";
        EXPECT_TRUE(isGuidName(f.paths[i])) << f.paths[i];
        EXPECT_TRUE(isJPEG(f.paths[i]));
        // 320 x 240 is 76,800 pixels, well below the 727,040 at which downscaling starts.
        EXPECT_EQ(pixelSize(f.paths[i]), CGSizeMake(320, 240)) << "small photos are written as they are";
        EXPECT_EQ(firstQuantiser(f.paths[i]), 3) << "at quality 0.9";
    }
    // The pixels are the photo's: A is the first band colour at the top.
    auto bytes = NSData::dataWithContentsOfFile(f.paths[0]);
    auto image = CGImageCreateWithData(*bytes);
    // Samples near the top edge, in the middle of the width. Red is in bits 16 to 23 and blue in
    // bits 0 to 7; the tolerance of 12 allows for JPEG loss.
    const uint32_t top = image->pixelAt(160, 10);
    EXPECT_NEAR(int((top >> 16) & 0xFF), 0xE0, 12);
    EXPECT_NEAR(int(top & 0xFF), 0x40, 12);
    EXPECT_EQ(cachedPhotoFiles().size(), before.size() + 3);
    EXPECT_EQ(picker->arrayAsserts().size(), 3u);
}

// The cached photo file rule: over 640 x 1136 pixels the cover factor, capped at 1, at quality 0.5;
// otherwise the picture as it is at 0.9.
struct FormCase {
    double w, h, outW, outH, quality;
};

TEST_F(PickerSelectionTest, TheDownscaleRuleCoversButNeverEnlarges)
{
    // The factor is the larger of 640 / w and 1136 / h. For 750 x 1334 that is 0.8533 against
    // 0.8516, so the width lands on 640 and the height on 1138.35. For 3024 x 4032 it is 0.2116
    // against 0.2817, giving 852 x 1136. The target is not turned for landscape pictures, so 1334
    // x 750 yields 1136 / 750 = 1.5147, which the cap brings down to 1.
    const FormCase cases[] = {
        { 1136, 640, 1136, 640, 0.9 },             // exactly 727,040 pixels: as it is
        { 640, 1136, 640, 1136, 0.9 },
        { 750, 1334, 640, 1138.3466666666667, 0.5 }, // 0.8533...
        { 1334, 750, 1334, 750, 0.5 },             // the cover factor 1.5147 is capped
        { 2000, 400, 2000, 400, 0.5 },             // 2.84, capped
        { 6000, 1200, 5680, 1136, 0.5 },           // 0.9467
        { 3024, 4032, 852, 1136, 0.5 },
        { 100, 100, 100, 100, 0.9 },
    };
    for (const auto& c : cases) {
        // The rule is a static function of the size alone, so no picker or photo file is needed
        // here.
        const auto form = PicaAssetsPickerController::cachedPhotoForm(CGSizeMake(c.w, c.h));
        EXPECT_NEAR(form.size.width, c.outW, 1e-6) << c.w << " x " << c.h;
        EXPECT_NEAR(form.size.height, c.outH, 1e-6) << c.w << " x " << c.h;
        EXPECT_DOUBLE_EQ(form.quality, c.quality) << c.w << " x " << c.h;
        EXPECT_GE(std::max(form.size.width / 640, form.size.height / 1136), c.quality == 0.5 ? 1.0 - 1e-9 : 0.0) << "the result covers 640 x 1136";
    }
}

TEST_F(PickerSelectionTest, LargePhotosAreConvertedAfterTheSmallOnesAndTheDelegateHearsOnceAtTheEnd)
{
    // The screen is 750 x 1334 pixels: the full-screen image of a 1500 x 2668 photo is 750 x 1334.
    writePhoto("BIG.JPG", 1500, 2668, 30, {}, 1);
    // Its full-screen image is 1334 x 750, or 1,000,500 pixels. That is over the limit, so it
    // counts as large just as BIG does.
    writePhoto("WIDE.JPG", 2668, 1500, 20, {}, 2);
    writePhoto("SMALL.JPG", 400, 300, 10);
    rescanQuietly();
    open(2, 9);
    // The small photo is tapped between the two large ones, so its file is written first although
    // its path belongs second.
    tapItem(itemOfFile("BIG.JPG"));
    tapItem(itemOfFile("SMALL.JPG"));
    tapItem(itemOfFile("WIDE.JPG"));
    const auto before = cachedPhotoFiles();
    ASSERT_TRUE(picker->btnDone()->isEnabled());
    // Calling the action directly leaves the main queue unrun, which exposes the state between the
    // loop and the waiting conversions.
    picker->btnAction(104);
    // Inside the loop only the small one was written; the two large ones wait on the main queue.
    EXPECT_EQ(cachedPhotoFiles().size(), before.size() + 1);
    EXPECT_EQ(picker->waitingConversions(), 2u);
    EXPECT_TRUE(recorder->finishes.empty());
    EXPECT_TRUE(picker->isFinishing());
    // A second "done" while they wait is ignored.
    picker->btnAction(104);
    letConversionsRun();
    ASSERT_EQ(recorder->finishes.size(), 1u);
    // Refers into the recorder's list, so it is read only before the second finishing below adds
    // an entry.
    const auto& f = recorder->finishes[0];
    ASSERT_EQ(f.paths.size(), 3u);
    EXPECT_EQ(cachedPhotoFiles().size(), before.size() + 3) << "no second batch was written";
    // Paths in tap order: BIG, SMALL, WIDE.
    EXPECT_NEAR(pixelSize(f.paths[0]).width, 640, 1);
    EXPECT_NEAR(pixelSize(f.paths[0]).height, 1138, 1);
    EXPECT_EQ(firstQuantiser(f.paths[0]), 16) << "large ones at quality 0.5";
    EXPECT_EQ(pixelSize(f.paths[1]), CGSizeMake(400, 300));
    EXPECT_EQ(firstQuantiser(f.paths[1]), 3);
    EXPECT_EQ(pixelSize(f.paths[2]), CGSizeMake(1334, 750)) << "a landscape picture that covers 640 x 1136 is not enlarged";
    EXPECT_EQ(firstQuantiser(f.paths[2]), 16);
    EXPECT_FALSE(picker->isFinishing());
    // A later finishing delivers only its own photos.
    tapItem(itemOfFile("BIG.JPG"));
    tapItem(itemOfFile("WIDE.JPG"));
    EXPECT_EQ(selectedFiles(), (std::vector<std::string> { "SMALL.JPG" }));
    picker->btnAction(104);
    letConversionsRun();
    ASSERT_EQ(recorder->finishes.size(), 2u);
    EXPECT_EQ(recorder->finishes[1].paths.size(), 1u);
    // The list is rebuilt for each finishing: it holds 1 entry now, not 3 + 1.
    EXPECT_EQ(picker->arrayAsserts().size(), 1u);
}

TEST_F(PickerSelectionTest, AnUnreadablePhotoDeliversNothingAndKeepsTheSelection)
{
    fiveSmallPhotos();
    open(2, 9);
    tapItem(itemOfFile("A.JPG"));
    tapItem(itemOfFile("C.JPG"));
    // C's file is damaged after the listing: its picture cannot be read any more.
    writeFile("C.JPG", "not a picture any more", 30);
    const auto before = cachedPhotoFiles();
    ASSERT_TRUE(pressDone());
    EXPECT_EQ(toasts(), (std::vector<std::string> { "出错啦" }));
    letConversionsRun();
    EXPECT_TRUE(recorder->finishes.empty()) << "no path of a missing file is handed back";
    // Compares the whole listing, not just its size. A is readable and comes first in tap order,
    // so a file written for it must not survive C's failure.
    EXPECT_EQ(cachedPhotoFiles(), before) << "nothing of the failed finishing is left behind";
    EXPECT_EQ(selectedFiles(), (std::vector<std::string> { "A.JPG", "C.JPG" }));
    EXPECT_TRUE(picker->navigationController()->presentingViewController()) << "the picker stays open";
    EXPECT_FALSE(picker->isFinishing());
    // With C deselected, done works again.
    tapItem(itemOfFile("C.JPG"));
    ASSERT_TRUE(pressDone());
    letConversionsRun();
    ASSERT_EQ(recorder->finishes.size(), 1u);
    EXPECT_EQ(recorder->finishes[0].paths.size(), 1u);
}

TEST_F(PickerSelectionTest, UnwritableCachesDeliverNothing)
{
    // One large and one small photo, so the failure is met with both the immediate and the
    // deferred kind of conversion in the selection.
    writePhoto("BIG.JPG", 1500, 2668, 30);
    writePhoto("SMALL.JPG", 400, 300, 10);
    rescanQuietly();
    open(2, 9);
    tapItem(itemOfFile("SMALL.JPG"));
    tapItem(itemOfFile("BIG.JPG"));
    // The caches folder is a file now: nothing can be written into it.
    const std::string caches = Sandbox::cachesDirectory();
    // The folder has to be removed first, because a file cannot be created at a path that a
    // directory occupies.
    std::filesystem::remove_all(caches);
    ASSERT_TRUE(NSData::writeToFile(std::string("x"), caches));
    ASSERT_TRUE(pressDone());
    EXPECT_EQ(toasts(), (std::vector<std::string> { "出错啦" }));
    letConversionsRun();
    EXPECT_TRUE(recorder->finishes.empty());
    // The large photo must not stay queued after the failure, or the count of waiting conversions
    // would never return to zero.
    EXPECT_EQ(picker->waitingConversions(), 0u);
    EXPECT_EQ(picker->selectedItems().size(), 2u);
    std::filesystem::remove(caches);
    std::filesystem::create_directories(caches);
}

TEST_F(PickerSelectionTest, CancelTellsTheDelegateAndDismissesWithoutWriting)
{
    fiveSmallPhotos();
    // Exact-count mode with both photos picked means done would be enabled, so cancelling discards
    // a selection that was ready to deliver.
    open(1, 2);
    tapItem(1);
    tapItem(2);
    const auto before = cachedPhotoFiles();
    host->tap(picker->btnClose());
    // Lets the dismissal finish; until then the root would still report a presented controller.
    host->advance(1);
    EXPECT_EQ(recorder->cancels, 1);
    EXPECT_TRUE(recorder->cancelWhilePresented) << "told before it dismisses itself";
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_TRUE(recorder->finishes.empty());
    EXPECT_EQ(cachedPhotoFiles(), before);
    // Any other tag does nothing.
    picker->btnAction(102);
}

TEST_F(PickerSelectionTest, CreateModePushesTheStyleStepWithThePhotosInTapOrder)
{
    fiveSmallPhotos();
    open(0, 9, true);
    EXPECT_EQ(picker->btnDone()->currentTitle().value_or(""), "开始制作");
    tapItem(itemOfFile("C.JPG"));
    tapItem(itemOfFile("A.JPG"));
    tapItem(itemOfFile("B.JPG"));
    ASSERT_TRUE(pressDone());
    // Gives the animated push time to finish before the top of the stack is examined.
    host->advance(0.6);
    auto nav = picker->navigationController();
    // The cast gives null if any other controller is on top, and the ASSERT then stops the test
    // before step is used.
    auto step = std::dynamic_pointer_cast<RZChooseThemeController>(nav->topViewController());
    ASSERT_TRUE(step);
    EXPECT_EQ(nav->viewControllers().size(), 2u) << "the picker stays below the step";
    EXPECT_EQ(step->picker(), picker);
    ASSERT_EQ(step->assets().size(), 3u);
    EXPECT_EQ(step->assets()[0]->defaultRepresentation()->filename(), "C.JPG");
    EXPECT_EQ(step->assets()[1]->defaultRepresentation()->filename(), "A.JPG");
    EXPECT_EQ(step->assets()[2]->defaultRepresentation()->filename(), "B.JPG");
    // Each photo has its GUID already, even though no file has been written under it.
    EXPECT_EQ(picker->Guids().size(), 3u);
    EXPECT_TRUE(recorder->finishes.empty()) << "create mode writes no files of its own";
    // Done again (the step is already up) pushes nothing.
    picker->btnAction(104);
    // Waits as long as for the first push, so that a wrongly started second one would show up in
    // the count.
    host->advance(0.6);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
}

TEST_F(PickerSelectionTest, TheTipBannerOpensItsHelpAndClosesForThisPickerOnly)
{
    fiveSmallPhotos();
    open(0, 9, true);
    auto banner = picker->photoTipView();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->frame().size.height, 34);
    EXPECT_GE(banner->frame().origin.y, 64);
    auto label = picker->photoTipLabel();
    EXPECT_EQ(label->text().value_or(""), "相册数量变少了?戳我帮你找回来!");
    host->tap(label);
    host->advance(0.6);
    auto tips = std::dynamic_pointer_cast<RZTipsController>(picker->navigationController()->topViewController());
    ASSERT_TRUE(tips);
    EXPECT_EQ(tips->title().value_or(""), "如何解决");
    EXPECT_EQ(tips->imageName, "hogetphoto.jpg");
    // The help page covers the picker, so it is popped before the banner's close button can be
    // tapped.
    picker->navigationController()->popViewControllerAnimated(false);
    host->advance(0.3);
    host->tap(picker->photoTipCloseButton());
    // The picker drops its reference and the view leaves the hierarchy. The local banner pointer
    // keeps the view alive, so its superview can still be checked.
    EXPECT_FALSE(picker->photoTipView());
    EXPECT_FALSE(banner->superview());
}
} // namespace
