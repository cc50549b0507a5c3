// The icon action sheet: frames at 320 and 375 points, the tag table, QQ items without QQ, showing
// and dismissing on the clock.
#include "support/FolioTest.h"

#include <Main/View/RZActionSheet.h>
#include <SDK/QQ/QQApiInterface.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImage.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>

#include <cmath>

namespace {

// Builds action sheets through their factories at two screen widths, then checks how they are laid
// out and how they answer presses. The fixture sets the screen size and the QQ state before a
// sheet is built, and the expected frames are worked out from that same width. Presses go in as
// touch-up events or straight through handlePress, and two small delegates record what comes back.
// Showing and closing are animated, so those tests move the clock with advance before they look at
// the final frame or the window.
struct Listener : RZActionSheetDelegate {
    std::vector<long> chosen;
    int edits = 0;
    void selectedWithIndex(long index) override { chosen.push_back(index); }
    void editAction() override { ++edits; }
};

// Leaves selectedWithIndex to the base class, which compiles because the base gives it a body.
// Were that method made pure virtual, this struct could no longer be created.
struct EditOnly : RZActionSheetDelegate {
    int edits = 0;
    void editAction() override { ++edits; }
};

// The test parameter is the screen width in points; height and scale are derived from it, so one
// test body covers both screens.
class ActionSheetTest : public FolioTest, public ::testing::WithParamInterface<double> {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        // The QQ state is static and outlives a test. Clearing it here and again in TearDown keeps
        // a test that removes QQ from disabling items in the next one.
        QQApiInterface::reset();
        QQApiInterface::setInstalled(true);
        UIScreen::configure(CGSizeMake(W(), H()), 2);
    }
    void TearDown() override
    {
        QQApiInterface::reset();
        UIScreen::resetToDefault();
        FolioTest::TearDown();
    }
    double W() const { return GetParam(); }
    double H() const { return GetParam() == 320 ? 568 : 667; }
    // Scale against a 320 point design: 1 at 320 and 375 / 320 = 1.171875 at 375. Icon sizes and
    // column steps grow by it, while caption size and bar heights do not.
    double s() const { return W() / 320; }

    // Collects the labels in subview order. The callers match them to buttons by index, so this
    // relies on the sheet adding captions in the same order as its icons.
    static std::vector<std::shared_ptr<UILabel>> captions(const RZActionSheet& sheet)
    {
        std::vector<std::shared_ptr<UILabel>> out;
        for (const auto& v : sheet.subviews())
            if (auto l = std::dynamic_pointer_cast<UILabel>(v))
                out.push_back(l);
        return out;
    }
    // Cancel is looked up by its title because it is not among sheet->buttons, which holds the
    // icon buttons. The result is null if no subview button has that title.
    static std::shared_ptr<UIButton> cancelButton(const RZActionSheet& sheet)
    {
        for (const auto& v : sheet.subviews())
            if (auto b = std::dynamic_pointer_cast<UIButton>(v))
                if (b->titleForState(UIControlStateNormal) == std::optional<std::string>("取消"))
                    return b;
        return nullptr;
    }
};

TEST_P(ActionSheetTest, OwnWorkSheetLayout)
{
    auto sheet = RZActionSheet::editActionSheet();
    EXPECT_TRUE(sheet->isEdit);
    // Two icon rows of 66 scaled points plus fixed parts. At 320 that is 132 + 148 + 54 = 334; at
    // 375 it is 154.6875 + 202 = 356.6875.
    const double height = 2 * (66 * s()) + 148 + 54;
    EXPECT_EQ(sheet->frame(), CGRectMake(0, H(), W(), height));
    if (W() == 320) {
        EXPECT_EQ(height, 334);
    } else {
        EXPECT_DOUBLE_EQ(height, 356.6875);
    }
    ASSERT_EQ(sheet->buttons.size(), 11u);
    for (size_t i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        // Four icons to a row. Index 7 gives row 1, column 3, so at 320 its origin is x = 27 + 3 *
        // 74 = 249 and y = 20 + 86 = 106.
        const double row = double(i / 4), column = double(i % 4);
        const CGRect f = sheet->buttons[i]->frame();
        EXPECT_DOUBLE_EQ(f.origin.x, 27 * s() + column * (74 * s()));
        EXPECT_DOUBLE_EQ(f.origin.y, 20 + row * (20 + 66 * s()));
        EXPECT_DOUBLE_EQ(f.size.width, 47 * s());
        EXPECT_DOUBLE_EQ(f.size.height, 47 * s());
    }
    if (W() == 375) {
        EXPECT_DOUBLE_EQ(sheet->buttons[0]->frame().size.width, 55.078125);
    }

    const auto labels = captions(*sheet);
    ASSERT_EQ(labels.size(), 11u);
    const char* names[] = { "微信好友", "微信朋友圈", "新浪微博", "QQ", "QQ空间", "复制链接", "二维码", "编辑", "隐私", "重新发布", "关闭作品" };
    for (size_t i = 0; i < 11; ++i) {
        EXPECT_EQ(labels[i]->text(), std::optional<std::string>(names[i]));
        EXPECT_EQ(labels[i]->frame().size, CGSizeMake(70, 30));
        // A caption is 70 points wide at both widths and the icon is 47 scaled points, so they
        // share a centre and not a left edge. At 320 the caption sticks out 11.5 points on either
        // side.
        EXPECT_DOUBLE_EQ(labels[i]->center().x, sheet->buttons[i]->center().x);
        EXPECT_DOUBLE_EQ(labels[i]->frame().origin.y, sheet->buttons[i]->frame().origin.y + 47 * s());
        EXPECT_EQ(labels[i]->textAlignment(), NSTextAlignmentCenter);
    }
    auto cancel = cancelButton(*sheet);
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->frame(), CGRectMake(0, height - 44, W(), 44));
}

