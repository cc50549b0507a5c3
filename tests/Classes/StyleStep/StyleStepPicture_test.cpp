// The style step as drawn: the next button dark while off and pink once a theme is chosen, the
// themes' titles in their own fonts, and the step's picture in docs/screenshots.
#include "StyleStepFixture.h"

#include "support/DocPicture.h"

#include <UIKit/UIGraphics.h>

namespace {

struct RGB {
    int r, g, b;
};

class StyleStepPictureTest : public StyleStepFixture {
protected:
    RGB pixel(const CGImageRef& picture, CGFloat x, CGFloat y)
    {
        const CGFloat scale = host->options().scale;
        uint32_t p = picture->pixelAt(size_t(x * scale), size_t(y * scale));
        return { int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff) };
    }
    static bool near(RGB a, RGB b, int tolerance = 2)
    {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    }
    // Share of the region's pixels that are (close to) the colour.
    double share(const CGImageRef& picture, CGRect region, RGB colour)
    {
        size_t hits = 0, all = 0;
        for (CGFloat y = region.origin.y; y < CGRectGetMaxY(region); y += 1)
            for (CGFloat x = region.origin.x; x < CGRectGetMaxX(region); x += 1, ++all)
                hits += near(pixel(picture, x, y), colour) ? 1 : 0;
        return all ? double(hits) / double(all) : 0;
    }
    std::shared_ptr<RZChooseThemeController> openStep()
    {
        pinNow();
        signIn();
        launchToTabBar();
        settle([] { return false; }, 0.3);
        tabBar()->createButtonTapped();
        advance(1);
        auto picker = std::dynamic_pointer_cast<RZQuickCreatePicker>(tabBar()->presentedPicker());
        EXPECT_TRUE(picker);
        if (!picker)
            return nullptr;
        auto a = addPhoto(640, 480, "a.jpg");
        auto b = addPhoto(480, 640, "b.jpg", 1);
        auto step = pickInGrid(picker, { a, b });
        advance(1);
        letConversionsRun();
        return step;
    }
};

} // namespace

TEST_F(StyleStepPictureTest, TheNextButtonIsDarkUntilAThemeIsChosenThenPink)
{
    auto step = openStep();
    ASSERT_TRUE(step);
    const CGRect button = step->nextBtn()->convertRectToView(step->nextBtn()->bounds(), nullptr);
    EXPECT_NEAR(button.size.height, 64, 0.01);
    EXPECT_NEAR(CGRectGetMaxY(button), 667, 0.01);
    // The band to the left of the title: only the button's fill.
    const CGRect band = CGRectMake(4, button.origin.y + 4, 60, 56);

    auto off = host->renderScreen();
    ASSERT_TRUE(off);
    EXPECT_GT(share(off, band, { 25, 26, 28 }), 0.99);
    EXPECT_EQ(step->nextBtn()->currentTitle().value_or(""), "下一步");
    // The title in the disabled grey somewhere in the middle of the button.
    EXPECT_GT(share(off, CGRectMake(button.size.width / 2 - 40, button.origin.y + 20, 80, 24), { 82, 83, 85 }), 0.01);

    step->chooseRow(1);
    advance(0.5);
    auto on = host->renderScreen();
    EXPECT_GT(share(on, band, { 254, 36, 84 }), 0.99);
    EXPECT_GT(share(on, CGRectMake(button.size.width / 2 - 40, button.origin.y + 20, 80, 24), { 255, 255, 255 }), 0.01) << "white title";

    step->chooseRow(0);
    advance(0.5);
    EXPECT_GT(share(host->renderScreen(), band, { 25, 26, 28 }), 0.99) << "back on the first row";
}

TEST_F(StyleStepPictureTest, ThemeTitlesAreDrawnInTheirTitleFonts)
{
    auto step = openStep();
    ASSERT_TRUE(step);
    const auto& topics = step->topics();
    ASSERT_GE(topics.size(), 2u);
    auto wheel = step->pickView();
    auto first = std::dynamic_pointer_cast<UILabel>(wheel->viewForRow(0, 0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->font()->pointSize(), 14);
    std::set<std::string> families;
    for (size_t i = 0; i < topics.size(); ++i) {
        auto label = std::dynamic_pointer_cast<UILabel>(wheel->viewForRow(long(i) + 1, 0));
        ASSERT_TRUE(label);
        const std::string fontName = topics[i]->Rule["FontFamilyRules"]["Title"]["Title"].get<std::string>();
        EXPECT_EQ(label->font()->fontName(), fontName);
        EXPECT_EQ(label->font()->pointSize(), 16);
        EXPECT_NEAR(label->bounds().size.height, 35, 0.01);
        // On the screen: the row is drawn in that font (set again, the same picture), not in the
        // default one (set instead, another picture).
        step->chooseRow(long(i) + 1); // on the band, where every row is in view
        advance(0.5);
        auto shown = host->renderScreen();
        const auto themeFont = label->font();
        label->setFont(UILabel::create()->font());
        auto withDefault = host->renderScreen();
        label->setFont(themeFont);
        auto again = host->renderScreen();
        ASSERT_TRUE(shown && withDefault && again);
        EXPECT_TRUE(folio_test::samePixels(shown, again)) << fontName;
        EXPECT_FALSE(folio_test::samePixels(shown, withDefault)) << fontName << " draws like the default font";
        families.insert(label->font()->resolvedFamilies() + (label->font()->isBold() ? " bold" : ""));
    }
    EXPECT_GE(families.size(), 4u) << "the themes show different faces";

    // A theme naming no installed font keeps the label's default font.
    Json broken = orchid::seedThemes();
    broken[0]["Rule"]["FontFamilyRules"]["Title"]["Title"] = "NoSuchFont-Regular";
    broken[1]["Rule"] = Json::object();
    ASSERT_TRUE(RZSqliteTool::saveTopics(broken));
    auto fresh = RZChooseThemeController::create();
    fresh->view();
    const auto defaultFont = UILabel::create()->font();
    for (long row : { 1, 2 }) {
        auto label = std::dynamic_pointer_cast<UILabel>(fresh->viewForRow(*fresh->pickView(), row, 0, nullptr));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->font()->fontName(), defaultFont->fontName()) << row;
        EXPECT_EQ(label->font()->pointSize(), defaultFont->pointSize()) << row;
    }
}

TEST_F(StyleStepPictureTest, TheStepsPictureInTheDocuments)
{
    auto step = openStep();
    ASSERT_TRUE(step);
    step->chooseRow(3);
    advance(1);
    auto picture = host->renderScreen();
    ASSERT_TRUE(picture);
    folio_test::keepDocPictureInStep(picture, "screenshots/style-step.png");
}
