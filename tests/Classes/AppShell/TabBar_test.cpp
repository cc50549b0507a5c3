/*
 * Checks the tab bar as the hub of the app: it guards Profile and create behind a sign-in, shows
 * the unread dot, and turns picked photos into a new work. A create runs from the picker's
 * callback through the quick-create object to the server and then into the local draft store; its
 * options decide whether the editor or the preview with the share page opens. When the server or
 * the store refuses, a toast shows and the picker stays. Two further cases read pixels of the
 * rendered screen to check the bar's look and the fade between tabs.
 */
#include "AppFixture.h"

#include <Edit/MutableImagePicker/PicaAssetsPickerController.h>
#include <Share/Controller/RZShareMessageEditController.h>

#include <Edit/Model/RZPublishModel.h>

#include <Database/SQLiteDatabase.h>
#include <Foundation/NSData.h>
#include <HUD/HUDView.h>
#include <HUD/ProgressHUD.h>
#include <Main/Other/RZClientLogUploader.h>
#include <Main/Other/RZQuickCreate.h>
#include <Preview/RZPreviewController.h>

namespace {

// Adds helpers for photo files, the presented sign-in screen and the toasts on the window. They
// look the state up at each call, so a test has to let time pass before asking.
class TabBarTest : public AppFixture {
protected:
    std::string photo(const std::string& name)
    {
        auto path = Sandbox::cachesDirectory() + "/" + name;
        EXPECT_TRUE(NSData::writeToFile("\xff\xd8 " + name, path));
        return path;
    }
    // Finds the sign-in screen whether the tab bar or the navigation controller around it did the
    // presenting. Each step may give null, and so does the result when the screen on top is of
    // another type.
    std::shared_ptr<RZLoginController> presentedScreen()
    {
        auto tab = tabBar();
        auto nav = tab ? std::dynamic_pointer_cast<UINavigationController>(tab->presentedViewController()) : nullptr;
        if (!nav && tab && tab->navigationController())
            nav = std::dynamic_pointer_cast<UINavigationController>(tab->navigationController()->presentedViewController());
        return nav ? std::dynamic_pointer_cast<RZLoginController>(nav->topViewController()) : nullptr;
    }
    // Toast texts showing on the window now.
    std::vector<std::string> toasts()
    {
        std::vector<std::string> out;
        // HUDs that are attached to the window but no longer showing are left out, so an empty
        // list means that no toast is visible.
        for (const auto& hud : HUDView::allHUDsForView(delegate->window))
            if (hud->isShowing())
                out.push_back(hud->labelText().value_or(""));
        return out;
    }
};

} // namespace

TEST_F(TabBarTest, ProfileAndCreateNeedASignedInUser)
{
    launchToTabBar();
    auto tab = tabBar();
    ASSERT_TRUE(tab);
    EXPECT_TRUE(tab->logUploader()->isRunning()) << "the log timer runs with the tab bar";

    // Both guarded entrances go through the same checks: round 0 taps Profile, round 1 taps
    // create.
    for (int which = 0; which < 2; ++which) {
        if (which == 0)
            tab->tabButtonTapped(1);
        else
            tab->createButtonTapped();
        advance(1);
        auto login = presentedScreen();
        ASSERT_TRUE(login) << which;
        EXPECT_EQ(nameOf(login), "RZLoginController");
        EXPECT_EQ(tab->selectedIndex(), 0) << "nothing changes before the sign-in";
        EXPECT_FALSE(tab->presentedPicker());
        // Closes the screen without signing in, so the second round cannot find the first round's
        // screen.
        login->navigationController()->dismissViewControllerAnimated(false);
        advance(1);
    }

    // A sign-in through that screen selects Profile.
    tab->tabButtonTapped(1);
    advance(1);
    auto login = presentedScreen();
    ASSERT_TRUE(login);
    signIn();
    // The account is already stored by signIn(), and the screen's own success block runs as the
    // completion of the dismissal. That block is what carries out the tab switch asked for before
    // the sign-in.
    login->navigationController()->dismissViewControllerAnimated(false, login->sucessBlock);
    advance(1);
    EXPECT_EQ(tab->selectedIndex(), 1);

    // Signed in, the tabs switch directly and create opens the picker in create mode.
    tab->tabButtonTapped(0);
    EXPECT_EQ(tab->selectedIndex(), 0);
    tab->tabButtonTapped(1);
    EXPECT_EQ(tab->selectedIndex(), 1);
    tab->createButtonTapped();
    advance(1);
    auto picker = std::dynamic_pointer_cast<PicaAssetsPickerController>(tab->presentedPicker());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->maximumNumberOfSelectionPhoto, 9);
    EXPECT_EQ(picker->type, 0);
    EXPECT_TRUE(picker->isCreatWork);
    // The cast takes the tab bar's address as a delegate; with several base classes that can
    // differ from the address of the object itself.
    EXPECT_EQ(picker->pickerDelegate().get(), static_cast<PicaAssetsPickerControllerDelegate*>(tab.get()));
    EXPECT_TRUE(std::dynamic_pointer_cast<RZNavigationController>(picker->navigationController()));
}

