// The category bar: buttons from SelectLayout.plist side by side (title width + 35, from x 5 on
// "iPhone7,2"), the accent underline under the first and sliding in 0.3 s to the chosen one, and a
// delegate that hears every tap (re-taps too) but not the initial choice. Driven by real touches on
// the headless host and checked on the rendered picture.
#include "ChooseModelTestSupport.h"

#include <ChooseModel/View/RZSiftInfoCell.h>
#include <ChooseModel/View/RZSiftLayoutView.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSData.h>
#include <QuartzCore/CALayer.h>
#include <UIKit/NSParagraphStyle.h>
#include <UIKit/NSStringDrawing.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScrollView.h>

#include <limits>

using namespace choose_model_test;

namespace {

// Builds the category bar at two screen widths, taps its buttons through the simulated host and
// checks frames, delegate calls and rendered pixels. makeBar() creates a bar from the bundled list
// or from one given by the test, attaches the fixture's recorder and puts the bar in the window.
// The recorder gathers titles from every bar of a test in order, so expectations accumulate across
// taps. Expected widths come from measuring each title with the bar's font, not from fixed
// numbers. The last test covers the separate info cell.
struct Recorder : RZSiftModelViewDelegate {
    std::vector<std::string> titles;
    void siftModelViewDidSelectedWith(RZSiftLayoutView&, const std::string& title) override { titles.push_back(title); }
};

// The width is unbounded, so a title is measured on one line however long it is. Font, size and
// wrapping have to match what the bar uses, or every expected frame is off.
CGFloat measured(const std::string& title, CGFloat height)
{
    auto style = NSParagraphStyle::defaultParagraphStyle();
    style->lineBreakMode = NSLineBreakByCharWrapping;
    return NSStringDrawing::boundingRectWithSize(title, CGSizeMake(std::numeric_limits<double>::max(), height),
        NSStringDrawingUsesLineFragmentOrigin,
        { { NSFontAttributeName, UIFont::fontWithName("FZLanTingHei-L-GBK", 14) }, { NSParagraphStyleAttributeName, style } })
        .size.width;
}

// Gives the same shape as the bundled list, an array of objects with a "Title" key, so the bar
// reads both alike.
Json titles(std::initializer_list<const char*> list)
{
    Json out = Json::array();
    for (const char* t : list)
        out.push_back(Json { { "Title", t } });
    return out;
}

// The parameter is the device model, so each TEST_P runs once per model, and the expectations that
// differ branch on W.
class SiftLayoutViewTest : public ChooseModelTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        ChooseModelTest::SetUp();
        startHost(GetParam());
    }
    std::shared_ptr<RZSiftLayoutView> makeBar(std::optional<Json> list = std::nullopt)
    {
        // No value means the bar loads the bundle's list itself. An empty array is a value and
        // gives a bar that was explicitly told to show nothing.
        auto bar = list ? RZSiftLayoutView::initWithFrame(CGRectMake(0, 64, W, 36), *list) : RZSiftLayoutView::initWithFrame(CGRectMake(0, 64, W, 36));
        bar->setDelegate(recorder);
        window->addSubview(bar);
        host->drain();
        return bar;
    }
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_P(SiftLayoutViewTest, ButtonsFollowTheBundlesListSideBySide)
{
    auto bar = makeBar();
    const std::vector<std::string> expected { "全部", "纯文字", "单图", "二三图", "多图" };
    ASSERT_EQ(bar->buttons().size(), expected.size());
    // The row starts 5 points in on the 375 wide screen and flush left on the other.
    CGFloat x = W == 375 ? 5 : 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        auto b = bar->buttons()[i];
        EXPECT_EQ(b->titleForState(UIControlStateNormal), expected[i]);
        EXPECT_EQ(b->tag(), long(i));
        EXPECT_EQ(b->frame(), CGRectMake(x, 0, measured(expected[i], 36) + 35, 36)) << expected[i];
        EXPECT_EQ(b->isSelected(), i == 0);
        // Adding the real width makes each button start exactly where the one before it ended.
        // After the loop x is the right end of the row and so the expected content width.
        x += b->frame().size.width;
    }
    EXPECT_EQ(bar->scrollView()->contentSize(), CGSizeMake(x, 36));
    EXPECT_FALSE(bar->scrollView()->showsHorizontalScrollIndicator);
    // The underline sits under the first title, its width plus 4, 2 high on the bottom edge.
    const CGRect line = bar->lineView()->frame();
    EXPECT_DOUBLE_EQ(line.size.width, measured("全部", 36) + 4);
    EXPECT_EQ(line.size.height, 2);
    // 36 high minus the 2 of the line puts its top at 34.
    EXPECT_EQ(line.origin.y, 34);
    EXPECT_DOUBLE_EQ(line.origin.x + line.size.width / 2, bar->buttons()[0]->center().x);
    EXPECT_TRUE(recorder->titles.empty()) << "the initial choice is not told";
}

