// The report screen presented as the player's more menu presents it, against the stand-in: the
// reasons and their codes, the description, the spinner until "/Feedback/Feedback" answers, and the
// screen closing on success or staying with its choice on failure.
#include "CommentsFixture.h"

#include <Foundation/NSString.h>
#include <MainSetting/View/RZBasicSettingCell.h>
#include <Main/View/RZContentCell.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UIPlaceholderTextView.h>

namespace {

// Fills in and sends the report form by taps and typed keys, checking the request's JSON, the
// toast and whether the screen is still presented. The set-up signs the user in; a test then opens
// the form for a bare work number, picks a reason, may type a description, and submits or cancels.
// Button and description cell are held weakly by the screen and are looked up anew at each use.
// Sent reports are counted over the whole test, even when it opens the form several times.
class ReportScreen : public CommentsFixture {
protected:
    void SetUp() override
    {
        CommentsFixture::SetUp();
        launchToTabBar();
        me = signIn();
    }
    std::shared_ptr<UIButton> submit() const { return report->reportBtn.lock(); }
    std::shared_ptr<RZBasicSettingCell> reasonRow(long row)
    {
        // Gives null when the table has no cell for the row or the cell is of another class, so a
        // caller checks it or relies on the row being on screen.
        return std::dynamic_pointer_cast<RZBasicSettingCell>(report->tableView->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)));
    }
    void chooseReason(long row)
    {
        ASSERT_TRUE(host->tap(reasonRow(row)));
        advance(0.3);
    }
    void describe(const std::string& text)
    {
        auto cell = report->reportCell.lock();
        ASSERT_TRUE(cell);
        // The tap goes to the text view inside the cell, as that is what takes the keyboard focus.
        ASSERT_TRUE(host->tap(cell->noteTextView));
        advance(0.5);
        ASSERT_TRUE(host->typeText(text));
        advance(0.1);
    }
    // The fixture keeps the controller alive, so this can still be asked after the screen has
    // closed; the presenting controller is null by then.
    bool shown() const { return report->presentingViewController() != nullptr; }
};

TEST_F(ReportScreen, TheReasonsTheirRowsAndTheBar)
{
    openReport(77);
    EXPECT_EQ(report->title(), "举报");
    ASSERT_TRUE(submit());
    EXPECT_EQ(submit()->titleForState(UIControlStateNormal), "提交");
    EXPECT_FALSE(submit()->isEnabled());
    EXPECT_EQ(report->tableView->style(), UITableViewStyleGrouped);
    EXPECT_EQ(report->tableView->numberOfSections(), 2);
    EXPECT_EQ(report->titleForHeaderInSection(*report->tableView, 0), "请选择举报原因");
    EXPECT_EQ(report->titleForHeaderInSection(*report->tableView, 1), "举报描述");
    const char* texts[] = { "色情低俗", "广告骚扰", "政治敏感", "违法(暴力恐怖，违禁品等)", "其它" };
    for (long r = 0; r < 5; ++r) {
        auto row = reasonRow(r);
        ASSERT_TRUE(row) << r;
        EXPECT_EQ(row->titleLabel->text(), texts[r]);
        EXPECT_EQ(row->frame().size.height, 53);
        EXPECT_TRUE(row->leftArrow->isHidden()) << "no reason is chosen when the screen opens";
    }
    auto note = report->reportCell.lock();
    ASSERT_TRUE(note);
    EXPECT_EQ(note->frame().size.height, 93);
    EXPECT_EQ(note->maxLengthLabel->text(), "0/50");

    // Pressing the disabled button does nothing.
    host->tap(submit());
    // The result of the tap is not looked at; what counts is that no request goes out and the
    // screen stays.
    advance(0.5);
    EXPECT_TRUE(server.requestsTo("/Feedback/Feedback").empty());
    EXPECT_TRUE(shown());
}

