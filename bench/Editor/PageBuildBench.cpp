// Building a stored page of ten elements (three pictures, three single-line texts, two paragraphs,
// a styled text and a sign-up button) against decoding its three pictures, the two sides
// alternating round by round. The build is what the editor does for a page it shows: a new canvas,
// setOldPage with the page read back from the per-user database, the canvas put in a window and
// laid out, until the three picture elements show their pictures; the pictures come from the image
// cache's files on disk (its memory is emptied before each round, as after the app was started
// again). The reference reads the same three cache files and decodes them with UIImage's decode,
// the very calls the cache makes for the elements, so the ratio "vs_decode" is what the page costs
// beyond getting its pictures into memory. The sides take turns at going first, and neither frees
// its pictures inside its timed part.
#include <Edit/Model/RZPublishModel.h>
#include <Edit/View/EditCellViews/RZEditImageView.h>
#include <Edit/View/EditCellViews/RZEditMainView.h>
#include <Foundation/NSData.h>
#include <Foundation/Sandbox.h>
#include <Host/HeadlessHost.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Main/Tools/RZSqliteTool.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>
#include <WebImage/ImageCache.h>
#include <WebImage/ImageManager.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <random>

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// A photo-like picture: smooth gradients with fine noise, so its JPEG is as hard to decode as a photo's.
std::shared_ptr<UIImage> photo(size_t w, size_t h, unsigned seed)
{
    auto img = CGImage::create(w, h, true);
    auto* p = reinterpret_cast<uint32_t*>(img->mutableData());
    std::mt19937 rng(seed);
    const size_t stride = img->bytesPerRow() / 4;
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) {
            const uint32_t n = rng() & 15;
            const uint32_t r = uint32_t(x * 200 / w) + n, g = uint32_t(y * 180 / h) + n, b = uint32_t(((x + y) * 120) / (w + h)) + n;
            p[y * stride + x] = 0xff000000u | (r << 16) | (g << 8) | b;
        }
    return UIImage::imageWithCGImage(img);
}

Json slot(int category, double x, double y, double w, double h, Json more = Json::object())
{
    Json s = { { "Category", category }, { "X", x }, { "Y", y }, { "W", w }, { "H", h }, { "R", 0 }, { "Type", 1 } };
    for (auto it = more.begin(); it != more.end(); ++it)
        s[it.key()] = it.value();
    return s;
}

