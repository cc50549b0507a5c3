// The menu tab header: its geometry, the selection rule, taps that report (header, index, 0.0) and
// the marker moved only by the host's offsets, relative to where it stands.
#include "support/FolioTest.h"

#include <Host/HeadlessHost.h>
#include <HotWork/View/RZHotWorkHeaderView.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>

namespace {

// Acts as the header's delegate and keeps the arguments of reports in order of arrival, so a test
// can check that a tap was reported and also that a change made in code was not.
struct Reports : RZHotWorkViewSubViewDelegate {
    struct Report {
        std::shared_ptr<UIView> sender;
        long index;
        double offset;
    };
    std::vector<Report> taps;
    void hotWorkViewSubViewSelectedAtIndex(const std::shared_ptr<UIView>& sender, long index, double offset) override { taps.push_back({ sender, index, offset }); }
};

class MenuHeaderTest : public FolioTest {
protected:
    // The host must exist before the window is made, and the header joins the window with its
    // delegate and menus already set. Building the buttons sends no report: the tap test later
    // finds exactly one.
    void SetUp() override
    {
        FolioTest::SetUp();
        host = std::make_unique<HeadlessHost>(HostOptions { { 320, 568 }, 2, false, false });
        window = UIWindow::create(CGRectMake(0, 0, 320, 568));
        window->setBackgroundColor(UIColor::whiteColor());
        window->makeKeyAndVisible();
        header = RZHotWorkHeaderView::initWithFrame(CGRectMake(0, 20, 160, 44));
        reports = std::make_shared<Reports>();
        header->setDelegate(reports);
        header->setMenus(Json::array({ { { "Title", "关注" } }, { { "Title", "发现" } } }));
        window->addSubview(header);
        advance(0.1);
    }
    // Undoes SetUp in reverse: the window is hidden and released while its host still exists, then
    // the host goes, then the base fixture is torn down.
    void TearDown() override
    {
        window->setHidden(true);
        window = nullptr;
        host.reset();
        FolioTest::TearDown();
    }
    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<RZHotWorkHeaderView> header;
    std::shared_ptr<Reports> reports;
};

} // namespace

TEST_F(MenuHeaderTest, BuildsEqualButtonsWithTheMarkerUnderTheFirst)
{
    ASSERT_EQ(header->btns().size(), 2u);
    // The 160-point header leaves 10 points free at both sides, so two buttons share 140 points:
    // 70 each, starting at x 10 and x 80.
    EXPECT_DOUBLE_EQ(header->btnWidth(), 70);
    struct Case {
        size_t button;
        CGRect frame;
        bool selected;
    } cases[] = {
        { 0, CGRectMake(10, 0, 70, 44), true },
        { 1, CGRectMake(80, 0, 70, 44), false },
    };
    for (const auto& c : cases) {
        auto b = header->btns()[c.button];
        EXPECT_EQ(b->frame(), c.frame) << c.button;
        EXPECT_EQ(b->tag(), long(c.button));
        EXPECT_EQ(b->isSelected(), c.selected) << c.button;
        EXPECT_EQ(b->isUserInteractionEnabled(), !c.selected) << "the selected button takes no taps";
    }
    EXPECT_EQ(header->btns()[1]->titleForState(UIControlStateNormal), std::optional<std::string>("发现"));
    EXPECT_EQ(header->arrow()->frame(), CGRectMake(25, 42, 40, 2)) << "centred at x 45, the bottom 2 points";
}

TEST_F(MenuHeaderTest, ATapReportsAndLeavesTheMarker)
{
    ASSERT_TRUE(host->tap(header->btns()[1]));
    ASSERT_EQ(reports->taps.size(), 1u);
    EXPECT_EQ(reports->taps[0].sender, header);
    EXPECT_EQ(reports->taps[0].index, 1);
    EXPECT_EQ(reports->taps[0].offset, 0.0);
    EXPECT_TRUE(header->btns()[1]->isSelected());
    EXPECT_FALSE(header->btns()[0]->isSelected());
    EXPECT_EQ(header->selectedBtn(), header->btns()[1]);
    EXPECT_DOUBLE_EQ(header->arrow()->center().x, 45) << "the marker waits for the host";

    // The chosen button has user interaction switched off, so this second tap does not reach it
    // and the count stays at 1.
    host->tap(header->btns()[1]);
    EXPECT_EQ(reports->taps.size(), 1u) << "the selected button again sends nothing";
}

TEST_F(MenuHeaderTest, OffsetsMoveTheMarkerRelativeAndIndexSelectsSilently)
{
    struct Step {
        double offset;
        double centre;
    } steps[] = { { 0.5, 80 }, { 0.5, 115 }, { -1, 45 }, { 0, 45 } };
    // An offset is a fraction of the button width, added to where the marker stands: 45 + 0.5 × 70
    // = 80, the same 0.5 again gives 115, and -1 takes off 70, back to 45. The getter returns the
    // last value passed, not the sum.
    for (const auto& s : steps) {
        header->setOffset(s.offset);
        EXPECT_DOUBLE_EQ(header->arrow()->center().x, s.centre) << s.offset;
        EXPECT_EQ(header->offset(), s.offset);
    }
    header->setIndex(1);
    EXPECT_TRUE(header->btns()[1]->isSelected());
    EXPECT_FALSE(header->btns()[0]->isSelected());
    EXPECT_TRUE(reports->taps.empty());
    // With two buttons the valid indexes are 0 and 1, so 5 is ignored and the earlier choice of 1
    // stands.
    header->setIndex(5);
    EXPECT_EQ(header->index(), 1) << "no such button: nothing changes";
}

TEST_F(MenuHeaderTest, TheMarkerIsDrawnInTheAccentUnderTheChosenButton)
{
    // One full button width moves the centre from 45 to 115, so the 40-point marker covers x 95 to
    // 135 of the header. The sample at 96 lies just inside its left edge; y 43 falls in the
    // marker's rows, y 40 above them.
    header->setOffset(1);
    advance(0.1);
    auto picture = host->renderView(header);
    ASSERT_TRUE(picture);
    // At scale 2: the marker spans x 80…120 (points) on the bottom two points, centred under button 1.
    auto isAccent = [](uint32_t p) { return ((p >> 16) & 0xFF) > 240 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) > 60 && (p & 0xFF) < 110; };
    EXPECT_TRUE(isAccent(picture->pixelAt(2 * 115, 2 * 43)));
    EXPECT_TRUE(isAccent(picture->pixelAt(2 * 96, 2 * 43)));
    EXPECT_FALSE(isAccent(picture->pixelAt(2 * 45, 2 * 43))) << "no marker under button 0 any more";
    EXPECT_FALSE(isAccent(picture->pixelAt(2 * 115, 2 * 40)));
}
