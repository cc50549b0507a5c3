// Quick create through the real screens, played as a user would: the centre button, the create-mode
// picker, the style step (its wheel once every photo is written, a theme, "下一步" off while
// creating), the progress screen and the new work opened; the work and its draft entry stored on
// both sides; the step's files gone once the picker has closed. And the road where the creation
// fails: the button comes back, nothing is stored, the photos are still there for the next try.
#include "StyleStepFixture.h"

#include <HUD/HUDView.h>
#include <HUD/ProgressHUD.h>
#include <Main/Other/RZQuickCreate.h>
#include <UIKit/UIScrollView.h>

#include <cxxabi.h>

namespace {

class QuickCreateFlowTest : public StyleStepFixture {
protected:
    void TearDown() override
    {
        // The editor's first appearance animates (the carousel's fade, the page's buttons): let
        // it end, since running animations hold their views.
        advance(2);
        StyleStepFixture::TearDown();
    }
    // Signed in, a library of the sample photos, the tab bar up; the centre button tapped.
    std::shared_ptr<RZQuickCreatePicker> tapCreate()
    {
        signIn();
        fillLibraryWithSamplePhotos();
        launchToTabBar();
        settle([] { return false; }, 0.3);
        auto button = host->findByAccessibilityLabel("创建");
        EXPECT_TRUE(button);
        if (!button)
            return nullptr;
        EXPECT_TRUE(host->tap(button));
        advance(1);
        return std::dynamic_pointer_cast<RZQuickCreatePicker>(tabBar()->presentedPicker());
    }
    // The photos at these places of the camera roll (newest first), through the picker.
    std::shared_ptr<RZChooseThemeController> pick(const std::shared_ptr<RZQuickCreatePicker>& picker, std::vector<size_t> places)
    {
        std::shared_ptr<RZChooseThemeController> step;
        bool done = false;
        picker->pickNewestPhotos(std::move(places), [&](std::shared_ptr<RZChooseThemeController> s) {
            step = std::move(s);
            done = true;
        });
        EXPECT_TRUE(runUntil([&] { return done; }, 10));
        return step;
    }
    // Spins the wheel by `rows` rows with a finger (rows are 35 points, drawn twice as large).
    // Chooses a wheel row as the wheel reports a user's spin (the selection, then the delegate's
    // call). A finger's drag is not used: the platform wheel, drawn at twice its size, does not keep
    // its selected row in step with where a drag leaves it.
    void spinTo(const std::shared_ptr<RZChooseThemeController>& step, long row)
    {
        step->chooseRow(row);
        advance(0.5);
    }
    std::vector<std::string> toasts()
    {
        std::vector<std::string> out;
        for (const auto& hud : HUDView::allHUDsForView(delegate->window))
            if (hud->isShowing())
                out.push_back(hud->labelText().value_or(""));
        return out;
    }
    static std::string className(const UIViewController& c)
    {
        int status = 0;
        char* name = abi::__cxa_demangle(typeid(c).name(), nullptr, nullptr, &status);
        std::string out = status == 0 && name ? name : typeid(c).name();
        std::free(name);
        return out;
    }
};

} // namespace

