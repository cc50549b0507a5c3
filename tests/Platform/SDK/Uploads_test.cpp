// The two cloud storage clients against a real loopback service: the same kinds of answer end the
// same way in both (a failed status, an unreadable answer, a refusal, an accepted answer that lacks
// what the caller needs, and a success).
#include "support/FolioTest.h"

#include <SDK/QCloud/QCloudPhotoUpload.h>
#include <SDK/UpYun/UpYunFormUpload.h>

#include <httplib.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace {

struct Answer {
    int status;
    std::string body;
};

// Answers each upload by the case named in its path: /<client>/<case>[/<file id>].
class Storage {
public:
    Storage()
    {
        // Group 1 is the client and group 2 the case, so "/qcloud/refused/1.jpg" looks up
        // "qcloud/refused". Case names must be lowercase letters only, because a digit or
        // underscore would cut the key short.
        server.Post(R"(/(qcloud|upyun)/([a-z]+).*)", [this](const httplib::Request& req, httplib::Response& res) {
            // Requests are handled on the server's own threads while the test thread fills in the
            // answers.
            std::lock_guard lock(mutex);
            // at() throws for an unknown key, so a case has to be stored before its upload starts.
            const Answer& a = answers.at(req.matches[1].str() + "/" + req.matches[2].str());
            res.status = a.status;
            res.set_content(a.body, "application/json");
            // Notes which form field carried the file, since the two clients name it differently;
            // an empty string means neither name was found.
            parts[req.matches[1].str()] = req.has_file("FileContent") ? "FileContent" : req.has_file("file") ? "file" : "";
        });
        // Binding happens before the thread starts, so base() has the real port as soon as the
        // constructor returns.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    ~Storage()
    {
        // stop() makes the listening call return, which lets join() finish; destroying a thread
        // that is still joinable would end the program.
        server.stop();
        thread.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port); }

    httplib::Server server;
    int port = 0;
    // Started in the constructor's body, when the mutex and maps declared after it already exist
    // for the handler.
    std::thread thread;
    std::mutex mutex;
    std::map<std::string, Answer> answers;
    std::map<std::string, std::string> parts;
};

// A finished upload fills one of the two; both empty means it is still running.
struct Outcome {
    std::optional<Json> success;
    std::optional<NSError> failure;
};

using UploadsTest = FolioTest;

} // namespace

TEST_F(UploadsTest, BothStorageClientsEndEveryKindOfAnswerTheSameWay)
{
    Storage storage;
    struct Case {
        const char* name;
        Answer qcloud, upyun;
        // The expected ending: the failure's domain ("" for success), code and description.
        bool clientDomain;
        int64_t qcloudCode, upyunCode;
        const char* description;
        // Whether the failure's userInfo carries the server's answer under "body".
        bool bodyKept;
    };
    // Success is code 0 for QCloud and 200 for UpYun. "notobject" wraps those very numbers in an
    // array, which must not pass as success. "nocode" has the address but no code and ends as -1,
    // while "lacking" has the success code but no address, so its failure keeps code 0 or 200.
    const Case cases[] = {
        { "failedstatus", { 503, R"({"code":-1,"message":"busy"})" }, { 503, R"({"code":-1,"message":"busy"})" }, false, NSURLErrorBadServerResponse,
            NSURLErrorBadServerResponse, "Request failed: 503", true },
        { "nojson", { 200, "<html>" }, { 200, "<html>" }, true, NSPropertyListReadCorruptError, NSPropertyListReadCorruptError,
            "The upload answer could not be read.", false },
        { "notobject", { 200, "[0]" }, { 200, "[200]" }, true, NSPropertyListReadCorruptError, NSPropertyListReadCorruptError,
            "The upload answer could not be read.", false },
        { "refused", { 200, R"({"code":-70,"message":"sign expired"})" }, { 200, R"({"code":401,"message":"sign expired"})" }, true, -70, 401,
            "sign expired", true },
        { "nocode", { 200, R"({"data":{"download_url":"http://x/1.jpg"}})" }, { 200, R"({"url":"/a/1.jpg"})" }, true, -1, -1,
            "The upload was refused.", true },
        { "lacking", { 200, R"({"code":0,"data":{"fileid":"1"}})" }, { 200, R"({"code":200})" }, true, 0, 200, "The upload was refused.", true },
        { "accepted", { 200, R"({"code":0,"data":{"download_url":"http://x/1.jpg","fileid":"1"}})" },
            { 200, R"({"code":200,"url":"/a/1.jpg"})" }, false, 0, 0, "", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The inner block releases the lock before the uploads start; the handler needs the
            // same mutex to answer.
            std::lock_guard lock(storage.mutex);
            storage.answers["qcloud/" + std::string(c.name)] = c.qcloud;
            storage.answers["upyun/" + std::string(c.name)] = c.upyun;
        }
        Outcome q, u;
        QCloudPhotoUpload::uploadPhoto({ storage.base() + "/qcloud/" + c.name, "sign" }, "jpeg bytes", "1.jpg", {},
            [&](const Json& data) { q.success = data; }, [&](const NSError& e) { q.failure = e; }, 10);
        UpYunFormUpload::uploadData({ storage.base() + "/upyun/" + c.name, "policy", "signature" }, "jpeg bytes", "1.jpg", "image/jpeg", {},
            [&](const Json& answer) { u.success = answer; }, [&](const NSError& e) { u.failure = e; }, 10);
        // Both uploads must have ended, either way, because their callbacks write into this
        // round's locals.
        ASSERT_TRUE(runUntil([&] { return (q.success || q.failure) && (u.success || u.failure); }));
        EXPECT_EQ(storage.parts["qcloud"], "FileContent");
        EXPECT_EQ(storage.parts["upyun"], "file");

        if (std::string(c.name) == "accepted") {
            ASSERT_TRUE(q.success);
            ASSERT_TRUE(u.success);
            EXPECT_FALSE(q.failure || u.failure);
            EXPECT_EQ(JSON::stringOr(*q.success, "download_url"), "http://x/1.jpg") << "QCloud hands on the answer's data";
            EXPECT_EQ(JSON::stringOr(*u.success, "url"), "/a/1.jpg") << "UpYun hands on the whole answer";
            continue;
        }
        ASSERT_TRUE(q.failure);
        ASSERT_TRUE(u.failure);
        EXPECT_FALSE(q.success || u.success);
        EXPECT_EQ(q.failure->domain, c.clientDomain ? "QCloudErrorDomain" : NSURLErrorDomain);
        EXPECT_EQ(u.failure->domain, c.clientDomain ? "UpYunErrorDomain" : NSURLErrorDomain);
        EXPECT_EQ(q.failure->code, c.qcloudCode);
        EXPECT_EQ(u.failure->code, c.upyunCode);
        EXPECT_EQ(q.failure->localizedDescription, c.description);
        EXPECT_EQ(u.failure->localizedDescription, c.description);
        // The body is kept when it parsed as an object, even for the 503, and left out when it
        // could not be read as one.
        for (const NSError* e : { &*q.failure, &*u.failure }) {
            const Json* body = JSON::find(e->userInfo, "body");
            EXPECT_EQ(body != nullptr, c.bodyKept) << e->domain;
            if (body && c.bodyKept) {
                EXPECT_TRUE(body->is_object()) << e->domain;
            }
        }
    }
}
