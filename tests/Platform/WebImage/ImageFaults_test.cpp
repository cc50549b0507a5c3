// Pictures that arrive broken: truncated or corrupt bytes, an answer cut, reset, stalled or
// refused. Nothing is cached, the view keeps its placeholder, what was cached before stays, and a
// later good answer is shown.
#include "support/FolioTest.h"

#include <CoreGraphics/CGImage.h>
#include <Foundation/NSFileManager.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <WebImage/ImageManager.h>
#include <WebImage/UIImageViewWebCache.h>

#include <OrchidLocal.h>

#include <filesystem>

namespace {

// A PNG of one colour (0xAARRGGBB), made with the platform's own encoder.
std::string solidPNG(size_t width, size_t height, uint32_t argb)
{
    // Four bytes a pixel in the order blue, green, red, alpha: 0xFF2080E0 is stored as E0 80 20
    // FF. Alpha is written as 0xFF whatever the top byte of argb says.
    std::vector<uint8_t> pixels(width * height * 4);
    for (size_t i = 0; i < width * height; ++i) {
        pixels[i * 4 + 0] = static_cast<uint8_t>(argb & 0xFF);
        pixels[i * 4 + 1] = static_cast<uint8_t>((argb >> 8) & 0xFF);
        pixels[i * 4 + 2] = static_cast<uint8_t>((argb >> 16) & 0xFF);
        pixels[i * 4 + 3] = 0xFF;
    }
    auto image = UIImage::imageWithCGImage(CGImage::createWithNativePixels(width, height, pixels.data(), width * 4, true));
    // An encoder failure turns into an empty string, which the size check on the good picture in
    // SetUp catches.
    return UIImagePNGRepresentation(image).value_or("");
}

// Works with two pictures: `url` is the one whose answers are spoiled, `keptURL` is cached
// beforehand and must come through each failure untouched.
class ImageFaultsTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        ASSERT_GT(server.start(), 0);
        cache = ImageCache::createWithDirectory((tempDir / "images").string());
        // The manager's cache is shared by the whole process, so TearDown has to take this one out
        // again.
        ImageManager::setImageCache(cache);
        good = solidPNG(6, 4, 0xFF2080E0);
        // The corrupt case changes bytes from 40 on, so a shorter picture would leave it nothing
        // to spoil.
        ASSERT_GT(good.size(), 40u);
        url = server.storePicture("work.png", good);
        // A picture cached earlier, which no failure may take away.
        keptURL = server.storePicture("kept.png", solidPNG(3, 3, 0xFF00FF00));
        std::shared_ptr<UIImage> kept;
        ImageManager::loadImageWithURL(keptURL, {}, [&](const std::shared_ptr<UIImage>& image, const std::optional<NSError>&, bool) { kept = image; });
        // The picture must have arrived before its path and size are recorded below, as they are
        // the measure for later damage.
        ASSERT_TRUE(runUntil([&] { return kept != nullptr; }));
        keptFile = cache->cachePathForKey(keptURL);
        ASSERT_TRUE(std::filesystem::exists(keptFile));
        keptBytes = std::filesystem::file_size(keptFile);
        placeholder = UIImage::imageWithData(solidPNG(1, 1, 0xFF808080));
    }
    void TearDown() override
    {
        // Runs the loop briefly so that callbacks still queued can arrive while the cache and the
        // server exist.
        runUntil([] { return false; }, 0.05);
        ImageManager::setImageCache(nullptr);
        server.stop();
        FolioTest::TearDown();
    }

    // Shows `url` in a fresh view and waits for the load to end.
    std::pair<std::shared_ptr<UIImageView>, std::optional<NSError>> show(const ImageLoadOptions& options = {})
    {
        auto view = UIImageView::create();
        bool done = false;
        std::optional<NSError> error;
        // The callback writes to locals of this function, so the wait has to last until it has
        // run; 20 seconds is twice the longest timeout a case sets.
        UIImageViewWebCache::setImageWithURL(view, url, placeholder, options, [&](const std::shared_ptr<UIImage>&, const std::optional<NSError>& e, bool) {
            error = e;
            done = true;
        });
        EXPECT_TRUE(runUntil([&] { return done; }, 20));
        return { view, error };
    }

    void expectNothingCachedAndTheOldKept()
    {
        // Memory and disk are checked separately, since a broken picture could be left in either.
        EXPECT_EQ(cache->imageFromMemoryCacheForKey(url), nullptr);
        EXPECT_FALSE(std::filesystem::exists(cache->cachePathForKey(url))) << "no half picture on disk";
        EXPECT_TRUE(cache->imageFromMemoryCacheForKey(keptURL));
        ASSERT_TRUE(std::filesystem::exists(keptFile));
        EXPECT_EQ(std::filesystem::file_size(keptFile), keptBytes);
    }

    // Uses default options, so it serves both as a first load and as proof that an address
    // recovers after failures.
    void expectTheGoodPictureShown()
    {
        auto [view, error] = show();
        EXPECT_FALSE(error);
        ASSERT_TRUE(view->image());
        // Compares objects, not pixels: the placeholder must have been replaced.
        ASSERT_NE(view->image(), placeholder);
        const auto& cg = view->image()->CGImage();
        ASSERT_TRUE(cg);
        EXPECT_EQ(cg->width(), 6u);
        EXPECT_EQ(cg->height(), 4u);
        // Opposite corners of the 6 by 4 picture, so a picture decoded only in part does not pass.
        EXPECT_EQ(cg->pixelAt(0, 0), 0xFF2080E0u);
        EXPECT_EQ(cg->pixelAt(5, 3), 0xFF2080E0u);
        EXPECT_TRUE(std::filesystem::exists(cache->cachePathForKey(url)));
        // The file is as long as what the server sent.
        EXPECT_EQ(std::filesystem::file_size(cache->cachePathForKey(url)), good.size());
    }

    orchid::OrchidLocal server;
    std::shared_ptr<ImageCache> cache;
    std::shared_ptr<UIImage> placeholder;
    std::string good, url, keptURL, keptFile;
    uintmax_t keptBytes = 0;
};