TEST_F(ReportScreen, EachReasonSendsItsCodeAndTheLastChoiceWins)
{
    struct Case {
        std::vector<long> taps;
        int64_t type;
    };
    // The code is the row plus one, except for the last row, which sends 0: row 3 gives 4, row 4
    // gives 0. The two cases with two taps show that an earlier choice leaves nothing behind, also
    // when it was the 0.
    const Case cases[] = { { { 0 }, 1 }, { { 1 }, 2 }, { { 2 }, 3 }, { { 3 }, 4 }, { { 4 }, 0 }, { { 1, 2 }, 3 }, { { 4, 0 }, 1 } };
    size_t sent = 0;
    for (const auto& c : cases) {
        openReport(4242);
        for (long row : c.taps)
            chooseReason(row);
        EXPECT_TRUE(submit()->isEnabled());
        ASSERT_TRUE(host->tap(submit()));
        ASSERT_TRUE(answered("/Feedback/Feedback", ++sent));
        advance(1);
        auto r = server.lastRequestTo("/Feedback/Feedback");
        // The fallback is -1 because 0 is a real code; a missing type would otherwise pass for the
        // last reason.
        EXPECT_EQ(r->json.value("Type", int64_t(-1)), c.type);
        EXPECT_EQ(r->json.value("WorkID", int64_t(0)), 4242);
        // Nothing typed: an empty text.
        ASSERT_TRUE(r->json.contains("Content"));
        EXPECT_EQ(r->json["Content"], "");
        EXPECT_FALSE(shown());
    }
}

TEST_F(ReportScreen, TheSpinnerStaysUntilTheAnswerThenTheSuccessToastAndTheScreenCloses)
{
    auto entry = std::make_shared<RZWorkList>();
    entry->ID = 901;
    openReport(entry->ID);
    chooseReason(1);
    describe("一直发广告");
    // Without the delay the answer could land before the spinner and the reporting state are
    // checked.
    server.failNext("/Feedback/Feedback", orchid::Fault::delay(800));
    ASSERT_TRUE(host->tap(submit()));
    advance(0.3);
    // The keyboard went; the screen waits under its spinner.
    EXPECT_FALSE(UIKeyboard::isVisible());
    EXPECT_TRUE(spinnerOn(report->view()));
    EXPECT_TRUE(shown());
    EXPECT_TRUE(report->isReporting());
    ASSERT_TRUE(answered("/Feedback/Feedback", 1));
    // A short step, so that the toast is seen before the screen has closed.
    advance(0.05);
    EXPECT_TRUE(toastShows("举报成功"));
    advance(1);
    EXPECT_FALSE(shown());
    auto r = server.lastRequestTo("/Feedback/Feedback");
    // The whole object is compared, so an additional field would fail as much as a wrong one.
    EXPECT_EQ(r->json, Json({ { "WorkID", 901 }, { "Type", 2 }, { "Content", "一直发广告" } }));
    // The stand-in keeps it.
    const Json kept = server.state().value("feedback", Json::array());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].value("Content", ""), "一直发广告");
}

TEST_F(ReportScreen, AFailedReportSaysSoAndKeepsTheScreenWithItsChoice)
{
    openReport(902);
    chooseReason(2);
    describe("敏感");
    for (auto fault : { orchid::Fault::code(500), orchid::Fault::status(503), orchid::Fault::malformed() }) {
        server.failNext("/Feedback/Feedback", fault);
        // Counts the calls of earlier rounds, so the wait below is for this round's answer and not
        // an older one.
        const size_t before = server.requestsTo("/Feedback/Feedback").size();
        ASSERT_TRUE(host->tap(submit()));
        ASSERT_TRUE(answered("/Feedback/Feedback", before + 1));
        advance(0.05);
        EXPECT_TRUE(toastShows("出错啦"));
        advance(1);
        EXPECT_TRUE(shown());
        EXPECT_FALSE(spinnerOn(report->view()));
        // The third row's code, 2 + 1, has to outlast each failure so that the user can simply
        // submit again.
        EXPECT_EQ(report->reportType, 3);
        EXPECT_TRUE(submit()->isEnabled());
        EXPECT_EQ(report->reportCell.lock()->text(), "敏感");
        EXPECT_FALSE(reasonRow(2)->leftArrow->isHidden());
    }
    // The garbled answer's report was kept by the service (only the answer was spoiled).
    EXPECT_EQ(server.state().value("feedback", Json::array()).size(), 1u);
    // Trying again goes through.
    ASSERT_TRUE(host->tap(submit()));
    // Three failed attempts and this one make four.
    ASSERT_TRUE(answered("/Feedback/Feedback", 4));
    advance(1);
    EXPECT_FALSE(shown());
}

