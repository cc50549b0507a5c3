#include "AppFixture.h"

#include <Foundation/NSBundle.h>

namespace {

using LaunchTest = AppFixture;

// Compared as a whole, so an added, dropped or moved step fails the test. The signed-in launch is
// derived from this list by position, so a change to the first four entries also affects the
// insertion index there.
const std::vector<std::string> kSignedOutLaunch = {
    "push.start", "push.badgeClear.off", "push.autoAlert.off", "notifications.register",
    "window", "rootScreenRule", "statusBar.light", "wechat.register", "analytics.version", "sharedClient",
    "analytics.start", "feedback.appKey", "onlineConfig", "qq.signIn", "weibo.register",
};

} // namespace

TEST_F(LaunchTest, LaunchRunsItsStepsInOrder)
{
    launchToTabBar();
    EXPECT_EQ(delegate->launchSteps(), kSignedOutLaunch);

    // What each step left behind.
    const std::string key = RZAppKeys::umengAppKey();
    // Stops the test before calls()[0] is read from a list that is too short. The steps
    // push.start, push.badgeClear.off and push.autoAlert.off account for the three calls.
    ASSERT_GE(UMPush::calls().size(), 3u);
    EXPECT_EQ(UMPush::calls()[0].kind, "start");
    EXPECT_EQ(UMPush::calls()[0].value, key);
    EXPECT_FALSE(UMPush::badgeClear());
    EXPECT_FALSE(UMPush::autoAlert());
    EXPECT_TRUE(app->isRegisteredForRemoteNotifications());
    // Two different values are meant here: the style the app set for itself during launch, and the
    // style in force once the front screen has its say.
    EXPECT_EQ(app->applicationStatusBarStyle(), UIStatusBarStyleLightContent);
    EXPECT_EQ(app->statusBarStyle(), UIStatusBarStyleDefault) << "the light placeholder screens ask for dark ink";
    ASSERT_TRUE(delegate->window);
    EXPECT_TRUE(delegate->window->isKeyWindow());
    EXPECT_FALSE(delegate->window->isHidden());
    EXPECT_EQ(WXApi::registeredAppId(), RZAppKeys::weChatAppId());
    EXPECT_EQ(QQApiInterface::registeredAppId(), RZAppKeys::qqAppId());
    EXPECT_EQ(WeiboSDK::registeredAppKey(), RZAppKeys::weiboAppKey());
    EXPECT_EQ(UMFeedback::appKey(), key);
    // Keeps just the three kinds of call that launch makes in a fixed order, so other recorded
    // analytics events cannot disturb the comparison. The onlineConfig call carries no name, hence
    // the bare colon at its end.
    std::vector<std::string> analytics;
    for (const auto& c : UMAnalytics::calls())
        if (c.kind == "version" || c.kind == "start" || c.kind == "onlineConfig")
            analytics.push_back(c.kind + ":" + c.name);
    EXPECT_EQ(analytics, (std::vector<std::string> { "version:" + NSBundle::mainBundle()->shortVersion(), "start:" + key, "onlineConfig:" }));
    EXPECT_TRUE(tabBar());
}

TEST_F(LaunchTest, SignedInLaunchRefreshesTheUploadSignatureBeforeTheWindow)
{
    signIn();
    launchToTabBar();
    auto steps = delegate->launchSteps();
    auto expected = kSignedOutLaunch;
    // Index 4 lies behind the four push and notification steps and directly before "window", so
    // the signature is requested before any screen exists.
    expected.insert(expected.begin() + 4, "uploadSignature");
    EXPECT_EQ(steps, expected);
}

TEST_F(LaunchTest, TheKeysComeFromTheConfigurationAndTheEditionPicksTheUmengKey)
{
    const Json& config = RZAppKeys::configuration();
    EXPECT_EQ(RZAppKeys::weiboAppSecret(), config["Weibo"]["AppSecret"]);
    EXPECT_EQ(RZAppKeys::umengAppKey(), config["Umeng"]["AppKey"]);
    // Works on a copy and changes one entry, the enterprise bundle identifier, to that of the
    // running app. The match alone must switch the key from AppKey to EnterpriseAppKey.
    Json enterprise = config;
    enterprise["Umeng"]["EnterpriseBundleIdentifier"] = NSBundle::mainBundle()->bundleIdentifier();
    RZAppKeys::setConfiguration(enterprise);
    EXPECT_EQ(RZAppKeys::umengAppKey(), config["Umeng"]["EnterpriseAppKey"]);
}

TEST_F(LaunchTest, OnboardingOnTheFirstLaunchOnly)
{
    // Uses launch() and not launchToTabBar(), since the onboarding screen itself is wanted. The
    // NewFeature date is already stored while that screen is showing, before start() is pressed,
    // and it is what differs for the second launch below.
    launch();
    EXPECT_EQ(frontName(), "RZNewfeatureController");
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->dateForKey("NewFeature"));
    EXPECT_FALSE(tabBar());
    // Its start button builds the tab bar root.
    auto onboarding = std::dynamic_pointer_cast<RZNewfeatureController>(front());
    ASSERT_TRUE(onboarding);
    onboarding->start();
    auto nav = std::dynamic_pointer_cast<RZNavigationController>(root());
    ASSERT_TRUE(nav);
    EXPECT_TRUE(std::dynamic_pointer_cast<RZTabBarController>(nav->selfTopController()));
    // Root and top being the same controller means the tab bar replaced the onboarding and was not
    // pushed over it.
    EXPECT_EQ(nav->selfRootController(), nav->selfTopController());

    launch();
    nav = std::dynamic_pointer_cast<RZNavigationController>(root());
    ASSERT_TRUE(nav) << "the second launch goes straight to the tab bar";
    auto tab = tabBar();
    ASSERT_TRUE(tab);
    ASSERT_EQ(tab->controllers().size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<RZHomePageController>(tab->controllers()[0]->selfRootController())) << "the Home tab";
    EXPECT_EQ(tab->controllers()[1]->selfRootController(), tab->profileController());
    EXPECT_EQ(tab->selectedIndex(), 0);
}

