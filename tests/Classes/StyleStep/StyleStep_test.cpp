// The style step on real photos: the files it writes (names, format, sizes by the cover rule with its
// cap), when the wheel shows, the per-step count, cancelled conversions, photos that cannot be read
// or written, the theme list, the answer and the files' life.
#include "StyleStepFixture.h"

#include <Database/SQLiteDatabase.h>
#include <Foundation/Log.h>

#include <cmath>

namespace {

// The TEST_F cases below start with openPicker, which signs in and brings up the tab bar before it
// asks for the picker; push then puts a step on that picker. A case that must see a photo still
// waiting calls pickInGrid itself, because push lets time pass before it returns.
class StyleStepTest : public StyleStepFixture {
protected:
    // A screen of 1500 x 2668 pixels: the full-screen images of the size cases are the photos
    // themselves (fitted inside, never enlarged).
    void useLargeScreen()
    {
        // The old host is released first. With the assignment alone the new host would be built
        // while the old one still existed. The scale of 4 gives the size: 375 x 4 = 1500 and 667 x
        // 4 = 2668.
        host.reset();
        host = std::make_unique<HeadlessHost>(HostOptions { { 375, 667 }, 4 });
    }

    // Signed in, the tab bar up and the create-mode picker presented.
    std::shared_ptr<RZQuickCreatePicker> openPicker()
    {
        signIn();
        launchToTabBar();
        auto tab = tabBar();
        // ASSERT macros return void and cannot be used in a function with a result, so the failure
        // is recorded here and a null picker goes back. Each caller stops on it with its own
        // ASSERT_TRUE.
        EXPECT_TRUE(tab);
        if (!tab)
            return nullptr;
        tab->createButtonTapped();
        advance(1);
        // The cast gives null when nothing, or a controller of another type, is presented.
        return std::dynamic_pointer_cast<RZQuickCreatePicker>(tab->presentedPicker());
    }
    // A step pushed on the picker with these assets; the push settles.
    std::shared_ptr<RZChooseThemeController> push(const std::shared_ptr<RZQuickCreatePicker>& picker, std::vector<std::shared_ptr<ALAsset>> assets)
    {
        auto step = pickInGrid(picker, assets);
        advance(1);
        return step;
    }
};

} // namespace

// The factor is the larger of 640 / width and 1136 / height, but at most 1. For 3024 x 4032 these
// are 0.2116 and 0.2817, so the height decides and the result is 852 x 1136. For 2000 x 1000 they
// are 0.32 and 1.136, so the cap holds the photo at its own size.
TEST(StyleStepRule, CoverFactorCappedAtOne)
{
    struct Case {
        CGSize in, out;
    } cases[] = {
        { { 640, 1136 }, { 640, 1136 } },     // exactly 727040 pixels: as it is
        { { 1280, 2272 }, { 640, 1136 } },    // halved
        { { 2000, 1000 }, { 2000, 1000 } },   // the cover factor would enlarge it: capped
        { { 750, 1334 }, { 640, 1138.3466 } }, // the wider side decides
        { { 1334, 750 }, { 1334, 750 } },     // 1136 / 750 > 1: capped
        { { 3024, 4032 }, { 852, 1136 } },
        { { 300, 200 }, { 300, 200 } },
    };
    for (const auto& c : cases) {
        const CGSize got = RZChooseThemeController::targetSize(c.in);
        // The result is not rounded to whole pixels: 1334 x 640 / 750 is 1138.3466..., hence a
        // tolerance instead of equality.
        EXPECT_NEAR(got.width, c.out.width, 0.01) << c.in.width << " x " << c.in.height;
        EXPECT_NEAR(got.height, c.out.height, 0.01) << c.in.width << " x " << c.in.height;
    }
}