TEST_F(ReportScreen, TheDescriptionIsCutAtFiftyCharacters)
{
    openReport(906);
    chooseReason(4);
    // 30 letters and 25 Chinese characters make 55, so the last five are cut and 20 Chinese
    // characters remain. In UTF-8 the kept text takes 90 bytes, which shows that the limit counts
    // characters and not bytes.
    describe(std::string(30, 'a') + "一二三四五六七八九十一二三四五六七八九十一二三四五");
    auto cell = report->reportCell.lock();
    EXPECT_EQ(NSString::length(cell->text()), 50u);
    EXPECT_EQ(cell->maxLengthLabel->text(), "50/50");
    EXPECT_TRUE(toastShows("超过最大字数了哦"));
    ASSERT_TRUE(host->tap(submit()));
    ASSERT_TRUE(answered("/Feedback/Feedback", 1));
    auto r = server.lastRequestTo("/Feedback/Feedback");
    EXPECT_EQ(r->json.value("Content", ""), std::string(30, 'a') + "一二三四五六七八九十一二三四五六七八九十");
    EXPECT_EQ(r->json.value("Type", int64_t(-1)), 0);
    advance(1);
    EXPECT_FALSE(shown());
}

TEST_F(ReportScreen, CancelSendsNothing)
{
    openReport(903);
    chooseReason(0);
    describe("不报了");
    // The bar item wraps a real button, and the tap needs that view rather than the item.
    auto cancel = std::dynamic_pointer_cast<UIButton>(report->navigationItem()->leftBarButtonItem()->customView());
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->titleForState(UIControlStateNormal), "取消");
    ASSERT_TRUE(host->tap(cancel));
    advance(1);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(UIKeyboard::isVisible());
    EXPECT_TRUE(server.requestsTo("/Feedback/Feedback").empty());
}

TEST_F(ReportScreen, TheFormMovesUpByHalfTheKeyboardAndDraggingPutsItAway)
{
    openReport(904);
    describe("说明");
    ASSERT_TRUE(UIKeyboard::isVisible());
    const double keyboard = UIScreen::mainScreen()->bounds().size.height - UIKeyboard::shownFrame().origin.y;
    // The form moves by half the keyboard's height only: a keyboard 253 high shifts it by -126.5.
    EXPECT_NEAR(report->tableView->transform().ty, -0.5 * keyboard, 1e-9);
    // A tap on the description does not take the reason's tick away.
    chooseReason(3);
    // This taps the cell itself, a row of the second section, and not the text view inside it.
    ASSERT_TRUE(host->tap(report->reportCell.lock()));
    advance(0.3);
    EXPECT_FALSE(reasonRow(3)->leftArrow->isHidden());
    EXPECT_EQ(report->reportType, 4);

    const CGPoint from = CGPointMake(180, 300);
    host->pan(from, CGPointMake(180, 360), 0.3, 8);
    advance(1);
    EXPECT_FALSE(UIKeyboard::isVisible());
    EXPECT_EQ(report->tableView->transform().ty, 0);
}

TEST_F(ReportScreen, TheChosenReasonShowsItsTick)
{
    openReport(905);
    chooseReason(1);
    // The second choice must also remove the tick of row 1, which the loop below checks along with
    // the rows never chosen.
    chooseReason(3);
    advance(0.5);
    auto picture = host->renderScreen();
    for (long r = 0; r < 5; ++r) {
        auto tick = reasonRow(r)->leftArrow;
        const CGPoint centre = host->screenPointOf(tick);
        // The picture has two pixels to a point, hence the doubling.
        const uint32_t at = picture->pixelAt(size_t(centre.x * 2), size_t(centre.y * 2)) & 0xffffff;
        // Just left of the tick's centre lies its pink ring; unchosen rows are white there.
        uint32_t ring = 0xffffff;
        // Walks 25 spots from 6 points left of the centre to 6 right and keeps the colour nearest
        // to the pink. The start value, white, is 219 away from it by the green channel, so any
        // pinker spot replaces it.
        for (double dx = -6; dx <= 6; dx += 0.5) {
            const uint32_t p = picture->pixelAt(size_t((centre.x + dx) * 2), size_t(centre.y * 2)) & 0xffffff;
            if (distance(p, 0xFE2454) < distance(ring, 0xFE2454))
                ring = p;
        }
        // The chosen row is given some room for blended edges, while in the others a single tinted
        // spot is enough to fail.
        if (r == 3)
            EXPECT_LT(distance(ring, 0xFE2454), 60) << "the chosen row's tick is pink";
        else
            EXPECT_EQ(distance(ring, 0xffffff), 0) << "row " << r << " shows no tick";
        (void)at;
    }
}

} // namespace