struct StoredPage {
    StoredPage()
    {
        dir = std::filesystem::temp_directory_path() / ("folio-page-build-bench-" + std::to_string(std::random_device {}()));
        std::filesystem::create_directories(dir / "Library" / "Caches");
        Sandbox::setHomeDirectory(dir.string());
        UIScreen::configure(CGSizeMake(375, 667), 2);
        RZSqliteTool::setDatabaseDirectory((dir / "db").string());
        RZSqliteTool::setSignedInUserID(1);
        cache = ImageCache::createWithDirectory((dir / "images").string());
        ImageManager::setImageCache(cache);

        // Three photos as the service hands them, kept in the image cache's files. Nothing listens
        // at the address: a picture missing from the cache fails the run instead of being fetched.
        for (int k = 0; k < 3; ++k) {
            const std::string url = "http://127.0.0.1:9/bench/photo-" + std::to_string(k + 1) + ".jpg";
            auto bytes = UIImageJPEGRepresentation(photo(960, 1280, unsigned(k + 3)), 0.8);
            cache->storeImage(UIImage::imageWithData(*bytes), *bytes, url);
            urls.push_back(url);
        }
        cache->clearMemory();

        const Json slots = Json::array({
            slot(1, 20, 20, 280, 36, { { "Text", "春日" }, { "Size", 18 }, { "MaxLength", 20 } }),
            slot(2, 20, 64, 135, 180),
            slot(2, 165, 64, 135, 180),
            slot(2, 20, 252, 280, 150),
            slot(7, 40, 410, 240, 40, { { "Text", "一起去看花" }, { "Size", 24 }, { "Color", "#FE2454" }, { "FontFamily", "FZLanTingHei-L-GBK" } }),
            slot(1, 20, 455, 135, 24, { { "Text", "地点" }, { "Size", 12 }, { "MaxLength", 10 } }),
            slot(1, 165, 455, 135, 24, { { "Text", "时间" }, { "Size", 12 }, { "MaxLength", 10 } }),
            slot(56, 20, 190, 135, 50, { { "Text", "第一段" }, { "MaxLength", 100 } }),
            slot(56, 165, 190, 135, 50, { { "Text", "第二段" }, { "MaxLength", 100 } }),
            slot(6, 100, 480, 120, 20, { { "Text", "报名" }, { "ActionLink", "http://127.0.0.1:9/signup" } }),
        });
        const Json layout = { { "ID", 7001 }, { "Label", "十个元素" }, { "Thumbnail", "" }, { "AllowCustom", false }, { "FontRuleType", "Title" },
            { "Medias", slots } };
        if (!RZSqliteTool::saveLayouts(layout))
            return;

        // The page as a sync left it: every media stored on the service (an ID, its hash) and each
        // picture framed before.
        Json medias = Json::array();
        int picture = 0;
        for (size_t i = 0; i < slots.size(); ++i) {
            Json m = slots[i];
            m.erase("MaxLength");
            m["ID"] = int64_t(100 + i);
            m["Guid"] = "bench-media-" + std::to_string(i);
            m["Type"] = 2;
            m["mediaHash"] = "stored-" + std::to_string(i);
            if (m["Category"] == 2) {
                m["Uri"] = urls[size_t(picture)];
                m["OriginalImage"] = urls[size_t(picture)];
                m["ImagePinch"] = 0.2;
                m["CenterX"] = m["W"].get<double>() * 0.4;
                m["CenterY"] = m["H"].get<double>() * 0.4;
                ++picture;
            }
            medias.push_back(m);
        }
        auto work = std::make_shared<RZPublishModel>();
        work->ID = 42;
        work->Guid = "bench-work";
        work->Pages.push_back(NSObjectDictAndModel::modelWithKeyValues<RZPublishPageModel>(
            Json { { "ID", 9 }, { "Guid", "bench-page" }, { "LayoutID", 7001 }, { "Medias", medias } }, DictScope::Device));
        if (!RZSqliteTool::savePublish(*work))
            return;
        auto stored = RZSqliteTool::searchPublishWithID(42);
        if (!stored || stored->Pages.size() != 1 || stored->Pages[0]->Medias.size() != 10)
            return;
        pageJson = NSObjectDictAndModel::toDictionary(*stored->Pages[0]);
        ok = true;
    }
    ~StoredPage()
    {
        ImageManager::setImageCache(nullptr);
        RZSqliteTool::closeDatabases();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    std::shared_ptr<ImageCache> cache;
    std::vector<std::string> urls;
    Json pageJson;
    bool ok = false;
};

// The three picture elements of a built canvas, when all show their picture.
bool picturesShown(const RZEditMainView& canvas)
{
    size_t shown = 0;
    for (const auto& e : canvas.imageItems)
        if (auto picture = std::dynamic_pointer_cast<RZEditImageView>(e); picture && picture->originalPicture())
            ++shown;
    return shown == 3;
}

void BM_StoredTenElementPage_vs_decode(benchmark::State& state)
{
    HeadlessHost host(HostOptions { CGSizeMake(375, 667), 2, false, false });
    StoredPage stored;
    if (!stored.ok) {
        state.SkipWithError("the stored page could not be made");
        return;
    }
    auto window = UIWindow::create(CGRectMake(0, 0, 375, 667));
    window->makeKeyAndVisible();
    const double w = 375 * 0.793, h = 667 * 0.793 + (667 * 40 / 568.0) * 0.793 + 4;
    double build = 0, decode = 0;
    size_t elements = 0;
    bool referenceFirst = false;
    for (auto _ : state) {
        // Each build gets a page of its own, as the editor reads one from the store.
        auto page = NSObjectDictAndModel::modelWithKeyValues<RZPublishPageModel>(stored.pageJson, DictScope::Device);
        stored.cache->clearMemory();
        std::vector<std::shared_ptr<UIImage>> decoded;
        auto reference = [&] {
            auto t0 = Clock::now();
            for (const auto& url : stored.urls) {
                auto bytes = NSData::dataWithContentsOfFile(stored.cache->cachePathForKey(url));
                decoded.push_back(bytes ? UIImage::imageWithData(*bytes) : nullptr);
            }
            decode += seconds(t0, Clock::now());
        };
        if (referenceFirst)
            reference();
        auto t0 = Clock::now();
        auto canvas = RZEditMainView::initWithFrame(CGRectMake(0, 0, w, h));
        canvas->setIndex(0);
        canvas->workID = 42;
        canvas->themeId = 0;
        canvas->setOldPage(page);
        window->addSubview(canvas);
        window->layoutIfNeeded();
        const bool shown = picturesShown(*canvas);
        build += seconds(t0, Clock::now());
        if (!referenceFirst)
            reference();
        referenceFirst = !referenceFirst;
        // Both sides' pictures are let go outside the timed parts.
        elements = canvas->editViews.size();
        canvas->removeFromSuperview();
        canvas.reset();
        if (!shown || decoded.size() != 3 || !decoded[0] || !decoded[1] || !decoded[2]) {
            state.SkipWithError("the page's pictures were not shown");
            return;
        }
        decoded.clear();
    }
    state.counters["build_ms"] = build / state.iterations() * 1e3;
    state.counters["decode_ms"] = decode / state.iterations() * 1e3;
    state.counters["vs_decode"] = build / decode;
    state.counters["elements"] = double(elements);
}
BENCHMARK(BM_StoredTenElementPage_vs_decode)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
