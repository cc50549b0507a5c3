/*
 * Drives the analytics, push and feedback classes through their public calls and checks what they
 * record and what they answer. Each of them keeps state behind static functions or a shared
 * instance, so the fixture clears all three before a test starts. Answers come back through
 * callbacks or a delegate, and a test has to drain the main run loop before it reads them.
 * Recorded calls and registered aliases, by contrast, can be read straight after the call that
 * made them. Errors travel as strings, with the empty string meaning success.
 */
#include "support/FolioTest.h"

#include <SDK/Umeng/UMAnalytics.h>
#include <SDK/Umeng/UMFeedback.h>
#include <SDK/Umeng/UMPush.h>

namespace {

class UmengTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        // Call counts and fixed indices into calls() are asserted below, so anything left over
        // from an earlier test would shift them.
        UMAnalytics::reset();
        UMPush::reset();
        UMFeedback::reset();
    }
};

} // namespace

TEST_F(UmengTest, PagesAndEventsAreRecordedInOrder)
{
    UMAnalytics::startWithAppkey("K");
    UMAnalytics::beginLogPageView("首页");
    UMAnalytics::beginLogPageView("设置");
    // The page that was opened first is closed first: pages are matched by name and not as a
    // stack, which leaves "设置" open.
    UMAnalytics::endLogPageView("首页");
    UMAnalytics::event("Share");
    EXPECT_EQ(UMAnalytics::openPages(), std::vector<std::string> { "设置" });
    // One start, two page begins, one page end and one event make five, so the event sits at index
    // 4.
    ASSERT_EQ(UMAnalytics::calls().size(), 5u);
    EXPECT_EQ(UMAnalytics::calls()[4].kind, "event");
    EXPECT_EQ(UMAnalytics::calls()[4].name, "Share");
    EXPECT_EQ(UMAnalytics::appKey(), "K");
}

TEST_F(UmengTest, OnlineConfigurationArrivesOnTheMainQueue)
{
    // "count" is a JSON number here, yet getConfigParams hands it back as the text "3".
    UMAnalytics::setOnlineConfig({ { "forceUpdateVersion", "9.0.0" }, { "count", 3 } });
    Json got;
    UMAnalytics::updateOnlineConfig([&](const Json& p) { got = p; });
    EXPECT_TRUE(got.is_null()) << "answers in a later turn";
    // Until the queued update has run, the parameters set above are not readable either.
    EXPECT_FALSE(UMAnalytics::getConfigParams("forceUpdateVersion"));
    RunLoop::main().drain();
    EXPECT_EQ(JSON::stringOr(got, "forceUpdateVersion"), "9.0.0");
    EXPECT_EQ(UMAnalytics::getConfigParams("forceUpdateVersion").value_or(""), "9.0.0");
    EXPECT_EQ(UMAnalytics::getConfigParams("count").value_or(""), "3");
    EXPECT_FALSE(UMAnalytics::getConfigParams("missing"));
}

TEST_F(UmengTest, PushAliasAnswersAndRecords)
{
    UMPush::startWithAppkey("K", Json { { "type", "1" } });
    UMPush::setAutoAlert(false);
    UMPush::setBadgeClear(false);
    // A starting value that is neither success nor a real error shows that the callback ran.
    std::string error = "unset";
    UMPush::addAlias("tok", "WEIXIN", [&](const Json&, const std::string& e) { error = e; });
    RunLoop::main().drain();
    EXPECT_EQ(error, "");
    UMPush::setAliasError("network");
    UMPush::addAlias("tok2", "WEIXIN", [&](const Json&, const std::string& e) { error = e; });
    RunLoop::main().drain();
    EXPECT_EQ(error, "network");
    EXPECT_FALSE(UMPush::autoAlert());
    EXPECT_FALSE(UMPush::badgeClear());
    // The start, the two settings and both addAlias calls are counted, the failed one too; index 3
    // is the first alias.
    ASSERT_EQ(UMPush::calls().size(), 5u);
    EXPECT_EQ(UMPush::calls()[3].kind, "alias");
    EXPECT_EQ(UMPush::calls()[3].type, "WEIXIN");
}