TEST_F(ImageFaultsTest, ABrokenAnswerCachesNothingKeepsThePlaceholderAndALaterGoodOneShows)
{
    std::string corrupt = good;
    // The last 12 bytes are the closing IEND chunk and stay as they are. SetUp has made sure of
    // more than 40 bytes, so the unsigned subtraction cannot wrap. XOR with a nonzero value
    // changes every byte it touches.
    for (size_t i = 40; i < corrupt.size() - 12; ++i)
        corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A); // the header intact, the pixel data spoiled
    // "header only" keeps 33 bytes: the 8-byte PNG signature and the 25-byte IHDR chunk, so the
    // size is known but there are no pixels. The stalled case has a short timeout because running
    // into it is the failure being tested.
    struct Case {
        const char* name;
        orchid::Fault fault;
        double timeout;
    } cases[] = {
        { "truncated", orchid::Fault::truncated(), 10 },
        { "corrupt", orchid::Fault::body(corrupt), 10 },
        { "header only", orchid::Fault::body(good.substr(0, 33)), 10 },
        { "dropped", orchid::Fault::drop(), 10 },
        { "reset", orchid::Fault::reset(), 10 },
        { "stalled", orchid::Fault::stall(5000), 0.5 },
        { "refused", orchid::Fault::status(500), 10 },
        { "redirected", orchid::Fault::redirect("/img/elsewhere.png"), 10 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew in each round, since a fault is used up by the request it spoils; the good load
        // after the loop relies on that.
        server.failNext("/work.png", c.fault);
        ImageLoadOptions options;
        options.timeoutInterval = c.timeout;
        auto [view, error] = show(options);
        EXPECT_TRUE(error);
        EXPECT_EQ(view->image(), placeholder);
        expectNothingCachedAndTheOldKept();
    }
    // The same address again after all those failures, so none of them may be remembered against
    // it.
    expectTheGoodPictureShown();
}

TEST_F(ImageFaultsTest, AFailedRefreshKeepsThePictureCachedBefore)
{
    // Fills the cache first; the refreshes below need something to lose.
    expectTheGoodPictureShown();
    const std::string file = cache->cachePathForKey(url);
    for (auto fault : { orchid::Fault::truncated(), orchid::Fault::drop(), orchid::Fault::status(503) }) {
        server.failNext("/work.png", fault);
        ImageLoadOptions refresh;
        // Without this the cached picture would answer, and the fault would wait unused.
        refresh.refreshCached = true;
        auto [view, error] = show(refresh);
        EXPECT_TRUE(error);
        ASSERT_TRUE(std::filesystem::exists(file)) << "the good picture is not thrown away for a bad answer";
        EXPECT_EQ(std::filesystem::file_size(file), good.size());
        // With the memory empty, the lookups below have to read and decode the file on disk.
        cache->clearMemory();
        ASSERT_TRUE(cache->imageFromCacheForKey(url));
        EXPECT_EQ(cache->imageFromCacheForKey(url)->CGImage()->pixelAt(2, 2), 0xFF2080E0u);
    }
}

} // namespace