TEST_F(StyleStepTest, WritesEveryPhotoAsAJPEGUnderANewGUIDAtTheRulesSize)
{
    // This must come before openPicker, because it replaces the host that the app is launched on.
    // A 1280 x 2272 photo fits inside the larger screen, so the size rule is measured on the photo
    // itself and not on an image already reduced for the screen.
    useLargeScreen();
    auto picker = openPicker();
    ASSERT_TRUE(picker);
    struct Photo {
        size_t w, h;
        double outW, outH;
        bool large;
    } photos[] = {
        { 1280, 2272, 640, 1136, true },
        { 640, 1136, 640, 1136, false },
        { 2000, 1000, 2000, 1000, true },
        { 750, 1334, 640, 1138.35, true },
        { 300, 200, 300, 200, false },
    };
    std::vector<std::shared_ptr<ALAsset>> assets;
    size_t n = 0;
    for (const auto& p : photos)
        assets.push_back(addPhoto(p.w, p.h, "IMG_" + std::to_string(++n) + ".JPG"));
    // The step is neither pushed nor given a picker: setAssets alone starts the writing, so the
    // counts can be read before the main queue has turned.
    auto step = RZChooseThemeController::create();
    step->setAssets(assets);
    // Small photos are written at once, large ones wait for the main queue.
    EXPECT_EQ(step->writtenCount(), 2u);
    // 640 x 1136 and 300 x 200 are the two written at once; 1280 x 2272, 2000 x 1000 and 750 x
    // 1334 wait.
    EXPECT_EQ(step->waitingConversions(), 3u);
    // imagePaths keeps one slot per asset in selection order. A slot stays empty until its photo
    // is written, so slot 1 can be filled while slot 0 still waits.
    EXPECT_FALSE(step->imagePaths()[0]);
    EXPECT_TRUE(step->imagePaths()[1]);
    letConversionsRun();
    EXPECT_EQ(step->writtenCount(), 5u);
    EXPECT_TRUE(step->allPhotosDone());
    ASSERT_EQ(step->imagePaths().size(), 5u);

    std::set<std::string> names;
    for (size_t i = 0; i < 5; ++i) {
        ASSERT_TRUE(step->imagePaths()[i]) << i;
        const std::filesystem::path path(*step->imagePaths()[i]);
        EXPECT_EQ(path.parent_path().string(), Sandbox::cachesDirectory());
        const std::string name = path.filename().string();
        // A GUID in text form has 32 hexadecimal digits and 4 dashes, 36 characters in all. The
        // character test below also requires lower case, and the name carries no extension
        // although the content is JPEG.
        EXPECT_EQ(name.size(), 36u) << name;
        EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-'; })) << name;
        EXPECT_TRUE(path.extension().empty());
        names.insert(name);
        EXPECT_TRUE(isJPEG(path.string())) << i;
        const CGSize size = pixelSize(path.string());
        // A file has whole pixels while the rule can give a fraction, such as 1138.35, so one
        // pixel of difference is allowed.
        EXPECT_NEAR(size.width, photos[i].outW, 1.0) << i;
        EXPECT_NEAR(size.height, photos[i].outH, 1.0) << i;
    }
    // The set drops duplicates, so two photos sharing a name would leave fewer than five entries.
    EXPECT_EQ(names.size(), 5u) << "a new GUID for every photo";
    EXPECT_EQ(step->writtenPaths().size(), 5u);

    // The file is JPEG at quality 0.5: the same picture at 0.5 has the same size, give or take.
    auto decoded = CGImageCreateWithData(*NSData::dataWithContentsOfFile(*step->imagePaths()[4]));
    ASSERT_TRUE(decoded);
    // Photo 4 is the 300 x 200 one, which is written without scaling. That leaves the JPEG quality
    // as the main thing that can move the byte count, and 20 percent leaves room for the second
    // decoding and encoding.
    const size_t atHalf = CGImageEncodeJPEG(CGImageCreateWithData(photoBytes(300, 200)), 0.5).size();
    const size_t written = NSData::dataWithContentsOfFile(*step->imagePaths()[4])->size();
    EXPECT_LT(std::abs(double(written) - double(atHalf)), 0.2 * double(atHalf));
}

TEST_F(StyleStepTest, TheWheelEndsVisibleWhetherThePhotosComeBeforeOrAfterTheViews)
{
    auto picker = openPicker();
    ASSERT_TRUE(picker);
    // Every photo small: all written, and the wheel's block run, before the views exist.
    auto early = RZChooseThemeController::create();
    // Both photos are small enough to be written inside setAssets. The wheel does not exist yet at
    // that point, so its visible state has to be carried over to the moment when the views load.
    early->setAssets(std::vector<std::shared_ptr<ALAsset>> { addPhoto(400, 300, "a.jpg"), addPhoto(300, 400, "b.jpg") });
    letConversionsRun();
    EXPECT_TRUE(early->allPhotosDone());
    EXPECT_FALSE(early->isViewLoaded());
    early->setPicker(picker);
    picker->navigationController()->pushViewController(early, true);
    advance(1);
    ASSERT_TRUE(early->pickView());
    EXPECT_FALSE(early->pickView()->isHidden());
    EXPECT_TRUE(early->isVisible());
    // The first step is taken off so that the second one starts from the same picker.
    picker->navigationController()->popViewControllerAnimated(false);
    advance(1);

    // A large photo: the views come first, the wheel once its conversion ran.
    auto late = pickInGrid(picker, { addPhoto(1280, 2272, "c.jpg") });
    ASSERT_TRUE(late);
    EXPECT_TRUE(late->isViewLoaded());
    EXPECT_FALSE(late->allPhotosDone());
    EXPECT_TRUE(late->pickView()->isHidden()) << "hidden while a photo waits";
    letConversionsRun();
    EXPECT_TRUE(late->allPhotosDone());
    EXPECT_FALSE(late->pickView()->isHidden());
}