TEST_F(UmengTest, AnAliasStaysRegisteredUntilItIsRemoved)
{
    std::vector<std::string> errors;
    auto answer = [&](const Json&, const std::string& e) { errors.push_back(e); };
    UMPush::addAlias("tok", "WEIXIN", answer);
    UMPush::addAlias("other", "WEIXIN", answer);
    using Aliases = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(UMPush::aliases(), (Aliases { { "tok", "WEIXIN" }, { "other", "WEIXIN" } }));
    // Nothing is registered under this pair, but the removal still answers without an error, which
    // is the third empty string below.
    UMPush::removeAlias("tok", "QQ", answer);
    EXPECT_EQ(UMPush::aliases().size(), 2u) << "another type is another alias";
    UMPush::removeAlias("tok", "WEIXIN", answer);
    EXPECT_EQ(UMPush::aliases(), (Aliases { { "other", "WEIXIN" } }));
    UMPush::setAliasError("network");
    UMPush::removeAlias("other", "WEIXIN", answer);
    EXPECT_EQ(UMPush::aliases().size(), 1u) << "a failed removal keeps it";
    RunLoop::main().drain();
    EXPECT_EQ(errors, (std::vector<std::string> { "", "", "", "", "network" }));
    EXPECT_EQ(UMPush::calls().back().kind, "removeAlias");
    EXPECT_EQ(UMPush::calls().back().value, "other");
}

TEST_F(UmengTest, FeedbackConversation)
{
    struct Rec : UMFeedbackDelegate {
        std::vector<std::string> gets, posts;
        void getFinishedWithError(const std::string& e) override { gets.push_back(e); }
        void postFinishedWithError(const std::string& e) override { posts.push_back(e); }
    };
    auto rec = std::make_shared<Rec>();
    auto fb = UMFeedback::sharedInstance();
    fb->setDelegate(rec);
    fb->post({ { "content", "hi" } });
    RunLoop::main().drain();
    EXPECT_EQ(rec->posts, std::vector<std::string> { "no app key" });
    UMFeedback::setAppkey("K");
    fb->post({ { "content", "hello" }, { "type", "user_reply" } });
    fb->post({ { "content", "" } });
    fb->addDeveloperReply("thanks");
    fb->get();
    RunLoop::main().drain();
    EXPECT_EQ(rec->posts, (std::vector<std::string> { "no app key", "", "empty message" }));
    EXPECT_EQ(rec->gets, std::vector<std::string> { "" });
    // The post without an app key and the empty one were refused and left no entry.
    ASSERT_EQ(fb->topicAndReplies().size(), 2u);
    EXPECT_EQ(fb->topicAndReplies()[0]["content"], "hello");
    EXPECT_EQ(fb->topicAndReplies()[1]["type"], "dev_reply");
    EXPECT_NE(fb->topicAndReplies()[0]["reply_id"], fb->topicAndReplies()[1]["reply_id"]);

    // A failed fetch reports its error once and keeps the list of the last good one.
    fb->addDeveloperReply("more");
    fb->failNextGet("offline");
    fb->get();
    RunLoop::main().drain();
    EXPECT_EQ(rec->gets, (std::vector<std::string> { "", "offline" }));
    // The reply "more" already exists, but it joins the visible list only with the next successful
    // fetch.
    EXPECT_EQ(fb->topicAndReplies().size(), 2u);
    fb->get();
    RunLoop::main().drain();
    EXPECT_EQ(rec->gets.back(), "");
    EXPECT_EQ(fb->topicAndReplies().size(), 3u);
    EXPECT_EQ(fb->getCount(), 3);

    // A hook on the user's stored messages (the desktop run's developers answer at once); a refused
    // message does not reach it.
    std::vector<std::string> answered;
    fb->onUserPost = [&](const Json& item) { answered.push_back(JSON::stringOr(item, "content")); };
    fb->post({ { "content", "again" }, { "type", "user_reply" } });
    fb->post({ { "content", "" } });
    // There is no drain before this check: the hook runs inside post().
    EXPECT_EQ(answered, std::vector<std::string> { "again" });
    // The hook refers to the local vector while the feedback object is shared, so it is dropped
    // before the vector goes.
    fb->onUserPost = nullptr;
}
