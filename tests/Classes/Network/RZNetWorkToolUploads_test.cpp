// Picture uploads through each provider: the order of the callbacks, the overall fraction, failing
// pictures among good ones, the provider refresh and its validity.
#include "ServiceTest.h"

#include <Foundation/Digest.h>
#include <Foundation/NSData.h>
#include <Foundation/Sandbox.h>
#include <Main/Tools/NSMutableURLRequestAzRequest.h>
#include <Network/HTTPClient.h>
#include <UIKit/UIImage.h>

#include <filesystem>

namespace {

// One entry of a single log shared by the three callbacks, so their order relative to each other
// can be checked. Progress entries keep index -1 and fill in fraction; success and error entries
// carry the picture's index and leave fraction at 0.
struct Event {
    std::string kind; // "success", "progress", "error"
    int64_t index = -1;
    double fraction = 0;
    std::string text;  // url or path
};

class UploadTest : public ServiceTest, public ::testing::WithParamInterface<std::string> {
protected:
    // The base set-up runs first because signing in and choosing the provider act on what it
    // prepares. The caches directory must exist before writePicture puts files straight into it.
    void SetUp() override
    {
        ServiceTest::SetUp();
        signIn();
        server.setUploadProvider(GetParam());
        std::filesystem::create_directories(Sandbox::cachesDirectory());
    }

    // A failed write is recorded but does not stop the test, so the path comes back either way.
    std::string writePicture(const std::string& name, const std::string& bytes)
    {
        std::string path = Sandbox::cachesDirectory() + "/" + name;
        EXPECT_TRUE(NSData::writeToFile(bytes, path));
        return path;
    }

    // Four leading JPEG marker bytes followed by size copies of fill, so the default gives 40004
    // bytes. Different fills make pictures that can be told apart after the upload.
    static std::string pictureBytes(char fill, size_t size = 40000)
    {
        std::string b = "\xFF\xD8\xFF\xE0";
        b.append(size, fill);
        return b;
    }

    // Records the callbacks of one batch in events and failures, and returns once expectedEnds
    // pictures have ended. The ASSERT inside leaves this helper only, not the calling test, so a
    // timed-out batch still reaches the caller's own checks.
    void runBatch(const std::vector<std::string>& paths, const std::optional<std::vector<std::string>>& guids, size_t expectedEnds)
    {
        RZNetWorkTool::upLoadImagesWithPaths(paths, guids,
            [this](double f) { events.push_back({ "progress", -1, f, {} }); },
            [this](const std::string& url, int64_t i) { events.push_back({ "success", i, 0, url }); },
            [this](const RZFailure& f, const std::string& path, int64_t i) {
                events.push_back({ "error", i, 0, path });
                failures.push_back(f);
            });
        auto ends = [&] {
            size_t n = 0;
            // An error counts at once, a success only when another event follows it. With success,
            // progress, success logged the count is 1, and it becomes 2 when the next event
            // arrives. Without this the wait could stop between the last success and its progress
            // report.
            for (size_t i = 0; i < events.size(); ++i)
                if (events[i].kind == "error" || (events[i].kind == "success" && i + 1 < events.size()))
                    ++n;
            return n;
        };
        ASSERT_TRUE(runUntil([&] { return ends() >= expectedEnds; }, 20)) << "events: " << events.size();
        RunLoop::main().drain();
    }

