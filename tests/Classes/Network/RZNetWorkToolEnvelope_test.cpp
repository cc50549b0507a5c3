// The response envelope: which callback runs for each answer, the sign-in-ended hook, and the log
// record each failure leaves (without secrets).
#include "ServiceTest.h"

#include <Foundation/Sandbox.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>

#include <stdexcept>

namespace {

// What one call left behind. The callbacks and the hook write to the same order list, so a test
// can check that the sign-in ended before the error callback ran. done() counts either callback,
// so a wait on it ends for a success and a failure alike.
struct Outcome {
    int successes = 0;
    int errors = 0;
    std::optional<RZFailure> failure;
    std::vector<std::string> order; // "ended", "success", "error"
    bool done() const { return successes + errors > 0; }
};

class RZNetWorkToolEnvelopeTest : public ServiceTest {
protected:
    // The base set-up has to run before the sign-in. The hook writes into this fixture's outcome,
    // which is new for each test because gtest builds a new fixture object.
    void SetUp() override
    {
        ServiceTest::SetUp();
        signIn();
        RZNetWorkTool::hooks().signInEnded = [this] { outcome.order.push_back("ended"); };
    }

    // Sends one signed call, GET to the social service or POST to the main one, and waits for a
    // callback. The drain afterwards lets work queued behind that callback finish before the
    // caller reads the log. ASSERT needs a function that returns void, which is why the result
    // goes into outcome.
    void call(bool post)
    {
        auto success = [this](const Json&) { ++outcome.successes; outcome.order.push_back("success"); };
        auto error = [this](const RZFailure& f) { ++outcome.errors; outcome.failure = f; outcome.order.push_back("error"); };
        if (post) {
            auto p = LXMutableDictionary::dictionary();
            p->setObject(Json("1,2"), "relateId");
            RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + "/Feedback/Feedback", p, success, error);
        } else {
            auto p = LXMutableDictionary::dictionary();
            p->setObject(Json("1,2"), "relateId");
            RZNetWorkTool::rzGetWithURL(RZServiceConfig::socialBase() + "/api/Total/List", p, success, error);
        }
        ASSERT_TRUE(runUntil([this] { return outcome.done(); }, 15));
        RunLoop::main().drain();
    }

    // The whole record is written out as text and searched, so a secret is found in whichever
    // field it sits: the token itself, the header's name or the scheme in front of the signature.
    void expectNoSecrets(const RZLogRecord& record)
    {
        std::string text = JSON::write(record.toJson());
        EXPECT_EQ(text.find(token), std::string::npos) << text;
        EXPECT_EQ(text.find("Authorization"), std::string::npos) << text;
        EXPECT_EQ(text.find("_token"), std::string::npos) << text;
    }

    Outcome outcome;
};

struct AnswerCase {
    const char* name;
    bool post;
    std::optional<orchid::Fault> fault;
    bool succeeds;
    bool ends;               // the sign-in-ended hook runs
    bool answerInError;      // the error callback gets the answer dictionary
    const char* recordCode;  // the log record's Code; nullptr: no record
};

class EnvelopeCases : public RZNetWorkToolEnvelopeTest, public ::testing::WithParamInterface<AnswerCase> {};

