// The event-topic picker opened from the real share page's topic row against the stand-in: "无" and
// the service's events with their relative start times, the mark on the current choice (on the
// rendered screen too), a row reporting its rule text, "无" none, and back the choice it was opened
// with; a failed load leaves "无".
#include "Classes/Share/ShareFixture.h"
#include "support/DocPicture.h"

#include <HotWork/Controller/RZTopicController.h>
#include <Refresh/RefreshControl.h>
#include <Relationship/View/RZFolioTopicCell.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UIScreen.h>

namespace {

// Opens the picker by tapping row 0 of a share page and checks what that page holds once the
// picker is gone. openPicker() builds the share page and stores it in page; openPickerFromPage()
// uses the stored one, so it can only follow openPicker(). SetUp pins the clock before it adds
// events, because their expected texts are relative to that moment. "无" takes row 0 and the events
// follow in the order they were added, so topics()[i] and row i belong together.
class PickerTest : public ShareFixture {
protected:
    void SetUp() override
    {
        ShareFixture::SetUp();
        pinNow(); // 2015-07-01 12:00:00 UTC
        const double now = kTestEpoch;
        // The start time is 90 seconds back, as milliseconds in the "/Date(…)/" form. The cast to
        // an integer matters, since to_string() on a double would print a decimal point.
        server.addWorkEvent({ { "EventWorkRule", "#毕业季#" }, { "Summary", "晒出你的毕业照，和同学们一起留下这个夏天" },
            { "StartTime", "/Date(" + std::to_string(int64_t((now - 90) * 1000)) + ")/" } });
        // Text times carry no zone and are read as UTC: 09:00 is three hours before the pinned
        // noon and 11:55 below is five minutes before it.
        server.addWorkEvent({ { "EventWorkRule", "#夏至#" }, { "Summary", "一年中白昼最长的一天" }, { "StartTime", "2015-07-01T09:00:00" } });
        // There is no summary here, which gives the list one event row of the bare height.
        server.addWorkEvent({ { "EventWorkRule", "#旅行#" }, { "StartTime", "2015-07-01T11:55:00" } });
    }
    // The share page of a work titled `title` (its topic split off), and the picker opened from its
    // topic row.
    std::shared_ptr<RZTopicController> openPicker(const std::string& title, bool waitForRows = true)
    {
        page = openSharePage(draftWork(title));
        auto row = page->tableView->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0));
        // EXPECT is used because ASSERT can only leave a function returning void; the row is
        // tested first so that a missing one is reported and not tapped.
        EXPECT_TRUE(row && host->tap(row));
        advance(1);
        auto picker = std::dynamic_pointer_cast<RZTopicController>(page->navigationController()->topViewController());
        EXPECT_TRUE(picker);
        if (picker && waitForRows) {
            // A request is counted while its answer is still on the way, so the wait also asks for
            // no active transfers.
            EXPECT_TRUE(settle([&] { return server.requestsTo("/HotWorks/GetWorkEvents").size() >= 1 && HTTPClient::activeTransfers() == 0; }));
            advance(0.5);
        }
        return picker;
    }
    // The picker again from the share page shown (with `current` as its topic when given).
    std::shared_ptr<RZTopicController> openPickerFromPage(std::optional<std::string> current = std::nullopt)
    {
        // Hands the page a topic through the same call the picker reports with, without a picker
        // being open.
        if (current)
            page->topicControllerChangeTopic(current);
        // Requests of earlier pickers stay in the server's log. Waiting for more than this number
        // is needed, as a plain "at least one" would be met before the new picker had loaded.
        const size_t before = server.requestsTo("/HotWorks/GetWorkEvents").size();
        auto topicRow = page->tableView->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0));
        EXPECT_TRUE(topicRow && host->tap(topicRow));
        advance(1);
        auto picker = std::dynamic_pointer_cast<RZTopicController>(page->navigationController()->topViewController());
        EXPECT_TRUE(picker);
        EXPECT_TRUE(settle([&] { return server.requestsTo("/HotWorks/GetWorkEvents").size() > before && HTTPClient::activeTransfers() == 0; }));
        advance(0.5);
        return picker;
    }
    std::shared_ptr<RZFolioTopicCell> row(const std::shared_ptr<RZTopicController>& picker, long i)
    {
        return std::dynamic_pointer_cast<RZFolioTopicCell>(picker->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(i, 0)));
    }
    // One entry per topic, "无" included. A row that has no cell counts as unmarked, so a mark is
    // only seen on rows in view.
    std::vector<bool> marks(const std::shared_ptr<RZTopicController>& picker)
    {
        std::vector<bool> out;
        for (long i = 0; i < long(picker->topics().size()); ++i) {
            auto r = row(picker, i);
            out.push_back(r && !r->iconView->isHidden());
        }
        return out;
    }
    // A failed ASSERT here leaves this helper and not the test, so callers check afterwards where
    // they ended up.
    void tapBack(const std::shared_ptr<RZTopicController>& picker)
    {
        auto button = picker->navigationItem()->leftBarButtonItem()->customView();
        ASSERT_TRUE(host->tap(button));
        advance(1);
    }
    bool backOnSharePage() { return page->navigationController()->topViewController() == page; }

    std::shared_ptr<RZShareMessageEditController> page;
};

