// Each upload provider's transfer failing: the answer dropped, the connection reset, the answer
// stalled past the upload time-out. The picture fails once (never a success with a broken
// address), the pictures stored before and the local files stay whole, the others of a batch
// succeed, and the same picture goes up whole on the next try.
#include "ServiceTest.h"

#include <Foundation/NSData.h>
#include <Foundation/Sandbox.h>

#include <filesystem>

namespace {

class UploadFaultsTest : public ServiceTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        Json config = server.serviceConfiguration();
        config["uploadTimeout"] = 1; // a stalled transfer times out quickly
        RZServiceConfig::overrideConfiguration(config);
        signIn();
        server.setUploadProvider(GetParam());
        std::filesystem::create_directories(Sandbox::cachesDirectory());
    }

    // The address the provider's transfer of the picture named `guid` goes to (the fault's route).
    std::string transferRoute(const std::string& guid) const
    {
        if (GetParam() == "upyun")
            return "/upyun/folio"; // one form address for every picture
        if (GetParam() == "qcloud")
            return "/qcloud/photos/v2/10001/folio/0/" + guid;
        return "/blob/folio/" + guid + ".jpg";
    }

    std::string writePicture(const std::string& name, char fill)
    {
        std::string bytes = "\xFF\xD8\xFF\xE0";
        bytes.append(30000, fill);
        std::string path = Sandbox::cachesDirectory() + "/" + name;
        EXPECT_TRUE(NSData::writeToFile(bytes, path));
        files[path] = bytes;
        return path;
    }

    struct Outcome {
        int successes = 0, errors = 0;
        std::string url;
        std::optional<RZFailure> failure;
    };

    Outcome uploadOne(const std::string& path, const std::string& guid)
    {
        Outcome o;
        RZNetWorkTool::uploadImageJudgeToFolioWithImageData(files[path], guid, path, 0, nullptr,
            [&](const std::string& url, int64_t) { ++o.successes; o.url = url; },
            [&](const RZFailure& f, const std::string&, int64_t) { ++o.errors; o.failure = f; });
        EXPECT_TRUE(runUntil([&] { return o.successes + o.errors > 0; }, 20));
        runUntil([] { return false; }, 0.1); // a second callback would come now
        return o;
    }

    void expectLocalFilesWhole()
    {
        for (const auto& [path, bytes] : files)
            EXPECT_EQ(NSData::dataWithContentsOfFile(path), bytes) << path;
    }

    std::map<std::string, std::string> files;
};

struct TransferFault {
    const char* name;
    orchid::Fault fault;
    // The HTTP client sends again a request whose reused connection is reset before any answer (on
    // another kept connection, or a fresh one): a reset is repeated past every kept connection.
    int times;
    int64_t expectedCode;
};

const TransferFault kFaults[] = {
    { "dropped", orchid::Fault::drop(), 1, NSURLErrorNetworkConnectionLost },
    { "reset", orchid::Fault::reset(), 10, NSURLErrorNetworkConnectionLost },
    { "stalled", orchid::Fault::stall(5000), 1, NSURLErrorTimedOut },
};

TEST_P(UploadFaultsTest, ATransferThatFailsFailsOnceAndTheNextTryGoesUpWhole)
{
    std::string earlier = writePicture("earlier.jpg", 'e');
    Outcome first = uploadOne(earlier, "g-earlier");
    ASSERT_EQ(first.successes, 1);
    for (const auto& f : kFaults) {
        SCOPED_TRACE(f.name);
        std::string guid = std::string("g-") + f.name;
        std::string path = writePicture(guid + ".jpg", f.name[0]);
        server.failNext(transferRoute(guid), f.fault, f.times);
        Outcome failed = uploadOne(path, guid);
        server.clearFaults();
        EXPECT_EQ(failed.successes, 0);
        ASSERT_EQ(failed.errors, 1);
        ASSERT_TRUE(failed.failure);
        ASSERT_FALSE(failed.failure->isAnswer());
        EXPECT_EQ(failed.failure->error->code, f.expectedCode) << failed.failure->description();

        // Nothing stored was lost or half-written.
        EXPECT_EQ(server.uploadedObject(first.url), files[earlier]);
        expectLocalFilesWhole();
        Outcome again = uploadOne(path, guid);
        ASSERT_EQ(again.successes, 1);
        EXPECT_EQ(again.errors, 0);
        EXPECT_EQ(server.uploadedObject(again.url), files[path]);
    }
    // Every failure left one log record of the upload.
    size_t uploads = 0;
    for (const auto& r : logRecords())
        uploads += r.Method == "UPLOAD";
    EXPECT_EQ(uploads, std::size(kFaults));
}

TEST_P(UploadFaultsTest, AFailedTransferInABatchFailsOnlyItsPicture)
{
    for (const auto& f : kFaults) {
        SCOPED_TRACE(f.name);
        files.clear();
        std::vector<std::string> guids, paths;
        for (int i = 0; i < 3; ++i) {
            guids.push_back(std::string(f.name) + "-" + std::to_string(i));
            paths.push_back(writePicture(guids.back() + ".jpg", static_cast<char>('a' + i)));
        }
        // UpYun has one address: the second transfer to reach it fails, whichever picture it is.
        if (GetParam() == "upyun") {
            server.failOnCall(transferRoute(""), 2, f.fault, f.times);
        } else {
            server.failNext(transferRoute(guids[1]), f.fault, f.times);
        }
        std::map<int64_t, std::string> urls;
        std::set<int64_t> errors;
        RZNetWorkTool::upLoadImagesWithPaths(paths, guids, nullptr,
            [&](const std::string& url, int64_t i) { urls[i] = url; },
            [&](const RZFailure&, const std::string&, int64_t i) { errors.insert(i); });
        ASSERT_TRUE(runUntil([&] { return urls.size() + errors.size() >= 3; }, 20));
        runUntil([] { return false; }, 0.1);
        server.clearFaults();
        if (GetParam() == "upyun" && f.times > 1) {
            // The repeated reset on the one address may meet another picture's transfer too.
            EXPECT_GE(errors.size(), 1u);
        } else {
            ASSERT_EQ(errors.size(), 1u);
            ASSERT_EQ(urls.size(), 2u);
        }
        if (GetParam() != "upyun") {
            EXPECT_EQ(*errors.begin(), 1);
        }
        for (const auto& [i, url] : urls)
            EXPECT_EQ(server.uploadedObject(url), files[paths[static_cast<size_t>(i)]]) << "whole, not a part";
        expectLocalFilesWhole();
    }
}

INSTANTIATE_TEST_SUITE_P(Providers, UploadFaultsTest, ::testing::Values("upyun", "qcloud", "blob"),
    [](const auto& info) { return info.param; });

} // namespace
