// The image download client over loopback: memory, disk and network in turn, placeholders, a reused
// view that never shows a stale picture, shared transfers and broken pictures.
#include "support/FolioTest.h"

#include <Foundation/Sandbox.h>
#include <WebImage/ImageManager.h>
#include <WebImage/UIImageViewWebCache.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>

#include <OrchidLocal.h>

#include <zlib.h>

namespace {

// A small PNG of the given size (grey pixels), written here so the test needs no picture files.
std::string makePNG(uint32_t width, uint32_t height)
{
    // PNG stores its numbers with the high byte first: a width of 5 becomes 00 00 00 05.
    auto be32 = [](std::string& out, uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            out.push_back(static_cast<char>((v >> s) & 0xFF));
    };
    // A chunk is length, type, data and checksum. The length counts the data alone, while the CRC
    // covers the type and the data, hence the joined string. IEND has no data, so its length is 0
    // and its CRC is that of the four letters.
    auto chunk = [&](std::string& out, const char* type, const std::string& data) {
        be32(out, static_cast<uint32_t>(data.size()));
        std::string typed = std::string(type, 4) + data;
        out += typed;
        be32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
    };
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    be32(ihdr, width);
    be32(ihdr, height);
    // The length is given because the bytes include zeros; read as a C string it would end after
    // the second one.
    ihdr += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB
    chunk(png, "IHDR", ihdr);
    std::string raw;
    for (uint32_t y = 0; y < height; ++y) {
        // Each row begins with a filter byte, 0 for unfiltered. A picture of 2 by 3 gives 3 rows
        // of 1 + 2 * 3 bytes, 21 in all.
        raw.push_back('\0');
        raw.append(width * 3, static_cast<char>(0x80));
    }
    // compressBound() gives the worst case to allocate for. compress() then replaces size with the
    // length really used, and the resize below cuts off the rest, which would otherwise end up in
    // the IDAT chunk.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()));
    packed.resize(size);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", "");
    return png;
}

// The two stored pictures differ in size, 2 by 3 and 5 by 4, so a width is enough to tell which
// one a view shows.
class ImageManagerTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        ASSERT_GT(server.start(), 0);
        cache = ImageCache::createWithDirectory((tempDir / "images").string());
        ImageManager::setImageCache(cache);
        small = server.storePicture("small.png", makePNG(2, 3));
        large = server.storePicture("large.png", makePNG(5, 4));
    }
    void TearDown() override
    {
        // Lets callbacks still queued run before the shared cache is taken away and the server
        // stops.
        runUntil([] { return false; }, 0.05);
        ImageManager::setImageCache(nullptr);
        server.stop();
        FolioTest::TearDown();
    }

    orchid::OrchidLocal server;
    std::shared_ptr<ImageCache> cache;
    std::string small, large;
};

TEST_F(ImageManagerTest, NetworkThenMemoryThenDisk)
{
    std::shared_ptr<UIImage> got;
    // Starts as true so that the false expected below can only have come from the callback.
    bool fromCache = true;
    ImageManager::loadImageWithURL(small, {}, [&](const std::shared_ptr<UIImage>& image, const std::optional<NSError>& error, bool cached) {
        EXPECT_FALSE(error);
        got = image;
        fromCache = cached;
    });
    ASSERT_TRUE(runUntil([&] { return got != nullptr; }));
    EXPECT_FALSE(fromCache);
    EXPECT_EQ(got->size().width, 2);
    EXPECT_EQ(got->size().height, 3);
    EXPECT_EQ(cache->diskCount(), 1u);

    // From memory: handed over before the call returns.
    std::shared_ptr<UIImage> again;
    // The result 0 means there is no load under way to refer to, because the callback has already
    // run.
    EXPECT_EQ(ImageManager::loadImageWithURL(small, {}, [&](const std::shared_ptr<UIImage>& image, const std::optional<NSError>&, bool cached) {
        again = image;
        EXPECT_TRUE(cached);
    }), 0u);
    // The very same object, so memory hands out the picture without decoding it again.
    EXPECT_EQ(again, got);

    // From disk after the memory is cleared.
    cache->clearMemory();
    std::shared_ptr<UIImage> fromDisk;
    ImageManager::loadImageWithURL(small, {}, [&](const std::shared_ptr<UIImage>& image, const std::optional<NSError>&, bool cached) {
        fromDisk = image;
        EXPECT_TRUE(cached);
    });
    // No waiting here: an answer from disk also arrives before the call returns.
    ASSERT_TRUE(fromDisk);
    EXPECT_EQ(fromDisk->size().width, 2);
    // Counted since the server started, so neither cached answer reached the network.
    EXPECT_EQ(server.requestsTo("/small.png").size(), 1u);

    // Nothing cached: the network again.
    cache->clearMemory();
    // Both have to go, since clearing memory alone would bring the answer from disk, as above.
    cache->clearDisk();
    EXPECT_EQ(cache->diskSize(), 0u);
    std::shared_ptr<UIImage> fresh;
    ImageManager::loadImageWithURL(small, {}, [&](const std::shared_ptr<UIImage>& image, const std::optional<NSError>&, bool) { fresh = image; });
    ASSERT_TRUE(runUntil([&] { return fresh != nullptr; }));
    EXPECT_EQ(server.requestsTo("/small.png").size(), 2u);
}

