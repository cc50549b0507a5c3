#pragma once
// The share page and its targets on the headless host against the stand-in: a signed-in demo user
// with a work the stand-in knows and its draft entry in the per-user database, Weibo's web side
// pointed at the stand-in, the social apps' stand-ins reset, and helpers to read toasts and the
// pictures WeChat was handed.
#include "Classes/AppShell/AppFixture.h"

#include <CoreGraphics/CGImage.h>
#include <Foundation/Log.h>
#include <Foundation/NSData.h>
#include <HUD/HUDView.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Main/Model/RZWorkList.h>
#include <Main/Other/RZAppKeys.h>
#include <Main/Other/RZLastWindow.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <SDK/QQ/QQApiInterface.h>
#include <SDK/WeChat/WXApi.h>
#include <SDK/Weibo/WeiboSDK.h>
#include <Main/Tools/WBAccent.h>
#include <Main/View/RZImageView.h>
#include <Share/Controller/RZShareMessageEditController.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>

#include <Foundation/Dispatch.h>
#include <Foundation/RunLoop.h>

#include <atomic>
#include <mutex>
#include <thread>

class ShareFixture : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        WXApi::reset();
        QQApiInterface::reset();
        WeiboSDK::reset();
        Json config = RZAppKeys::configuration();
        config["Weibo"]["APIBase"] = server.baseURL() + "/weibo";
        RZAppKeys::setConfiguration(config);
        Log::setSink([this](LogLevel, const std::string& line) {
            std::lock_guard lock(logMutex);
            logLines.push_back(line);
        });
    }
    void TearDown() override
    {
        // The blurred backdrops finish on the main queue: keep it running until the workers are done.
        std::atomic<bool> idle { false };
        std::thread waiter([&] {
            dispatch_wait_idle_workers();
            idle = true;
            RunLoop::main().post([] {});
        });
        runUntil([&] { return idle.load(); }, 20);
        waiter.join();
        Log::toStandardError();
        RZAppKeys::setConfiguration(nullptr);
        WXApi::reset();
        QQApiInterface::reset();
        WeiboSDK::reset();
        AppFixture::TearDown();
    }

    // A real picture: w x h pixels of two bands, as PNG bytes.
    static std::string pictureBytes(size_t w, size_t h, uint32_t top = 0xFF2080E0, uint32_t bottom = 0xFFE0A020)
    {
        auto image = CGImage::create(w, h, true);
        for (size_t y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(image->mutableData() + y * image->bytesPerRow());
            for (size_t x = 0; x < w; ++x)
                row[x] = y < h / 2 ? top : bottom;
        }
        return CGImageEncodePNG(image);
    }

    // Signs the demo user in unless signed in and makes a work titled `title` on the stand-in: its ID.
    int64_t serviceCreate(const std::string& title)
    {
        if (!RZUserInfoModel::takeUserToken() || !RZUserInfoModel::takeUserToken()->isSignedIn())
            signIn();
        Json answer;
        bool done = false;
        RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + "/WorkV2/Create", Json { { "Title", title }, { "Desc", "一段描述" }, { "themeId", 1 } },
            [&](const Json& a) { answer = a; done = true; }, [&](const RZFailure&) { done = true; });
        EXPECT_TRUE(settle([&] { return done; }));
        const int64_t id = JSON::integerOr(answer.value("data", Json::object()), "ID", 0);
        EXPECT_GT(id, 0) << answer.dump();
        return id;
    }

    // Signs the demo user in, makes a work on the stand-in and keeps its draft entry in the store.
    std::shared_ptr<RZWorkList> draftWork(const std::string& title, int64_t visibility = 1)
    {
        launchToTabBar();
        auto entry = std::make_shared<RZWorkList>();
        entry->ID = serviceCreate(title);
        entry->Guid = "work-" + std::to_string(entry->ID);
        entry->Title = title;
        entry->Description = "一段描述";
        entry->Public = visibility;
        entry->Uri = server.baseURL() + "/main/" + std::to_string(entry->ID);
        entry->Thumbnail = server.storePicture("cover.png", pictureBytes(300, 200));
        EXPECT_TRUE(RZSqliteTool::saveTrashList(NSObjectDictAndModel::toDictionary(*entry)));
        return entry;
    }

    // Opens the share page as the preview's "完成" does: presented, without animation, over a
    // screen pushed on the tab bar's stack.
    std::shared_ptr<RZShareMessageEditController> openSharePage(const std::shared_ptr<RZWorkList>& entry)
    {
        auto nav = tabBar()->navigationController();
        opener = UIViewController::create();
        opener->setTitle(std::string("预览"));
        nav->pushViewController(opener, false);
        advance(0.5);
        auto page = RZShareMessageEditController::init();
        page->setList(entry);
        page->setPrecentVc(opener);
        page->setShareBackBlock([this] { ++shareBacks; });
        opener->presentViewController(RZNavigationController::initWithRootViewController(page), false);
        advance(1);
        return page;
    }

    // The texts of the HUDs showing anywhere on screen (on a window or on a screen's view).
    std::vector<std::string> toasts()
    {
        std::vector<std::string> out;
        for (const auto& hud : host->findAllByClass<HUDView>())
            if (hud->isShowing())
                out.push_back(hud->labelText().value_or(""));
        return out;
    }
    bool toastShows(const std::string& text)
    {
        auto all = toasts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    std::vector<std::string> logs()
    {
        std::lock_guard lock(logMutex);
        return logLines;
    }
    bool presented(const std::shared_ptr<UIViewController>& page) const { return page->presentingViewController() != nullptr; }

    std::shared_ptr<UIViewController> opener;
    int shareBacks = 0;
    std::mutex logMutex;
    std::vector<std::string> logLines;
};
