// The theme preview on real photos against the stand-in's theme catalogue: the files it writes and
// when the page loads, the theme's tone and the chosen music, the answer it hands the picker's
// delegate and who owns the files afterwards, the title pictures from the cover layout's slots, and
// the strip's tiles on the picture.
#include "StyleStepFixture.h"

#include <AVFoundation/AVPlayer.h>
#include <AVFoundation/AVPlayerItem.h>
#include <ChooseModel/Model/RZModelLayout.h>
#include <Database/SQLiteDatabase.h>
#include <Edit/MutableImagePicker/RZMutableImageStyleCell.h>
#include <Main/Controller/PicaAssetsPickerControllerDelegate.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Preview/RZLocalPreViewController.h>
#include <UIKit/ScriptableWebEngine.h>
#include <UIKit/UIActivityIndicatorView.h>
#include <UIKit/UIImageView.h>

#include <filesystem>

namespace {

// The photo picker's delegate as the tab bar is: it records each answer and takes it or not.
struct Receiver : PicaAssetsPickerControllerDelegate {
    // One call of the delegate, copied, so that a test can still read it after the screen is gone.
    struct Answer {
        std::vector<std::string> paths;
        // Kept optional so that no list at all can be told apart from an empty list.
        std::optional<std::vector<std::string>> guids;
        int64_t theme;
        Json options;
    };
    std::vector<Answer> answers;
    // What the delegate method returns. True takes the answer and the files with it; false leaves
    // both with the screen.
    bool take = true;
    bool PicaAssetsPickerController(const std::shared_ptr<UIViewController>&, const std::vector<std::string>& paths,
        const std::optional<std::vector<std::string>>& guids, int64_t theme, const Json& options) override
    {
        // Recording comes before the return, so a refused answer can be inspected too.
        answers.push_back({ paths, guids, theme, options });
        return take;
    }
};

// The picker that opened the screen: it hands over its delegate.
class Opener : public UIViewController, public PicaAssetsPickerDelegating {
public:
    std::shared_ptr<Receiver> receiver = std::make_shared<Receiver>();
    std::shared_ptr<PicaAssetsPickerControllerDelegate> pickerDelegate() const override { return receiver; }
};

// Each test gets a new opener with an empty receiver that takes answers, and a tab bar that is
// already up. open then builds the screen by hand instead of going through the photo grid.
class ThemePreviewTest : public StyleStepFixture {
protected:
    void SetUp() override
    {
        StyleStepFixture::SetUp();
        // Full-screen images of the photos are the photos themselves (fitted inside, never enlarged).
        host.reset();
        // The host is replaced before signing in and launching, so that the app comes up on the
        // new screen. The renderScreen test below relies on this scale of 4 when it turns points
        // into pixels.
        host = std::make_unique<HeadlessHost>(HostOptions { { 375, 667 }, 4 });
        signIn();
        launchToTabBar();
        opener = makeObject<Opener>();
    }
    // The screen on the Home tab's stack, opened as the picker would (the main queue has not run
    // since: large photos still wait).
    std::shared_ptr<RZLocalPreViewController> open(const std::vector<std::shared_ptr<ALAsset>>& assets)
    {
        auto screen = RZLocalPreViewController::create();
        screen->picker = opener;
        screen->Guids = { "g1", "g2" };
        // The assets are given before the push, and small photos are written inside this call.
        // When open returns, their paths are there while large photos still wait.
        screen->setAssets(assets);
        tabBar()->navigationController()->pushViewController(screen, false);
        // Asking for the view loads it, so the web view, the button and the strip can be used
        // without waiting for the push.
        screen->view();
        return screen;
    }
    // Gives null when the screen has no web view or its engine is not the scriptable one, which
    // the caller must check.
    static std::shared_ptr<ScriptableWebEngine> engineOf(const RZLocalPreViewController& s)
    {
        return s.webView ? std::dynamic_pointer_cast<ScriptableWebEngine>(s.webView->engine()) : nullptr;
    }
    // Lets the page load and its finished load be reported.
    void letPageLoad(const RZLocalPreViewController& s)
    {
        // The end of loading and the report of it are separate steps. The short advance afterwards
        // lets the report arrive, which the script and player checks depend on.
        EXPECT_TRUE(settle([&] { return s.webView && !s.webView->isLoading(); }, 10));
        advance(0.1);
    }
    // A file that is missing or cannot be decoded gives a zero size, so a comparison with a real
    // size fails without a crash.
    static CGSize pixelSize(const std::string& path)
    {
        auto bytes = NSData::dataWithContentsOfFile(path);
        auto image = bytes ? CGImageCreateWithData(*bytes) : CGImageRef {};
        return image ? CGSizeMake(CGFloat(CGImageGetWidth(image)), CGFloat(CGImageGetHeight(image))) : CGSizeZero;
    }
    // Finds the theme by its serial number, because chooseTheme takes a position in the list. An
    // unknown number marks the test as failed and returns 0, so the test goes on with the first
    // theme.
    size_t indexOfTheme(RZLocalPreViewController& s, int64_t serial)
    {
        const auto& list = s.topics();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]->SerialNumber == serial)
                return i;
        ADD_FAILURE() << "no theme " << serial;
        return 0;
    }

    std::shared_ptr<Opener> opener;
};

} // namespace