TEST_F(ImageManagerTest, AReusedViewShowsOnlyItsLatestPicture)
{
    // Holds back the first picture so that its answer would come after the second one's, the order
    // in which a stale picture could overwrite the new one.
    server.failNext("/small.png", orchid::Fault::delay(400));
    auto view = UIImageView::create();
    auto placeholder = UIImage::imageWithData(makePNG(1, 1));
    int firstCalls = 0;
    UIImageViewWebCache::setImageWithURL(view, small, placeholder, {}, [&](const std::shared_ptr<UIImage>&, const std::optional<NSError>&, bool) { ++firstCalls; });
    EXPECT_EQ(view->image(), placeholder) << "the placeholder shows at once";
    bool secondDone = false;
    UIImageViewWebCache::setImageWithURL(view, large, nullptr, {}, [&](const std::shared_ptr<UIImage>& image, const std::optional<NSError>&, bool) {
        secondDone = image != nullptr;
    });
    EXPECT_EQ(view->image(), nullptr) << "no placeholder clears the view at once";
    ASSERT_TRUE(runUntil([&] { return secondDone; }));
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->size().width, 5);
    // Keeps the loop running past the delay, so that the first answer has had its time to arrive
    // before the checks.
    runUntil([] { return false; }, 0.6);
    EXPECT_EQ(firstCalls, 0) << "the dropped load never calls back";
    EXPECT_EQ(view->image()->size().width, 5);
    // A load dropped by reusing the view must not stay counted as pending.
    EXPECT_EQ(ImageManager::pendingLoads(), 0u);
}

TEST_F(ImageManagerTest, AKeptPictureIsHandedOverAtOnceAndOnlyForWebAddresses)
{
    auto view = UIImageView::create(CGRectMake(0, 0, 20, 30));
    bool loaded = false;
    UIImageViewWebCache::setImageWithURL(view, small, nullptr, {}, [&](const std::shared_ptr<UIImage>& image, const std::optional<NSError>&, bool) { loaded = image != nullptr; });
    ASSERT_TRUE(runUntil([&] { return loaded; }));
    // Held on to so that the checks below can compare the object itself.
    const auto picture = view->image();

    // The same address again (a reused tile of the same work): the picture before the call
    // returns, told it came from the cache, nothing asked of the network.
    auto placeholder = UIImage::imageWithData(makePNG(1, 1));
    bool fromCache = false;
    // The placeholder is passed in again, so finding the picture in the view right after the call
    // shows that it was skipped or replaced at once.
    UIImageViewWebCache::setImageWithURL(view, small, placeholder, {}, [&](const std::shared_ptr<UIImage>& image, const std::optional<NSError>& error, bool cached) {
        EXPECT_EQ(image, picture);
        EXPECT_FALSE(error);
        fromCache = cached;
    });
    EXPECT_TRUE(fromCache);
    EXPECT_EQ(view->image(), picture);
    EXPECT_EQ(server.requestsTo("/small.png").size(), 1u);

    // A refresh still shows the placeholder and asks the network.
    bool refreshed = false;
    // The picture is still in memory at this point; refreshCached makes the manager pass it over.
    UIImageViewWebCache::setImageWithURL(view, small, placeholder, ImageLoadOptions { .refreshCached = true }, [&](const std::shared_ptr<UIImage>& image, const std::optional<NSError>&, bool) { refreshed = image != nullptr; });
    EXPECT_EQ(view->image(), placeholder);
    ASSERT_TRUE(runUntil([&] { return refreshed; }));
    EXPECT_EQ(server.requestsTo("/small.png").size(), 2u);

    // Only http(s) addresses are answered from memory: a picture kept under another key is not.
    cache->storeImage(picture, std::nullopt, "file:///kept.png");
    std::optional<NSError> error;
    ImageManager::loadImageWithURL("file:///kept.png", {}, [&](const std::shared_ptr<UIImage>& image, const std::optional<NSError>& e, bool) {
        EXPECT_FALSE(image);
        error = e;
    });
    // Checked without waiting: a refused address is reported before the call returns.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, NSURLErrorBadURL);
    EXPECT_EQ(ImageManager::memoryCachedImage("file:///kept.png"), nullptr);
    EXPECT_EQ(ImageManager::memoryCachedImage(small), view->image());
}