// Three things can light the dot: the record's flag, the stored "haveNewsystemMessage" value and
// an unread message in the local store. The flag is observed and acts at once; after a change to
// the other two the test calls updateRedDot().
TEST_F(TabBarTest, RedDotFollowsTheUnreadState)
{
    signIn();
    launchToTabBar();
    // Lets what the launch started come to rest before the first reading of the dot.
    settle([] { return false; }, 0.3);
    auto tab = tabBar();
    ASSERT_TRUE(tab);
    EXPECT_FALSE(tab->isRedDotShown());
    auto record = RZUserInfoModel::takeUserToken();
    record->haveNewMessage = true;
    RZUserInfoModel::archiveUserModel(record);
    EXPECT_TRUE(tab->isRedDotShown()) << "the tab bar observes the process-wide record";
    record->haveNewMessage = false;
    RZUserInfoModel::archiveUserModel(record);
    EXPECT_FALSE(tab->isRedDotShown());

    NSUserDefaults::standardUserDefaults()->setString("1", "haveNewsystemMessage");
    tab->updateRedDot();
    EXPECT_TRUE(tab->isRedDotShown());
    // Switched back to "0" first, so that the unread message alone can account for the dot.
    NSUserDefaults::standardUserDefaults()->setString("0", "haveNewsystemMessage");
    ASSERT_TRUE(RZSqliteTool::saveMessage({ { "Comment", { { "Content", "x" }, { "CreateAt", "2015-07-01 10:00:00" } } }, { "readed", false } }));
    tab->updateRedDot();
    EXPECT_TRUE(tab->isRedDotShown()) << "an unread stored message";

    RZUserInfoModel::removeSignIn();
    tab->updateRedDot();
    EXPECT_FALSE(tab->isRedDotShown()) << "nobody signed in, nothing to read";
}

TEST_F(TabBarTest, QuickCreateEndToEnd)
{
    signIn();
    launchToTabBar();
    auto tab = tabBar();
    tab->createButtonTapped();
    advance(1);
    auto picker = tab->presentedPicker();
    ASSERT_TRUE(picker);
    std::vector<std::string> photos = { photo("p1.jpg"), photo("p2.jpg") };
    // "goToEdit" sends the finished work to the editor; the case after this one leaves it out and
    // lands on the share page.
    Json options = { { "url", "http://music/a.mp3" }, { "goToEdit", true } };
    tab->PicaAssetsPickerController(picker, photos, std::nullopt, 2, options);
    EXPECT_TRUE(ProgressHUD::isVisible()) << "the progress screen";
    tab->PicaAssetsPickerController(picker, photos, std::nullopt, 2, options); // a second tap while creating
    // Creation goes on after the callback returns, so the running flag is the sign that it has
    // ended, in success or failure.
    ASSERT_TRUE(settle([&] { return !tab->quickCreate()->isRunning(); }, 10));
    advance(1);
    // The callback ran twice, and a single create request shows that the second was ignored while
    // the first was under way.
    EXPECT_EQ(server.requestsTo("/WorkV2/Create").size(), 1u);
    EXPECT_FALSE(tab->presentedPicker() && tab->presentedPicker()->presentingViewController()) << "the picker is dismissed";
    auto editor = std::dynamic_pointer_cast<RZFolioEditController>(front());
    ASSERT_TRUE(editor) << "the editor opens on the new work";
    EXPECT_TRUE(editor->isNewCreat);
    ASSERT_TRUE(editor->publishModel);
    const int64_t id = editor->publishModel->ID;
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->integerForKey("SettingWorkID"), id);
    EXPECT_TRUE(RZSqliteTool::searchTrashWithID(id));
    // The new work is stored as a draft, and the shared record's count of drafts goes from 0 to 1
    // with it.
    EXPECT_EQ(RZUserInfoModel::shareUserinfoModel()->RecycleWorks, 1);
    advance(1);
    EXPECT_FALSE(ProgressHUD::isVisible());
    // The editor's tool bar hint bounces for about six seconds and holds itself until it ends.
    advance(8);
}