TEST_F(LaunchTest, ExpiredSignInIsGoneBeforeTheFirstScreen)
{
    signIn();
    // 604700 s is seven days (7 * 86400 = 604800) less 100 s, the youngest age that counts as
    // expired. The stamp is written after signIn() so that the sign-in cannot overwrite it.
    NSUserDefaults::standardUserDefaults()->setDate(NSDate::date().dateByAddingTimeInterval(-604700), "oldLoginDate");
    launchToTabBar();
    EXPECT_EQ(RZUserInfoModel::takeUserToken(), nullptr);
    EXPECT_FALSE(RZUserInfoModel::shareUserinfoModel()->isSignedIn());
}

TEST_F(LaunchTest, LaunchNotificationGoesToFeedbackAndPush)
{
    Json note = { { "aps", { { "alert", "新回复" } } }, { "type", "2" } };
    launchToTabBar(Json { { UIApplicationLaunchOptionsRemoteNotificationKey, note } });
    auto& steps = delegate->launchSteps();
    EXPECT_NE(std::find(steps.begin(), steps.end(), "launchNotification"), steps.end());
    ASSERT_EQ(UMFeedback::sharedInstance()->receivedNotifications().size(), 1u);
    bool clicked = false;
    // Launch makes other push calls too, so the whole list is searched for a click report with
    // exactly this payload.
    for (const auto& c : UMPush::calls())
        clicked = clicked || (c.kind == "clickReport" && c.payload == note);
    EXPECT_TRUE(clicked);
}

TEST_F(LaunchTest, ForcedUpdateFromTheOnlineConfigurationKeepsComingBack)
{
    UMAnalytics::setOnlineConfig({ { "ForceUpdateVersion", "99.0" }, { "ForceUpdateUrl", "https://folio.example/download" } });
    launchToTabBar();
    auto alerts = RZAlert::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].tag, 10000);
    // Answering with button 0 opens the download address and the alert is shown again, so the
    // count stays at one instead of falling to zero.
    ASSERT_TRUE(RZAlert::dismissTop(0));
    ASSERT_FALSE(app->openedURLs().empty());
    EXPECT_EQ(app->openedURLs().back(), "https://folio.example/download");
    EXPECT_EQ(RZAlert::visibleAlerts().size(), 1u) << "the old version cannot be used";

    // The forced alert is still up from the first half and would otherwise be counted in the
    // second.
    RZAlert::reset();
    UMAnalytics::setOnlineConfig({ { "ForceUpdateVersion", "1.0" } });
    launchToTabBar();
    EXPECT_TRUE(RZAlert::visibleAlerts().empty()) << "a newer app is not stopped";
}

TEST_F(LaunchTest, ActivationRunsTheStartCallAndFetchesMessages)
{
    int64_t me = signIn();
    server.queueMessages(me, Json::array({ { { "Commenter", { { "Id", 9 }, { "Nickname", "小明" } } },
        { "Comment", { { "Content", "好看" }, { "Type", 1 }, { "CreateAt", "2015-07-01T11:00:00" } } }, { "Work", { { "Id", 3 } } } } }));
    server.setMessageBox({ { "Title", "公告" }, { "Message", "周末维护" } });
    // Drops the requests made by signing in, so the waits below can be met only by what the launch
    // sends.
    server.clearRequests();
    launchToTabBar();
    // The start call and the message fetch finish independently, so the wait needs both the
    // request and the flag.
    ASSERT_TRUE(settle([&] { return !server.requestsTo("/boot/start").empty() && RZUserInfoModel::shareUserinfoModel()->haveNewMessage.get(); }));
    EXPECT_FALSE(server.requestsTo("/api/Comment").empty());
    EXPECT_EQ(RZSqliteTool::cacheMessage().size(), 1u);
    EXPECT_TRUE(RZUserInfoModel::takeUserToken()->haveNewMessage.get());
    // The result of the wait is ignored on purpose: the check on the next line reports a dot that
    // never appears.
    settle([&] { return tabBar() && tabBar()->isRedDotShown(); }, 1);
    EXPECT_TRUE(tabBar()->isRedDotShown());
    ASSERT_TRUE(settle([&] { return !RZAlert::visibleAlerts().empty(); }));
    EXPECT_EQ(RZAlert::visibleAlerts()[0].tag, 10001);
    EXPECT_EQ(RZAlert::visibleAlerts()[0].title.value_or(""), "公告");

    // Every activation does it again.
    server.clearRequests();
    app->hostResignActive();
    app->hostBecomeActive();
    EXPECT_TRUE(settle([&] { return !server.requestsTo("/boot/start").empty() && !server.requestsTo("/api/Comment").empty(); }));
}