TEST_F(ThemePreviewTest, PhotosAreWrittenByTheCoverRuleAndThePageWaitsForTheLastOne)
{
    // For 2448 x 3264 the factors are 640 / 2448 = 0.261 and 1136 / 3264 = 0.348. The larger one
    // covers the target, which gives 852 x 1136.
    auto large = addPhoto(2448, 3264, "large.jpg");
    auto small = addPhoto(300, 200, "small.jpg", 1);
    auto screen = open({ large, small });
    EXPECT_EQ(screen->conversion().writtenCount(), 1u) << "the small photo is written at once";
    EXPECT_EQ(screen->conversion().waitingConversions(), 1u) << "the large one waits in the queue";
    EXPECT_TRUE(screen->webView->isHidden());
    EXPECT_FALSE(screen->nextBtn->isEnabled());

    // A theme chosen before the last photo is written: the page waits for it.
    const size_t third = indexOfTheme(*screen, 3);
    // Choosing a theme shows the web view and opens the button at once, even with a photo waiting.
    // The page load is what is held back, as the count of 0 shows.
    screen->chooseTheme(third);
    EXPECT_EQ(screen->topicId, 3);
    EXPECT_FALSE(screen->webView->isHidden());
    EXPECT_TRUE(screen->nextBtn->isEnabled());
    EXPECT_TRUE(screen->tipsImageView1->isHidden());
    EXPECT_FALSE(screen->tipsImageView2->isHidden());
    EXPECT_EQ(screen->pageLoads(), 0u);
    letConversionsRun();
    ASSERT_TRUE(screen->conversion().allDone());
    const auto paths = screen->imagePaths();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(pixelSize(paths[0]), CGSizeMake(852, 1136)) << "covers 640 x 1136";
    EXPECT_EQ(pixelSize(paths[1]), CGSizeMake(300, 200)) << "at its own size";
    // Two things have to be there before the page loads: a chosen theme and every photo done. Here
    // the last photo is the later of the two and starts the load.
    EXPECT_EQ(screen->pageLoads(), 1u) << "loaded once, when the last photo was written";

    letPageLoad(*screen);
    auto engine = engineOf(*screen);
    ASSERT_TRUE(engine);
    EXPECT_NE(screen->webView->request()->absoluteString().find("theme-preview-deploy.html"), std::string::npos);
    // The page learns its theme through this script, with the serial number as the argument.
    EXPECT_NE(std::find(engine->evaluatedScripts.begin(), engine->evaluatedScripts.end(), "window.setTheme(3)"), engine->evaluatedScripts.end());
    // The theme's own tone plays from the app's resources.
    auto player = screen->currentPlayer();
    ASSERT_TRUE(player && player->currentItem());
    EXPECT_EQ(player->currentItem()->URL()->lastPathComponent(), "3.mp3");
    // A player item begins with an unknown status and becomes ready or failed later, so the status
    // is awaited before it is compared.
    ASSERT_TRUE(settle([&] { return player->currentItem()->status() != AVPlayerItemStatusUnknown; }, 5));
    EXPECT_EQ(player->currentItem()->status(), AVPlayerItemStatusReadyToPlay);
    EXPECT_FLOAT_EQ(player->rate(), 1.0f);
}

