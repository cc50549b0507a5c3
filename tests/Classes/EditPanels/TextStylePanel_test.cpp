// The text style panel: its sizes per screen width, the marks the editor sets (fonts, colours,
// direction, alignment), taps on swatches and buttons, the page indicator during a swipe, and the
// swatches' look on the rendered picture.
#include "EditPanelsTestSupport.h"

#include <Edit/View/Panels/RZTextSettingView.h>
#include <Edit/View/Panels/RZTextSettingViewCell.h>
#include <UIKit/UIButton.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIPageControl.h>
#include <UIKit/UIScrollView.h>

#include <cmath>

using namespace edit_panels_test;

namespace {

// Packed as 0xRRGGBB, the form the sampled pixels are compared in.
constexpr uint32_t kGrey = 0x55595a;

// Keeps each report in the order it came, repeats included, so a test can compare a whole run of
// taps with one list.
struct Element : RZTextSettingViewDelegate {
    std::vector<std::string> fonts, colours;
    std::vector<int64_t> tags;
    void textSettingViewDidSelectedFontWhitFontName(RZTextSettingView&, const std::string& f) override { fonts.push_back(f); }
    void textSettingViewDidSelectedColorWhitColorString(RZTextSettingView&, const std::string& c) override { colours.push_back(c); }
    void textSettingViewSettingTextWith(RZTextSettingView&, int64_t tag) override { tags.push_back(tag); }
};

class TextStylePanelTest : public PanelTest, public ::testing::WithParamInterface<double> {
protected:
    // The host is started with the width parameter before W and H are read. The panel is attached,
    // given its delegate and laid out here, so a test can read frames straight away.
    void SetUp() override
    {
        FolioTest::SetUp();
        startHost(GetParam());
        // The expected unit is worked out here apart from the panel's own unit(), which the first
        // test compares with the same numbers: 320 gives 30, 375 gives 35.15625.
        s = W * 0.09375;
        // Flush with the bottom edge and 2 * s + 88 high, which is 148 at width 320. Later tests
        // use the same sum to turn panel positions into screen positions.
        panel = RZTextSettingView::initWithFrame(CGRectMake(0, H - (2 * s + 88), W, 2 * s + 88));
        window->addSubview(panel);
        element = std::make_shared<Element>();
        panel->setDelegate(element);
        host->drain();
        window->layoutIfNeeded();
    }
    // Lays the page out first so that its cells exist. The result is null when there is no cell at
    // that place or it is of another class, so callers that use it directly need the page to be
    // showing.
    std::shared_ptr<RZTextSettingViewCell> swatch(const std::shared_ptr<UICollectionView>& page, long i)
    {
        page->layoutIfNeeded();
        return std::dynamic_pointer_cast<RZTextSettingViewCell>(page->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(i, 0)));
    }
    // Items without a cell are skipped and so read as unmarked. Show the page before asking, or an
    // empty list proves nothing.
    std::vector<long> marked(const std::shared_ptr<UICollectionView>& page, long count)
    {
        std::vector<long> out;
        for (long i = 0; i < count; ++i)
            if (auto c = swatch(page, i); c && c->isSelected())
                out.push_back(i);
        return out;
    }
    // Gives tags rather than positions, in the order directions (1, 2) then alignments (3, 4, 5).
    // Expected lists have to follow that order.
    std::vector<long> markedButtons() const
    {
        std::vector<long> out;
        for (auto& b : { panel->horizontalBtn, panel->verticalBtn, panel->textLeftBtn, panel->textCenterBtn, panel->textRightBtn })
            if (b->isSelected())
                out.push_back(b->tag());
        return out;
    }
    // Pages are 0 fonts, 1 direction and alignment buttons, 2 and 3 colours. The jump is followed
    // by a drain and a layout pass so that the new page can be tapped and sampled.
    void showPage(int page)
    {
        panel->scrollView->setContentOffset(CGPointMake(page * W, 0));
        host->drain();
        window->layoutIfNeeded();
    }

    double s = 0;
    std::shared_ptr<RZTextSettingView> panel;
    std::shared_ptr<Element> element;
};

