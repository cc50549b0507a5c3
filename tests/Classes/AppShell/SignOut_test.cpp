/*
 * Drives a signed-in session to its end through the app shell and checks what the user sees and
 * what is left behind. A signed call answered with 302 or 401 fails to its caller and raises one
 * alert; the sign-out itself waits for that alert to be answered. After the answer come a short
 * delay, the clearing of archives, shared record and per-user lists, and then the sign-in screen.
 * The alert state is kept per process, so a case has to answer the alert it raised before the next
 * one starts.
 */
#include "AppFixture.h"

#include <Foundation/NSFileManager.h>
#include <Main/Tools/WBAccent.h>

namespace {

using SignOutTest = AppFixture;

bool exists(const std::string& p) { return NSFileManager::defaultManager()->fileExistsAtPath(p); }

} // namespace

TEST_F(SignOutTest, AnEndedSignInShowsOneAlertAndSignsOutOnDismissal)
{
    int64_t me = signIn();
    WBAccent::accentWithDictionary({ { "access_token", "wb" }, { "uid", "1" } });
    // The Weibo token, this draft and the counts below give the sign-out something to clear;
    // without them the later checks for empty would pass on their own.
    ASSERT_TRUE(RZSqliteTool::saveTrashList({ { "ID", 5 }, { "Title", "draft" } }));
    launchToTabBar();
    auto tab = tabBar();
    tab->tabButtonTapped(1);
    // Makes the second tab's stack deeper than its root, so the size of 1 after the sign-out shows
    // that it was popped.
    tab->controllers()[1]->pushViewController(RZPlaceholderController::create("RZSettingController", "设置"), false);
    auto record = RZUserInfoModel::takeUserToken();
    record->AllWorks = 3;
    record->haveNewMessage = true;
    RZUserInfoModel::archiveUserModel(record);

    // The service ends the session: the next signed call answers 401.
    server.revokeTokens(me);
    bool failed = false;
    RZNetWorkTool::loadUserInfoWithFollowID(0, nullptr, [&](const RZFailure&) { failed = true; });
    ASSERT_TRUE(settle([&] { return failed; }));
    // Called directly while the first alert is still up, to show that a repeated expiry does not
    // stack a second one.
    RZChangeVCsTool::timeOutOrlogout(); // a second ended call meanwhile
    auto alerts = RZAlert::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u) << "one alert at a time";
    EXPECT_EQ(alerts[0].tag, 10);
    EXPECT_EQ(alerts[0].title.value_or(""), "提示");
    EXPECT_EQ(alerts[0].message.value_or(""), "您的账号在另一个地方登录或者登录过期");
    EXPECT_EQ(alerts[0].buttons, std::vector<std::string> { "我知道了" });
    EXPECT_TRUE(exists(RZUserInfoModel::archivePath())) << "nothing happens before the user answers";

    ASSERT_TRUE(RZAlert::dismissTop(0));
    // The clean-up runs about half a second after the dismissal: the archive is still there at
    // 0.49 s and gone at 0.51 s.
    advance(0.49);
    EXPECT_TRUE(exists(RZUserInfoModel::archivePath()));
    advance(0.02);
    EXPECT_FALSE(exists(RZUserInfoModel::archivePath()));
    EXPECT_FALSE(exists(WBAccent::archivePath()));
    auto shared = RZUserInfoModel::shareUserinfoModel();
    EXPECT_FALSE(shared->usr_token);
    EXPECT_EQ(shared->ID, 0);
    EXPECT_EQ(shared->AllWorks, 0);
    EXPECT_FALSE(shared->haveNewMessage.get());
    // Points the store at the old user's lists again, because they can be read only under that
    // user's ID; the ID goes back to 0 straight after.
    RZSqliteTool::setSignedInUserID(me);
    EXPECT_TRUE(RZSqliteTool::cacheTrashLists().empty()) << "the per-user lists are emptied";
    RZSqliteTool::setSignedInUserID(0);
    EXPECT_EQ(tab->selectedIndex(), 0);
    EXPECT_EQ(tab->controllers()[1]->viewControllers().size(), 1u) << "stacks back to their roots";
    advance(1);
    EXPECT_EQ(frontName(), "RZLoginController") << "sign-in comes up";
    EXPECT_FALSE(RZChangeVCsTool::isShowingExpiryAlert());

    // The alert was let go: a later expiry in this process shows it again.
    RZChangeVCsTool::timeOutOrlogout();
    EXPECT_EQ(RZAlert::visibleAlerts().size(), 1u);
    // Answered, so the cases after this one in the same process start without a kept alert.
    ASSERT_TRUE(RZAlert::dismissTop(0));
    advance(1);
    EXPECT_FALSE(RZChangeVCsTool::isShowingExpiryAlert());
}