TEST_F(TabBarTest, QuickCreateWithoutEditOpensThePreviewWithTheSharePage)
{
    signIn();
    launchToTabBar();
    auto tab = tabBar();
    tab->createButtonTapped();
    advance(1);
    // The music address and the two selection values are handed in here and have to come out
    // unchanged on the share page and the preview below.
    tab->PicaAssetsPickerController(tab->presentedPicker(), { photo("p1.jpg") }, std::vector<std::string> { "g1" }, 2,
        { { "url", "http://music/b.mp3" }, { "selectedBgmID", 4 }, { "selectedCustomBgm", "网络" } });
    ASSERT_TRUE(settle([&] { return !tab->quickCreate()->isRunning(); }, 10));
    advance(1);
    auto share = std::dynamic_pointer_cast<RZShareMessageEditController>(front());
    ASSERT_TRUE(share) << "the share page over the new work's preview";
    EXPECT_EQ(share->music, std::optional<std::string>("http://music/b.mp3"));
    ASSERT_TRUE(share->list());
    EXPECT_GT(share->list()->ID, 0);
    EXPECT_TRUE(RZSqliteTool::searchTrashWithID(share->list()->ID)) << "the page shows the new draft's entry";
    // front() is the share page, presented on top, so the preview is looked up on the navigation
    // stack under it.
    auto preview = std::dynamic_pointer_cast<RZPreviewController>(tab->navigationController()->topViewController());
    ASSERT_TRUE(preview) << "the real preview under the share page";
    EXPECT_EQ(preview->selectedBgmID, 4);
    EXPECT_EQ(preview->selectedCustomBgm, std::optional<std::string>("网络"));
}

TEST_F(TabBarTest, FailedCreateShowsItsToastAndKeepsThePicker)
{
    signIn();
    launchToTabBar();
    auto tab = tabBar();
    tab->createButtonTapped();
    advance(1);
    auto picker = tab->presentedPicker();
    // The fault is for the create call alone; the sign-in and the opening of the picker are
    // already over.
    server.failNext("/WorkV2/Create", orchid::Fault::code(500));
    tab->PicaAssetsPickerController(picker, { photo("p1.jpg") }, std::nullopt, 1, { { "goToEdit", true } });
    ASSERT_TRUE(settle([&] { return !tab->quickCreate()->isRunning(); }, 10));
    EXPECT_EQ(toasts(), std::vector<std::string> { "生成失败~" });
    // With the 0.02 s below this brackets the toast's life: still up at 0.69 s, gone at 0.71 s.
    advance(0.69);
    EXPECT_EQ(toasts().size(), 1u);
    advance(0.02);
    EXPECT_TRUE(toasts().empty()) << "the toast hides after 0.7 s";
    EXPECT_EQ(tab->presentedPicker(), picker) << "the user can try again";
    EXPECT_TRUE(RZSqliteTool::cacheTrashLists().empty());
}

// Here the failure comes from the local database, which the toast text tells apart from a refused
// create. The work must then leave no trace: no editor, no "SettingWorkID" and no draft entry.
TEST_F(TabBarTest, AWorkTheStoreCannotKeepIsNotOpened)
{
    const int64_t me = signIn();
    // The store keeps a database for each user, so the ID has to be set before userDatabase() is
    // asked for the one to change.
    RZSqliteTool::setSignedInUserID(me);
    launchToTabBar();
    auto tab = tabBar();
    tab->createButtonTapped();
    advance(1);
    auto picker = tab->presentedPicker();
    auto db = RZSqliteTool::userDatabase();
    ASSERT_TRUE(db);
    // A BEFORE INSERT trigger that raises ABORT makes SQLite refuse each new row in t_publish,
    // while reading the table still works.
    ASSERT_TRUE(db->executeStatements("CREATE TRIGGER refuse_work BEFORE INSERT ON t_publish BEGIN SELECT RAISE(ABORT, 'disk full'); END;"));
    tab->PicaAssetsPickerController(picker, { photo("p1.jpg") }, std::nullopt, 1, { { "goToEdit", true } });
    ASSERT_TRUE(settle([&] { return !tab->quickCreate()->isRunning(); }, 10));
    EXPECT_EQ(toasts(), std::vector<std::string> { "出错啦" });
    advance(1);
    EXPECT_FALSE(std::dynamic_pointer_cast<RZFolioEditController>(front())) << "no half-stored work is opened";
    EXPECT_EQ(tab->presentedPicker(), picker) << "the user can try again";
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->objectForKey("SettingWorkID").has_value());
    EXPECT_TRUE(RZSqliteTool::cacheTrashLists().empty());
}

