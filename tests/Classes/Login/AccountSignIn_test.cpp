// "Folio账号登录": the account screen typed into as a person does, against the stand-in: a known
// account closes the whole stack on the Profile tab with file and process-wide record agreeing, the
// answer codes' messages, the name tested first, back and "取消", and which users go on to the
// profile completion.
#include "LoginFixture.h"

namespace {

class AccountSignInTest : public LoginFixture {};

} // namespace

TEST_F(AccountSignInTest, TheDemoAccountSignsInAndTheStackClosesOnProfile)
{
    const int64_t id = server.addUser("folio", "folio123", "小Folio");
    auto login = openSignIn();
    ASSERT_TRUE(login);
    auto account = openAccount(login);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->title().value_or(""), "Folio账号登录");
    EXPECT_FALSE(account->navigationController()->isNavigationBarHidden());
    EXPECT_EQ(account->userNameTextField->placeholder().value_or(""), "请输入Folio账号");
    EXPECT_TRUE(account->passwordTextField->secureTextEntry);

    signInWith(account, "folio", "folio123");
    // signInWith returns 0.3 s after the login request was seen, which does not yet mean that the
    // stack has closed; this waits for that, up to 5 s.
    ASSERT_TRUE(settle([&] { return !presented(); }, 5)) << "in front: " << frontName();
    advance(1);
    auto seen = server.requestsTo("/api/User/Login");
    // An ASSERT, because seen[0] is read next; a sign-in sent twice fails here too.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].json["Folio"]["Username"], "folio");
    EXPECT_EQ(seen[0].json["Folio"]["Password"], "folio123");
    EXPECT_FALSE(server.requestsTo("/api/User/Summary").empty()) << "the own summary follows the sign-in";
    auto record = RZUserInfoModel::takeUserToken();
    ASSERT_TRUE(record && record->isSignedIn());
    EXPECT_EQ(record->ID, id);
    EXPECT_EQ(record->nickname.value_or(""), "小Folio");
    auto shared = RZUserInfoModel::shareUserinfoModel();
    // A sign-in that reached only the file would pass the checks above and fail here.
    EXPECT_EQ(shared->ID, record->ID) << "file and process-wide record agree";
    EXPECT_EQ(shared->usr_token, record->usr_token);
    EXPECT_EQ(shared->nickname, record->nickname);
    EXPECT_EQ(successes, 1);
    // openSignIn tapped tab 1 while signed out, which only brought up the sign-in stack. A
    // cancelled sign-in ends on index 0, so the tab is selected by the success, not by the tap.
    EXPECT_EQ(tabBar()->selectedIndex(), 1) << "the Profile tab";
    EXPECT_TRUE(UIApplication::sharedApplication()->applicationStatusBarHidden()) << "the account screen hid it app-wide as it went";
    EXPECT_FALSE(UIApplication::sharedApplication()->isStatusBarHidden()) << "the tabs show the status bar again";
    auto pages = UMAnalytics::openPages();
    // A page begun under one name and ended under another would stay in the list of open pages.
    EXPECT_EQ(std::count(pages.begin(), pages.end(), std::string(RZOrchidLoginController::pageName)), 0) << "begun and ended under one name";
    bool alias = false;
    // The whole list is searched, not just its last entry, so other push calls before or after the
    // alias do not matter. The alias is the user's token under the type WEIXIN, for an account
    // sign-in as well.
    for (const auto& c : UMPush::calls())
        alias = alias || (c.kind == "alias" && c.type == "WEIXIN" && c.value == record->usr_token.value_or(""));
    EXPECT_TRUE(alias);
}

