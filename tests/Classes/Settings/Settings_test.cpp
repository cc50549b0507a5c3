/*
 * Drives the settings list of a launched, signed-in app by tapping its rows and checks what each
 * one leads to: a pushed screen, an opened address or an alert. Rows are found by their title on
 * screen, so a test has to return to the list before it taps the next one. The cache test works on
 * real files in the Caches folder, and the password test goes on to sign in with the old and the
 * new password. Each test starts with openSettings, which leaves the list on top of the profile
 * stack.
 */
#include "SettingsFixture.h"

#include <Main/Controller/RZUMReturnControllerViewController.h>
#include <Profile/Controller/RZAboutUsController.h>
#include <Profile/Controller/RZProblemController.h>

#include <Edit/Model/RZPublishModel.h>

namespace {

using SettingsTest = SettingsFixture;
namespace fs = std::filesystem;

// Empties the Caches folder as the launch left it, so the sizes below are the test's own files.
void emptyCaches()
{
    // With an error code the iterator of a missing folder is simply empty instead of throwing.
    // Everything in the folder goes, including a file that clearing through the app would keep.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(RZCleanCaches::CachesDirectory(), ec))
        fs::remove_all(e.path(), ec);
}

} // namespace

TEST_F(SettingsTest, TheRowsAreTitledByTheirSettingsRowIndex)
{
    openSettings();
    EXPECT_EQ(settings->title().value_or(""), "设置");
    EXPECT_EQ(settings->numberOfSectionsInTableView(*settings->tableView), 2);
    EXPECT_EQ(settings->numberOfRowsInSection(*settings->tableView, 0), 4);
    EXPECT_EQ(settings->numberOfRowsInSection(*settings->tableView, 1), 3);
    // The index is section × 100 + row: 101 is row 1 of section 1, and the loop splits it again
    // with % and /.
    const std::vector<std::pair<long, std::string>> rows { { 0, "常见问题" }, { 1, "意见反馈" }, { 2, "清除缓存" }, { 3, "修改密码" },
        { 100, "感谢" }, { 101, "关于我们" }, { 102, "给Folio评个分吧" } };
    for (const auto& [index, title] : rows) {
        SCOPED_TRACE(index);
        EXPECT_EQ(RZLeftSettingController::titleFor(index), title);
        auto cell = settings->cellForRowAtIndexPath(*settings->tableView, NSIndexPath::indexPathForRow(index % 100, index / 100));
        EXPECT_EQ(cell->textLabel()->text().value_or(""), title);
        EXPECT_EQ(cell->accessoryType(), UITableViewCellAccessoryDisclosureIndicator);
    }
    // 4 and 103 are one past the last row of their sections, where the title is empty.
    EXPECT_EQ(RZLeftSettingController::titleFor(4), "");
    EXPECT_EQ(RZLeftSettingController::titleFor(103), "");
    // Checked first because a missing button would also equal a missing footer in the next
    // comparison.
    ASSERT_TRUE(settings->quitButton);
    EXPECT_EQ(settings->tableView->tableFooterView(), settings->quitButton);
    EXPECT_TRUE(cellTitled("修改密码")) << "drawn on screen";
}