TEST_F(TabBarTest, TranslucentLookAndTheBarOnScreen)
{
    launchToTabBar();
    auto tab = tabBar();
    tab->setTranslucent(true);
    EXPECT_TRUE(tab->isTranslucent());
    tab->setTranslucent(false);
    EXPECT_FALSE(tab->isTranslucent());

    // The bar as drawn: the create button's pink in the middle of the bar, white around it.
    auto picture = host->renderScreen();
    ASSERT_TRUE(picture);
    const CGFloat scale = host->options().scale;
    const CGSize screen = host->options().screenSize;
    struct RGB {
        int r, g, b;
    };
    // Splits a pixel into its channels, red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7,
    // so 0xFF2050 gives 255, 32 and 80.
    auto pixel = [&](CGFloat x, CGFloat y) {
        uint32_t p = picture->pixelAt(size_t(x * scale), size_t(y * scale));
        return RGB { int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff) };
    };
    // Inside the round button, off the white cross.
    auto centre = pixel(screen.width / 2 + 11, screen.height - 49 / 2.0 - 11);
    // The sample is 11 points right of and 11 above the middle of a 49-point bar, 35.5 points from
    // the bottom edge (24.5 + 11). High red with low green accepts the pink and rejects white.
    EXPECT_GT(centre.r, 200);
    EXPECT_LT(centre.g, 90);
    auto side = pixel(screen.width / 2 - 40, screen.height - 5);
    EXPECT_GT(side.r, 230);
    EXPECT_GT(side.g, 230);
    host->screenshot((tempDir / "tabbar.png").string());
}

TEST_F(TabBarTest, ASwitchOfTabsFadesTheWindowFromTheOldTabToTheNew)
{
    signIn();
    launchToTabBar();
    auto tab = tabBar();
    ASSERT_TRUE(tab);
    // Has to be rendered before the tap, since the old tab's picture cannot be had afterwards.
    auto before = host->renderScreen(); // the picture the fade starts from
    tab->tabButtonTapped(1);
    ASSERT_EQ(tab->selectedIndex(), 1);
    // The middle picture is taken 0.1 s into the switch and the last one at 0.25 s, when the fade
    // has to be over.
    host->advance(0.1);
    auto mid = host->renderScreen();
    host->advance(0.15);
    auto after = host->renderScreen();

    // Wherever the two tabs differ, the picture half-way is half-way between them.
    int differing = 0;
    // A grid of every seventh pixel both ways keeps the comparison quick and still crosses text
    // and pictures.
    for (size_t y = 0; y < before->height(); y += 7)
        for (size_t x = 0; x < before->width(); x += 7) {
            int b = int((before->pixelAt(x, y) >> 16) & 0xff);
            int a = int((after->pixelAt(x, y) >> 16) & 0xff);
            // Points that hardly change say nothing about a fade, so a red difference below 120 is
            // passed over.
            if (std::abs(a - b) < 120)
                continue;
            ++differing;
            int m = int((mid->pixelAt(x, y) >> 16) & 0xff);
            // The tolerance grows with the difference: from 255 to 55 the middle is 155 and the
            // allowed error 50, so 105 to 205 passes. A picture still at the old tab or already at
            // the new one fails.
            EXPECT_NEAR(m, (a + b) / 2, std::abs(a - b) / 4) << x << "," << y;
        }
    // Without this floor the case would pass untested if the two tabs looked alike and each point
    // were skipped.
    EXPECT_GT(differing, 10);

    // Selecting the tab that shows moves nothing and adds no fade.
    before = host->renderScreen();
    tab->setSelectedIndex(1);
    host->advance(0.1);
    EXPECT_EQ(host->renderScreen()->pixelAt(before->width() / 2, before->height() - 10), before->pixelAt(before->width() / 2, before->height() - 10));
    // The pixel check could miss a fade between two equal pictures, so the window's layer is asked
    // for running animations too.
    EXPECT_TRUE(delegate->window->layer()->animationKeys().empty());
}
