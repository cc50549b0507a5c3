// The single-line text input bar: its pieces per screen width, riding on the keyboard by a
// transform, the counter and the cut at the element's limit (no limit for 0), the toast's icon,
// and handing the text to the element that owns the bar.
#include "EditPanelsTestSupport.h"

#include <Edit/View/Panels/RZTextInputView.h>
#include <Foundation/NSString.h>
#include <Host/TextInputDriver.h>
#include <UIKit/UIButton.h>
#include <UIKit/UILabel.h>
#include <UIKit/UITextField.h>

using namespace edit_panels_test;

namespace {

struct Element : RZEditTextFiledDelegate {
    std::vector<std::string> texts;
    void inputText(const std::string& text) override { texts.push_back(text); }
};

class InputBarTest : public PanelTest, public ::testing::WithParamInterface<double> {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        startHost(GetParam());
        bar = RZTextInputView::inputView();
        bar->setHidden(true);
        bar->setFrame(CGRectMake(0, H - 50, W, 50));
        window->addSubview(bar);
        element = std::make_shared<Element>();
        host->drain();
    }
    // What a single-line text element does when it is tapped.
    void select(int64_t limit, const std::string& text)
    {
        bar->setHidden(false);
        bar->setDelegate(element);
        bar->setMaxlength(limit);
        bar->setText(text);
        host->advance(0.5); // the keyboard's slide
    }
    std::string counter() const { return bar->textLimitLabel->text().value_or(""); }
    std::string field() const { return bar->inputTextFiled->text(); }

    std::shared_ptr<RZTextInputView> bar;
    std::shared_ptr<Element> element;
};

TEST_P(InputBarTest, PiecesAndColours)
{
    select(20, "标题");
    window->layoutIfNeeded();
    EXPECT_EQ(bar->textLimitLabel->frame(), CGRectMake(0, 0, 50, 50));
    EXPECT_EQ(bar->inputTextFiled->frame(), CGRectMake(50, 10, W - 110, 30));
    EXPECT_EQ(bar->completeBtn->frame(), CGRectMake(W - 50, 0, 50, 50));
    EXPECT_EQ(bar->completeBtn->titleForState(UIControlStateNormal), std::optional<std::string>("完成"));
    EXPECT_EQ(bar->inputTextFiled->clearButtonMode, UITextFieldViewModeAlways);
    EXPECT_EQ(counter(), "2/20");

    auto screen = shoot("input-bar-" + std::to_string(int(W)));
    const double top = H - UIKeyboard::configuration().height - 50;
    EXPECT_EQ(at(screen, 3, top + 3), 0x000000u);          // the black bar, on the keyboard
    EXPECT_EQ(at(screen, W - 3, top + 47), 0x000000u);
    EXPECT_EQ(at(screen, W / 2, top + 20), 0xffffffu);     // the field
    int white = 0;                                         // the white counter and "完成"
    for (double x = 5; x < 45; x += 0.5)
        for (double y = top + 15; y < top + 35; y += 0.5)
            white += at(screen, x, y) == 0xffffffu;
    EXPECT_GT(white, 5);
    EXPECT_LE(colourDistance(at(screen, W / 2, H - 20), 0x808080), 2); // the bar left the bottom edge
}

TEST_P(InputBarTest, RidesOnTheKeyboardByATransform)
{
    const CGPoint centre = bar->center();
    select(20, "");
    EXPECT_TRUE(bar->inputTextFiled->isFirstResponder());
    EXPECT_DOUBLE_EQ(bar->transform().ty, -UIKeyboard::configuration().height);
    EXPECT_EQ(bar->center(), centre);
    EXPECT_EQ(bar->bounds(), CGRectMake(0, 0, W, 50));

    // The keyboard going down (deselecting hides the bar) puts it back on the bottom edge.
    bar->setHidden(true);
    host->advance(0.5);
    EXPECT_FALSE(bar->inputTextFiled->isFirstResponder());
    EXPECT_DOUBLE_EQ(bar->transform().ty, 0);
    EXPECT_TRUE(element->texts.empty()); // deselecting hands nothing over
}

TEST_P(InputBarTest, PasteOverTheLimitIsCutWithTheIconToast)
{
    select(20, "");
    host->typeText(std::string(30, 'w'));
    EXPECT_EQ(field(), std::string(20, 'w'));
    EXPECT_EQ(counter(), "20/20");
    EXPECT_EQ(toast(), "超过最大字数了哦");
    EXPECT_TRUE(toastHasIcon());

    // A long paste: one toast.
    bar->setText("");
    host->advance(1);
    host->typeText(std::string(10000, 'x'));
    EXPECT_EQ(field(), std::string(20, 'x'));
    EXPECT_EQ(toastCount(), 1u);
}

TEST_P(InputBarTest, HandedInTextStaysUncutUntilTheFirstEdit)
{
    select(10, std::string(12, 'h'));
    EXPECT_EQ(counter(), "12/10");
    EXPECT_EQ(field(), std::string(12, 'h'));
    host->typeText("i");
    EXPECT_EQ(field(), std::string(10, 'h'));
    EXPECT_EQ(counter(), "10/10");
}

TEST_P(InputBarTest, NoLimitMeansNoCutNoToastNoCounter)
{
    select(20, "abc");
    select(0, "abc");
    EXPECT_TRUE(bar->textLimitLabel->isHidden());
    host->typeText(std::string(50, 'n'));
    EXPECT_EQ(NSString::length(field()), 53u);
    EXPECT_EQ(toast(), "");
    select(8, "");
    EXPECT_FALSE(bar->textLimitLabel->isHidden());
}

TEST_P(InputBarTest, WholeCharactersOnlyAndChineseWaitsForTheCommit)
{
    select(5, "");
    host->typeText("abcd😀");
    EXPECT_EQ(field(), "abcd");
    EXPECT_TRUE(NSString::isValidUTF8(field()));
    EXPECT_EQ(counter(), "4/5");

    select(4, "ab");
    host->advance(1);
    TextInputDriver::compose("zhong wen zi");
    EXPECT_GT(NSString::length(field()), 4u);
    EXPECT_EQ(counter(), "2/4");
    EXPECT_EQ(toast(), "");
    TextInputDriver::commit("中文字");
    EXPECT_EQ(field(), "ab中文");
    EXPECT_EQ(counter(), "4/4");
    EXPECT_EQ(toast(), "超过最大字数了哦");
    EXPECT_TRUE(toastHasIcon()); // the bar's toast carries the icon under every keyboard
}

TEST_P(InputBarTest, DoneHandsTheTextToTheOwnerAndCloses)
{
    select(20, "旧标题");
    host->typeText("新");
    ASSERT_TRUE(host->tap(bar->completeBtn));
    host->advance(0.5);
    EXPECT_EQ(element->texts, std::vector<std::string> { "旧标题新" });
    EXPECT_TRUE(bar->isHidden());
    EXPECT_FALSE(UIKeyboard::isVisible());
    EXPECT_DOUBLE_EQ(bar->transform().ty, 0);

    select(20, "");
    bar->complete();
    EXPECT_EQ(element->texts.back(), "");
    bar->setDelegate(nullptr);
    select(20, "x");
    bar->setDelegate(nullptr);
    bar->complete();
    EXPECT_EQ(element->texts.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Widths, InputBarTest, ::testing::Values(320.0, 375.0, 414.0));

} // namespace