TEST_P(ActionSheetTest, ViewerSheetIsTwoRowsHigh)
{
    auto sheet = RZActionSheet::previewActionSheet();
    EXPECT_FALSE(sheet->isEdit);
    // The viewer menu has 8 items, which still fill two rows, but the fixed part is smaller: 132 +
    // 148 - 44 = 236 at 320.
    const double height = 2 * (66 * s()) + 148 - 44;
    EXPECT_EQ(sheet->frame(), CGRectMake(0, H(), W(), height));
    if (W() == 320) {
        EXPECT_EQ(height, 236);
    }
    EXPECT_EQ(captions(*sheet).back()->text(), std::optional<std::string>("举报"));
}

TEST_P(ActionSheetTest, TagTable)
{
    auto tags = [](const std::shared_ptr<RZActionSheet>& sheet) {
        std::vector<long> out;
        for (const auto& b : sheet->buttons)
            out.push_back(b->tag());
        return out;
    };
    // Tags stop following the index after the sixth button: index 6 has tag 9 and index 7 has tag
    // 12. Delegates receive the tag, so reordering the items changes what a choice means.
    EXPECT_EQ(tags(RZActionSheet::editActionSheet()), (std::vector<long> { 0, 1, 2, 3, 4, 5, 9, 12, 6, 11, 10 }));
    EXPECT_EQ(tags(RZActionSheet::previewActionSheet()), (std::vector<long> { 0, 1, 2, 3, 4, 5, 9, 8 }));

    // Any 8 items report 8 for the last; any 11 are laid out as the own-work menu.
    std::vector<std::shared_ptr<RZSheetAction>> items;
    for (int i = 0; i < 11; ++i)
        items.push_back(RZSheetAction::initWithName("item", "weibo", [] {}));
    // These items share one name and one picture, so the tags can come from nothing but position
    // and count.
    auto eleven = RZActionSheet::initWithActionArray(items);
    EXPECT_TRUE(eleven->isEdit);
    EXPECT_EQ(tags(eleven), (std::vector<long> { 0, 1, 2, 3, 4, 5, 9, 12, 6, 11, 10 }));
    items.resize(8);
    EXPECT_EQ(tags(RZActionSheet::initWithActionArray(items)).back(), 8);
    items.resize(5);
    EXPECT_EQ(tags(RZActionSheet::initWithActionArray(items)), (std::vector<long> { 0, 1, 2, 3, 4 }));
}

TEST_P(ActionSheetTest, QQItemsAreDisabledWithoutQQ)
{
    // Must come before the factory call, since the sheets compared here are built under one state
    // each.
    QQApiInterface::setInstalled(false);
    auto sheet = RZActionSheet::previewActionSheet();
    auto listener = std::make_shared<Listener>();
    sheet->delegate = listener;
    for (size_t i = 0; i < sheet->buttons.size(); ++i)
        EXPECT_EQ(sheet->buttons[i]->isEnabled(), i != 3 && i != 4) << i;
    EXPECT_EQ(sheet->buttons[3]->imageForState(UIControlStateDisabled), UIImage::imageNamed("qq_btn_unable"));
    EXPECT_EQ(sheet->buttons[4]->imageForState(UIControlStateDisabled), UIImage::imageNamed("qzone_btn_unable"));
    ASSERT_TRUE(sheet->buttons[3]->currentImage());
    // currentImage follows the button's state, so this shows that the grey picture is really
    // displayed and not merely stored for the disabled state.
    EXPECT_EQ(sheet->buttons[3]->currentImage(), sheet->buttons[3]->imageForState(UIControlStateDisabled));

    QQApiInterface::setInstalled(true);
    auto withQQ = RZActionSheet::previewActionSheet();
    EXPECT_TRUE(withQQ->buttons[3]->isEnabled());
    EXPECT_TRUE(withQQ->buttons[4]->isEnabled());
}