TEST_F(StyleStepTest, APoppedStepsConversionsAreCancelledAndTheNextStepCountsItsOwn)
{
    auto picker = openPicker();
    ASSERT_TRUE(picker);
    auto big1 = addPhoto(1280, 2272, "big1.jpg");
    auto big2 = addPhoto(2000, 1000, "big2.jpg");
    auto small = addPhoto(320, 240, "small.jpg");
    // A weak pointer watches the step without keeping it alive. The braces below end the test's
    // own strong reference; without them the step could not expire.
    std::weak_ptr<RZChooseThemeController> first;
    {
        auto step = pickInGrid(picker, { big1, big2, small });
        ASSERT_TRUE(step);
        first = step;
        // The 320 x 240 photo is written at once, while the two large ones are still in the queue
        // when back is called.
        EXPECT_EQ(step->writtenCount(), 1u);
        EXPECT_EQ(step->waitingConversions(), 2u);
        // Back before the queue turns: its conversions go with it.
        step->back();
    }
    // This gives the queue the turn in which the two conversions would have run had they not been
    // cancelled.
    advance(1);
    EXPECT_TRUE(first.expired()) << "nothing holds a popped step";
    EXPECT_TRUE(cachedPhotoFiles().empty()) << "its written photo went with it, and the waiting ones were never written";

    auto second = push(picker, { small });
    ASSERT_TRUE(second);
    letConversionsRun();
    // Were the cancelled conversions or the first step's small photo counted here too, this would
    // be more than 1.
    EXPECT_EQ(second->finishedCount(), 1u);
    EXPECT_EQ(second->writtenCount(), 1u);
    EXPECT_TRUE(second->allPhotosDone());
    EXPECT_FALSE(second->pickView()->isHidden());
    // Comparing the whole set shows that the caches hold this step's file and nothing left by the
    // first step.
    EXPECT_EQ(cachedPhotoFiles(), std::set<std::string>({ *second->imagePaths()[0] }));
}

TEST_F(StyleStepTest, PhotosThatCannotBeReadOrWrittenAreLeftOutAndLogged)
{
    std::vector<std::string> warnings;
    // The filter keeps warnings that name the style step, so that a warning from another part of
    // the app does not change the counts below.
    Log::setSink([&](LogLevel level, const std::string& line) {
        if (level == LogLevel::Warning && line.find("style step") != std::string::npos)
            warnings.push_back(line);
    });
    auto picker = openPicker();
    ASSERT_TRUE(picker);
    auto a = addPhoto(400, 300, "a.jpg", 0);
    auto gone = addPhoto(400, 300, "gone.jpg", 1);
    auto c = addPhoto(1280, 2272, "c.jpg", 2);
    // The file goes after the asset was made, so the asset can still be picked but its picture can
    // no longer be read.
    std::filesystem::remove(std::filesystem::path(UIImagePickerController::photoLibraryPath()) / "gone.jpg");

    auto step = push(picker, { a, gone, c });
    ASSERT_TRUE(step);
    letConversionsRun();
    EXPECT_TRUE(step->allPhotosDone());
    EXPECT_FALSE(step->pickView()->isHidden());
    EXPECT_FALSE(step->imagePaths()[1]) << "no path for a photo that was never written";
    // writtenPaths leaves out the empty slots and keeps the order: imagePaths holds a, nothing, c
    // and writtenPaths holds a, c.
    ASSERT_EQ(step->writtenPaths().size(), 2u);
    EXPECT_EQ(step->writtenPaths()[0], *step->imagePaths()[0]);
    EXPECT_EQ(step->writtenPaths()[1], *step->imagePaths()[2]);
    EXPECT_EQ(warnings.size(), 1u);
    // The first step is popped and released while the caches folder still exists, since a released
    // step deletes its files there.
    picker->navigationController()->popViewControllerAnimated(false);
    step.reset();
    advance(1);

    // Caches that cannot take a file: nothing is written, nothing recorded, next stays off.
    const std::string caches = Sandbox::cachesDirectory();
    std::filesystem::remove_all(caches);
    // A plain file now stands where the folder was, so no path below it can be created and both
    // writes fail.
    ASSERT_TRUE(NSData::writeToFile(std::string("not a folder"), caches));
    warnings.clear();
    auto none = push(picker, { a, c });
    ASSERT_TRUE(none);
    letConversionsRun();
    // A photo that failed counts as done. Otherwise one bad photo would keep the wheel hidden for
    // good.
    EXPECT_TRUE(none->allPhotosDone());
    EXPECT_EQ(none->writtenCount(), 0u);
    EXPECT_TRUE(none->writtenPaths().empty());
    EXPECT_EQ(warnings.size(), 2u);
    ASSERT_GT(none->topics().size(), 0u);
    // Row 0 is the prompt, so row 1 is the first theme. The theme is set, yet the button needs a
    // written photo as well.
    none->chooseRow(1);
    EXPECT_TRUE(none->selfTopic());
    EXPECT_FALSE(none->nextBtn()->isEnabled()) << "a theme but no photo: nothing to answer with";
    Log::setSink(nullptr);
}