TEST_P(SiftLayoutViewTest, TheUnderlineAndTitlesOnThePicture)
{
    auto bar = makeBar();
    auto screen = shoot(std::string("sift-bar-") + (W == 375 ? "375" : "320"));
    const auto first = bar->buttons()[0]->frame();
    // The bar starts at y 64 and its underline covers 34 to 36 inside it, so 99 on the screen is
    // the middle of the line.
    const double lineY = 64 + 35;
    // The underline in the accent colour under the first title, nothing of it under the second.
    EXPECT_LE(colourDistance(at(screen, first.origin.x + first.size.width / 2, lineY), rgb(250, 97, 67)), 3);
    const auto second = bar->buttons()[1]->frame();
    EXPECT_GT(colourDistance(at(screen, second.origin.x + second.size.width / 2, lineY), rgb(250, 97, 67)), 60);
    // The chosen title is drawn in the accent colour, the others in grey: find ink in each button.
    auto inkOf = [&](CGRect f, uint32_t colour) {
        // Samples every half point and counts the near matches, leaving out 10 points on each
        // side. The rows from 72 to 92 stay clear of the underline at 98 to 100, which would
        // otherwise count as ink in the accent colour.
        int hits = 0;
        for (double y = 64 + 8; y < 64 + 28; y += 0.5)
            for (double x = f.origin.x + 10; x < f.origin.x + f.size.width - 10; x += 0.5)
                hits += colourDistance(at(screen, x, y), colour) <= 30;
        return hits;
    };
    EXPECT_GT(inkOf(first, rgb(250, 97, 67)), 10);
    EXPECT_GT(inkOf(second, rgb(107, 112, 115)), 10);
    // Exactly zero, so a second title drawn even partly as chosen would fail.
    EXPECT_EQ(inkOf(second, rgb(250, 97, 67)), 0);
    // The bottom separator: black at 0.1 over the bar's near-white.
    const uint32_t belowBar = at(screen, W - 2, 64 + 35.5);
    EXPECT_LT(int(belowBar & 0xff), 250);
}

TEST_P(SiftLayoutViewTest, EveryTapIsToldAndTheUnderlineSlides)
{
    auto bar = makeBar();
    auto& buttons = bar->buttons();
    const auto last = buttons.back();
    EXPECT_TRUE(host->tap(last));
    EXPECT_EQ(recorder->titles, std::vector<std::string> { "多图" });
    EXPECT_TRUE(last->isSelected());
    EXPECT_FALSE(buttons[0]->isSelected());
    EXPECT_EQ(bar->selectedBtn(), last);
    // Width and centre move together over 0.3 s: half way the drawn underline is between the two.
    const CGFloat startX = buttons[0]->center().x, endX = last->center().x;
    host->advance(0.15);
    // During an animation the view's own frame already holds the final value; the presentation
    // layer gives the position that is being drawn.
    auto mid = bar->lineView()->layer()->presentationLayer();
    ASSERT_TRUE(mid);
    const CGFloat midX = mid->position().x;
    // The 5 point margins on both ends rule out a line that has not left yet or has jumped
    // straight to its target.
    EXPECT_GT(midX, startX + 5);
    EXPECT_LT(midX, endX - 5);
    // 0.15 + 0.2 = 0.35 s, just past the 0.3 s of the slide, so the drawn and the final position
    // must agree.
    host->advance(0.2);
    EXPECT_DOUBLE_EQ(bar->lineView()->center().x, endX);
    EXPECT_DOUBLE_EQ(bar->lineView()->frame().size.width, measured("多图", 36) + 4);
    EXPECT_DOUBLE_EQ(bar->lineView()->layer()->presentationLayer()->position().x, endX);

    // A re-tap is told again and leaves the underline where it is.
    const CGRect before = bar->lineView()->frame();
    EXPECT_TRUE(host->tap(last));
    host->advance(0.4);
    EXPECT_EQ(bar->lineView()->frame(), before);
    EXPECT_TRUE(host->tap(buttons[0]));
    host->advance(0.4);
    // Three taps give three entries: the re-tap repeats its title although the choice did not
    // change.
    EXPECT_EQ(recorder->titles, (std::vector<std::string> { "多图", "多图", "全部" }));
    EXPECT_EQ(bar->lineView()->center().x, startX);
    int selected = 0;
    for (auto& b : buttons)
        selected += b->isSelected();
    // Choosing a button must release the previous one, so exactly one is selected after all the
    // taps.
    EXPECT_EQ(selected, 1);
}

