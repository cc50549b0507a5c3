// The option row of the choice lists: where its labels go for each call, the disclosure arrow by
// type, and the tick that follows the selection without any grey selected background.
#include "PreviewScreensFixture.h"

#include <MainSetting/View/RZBasicSettingCell.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>

using namespace preview_test;

namespace {

class OptionRowTest : public ScreenTest {
protected:
    void SetUp() override
    {
        // The base class sets up first, since the host and the window used below depend on it.
        ScreenTest::SetUp();
        startHost(375);
        cell = RZBasicSettingCell::initWithStyle(UITableViewCellStyleDefault, std::string("RZBasicSettingCell"));
        // The row gets its width before any text is set, because the labels take their widths from
        // it: 375 less the left inset of 36 gives 339.
        cell->setFrame(CGRectMake(0, 100, 375, 53));
        window->addSubview(cell);
        cell->layoutIfNeeded();
    }
    std::shared_ptr<RZBasicSettingCell> cell;
};

} // namespace

TEST_F(OptionRowTest, LabelsArePlacedByTheHeldDescription)
{
    EXPECT_EQ(cell->reuseIdentifier(), std::optional<std::string>("RZBasicSettingCell"));
    ASSERT_TRUE(cell->titleLabel->font());
    EXPECT_EQ(cell->titleLabel->font()->pointSize(), 15);
    EXPECT_EQ(cell->descriptionLabel->font()->pointSize(), 12);
    EXPECT_EQ(cell->titleLabel->superview(), cell->contentView());
    EXPECT_EQ(cell->leftArrow->superview(), cell->contentView());

    struct Step {
        const char* what;
        std::function<void()> call;
        CGRect title;
        bool descriptionShows;
        CGRect description;
    };
    // The steps share one cell, so each starts from the state left by the one before. Setting a
    // title puts it at y 12 if a description is held and at 20 if not. Removing the description
    // puts the title at 18, and the next title call moves it to 20. An empty description is
    // treated like none.
    const Step steps[] = {
        { "title alone", [&] { cell->setTitle("所有人"); }, CGRectMake(36, 20, 339, 15), false, CGRectZero },
        { "a description", [&] { cell->setDescription(std::string("只有你能看到")); }, CGRectMake(36, 12, 339, 15), true, CGRectMake(36, 31, 339, 11) },
        { "the title again", [&] { cell->setTitle("仅自己"); }, CGRectMake(36, 12, 339, 15), true, CGRectMake(36, 31, 339, 11) },
        { "no description", [&] { cell->setDescription(std::nullopt); }, CGRectMake(36, 18, 339, 15), false, CGRectZero },
        { "the title after none", [&] { cell->setTitle("仅自己"); }, CGRectMake(36, 20, 339, 15), false, CGRectZero },
        { "an empty description", [&] { cell->setDescription(std::string()); }, CGRectMake(36, 18, 339, 15), false, CGRectZero },
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.call();
        EXPECT_EQ(cell->titleLabel->frame(), s.title);
        EXPECT_EQ(cell->descriptionLabel->isHidden(), !s.descriptionShows);
        // A hidden label's frame is not checked, so the CGRectZero entries are only fillers.
        if (s.descriptionShows) {
            EXPECT_EQ(cell->descriptionLabel->frame(), s.description);
        }
    }
    EXPECT_EQ(cell->titleLabel->text(), std::optional<std::string>("仅自己"));
    // Either no text or an empty text is accepted for the cleared label.
    EXPECT_FALSE(cell->descriptionLabel->text().has_value() && !cell->descriptionLabel->text()->empty()) << "emptied";

    // Widths are those of the row at the call; a later layout pass keeps them.
    cell->setFrame(CGRectMake(0, 100, 320, 53));
    cell->layoutIfNeeded();
    // The row is now 320 wide, yet the label keeps 339 after layout. Only the next title call
    // measures again, giving 320 - 36 = 284.
    EXPECT_EQ(cell->titleLabel->frame().size.width, 339);
    cell->setTitle("所有人");
    EXPECT_EQ(cell->titleLabel->frame().size.width, 284);
}

TEST_F(OptionRowTest, TypeTenAloneShowsTheDisclosureArrow)
{
    // One cell goes through all the types, as a reused row would. The arrow has to disappear after
    // 10 and come back, and 11 shows that the test is for equality, not for 10 and above.
    const std::pair<int64_t, UITableViewCellAccessoryType> cases[] = {
        { 10, UITableViewCellAccessoryDisclosureIndicator },
        { 2, UITableViewCellAccessoryNone },
        { 10, UITableViewCellAccessoryDisclosureIndicator },
        { 0, UITableViewCellAccessoryNone },
        { 11, UITableViewCellAccessoryNone },
    };
    for (const auto& [type, accessory] : cases) {
        cell->setType(type);
        EXPECT_EQ(cell->accessoryType(), accessory) << type;
    }
}

TEST_F(OptionRowTest, TheTickFollowsTheSelectionAndNoGreyBackgroundShows)
{
    // A white row makes any tint from selection or highlighting show up as a pixel that is not
    // exactly white.
    cell->setBackgroundColor(UIColor::whiteColor());
    cell->setTitle("所有人");
    cell->layoutIfNeeded();
    EXPECT_TRUE(cell->leftArrow->isHidden()) << "a new row is not chosen";

    // The tick's middle is pink on the picture; without it the row is white there.
    auto tickPixel = [&] {
        auto picture = host->renderView(cell);
        return rgbOf(picture->pixelAt(size_t(14 * 2), size_t(23 * 2)));
    };
    // This point is far to the right of the tick and below the title, so only the row's background
    // can colour it.
    auto blankPixel = [&] {
        auto picture = host->renderView(cell);
        return rgbOf(picture->pixelAt(size_t(300 * 2), size_t(45 * 2)));
    };
    EXPECT_EQ(tickPixel(), 0xFFFFFFu);

    cell->setSelected(true, true);
    cell->layoutIfNeeded();
    // Although the selection is animated, the tick must be visible without any time passing.
    EXPECT_FALSE(cell->leftArrow->isHidden());
    EXPECT_EQ(cell->leftArrow->frame(), CGRectMake(12, 20, 12, 12));
    // A distance is allowed instead of an exact match, since edge smoothing can blend the tick's
    // colour with the white behind it.
    EXPECT_LT(colourDistance(tickPixel(), 0xFE2454u), 40) << std::hex << tickPixel();
    EXPECT_EQ(blankPixel(), 0xFFFFFFu) << "no selected background";

    // Highlighting is tried while the row is still selected, so both states together must leave
    // the background white.
    cell->setHighlighted(true, false);
    EXPECT_EQ(blankPixel(), 0xFFFFFFu) << "no highlight";
    cell->setHighlighted(false, false);

    cell->setSelected(false, false);
    EXPECT_TRUE(cell->leftArrow->isHidden());
    EXPECT_EQ(tickPixel(), 0xFFFFFFu);
    EXPECT_EQ(blankPixel(), 0xFFFFFFu);
}