TEST_P(ActionSheetTest, ShowSlidesUpInItsOwnAlertWindowAndAChoiceClosesIt)
{
    auto listener = std::make_shared<Listener>();
    // A weak pointer watches the sheet's lifetime without prolonging it. The inner scope then
    // drops the test's own reference, leaving the sheet to whatever show() attached it to.
    std::weak_ptr<RZActionSheet> weak;
    {
        auto sheet = RZActionSheet::editActionSheet();
        weak = sheet;
        sheet->delegate = listener;
        sheet->show();
    }
    auto sheet = weak.lock();
    ASSERT_TRUE(sheet); // the window holds it
    ASSERT_TRUE(sheet->window);
    EXPECT_EQ(sheet->window->windowLevel(), UIWindowLevelAlert);
    EXPECT_FALSE(sheet->window->isHidden());
    EXPECT_FALSE(sheet->window->isKeyWindow());
    advance(0.2);
    EXPECT_DOUBLE_EQ(sheet->frame().origin.y, H() - sheet->frame().size.height);
    EXPECT_TRUE(sheet->dimBackground->backgroundColor()->isEqual(UIColor::colorWithWhite(0, 0.8)));

    sheet->buttons[7]->sendActionsForControlEvents(UIControlEventTouchUpInside); // "编辑"
    // The delegate hears the choice at once, before the closing slide has run. The value is the
    // tag 12, not the button index 7.
    EXPECT_EQ(listener->chosen, std::vector<long> { 12 });
    advance(0.2);
    EXPECT_FALSE(sheet->window);
    EXPECT_EQ(sheet->frame().origin.y, H());
    // The lock above made the test an owner again, so that reference has to go before expired()
    // can tell whether anyone else still holds the sheet.
    sheet.reset();
    EXPECT_TRUE(weak.expired());
}

TEST_P(ActionSheetTest, CancelAndTheDimmedAreaOnlyClose)
{
    auto listener = std::make_shared<Listener>();
    auto sheet = RZActionSheet::previewActionSheet();
    sheet->delegate = listener;
    sheet->show();
    advance(0.2);
    cancelButton(*sheet)->sendActionsForControlEvents(UIControlEventTouchUpInside);
    advance(0.2);
    EXPECT_FALSE(sheet->window);
    EXPECT_TRUE(listener->chosen.empty());
    EXPECT_EQ(listener->edits, 0);

    // A delegate that answers only editAction hears nothing of an item; the sheet still closes.
    auto editOnly = std::make_shared<EditOnly>();
    auto second = RZActionSheet::previewActionSheet();
    second->delegate = editOnly;
    second->show();
    // Pressed without advancing the clock first, so the choice arrives while the sheet is still
    // sliding in.
    second->buttons[0]->sendActionsForControlEvents(UIControlEventTouchUpInside);
    advance(0.2);
    EXPECT_EQ(editOnly->edits, 0);
    EXPECT_FALSE(second->window);
}

TEST_P(ActionSheetTest, AnItemWithoutHandlerIsNoHandler)
{
    int ran = 0;
    auto sheet = RZActionSheet::initWithActionArray({ RZSheetAction::initWithName("a", "weibo", [&] { ++ran; }),
        RZSheetAction::initWithName("b", "weibo", nullptr), RZSheetAction::initWithName("c", "weibo", [&] { ++ran; }) });
    // The item without a handler keeps its slot, so handlers and buttons stay aligned by index.
    // Dropping the empty entry would make the third button run the wrong one.
    ASSERT_EQ(sheet->handlers.size(), 3u);
    sheet->handlePress(*sheet->buttons[1]); // no handler: nothing runs, nothing breaks
    sheet->handlePress(*sheet->buttons[0]);
    sheet->handlePress(*sheet->buttons[2]); // the last button runs nothing
    // Of the three presses just the one on the first button counts: 0 after the empty item, 1
    // after the first, still 1 after the last.
    EXPECT_EQ(ran, 1);
}

INSTANTIATE_TEST_SUITE_P(ScreenWidths, ActionSheetTest, ::testing::Values(320.0, 375.0));

} // namespace
