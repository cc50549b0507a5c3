#include "SettingsFixture.h"

#include <Foundation/NSUserDefaults.h>
#include <Main/Model/RZFollowWork.h>
#include <Main/Tools/WBAccent.h>
#include <Preview/RZPreviewBridge.h>
#include <Relationship/Controller/RZHomePageController.h>
#include <UIKit/NSHTTPCookie.h>
#include <UIKit/NSHTTPCookieStorage.h>

namespace {

class SettingsSignOutTest : public SettingsFixture {
protected:
    // What the signed-in user leaves on the device: the Weibo token file, both lists, the service
    // pages' cookie, the notices dot, the Home feed; the push alias is the sign-in's own.
    void leaveTraces()
    {
        WBAccent::accentWithDictionary({ { "access_token", "wb" }, { "uid", "1" } });
        ASSERT_TRUE(RZSqliteTool::saveWorkList({ { "ID", 5 }, { "Title", "published" } }));
        ASSERT_TRUE(RZSqliteTool::saveTrashList({ { "ID", 6 }, { "Title", "draft" } }));
        RZPreviewBridge::setTokenCookie(NSURL::URLWithString(RZServiceConfig::mainBase() + "/page/5"));
        ASSERT_TRUE(tokenCookie());
        NSUserDefaults::standardUserDefaults()->setString("1", "haveNewsystemMessage");
        auto feed = homePage()->works();
        feed->push_back(std::make_shared<RZFollowWork>());
        token = RZUserInfoModel::takeUserToken()->usr_token.value_or("");
        ASSERT_FALSE(token.empty());
        ASSERT_TRUE(aliasRegistered()) << "the sign-in registered the push alias";
    }
    std::shared_ptr<RZHomePageController> homePage() const
    {
        return std::dynamic_pointer_cast<RZHomePageController>(tabBar()->controllers().front()->selfRootController());
    }
    static std::shared_ptr<NSHTTPCookie> tokenCookie()
    {
        for (const auto& c : NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookies())
            if (c->name() == "_token")
                return c;
        return nullptr;
    }
    bool aliasRegistered() const
    {
        for (const auto& [alias, type] : UMPush::aliases())
            if (alias == token && type == "WEIXIN")
                return true;
        return false;
    }
    // Everything a sign-out removes is gone; the app shows Home with an empty feed and no alert.
    void expectSignedOut()
    {
        EXPECT_FALSE(exists(RZUserInfoModel::archivePath()));
        EXPECT_FALSE(exists(WBAccent::archivePath()));
        EXPECT_EQ(RZUserInfoModel::takeUserToken(), nullptr);
        EXPECT_FALSE(RZUserInfoModel::shareUserinfoModel()->usr_token);
        RZSqliteTool::setSignedInUserID(me);
        EXPECT_TRUE(RZSqliteTool::cacheWorkLists().empty());
        EXPECT_TRUE(RZSqliteTool::cacheTrashLists().empty());
        RZSqliteTool::setSignedInUserID(0);
        EXPECT_FALSE(aliasRegistered()) << "the next user gets none of these pushes";
        EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("haveNewsystemMessage").value_or(""), "0");
        EXPECT_FALSE(tokenCookie());
        EXPECT_TRUE(homePage()->works()->empty());
        EXPECT_EQ(tabBar()->selectedIndex(), 0);
        EXPECT_EQ(profileStack->viewControllers().size(), 1u);
        EXPECT_EQ(tabBar()->controllers()[0]->viewControllers().size(), 1u);
        EXPECT_TRUE(RZAlert::visibleAlerts().empty()) << "no expiry alert";
        EXPECT_FALSE(RZChangeVCsTool::isShowingExpiryAlert());
        EXPECT_FALSE(toastShows("注销中"));
    }

    std::string token;
};

} // namespace

