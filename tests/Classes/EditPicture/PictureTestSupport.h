#pragma once
// Shared pieces of the picture element tests: a signed-in user of the local stand-in, pictures
// written into the app's home or served by the stand-in, picture slots, and a page sync that
// uploads the framed files and posts the page the way the editor's sync does.
#include "../Edit/CanvasTestSupport.h"
#include "../UIKit/UIKitTestSupport.h"

#include <CoreGraphics/CGImage.h>
#include <Edit/Model/RZPublishModel.h>
#include <Edit/View/EditCellViews/RZEditImageView.h>
#include <Foundation/NSData.h>
#include <Foundation/NSDate.h>
#include <Foundation/NSUserDefaults.h>
#include <Foundation/Sandbox.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZUploadProvider.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <Host/HeadlessHost.h>
#include <OrchidLocal.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIWindow.h>
#include <UIKit/UIImage.h>
#include <WebImage/ImageCache.h>
#include <WebImage/ImageManager.h>

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <map>

namespace picture_test {

using namespace canvas_test;
using namespace uikit_test;

inline bool near(uint32_t p, int r, int g, int b, int tolerance = 24)
{
    return std::abs(int(redOf(p)) - r) <= tolerance && std::abs(int(greenOf(p)) - g) <= tolerance && std::abs(int(blueOf(p)) - b) <= tolerance;
}

// Four quadrants: red top left, green top right, blue bottom left, yellow bottom right.
inline uint32_t quadrantColour(size_t x, size_t y, size_t w, size_t h)
{
    const bool right = x >= w / 2, bottom = y >= h / 2;
    if (!bottom)
        return right ? argb(255, 0, 200, 0) : argb(255, 220, 0, 0);
    return right ? argb(255, 230, 220, 0) : argb(255, 0, 0, 220);
}
inline std::shared_ptr<UIImage> quadrants(size_t w, size_t h)
{
    return makeImage(w, h, [w, h](size_t x, size_t y) { return quadrantColour(x, y, w, h); });
}

class PictureTest : public CanvasTest {
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        NSDate::useSystemNow();
        ASSERT_GT(server.start(), 0);
        RZServiceConfig::reset();
        RZServiceConfig::overrideConfiguration(server.serviceConfiguration());
        RZUploadProvider::invalidate();
        RZNetWorkTool::hooks() = {};
        userID = server.addUser("picture", "secret1", "Picture");
        Json profile = { { "Id", userID }, { "nickname", "Picture" } };
        RZUserInfoModel::archiveUserIfo(server.issueToken(userID), profile, std::nullopt);
        RZSqliteTool::setSignedInUserID(userID);
        ImageManager::setImageCache(ImageCache::createWithDirectory((tempDir / "images").string()));
        editor = std::make_shared<RecordingEditor>();
    }
    void TearDown() override
    {
        runUntil([] { return false; }, 0.05);
        server.stop();
        ImageManager::setImageCache(nullptr);
        RZUserInfoModel::removeSignIn();
        RZServiceConfig::reset();
        RZUploadProvider::invalidate();
        RZNetWorkTool::hooks() = {};
        NSUserDefaults::resetStandardUserDefaults();
        CanvasTest::TearDown();
    }

    bool waitFor(const std::function<bool()>& done, double seconds = 10)
    {
        bool ok = runUntil(done, seconds);
        RunLoop::main().drain();
        return ok;
    }
    // Lets downloads and callbacks that are already on their way come in.
    void settle(double seconds = 0.3) { runUntil([] { return false; }, seconds); }

    // A PNG of the picture in the app's caches folder; its path.
    std::string writePhoto(const std::string& name, const std::shared_ptr<UIImage>& picture)
    {
        const std::string path = Sandbox::cachesDirectory() + "/" + name;
        EXPECT_TRUE(NSData::writeToFile(CGImageEncodePNG(picture->CGImage()), path));
        return path;
    }
    // The picture served by the stand-in; its address.
    std::string servePhoto(const std::string& name, const std::shared_ptr<UIImage>& picture)
    {
        return server.storePicture(name, CGImageEncodePNG(picture->CGImage()));
    }

    // The framed file's picture.
    static std::shared_ptr<UIImage> framedFile(const RZPublishMedias& m)
    {
        return m.countImagePath ? UIImage::imageWithContentsOfFile(*m.countImagePath) : nullptr;
    }