    // Filled in order of arrival. GoogleTest builds a new fixture object per test, so nothing
    // carries over from an earlier test or provider.
    std::vector<Event> events;
    // Grows together with the error entries of events: the first failure belongs to the first
    // error entry, and so on.
    std::vector<RZFailure> failures;
};

TEST_P(UploadTest, EachSuccessIsFollowedByTheOverallFractionAndBadFilesFail)
{
    std::string a = pictureBytes('a');
    std::string c = pictureBytes('c');
    std::filesystem::create_directories(tempDir / "elsewhere");
    std::string outside = (tempDir / "elsewhere" / "x.jpg").string();
    ASSERT_TRUE(NSData::writeToFile(pictureBytes('x'), outside));
    // A picture's position here is the index its callbacks report: 0 and 2 can be read, 1 and 3
    // must fail.
    std::vector<std::string> paths = {
        writePicture("a.jpg", a),
        Sandbox::cachesDirectory() + "/missing.jpg",
        writePicture("c.jpg", c),
        outside, // outside the caches: never read
    };
    runBatch(paths, std::nullopt, 4);

    std::map<int64_t, std::string> urls;
    std::set<int64_t> errors;
    double lastFraction = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        const Event& e = events[i];
        if (e.kind == "progress") {
            // The small tolerance keeps floating-point rounding from looking like a step
            // backwards.
            EXPECT_GE(e.fraction + 1e-9, lastFraction) << "the overall fraction never goes back";
            EXPECT_LE(e.fraction, 1.0);
            lastFraction = e.fraction;
        } else if (e.kind == "success") {
            urls[e.index] = e.text;
            // Must come before the next line, which would otherwise read past the end of events
            // when a success is the last entry.
            ASSERT_LT(i + 1, events.size());
            EXPECT_EQ(events[i + 1].kind, "progress") << "a progress report follows every success";
        } else {
            errors.insert(e.index);
            EXPECT_EQ(e.text, paths[e.index]);
        }
    }
    EXPECT_EQ(errors, (std::set<int64_t> { 1, 3 }));
    ASSERT_EQ(urls.size(), 2u);
    // Comparing the stored bytes by index shows that the two pictures were not swapped on the way.
    EXPECT_EQ(server.uploadedObject(urls[0]), a);
    EXPECT_EQ(server.uploadedObject(urls[2]), c);
    // The report after the last success carries both good pictures in full: 2 of 4. (Errors of
    // unreadable files may come before or after it.)
    size_t lastSuccess = 0;
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].kind == "success")
            lastSuccess = i;
    ASSERT_LT(lastSuccess + 1, events.size());
    EXPECT_EQ(events[lastSuccess + 1].kind, "progress");
    EXPECT_DOUBLE_EQ(events[lastSuccess + 1].fraction, 0.5);
    // The failed pictures add nothing to the fraction, so the batch ends at 2 / 4 = 0.5 and does
    // not reach 1.
    EXPECT_DOUBLE_EQ(lastFraction, 0.5);
    for (const auto& f : failures) {
        // Checked first because the next line dereferences error, which is expected when the
        // failure did not come as an answer from the service.
        ASSERT_FALSE(f.isAnswer());
        EXPECT_EQ(f.error->code, NSURLErrorCannotOpenFile);
    }
    // Failed uploads leave log records without paths outside the file name.
    auto records = logRecords();
    ASSERT_EQ(records.size(), 2u);
    for (const auto& r : records) {
        EXPECT_EQ(r.Method, "UPLOAD");
        EXPECT_EQ(r.URL->find('/'), std::string::npos) << *r.URL;
    }
    // The first batch always asks for the preferred provider.
    EXPECT_EQ(server.requestsTo("/Upload/Provider").size(), 1u);
}

TEST_P(UploadTest, AProviderFailureAmongGoodPicturesFailsOnlyThatPicture)
{
    // The qcloud and blob addresses contain the GUID, so the fault can be aimed at g1, the picture
    // with index 1.
    std::string route = GetParam() == "upyun" ? "/upyun/folio" : GetParam() == "qcloud" ? "/qcloud/photos/v2/10001/folio/0/g1" : "/blob/folio/g1.jpg";
    // The fault has to be in place before the batch starts, or the request it is meant for could
    // already have passed.
    server.failNext(route, orchid::Fault::status(500));
    std::vector<std::string> paths = { writePicture("p0.jpg", pictureBytes('0')), writePicture("p1.jpg", pictureBytes('1')),
        writePicture("p2.jpg", pictureBytes('2')) };
    // UpYun's form address is one for every picture: the first request to reach it fails, whichever it is.
    runBatch(paths, std::vector<std::string> { "g0", "g1", "g2" }, 3);
    int successes = 0, errors = 0;
    for (const auto& e : events) {
        successes += e.kind == "success";
        errors += e.kind == "error";
    }
    EXPECT_EQ(successes, 2);
    EXPECT_EQ(errors, 1);
    // Under upyun the loop stops at its first entry, since which picture meets the fault depends
    // on the order of arrival. For the others the index is fixed: the error must be 1, and a
    // success with index 2 must have g2 in its address.
    for (const auto& e : events) {
        if (GetParam() == "upyun")
            break;
        if (e.kind == "error") {
            EXPECT_EQ(e.index, 1);
        } else if (e.kind == "success") {
            EXPECT_NE(e.text.find("g" + std::to_string(e.index)), std::string::npos) << "the GUID names the object: " << e.text;
        }
    }
    EXPECT_EQ(logRecords().size(), 1u);
}

