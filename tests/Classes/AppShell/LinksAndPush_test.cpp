/*
 * Follows links and push notifications from the host app into the delegate and on to the screen or
 * store they should reach. A profile link becomes a pending user ID that is followed once the app
 * is active and someone is signed in; answers from the social apps are matched by scheme. Pushes
 * carry messages that are stored for the signed-in user and light the red dot, and they open the
 * message list only when the app was inactive on arrival. The tests therefore set the sign-in and
 * the active state before delivering anything.
 */
#include "AppFixture.h"

#include <Foundation/NSFileManager.h>
#include <Profile/Controller/RZProfileController.h>

namespace {

using LinksTest = AppFixture;

// Hands the app a link as if another app had opened it. Text that does not parse as a URL gives
// false without reaching the app, the same answer as a refused link.
bool open(const std::shared_ptr<UIApplication>& app, const std::string& url)
{
    auto u = NSURL::URLWithString(url);
    return u && app->hostOpenURL(u, std::string("com.example.other"));
}

} // namespace

TEST(ProfileLink, OnlyDigitsAreAUserID)
{
    struct Case {
        const char* url;
        std::optional<int64_t> id;
    } cases[] = {
        { "orchidfolio://user/123", 123 }, { "orchidfolio://profile/u/42", 42 }, { "orchidfolio://x/0042", 42 },
        { "orchidfolio://user/abc", std::nullopt }, { "orchidfolio://user/12a", std::nullopt }, { "orchidfolio://user/-5", std::nullopt },
        { "orchidfolio://user/0", std::nullopt }, { "orchidfolio://user/", std::nullopt }, { "orchidfolio://123", std::nullopt },
        { "orchidfolio://user/1%2F2", std::nullopt }, { "orchidfolio://user/99999999999999999999", std::nullopt },
        { "orchidfolio://user/1.5", std::nullopt }, { "http://folio.example/user/123", std::nullopt }, { "orchidfolio", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(RZAppDelegate::profileUserIDFromURL(c.url), c.id) << c.url;
}

TEST_F(LinksTest, ProfileLinkOpensTheProfileAfterSignInWhenNeeded)
{
    launchToTabBar();
    EXPECT_FALSE(open(app, "orchidfolio://user/abc"));
    // A refused link must leave nothing behind that a later sign-in or activation would follow.
    EXPECT_FALSE(delegate->pendingProfileUserID);

    EXPECT_TRUE(open(app, "orchidfolio://user/77"));
    advance(1);
    EXPECT_EQ(frontName(), "RZLoginController") << "the link needs a signed-in user";
    auto login = std::dynamic_pointer_cast<RZLoginController>(front());
    ASSERT_TRUE(login);
    // The sign-in record has to exist before the success block runs, because that block resumes
    // the waiting link.
    signIn();
    // As a finished sign-in ends: the stack goes, the success runs.
    login->navigationController()->dismissViewControllerAnimated(false, login->sucessBlock);
    advance(1);
    EXPECT_EQ(tabBar()->selectedIndex(), 1);
    EXPECT_EQ(frontName(), "RZProfileController");
    auto profile = std::dynamic_pointer_cast<RZProfileController>(front());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->type, 1);
    ASSERT_TRUE(profile->user);
    EXPECT_EQ(profile->user->Id, 77);

    // Signed in, arriving from another app: followed at activation.
    app->hostResignActive();
    EXPECT_TRUE(open(app, "orchidfolio://user/78"));
    // While the app is inactive the ID is only kept; becoming active follows it and clears it. The
    // fallback 0 cannot be mistaken for a real ID, as links with 0 are refused.
    EXPECT_EQ(delegate->pendingProfileUserID.value_or(0), 78);
    app->hostBecomeActive();
    advance(1);
    EXPECT_FALSE(delegate->pendingProfileUserID);
    auto linked = std::dynamic_pointer_cast<RZProfileController>(front());
    ASSERT_TRUE(linked);
    ASSERT_TRUE(linked->user);
    EXPECT_EQ(linked->user->Id, 78);
}

TEST_F(LinksTest, SocialAnswersOnlyWithTheAppsOwnSchemes)
{
    launchToTabBar();
    int weChatAnswers = 0;
    delegate->setBackBlock([&] { ++weChatAnswers; });
    // The schemes are built from the configured keys, so the cases stay right when the
    // configuration changes. The near misses show that the whole scheme is compared: one extra
    // letter after the WeChat ID is enough for a refusal. For Weibo the host must be "response" as
    // well.
    const std::string wx = RZAppKeys::weChatAppId(), qq = RZAppKeys::qqAppId(), wb = RZAppKeys::weiboAppKey();
    struct Case {
        std::string url;
        bool handled;
    } cases[] = {
        { wx + "://share?errCode=0", true },
        { "wx0000000000000000://share?errCode=0", false },
        { wx + "x://share?errCode=0", false },
        { "tencent" + qq + "://response?result=0", true },
        { "tencent1://response?result=0", false },
        { "wb" + wb + "://response?type=share&statusCode=0", true },
        { "wb1://response?type=share&statusCode=0", false },
        { "wb" + wb + "://elsewhere?type=share", false },
        { "ftp://example.com/x", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(open(app, c.url), c.handled) << c.url;
    EXPECT_EQ(weChatAnswers, 1) << "backBlock ran once, for the one WeChat answer";
    EXPECT_FALSE(delegate->backBlock) << "and was cleared";
    // Set again because the WeChat answer above used up the first block.
    delegate->setBackBlock([&] { ++weChatAnswers; });
    open(app, "tencent" + qq + "://response?result=0");
    EXPECT_TRUE(delegate->backBlock) << "a QQ answer leaves it";
}

TEST_F(LinksTest, PushStoresMessagesAndLightsTheDot)
{
    signIn();
    launchToTabBar();
    // The condition is never true, so this simply lets the launch's own work run for a while
    // before the push arrives.
    settle([] { return false; }, 0.3);
    Json payload = { { "msgType", 1 }, { "content-available", 1 }, { "msgBody", Json::array({
        { { "Commenter", { { "Id", 5 }, { "Nickname", "兰兰" } } }, { "Comment", { { "Content", "赞" }, { "Type", 1 }, { "CreateAt", "2015-07-01T10:00:00" } } }, { "Work", { { "Id", 2 } } } },
        { { "Commenter", { { "Id", 6 }, { "Nickname", "小明" } } }, { "Comment", { { "Content", "不错" }, { "Type", 2 }, { "CreateAt", "2015-07-01T10:05:00" } } }, { "Work", { { "Id", 2 } } } },
    }) } };
    // Stays empty until the completion handler is called, so a handler that is never called fails
    // the comparison too.
    std::optional<UIBackgroundFetchResult> result;
    app->hostReceiveRemoteNotification(payload, [&](UIBackgroundFetchResult r) { result = r; });
    EXPECT_EQ(result, UIBackgroundFetchResultNewData);
    EXPECT_EQ(RZSqliteTool::cacheMessage().size(), 2u);
    EXPECT_TRUE(RZUserInfoModel::takeUserToken()->haveNewMessage.get());
    EXPECT_TRUE(tabBar()->isRedDotShown());
    EXPECT_EQ(tabBar()->selectedIndex(), 0) << "active: no jump to the messages";

    // Other payloads store nothing.
    for (const Json& other : { Json { { "msgType", 2 }, { "msgBody", Json::array({ Json::object() }) } }, Json { { "msgType", 1 }, { "msgBody", "x" } } }) {
        // Clears the previous answer, which would otherwise hide a handler that was not called.
        // The first payload has a proper array but the wrong msgType; the second has the right
        // type but text in place of the array.
        result.reset();
        app->hostReceiveRemoteNotification(other, [&](UIBackgroundFetchResult r) { result = r; });
        EXPECT_EQ(result, UIBackgroundFetchResultNoData);
    }
    EXPECT_EQ(RZSqliteTool::cacheMessage().size(), 2u);
}

TEST_F(LinksTest, TappedPushOpensTheMessages)
{
    signIn();
    launchToTabBar();
    app->hostResignActive(); // the user taps the notification: the app is inactive when it arrives
    // The message has neither Commenter nor Work, and the tap must still lead to the message list.
    Json payload = { { "msgType", 1 }, { "content-available", 0 }, { "msgBody", Json::array({ { { "Comment", { { "Content", "hi" }, { "CreateAt", "2015-07-01T10:00:00" } } } } }) } };
    app->hostReceiveRemoteNotification(payload);
    advance(1);
    EXPECT_EQ(tabBar()->selectedIndex(), 1);
    EXPECT_EQ(frontName(), "RZMessageController");
    // Two controllers are the profile at the bottom and the message list above it, so going back
    // leads to the profile.
    EXPECT_EQ(tabBar()->controllers().back()->viewControllers().size(), 2u) << "pushed on the profile's stack";
}

TEST_F(LinksTest, PushWhileSignedOutStoresNothing)
{
    launchToTabBar();
    Json payload = { { "msgType", 1 }, { "msgBody", Json::array({ { { "Comment", { { "Content", "hi" }, { "CreateAt", "2015-07-01T10:00:00" } } } } }) } };
    app->hostReceiveRemoteNotification(payload);
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(RZUserInfoModel::archivePath())) << "no token-less sign-in file";
    EXPECT_EQ(RZUserInfoModel::takeUserToken(), nullptr);
    EXPECT_FALSE(tabBar()->isRedDotShown());
}