TEST_P(TextStylePanelTest, SizesFollowTheScreenWidth)
{
    struct Row {
        double W, s;
        int64_t n;
        double g, height;
    };
    // n is the unit cut to a whole number (38.8125 becomes 38), g is a sixteenth of the width (375
    // / 16 = 23.4375) and height is twice the unit plus 88.
    const Row rows[] = { { 320, 30, 30, 20, 148 }, { 375, 35.15625, 35, 23.4375, 158.3125 }, { 414, 38.8125, 38, 25.875, 165.625 } };
    for (const Row& r : rows) {
        // Each run has one width, so just the row for that width is checked.
        if (r.W != W)
            continue;
        EXPECT_DOUBLE_EQ(RZTextSettingView::unit(), r.s);
        EXPECT_EQ(panel->itemWidth(), r.n);
        EXPECT_DOUBLE_EQ(RZTextSettingView::gap(), r.g);
        EXPECT_DOUBLE_EQ(RZTextSettingView::panelHeight(), r.height);
    }
    EXPECT_EQ(panel->scrollView->contentSize(), CGSizeMake(4 * W, 2 * s + 88));
    EXPECT_EQ(panel->colorsCollectionView->frame(), CGRectMake(2 * W, 0, W, 2 * s + 88));
    EXPECT_EQ(panel->colorsCollectionView2->frame(), CGRectMake(3 * W, 0, W, 2 * s + 88));
    // The indicator ends 5 points above the panel's bottom edge (71 + 12 = 83 of 88). It belongs
    // to the panel and not to the scroll view, so it stays in place while the pages move.
    EXPECT_EQ(panel->pageControl->frame(), CGRectMake(0, 2 * s + 71, W, 12));
    EXPECT_EQ(panel->pageControl->superview(), panel);
    EXPECT_EQ(panel->pageControl->numberOfPages(), 4);
    const double n = double(panel->itemWidth());
    // The cell is n wide but s high: at width 375 that is 35 by 35.15625, so it is not quite
    // square.
    EXPECT_EQ(swatch(panel->fontsCollectionView, 0)->frame(), CGRectMake(25, 28, n, s));

    std::vector<double> lefts;
    for (auto& b : { panel->horizontalBtn, panel->verticalBtn, panel->textLeftBtn, panel->textCenterBtn, panel->textRightBtn }) {
        lefts.push_back(b->frame().origin.x);
        EXPECT_EQ(b->frame().size, CGSizeMake(n, s));
        EXPECT_EQ(b->frame().origin.y, 28);
    }
    const double g = RZTextSettingView::gap();
    // Neighbours are g apart except between the two groups, where the space is 110 * W / 320 - 50.
    // At width 320 the second button ends at 75 + 30 = 105 and the third starts 60 further on, at
    // 165.
    const std::vector<double> expected { 25, 25 + n + g, 25 + 2 * n + g + 110 * W / 320 - 50, 25 + 3 * n + 2 * g + 110 * W / 320 - 50,
        25 + 4 * n + 3 * g + 110 * W / 320 - 50 };
    for (size_t i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(lefts[i], expected[i]);
    // At this width every term is a whole number, so the positions can be compared exactly as
    // well.
    if (W == 320) {
        EXPECT_EQ(lefts, (std::vector<double> { 25, 75, 165, 215, 265 }));
    }
    // The buttons' x positions above are relative to this container, which fills the second page.
    EXPECT_EQ(panel->horizontalBtn->superview()->frame(), CGRectMake(W, 0, W, 2 * s + 88));
    for (const char* caption : { "横向", "竖向", "左对齐", "居中", "右对齐" })
        EXPECT_TRUE(host->findByText(caption)) << caption;
}

TEST_P(TextStylePanelTest, MarksBeforeAnySettingAndFromTheElement)
{
    // With no font set the first swatch is marked, while neither button group has a mark.
    EXPECT_EQ(marked(panel->fontsCollectionView, 9), std::vector<long> { 0 });
    EXPECT_TRUE(markedButtons().empty());

    panel->setFontName("fzlantinghei-l-gbk");
    EXPECT_EQ(marked(panel->fontsCollectionView, 9), std::vector<long> { 8 });
    // A font in no list marks nothing: the previous element's font must not stay marked.
    for (std::optional<std::string> unknown : { std::optional<std::string>("Helvetica"), std::optional<std::string>() }) {
        // Item 5 is marked first in each round, so the empty list afterwards shows that the mark
        // was taken away and not that there was none.
        panel->setFontName("HYNanGongJ");
        panel->setFontName(unknown);
        EXPECT_TRUE(marked(panel->fontsCollectionView, 9).empty());
    }

    showPage(2);
    panel->setColorString("#FFFFFF");
    EXPECT_EQ(marked(panel->colorsCollectionView, 10), std::vector<long> { 9 });
    // The leading # is part of the match: white without it finds no swatch, just like an unknown
    // colour or an empty string.
    for (const char* none : { "FFFFFF", "#123456", "" }) {
        panel->setColorString(none);
        EXPECT_TRUE(marked(panel->colorsCollectionView, 10).empty()) << none;
    }

    // Value 1 marks the centre button and 2 the right one; 0 and the values outside the range, 3
    // and -1, fall back to left. The list holds a single tag each time, so a new alignment also
    // removes the old mark.
    const std::pair<int64_t, long> alignments[] = { { 0, 3 }, { 3, 3 }, { -1, 3 }, { 1, 4 }, { 2, 5 } };
    for (auto [value, tag] : alignments) {
        panel->setTextAlignment(value);
        EXPECT_EQ(markedButtons(), std::vector<long> { tag }) << value;
    }
    // Value 2 marks vertical and the other values tried fall back to horizontal. Tag 5 stays in
    // each list because the loop above ended on right alignment, and a direction must not touch
    // that group.
    const std::pair<int64_t, long> directions[] = { { 0, 1 }, { 1, 1 }, { 3, 1 }, { 2, 2 } };
    for (auto [value, tag] : directions) {
        panel->setTextDirection(value);
        auto all = markedButtons();
        EXPECT_EQ(all, (std::vector<long> { tag, 5 })) << value;
    }
    EXPECT_TRUE(element->tags.empty()); // setting marks tells the element nothing
}

TEST_P(TextStylePanelTest, TapsReportEveryChoiceAlsoTheMarkedOne)
{
    ASSERT_TRUE(host->tap(swatch(panel->fontsCollectionView, 5)));
    EXPECT_EQ(marked(panel->fontsCollectionView, 9), std::vector<long> { 5 });
    // This swatch is already marked, and the tap must still be reported: the name appears twice in
    // the list below.
    ASSERT_TRUE(host->tap(swatch(panel->fontsCollectionView, 5)));
    ASSERT_TRUE(host->tap(swatch(panel->fontsCollectionView, 4)));
    EXPECT_EQ(element->fonts, (std::vector<std::string> { "HYNanGongJ", "HYNanGongJ", "FZXingKai-S04S" }));
    EXPECT_EQ(marked(panel->fontsCollectionView, 9), std::vector<long> { 4 });

    showPage(2);
    ASSERT_TRUE(host->tap(swatch(panel->colorsCollectionView, 4)));
    // The two colour pages act as one choice: a tap here has to clear the mark left on the other
    // page, which is checked after going back to it.
    showPage(3);
    ASSERT_TRUE(host->tap(swatch(panel->colorsCollectionView2, 0)));
    EXPECT_EQ(element->colours, (std::vector<std::string> { "#d82c33", "#29b76d" }));
    EXPECT_EQ(marked(panel->colorsCollectionView2, 10), std::vector<long> { 0 });
    showPage(2);
    EXPECT_TRUE(marked(panel->colorsCollectionView, 10).empty()); // the first page's mark went away

    showPage(1);
    // Vertical is tapped twice to show that the repeat is reported and does not switch the mark
    // off. The tag handed to the delegate is the button's own.
    for (auto& b : { panel->verticalBtn, panel->verticalBtn, panel->textCenterBtn })
        ASSERT_TRUE(host->tap(b));
    EXPECT_EQ(element->tags, (std::vector<int64_t> { 2, 2, 4 }));
    EXPECT_EQ(markedButtons(), (std::vector<long> { 2, 4 }));
}

TEST_P(TextStylePanelTest, IndicatorTurnsAtHalfAPageDuringTheSwipe)
{
    struct Row {
        double fraction;
        long page;
    };
    // The page is the nearest one, with halves going up: 0.49 stays on 0, 0.5 gives 1, 1.51 gives
    // 2. It is read right after the offset is set, without a drain, so the indicator has to follow
    // within the scroll itself.
    for (Row r : { Row { 0.49, 0 }, Row { 0.5, 1 }, Row { 1.2, 1 }, Row { 1.51, 2 }, Row { 2.7, 3 } }) {
        panel->scrollView->setContentOffset(CGPointMake(r.fraction * W, 0));
        EXPECT_EQ(panel->pageControl->currentPage(), r.page) << r.fraction;
    }
    // The swipe below has to start from the first page, as its expected offsets count from zero.
    panel->scrollView->setContentOffset(CGPointZero);

    // A finger swipe: the indicator moves while the strip is still under the finger.
    const double y = H - (2 * s + 88) + 20;
    // The touch starts 20 points below the panel's top, above the swatches, which begin at 28.
    const int finger = host->touchDown(CGPointMake(W - 5, y));
    // Ten equal steps add up to 0.7 of the width, 224 points at width 320. The offset is checked
    // as a range, which leaves room for the distance a pan needs before scrolling begins.
    for (int i = 1; i <= 10; ++i)
        host->touchMove(finger, CGPointMake(W - 5 - i * (W * 0.7) / 10, y));
    EXPECT_GE(panel->scrollView->contentOffset().x, W / 2);
    EXPECT_LT(panel->scrollView->contentOffset().x, W);
    EXPECT_EQ(panel->pageControl->currentPage(), 1);
    // Going back to 0.3 of the width, still with the finger down, brings the offset under half a
    // page, so the indicator must return too.
    host->touchMove(finger, CGPointMake(W - 5 - W * 0.3, y));
    EXPECT_EQ(panel->pageControl->currentPage(), 0);
    host->touchUp(finger);
    // Gives the released strip time to come to rest before the test ends.
    host->advance(1);
}

TEST_P(TextStylePanelTest, SwatchesOnThePicture)
{
    // Cell frames are relative to their page. Adding this to y is enough to get screen positions,
    // since the page being shown starts at the screen's left edge.
    const double top = H - (2 * s + 88);
    panel->setFontName("FZJDJW");
    // The width in the name keeps the pictures of the three runs apart.
    auto screen = shoot("style-fonts-" + std::to_string(int(W)));
    // A marked font swatch: a grey disc with a white glyph; an unmarked one: a grey ring on white.
    const CGRect marked = swatch(panel->fontsCollectionView, 1)->frame();
    const double cx = CGRectGetMidX(marked), cy = top + CGRectGetMidY(marked);
    // 0.42 of the unit left of the centre is inside the disc, whose radius is half the unit, and
    // outside the middle square searched for the glyph.
    EXPECT_LE(colourDistance(at(screen, cx - s * 0.42, cy), kGrey), 6);
    int white = 0;
    // Searches a square half a unit wide in half-point steps: at width 320 from -7.5 to 7.5, 31 by
    // 31 samples. Blended edge pixels do not count, since the match is exact.
    for (double dx = -s / 4; dx <= s / 4; dx += 0.5)
        for (double dy = -s / 4; dy <= s / 4; dy += 0.5)
            white += at(screen, cx + dx, cy + dy) == 0xffffffu;
    EXPECT_GT(white, 10) << "the glyph is white";
    const CGRect plain = swatch(panel->fontsCollectionView, 0)->frame();
    EXPECT_EQ(at(screen, CGRectGetMidX(plain) - s * 0.42, top + CGRectGetMidY(plain)), 0xffffffu);
    // The tolerance is wide because a thin ring blends with the white around it at this point.
    EXPECT_LE(colourDistance(at(screen, CGRectGetMinX(plain) + 0.25, top + CGRectGetMidY(plain)), kGrey), 60);

    showPage(2);
    panel->setColorString("#1F43C9");
    screen = shoot("style-colours-" + std::to_string(int(W)));
    // At width 320 r is 15 and the marked disc reaches 10.5. The samples at 9, 12 and 14 points
    // from the centre therefore hit the disc, the white gap and the ring.
    const double r = s / 2;
    // The marked blue disc sits at 0.7 inside its ring: white between them.
    const CGRect blue = swatch(panel->colorsCollectionView, 2)->frame();
    const double bx = CGRectGetMidX(blue), by = top + CGRectGetMidY(blue);
    EXPECT_LE(colourDistance(at(screen, bx, by), 0x1f43c9), 2);
    EXPECT_LE(colourDistance(at(screen, bx - r * 0.6, by), 0x1f43c9), 4);
    EXPECT_EQ(at(screen, bx - r * 0.8, by), 0xffffffu);
    EXPECT_LE(colourDistance(at(screen, bx - r + 1, by), 0x1f43c9), 4);
    // An unmarked swatch is its colour up to the ring.
    const CGRect red = swatch(panel->colorsCollectionView, 4)->frame();
    // The same distance from the centre that is white in the marked swatch must show the colour
    // here.
    EXPECT_LE(colourDistance(at(screen, CGRectGetMidX(red) - r * 0.8, top + CGRectGetMidY(red)), 0xd82c33), 4);
    // The white swatch: a light grey ring.
    const CGRect whiteSwatch = swatch(panel->colorsCollectionView, 9)->frame();
    EXPECT_LE(colourDistance(at(screen, CGRectGetMinX(whiteSwatch) + 1, top + CGRectGetMidY(whiteSwatch)), 0xdcdcdc), 3);
    EXPECT_EQ(at(screen, CGRectGetMidX(whiteSwatch), top + CGRectGetMidY(whiteSwatch)), 0xffffffu);

    showPage(1);
    panel->setTextAlignment(1);
    screen = shoot("style-buttons-" + std::to_string(int(W)));
    const CGRect centre = panel->textCenterBtn->frame();
    // Three points inside the left edge the sample meets the button's background and not its
    // picture. The left button is read at the same place for contrast.
    EXPECT_LE(colourDistance(at(screen, CGRectGetMinX(centre) + 3, top + CGRectGetMidY(centre)), kGrey), 6);
    const CGRect left = panel->textLeftBtn->frame();
    EXPECT_EQ(at(screen, CGRectGetMinX(left) + 3, top + CGRectGetMidY(left)), 0xffffffu);
}

// A new width also needs a row in the size table of the first test, or its unit, gap and height go
// unchecked.
INSTANTIATE_TEST_SUITE_P(Widths, TextStylePanelTest, ::testing::Values(320.0, 375.0, 414.0));

} // namespace
