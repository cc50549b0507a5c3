// Every request method against the stand-in: path, method, parameters (names, values, order) and a
// signature the service accepts.
#include "ServiceTest.h"

#include <Foundation/NSBundle.h>
#include <Foundation/NSString.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Model/RZWorkList.h>

namespace {

// Tells the test whether to expect a signature. The HTTP verb is checked from the case's method
// field, so the GET and POST halves make no difference to it.
enum class Call { SignedGET, SignedPOST, PlainGET, PlainPOST };

// One call to a request method and the request the service should see for it. The invoke function
// runs inside the test, after the sign-in, so it can use state that is not there when the table is
// built.
struct EndpointCase {
    const char* name;
    std::function<void(bool& done)> invoke; // sets done when a callback ran (if it has one)
    const char* service;
    const char* method;
    const char* path;     // the path below the service as sent, query aside
    Call call;
    Json expected;        // GET: the query parameters after the device query; POST: the body (null: none)
    bool hasCallback = true;
};

auto S = [](auto&&... f) { return std::function<void(bool&)>(std::forward<decltype(f)>(f)...); };

// The list is built before any test has set up its server. So a row may not work out an address
// here; the last two do it inside their lambdas, where mainBase() is read at the time of the call.
std::vector<EndpointCase> endpointCases()
{
    std::vector<EndpointCase> cases;
    // settingWork takes no callback, so the case says so with the final false and the test waits
    // for the request alone.
    cases.push_back({ "UptBgMusic", S([](bool&) { RZNetWorkTool::settingWork(42, "http://m/x.mp3", 3); }),
        "main", "POST", "/WorkV2/UptBgMusic", Call::SignedPOST, Json::parse(R"({"workId":42,"musicUrl":"http://m/x.mp3","editorVer":3})"), false });
    cases.push_back({ "SettingWithoutVisibility", S([](bool&) {
        RZWorkList entry;
        entry.ID = 7;
        entry.Title = "标题";
        entry.Thumbnail = "http://t/1.jpg";
        RZNetWorkTool::settingWork(entry, std::string("http://m"), 0, std::string("fade"), std::nullopt);
    }), "main", "POST", "/WorkV2/Setting", Call::SignedPOST, Json::parse(R"({"Id":7,"Title":"标题","Thumbnail":"http://t/1.jpg"})"), false });
    // A visibility of 2 is sent, where the 0 above was left out. The title and the thumbnail are
    // not set on this entry and do not appear as empty fields either.
    cases.push_back({ "SettingWithVisibility", S([](bool&) {
        RZWorkList entry;
        entry.ID = 8;
        entry.Description = "d";
        RZNetWorkTool::settingWork(entry, std::nullopt, 2, std::nullopt, std::nullopt);
    }), "main", "POST", "/WorkV2/Setting", Call::SignedPOST, Json::parse(R"({"Id":8,"Description":"d","WorkVisibility":2})"), false });
    cases.push_back({ "Share", S([](bool&) { RZNetWorkTool::UploadShare(Json::parse(R"({"Id":1,"Guid":"g","Title":"t","Width":320})")); }),
        "main", "POST", "/Work/Share", Call::SignedPOST, Json::parse(R"({"Id":1,"Guid":"g","Title":"t","Width":320})"), false });
    cases.push_back({ "Recycle", S([](bool& d) { RZNetWorkTool::RecycleWithID(9, [&d](const Json&) { d = true; }, [&d](const RZFailure&) { d = true; }); }),
        "main", "POST", "/WorkV2/Recycle", Call::SignedPOST, Json::parse(R"({"workid":9})") });
    cases.push_back({ "Delete", S([](bool& d) { RZNetWorkTool::DeletePublishWithID(9, [&d](const Json&) { d = true; }, [&d](const RZFailure&) { d = true; }); }),
        "main", "POST", "/WorkV2/Delete", Call::SignedPOST, Json::parse(R"({"workid":9})") });
    // The missing first argument leaves no trace in the body, not even a null.
    cases.push_back({ "VideoSignUp", S([](bool& d) { RZNetWorkTool::Upload(std::nullopt, std::string("http://v/1"), "g1", 5, [&d] { d = true; }, [&d](const RZFailure&) { d = true; }); }),
        "main", "POST", "/Media/SignUp", Call::SignedPOST, Json::parse(R"({"Guid":"g1","ActionLink":"http://v/1","Category":5})") });
    // The 77 is not sent, and Category 6 is set by the method itself, as the caller passes no such
    // number.
    cases.push_back({ "LinkButtonSignUp", S([](bool& d) { RZNetWorkTool::UploadSignUp(std::string("左"), std::string("http://a"), "g2", 77, [&d] { d = true; }, [&d](const RZFailure&) { d = true; }); }),
        "main", "POST", "/Media/SignUp", Call::SignedPOST, Json::parse(R"({"Guid":"g2","Text":"左","ActionLink":"http://a","Category":6})") });
    // An ID of 0 is left out, as is the missing address; the next case sends the ID 5 and leaves
    // out the missing text.
    cases.push_back({ "MapMedia", S([](bool& d) { RZNetWorkTool::UploadImageGuid("g3", std::nullopt, std::string("北京"), 0, 3, [&d](bool) { d = true; }, [&d](const RZFailure&) { d = true; }); }),
        "main", "POST", "/Media/Media", Call::SignedPOST, Json::parse(R"({"Guid":"g3","Text":"北京","Category":3})") });
    cases.push_back({ "MediaWithID", S([](bool& d) { RZNetWorkTool::UploadImageGuid("g4", std::string("http://u/p.jpg"), std::nullopt, 5, 2, [&d](bool) { d = true; }, [&d](const RZFailure&) { d = true; }); }),
        "main", "POST", "/Media/Media", Call::SignedPOST, Json::parse(R"({"Guid":"g4","Uri":"http://u/p.jpg","ID":5,"Category":2})") });
    cases.push_back({ "MusicSearch", S([](bool& d) { RZNetWorkTool::getWebMusicsWith("海", [&d](const Json&) { d = true; }, [&d](const RZFailure&) { d = true; }); }),
        "main", "POST", "/Media/Search", Call::SignedPOST, Json::parse(R"({"key":"海","type":"music"})") });
    // ID 0 stands for the signed-in user, whom the service knows from the token, so no userId goes
    // out.
    cases.push_back({ "OwnSummary", S([](bool& d) { RZNetWorkTool::loadUserInfoWithFollowID(0, [&d](const Json&) { d = true; }, [&d](const RZFailure&) { d = true; }); }),
        "social", "GET", "/api/User/Summary", Call::SignedGET, Json::object() });
    cases.push_back({ "OtherSummary", S([](bool& d) { RZNetWorkTool::loadUserInfoWithFollowID(1234, [&d](const Json&) { d = true; }, [&d](const RZFailure&) { d = true; }); }),
        "social", "GET", "/api/User/Summary", Call::SignedGET, Json::parse(R"({"userId":"1234"})") });
    // Signing out sends no body at all; null as the expected value asks for that, unlike an empty
    // object.
    cases.push_back({ "LogOut", S([](bool&) { RZNetWorkTool::logOut(); }), "signin", "POST", "/api/User/LogOut", Call::SignedPOST, Json(nullptr), false });
    cases.push_back({ "Notices", S([](bool& d) { RZNetWorkTool::getSystemMessage([&d](const Json&) { d = true; }, [&d](const RZFailure&) { d = true; }); }),
        "main", "POST", "/SysNotice/List", Call::SignedPOST, Json::parse(R"({"lastId":0})") });
    cases.push_back({ "Themes", S([](bool& d) { RZNetWorkTool::loadThemesSuccess([&d](const Json&) { d = true; }, [&d](const RZFailure&) { d = true; }); }),
        "main", "GET", "/theme/themes", Call::SignedGET, Json::object() });
    cases.push_back({ "Layouts", S([](bool& d) { RZNetWorkTool::newLoadModelsWith(10, [&d](bool) { d = true; }); }),
        "main", "GET", "/Layout/GetList", Call::SignedGET, Json::parse(R"({"count":"10"})") });
    cases.push_back({ "Messages", S([](bool& d) { RZNetWorkTool::getMessages([&d](int64_t) { d = true; }); }),
        "message", "GET", "/api/Comment", Call::SignedGET, Json::object() });
    cases.push_back({ "BootStart", S([](bool& d) { RZNetWorkTool::bootStart([&d](bool) { d = true; }); }),
        "main", "GET", "/boot/start", Call::SignedGET, Json::object() });
    // The 5 passed in must not reach the service: this call has an empty body.
    cases.push_back({ "Musics", S([](bool& d) { RZNetWorkTool::loadBgmlistWith(5, [&d](bool) { d = true; }); }),
        "main", "POST", "/Media/Musics", Call::SignedPOST, Json(nullptr) });
    cases.push_back({ "UploadProvider", S([](bool& d) { RZUploadProvider::refresh(false, [&d](const std::optional<RZFailure>&) { d = true; }); }),
        "main", "GET", "/Upload/Provider", Call::SignedGET, Json::object() });
    // The sign-in is sent without a signature, being the call that yields the token. Name and
    // password sit one level down, under Folio.
    cases.push_back({ "AccountSignIn", S([](bool& d) { RZNetWorkTool::OrchidLoginWithUserName("tester", "secret1", [&d](int64_t, const Json&) { d = true; }); }),
        "signin", "POST", "/api/User/Login", Call::PlainPOST, Json::parse(R"({"Folio":{"Username":"tester","Password":"secret1"}})") });
    cases.push_back({ "FormDataList", S([](bool& d) {
        RZNetWorkTool::postWithURL(RZServiceConfig::mainBase() + "/Integra/GetDatas", Json::parse(R"({"guid":"g","pindex":1})"), [&d](const Json&) { d = true; }, [&d](const RZFailure&) { d = true; });
    }), "main", "POST", "/Integra/GetDatas", Call::PlainPOST, Json::parse(R"({"guid":"g","pindex":1})") });
    // The space and the & must come back inside one value; unescaped, the & would start a second
    // parameter named c.
    cases.push_back({ "PlainGET", S([](bool& d) {
        RZNetWorkTool::getWithURL(RZServiceConfig::mainBase() + "/boot/start", Json::parse(R"({"uid":"a b&c"})"), [&d](const Json&) { d = true; }, [&d](const RZFailure&) { d = true; });
    }), "main", "GET", "/boot/start", Call::PlainGET, Json::parse(R"({"uid":"a b&c"})") });
    return cases;
}

class RZNetWorkToolRequestsTest : public ServiceTest, public ::testing::WithParamInterface<EndpointCase> {};

TEST_P(RZNetWorkToolRequestsTest, SendsPathMethodParametersAndSignature)
{
    const EndpointCase& c = GetParam();
    signIn();
    bool done = false;
    c.invoke(done);
    // The wait is on the request first, because a case without a callback has nothing else to wait
    // for. It also makes sure that the list is not empty when back() is taken below.
    ASSERT_TRUE(waitForRequests(c.path)) << c.name;
    if (c.hasCallback) {
        EXPECT_TRUE(runUntil([&] { return done; })) << c.name << ": no callback";
    }

    auto seen = server.requestsTo(c.path).back();
    EXPECT_EQ(seen.service, c.service);
    EXPECT_EQ(seen.method, c.method);
    EXPECT_EQ(seen.route, c.path) << "the path is sent with its letters as written";

    // Every call but the multipart upload carries the device query first.
    ASSERT_GE(seen.query.size(), 3u) << seen.target;
    size_t q = 0;
    // The login address has a v parameter of its own in front, so the device query starts at index
    // 1 there and at 0 elsewhere.
    if (std::string(c.path) == "/api/User/Login") {
        ASSERT_EQ(seen.query[0].first, "v");
        q = 1;
    }
    EXPECT_EQ(seen.query[q], std::make_pair(std::string("device"), std::string("iOS")));
    EXPECT_EQ(seen.query[q + 1], std::make_pair(std::string("version"), NSBundle::mainBundle()->shortVersion()));
    EXPECT_EQ(seen.query[q + 2], std::make_pair(std::string("nettp"), std::string("WIFI")));

    bool isSigned = c.call == Call::SignedGET || c.call == Call::SignedPOST;
    EXPECT_EQ(seen.signedRequest, isSigned) << c.name;
    if (isSigned) {
        EXPECT_TRUE(seen.signatureValid) << c.name << ": " << seen.header("authorization").value_or("");
        EXPECT_EQ(seen.token, token);
        EXPECT_EQ(seen.header("content-type"), "application/json; charset=utf-8");
    }

    if (c.method == std::string("GET")) {
        // What follows the three device parameters is the call's own. Query values are text, which
        // is why the table expects "10" and not 10.
        Json params = Json::object();
        for (size_t i = q + 3; i < seen.query.size(); ++i)
            params[seen.query[i].first] = seen.query[i].second;
        EXPECT_EQ(params, c.expected) << c.name;
        EXPECT_TRUE(seen.body.empty());
    } else if (c.expected.is_null()) {
        EXPECT_TRUE(seen.body.empty()) << c.name << ": " << seen.body;
    } else {
        // The body is the app's JSON text of the parameters, in the order they were set.
        EXPECT_EQ(seen.body, JSON::write(c.expected)) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Endpoints, RZNetWorkToolRequestsTest, ::testing::ValuesIn(endpointCases()),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RZNetWorkToolRequestsTest, SignedGETEscapesEveryValueAndSignsTheURLAsSent)
{
    signIn();
    auto p = LXMutableDictionary::dictionary();
    // The value holds characters with a meaning of their own in a URL, a space and a non-ASCII
    // letter. A raw # would cut off everything after it, and a raw + may be read as a space.
    p->setObject(Json("a&b=c#d+e 中/?"), "key");
    p->setObject(Json(0), "type");
    // Numbers and booleans become text in the query: 0 is sent as "0" and true as "1".
    p->setObject(Json(true), "page");
    bool done = false;
    RZNetWorkTool::rzGetWithURL(RZServiceConfig::mainBase() + "/Workv2/Search", p, [&](const Json&) { done = true; }, [&](const RZFailure&) { done = true; });
    ASSERT_TRUE(runUntil([&] { return done; }));
    auto seen = server.lastRequestTo("/Workv2/Search");
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->signatureValid) << seen->header("date").value_or("") << " | " << seen->url << " | " << seen->header("authorization").value_or("")
        << " | " << orchid::signatureText(seen->method, seen->url, seen->header("date").value_or(""), seen->token, seen->body);
    // Three device parameters and three of the call; the indexes 3 to 5 also show that these keep
    // the order in which they were set.
    ASSERT_EQ(seen->query.size(), 6u) << seen->target;
    EXPECT_EQ(seen->query[3], std::make_pair(std::string("key"), std::string("a&b=c#d+e 中/?")));
    EXPECT_EQ(seen->query[4], std::make_pair(std::string("type"), std::string("0")));
    EXPECT_EQ(seen->query[5], std::make_pair(std::string("page"), std::string("1")));
    EXPECT_EQ(seen->target.find('#'), std::string::npos);
    EXPECT_EQ(seen->target.find(' '), std::string::npos);
}

TEST_F(RZNetWorkToolRequestsTest, SignedPOSTBodyIsTheSignedTextWithEscapedSlashes)
{
    signIn();
    Json p = Json::object();
    p["url"] = "http://a/b";
    p["n"] = 1.5;
    // This is 2 to the power of 53 plus 1, the first whole number a double can't hold. Passed
    // through a double it would arrive as 9007199254740992.
    p["big"] = int64_t(9007199254740993);
    p["text"] = "引号\"和\\";
    bool done = false;
    RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + "/Feedback/Feedback", p, [&](const Json&) { done = true; }, [&](const RZFailure&) { done = true; });
    ASSERT_TRUE(runUntil([&] { return done; }));
    auto seen = server.lastRequestTo("/Feedback/Feedback");
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->signatureValid);
    EXPECT_NE(seen->body.find(R"(http:\/\/a\/b)"), std::string::npos) << seen->body;
    EXPECT_NE(seen->body.find("9007199254740993"), std::string::npos);
    // The escaping is a matter of the text alone; parsed again, the value is the one set above.
    EXPECT_EQ(seen->json["text"], "引号\"和\\");
}

TEST_F(RZNetWorkToolRequestsTest, SignedOutCallsCarryAnEmptyTokenThatTheServiceAccepts)
{
    bool ok = false;
    RZNetWorkTool::rzGetWithURL(RZServiceConfig::mainBase() + "/boot/start", Json(nullptr), [&](const Json&) { ok = true; }, nullptr);
    ASSERT_TRUE(runUntil([&] { return ok; }));
    auto seen = server.lastRequestTo("/boot/start");
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->signatureValid);
    EXPECT_EQ(seen->token, "");
    EXPECT_EQ(seen->header("authorization")->substr(0, 7), "_token ");
    // "_token " has 7 characters and 32 more follow, so the header keeps its full form even with
    // no token.
    EXPECT_EQ(seen->header("authorization")->size(), 7u + 32u);
}

TEST_F(RZNetWorkToolRequestsTest, WeiboAndWeixinAddressesGetAFormBodyAndPicturesAMultipartPart)
{
    bool done = false;
    // The address decides the body: this one gets a form, while /Integra/GetDatas in the table
    // above gets JSON through the same method. The space in "c d" is sent as %20 and not as +.
    RZNetWorkTool::postWithURL(server.baseURL() + "/main/weibo/oauth2/access_token", Json::parse(R"({"client_id":"k","code":"c d"})"),
        [&](const Json&) { done = true; }, [&](const RZFailure&) { done = true; });
    ASSERT_TRUE(runUntil([&] { return done; }));
    auto form = server.lastRequestTo("/weibo/oauth2/access_token");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->header("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(form->body, "client_id=k&code=c%20d");
    EXPECT_FALSE(form->signedRequest);

    done = false;
    std::string png = "\x89PNG\r\n\x1a\nfake";
    RZNetWorkTool::postImage(png, server.baseURL() + "/main/2/statuses/upload.json", Json::parse(R"({"status":"你好"})"),
        [&](const Json&) { done = true; }, [&](const RZFailure&) { done = true; });
    ASSERT_TRUE(runUntil([&] { return done; }));
    auto multipart = server.lastRequestTo("/statuses/upload.json");
    ASSERT_TRUE(multipart);
    EXPECT_TRUE(multipart->query.empty()) << "the multipart upload goes to the address unchanged";
    EXPECT_NE(multipart->header("content-type")->find("multipart/form-data"), std::string::npos);
    // Keyed by name, so the order of the parts does not matter. The size is asserted first, since
    // reading a missing name from a map would quietly add an empty part.
    std::map<std::string, orchid::SeenRequest::Part> parts;
    for (const auto& part : multipart->parts)
        parts[part.name] = part;
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts["status"].content, "你好");
    EXPECT_EQ(parts["pic"].fileName, "my.png");
    EXPECT_EQ(parts["pic"].contentType, "image/png");
    EXPECT_EQ(parts["pic"].content, png);
}

} // namespace