TEST_F(StyleStepTest, ThemesComeFromTheCatalogueOrTheServiceInSerialOrder)
{
    auto picker = openPicker();
    ASSERT_TRUE(picker);
    const Json served = orchid::seedThemes();
    // The launch's catalogue sync stored them.
    {
        auto step = push(picker, { addPhoto(300, 200, "a.jpg") });
        ASSERT_EQ(step->topics().size(), served.size());
        for (size_t i = 0; i < served.size(); ++i) {
            EXPECT_EQ(step->topics()[i]->SerialNumber, served[i]["SerialNumber"].get<int64_t>());
            EXPECT_EQ(step->topics()[i]->ThemeName.value_or(""), served[i]["ThemeName"].get<std::string>());
        }
        // The extra row is the prompt at row 0, which stands for no theme; theme i is therefore at
        // row i + 1.
        EXPECT_EQ(step->numberOfRowsInComponent(*step->pickView(), 0), long(served.size()) + 1);
        picker->navigationController()->popViewControllerAnimated(false);
        advance(1);
    }

    // An empty theme table: only "请选择" until the service answers, then every theme by serial number.
    ASSERT_TRUE(RZSqliteTool::catalogueDatabase()->executeStatements("DELETE FROM t_topics;"));
    // The launch has already fetched themes. Clearing the record lets the count further down cover
    // this step's request alone.
    server.clearRequests();
    // The service now answers in descending order, so an ascending wheel can come from sorting but
    // not from the order of arrival.
    Json reversed = Json::array();
    for (auto it = served.rbegin(); it != served.rend(); ++it)
        reversed.push_back(*it);
    server.setThemes(reversed);
    // The delay keeps the answer away long enough for the wheel to be seen with its single prompt
    // row.
    server.failNext("/theme/themes", orchid::Fault::delay(300));
    auto step = push(picker, { addPhoto(300, 200, "b.jpg") });
    ASSERT_TRUE(step);
    letConversionsRun();
    EXPECT_EQ(step->pickView()->numberOfRowsInComponent(0), 1);
    auto first = std::dynamic_pointer_cast<UILabel>(step->pickView()->viewForRow(0, 0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text().value_or(""), "请选择");
    ASSERT_TRUE(settle([&] { return step->pickView()->numberOfRowsInComponent(0) > 1; }));
    EXPECT_EQ(server.requestsTo("/theme/themes").size(), 1u);
    ASSERT_EQ(step->pickView()->numberOfRowsInComponent(0), long(served.size()) + 1);
    for (size_t i = 0; i < served.size(); ++i) {
        auto label = std::dynamic_pointer_cast<UILabel>(step->pickView()->viewForRow(long(i) + 1, 0));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text().value_or(""), served[i]["ThemeName"].get<std::string>()) << "ascending serial number";
    }
}