TEST_F(SignOutTest, AnswerCodes302And401EndTheSignIn)
{
    launchToTabBar();
    // Each round signs in anew, because the round before ended with the user signed out.
    for (int code : { 302, 401 }) {
        signIn();
        RZAlert::reset();
        // Queued after the sign-in, so that the fault is still waiting for the summary call made
        // below.
        server.failNext("/api/User/Summary", orchid::Fault::code(code));
        bool failed = false;
        RZNetWorkTool::loadUserInfoWithFollowID(0, nullptr, [&](const RZFailure&) { failed = true; });
        ASSERT_TRUE(settle([&] { return failed; })) << code;
        ASSERT_EQ(RZAlert::visibleAlerts().size(), 1u) << code;
        EXPECT_EQ(RZAlert::visibleAlerts()[0].tag, 10);
        RZAlert::dismissTop(0);
        advance(1);
        EXPECT_EQ(RZUserInfoModel::takeUserToken(), nullptr) << code;
        server.clearFaults();
    }
}

TEST_F(SignOutTest, TheExpiryAlertIsDrawnOverTheAppAndATapOnItsButtonAnswersIt)
{
    signIn();
    launchToTabBar();
    const CGFloat scale = host->options().scale;
    const CGSize screen = host->options().screenSize;
    // Averages red, green and blue at a point given in screen points, which the scale turns into
    // pixels: at scale 2, y = 100 reads row 200. White gives 255.
    auto brightness = [&](CGImageRef picture, CGFloat x, CGFloat y) {
        uint32_t p = picture->pixelAt(size_t(x * scale), size_t(y * scale));
        return (int((p >> 16) & 0xff) + int((p >> 8) & 0xff) + int(p & 0xff)) / 3;
    };
    // 40 points left of the middle keeps the sample clear of the create button.
    const CGPoint bar { screen.width / 2 - 40, screen.height - 5 }; // the white tab bar
    auto before = host->renderScreen();
    ASSERT_TRUE(before);
    const int barBefore = brightness(before, bar.x, bar.y);
    EXPECT_GT(barBefore, 230);

    RZChangeVCsTool::timeOutOrlogout();
    advance(0.3); // the box fades in
    ASSERT_TRUE(tabBar()) << "the alert's window takes the key, the app keeps finding its tab bar";
    auto shown = host->renderScreen();
    // Compared with the earlier reading rather than a fixed grey: from 255 the point has to fall
    // below 205.
    EXPECT_LT(brightness(shown, bar.x, bar.y), barBefore - 50) << "the app is dimmed under the alert";
    EXPECT_GT(brightness(shown, screen.width / 2, screen.height / 2), 230) << "the light box in the middle";
    host->screenshot((tempDir / "expiry-alert.png").string());

    auto button = host->findByText("我知道了");
    ASSERT_TRUE(button);
    ASSERT_TRUE(host->tap(button));
    // The alert counts as answered at once, while its box still needs the next 0.3 s to fade from
    // the picture.
    EXPECT_TRUE(RZAlert::visibleAlerts().empty()) << "answered by the tap";
    advance(0.3);
    EXPECT_GT(brightness(host->renderScreen(), bar.x, bar.y), 230) << "the box has gone";
    advance(1);
    EXPECT_EQ(RZUserInfoModel::takeUserToken(), nullptr) << "the answer signs out";
    EXPECT_EQ(frontName(), "RZLoginController");
}