TEST_F(SettingsTest, EachRowOpensItsScreen)
{
    openSettings();
    struct Case {
        long index;
        // The help page's address and title; empty for the other screens.
        std::string url, title;
        std::function<bool(const std::shared_ptr<UIViewController>&)> isScreen;
    };
    // Shared by rows 0 and 100, which open the same kind of page and differ only in address and
    // title.
    auto help = [](const std::shared_ptr<UIViewController>& c) { return bool(std::dynamic_pointer_cast<RZProblemController>(c)); };
    const Case cases[] = {
        { 0, RZServiceConfig::helpHost() + "/qa/index.html", "常见问题", help },
        { 1, "", "", [](const std::shared_ptr<UIViewController>& c) { return bool(std::dynamic_pointer_cast<RZUMReturnControllerViewController>(c)); } },
        { 100, RZServiceConfig::helpHost() + "/thanks/100.html", "感谢", help },
        { 101, "", "", [](const std::shared_ptr<UIViewController>& c) { return bool(std::dynamic_pointer_cast<RZAboutUsController>(c)); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        ASSERT_TRUE(host->tap(cellTitled(RZLeftSettingController::titleFor(c.index))));
        advance(0.6);
        auto top = profileStack->topViewController();
        ASSERT_TRUE(c.isScreen(top));
        // Only the help pages have an address and title to compare; for the other screens the type
        // is the whole check.
        if (auto page = std::dynamic_pointer_cast<RZProblemController>(top)) {
            EXPECT_EQ(page->url(), c.url);
            EXPECT_EQ(page->title(), c.title);
        }
        profileStack->popViewControllerAnimated(false);
        advance(0.6);
        // Stops here if the list is not back on top, because the next title would be searched for
        // on the wrong screen.
        ASSERT_EQ(profileStack->topViewController(), settings);
    }
    ASSERT_TRUE(host->tap(cellTitled("修改密码")));
    advance(0.6);
    EXPECT_TRUE(std::dynamic_pointer_cast<RZChangePassWordController>(profileStack->topViewController()));
    profileStack->popViewControllerAnimated(false);
    advance(0.6);

    // Forgets addresses opened earlier, so the single one counted below comes from this tap.
    app->clearOpenedURLs();
    ASSERT_TRUE(host->tap(cellTitled("给Folio评个分吧")));
    ASSERT_EQ(app->openedURLs().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(app->openedURLs()[0].rfind("itms-apps://", 0), 0u) << app->openedURLs()[0];

    settings->activeWithIndex(7);
    EXPECT_EQ(profileStack->topViewController(), settings) << "an index outside the table does nothing";
}

// The size offered is what "清除" removes: the pictures stored works still need are kept and not counted.
TEST_F(SettingsTest, TheCacheQuestionOffersWhatClearingRemoves)
{
    openSettings();
    struct Case {
        const char* name;
        std::vector<size_t> files;
        std::string message;
    };
    // One M is 1,048,576 bytes, rounded to two places: 1,572,864 is 1.50, 5,000 is 0.0048 and
    // shows 0.00, while 6,000 is 0.0057 and shows 0.01. The last case adds 524,288 and twice
    // 262,144 to exactly 1.00.
    const Case cases[] = {
        { "an empty folder", {}, "有0.00M文件,是否清除?" },
        { "one file of 1,572,864 bytes", { 1572864 }, "有1.50M文件,是否清除?" },
        { "5,000 bytes", { 5000 }, "有0.00M文件,是否清除?" },
        { "6,000 bytes", { 6000 }, "有0.01M文件,是否清除?" },
        { "files at every depth", { 524288, 262144, 262144 }, "有1.00M文件,是否清除?" },
    };
    const std::string caches = RZCleanCaches::CachesDirectory();
    // A picture an edited work still waits to upload: kept by the clearing, so not offered.
    const std::string kept = caches + "/900/waiting.jpg";
    // A stored work whose page names the file is what protects it, so the work is saved before the
    // first question is asked.
    RZPublishModel work;
    work.ID = 900;
    auto page = std::make_shared<RZPublishPageModel>();
    auto media = std::make_shared<RZPublishMedias>();
    media->countImagePath = kept;
    page->Medias.push_back(media);
    work.Pages.push_back(page);
    ASSERT_TRUE(RZSqliteTool::savePublish(work));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        emptyCaches();
        // Written again each round because emptyCaches removes it too. At 2 M it would visibly
        // change every message if it were counted.
        write(kept, 2 * 1048576);
        std::vector<std::string> paths;
        // File 0 lies directly in the folder as f0.jpg, file 1 in d/x and file 2 in dd/x, so the
        // size and the clearing must both reach into subfolders.
        for (size_t i = 0; i < c.files.size(); ++i)
            paths.push_back(write(caches + "/" + std::string(i, 'd') + (i ? "/x/" : "") + "f" + std::to_string(i) + ".jpg", c.files[i]));
        ASSERT_TRUE(host->tap(cellTitled("清除缓存")));
        auto alerts = RZAlert::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title.value_or(""), "提示");
        EXPECT_EQ(alerts[0].message.value_or(""), c.message);
        EXPECT_EQ(alerts[0].buttons, (std::vector<std::string> { "不了 ", "清除" }));
        // Button 0 is "不了 " and must leave every file; button 1, used in the second round, is
        // "清除".
        ASSERT_TRUE(RZAlert::dismissTop(0));
        for (const auto& p : paths)
            EXPECT_TRUE(exists(p)) << "不了 keeps " << p;
        advance(0.5);

        ASSERT_TRUE(host->tap(cellTitled("清除缓存")));
        // The files are checked right after this call, so the removal has to be finished when it
        // returns.
        ASSERT_TRUE(RZAlert::dismissTop(1));
        for (const auto& p : paths)
            EXPECT_FALSE(exists(p)) << "清除 removes " << p;
        EXPECT_TRUE(exists(kept));
        EXPECT_EQ(RZCleanCaches::clearableSize(), 0) << "nothing left to offer";
        advance(0.5);
    }
}

TEST_F(SettingsTest, ChangingThePasswordSendsItAsTypedAndTheServiceDecides)
{
    openSettings();
    ASSERT_TRUE(host->tap(cellTitled("修改密码")));
    advance(0.6);
    auto screen = std::dynamic_pointer_cast<RZChangePassWordController>(profileStack->topViewController());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title().value_or(""), "修改密码");
    EXPECT_EQ(screen->userIDlabel->text().value_or(""), "Folio用户名 : " + std::to_string(me));
    EXPECT_TRUE(screen->passWordField->secureTextEntry);
    EXPECT_TRUE(screen->passWordField->isFirstResponder()) << "the keyboard is up";
    EXPECT_EQ(screen->passWordField->placeholder().value_or(""), "输入新密码");

    // Too short for the service: "出错啦", the screen and the typed text stay.
    host->typeText("123");
    ASSERT_TRUE(host->tap(screen->saveButton));
    ASSERT_TRUE(settle([&] { return toastShows("出错啦"); }));
    // The whole body is compared: the new password is its only field.
    EXPECT_EQ(Json::parse(server.lastRequestTo("/api/User/ChangePassword")->body), (Json { { "NewPassword", "123" } }));
    EXPECT_EQ(screen->passWordField->text(), "123");
    EXPECT_EQ(profileStack->topViewController(), screen);
    advance(1);

    // The field still holds "123", so this typing completes it to "123456789", as the next request
    // shows.
    host->typeText("456789");
    ASSERT_TRUE(host->tap(screen->saveButton));
    ASSERT_TRUE(settle([&] { return profileStack->topViewController() == settings; }));
    EXPECT_EQ(Json::parse(server.lastRequestTo("/api/User/ChangePassword")->body), (Json { { "NewPassword", "123456789" } }));

    // The new password signs in; the old one no longer does.
    auto signInWith = [&](const std::string& password) {
        // Signs in directly through the network tool, apart from the screens, and returns the code
        // the service answered with.
        int64_t code = 0;
        bool done = false;
        RZNetWorkTool::OrchidLoginWithUserName("folio", password, [&](int64_t c, const Json&) { code = c; done = true; });
        EXPECT_TRUE(settle([&] { return done; }));
        return code;
    };
    EXPECT_EQ(signInWith("folio123"), 401);
    EXPECT_EQ(signInWith("123456789"), 200);
}