TEST_F(StyleStepTest, WithoutThemesOnlyTheFirstRowAndBackIsTheWayOut)
{
    auto picker = openPicker();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(RZSqliteTool::catalogueDatabase()->executeStatements("DELETE FROM t_topics;"));
    server.failNext("/theme/themes", orchid::Fault::code(500));
    auto step = push(picker, { addPhoto(300, 200, "a.jpg") });
    ASSERT_TRUE(step);
    settle([&] { return server.requestsTo("/theme/themes").size() >= 1; });
    // A condition that stays false makes settle use up its whole 0.3, which gives the failed
    // answer time to be handled.
    settle([] { return false; }, 0.3);
    letConversionsRun();
    EXPECT_EQ(step->pickView()->numberOfRowsInComponent(0), 1);
    // With one row in the wheel, row 1 is out of range. Choosing it must leave the theme empty and
    // not read past the list.
    step->chooseRow(1);
    EXPECT_FALSE(step->selfTopic());
    EXPECT_FALSE(step->nextBtn()->isEnabled());
}

TEST_F(StyleStepTest, TheAnswerCarriesThePathsInSelectionOrderTheThemeAndItsMusic)
{
    auto picker = openPicker();
    ASSERT_TRUE(picker);
    auto recorder = RecordingPickerDelegate::create();
    picker->delegate = recorder;
    // The large photo is selected first but written last.
    auto step = push(picker, { addPhoto(1280, 2272, "big.jpg"), addPhoto(300, 200, "small.jpg") });
    ASSERT_TRUE(step);
    letConversionsRun();
    const auto& topics = step->topics();
    // A theme has no music when BgMusic is absent or is an empty string, and both searches treat
    // the two alike.
    auto withMusic = std::find_if(topics.begin(), topics.end(), [](const auto& t) { return t->BgMusic && !t->BgMusic->empty(); });
    auto without = std::find_if(topics.begin(), topics.end(), [](const auto& t) { return !t->BgMusic || t->BgMusic->empty(); });
    ASSERT_NE(withMusic, topics.end());
    ASSERT_NE(without, topics.end());

    EXPECT_FALSE(step->nextBtn()->isEnabled()) << "no theme on the first row";
    step->nextStep();
    EXPECT_TRUE(recorder->answers.empty());

    step->chooseRow(long(withMusic - topics.begin()) + 1);
    EXPECT_EQ(step->selfTopic(), *withMusic);
    EXPECT_TRUE(step->nextBtn()->isEnabled());
    // The delegate records the answer but refuses it. The step then does not enter its creating
    // state, and the same step can answer again.
    recorder->takes = false;
    step->nextStep();
    ASSERT_EQ(recorder->answers.size(), 1u);
    const auto& a = recorder->answers[0];
    // The paths follow the slots, not the order of writing: the large photo comes first although
    // the small one was finished earlier.
    EXPECT_EQ(a.paths, (std::vector<std::string> { *step->imagePaths()[0], *step->imagePaths()[1] }));
    EXPECT_FALSE(a.guidsGiven);
    EXPECT_EQ(a.theme, (*withMusic)->SerialNumber);
    // The whole object is compared, so an additional key would fail as well.
    EXPECT_EQ(a.options, (Json { { "url", *(*withMusic)->BgMusic }, { "goToEdit", true } }));
    EXPECT_TRUE(step->nextBtn()->isEnabled()) << "an answer not taken leaves the button as it was";

    step->chooseRow(long(without - topics.begin()) + 1);
    recorder->takes = true;
    step->nextStep();
    ASSERT_EQ(recorder->answers.size(), 2u);
    EXPECT_EQ(recorder->answers[1].options, (Json { { "goToEdit", true } })) << "a theme without music sends only goToEdit";
    EXPECT_TRUE(step->isCreating());
    EXPECT_FALSE(step->nextBtn()->isEnabled()) << "disabled while the creation runs";
    step->nextStep();
    EXPECT_EQ(recorder->answers.size(), 2u) << "no second answer while creating";
    // The step stays in its creating state until this call reports the end. False opens the button
    // again, true closes it for good.
    step->quickCreateDidEnd(false);
    EXPECT_TRUE(step->nextBtn()->isEnabled()) << "a failed creation can be tried again";
    step->nextStep();
    step->quickCreateDidEnd(true);
    EXPECT_FALSE(step->nextBtn()->isEnabled()) << "created: the step waits to be closed";
    EXPECT_EQ(recorder->answers.size(), 3u);

    // Choosing a row normally updates the button, so this covers the way by which a created step
    // could be switched on again. The count stays at three: one refused, one taken that failed,
    // one taken that succeeded.
    step->chooseRow(2);
    step->nextStep();
    EXPECT_FALSE(step->nextBtn()->isEnabled()) << "no second work from a created step";
    EXPECT_EQ(recorder->answers.size(), 3u);
}

