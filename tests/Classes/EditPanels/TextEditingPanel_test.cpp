// The text editing panel of styled text: its strip per screen width, the counter against the
// element's limit (handed-in texts, typing, pasting, Chinese composition, whole characters only),
// the toast and its icon, and what the done button hands back.
#include "EditPanelsTestSupport.h"

#include <Edit/View/Panels/RZTitleClickView.h>
#include <Foundation/NSString.h>
#include <Host/TextInputDriver.h>
#include <Profile/View/RZTipsTextView.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIImage.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIPlaceholderTextView.h>

using namespace edit_panels_test;

namespace {

struct Answer {
    int calls = 0;
    bool image = true;
    std::optional<std::string> path = "x";
    std::string guid, text, animation, fontColor, font, backColor = "x";
    bool equal = true;
};

struct Element : RZTitleClickViewDelegate {
    Answer answer;
    void returnTitleView(RZTitleClickView&, const std::shared_ptr<UIImage>& image, const std::optional<std::string>& path,
        const std::string& guid, const std::string& text, const std::string& animation, const std::string& fontColor,
        const std::string& font, const std::string& backColor, bool equal) override
    {
        ++answer.calls;
        answer = Answer { answer.calls, bool(image), path, guid, text, animation, fontColor, font, backColor, equal };
    }
};

class TextEditingPanelTest : public edit_panels_test::PanelTest, public ::testing::WithParamInterface<double> {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        startHost(GetParam());
        panel = RZTitleClickView::init();
        panel->setThemeID(3);
        element = std::make_shared<Element>();
    }
    // One use of the panel for an element, in the editor's order.
    void open(int64_t limit, const std::string& text)
    {
        panel->setFrame(CGRectMake(0, H - 176, W, 176));
        panel->setDelegate(element);
        panel->setMaxlength(limit);
        panel->setMediaID(9);
        panel->setOldGuid("guid-1");
        panel->setText(text);
        panel->setAnimation("fadein");
        panel->setColor("#d82c33");
        panel->setFontFamily("HYNanGongJ");
        window->addSubview(panel);
        host->drain();
    }
    std::shared_ptr<RZTipsTextView> box() const { return panel->tipsTextView.lock(); }
    std::string counter() const { return panel->labalStr.lock()->text().value_or(""); }
    bool counterHidden() const { return panel->labalStr.lock()->isHidden(); }
    // A finger on the text box: the keyboard comes up for it.
    void focus()
    {
        ASSERT_TRUE(host->tap(box()->textView));
        ASSERT_TRUE(box()->textView->isFirstResponder());
    }

    std::shared_ptr<RZTitleClickView> panel;
    std::shared_ptr<Element> element;
};

TEST_P(TextEditingPanelTest, StripIsLaidOutAgainstTheScreenWidth)
{
    EXPECT_EQ(panel->frame(), CGRectZero);
    EXPECT_EQ(box()->frame(), CGRectMake(0, 0, W, 176));
    EXPECT_EQ(box()->placeholder(), "编写文字,可复制文字到此");
    EXPECT_EQ(box()->textView->placeholder(), "编写文字,可复制文字到此");
    auto done = panel->returnBtn.lock();
    EXPECT_EQ(done->frame(), CGRectMake(W - 45, 5, 40, 40));
    EXPECT_EQ(done->imageForState(UIControlStateNormal), UIImage::imageNamed("edit finish_btn"));
    EXPECT_EQ(done->imageForState(UIControlStateHighlighted), UIImage::imageNamed("edit finish_btn"));
    EXPECT_EQ(panel->labalStr.lock()->frame(), CGRectMake(W - 110, 131, 100, 30));
    EXPECT_EQ(panel->labalStr.lock()->textAlignment(), NSTextAlignmentRight);
    EXPECT_EQ(counter(), "0/0");

    open(20, "春天");
    auto screen = shoot("text-panel-" + std::to_string(int(W)));
    // The box is white at 0.8 over the grey window; the done button's orange disc sits in the top
    // right corner.
    EXPECT_LE(colourDistance(at(screen, W / 2, H - 176 + 100), 0xe6e6e6), 1);
    EXPECT_LE(colourDistance(at(screen, W / 2, H - 176 - 2), 0x808080), 2); // the window above the strip
    EXPECT_LE(colourDistance(at(screen, W - 25, H - 176 + 10), 0xfa6143), 8);
}

TEST_P(TextEditingPanelTest, CounterShowsTheHandedInLengthEvenOverTheLimit)
{
    open(20, "");
    EXPECT_EQ(counter(), "0/20");
    EXPECT_FALSE(counterHidden());
    open(10, "12345");
    EXPECT_EQ(counter(), "5/10");
    // The next element's text is over its limit: its own numbers show, never the previous ones.
    const std::string long25(25, 'y');
    open(20, long25);
    EXPECT_EQ(counter(), "25/20");
    EXPECT_EQ(box()->text(), long25); // uncut until the first edit
    EXPECT_EQ(toast(), "");

    focus();
    host->typeText("z");
    EXPECT_EQ(box()->text(), std::string(20, 'y'));
    EXPECT_EQ(counter(), "20/20");
    EXPECT_EQ(toast(), "超过最大字数了哦");
}

