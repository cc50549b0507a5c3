#pragma once
// The work player on the headless host against the stand-in seeded with the demo data: the demo
// account signed in (or not), the three published works of the users it follows fetched from the
// feed as the home feed lists them, and the player opened on them as an opener does (`setWorks`,
// `setIndex` 1, `setCouldBack` YES, pushed on the Home tab's stack).
#include "Classes/Share/ShareFixture.h"
#include "support/QRCodeReader.h"

#include <DemoService.h>
#include <Main/Controller/RZNavigationController.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Relationship/Controller/RZFollowingWorksController.h>
#include <UIKit/ScriptableWebEngine.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWebView.h>
#include <WebImage/ImageManager.h>


class PlayerFixture : public ShareFixture {
protected:
    void SetUp() override
    {
        ShareFixture::SetUp();
        ASSERT_TRUE(DemoService::start(server));
        WXApi::registerApp(RZAppKeys::weChatAppId());
        WXApi::setInstalled(true);
    }
    void TearDown() override
    {
        player.reset();
        ShareFixture::TearDown();
    }

    int64_t userID(const std::string& username) const
    {
        Json users = server.state()["users"];
        for (auto it = users.begin(); it != users.end(); ++it)
            if (it.value().value("Username", "") == username)
                return std::stoll(it.key());
        return 0;
    }

    // Signs a demo account in through the account road.
    void signInAs(const std::string& name, const std::string& password)
    {
        bool done = false;
        RZNetWorkTool::OrchidLoginWithUserName(name, password, [&](int64_t, const Json&) { done = true; });
        ASSERT_TRUE(settle([&] { return done; }));
        auto record = RZUserInfoModel::takeUserToken();
        ASSERT_TRUE(record && record->isSignedIn());
        record->ID = userID(name);
        record->headimgurl = server.baseURL() + "/img/demo/spring-1.jpg";
        RZUserInfoModel::archiveUserModel(record);
    }
    void signInDemo() { signInAs(DemoService::demoAccount().username, DemoService::demoAccount().password); }

    // The demo account's following feed as the home feed reads it, kept to the demo data's three
    // published works of the users it follows (the discover demo adds more), in feed order.
    std::vector<std::shared_ptr<RZFollowWork>> feed()
    {
        std::vector<std::shared_ptr<RZFollowWork>> kept;
        std::optional<std::string> lastId;
        for (int page = 0; page < 20 && kept.size() < 3; ++page) {
            std::vector<std::shared_ptr<RZFollowWork>> items;
            bool done = false;
            Json query = Json::object();
            if (lastId)
                query["lastId"] = *lastId;
            RZNetWorkTool::rzGetWithURL(RZServiceConfig::socialBase() + "/api/dynamic/latest", query,
                [&](const Json& answer) {
                    items = NSObjectDictAndModel::modelArrayWithDictArray<RZFollowWork>(answer.value("data", Json::array())).value_or(items);
                    done = true;
                },
                [&](const RZFailure&) { done = true; });
            EXPECT_TRUE(settle([&] { return done; }));
            if (items.empty())
                break;
            for (const auto& item : items)
                if (item->Title == std::optional<std::string>("春天的西湖") || item->Title == std::optional<std::string>("我家的猫")
                    || item->Title == std::optional<std::string>("周末的早餐"))
                    kept.push_back(item);
            lastId = items.back()->Id;
        }
        return kept;
    }

    // Launches to the tab bar, signs the demo account in, reads the feed and, unless `signedIn`,
    // signs out again; then opens the player on the feed at position 1 and waits for its page.
    std::shared_ptr<RZFollowingWorksController> openPlayer(bool signedIn = true)
    {
        launchToTabBar();
        signInDemo();
        works = feed();
        EXPECT_EQ(works.size(), 3u);
        if (!signedIn)
            RZUserInfoModel::removeSignIn();
        player = RZFollowingWorksController::init();
        player->setWorks(works);
        player->setIsNew(true);
        player->setIndex(1);
        player->setCouldBack(true);
        home()->pushViewController(player, true);
        advance(0.6);
        EXPECT_TRUE(settle([&] { return pageLoaded(); }));
        return player;
    }

    std::shared_ptr<RZNavigationController> home() const { return tabBar()->controllers().front(); }
    std::shared_ptr<ScriptableWebEngine> engine() const
    {
        return player && player->folioWebView ? std::dynamic_pointer_cast<ScriptableWebEngine>(player->folioWebView->engine()) : nullptr;
    }
    bool pageLoaded() const
    {
        auto e = engine();
        return e && !e->links().empty() && !e->evaluatedScripts.empty();
    }
    // Clicks the page's link whose address begins with `prefix`.
    bool clickPageLink(const std::string& prefix)
    {
        auto e = engine();
        if (!e)
            return false;
        for (const auto& l : e->links())
            if (l.rfind(prefix, 0) == 0) {
                e->clickLink(l);
                return true;
            }
        ADD_FAILURE() << "no link " << prefix;
        return false;
    }
    std::string pageAddress(size_t i) const { return works[i]->url(RZServiceConfig::mainBase()); }

    // What a reader makes of a QR picture.
    static std::optional<std::string> readQRCode(const CGImageRef& image) { return folio_test::readQRCode(image); }

    // The pixel of the screen picture at a point (in points).
    static uint32_t pixelAt(const CGImageRef& screen, CGPoint p)
    {
        const double s = UIScreen::mainScreen()->scale();
        return screen->pixelAt(size_t(p.x * s), size_t(p.y * s));
    }
    static int red(uint32_t p) { return int((p >> 16) & 0xFF); }
    static int green(uint32_t p) { return int((p >> 8) & 0xFF); }
    static int blue(uint32_t p) { return int(p & 0xFF); }
    // The centre of a view on the screen.
    CGPoint centreOf(const std::shared_ptr<UIView>& v) const { return host->screenPointOf(v); }

    std::vector<std::shared_ptr<RZFollowWork>> works;
    std::shared_ptr<RZFollowingWorksController> player;
};