TEST_F(ThemePreviewTest, TheChosenMusicPlaysAndTravelsAndLeavingTheChooserEmptyBringsTheThemeBack)
{
    auto screen = open({ addPhoto(300, 200, "a.jpg") });
    letConversionsRun();
    screen->chooseTheme(indexOfTheme(*screen, 3));
    letPageLoad(*screen);
    // Copied now as the expected value for the last case, where the theme's music has to come
    // back.
    const std::string theme3Music = *screen->selfTopic->BgMusic;

    // The music button's chooser keeps its choice out of any work's settings.
    screen->editMusic();
    advance(1);
    auto chooser = std::dynamic_pointer_cast<RZBGMSettingController>(tabBar()->navigationController()->topViewController());
    ASSERT_TRUE(chooser);
    EXPECT_TRUE(chooser->isLocalEdit);
    // The chooser is popped but the test still holds it, so its report to the screen can be made
    // by hand below.
    tabBar()->navigationController()->popViewControllerAnimated(false);
    advance(0.5);

    const std::string chosen = server.baseURL() + "/music/waves.mp3";
    screen->bgmSettingController(chooser, std::string("网络"), 7, chosen);
    // The first load came from choosing the theme, the second from the new music.
    EXPECT_EQ(screen->pageLoads(), 2u) << "the page loads again";
    ASSERT_TRUE(screen->currentPlayer()->currentItem());
    EXPECT_EQ(screen->currentPlayer()->currentItem()->URL()->absoluteString(), chosen);
    letPageLoad(*screen);

    struct Case {
        const char* name;
        bool next;
        std::optional<std::string> music;
        Json url;
        bool goToEdit;
    };
    const Case cases[] = {
        { "next with chosen music", true, chosen, chosen, true },
        { "publish with chosen music", false, chosen, chosen, false },
        { "next after leaving the chooser without a choice", true, std::nullopt, theme3Music, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Repeats what the chooser reports when it closes: an id and an address after a choice, or
        // 0 and no address without one. The third case comes after a choice was set, so it shows
        // that the earlier music is dropped.
        screen->bgmSettingController(chooser, std::string("网络"), c.music ? 7 : 0, c.music);
        if (!c.music) {
            EXPECT_EQ(screen->folioMusic, "");
            EXPECT_EQ(screen->currentPlayer()->currentItem()->URL()->lastPathComponent(), "3.mp3") << "the theme's tone again";
        }
        opener->receiver->answers.clear();
        // Refusing lets the same screen answer in each case. The list is cleared just above, so
        // exactly one answer belongs to the current case.
        opener->receiver->take = false;
        // Both buttons send the same answer except for goToEdit, which nextStep sets to true and
        // share leaves out altogether.
        c.next ? screen->nextStep() : screen->share();
        ASSERT_EQ(opener->receiver->answers.size(), 1u);
        const auto& a = opener->receiver->answers[0];
        EXPECT_EQ(a.theme, 3);
        EXPECT_EQ(a.paths, screen->imagePaths());
        EXPECT_EQ(a.guids, (std::vector<std::string> { "g1", "g2" }));
        // An absent key reads as null here and so fails against the expected address.
        EXPECT_EQ(a.options.value("url", Json()), c.url);
        EXPECT_EQ(a.options.contains("goToEdit"), c.goToEdit);
        if (c.goToEdit) {
            EXPECT_EQ(a.options["goToEdit"], true);
        }
        EXPECT_EQ(a.options.value("selectedBgmID", Json()), c.music ? 7 : 0);
        // The key is present with an empty list even when there are no title pictures, whereas the
        // title key is left out.
        EXPECT_EQ(a.options["PNGs"], Json::array());
        EXPECT_FALSE(a.options.contains("folioTitle")) << "no title given";
        letPageLoad(*screen);
    }
}

TEST_F(ThemePreviewTest, HandedOverFilesAreTheReceiversAndBackDeletesOnlyItsOwn)
{
    // Taken by the receiver: releasing the screen leaves the files for the work being made.
    {
        auto screen = open({ addPhoto(300, 200, "a.jpg"), addPhoto(320, 240, "b.jpg", 2) });
        letConversionsRun();
        screen->chooseTheme(0);
        screen->nextStep();
        ASSERT_EQ(opener->receiver->answers.size(), 1u);
        // Copied before the screen is released, because these paths are needed to look for the
        // files afterwards.
        const auto handed = opener->receiver->answers[0].paths;
        ASSERT_EQ(handed.size(), 2u);
        letPageLoad(*screen);
        tabBar()->navigationController()->popToRootViewControllerAnimated(false);
        advance(1);
        // The files are worth checking once the screen has really been destroyed, which is when it
        // would delete what it still owns. The weak pointer proves that.
        std::weak_ptr<RZLocalPreViewController> gone = screen;
        screen.reset();
        advance(1);
        ASSERT_FALSE(gone.lock()) << "released";
        for (const auto& p : handed)
            EXPECT_TRUE(std::filesystem::exists(p)) << p;
    }
    // Back before the large photo is written: the written one goes, the waiting one is never written.
    const auto before = cachedPhotoFiles();
    auto screen = open({ addPhoto(300, 200, "c.jpg"), addPhoto(2448, 3264, "d.jpg", 1) });
    const auto mine = screen->imagePaths();
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(mine[0]));
    // The test still holds the screen, so the deletion and the cancelling come from back itself
    // and do not wait for the release.
    screen->back();
    letConversionsRun();
    EXPECT_FALSE(std::filesystem::exists(mine[0]));
    EXPECT_EQ(cachedPhotoFiles(), before) << "no file of this screen is left";
    EXPECT_EQ(screen->conversion().writtenCount(), 1u) << "the waiting photo was never written";
    EXPECT_EQ(screen->pageLoads(), 0u);
}

