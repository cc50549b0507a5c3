// The message service failing in every way the stand-in can fail it: the messages stored before
// stay as they were, nothing half-read is stored, the sign-in record is not marked, and messages
// the service did not hand out arrive with the next good answer.
#include "ServiceTest.h"

namespace {

class MessageFaultsTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        Json config = server.serviceConfiguration();
        config["timeout"] = 1; // a stalled answer times out quickly
        RZServiceConfig::overrideConfiguration(config);
        signIn();
    }

    static Json message(int64_t who, const std::string& text)
    {
        return { { "Commenter", { { "Id", who }, { "Nickname", "甲" }, { "HeadPhoto", nullptr } } },
            { "Comment", { { "Content", text }, { "Type", 2 }, { "CreateAt", "2026-12-27T10:00:0" + std::to_string(who % 10) } } },
            { "Work", { { "Id", 5 }, { "Title", "作品" }, { "Thumbnail", "" } } } };
    }

    int64_t fetch()
    {
        std::optional<int64_t> stored;
        RZNetWorkTool::getMessages([&](int64_t n) { stored = n; });
        EXPECT_TRUE(runUntil([&] { return stored.has_value(); }, 20));
        RunLoop::main().drain();
        return stored.value_or(-1);
    }

    // What the store holds: each message's key and text.
    static std::vector<std::string> storedMessages()
    {
        std::vector<std::string> out;
        for (const auto& m : RZSqliteTool::cacheMessage())
            out.push_back(m->selfId.value_or("?"));
        std::sort(out.begin(), out.end());
        return out;
    }

    static void clearNewMessageMark()
    {
        auto record = RZUserInfoModel::takeUserToken();
        ASSERT_TRUE(record);
        record->haveNewMessage = false;
        RZUserInfoModel::archiveUserModel(record);
    }

    static bool newMessageMarked() { return RZUserInfoModel::takeUserToken()->haveNewMessage.get(); }
};

TEST_F(MessageFaultsTest, AFailedFetchKeepsWhatWasStoredAndTheServiceKeepsWhatItDidNotHandOut)
{
    server.queueMessages(userId, Json::array({ message(1, "第一条"), message(2, "第二条") }));
    ASSERT_EQ(fetch(), 2);
    const auto before = storedMessages();
    ASSERT_EQ(before.size(), 2u);

    // Faults that come instead of the service's answer: the messages stay waiting.
    struct Case {
        const char* name;
        orchid::Fault fault;
        int times = 1;
    } refused[] = {
        { "envelope 500", orchid::Fault::code(500) },
        { "HTTP 500", orchid::Fault::status(500) },
        { "HTTP 401", orchid::Fault::unauthorized() },
        { "redirect", orchid::Fault::redirect("/message/api/Comment") },
        // The HTTP client sends again a request whose reused connection is reset before any answer:
        // the reset is repeated past every kept connection.
        { "reset", orchid::Fault::reset(), 10 },
        { "not an envelope", orchid::Fault::body(R"([{"msgType":1}])") },
        { "wrong shape", orchid::Fault::body(R"({"code":200,"message":"ok","data":{"msgType":1,"msgBody":{"x":1}}})") },
    };
    int n = 3;
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        server.queueMessages(userId, Json::array({ message(n++, c.name) }));
        clearNewMessageMark();
        server.failNext("/api/Comment", c.fault, c.times);
        EXPECT_EQ(fetch(), 0);
        server.clearFaults();
        EXPECT_EQ(storedMessages(), before);
        EXPECT_FALSE(newMessageMarked());
    }
    ASSERT_TRUE(RZUserInfoModel::takeUserToken()->isSignedIn()) << "none of these signs the user out here";
    // The next good answer brings every message that was waiting.
    EXPECT_EQ(fetch(), static_cast<int64_t>(std::size(refused)));
    EXPECT_EQ(storedMessages().size(), before.size() + std::size(refused));
    EXPECT_TRUE(newMessageMarked());
}

TEST_F(MessageFaultsTest, AnAnswerCutOrSpoiledStoresNothingOfIt)
{
    server.queueMessages(userId, Json::array({ message(1, "已存") }));
    ASSERT_EQ(fetch(), 1);
    const auto before = storedMessages();
    // Faults on the way back: the service has handed the messages out, the app reads nothing.
    struct Case {
        const char* name;
        orchid::Fault fault;
    } spoiled[] = {
        { "dropped", orchid::Fault::drop() },
        { "truncated", orchid::Fault::truncated() },
        { "malformed", orchid::Fault::malformed() },
        { "stalled", orchid::Fault::stall(5000) },
    };
    int n = 2;
    for (const auto& c : spoiled) {
        SCOPED_TRACE(c.name);
        server.queueMessages(userId, Json::array({ message(n++, c.name), message(n++, c.name) }));
        clearNewMessageMark();
        server.failNext("/api/Comment", c.fault);
        EXPECT_EQ(fetch(), 0);
        EXPECT_EQ(storedMessages(), before) << "not one of a half-read list";
        EXPECT_FALSE(newMessageMarked());
    }
    // A dripping answer is slow but whole.
    server.queueMessages(userId, Json::array({ message(20, "慢慢来") }));
    server.failNext("/api/Comment", orchid::Fault::drip(5));
    EXPECT_EQ(fetch(), 1);
    EXPECT_EQ(storedMessages().size(), before.size() + 1);
}

} // namespace