// Two pictures are handed in but one end is expected: when the provider cannot be fetched the
// batch fails as a whole, and index 0 does not point at a particular picture.
TEST_P(UploadTest, AFailedProviderRefreshReportsOneErrorWithIndexZero)
{
    server.failNext("/Upload/Provider", orchid::Fault::code(500));
    std::vector<std::string> paths = { writePicture("p0.jpg", pictureBytes('0')), writePicture("p1.jpg", pictureBytes('1')) };
    runBatch(paths, std::nullopt, 1);
    // The condition is never true, so this runs the loop for the whole interval and gives a
    // wrongly sent second error time to show up.
    runUntil([] { return false; }, 0.2);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, "error");
    EXPECT_EQ(events[0].index, 0);
    EXPECT_TRUE(failures[0].isAnswer());
}

TEST_P(UploadTest, SinglePictureCompletesOnceAfterItsProgressAndReusesAValidGrant)
{
    std::string bytes = pictureBytes('s', 200000);
    std::string path = writePicture("single", bytes);
    for (int round = 0; round < 2; ++round) {
        std::vector<double> progress;
        int completes = 0, errors = 0;
        std::string url;
        RZNetWorkTool::uploadImageJudgeToFolioWithImageData(bytes, std::string("guid-") + std::to_string(round), path, 0,
            [&](double f) {
                EXPECT_EQ(completes + errors, 0) << "progress after the end";
                progress.push_back(f);
            },
            [&](const std::string& u, int64_t index) { ++completes; url = u; EXPECT_EQ(index, 0); },
            [&](const RZFailure& f, const std::string&, int64_t) { ++errors; ADD_FAILURE() << f.description(); });
        ASSERT_TRUE(runUntil([&] { return completes + errors > 0; }, 20));
        // Keeps the loop running after the end so that a second completion or late progress is
        // caught while the locals captured by reference still exist.
        runUntil([] { return false; }, 0.1);
        EXPECT_EQ(completes, 1);
        EXPECT_EQ(server.uploadedObject(url), bytes);
        ASSERT_FALSE(progress.empty());
        for (double f : progress) {
            EXPECT_GE(f, 0.0);
            // Dividing by 1.02 leaves a fully sent picture at about 0.98, hence the strict bound
            // here, while the other providers may report exactly 1.
            if (GetParam() == "qcloud") {
                EXPECT_LT(f, 1.0) << "the photo road divides by 1.02";
            } else {
                EXPECT_LE(f, 1.0);
            }
        }
    }
    EXPECT_EQ(server.requestsTo("/Upload/Provider").size(), 1u) << "a valid grant is not asked for again";
}

TEST_P(UploadTest, AnExpiredGrantIsRefreshedBeforeASingleUpload)
{
    server.setUploadProvider(GetParam(), 61); // the app lets it go after about 30 s
    NSDate::followClock(NSDate::date().timeIntervalSince1970);
    std::string bytes = pictureBytes('e');
    std::string path = writePicture("expiring.jpg", bytes);
    // Both end callbacks set done, so a failed upload ends the wait at once and is reported as a
    // failure instead of a time-out.
    auto uploadOnce = [&] {
        bool done = false;
        RZNetWorkTool::uploadImageJudgeToFolioWithImageData(bytes, std::nullopt, path, 0, nullptr,
            [&](const std::string&, int64_t) { done = true; },
            [&](const RZFailure& f, const std::string&, int64_t) { done = true; ADD_FAILURE() << f.description(); });
        ASSERT_TRUE(runUntil([&] { return done; }, 20));
    };
    uploadOnce();
    uploadOnce();
    EXPECT_EQ(server.requestsTo("/Upload/Provider").size(), 1u);
    // 40 lies between the app's limit of about 30 and the 61 granted, so the refresh must come
    // from the app's own margin and not from a grant that has run out.
    advance(40);
    uploadOnce();
    EXPECT_EQ(server.requestsTo("/Upload/Provider").size(), 2u);
}