// Runs one row of the table. Success and an ended sign-in leave no record, so those rows return
// early; the others must leave exactly one, with either the service's answer or the transport
// error in it.
TEST_P(EnvelopeCases, CallbackHookAndLogRecord)
{
    const AnswerCase& c = GetParam();
    if (c.fault)
        server.failNext(c.post ? "/Feedback/Feedback" : "/api/Total/List", *c.fault);
    call(c.post);
    EXPECT_EQ(outcome.successes, c.succeeds ? 1 : 0);
    EXPECT_EQ(outcome.errors, c.succeeds ? 0 : 1);
    if (c.ends) {
        EXPECT_EQ(outcome.order, (std::vector<std::string> { "ended", "error" })) << "the sign-in ends before the error callback";
    } else {
        EXPECT_EQ(std::count(outcome.order.begin(), outcome.order.end(), "ended"), 0);
    }
    if (!c.succeeds) {
        ASSERT_TRUE(outcome.failure);
        EXPECT_EQ(outcome.failure->isAnswer(), c.answerInError) << outcome.failure->description();
        if (c.answerInError) {
            EXPECT_TRUE(outcome.failure->answer.is_object());
        }
    }
    auto records = logRecords();
    if (!c.recordCode) {
        EXPECT_TRUE(records.empty()) << records.size();
        return;
    }
    ASSERT_EQ(records.size(), 1u);
    const RZLogRecord& r = records[0];
    EXPECT_EQ(r.Method, c.post ? "POST" : "GET");
    EXPECT_EQ(r.Code, c.recordCode);
    EXPECT_EQ(r.UserId, userId);
    EXPECT_EQ(r.NetType, "WIFI");
    ASSERT_TRUE(r.URL);
    EXPECT_NE(r.URL->find(c.post ? "/Feedback/Feedback" : "/api/Total/List"), std::string::npos);
    if (c.answerInError) {
        ASSERT_TRUE(r.Respones);
        // Both sides are compared as parsed JSON, so the spacing of the stored text does not
        // matter.
        auto recorded = JSON::parse(*r.Respones);
        ASSERT_TRUE(recorded);
        EXPECT_EQ(*recorded, outcome.failure->answer) << "the record keeps the answer as JSON text";
    } else {
        EXPECT_TRUE(r.ErrorCode.has_value());
        EXPECT_TRUE(r.ErrorDescription.has_value());
        EXPECT_TRUE(r.Headers.contains("Date")) << JSON::write(r.Headers);
    }
    expectNoSecrets(r);
}

// GET and POST record a foreign code differently: 1234 becomes "500" for a GET but stays "1234"
// for a POST, and a POST keeps even the text "oops". Where there is no usable answer the record
// holds the error's code: -1011 for a bad HTTP status, -1005 for a lost connection and 3840 for a
// body that is not a JSON dictionary.
INSTANTIATE_TEST_SUITE_P(Answers, EnvelopeCases, ::testing::Values(
    AnswerCase { "GET200", false, std::nullopt, true, false, false, nullptr },
    AnswerCase { "POST200", true, std::nullopt, true, false, false, nullptr },
    AnswerCase { "GET302", false, orchid::Fault::code(302), false, true, true, nullptr },
    AnswerCase { "POST401", true, orchid::Fault::code(401), false, true, true, nullptr },
    AnswerCase { "GETOtherCode", false, orchid::Fault::code(1234), false, false, true, "500" },
    AnswerCase { "POSTOtherCode", true, orchid::Fault::code(1234), false, false, true, "1234" },
    AnswerCase { "GETMissingCode", false, orchid::Fault::body(R"({"message":"no code"})"), false, false, true, "500" },
    AnswerCase { "POSTCodeAsText", true, orchid::Fault::body(R"({"code":"oops"})"), false, false, true, "oops" },
    AnswerCase { "HTTP500", false, orchid::Fault::status(500), false, false, false, "-1011" },
    AnswerCase { "Dropped", true, orchid::Fault::drop(), false, false, false, "-1005" },
    AnswerCase { "Malformed", false, orchid::Fault::malformed(), false, false, false, "3840" },
    AnswerCase { "Truncated", true, orchid::Fault::truncated(), false, false, false, "3840" },
    AnswerCase { "NotADictionary", false, orchid::Fault::body("[1,2,3]"), false, false, false, "3840" },
    AnswerCase { "EmptyBody", true, orchid::Fault::body(""), false, false, false, "3840" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RZNetWorkToolEnvelopeTest, TimeOutReachesTheErrorCallback)
{
    // The timeout must run out before the delayed answer comes, or the call would succeed and
    // there would be no failure to look at.
    RZServiceConfig::overrideConfiguration(Json { { "timeout", 0.4 } });
    server.failNext("/api/Total/List", orchid::Fault::delay(2000));
    call(false);
    ASSERT_TRUE(outcome.failure);
    ASSERT_FALSE(outcome.failure->isAnswer());
    EXPECT_EQ(outcome.failure->error->code, NSURLErrorTimedOut);
    auto records = logRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].ErrorCode, NSURLErrorTimedOut);
}