TEST_F(AccountSignInTest, EachAnswerShowsItsMessageAndTheScreenStays)
{
    server.addUser("folio", "folio123");
    struct Case {
        const char* name;
        std::string user, password;
        std::optional<orchid::Fault> fault;
        std::string toast;
    };
    // Six answers lead to two messages. The rows with a fault use the right name and password, so
    // the answer alone decides the text: 401 and 1002 give the same one as a really wrong
    // password, while 500 and an HTTP 502 share the general one.
    const std::vector<Case> cases = {
        { "wrong password (401)", "folio", "nope", std::nullopt, "密码或账号错误" },
        { "no such account (1002)", "nobody", "folio123", std::nullopt, "密码或账号错误" },
        { "code 401 sent by a fault", "folio", "folio123", orchid::Fault::code(401), "密码或账号错误" },
        { "code 1002 sent by a fault", "folio", "folio123", orchid::Fault::code(1002), "密码或账号错误" },
        { "another code", "folio", "folio123", orchid::Fault::code(500), "出错啦" },
        { "no usable answer (HTTP 502)", "folio", "folio123", orchid::Fault::status(502), "出错啦" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // openSignIn launches only when there is no tab bar, so a fresh app for each row has to be
        // asked for here.
        launchToTabBar();
        auto login = openSignIn();
        ASSERT_TRUE(login);
        auto account = openAccount(login);
        ASSERT_TRUE(account);
        if (c.fault)
            server.failNext("/api/User/Login", *c.fault);
        // Must come before signInWith, which waits until the list of login requests is not empty:
        // with the previous row's request still in it, that wait would end at once.
        server.clearRequests();
        signInWith(account, c.user, c.password);
        // The clock stands during the wait, so a toast cannot run out before it is seen. The
        // message prints the first toast only if there is one.
        EXPECT_TRUE(waitForToast(c.toast)) << "toasts: " << (toasts().empty() ? "" : toasts()[0]);
        EXPECT_EQ(front(), account) << "the screen stays with its input";
        EXPECT_EQ(account->userNameTextField->text(), c.user);
        EXPECT_EQ(RZUserInfoModel::takeUserToken(), nullptr);
        EXPECT_EQ(successes, 0);
        // Longer than the 0.7 s a toast stays up; rows that follow each other expect the same text
        // and must not find the old one.
        advance(2);
        account->cancelLogin();
        advance(1);
    }
}

TEST_F(AccountSignInTest, TheNameIsTestedFirstAndNothingIsSentWithoutBoth)
{
    auto login = openSignIn();
    ASSERT_TRUE(login);
    auto account = openAccount(login);
    ASSERT_TRUE(account);
    struct Case {
        std::string name, password, toast;
    };
    // With both fields empty the message is about the name, which shows the order of the tests;
    // the one about the password appears only once a name is there.
    for (const Case& c : { Case { "", "", "请先输入用户名" }, Case { "", "secret", "请先输入用户名" }, Case { "folio", "", "请先输入用户名密码" } }) {
        SCOPED_TRACE(c.name + "/" + c.password);
        // Set directly rather than typed, so that an empty value also replaces what the previous
        // row left.
        account->userNameTextField->setText(c.name);
        account->passwordTextField->setText(c.password);
        host->tap(account->loginBtn);
        // No wait here: the message has to be up as soon as the tap returns, since no answer is
        // involved.
        EXPECT_TRUE(toastShows(c.toast));
        advance(1);
    }
    // A condition that is never true makes this a plain wait of 0.2 s, time for a stray request to
    // arrive before its absence is checked.
    settle([] { return false; }, 0.2);
    EXPECT_TRUE(server.requestsTo("/api/User/Login").empty());
    // A name of blanks is sent as typed.
    account->userNameTextField->setText(std::string("  "));
    account->passwordTextField->setText(std::string("x"));
    host->tap(account->loginBtn);
    // No user has this name, and the sign-in's outcome does not matter: the test ends with the
    // request, whose two blanks must arrive untrimmed.
    ASSERT_TRUE(server.waitForRequests("/api/User/Login", 1));
    EXPECT_EQ(server.lastRequestTo("/api/User/Login")->json["Folio"]["Username"], "  ");
}

TEST_F(AccountSignInTest, BackReturnsToTheSlideshowAndCancelLeavesWithoutSuccess)
{
    auto login = openSignIn();
    ASSERT_TRUE(login);
    auto account = openAccount(login);
    ASSERT_TRUE(account);
    account->back();
    advance(1);
    EXPECT_EQ(front(), login);
    // The slideshow runs again, and the navigation bar, which the account screen shows, is hidden
    // once more.
    EXPECT_TRUE(login->haveBackImageAnimation);
    EXPECT_TRUE(login->navigationController()->isNavigationBarHidden());
    // Opened a second time from the same sign-in screen, so "取消" is tried on a stack that has
    // already been pushed and popped.
    account = openAccount(login);
    ASSERT_TRUE(account);
    ASSERT_TRUE(host->findByText("取消"));
    host->tap(host->findByText("取消"));
    advance(1);
    EXPECT_FALSE(presented());
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(tabBar()->selectedIndex(), 0);
}

TEST_F(AccountSignInTest, NewUsersAndUsersWhoMustRenameGoOnToTheCompletion)
{
    struct Case {
        bool isNew, rename, completion;
    };
    int n = 0;
    // The completion follows when either flag is set: only the row with both false goes straight
    // to the success.
    for (const Case& c : { Case { false, false, false }, Case { true, false, true }, Case { false, true, true }, Case { true, true, true } }) {
        SCOPED_TRACE(std::string("IsNewUser ") + (c.isNew ? "1" : "0") + ", UsernameModificationRequired " + (c.rename ? "1" : "0"));
        // A user of its own for each row, "user1" to "user4", so no flags carry over.
        const std::string name = "user" + std::to_string(++n);
        const int64_t id = server.addUser(name, "secret1");
        ASSERT_TRUE(server.setUserFlags(id, c.isNew, c.rename));
        launchToTabBar();
        successes = 0;
        auto login = openSignIn();
        ASSERT_TRUE(login);
        auto account = openAccount(login);
        ASSERT_TRUE(account);
        signInWith(account, name, "secret1");
        // Ends on either outcome. Waiting for the stack to close alone would use up the 5 s
        // whenever the completion appears, since it sits on that same stack. The result is not
        // tested, as the expectations below tell the two apart.
        settle([&] { return !presented() || std::dynamic_pointer_cast<RZSettingUserInfoController>(front()); }, 5);
        advance(1);
        ASSERT_TRUE(RZUserInfoModel::takeUserToken()) << "signed in either way";
        auto completion = std::dynamic_pointer_cast<RZSettingUserInfoController>(front());
        EXPECT_EQ(bool(completion), c.completion);
        EXPECT_EQ(presented(), c.completion);
        EXPECT_EQ(successes, c.completion ? 0 : 1) << "the success waits for the completion";
        if (completion) {
            EXPECT_EQ(completion->type, 1);
            EXPECT_EQ(completion->title().value_or(""), "完善个人资料");
            completion->navigationController()->dismissViewControllerAnimated(false);
            advance(1);
        }
        // Both outcomes leave the user signed in; the next row's tap on the Profile tab brings up
        // the sign-in screen only when nobody is.
        RZUserInfoModel::removeSignIn();
    }
}

TEST_F(AccountSignInTest, AFailedSummaryAfterTheSignInStillFinishesIt)
{
    server.addUser("folio", "folio123", "小Folio");
    auto login = openSignIn();
    ASSERT_TRUE(login);
    auto account = openAccount(login);
    ASSERT_TRUE(account);
    // Set before the sign-in, because the summary is requested without any further action of the
    // test. The login request itself is answered normally.
    server.failNext("/api/User/Summary", orchid::Fault::code(500));
    signInWith(account, "folio", "folio123");
    ASSERT_TRUE(settle([&] { return !presented(); }, 5)) << "signed in since the code 200: the stack closes";
    advance(1);
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(tabBar()->selectedIndex(), 1);
    auto record = RZUserInfoModel::takeUserToken();
    // The token comes with the login's answer, so the record is complete enough to count as signed
    // in without the summary.
    ASSERT_TRUE(record && record->isSignedIn());
    EXPECT_EQ(RZUserInfoModel::shareUserinfoModel()->usr_token, record->usr_token);
    EXPECT_FALSE(toastShows("出错啦"));
}