TEST_F(StyleStepTest, TheFirstRowClearsTheThemeAndAPickerWithoutDelegateLeavesTheButtonAlone)
{
    auto picker = openPicker();
    ASSERT_TRUE(picker);
    auto recorder = RecordingPickerDelegate::create();
    picker->delegate = recorder;
    auto step = push(picker, { addPhoto(300, 200, "a.jpg") });
    ASSERT_TRUE(step);
    letConversionsRun();
    step->chooseRow(1);
    EXPECT_TRUE(step->nextBtn()->isEnabled());
    // Back on the first row the theme is cleared.
    step->chooseRow(0);
    EXPECT_FALSE(step->selfTopic());
    EXPECT_FALSE(step->nextBtn()->isEnabled());

    // A picker without a delegate: the button has no effect.
    picker->delegate.reset();
    step->chooseRow(1);
    step->nextStep();
    EXPECT_TRUE(recorder->answers.empty());
    EXPECT_TRUE(step->nextBtn()->isEnabled());
    EXPECT_FALSE(step->isCreating());
}

TEST_F(StyleStepTest, BackDeletesTheFilesAndChoosingAgainWritesNewOnes)
{
    auto picker = openPicker();
    ASSERT_TRUE(picker);
    auto a = addPhoto(400, 300, "a.jpg");
    auto b = addPhoto(1280, 2272, "b.jpg");
    std::set<std::string> firstFiles;
    {
        auto step = push(picker, { a, b });
        letConversionsRun();
        ASSERT_EQ(step->writtenCount(), 2u);
        firstFiles = cachedPhotoFiles();
        EXPECT_EQ(firstFiles.size(), 2u);
        // The left bar button pops the step.
        auto item = step->navigationItem()->leftBarButtonItem();
        ASSERT_TRUE(item && item->customView());
        // The tap goes through the host to the item's custom view and so covers the button's
        // wiring, where another case calls back directly.
        ASSERT_TRUE(host->tap(item->customView()));
    }
    advance(1);
    EXPECT_EQ(picker->navigationController()->topViewController(), picker) << "the picker stays open";
    EXPECT_TRUE(cachedPhotoFiles().empty()) << "backing out deletes every file the step wrote";

    auto again = push(picker, { a, b });
    letConversionsRun();
    auto secondFiles = cachedPhotoFiles();
    EXPECT_EQ(secondFiles.size(), 2u);
    // The names are compared, not just the number of files: a second step that reused the old
    // names would also have two files.
    for (const auto& f : secondFiles)
        EXPECT_FALSE(firstFiles.count(f)) << "new GUIDs";
}

TEST(StandInThemes, EachTitlesInAFontOfTheTableAndOneBringsMusic)
{
    const Json themes = orchid::seedThemes();
    ASSERT_GE(themes.size(), 3u);
    const auto known = UIFont::knownFontNames();
    const std::set<std::string> names(known.begin(), known.end());
    // Starting at 0 with a strict comparison requires serial numbers that are positive, without
    // repeats and rising. The order tests above use this list as their expected order.
    int64_t last = 0;
    size_t withMusic = 0;
    std::set<std::string> titleFonts;
    for (const auto& t : themes) {
        EXPECT_GT(t["SerialNumber"].get<int64_t>(), last) << "ascending serial numbers";
        last = t["SerialNumber"].get<int64_t>();
        const Json& rules = t["Rule"]["FontFamilyRules"];
        const std::string title = rules["Title"]["Title"].get<std::string>();
        EXPECT_TRUE(names.count(title)) << title << " is not in Resources/Fonts/fonts.json";
        EXPECT_TRUE(names.count(rules["TitleContent"]["Content"].get<std::string>()));
        titleFonts.insert(title);
        // A missing BgMusic reads as an empty string and adds nothing. With exactly one theme with
        // music among at least three, the answer test finds a theme of either kind.
        withMusic += t.value("BgMusic", "").empty() ? 0 : 1;
    }
    EXPECT_EQ(titleFonts.size(), themes.size()) << "a face of its own for each";
    EXPECT_EQ(withMusic, 1u);
}