TEST_F(RZNetWorkToolEnvelopeTest, ServiceUnreachableReachesTheErrorCallback)
{
    // Stopped after SetUp has signed in. Nothing listens at the address then, so the call fails
    // while connecting.
    server.stop();
    call(true);
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->error->code, NSURLErrorCannotConnectToHost);
    EXPECT_EQ(logRecords().size(), 1u);
}

TEST_F(RZNetWorkToolEnvelopeTest, AnExceptionInACallbackIsCaughtAndRecorded)
{
    bool ran = false;
    RZNetWorkTool::rzGetWithURL(RZServiceConfig::mainBase() + "/boot/start", Json(nullptr), [&](const Json&) {
        // Set before the throw, since nothing after it runs. The drain that follows the wait lets
        // the tool finish its record of the caught exception.
        ran = true;
        throw std::out_of_range("index 3");
    }, nullptr);
    ASSERT_TRUE(runUntil([&] { return ran; }));
    RunLoop::main().drain();
    auto records = logRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Level, "Error");
    // The answer itself was good, so the record keeps its 200; what went wrong is in the Error
    // text.
    EXPECT_EQ(records[0].Code, "200");
    ASSERT_TRUE(records[0].Error);
    EXPECT_NE(records[0].Error->find("out_of_range"), std::string::npos) << *records[0].Error;
}

TEST_F(RZNetWorkToolEnvelopeTest, SecretParametersAreMaskedInTheRecordedAddress)
{
    auto p = LXMutableDictionary::dictionary();
    // The value goes into the query of a GET, and the refusal with 500 below makes the tool record
    // that address.
    p->setObject(Json("hunter2"), "accessPwd");
    p->setObject(Json(7), "workId");
    server.failNext("/WorkV2/List", orchid::Fault::code(500));
    bool done = false;
    RZNetWorkTool::rzGetWithURL(RZServiceConfig::mainBase() + "/WorkV2/List", p, nullptr, [&](const RZFailure&) { done = true; });
    ASSERT_TRUE(runUntil([&] { return done; }));
    RunLoop::main().drain();
    auto records = logRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(JSON::write(records[0].toJson()).find("hunter2"), std::string::npos);
    expectNoSecrets(records[0]);
}

TEST_F(RZNetWorkToolEnvelopeTest, AnExpiredTokenEndsTheSignIn)
{
    // Here the 401 comes from the server's own token check and not from a planted answer.
    server.revokeTokens(userId);
    call(false);
    EXPECT_EQ(outcome.order, (std::vector<std::string> { "ended", "error" }));
    EXPECT_EQ(outcome.failure->code(), 401);
}

TEST_F(RZNetWorkToolEnvelopeTest, OutOfOrderAnswersEachReachTheirOwnCallback)
{
    // The first call is held back, so the second, sent later, is answered earlier. Its answer has
    // one entry for each ID in "1,2,3", hence "second:3", which also shows that the answers were
    // not swapped between the callbacks.
    server.failNext("/api/Comment/Index", orchid::Fault::delay(600));
    std::vector<std::string> arrivals;
    RZNetWorkTool::rzGetWithURL(RZServiceConfig::socialBase() + "/api/Comment/Index", Json { { "relateId", 1 } },
        [&](const Json&) { arrivals.push_back("first"); }, nullptr);
    RZNetWorkTool::rzGetWithURL(RZServiceConfig::socialBase() + "/api/Total/List", Json { { "relateId", "1,2,3" } },
        [&](const Json& a) { arrivals.push_back("second:" + std::to_string(JSON::array(a, "data")->size())); }, nullptr);
    ASSERT_TRUE(runUntil([&] { return arrivals.size() == 2; }));
    EXPECT_EQ(arrivals, (std::vector<std::string> { "second:3", "first" }));
}

} // namespace