TEST_F(PickerTest, ListsNoneAndTheEventsWithTheirStartTimes)
{
    auto picker = openPicker("毕业照");
    EXPECT_EQ(picker->title(), "更多话题");
    const auto seen = server.requestsTo("/HotWorks/GetWorkEvents");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    ASSERT_EQ(picker->topics().size(), 4u);
    struct Case {
        const char* name;
        // No value means a label without text, which is different from an empty string; "无" has no
        // start time to show.
        std::optional<std::string> time;
    } cases[] = { { "无", std::nullopt }, { "#毕业季#", "刚刚" }, { "#夏至#", "3小时前" }, { "#旅行#", "5分钟前" } };
    for (long i = 0; i < 4; ++i) {
        auto r = row(picker, i);
        ASSERT_TRUE(r) << i;
        EXPECT_EQ(r->nameLabel->text(), cases[i].name);
        EXPECT_EQ(r->timeLabel->text(), cases[i].time) << cases[i].name;
    }
    // Name-only rows are 40 high with the name centred; a summary adds its height.
    EXPECT_DOUBLE_EQ(row(picker, 0)->frame().size.height, 40);
    EXPECT_DOUBLE_EQ(row(picker, 3)->frame().size.height, 40);
    EXPECT_DOUBLE_EQ(row(picker, 3)->nameLabel->center().y, 20);
    // The 40 of a bare row is kept and the measured summary is added to it.
    EXPECT_DOUBLE_EQ(row(picker, 1)->frame().size.height, picker->topics()[1]->textHeight() + 40);
    // The first event's summary has twice as many characters as the second's, so it has to take
    // more lines and the rows differ in height.
    EXPECT_GT(picker->topics()[1]->textHeight(), picker->topics()[2]->textHeight());
    // Nothing chosen: "无" carries the mark.
    EXPECT_EQ(marks(picker), (std::vector<bool> { true, false, false, false }));
    // Back tells the share page the choice it opened with: none.
    page->topicTitle = std::string("未改");
    // The page was given a text of its own just before. Finding no topic afterwards proves that
    // going back reported "none", since silence would have left that text in place.
    tapBack(picker);
    EXPECT_TRUE(backOnSharePage());
    EXPECT_EQ(page->topicTitle, std::nullopt);
}

TEST_F(PickerTest, ARowReportsItsRuleTextAndNoneReportsNothing)
{
    // The share page splits this title into "毕业照" and the topic "#毕业季#", and the picker opens with
    // the topic part as its choice.
    auto picker = openPicker("毕业照#毕业季#");
    EXPECT_EQ(picker->defultTopic, "#毕业季#");
    EXPECT_EQ(marks(picker), (std::vector<bool> { false, true, false, false }));
    ASSERT_TRUE(host->tap(row(picker, 2)));
    advance(1);
    EXPECT_TRUE(backOnSharePage());
    EXPECT_EQ(page->topicTitle, "#夏至#");
    // The title is put together from the kept text and the new topic, so "#毕业季#" is replaced and
    // not followed by a second topic.
    EXPECT_EQ(page->realTitle(), "毕业照#夏至#");

    // Again from the share page: now "#夏至#" is marked; "无" reports none.
    auto again = openPickerFromPage();
    // The mark follows the page's current topic, not the one in the title the page was opened
    // with.
    EXPECT_EQ(marks(again), (std::vector<bool> { false, false, true, false }));
    ASSERT_TRUE(host->tap(row(again, 0)));
    advance(1);
    EXPECT_TRUE(backOnSharePage());
    EXPECT_EQ(page->topicTitle, std::nullopt);
}

