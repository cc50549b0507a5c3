#pragma once
// The comments and report screens in the whole app on the headless host against the stand-in: the
// demo user signed in, a work of theirs on the stand-in with comments by other users, and the
// screens opened as the player opens them (the comments pushed on the Home tab's stack, the report
// presented in its own navigation stack).
#include "Classes/AppShell/AppFixture.h"

#include <CoreGraphics/CGImage.h>
#include <HUD/HUDView.h>
#include <Refresh/RefreshControl.h>
#include <UIKit/UITabBar.h>
#include <Main/Model/RZTotal.h>
#include <Main/Model/RZWorkList.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <Relationship/Controller/RZCommentController.h>
#include <Relationship/Controller/RZReportController.h>
#include <Relationship/Model/RZComment.h>
#include <UIKit/UIKeyboard.h>
#include <UIKit/UITabBarController.h>

#include <cmath>

class CommentsFixture : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        UIKeyboard::reset();
    }
    void TearDown() override
    {
        UIActionSheet::dismissAll();
        UIKeyboard::reset();
        AppFixture::TearDown();
    }

    // Signs the demo user in and makes a work of theirs on the stand-in; its list entry as the
    // player holds it (author, counters, time text).
    std::shared_ptr<RZWorkList> signedInWork(const std::string& title = "海边的一天")
    {
        launchToTabBar();
        me = signIn();
        if (auto record = RZUserInfoModel::takeUserToken()) {
            record->nickname = "folio";
            record->headimgurl = server.storePicture("me.png", pictureBytes(40, 40, 0xFF3060C0));
            RZUserInfoModel::archiveUserModel(record);
        }
        Json answer;
        bool done = false;
        RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + "/WorkV2/Create", Json { { "Title", title }, { "Desc", "一段描述" }, { "themeId", 1 } },
            [&](const Json& a) { answer = a; done = true; }, [&](const RZFailure&) { done = true; });
        EXPECT_TRUE(settle([&] { return done; }));
        auto entry = std::make_shared<RZWorkList>();
        entry->ID = JSON::integerOr(answer.value("data", Json::object()), "ID", 0);
        EXPECT_GT(entry->ID, 0) << answer.dump();
        entry->Title = title;
        entry->creatat = "3小时前";
        entry->Thumbnail = server.storePicture("cover.png", pictureBytes(110, 110, 0xFF20A060));
        entry->User = std::make_shared<RZUser>();
        entry->User->Id = me;
        entry->User->Nickname = "folio";
        entry->Total = std::make_shared<RZTotal>();
        return entry;
    }

    // Another user of the stand-in.
    int64_t otherUser(const std::string& name) { return server.addUser(name, "secret123", name); }

    // The comments screen pushed as the player pushes it, once its first page has landed.
    std::shared_ptr<RZCommentController> openComments(const std::shared_ptr<RZWorkList>& entry)
    {
        homeStack()->pushViewController(commentsFor(entry), true);
        advance(0.5);
        EXPECT_TRUE(settle([&] { return !screen->refreshHeader()->isRefreshing(); }));
        advance(0.5);
        return screen;
    }
    std::shared_ptr<RZCommentController> commentsFor(const std::shared_ptr<RZWorkList>& entry)
    {
        screen = RZCommentController::create();
        screen->setHidesBottomBarWhenPushed(true);
        screen->setWorkId(entry->ID);
        screen->setUserId(entry->User ? entry->User->Id : 0);
        screen->setIsLike(entry->Total && entry->Total->IsLike);
        screen->setList(entry);
        return screen;
    }
    std::shared_ptr<UINavigationController> homeStack() const
    {
        return std::dynamic_pointer_cast<UINavigationController>(tabBar()->viewControllers().at(0));
    }
    // The report screen presented as the player's more menu presents it.
    std::shared_ptr<RZReportController> openReport(int64_t workID)
    {
        report = RZReportController::create();
        report->setWorkID(workID);
        tabBar()->presentViewController(RZNavigationController::initWithRootViewController(report), true);
        advance(1);
        return report;
    }

    // Waits for the stand-in to have answered `count` calls to `route` and for the answers to land.
    bool answered(const std::string& route, size_t count)
    {
        if (!server.waitForRequests(route, count))
            return false;
        runUntil([] { return false; }, 0.1);
        return true;
    }

    // The texts of the HUDs showing anywhere.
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
    bool spinnerOn(const std::shared_ptr<UIView>& view)
    {
        for (const auto& hud : HUDView::allHUDsForView(view))
            if (hud->isShowing())
                return true;
        return false;
    }

    // The rows on screen in order, with their records.
    std::vector<std::shared_ptr<RZCommentCell>> rows()
    {
        std::vector<std::shared_ptr<RZCommentCell>> out;
        for (long r = 0; r < screen->tableView->numberOfRowsInSection(0); ++r)
            if (auto cell = std::dynamic_pointer_cast<RZCommentCell>(screen->tableView->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(r, 0))))
                out.push_back(cell);
        return out;
    }
    std::vector<std::string> shownContents() const
    {
        std::vector<std::string> out;
        for (const auto& c : screen->comments)
            out.push_back(c->Content.value_or(""));
        return out;
    }
    // The stand-in's stored comments of a work.
    Json storedComments(int64_t workID) const
    {
        Json out = Json::array();
        for (const auto& c : server.state().value("comments", Json::array()))
            if (JSON::integerOr(c, "RelateId", 0) == workID)
                out.push_back(c);
        return out;
    }

    // A picture of two bands as PNG bytes.
    static std::string pictureBytes(size_t w, size_t h, uint32_t colour)
    {
        auto image = CGImage::create(w, h, true);
        for (size_t y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(image->mutableData() + y * image->bytesPerRow());
            for (size_t x = 0; x < w; ++x)
                row[x] = colour;
        }
        return CGImageEncodePNG(image);
    }
    // The screen's colour at a point, 0xRRGGBB.
    uint32_t screenAt(double x, double y)
    {
        auto picture = host->renderScreen();
        return picture->pixelAt(size_t(std::lround(x * 2)), size_t(std::lround(y * 2))) & 0xffffff;
    }
    static int distance(uint32_t a, uint32_t b)
    {
        int d = 0;
        for (int s = 0; s <= 16; s += 8)
            d = std::max(d, std::abs(int((a >> s) & 0xff) - int((b >> s) & 0xff)));
        return d;
    }

    int64_t me = 0;
    std::shared_ptr<RZCommentController> screen;
    std::shared_ptr<RZReportController> report;
};