TEST_P(SiftLayoutViewTest, OneEntryAndNoEntries)
{
    auto one = makeBar(titles({ "全部" }));
    ASSERT_EQ(one->buttons().size(), 1u);
    EXPECT_TRUE(one->buttons()[0]->isSelected());
    const CGRect line = one->lineView()->frame();
    EXPECT_TRUE(host->tap(one->buttons()[0]));
    host->advance(0.4);
    EXPECT_EQ(one->lineView()->frame(), line);
    EXPECT_EQ(recorder->titles, std::vector<std::string> { "全部" });
    // The next bar gets the same frame, so the first one is taken out of the window before it is
    // added.
    one->removeFromSuperview();

    auto none = makeBar(Json::array());
    EXPECT_TRUE(none->buttons().empty());
    // With no buttons only the leading margin is left: 5 on the 375 wide screen, 0 on the other.
    EXPECT_EQ(none->scrollView()->contentSize().width, W == 375 ? 5 : 0);
    EXPECT_EQ(none->lineView()->frame().size.width, 0);
}

TEST_P(SiftLayoutViewTest, AWideListScrollsWithItsUnderline)
{
    auto bar = makeBar(titles({ "全部", "纯文字的版式", "单图的版式", "二三图的版式", "多图的版式", "更多的版式" }));
    ASSERT_GT(bar->scrollView()->contentSize().width, W);
    EXPECT_EQ(bar->lineView()->superview(), bar->scrollView()) << "the underline scrolls with the buttons";
    // The content width minus the screen width is the furthest scroll offset. It brings the last
    // button on screen, where a real touch can reach it.
    bar->scrollView()->setContentOffset(CGPointMake(bar->scrollView()->contentSize().width - W, 0));
    host->drain();
    EXPECT_TRUE(host->tap(bar->buttons().back()));
    EXPECT_EQ(recorder->titles, std::vector<std::string> { "更多的版式" });
}

TEST_P(SiftLayoutViewTest, AMalformedOrMissingListGivesAnEmptyBar)
{
    // The bundle is a copy of the app's resources with SelectLayout.plist broken, then without it.
    const auto bundle = tempDir / "bundle";
    std::filesystem::create_directories(bundle);
    // Only Info.json is copied, so the category list of this bundle is whatever the test puts
    // there.
    std::filesystem::copy_file(NSBundle::mainBundle()->bundlePath() + "/Info.json", bundle / "Info.json");
    // The text breaks off inside a key, so the file exists but cannot be parsed.
    NSData::writeToFile(std::string("<?xml version=\"1.0\"?><plist><array><dict><key>Title"), (bundle / "SelectLayout.plist").string());
    NSBundle::setMainBundlePath(bundle.string());
    EXPECT_TRUE(RZSiftLayoutView::bundleCategories().empty());
    auto broken = makeBar();
    EXPECT_TRUE(broken->buttons().empty());
    // Each bar reads the list when it is created, so the second one meets a bundle without the
    // file.
    std::filesystem::remove(bundle / "SelectLayout.plist");
    auto missing = makeBar();
    EXPECT_TRUE(missing->buttons().empty());
    // The main bundle is shared by the whole process and this fixture does not restore it, so it
    // is put back here for the tests that follow.
    NSBundle::setMainBundlePath({});
}

TEST_P(SiftLayoutViewTest, TheInfoCellCentresItsTitleAndMarksTheChoice)
{
    auto cell = RZSiftInfoCell::create(CGRectMake(10, 200, 80, 36));
    cell->setTitle(std::string("单图"));
    window->addSubview(cell);
    host->drain();
    EXPECT_EQ(cell->titleLabel->text(), "单图");
    EXPECT_EQ(cell->titleLabel->textAlignment(), NSTextAlignmentCenter);
    EXPECT_EQ(cell->titleLabel->frame(), CGRectMake(0, 0, 80, 36));
    // Renders the cell anew on each call, so every count reflects the selection state at that
    // moment and not an earlier picture.
    auto inkIn = [&](uint32_t colour) {
        auto picture = host->renderView(cell);
        int hits = 0;
        for (size_t y = 0; y < CGImageGetHeight(picture); ++y)
            for (size_t x = 0; x < CGImageGetWidth(picture); ++x)
                hits += colourDistance(rgbOf(picture->pixelAt(x, y)), colour) <= 30;
        return hits;
    };
    EXPECT_GT(inkIn(rgb(107, 112, 115)), 10);
    EXPECT_EQ(inkIn(rgb(250, 97, 67)), 0);
    cell->setSelected(true);
    EXPECT_GT(inkIn(rgb(250, 97, 67)), 10);
    cell->setSelected(false);
    // Clearing the selection must bring back the plain colour, since a cell may be shown again
    // after having been chosen.
    EXPECT_EQ(inkIn(rgb(250, 97, 67)), 0);
}

// The first model gives the 375 wide screen that the W checks above single out, the second the
// narrower one.
INSTANTIATE_TEST_SUITE_P(Models, SiftLayoutViewTest, ::testing::Values("iPhone7,2", "iPhone6,1"));

} // namespace