TEST_F(PickerTest, BackReportsTheChoiceItWasOpenedWith)
{
    auto picker = openPicker("毕业照#夏至#");
    tapBack(picker);
    EXPECT_TRUE(backOnSharePage());
    // Nothing was tapped in the list, so leaving must not clear or change the topic.
    EXPECT_EQ(page->topicTitle, "#夏至#");
}

TEST_F(PickerTest, EveryRowWithTheChosenRuleIsMarkedAndAnUnknownChoiceMarksNone)
{
    server.addWorkEvent({ { "EventWorkRule", "#夏至#" }, { "Summary", "又一个" }, { "StartTime", "2015-06-21T09:00:00" } });
    auto picker = openPicker("作品#夏至#");
    // Rows are matched by their rule text and not by identity. The added event is row 4 and has
    // the same rule as row 2, so both are marked.
    EXPECT_EQ(marks(picker), (std::vector<bool> { false, false, true, false, true }));
    tapBack(picker);
    auto other = openPickerFromPage("#没有这个#");
    // "无" stands for having no topic at all, so it does not take the mark when the topic is one
    // the list lacks.
    EXPECT_EQ(marks(other), (std::vector<bool> { false, false, false, false, false }));
    tapBack(other);
    EXPECT_EQ(page->topicTitle, "#没有这个#");
}

TEST_F(PickerTest, TheMarkShowsOnTheChosenRow)
{
    auto picker = openPicker("毕业照#旅行#");
    auto marked = row(picker, 3), plain = row(picker, 2);
    auto image = host->renderScreen();
    // Counts pink pixels in a square of 11 × 11 points round the icon, 121 samples in all. Points
    // are multiplied by the screen scale because the rendered image is addressed in pixels.
    auto pinkAt = [&](const std::shared_ptr<RZFolioTopicCell>& r) {
        const CGPoint c = host->screenPointOf(r->iconView);
        int pink = 0;
        for (double dy = -5; dy <= 5; dy += 1)
            for (double dx = -5; dx <= 5; dx += 1) {
                const double k = UIScreen::mainScreen()->scale();
                const uint32_t p = image->pixelAt(size_t((c.x + dx) * k), size_t((c.y + dy) * k));
                // The comparison yields 0 or 1, so adding it counts the match: strong red with
                // little green and blue.
                pink += ((p >> 16) & 0xFF) > 220 && ((p >> 8) & 0xFF) < 90 && (p & 0xFF) < 120;
            }
        return pink;
    };
    // About a quarter of the samples is enough, as the mark does not fill the square; an unmarked
    // row must have none.
    EXPECT_GT(pinkAt(marked), 30);
    EXPECT_EQ(pinkAt(plain), 0);
}

TEST_F(PickerTest, TheScreenInTheDocsIsThePickers)
{
    auto picker = openPicker("毕业照#夏至#");
    advance(1);
    // The pinned clock keeps the relative times in the picture the same from run to run.
    folio_test::keepDocPictureInStep(host->renderScreen(), "screenshots/topic-picker.png");
}

TEST_F(PickerTest, AFailedLoadLeavesNoneToChoose)
{
    // Armed before opening, since the picker loads by itself when it appears. The refused request
    // still counts, so the wait in openPicker() ends as usual.
    server.failNext("/HotWorks/GetWorkEvents", orchid::Fault::code(500));
    auto picker = openPicker("作品");
    // "无" comes from the picker and not from the server, so it is there even when the load fails.
    ASSERT_EQ(picker->topics().size(), 1u);
    EXPECT_EQ(picker->topics()[0]->EventWorkRule, "无");
    EXPECT_FALSE(picker->pickerHeader()->isRefreshing());
    EXPECT_EQ(marks(picker), (std::vector<bool> { true }));
    // A pull loads again.
    picker->pickerHeader()->beginRefreshing();
    // The failed load was the first request, so the pull's request is the second.
    EXPECT_TRUE(settle([&] { return server.requestsTo("/HotWorks/GetWorkEvents").size() >= 2 && HTTPClient::activeTransfers() == 0; }));
    advance(0.5);
    EXPECT_EQ(picker->topics().size(), 4u);
}

} // namespace
