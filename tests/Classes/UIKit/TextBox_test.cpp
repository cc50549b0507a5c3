// The placeholder text box, the report note cell with its 50-unit limit, and the multi-picture cell.
#include "support/FolioTest.h"

#include <Foundation/NSString.h>
#include <HUD/HUDView.h>
#include <Main/View/RZContentCell.h>
#include <Profile/View/RZControlbuteCell.h>
#include <Profile/View/RZTipsTextView.h>
#include <UIKit/UIColor.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIPlaceholderTextView.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITextInputMode.h>
#include <UIKit/UIWindow.h>

#include <cmath>

namespace {

// Fixture with a visible key window on a 320 x 568 screen. Text views are added to that window so
// that they can take focus, and typing is imitated with insertText, setMarkedText and
// commitMarkedText. The note cell tests build on it with a cell of their own.
class TextBoxTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        UIScreen::configure(CGSizeMake(320, 568), 2);
        window = UIWindow::create(CGRectMake(0, 0, 320, 568));
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // The input language is static and some tests change it, so it is put back for whichever
        // test runs next.
        UITextInputMode::setCurrentPrimaryLanguage("zh-Hans");
        // The window is hidden and released before the screen goes back to its default size.
        window->setHidden(true);
        window = nullptr;
        UIScreen::resetToDefault();
        FolioTest::TearDown();
    }
    std::shared_ptr<UIWindow> window;
};

// Accepts all changes and counts how often it was asked, which shows whether the box's own rules
// were bypassed.
struct OwnDelegate : UITextViewDelegate {
    int changes = 0;
    bool shouldChangeTextInRange(UITextView&, NSRange, const std::string&) override
    {
        ++changes;
        return true;
    }
};

TEST_F(TextBoxTest, TipsTextBoxIsBuiltAsTheFeedbackBox)
{
    auto box = RZTipsTextView::initWithFrame(CGRectMake(10, 10, 300, 100));
    window->addSubview(box);
    EXPECT_TRUE(box->isUserInteractionEnabled());
    // Both sides are compared as float: 0.8 has no exact binary form, and its float and double
    // values differ.
    EXPECT_FLOAT_EQ(float(box->alpha()), 0.8f);
    EXPECT_EQ(box->textView->placeholder(), "亲，用的不爽？请输入您的问题或意见");
    EXPECT_TRUE(box->textView->placeholderColor()->isEqual(UIColor::colorWithRed(198 / 255.0, 198 / 255.0, 198 / 255.0, 1)));
    EXPECT_EQ(box->textView->returnKeyType, UIReturnKeyDone);
    EXPECT_FALSE(box->textView->isScrollEnabled());
    EXPECT_EQ(box->textView->contentInset(), UIEdgeInsetsMake(-20, 2, 0, 0));
    box->layoutIfNeeded();
    // The frame is in the box's own coordinates, so the box's origin of (10, 10) does not enter.
    // The text view is moved 4 to the right but keeps the full width of 300.
    EXPECT_EQ(box->textView->frame(), CGRectMake(4, 0, 300, 100));
    box->setText("你好");
    EXPECT_EQ(box->text(), "你好");
}