TEST_P(TextEditingPanelTest, NoLimitHidesTheCounterAndLetsAnyLengthThrough)
{
    open(20, "abc");
    open(0, "abc");
    EXPECT_TRUE(counterHidden());
    focus();
    host->typeText(std::string(300, 'q'));
    EXPECT_EQ(NSString::length(box()->text()), 303u);
    EXPECT_EQ(toast(), "");
    open(5, "");
    EXPECT_FALSE(counterHidden());
}

TEST_P(TextEditingPanelTest, PastingOverTheLimitKeepsTheFirstUnitsWithOneToast)
{
    UITextInputMode::setCurrentPrimaryLanguage("en-US");
    open(20, "");
    focus();
    host->typeText(std::string(10000, 'p'));
    EXPECT_EQ(box()->text(), std::string(20, 'p'));
    EXPECT_EQ(counter(), "20/20");
    EXPECT_EQ(toast(), "超过最大字数了哦");
    EXPECT_EQ(toastCount(), 1u);
    EXPECT_TRUE(toastHasIcon()); // another keyboard's toast carries the "100" icon
    host->advance(1);
    EXPECT_EQ(toast(), "");
}

TEST_P(TextEditingPanelTest, CutKeepsWholeCharactersAndCountsThem)
{
    UITextInputMode::setCurrentPrimaryLanguage("en-US");
    open(20, "");
    focus();
    // 19 units, then an emoji of two: the cut at 20 would split it, so the emoji goes whole.
    host->typeText(std::string(19, 'a') + "😀" + "b");
    EXPECT_EQ(box()->text(), std::string(19, 'a'));
    EXPECT_TRUE(NSString::isValidUTF8(box()->text()));
    EXPECT_EQ(counter(), "19/20");
    // It is still reported as a cut.
    EXPECT_EQ(toast(), "超过最大字数了哦");
}

TEST_P(TextEditingPanelTest, ChineseCompositionIsNeitherCutNorCountedUntilCommitted)
{
    open(6, "");
    focus();
    TextInputDriver::switchKeyboard("zh-Hans");
    host->typeText("你好");
    EXPECT_EQ(counter(), "2/6");
    TextInputDriver::compose("chun tian lai le");
    EXPECT_GT(NSString::length(box()->text()), 6u);
    EXPECT_EQ(counter(), "2/6");
    EXPECT_EQ(toast(), "");
    TextInputDriver::commit("春天来了啊啊");
    EXPECT_EQ(box()->text(), "你好春天来了");
    EXPECT_EQ(counter(), "6/6");
    EXPECT_EQ(toast(), "超过最大字数了哦");
    EXPECT_FALSE(toastHasIcon()); // no icon under a Chinese keyboard
}

TEST_P(TextEditingPanelTest, ReturnInsertsALineBreakThatCounts)
{
    UITextInputMode::setCurrentPrimaryLanguage("en-US");
    open(3, "ab");
    focus();
    TextInputDriver::pressReturn();
    EXPECT_EQ(box()->text(), "ab\n");
    EXPECT_EQ(counter(), "3/3");
    TextInputDriver::pressReturn();
    EXPECT_EQ(box()->text(), "ab\n");
}

TEST_P(TextEditingPanelTest, DoneHandsBackTheTextAndTheValuesAsGiven)
{
    open(20, "标题文字");
    std::vector<std::string> order;
    std::shared_ptr<NSObject> confirmedWith;
    bool titleRan = false;
    panel->setTitleBlock([&](const std::shared_ptr<NSObject>&) { titleRan = true; });
    panel->setSureBtn([&](const std::shared_ptr<NSObject>& sender) {
        order.push_back(element->answer.calls == 1 ? "after delegate" : "before delegate");
        confirmedWith = sender;
    });
    // Unchanged text: the tap still reports.
    ASSERT_TRUE(host->tap(panel->returnBtn.lock()));
    const Answer& a = element->answer;
    EXPECT_EQ(a.calls, 1);
    EXPECT_FALSE(a.image);
    EXPECT_EQ(a.path, std::nullopt);
    EXPECT_EQ(a.guid, "guid-1");
    EXPECT_EQ(a.text, "标题文字");
    EXPECT_EQ(a.animation, "fadein");
    EXPECT_EQ(a.fontColor, "#d82c33");
    EXPECT_EQ(a.font, "HYNanGongJ");
    EXPECT_EQ(a.backColor, "");
    EXPECT_FALSE(a.equal);
    EXPECT_EQ(order, std::vector<std::string> { "after delegate" });
    EXPECT_EQ(confirmedWith, std::static_pointer_cast<NSObject>(panel->returnBtn.lock()));
    EXPECT_FALSE(titleRan);

    // Edited text comes back as typed; without a delegate the callback still runs.
    focus();
    host->typeText("!");
    panel->setDelegate(nullptr);
    ASSERT_TRUE(host->tap(panel->returnBtn.lock()));
    EXPECT_EQ(element->answer.calls, 1);
    EXPECT_EQ(order.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Widths, TextEditingPanelTest, ::testing::Values(320.0, 375.0, 414.0));

} // namespace