    // A work of the signed-in user on the stand-in (one picture page), stored in the per-user
    // database; its first page then holds `medias`.
    std::shared_ptr<RZPublishModel> storedWork(const Json& medias)
    {
        const std::string url = servePhoto("cover.png", solidImage(20, 20, argb(255, 90, 90, 90)));
        Json body = { { "files", Json::array({ url }) }, { "themeId", 1 }, { "bgMusic", "" }, { "Title", "照片" }, { "Desc", "" } };
        std::optional<Json> answer;
        RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + "/WorkV2/Create", body, [&](const Json& a) { answer = a; },
            [&](const RZFailure&) { answer = Json(); });
        EXPECT_TRUE(waitFor([&] { return answer.has_value(); }));
        if (!answer || !answer->is_object())
            return nullptr;
        auto work = NSObjectDictAndModel::modelWithKeyValues<RZPublishModel>((*answer)["data"]);
        EXPECT_TRUE(work && !work->Pages.empty());
        if (!work || work->Pages.empty())
            return nullptr;
        auto page = work->Pages[0];
        // The created page's own picture leaves the service too, as a deletion in the editor does.
        Json ids = Json::array();
        for (const auto& m : page->Medias)
            ids.push_back(m->ID);
        std::optional<bool> removed;
        RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + "/WorkV2/RemoveMedias",
            Json { { "workId", work->ID }, { "pageId", page->ID }, { "mediaIds", ids } }, [&](const Json&) { removed = true; },
            [&](const RZFailure&) { removed = false; });
        EXPECT_TRUE(waitFor([&] { return removed.has_value(); }));
        EXPECT_TRUE(removed.value_or(false));
        page->LayoutID = 0;
        page->Medias.clear();
        for (const auto& m : medias)
            page->Medias.push_back(mediaFrom(m));
        EXPECT_TRUE(RZSqliteTool::savePublish(*work));
        return work;
    }

    // What the editor's page sync does for one page: uploads every framed file (items included),
    // writes the addresses in, posts the page and takes the answer's IDs, then stores the work.
    // `uploads` gets, for each address, the bytes of the file that was uploaded.
    bool syncPage(RZPublishModel& work, size_t pageIndex, std::map<std::string, std::string>* uploads = nullptr)
    {
        auto page = work.Pages.at(pageIndex);
        std::vector<std::shared_ptr<RZPublishMedias>> pending;
        for (const auto& m : page->Medias) {
            if (m->countImagePath && !m->countImagePath->empty())
                pending.push_back(m);
            for (const auto& item : m->MediaItems)
                if (item && item->countImagePath && !item->countImagePath->empty())
                    pending.push_back(item);
        }
        for (const auto& m : pending) {
            auto bytes = NSData::dataWithContentsOfFile(*m->countImagePath);
            if (!bytes)
                return false;
            std::optional<std::string> url;
            bool failed = false;
            RZNetWorkTool::uploadImageJudgeToFolioWithImageData(*bytes, m->uploadImageGuid, *m->countImagePath, 0, [](double) {},
                [&](const std::string& u, int64_t) { url = u; }, [&](const RZFailure&, const std::string&, int64_t) { failed = true; });
            if (!waitFor([&] { return url.has_value() || failed; }) || failed)
                return false;
            if (uploads)
                (*uploads)[*url] = *bytes;
            m->Uri = url;
            m->isLayoutChange = 0;
            std::filesystem::remove(*m->countImagePath);
            m->countImagePath.reset();
        }
        Json body = { { "workId", work.ID }, { "viewModel", NSObjectDictAndModel::toDictionary(*page, DictScope::Service) }, { "editorVer", 2 } };
        std::optional<Json> answer;
        RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + "/WorkV2/UptPage", body, [&](const Json& a) { answer = a; },
            [&](const RZFailure&) { answer = Json(); });
        if (!waitFor([&] { return answer.has_value(); }) || !answer->is_object())
            return false;
        const Json& data = (*answer)["data"];
        page->ID = data.value("ID", page->ID);
        const Json& medias = data["Medias"];
        for (size_t i = 0; i < page->Medias.size() && i < medias.size(); ++i) {
            page->Medias[i]->ID = medias[i].value("ID", int64_t(0));
            const Json& items = medias[i].contains("MediaItems") ? medias[i]["MediaItems"] : Json::array();
            for (size_t k = 0; k < page->Medias[i]->MediaItems.size() && k < items.size(); ++k)
                page->Medias[i]->MediaItems[k]->ID = items[k].value("ID", int64_t(0));
        }
        return RZSqliteTool::savePublish(work);
    }

    // The stand-in's copy of a work's page by position.
    Json servicePage(int64_t workID, size_t pageIndex)
    {
        const Json works = server.state()["works"];
        for (const auto& w : works)
            if (w.value("ID", int64_t(0)) == workID || w.value("Id", int64_t(0)) == workID)
                return w["Pages"].at(pageIndex);
        return Json();
    }

    // The per-user database and the stand-in hold the same media of the page: the same element
    // IDs, addresses, originals, framing and filter.
    void expectSameMedia(int64_t workID, size_t pageIndex)
    {
        auto stored = RZSqliteTool::searchPublishWithID(workID);
        ASSERT_TRUE(stored);
        const auto& local = stored->Pages.at(pageIndex)->Medias;
        const Json remote = servicePage(workID, pageIndex)["Medias"];
        ASSERT_EQ(local.size(), remote.size());
        for (size_t i = 0; i < local.size(); ++i) {
            const auto& m = *local[i];
            const Json& r = remote[i];
            SCOPED_TRACE("media " + std::to_string(i));
            EXPECT_EQ(m.ID, r.value("ID", int64_t(-1)));
            EXPECT_EQ(m.Category, r.value("Category", int64_t(-1)));
            EXPECT_EQ(m.Uri.value_or(""), r.value("Uri", std::string()));
            EXPECT_EQ(m.OriginalImage.value_or(""), r.value("OriginalImage", std::string()));
            EXPECT_EQ(m.filterName.value_or(""), r.value("filterName", std::string()));
            EXPECT_DOUBLE_EQ(m.ImagePinch, r.value("ImagePinch", 0.0));
            EXPECT_DOUBLE_EQ(m.ImageScale, r.value("ImageScale", 0.0));
            EXPECT_DOUBLE_EQ(m.CenterX, r.value("CenterX", 0.0));
            EXPECT_DOUBLE_EQ(m.CenterY, r.value("CenterY", 0.0));
            const Json items = r.contains("MediaItems") ? r["MediaItems"] : Json::array();
            ASSERT_EQ(m.MediaItems.size(), items.size());
            for (size_t k = 0; k < items.size(); ++k) {
                EXPECT_EQ(m.MediaItems[k]->ID, items[k].value("ID", int64_t(-1)));
                EXPECT_EQ(m.MediaItems[k]->Uri.value_or(""), items[k].value("Uri", std::string()));
                EXPECT_EQ(m.MediaItems[k]->OriginalImage.value_or(""), items[k].value("OriginalImage", std::string()));
            }
        }
    }

    orchid::OrchidLocal server;
    int64_t userID = 0;
    std::shared_ptr<RecordingEditor> editor;
};