TEST_F(QuickCreateFlowTest, FromTheCentreButtonToTheNewWorkInTheEditor)
{
    auto picker = tapCreate();
    ASSERT_TRUE(picker);
    // The real picker in create mode: limit 9, the camera roll first, newest first.
    EXPECT_EQ(picker->type, 0);
    EXPECT_TRUE(picker->isCreatWork);
    EXPECT_EQ(picker->maximumNumberOfSelectionPhoto, 9);
    EXPECT_EQ(picker->pickerDelegate().get(), static_cast<PicaAssetsPickerControllerDelegate*>(tabBar().get()));
    bool loaded = false;
    picker->whenPhotosLoaded([&] { loaded = true; });
    ASSERT_TRUE(runUntil([&] { return loaded; }, 10));
    ASSERT_FALSE(picker->groups()->empty());
    EXPECT_EQ(picker->groups()->front()->type(), ALAssetsGroupSavedPhotos);
    EXPECT_EQ(picker->assetsGroup(), picker->groups()->front());

    // Three photos in tap order: the third newest, the newest, the second newest.
    std::weak_ptr<RZChooseThemeController> weakStep;
    std::set<std::string> files;
    std::vector<std::string> paths;
    int64_t theme = 0;
    std::string music;
    {
        auto step = pick(picker, { 2, 0, 1 });
        ASSERT_TRUE(step);
        weakStep = step;
        EXPECT_EQ(picker->navigationController()->topViewController(), step);
        EXPECT_EQ(step->assets().size(), 3u);
        letConversionsRun();
        ASSERT_TRUE(step->allPhotosDone());
        EXPECT_FALSE(step->pickView()->isHidden()) << "the wheel once every photo is written";
        EXPECT_EQ(step->writtenCount(), 3u);
        EXPECT_FALSE(step->nextBtn()->isEnabled());

        // The theme with music is the third.
        const auto& topics = step->topics();
        ASSERT_GE(topics.size(), 3u);
        ASSERT_TRUE(topics[2]->BgMusic && !topics[2]->BgMusic->empty());
        spinTo(step, 3);
        ASSERT_EQ(step->pickView()->selectedRowInComponent(0), 3);
        ASSERT_EQ(step->selfTopic(), topics[2]);
        EXPECT_TRUE(step->nextBtn()->isEnabled());
        theme = topics[2]->SerialNumber;
        music = *topics[2]->BgMusic;
        paths = step->writtenPaths();
        files = cachedPhotoFiles();
        EXPECT_EQ(files, std::set<std::string>(paths.begin(), paths.end()));

        // Holding the creation back, so the screens in between can be seen.
        server.failNext("/WorkV2/Create", orchid::Fault::delay(600));
        ASSERT_TRUE(host->tap(step->nextBtn()));
        EXPECT_TRUE(step->isCreating());
        EXPECT_FALSE(step->nextBtn()->isEnabled()) << "disabled while creating";
        EXPECT_TRUE(ProgressHUD::isVisible()) << "the progress screen";
        host->tap(step->nextBtn()); // a second tap on the disabled button
        EXPECT_TRUE(std::filesystem::exists(paths[0])) << "the files stay while the picker is up";
    }
    ASSERT_TRUE(settle([&] { return !tabBar()->quickCreate()->isRunning(); }, 10));
    advance(1);
    EXPECT_EQ(server.requestsTo("/WorkV2/Create").size(), 1u) << "one work for a double tap";
    EXPECT_FALSE(ProgressHUD::isVisible());

    // What the service got: the three photos (uploaded from the step's files), the theme, its music.
    auto create = server.lastRequestTo("/WorkV2/Create");
    ASSERT_TRUE(create);
    ASSERT_EQ(create->json["files"].size(), 3u);
    for (const auto& f : create->json["files"])
        EXPECT_TRUE(server.uploadedObject(f.get<std::string>())) << f;
    // In tap order: the first upload is of the first path's bytes.
    auto firstUploaded = server.uploadedObject(create->json["files"][0].get<std::string>());
    ASSERT_TRUE(firstUploaded);
    EXPECT_TRUE(firstUploaded->size() > 3 && uint8_t((*firstUploaded)[0]) == 0xFF && uint8_t((*firstUploaded)[1]) == 0xD8);
    EXPECT_EQ(create->json["themeId"], theme);
    EXPECT_EQ(create->json["bgMusic"], music);

    // The new work, opened by the tab bar's opener on its own stack.
    auto nav = tabBar()->navigationController();
    ASSERT_TRUE(nav);
    auto editor = nav->topViewController();
    ASSERT_TRUE(editor);
    const int64_t id = NSUserDefaults::standardUserDefaults()->integerForKey("SettingWorkID");
    ASSERT_GT(id, 0) << "the opener stores the work's ID first";
    EXPECT_TRUE(editor->hidesBottomBarWhenPushed);
    if (auto placeholder = std::dynamic_pointer_cast<RZPlaceholderController>(editor)) {
        EXPECT_EQ(placeholder->screenName(), "RZFolioEditController");
        EXPECT_EQ(placeholder->arguments["workID"], id);
        EXPECT_EQ(placeholder->arguments["isNewCreat"], true);
    } else {
        EXPECT_NE(className(*editor).find("RZFolioEditController"), std::string::npos) << className(*editor);
    }
    EXPECT_FALSE(tabBar()->presentedViewController()) << "the picker has closed";

    // Both sides hold the work; the user's database its draft entry.
    auto stored = RZSqliteTool::searchPublishWithID(id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->ThemeId, theme);
    EXPECT_EQ(stored->Pages.size(), 3u);
    auto draft = RZSqliteTool::searchTrashWithID(id);
    ASSERT_TRUE(draft);
    const Json works = server.state()["works"];
    ASSERT_TRUE(works.contains(std::to_string(id)));
    const Json& served = works[std::to_string(id)];
    EXPECT_EQ(served["ThemeId"], theme);
    EXPECT_EQ(served["BackgroundMusic"], music);
    EXPECT_EQ(served["Status"], "Draft");
    ASSERT_EQ(served["Pages"].size(), stored->Pages.size());
    for (size_t i = 0; i < stored->Pages.size(); ++i) {
        const Json& page = served["Pages"][i];
        EXPECT_EQ(stored->Pages[i]->ID, page["ID"].get<int64_t>()) << i;
        ASSERT_EQ(stored->Pages[i]->Medias.size(), page["Medias"].size()) << i;
        EXPECT_EQ(stored->Pages[i]->Medias[0]->ID, page["Medias"][0]["ID"].get<int64_t>()) << i;
        EXPECT_EQ(stored->Pages[i]->Medias[0]->Uri.value_or(""), page["Medias"][0]["Uri"].get<std::string>()) << i;
        EXPECT_EQ(page["Medias"][0]["Uri"], create->json["files"][i]) << "page " << i << " is photo " << i;
    }

    // The step went with the picker, and its files with it.
    picker.reset();
    advance(1);
    EXPECT_TRUE(weakStep.expired());
    for (const auto& f : files)
        EXPECT_FALSE(std::filesystem::exists(f)) << f;
    EXPECT_TRUE(cachedPhotoFiles().empty());
}