// The picture's bytes are passed in memory, yet the missing file still makes the upload fail. The
// unusual index 7 shows that the caller's index is handed back and not replaced by a default.
TEST_P(UploadTest, AnUnreadableFileFailsTheSingleUpload)
{
    bool failed = false;
    std::string missing = Sandbox::cachesDirectory() + "/gone.jpg";
    RZNetWorkTool::uploadImageJudgeToFolioWithImageData("bytes", std::nullopt, missing, 7, nullptr,
        [&](const std::string&, int64_t) { ADD_FAILURE() << "reported as a success"; },
        [&](const RZFailure& f, const std::string& path, int64_t index) {
            failed = true;
            EXPECT_EQ(path, missing);
            EXPECT_EQ(index, 7);
            EXPECT_EQ(f.error->code, NSURLErrorCannotOpenFile);
        });
    ASSERT_TRUE(runUntil([&] { return failed; }));
}

// Runs each TEST_P above once per provider. The parameter doubles as the test name's suffix, so a
// new value must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Providers, UploadTest, ::testing::Values("upyun", "qcloud", "blob"),
    [](const auto& info) { return info.param; });

} // namespace

namespace {

// Separate from UploadTest because the request is built for blob alone. It therefore has to sign
// in and create the caches directory itself.
class AzRequestTest : public ServiceTest {};

TEST_F(AzRequestTest, BlobPutIsSignedWithTheServiceGrantAndNamedByTheFileMD5)
{
    signIn();
    std::filesystem::create_directories(Sandbox::cachesDirectory());
    std::string png = Digest::base64Decode("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==").value();
    std::string path = Sandbox::cachesDirectory() + "/picture";
    ASSERT_TRUE(NSData::writeToFile(png, path));
    auto image = UIImage::imageWithData(png);
    ASSERT_TRUE(image);

    // Without a blob grant there is nothing to sign with.
    EXPECT_FALSE(NSMutableURLRequestAzRequest::getAzRequestWithFilePath(path, image, std::nullopt));

    server.setUploadProvider("blob");
    bool refreshed = false;
    // On a failed refresh the flag stays false, so the wait below runs out and the test stops
    // before building a request without a grant.
    RZUploadProvider::refresh(false, [&](const std::optional<RZFailure>& f) { refreshed = !f; });
    ASSERT_TRUE(runUntil([&] { return refreshed; }));
    auto request = NSMutableURLRequestAzRequest::getAzRequestWithFilePath(path, image, std::nullopt);
    ASSERT_TRUE(request);
    // The name comes from the PNG bytes in the file, not from the JPEG body that is sent, so
    // hashing the body would give a different name.
    std::string md5 = Digest::md5Hex(png);
    EXPECT_NE(request->url.find("/blob/folio/" + md5 + ".jpg?"), std::string::npos) << request->url;
    EXPECT_EQ(request->method, "PUT");
    EXPECT_EQ(request->valueForHTTPHeaderField("x-ms-blob-type"), "BlockBlob");
    EXPECT_EQ(request->body.substr(0, 2), "\xFF\xD8") << "the picture goes as JPEG";

    std::optional<HTTPResult> result;
    HTTPClient::send(*request, [&](const HTTPResult& r) { result = r; });
    ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->response);
    EXPECT_EQ(result->response->statusCode, 201);
    // The object is looked up by its address without the query, and is compared with the request's
    // body because the stored picture is the JPEG, not the original PNG.
    EXPECT_EQ(server.uploadedObject(server.baseURL() + "/blob/folio/" + md5 + ".jpg"), request->body);

    // An old address of the same picture keeps its name; another picture's does not.
    auto same = NSMutableURLRequestAzRequest::getAzRequestWithFilePath(path, image, server.baseURL() + "/blob/folio/" + md5 + "-v2.jpg");
    ASSERT_TRUE(same);
    EXPECT_NE(same->url.find("/" + md5 + "-v2.jpg?"), std::string::npos);
    // The name 0123.jpg does not contain this picture's MD5, so the request falls back to the
    // plain MD5 name, whereas the -v2 name above contains it and is kept.
    auto other = NSMutableURLRequestAzRequest::getAzRequestWithFilePath(path, image, server.baseURL() + "/blob/folio/0123.jpg");
    ASSERT_TRUE(other);
    EXPECT_NE(other->url.find("/" + md5 + ".jpg?"), std::string::npos);
}

} // namespace