// A stored work's page shown in a canvas in a window of the headless host.
// The editor stand-in that also stores the work at every Save report, as the editor does.
struct StoringEditor : RecordingEditor {
    std::shared_ptr<RZPublishModel> work;
    void editmainViewSavePage(const std::shared_ptr<RZEditMainView>& c, const std::shared_ptr<RZPublishPageModel>& page, int64_t index) override
    {
        RecordingEditor::editmainViewSavePage(c, page, index);
        if (work) {
            EXPECT_TRUE(RZSqliteTool::savePublish(*work));
        }
    }
};

class WindowedPictureTest : public PictureTest {
protected:
    void SetUp() override
    {
        PictureTest::SetUp();
        host = std::make_unique<HeadlessHost>(HostOptions { CGSizeMake(375, 667), 2, false, false });
        window = UIWindow::create(CGRectMake(0, 0, 375, 667));
        window->setBackgroundColor(UIColor::whiteColor());
        window->makeKeyAndVisible();
        storing = std::make_shared<StoringEditor>();
    }
    void TearDown() override
    {
        canvas.reset();
        window.reset();
        host.reset();
        PictureTest::TearDown();
    }
    // The stored work with `medias` on its first page, shown in a canvas in the window.
    std::shared_ptr<RZEditImageView> open(const Json& medias)
    {
        openPage(medias);
        return !canvas || canvas->imageItems.empty() ? nullptr : std::dynamic_pointer_cast<RZEditImageView>(canvas->imageItems[0]);
    }
    std::shared_ptr<RZEditMainView> openPage(const Json& medias)
    {
        if (canvas)
            canvas->removeFromSuperview();
        work = storedWork(medias);
        if (!work)
            return nullptr;
        storing->work = work;
        canvas = makeCanvas(canvasFrame(), storing, 0, work->Pages[0], work->ID, 1);
        canvas->setCenter(CGPointMake(187.5, 333.5));
        window->addSubview(canvas);
        host->advance(0.1);
        return canvas;
    }
    // The page is synced; then both sides hold the same media and every stored upload is the
    // file that was written for it.
    void syncAndCompare(const std::map<std::string, std::string>& expectedUploads)
    {
        std::map<std::string, std::string> uploads;
        ASSERT_TRUE(syncPage(*work, 0, &uploads));
        expectSameMedia(work->ID, 0);
        for (const auto& [url, bytes] : uploads) {
            EXPECT_EQ(server.uploadedObject(url), bytes) << url;
        }
        std::vector<std::string> sent, expected;
        for (const auto& [url, bytes] : uploads)
            sent.push_back(bytes);
        for (const auto& [path, bytes] : expectedUploads)
            expected.push_back(bytes);
        std::sort(sent.begin(), sent.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sent, expected) << "the uploads are the framed files written";
        for (const auto& m : work->Pages[0]->Medias)
            EXPECT_FALSE(m->countImagePath);
    }
    // The framed file of every media that has one, by path.
    std::map<std::string, std::string> framedFiles() const
    {
        std::map<std::string, std::string> out;
        for (const auto& m : work->Pages[0]->Medias)
            if (m->countImagePath)
                out[*m->countImagePath] = NSData::dataWithContentsOfFile(*m->countImagePath).value_or("");
        return out;
    }
    uint32_t screenPixel(CGPoint p)
    {
        auto screen = host->renderScreen();
        return screen->pixelAt(size_t(p.x * 2), size_t(p.y * 2));
    }

    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<StoringEditor> storing;
    std::shared_ptr<RZPublishModel> work;
    std::shared_ptr<RZEditMainView> canvas;
};

} // namespace picture_test