TEST_F(QuickCreateFlowTest, AFailedCreationGivesTheButtonBackAndKeepsThePhotos)
{
    auto picker = tapCreate();
    ASSERT_TRUE(picker);
    auto step = pick(picker, { 0 });
    ASSERT_TRUE(step);
    letConversionsRun();
    spinTo(step, 1);
    ASSERT_TRUE(step->selfTopic());
    const auto paths = step->writtenPaths();
    ASSERT_EQ(paths.size(), 1u);

    server.failNext("/WorkV2/Create", orchid::Fault::code(500));
    ASSERT_TRUE(host->tap(step->nextBtn()));
    EXPECT_FALSE(step->nextBtn()->isEnabled());
    ASSERT_TRUE(settle([&] { return !tabBar()->quickCreate()->isRunning(); }, 10));
    EXPECT_EQ(toasts(), std::vector<std::string> { "生成失败~" });
    EXPECT_TRUE(step->nextBtn()->isEnabled()) << "the tab bar told the step: it can be tried again";
    EXPECT_FALSE(step->isCreating());
    EXPECT_EQ(tabBar()->presentedPicker(), picker);
    EXPECT_EQ(picker->navigationController()->topViewController(), step);
    EXPECT_TRUE(std::filesystem::exists(paths[0]));
    EXPECT_TRUE(RZSqliteTool::cacheTrashLists().empty());
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->objectForKey("SettingWorkID").has_value());

    // The second try makes the work.
    advance(1);
    ASSERT_TRUE(host->tap(step->nextBtn()));
    ASSERT_TRUE(settle([&] { return !tabBar()->quickCreate()->isRunning(); }, 10));
    advance(1);
    EXPECT_EQ(server.requestsTo("/WorkV2/Create").size(), 2u);
    EXPECT_EQ(RZSqliteTool::cacheTrashLists().size(), 1u);
    EXPECT_FALSE(tabBar()->presentedViewController());
}

TEST_F(QuickCreateFlowTest, TickingInTheGridStopsAtNineAndStartPushesThemInTapOrder)
{
    signIn();
    launchToTabBar();
    for (int i = 0; i < 11; ++i)
        addPhoto(120, 90, "IMG_" + std::to_string(100 + i) + ".JPG", uint32_t(i));
    tabBar()->createButtonTapped();
    advance(1);
    auto picker = std::dynamic_pointer_cast<RZQuickCreatePicker>(tabBar()->presentedPicker());
    ASSERT_TRUE(picker);
    ASSERT_TRUE(picker->makeButton());
    EXPECT_EQ(picker->makeButton()->currentTitle().value_or(""), "开始制作");
    EXPECT_FALSE(picker->makeButton()->isEnabled()) << "nothing ticked yet";
    ASSERT_TRUE(runUntil([&] { return picker->assets().size() == 11; }, 10));
    std::vector<std::shared_ptr<ALAsset>> roll;
    bool listed = false;
    RZQuickCreatePicker::loadCameraRollPhotos([&](std::vector<std::shared_ptr<ALAsset>> photos) {
        roll = std::move(photos);
        listed = true;
    });
    ASSERT_TRUE(runUntil([&] { return listed; }, 5));
    ASSERT_EQ(roll.size(), 11u);
    EXPECT_EQ(roll[0]->defaultRepresentation()->filename(), "IMG_110.JPG");
    for (size_t i = 0; i < 11; ++i)
        EXPECT_EQ(picker->assets()[i]->url(), roll[i]->url()) << "the grid lists the camera roll newest first";
    // Ten ticks, from the oldest up: the tenth is refused with the create-mode message.
    auto grid = picker->collectionView();
    for (long item = 11; item >= 2; --item) {
        grid->scrollToItemAtIndexPath(NSIndexPath::indexPathForItem(item, 0), UICollectionViewScrollPositionCenteredVertically, false);
        grid->layoutIfNeeded();
        ASSERT_TRUE(host->tap(grid->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(item, 0))));
        advance(0.25);
    }
    EXPECT_EQ(picker->selectedItems().size(), 9u);
    std::vector<std::string> messages;
    for (const auto& hud : HUDView::allHUDsForView(picker->view()))
        if (hud->isShowing())
            messages.push_back(hud->labelText().value_or(""));
    EXPECT_EQ(messages, std::vector<std::string> { "一次最多选9张\n更多页数可以在编辑时添加" });
    EXPECT_EQ(picker->imageCountLable()->text().value_or(""), "9");
    ASSERT_TRUE(picker->makeButton()->isEnabled());
    ASSERT_TRUE(host->tap(picker->makeButton()));
    advance(1);
    auto step = picker->styleStep();
    ASSERT_TRUE(step);
    ASSERT_EQ(step->assets().size(), 9u) << "the create-mode limit";
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(step->assets()[i]->url(), roll[10 - i]->url()) << "tap order";
    // A second confirmation while the step is up pushes nothing.
    picker->btnAction(104);
    advance(1);
    EXPECT_EQ(picker->navigationController()->viewControllers().size(), 2u);
}