TEST_F(ThemePreviewTest, TitlePicturesFollowTheCoverLayoutsSlots)
{
    auto screen = open({ addPhoto(300, 200, "a.jpg") });
    letConversionsRun();
    screen->chooseTheme(indexOfTheme(*screen, 2));
    // Without the cover layout there are no slots: no picture, and nothing divides by zero.
    screen->folioTitle = "春游";
    screen->getTitleAndDesImage();
    EXPECT_TRUE(screen->pngImages.empty());

    // The cover layout stored: two styled-text slots, title first, description last.
    auto other = RZLocalPreViewController::create();
    // Two slots share Category 7, with another category between them. sizes keeps these two in
    // order, so 240 x 60 takes the title and 200 x 30 the description.
    Json slots = Json::array({ { { "Category", 7 }, { "W", 240 }, { "H", 60 } }, { { "Category", 2 }, { "W", 320 }, { "H", 300 } },
        { { "Category", 7 }, { "W", 200 }, { "H", 30 } } });
    ASSERT_TRUE(RZSqliteTool::saveLayouts(Json { { "ID", 175 }, { "Label", "封面" }, { "Medias", slots } }));
    other->picker = opener;
    other->setAssets({});
    // The theme is chosen after the layout was stored, so the slots are there to be found.
    other->chooseTheme(indexOfTheme(*other, 2));
    ASSERT_EQ(other->sizes().size(), 2u) << "only the styled-text slots";

    struct Case {
        const char* name;
        const char* title;
        const char* description;
        std::vector<CGSize> pictures;
    };
    // At scale 2 the slots become 480 x 120 and 400 x 60 pixels. A description without a title
    // gives no picture at all, so the title decides whether anything is drawn.
    const Case cases[] = {
        { "title and description", "春游踏青", "三月的一天", { CGSizeMake(480, 120), CGSizeMake(400, 60) } },
        { "no description", "春游踏青", "", { CGSizeMake(480, 120) } },
        { "no title", "", "三月的一天", {} },
    };
    // Holds the files of the previous case. Each call of getTitleAndDesImage must delete them,
    // also when it draws nothing new.
    std::vector<std::string> earlier;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        other->folioTitle = std::string(c.title);
        other->folioDescription = std::string(c.description);
        other->getTitleAndDesImage();
        for (const auto& p : earlier)
            EXPECT_FALSE(std::filesystem::exists(p)) << "the earlier pictures go";
        ASSERT_EQ(other->pngImages.size(), c.pictures.size());
        for (size_t i = 0; i < c.pictures.size(); ++i) {
            EXPECT_EQ(std::filesystem::path(other->pngImages[i]).extension(), ".png");
            EXPECT_EQ(pixelSize(other->pngImages[i]), c.pictures[i]) << "the slot's size at scale 2";
        }
        earlier = other->pngImages;
    }
    // The text fills its slot: the size that makes the measured box meet the slot's tighter side.
    EXPECT_DOUBLE_EQ(RZLocalPreViewController::fittingFontSize(CGSizeMake(120, 40), CGSizeMake(240, 60)), 45);
    EXPECT_DOUBLE_EQ(RZLocalPreViewController::fittingFontSize(CGSizeMake(480, 40), CGSizeMake(240, 60)), 15);
    // A box without width would mean a division by zero, so the result is 0.
    EXPECT_EQ(RZLocalPreViewController::fittingFontSize(CGSizeMake(0, 40), CGSizeMake(240, 60)), 0);
}