TEST_F(SettingsSignOutTest, SignOutTellsTheServiceAndHalfASecondLaterForgetsTheUser)
{
    openSettings();
    leaveTraces();
    ASSERT_TRUE(host->tap(settings->quitButton));
    EXPECT_TRUE(toastShows("注销中"));
    ASSERT_TRUE(server.waitForRequests("/api/User/LogOut", 1));
    ASSERT_TRUE(settle([&] { return server.state()["tokens"].is_object() && !server.state()["tokens"].contains(token); }))
        << "the service ended the token";
    runUntil([] { return false; }, 0.1); // its answer lands
    advance(0.45);
    EXPECT_TRUE(exists(RZUserInfoModel::archivePath())) << "not before half a second";
    EXPECT_TRUE(aliasRegistered());
    advance(0.1);
    advance(1);
    expectSignedOut();
}

TEST_F(SettingsSignOutTest, SignOutWithoutTheServiceStillSignsOut)
{
    openSettings();
    leaveTraces();
    server.failNext("/api/User/LogOut", orchid::Fault::drop());
    ASSERT_TRUE(host->tap(settings->quitButton));
    advance(0.6);
    advance(1);
    expectSignedOut();
}

// The service has already ended the token: its 401s to the sign-out and to calls still on their
// way land before and after the local sign-out, and none of them tells the user the account was
// signed in elsewhere.
TEST_F(SettingsSignOutTest, LateExpiryAnswersAfterTheSignOutShowNothing)
{
    openSettings();
    leaveTraces();
    server.revokeTokens(me);
    server.failNext("/api/User/Summary", orchid::Fault::delay(700));
    int failures = 0;
    RZNetWorkTool::loadUserInfoWithFollowID(0, nullptr, [&](const RZFailure& f) { failures += f.code() == 401; });
    ASSERT_TRUE(host->tap(settings->quitButton));
    ASSERT_TRUE(server.waitForRequests("/api/User/LogOut", 1));
    runUntil([] { return false; }, 0.2); // the sign-out's 401 lands before the local sign-out
    EXPECT_TRUE(RZAlert::visibleAlerts().empty());
    advance(0.6);
    ASSERT_TRUE(settle([&] { return failures == 1; })) << "the call in flight answers 401 after it";
    advance(1);
    expectSignedOut();
}

// Before any sign-out, an ended sign-in still shows the alert.
TEST_F(SettingsSignOutTest, AnExpiryOfTheCurrentSignInStillShowsTheAlert)
{
    openSettings();
    server.revokeTokens(me);
    bool failed = false;
    RZNetWorkTool::loadUserInfoWithFollowID(0, nullptr, [&](const RZFailure&) { failed = true; });
    ASSERT_TRUE(settle([&] { return failed; }));
    ASSERT_EQ(RZAlert::visibleAlerts().size(), 1u);
    EXPECT_EQ(RZAlert::visibleAlerts()[0].tag, 10);
    // Its dismissal is a sign-out too: the alias and the notices dot go with it.
    token = RZUserInfoModel::takeUserToken()->usr_token.value_or("");
    NSUserDefaults::standardUserDefaults()->setString("1", "haveNewsystemMessage");
    ASSERT_TRUE(RZAlert::dismissTop(0));
    advance(1);
    EXPECT_FALSE(aliasRegistered());
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("haveNewsystemMessage").value_or(""), "0");
}

// The seven-day expiry at launch forgets the user as a sign-out does.
TEST_F(SettingsSignOutTest, TheSignInExpiryForgetsTheAliasAndTheNoticesDotToo)
{
    openSettings();
    token = RZUserInfoModel::takeUserToken()->usr_token.value_or("");
    ASSERT_TRUE(aliasRegistered());
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setString("1", "haveNewsystemMessage");
    defaults->setDate(NSDate::dateWithTimeIntervalSince1970(NSDate::date().timeIntervalSince1970 - RZChangeVCsTool::signInLifetime - 1), "oldLoginDate");
    EXPECT_TRUE(RZChangeVCsTool::signInExpiryStep());
    EXPECT_EQ(RZUserInfoModel::takeUserToken(), nullptr);
    EXPECT_FALSE(aliasRegistered());
    EXPECT_EQ(defaults->stringForKey("haveNewsystemMessage").value_or(""), "0");
}