TEST_F(ImageManagerTest, ViewsAskingForOneURLShareOneTransfer)
{
    // Keeps the first transfer open while the other views ask. If it ended sooner, they could be
    // answered from the cache, and one request would prove nothing about sharing.
    server.failNext("/large.png", orchid::Fault::delay(200));
    std::vector<std::shared_ptr<UIImageView>> views;
    int done = 0;
    for (int i = 0; i < 4; ++i) {
        views.push_back(UIImageView::create());
        UIImageViewWebCache::setImageWithURL(views.back(), large, nullptr, {}, [&](const std::shared_ptr<UIImage>& image, const std::optional<NSError>&, bool) {
            // Adds 1 for a picture and 0 for a failure, so reaching 4 takes a picture for each
            // view.
            done += image != nullptr;
        });
    }
    ASSERT_TRUE(runUntil([&] { return done == 4; }));
    EXPECT_EQ(server.requestsTo("/large.png").size(), 1u);
    for (const auto& v : views)
        EXPECT_TRUE(v->image());
}

TEST_F(ImageManagerTest, BrokenAndMissingPicturesFailAndKeepThePlaceholder)
{
    // The first four bytes are those of a PNG and the declared type is right, so the trouble shows
    // only on decoding.
    std::string broken = server.storePicture("broken.png", "\x89PNG not really", "image/png");
    struct Case {
        std::optional<std::string> url;
        int64_t code;
    };
    // In order: bytes that do not decode, a picture the server does not have, no address at all,
    // and a scheme other than http or https. The last two share the code for a bad address.
    for (const Case& c : { Case { broken, NSURLErrorCannotDecodeContentData }, Case { server.baseURL() + "/img/none.png", NSURLErrorBadServerResponse },
             Case { std::nullopt, NSURLErrorBadURL }, Case { std::string("ftp://127.0.0.1/x.png"), NSURLErrorBadURL } }) {
        auto view = UIImageView::create();
        auto placeholder = UIImage::imageWithData(makePNG(1, 1));
        std::optional<NSError> error;
        UIImageViewWebCache::setImageWithURL(view, c.url, placeholder, {}, [&](const std::shared_ptr<UIImage>& image, const std::optional<NSError>& e, bool) {
            EXPECT_FALSE(image);
            error = e;
        });
        ASSERT_TRUE(runUntil([&] { return error.has_value(); })) << c.url.value_or("nil");
        EXPECT_EQ(error->code, c.code) << c.url.value_or("nil");
        EXPECT_EQ(view->image(), placeholder);
    }
    EXPECT_EQ(cache->diskCount(), 0u) << "nothing undecodable is kept";
}

TEST_F(ImageManagerTest, TheMemoryBudgetDropsTheLeastRecentlyUsedFirst)
{
    // A picture of 5 by 4 costs 5 * 4 * 4 = 80 bytes, so the budget is 170: two pictures (160) fit
    // and a third (240) does not.
    auto tight = ImageCache::createWithDirectory((tempDir / "tight").string(), 2 * 5 * 4 * 4 + 10);
    auto a = UIImage::imageWithData(makePNG(5, 4));
    auto b = UIImage::imageWithData(makePNG(5, 4));
    auto c = UIImage::imageWithData(makePNG(5, 4));
    tight->storeImage(a, std::nullopt, "a");
    tight->storeImage(b, std::nullopt, "b");
    // The lookup itself counts as a use. Without it a would be the oldest, and storing c would
    // drop a instead of b.
    EXPECT_EQ(tight->imageFromMemoryCacheForKey("a"), a); // a is now the most recent
    tight->storeImage(c, std::nullopt, "c");
    EXPECT_EQ(tight->imageFromMemoryCacheForKey("a"), a);
    EXPECT_EQ(tight->imageFromMemoryCacheForKey("b"), nullptr);
    EXPECT_EQ(tight->imageFromMemoryCacheForKey("c"), c);
    // Dropping b brings the cost back to 160, within the 170 allowed.
    EXPECT_LE(tight->memoryCost(), 2u * 5 * 4 * 4 + 10);
}

} // namespace