TEST_F(ThemePreviewTest, AnEmptyStoreAsksTheServiceAndTheStripShowsTheFreshList)
{
    auto photo = addPhoto(300, 200, "a.jpg");
    // Whatever the launch fetched has landed; then the table is emptied.
    advance(1);
    ASSERT_TRUE(RZSqliteTool::catalogueDatabase()->executeStatements("DELETE FROM t_topics;"));
    // Reads the store the way the app does, to be sure that the screen will find no themes and has
    // to ask the service.
    ASSERT_TRUE(RZSqliteTool::cacheTopics().empty());
    server.failNext("/theme/themes", orchid::Fault::delay(300));
    auto screen = open({ photo });
    EXPECT_TRUE(screen->topics().empty());
    EXPECT_TRUE(screen->ac()->isAnimating()) << "the spinner while the themes come";
    ASSERT_TRUE(settle([&] { return !screen->ac()->isAnimating(); }, 10));
    // The screen's list matches what is stored, so the answer went into the table before the list
    // was read again.
    EXPECT_EQ(screen->topics().size(), RZSqliteTool::cacheTopics().size());
    EXPECT_FALSE(screen->topics().empty()) << "the list read again after the load";
    EXPECT_EQ(screen->themesView->numberOfItemsInSection(0), long(screen->topics().size()));

    // The chosen tile on the picture: its name pink, a pink frame round its picture.
    letConversionsRun();
    // In UIKit a selection made in code does not call the delegate. The tile is therefore marked
    // here and the theme chosen by a separate call.
    screen->themesView->selectItemAtIndexPath(NSIndexPath::indexPathForItem(1, 0), false, UICollectionViewScrollPositionNone);
    screen->chooseTheme(1);
    advance(0.5);
    auto chosen = std::dynamic_pointer_cast<RZMutableImageStyleCell>(screen->themesView->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(1, 0)));
    auto plain = std::dynamic_pointer_cast<RZMutableImageStyleCell>(screen->themesView->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(0, 0)));
    // A collection view gives no cell for an item that is not on screen, so both tiles must be
    // visible before their pixels are read.
    ASSERT_TRUE(chosen && plain);
    EXPECT_EQ(chosen->nameLabel->text(), screen->topics()[1]->ThemeName);
    auto shot = host->renderScreen();
    const double scale = 4;
    // Takes a point inside a view, converts it to window coordinates and multiplies by the scale.
    // The mask drops the top byte, leaving the colour to compare.
    auto at = [&](const std::shared_ptr<UIView>& v, double x, double y) {
        const CGRect f = v->convertRectToView(v->bounds(), nullptr);
        return shot->pixelAt(size_t((f.origin.x + x) * scale), size_t((f.origin.y + y) * scale)) & 0xffffff;
    };
    // Half a point from the left edge is 2 pixels at scale 4, which lies on the thin frame; 25
    // points down keeps clear of the corner.
    EXPECT_EQ(at(chosen->selectedFrame, 0.5, 25), 0xFE2454u) << "the frame's left edge";
    EXPECT_NE(at(plain->imageView, 0.5, 25), 0xFE2454u) << "no frame on the other tiles";
}