TEST_F(TextBoxTest, ReturnEndsEditingUnlessDisreturn)
{
    auto box = RZTipsTextView::initWithFrame(CGRectMake(0, 0, 300, 100));
    window->addSubview(box);
    std::vector<std::string> seen;
    // The block notes the text as it stands when the block runs. box is captured by reference, so
    // the block does not keep its own box alive.
    box->editedBlock = [&](bool) { seen.push_back(box->text()); };
    box->setNotBecomeFrist(false);
    ASSERT_TRUE(box->textView->becomeFirstResponder());
    EXPECT_TRUE(box->selected);
    box->textView->insertText("a");
    // This return is not inserted: it ends editing and clears selected. It does not run the block
    // either, or seen would hold a second entry, "a".
    box->textView->insertText("\n");
    EXPECT_EQ(box->text(), "a");
    EXPECT_FALSE(box->textView->isFirstResponder());
    EXPECT_FALSE(box->selected);
    // The block ran once, before the change: it saw the old text.
    EXPECT_EQ(seen, std::vector<std::string> { "" });

    // With disreturn set, a return is an ordinary character: it goes into the text and runs the
    // block, the second entry in seen.
    box->disreturn = true;
    ASSERT_TRUE(box->textView->becomeFirstResponder());
    box->textView->insertText("\n");
    EXPECT_EQ(box->text(), "a\n");
    EXPECT_EQ(seen.size(), 2u);

    // An owner's delegate takes over: no return rule, no block.
    auto own = std::make_shared<OwnDelegate>();
    // disreturn is switched off again so that the box's own rule would swallow the return; that it
    // is inserted shows the new delegate decides.
    box->disreturn = false;
    box->setDelegate(own);
    box->textView->insertText("\n");
    EXPECT_EQ(box->text(), "a\n\n");
    EXPECT_EQ(own->changes, 1);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(TextBoxTest, NotBecomeFristResignsFocus)
{
    auto box = RZTipsTextView::initWithFrame(CGRectMake(0, 0, 300, 100));
    window->addSubview(box);
    // Focus is taken first, so that there is something for setNotBecomeFrist(true) to give up.
    box->textView->becomeFirstResponder();
    box->setNotBecomeFrist(true);
    EXPECT_FALSE(box->textView->isFirstResponder());
}

// Adds a laid-out note cell whose text view has the focus, so that a test can start typing at
// once.
class NoteCellTest : public TextBoxTest {
protected:
    void SetUp() override
    {
        TextBoxTest::SetUp();
        cell = RZContentCell::initWithStyle(UITableViewCellStyleDefault, std::string("content"));
        cell->setFrame(CGRectMake(0, 0, 320, 93));
        window->addSubview(cell);
        cell->layoutIfNeeded();
        cell->noteTextView->becomeFirstResponder();
    }
    // Gives the text of the message shown on the window, or an empty string if there is no HUD or
    // it has no label. Comparing with "" therefore means that no message is showing.
    std::string toast()
    {
        auto hud = HUDView::HUDForView(window);
        return hud && hud->labelText() ? *hud->labelText() : std::string();
    }
    std::shared_ptr<RZContentCell> cell;
};

TEST_F(NoteCellTest, LayoutAndCounter)
{
    EXPECT_EQ(cell->noteTextView->frame(), CGRectMake(0, 0.5, 320, 92));
    // The counter ends at the right edge, 272 + 48 = 320, and 8 points above the bottom, 73 + 12 =
    // 85 of 93.
    EXPECT_EQ(cell->maxLengthLabel->frame(), CGRectMake(272, 73, 48, 12));
    EXPECT_EQ(cell->maxLengthLabel->text(), std::optional<std::string>("0/50"));
    cell->noteTextView->insertText("举报理由");
    // These four characters take twelve bytes in UTF-8, so the counter does not count bytes.
    EXPECT_EQ(cell->maxLengthLabel->text(), std::optional<std::string>("4/50"));
    EXPECT_EQ(cell->text(), "举报理由");
}

TEST_F(NoteCellTest, PastingSixtyCharactersLeavesFifty)
{
    // All 60 arrive in one insert; the first 50 are kept and the message appears, to be gone again
    // after the clock step.
    cell->noteTextView->insertText(std::string(60, 'x'));
    EXPECT_EQ(cell->text(), std::string(50, 'x'));
    EXPECT_EQ(cell->maxLengthLabel->text(), std::optional<std::string>("50/50"));
    EXPECT_EQ(toast(), "超过最大字数了哦");
    advance(1);
    EXPECT_EQ(toast(), "");
}

TEST_F(NoteCellTest, CutNeverSplitsASurrogatePair)
{
    // 49 units, then an emoji of two units: 51 in all; the cut keeps 49, not half the emoji.
    cell->noteTextView->insertText(std::string(49, 'a') + "😀");
    EXPECT_EQ(cell->text(), std::string(49, 'a'));
    // Half a surrogate pair has no valid UTF-8 form, so a cut through the emoji would fail here.
    EXPECT_TRUE(NSString::isValidUTF8(cell->text()));
    // The counter follows the text after the cut, so it stops one short of the limit.
    EXPECT_EQ(cell->maxLengthLabel->text(), std::optional<std::string>("49/50"));
}

TEST_F(NoteCellTest, NoCutWhileAChineseCompositionIsInProgress)
{
    UITextInputMode::setCurrentPrimaryLanguage("zh-Hans");
    cell->noteTextView->insertText(std::string(48, 'a'));
    // Marked text is part of the text while it is being composed: 48 + 9 = 57 units, over the
    // limit but left alone.
    cell->noteTextView->setMarkedText("zhong wen");
    EXPECT_GT(NSString::length(cell->text()), 50u);
    EXPECT_EQ(toast(), "");
    // The commit replaces the marked text with four characters, 48 + 4 = 52 units. The limit now
    // applies, and the last two are cut.
    cell->noteTextView->commitMarkedText("中文字符");
    EXPECT_EQ(NSString::length(cell->text()), 50u);
    EXPECT_EQ(cell->text(), std::string(48, 'a') + "中文");
    EXPECT_EQ(toast(), "超过最大字数了哦");
}

TEST_F(NoteCellTest, OtherLanguagesCutAtOnce)
{
    UITextInputMode::setCurrentPrimaryLanguage("en-US");
    // No composition is involved here: 52 units come in and the last two are dropped.
    cell->noteTextView->insertText(std::string(52, 'b'));
    EXPECT_EQ(cell->text(), std::string(50, 'b'));
}

TEST_F(TextBoxTest, MultiPictureCellIsCoveredByItsPictureView)
{
    auto cell = RZControlbuteCell::initWithFrame(CGRectMake(0, 0, 90, 120));
    ASSERT_TRUE(cell->backgroundColor());
    auto first = UIView::create(CGRectMake(5, 5, 10, 10));
    // The second view starts with a zero frame, so the size checked below can come only from the
    // cell.
    auto second = UIView::create(CGRectZero);
    cell->setImageView(first);
    cell->setImageView(second);
    EXPECT_EQ(second->frame(), CGRectMake(0, 0, 90, 120));
    EXPECT_EQ(second->superview(), cell);
    EXPECT_EQ(first->superview(), cell); // an earlier view stays underneath
    EXPECT_EQ(cell->subviews().back(), second);
}

TEST_F(TextBoxTest, MultiPictureCellTakesItsBackgroundFromTheDraw)
{
    // componentDraw() gives access to a shared, replaceable function. This copy is needed to put
    // it back after the replacement below.
    auto saved = RZControlbuteCell::componentDraw();
    // At random: every component a whole number of 0 … 254 over 255.
    for (int i = 0; i < 20; ++i) {
        auto c = RZControlbuteCell::initWithFrame(CGRectZero)->backgroundColor()->CGColor();
        for (double v : { c->red(), c->green(), c->blue(), c->alpha() }) {
            EXPECT_GE(v, 0.0);
            EXPECT_LE(v, 254 / 255.0 + 1e-12);
            // Times 255, a component must be a whole number again; the tolerance absorbs the
            // rounding of the division.
            EXPECT_NEAR(v * 255, std::round(v * 255), 1e-9);
        }
    }
    // A replaced draw gives red, green, blue and alpha in that order; what lies outside is held to it.
    int turn = 0;
    // 10 and 127 pass unchanged, 300 is held to 254 and -4 to 0.
    const int drawn[] = { 10, 300, -4, 127 };
    // The index wraps after four draws, so further draws stay inside the array. The function
    // refers to local variables and must not stay installed after this test.
    RZControlbuteCell::componentDraw() = [&] { return drawn[turn++ % 4]; };
    auto c = RZControlbuteCell::initWithFrame(CGRectZero)->backgroundColor()->CGColor();
    // Put back before the checks, so the shared function is restored whatever they find.
    RZControlbuteCell::componentDraw() = saved;
    EXPECT_DOUBLE_EQ(c->red(), 10 / 255.0);
    EXPECT_DOUBLE_EQ(c->green(), 254 / 255.0);
    EXPECT_DOUBLE_EQ(c->blue(), 0.0);
    EXPECT_DOUBLE_EQ(c->alpha(), 127 / 255.0);
}

} // namespace
