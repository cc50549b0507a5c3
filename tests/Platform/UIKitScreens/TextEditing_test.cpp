// The editing the text field and the text view share, played the same way through each: backspace
// inside a composition, a refused commit, resigning with a composition open, selections, a refused
// begin, and the hand-over between two inputs that keeps the keyboard up.
#include "ScreensTest.h"

#include <Foundation/NSNotificationCenter.h>
#include <Host/TextInputDriver.h>
#include <UIKit/UITextField.h>
#include <UIKit/UITextView.h>

#include <gtest/gtest.h>

namespace {

// What a delegate of either class answers and is asked.
struct Answers {
    // Returned by both kinds' should-begin overrides. It is read when editing is about to begin,
    // so a test must set it before becomeFirstResponder().
    bool allowBegin = true;
    // Compared with the whole replacement string, not searched for within it: with "好" set,
    // committing exactly "好" is refused while typing "ab" passes. No test here types the default.
    std::string refused = "#";
    // Questions in the order they came, each with its range and replacement. Ranges count UTF-16
    // units, so an emoji outside the BMP takes two.
    std::vector<std::pair<NSRange, std::string>> asked;
};

// One of the two kinds the typed tests run with. A kind supplies View, Delegate, changed() and
// takeTyping(); the test bodies use nothing else that differs between the classes, so a further
// kind would need the same four.
struct FieldKind {
    using View = UITextField;
    // Inheriting Answers gives both delegates the same members, so a test can set and read them
    // whatever the callbacks of the control are called.
    class Delegate : public UITextFieldDelegate, public Answers {
    public:
        bool textFieldShouldBeginEditing(UITextField&) override { return allowBegin; }
        bool shouldChangeCharactersInRange(UITextField&, NSRange range, const std::string& s) override
        {
            // Recorded before the answer is worked out, so refused requests appear in the list as
            // well.
            asked.emplace_back(range, s);
            return s != refused;
        }
    };
    static const NSNotificationName& changed() { return UITextFieldTextDidChangeNotification; }
    // A field stops taking typing by being disabled, a text view by being made read-only; this
    // hides that difference from the shared test.
    static void takeTyping(UITextField& f, bool takes) { f.setEnabled(takes); }
};

struct ViewKind {
    using View = UITextView;
    class Delegate : public UITextViewDelegate, public Answers {
    public:
        bool textViewShouldBeginEditing(UITextView&) override { return allowBegin; }
        bool shouldChangeTextInRange(UITextView&, NSRange range, const std::string& s) override
        {
            asked.emplace_back(range, s);
            return s != refused;
        }
    };
    static const NSNotificationName& changed() { return UITextViewTextDidChangeNotification; }
    static void takeTyping(UITextView& v, bool takes) { v.setEditable(takes); }
};

// Fixture that puts one input of the given kind in the window, with a recording delegate and a
// counter of its change notifications. Because the base depends on Kind, test bodies must reach
// these members through this->.
template <class Kind>
class TextEditingTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        input = Kind::View::create(CGRectMake(10, 100, 300, 60));
        delegate = std::make_shared<typename Kind::Delegate>();
        input->setDelegate(delegate);
        window->addSubview(input);
        // Passing the input as the object limits the count to its own notifications. The block
        // captures the fixture, so the token is kept for TearDown to remove it.
        token = NSNotificationCenter::defaultCenter()->addObserverForName(Kind::changed(), input, [this](const NSNotification&) { ++changes; });
    }
    void TearDown() override
    {
        // The observer goes first, while the fixture's counter it writes to still exists; the base
        // teardown runs last, mirroring SetUp.
        NSNotificationCenter::defaultCenter()->removeObserver(token);
        input.reset();
        ScreensTest::TearDown();
    }

    std::shared_ptr<typename Kind::View> input;
    std::shared_ptr<typename Kind::Delegate> delegate;
    std::shared_ptr<NSObject> token;
    int changes = 0;
};

using Kinds = ::testing::Types<FieldKind, ViewKind>;
TYPED_TEST_SUITE(TextEditingTest, Kinds);

TYPED_TEST(TextEditingTest, BackspaceShortensTheCompositionWithoutAskingThenDeletesAsTyped)
{
    auto& input = *this->input;
    ASSERT_TRUE(input.becomeFirstResponder());
    TextInputDriver::type("ab");
    // Typing "ab" has already asked the delegate and posted changes; both records start afresh so
    // the checks below cover the composition alone.
    this->delegate->asked.clear();
    this->changes = 0;
    TextInputDriver::compose("n😀");
    // The composition starts after "ab" at 2 and is three units long: one for "n" and two for the
    // emoji's surrogate pair. One backspace must remove both halves, leaving (2, 1).
    EXPECT_EQ(input.markedTextRange(), NSMakeRange(2, 3));
    TextInputDriver::backspace();
    EXPECT_EQ(input.text(), "abn") << "the emoji goes whole";
    EXPECT_EQ(input.markedTextRange(), NSMakeRange(2, 1));
    TextInputDriver::backspace();
    EXPECT_EQ(input.text(), "ab");
    EXPECT_EQ(input.markedTextRange(), std::nullopt);
    EXPECT_TRUE(this->delegate->asked.empty()) << "the composition is the input method's own";
    // One change for composing and one for each of the two backspaces.
    EXPECT_EQ(this->changes, 3);

    // With no composition left, backspace is an ordinary edit: the delegate is asked to replace
    // "b", range (1, 1), with an empty string.
    TextInputDriver::backspace();
    EXPECT_EQ(input.text(), "a");
    ASSERT_EQ(this->delegate->asked.size(), 1u);
    EXPECT_EQ(this->delegate->asked[0], std::make_pair(NSMakeRange(1, 1), std::string()));
    EXPECT_EQ(this->changes, 4);
}

TYPED_TEST(TextEditingTest, RefusedCommitDropsTheCompositionAndRefusedTypingChangesNothing)
{
    auto& input = *this->input;
    ASSERT_TRUE(input.becomeFirstResponder());
    TextInputDriver::type("ab");
    // Set after "ab" is in, so only the commit and the later key meet the refusal. The refused
    // commit must remove "hao" too, returning the text to "ab" with the caret at 2.
    this->delegate->refused = "好";
    TextInputDriver::compose("hao");
    TextInputDriver::commit("好");
    EXPECT_EQ(input.text(), "ab");
    EXPECT_EQ(input.markedTextRange(), std::nullopt);
    EXPECT_EQ(input.selectedRange(), NSMakeRange(2, 0));

    // Compared with the count at this point because the test does not fix how many changes the
    // refused commit itself posts.
    int before = this->changes;
    TextInputDriver::type("好");
    EXPECT_EQ(input.text(), "ab");
    EXPECT_EQ(this->changes, before) << "a refused key is no change";
}

TYPED_TEST(TextEditingTest, ResigningKeepsAnOpenCompositionAsTyped)
{
    auto& input = *this->input;
    ASSERT_TRUE(input.becomeFirstResponder());
    EXPECT_TRUE(input.isEditing());
    TextInputDriver::type("ab");
    TextInputDriver::compose("ni");
    ASSERT_TRUE(input.resignFirstResponder());
    EXPECT_EQ(input.text(), "abni");
    EXPECT_EQ(input.markedTextRange(), std::nullopt);
    EXPECT_FALSE(input.isEditing());
    EXPECT_EQ(TextInputDriver::current(), nullptr);
    EXPECT_FALSE(UIKeyboard::isVisible());
}

TYPED_TEST(TextEditingTest, SelectionIsClampedAndTypingReplacesIt)
{
    auto& input = *this->input;
    input.setText(std::string("hello"));
    EXPECT_EQ(input.selectedRange(), NSMakeRange(5, 0)) << "a new text puts the caret at the end";
    input.setSelectedRange(NSMakeRange(1, 3));
    ASSERT_TRUE(input.becomeFirstResponder());
    // Replaces "ell", units 1 to 3 of "hello", giving "hio" with the caret after the "i" at 2.
    TextInputDriver::type("i");
    EXPECT_EQ(input.text(), "hio");
    EXPECT_EQ(input.selectedRange(), NSMakeRange(2, 0));
    // The text is now three units long, so from 2 only one unit remains and the length 50 becomes
    // 1. Below, a start of 50 is pulled back to 3, which leaves no length.
    input.setSelectedRange(NSMakeRange(2, 50));
    EXPECT_EQ(input.selectedRange(), NSMakeRange(2, 1));
    input.setSelectedRange(NSMakeRange(50, 2));
    EXPECT_EQ(input.selectedRange(), NSMakeRange(3, 0));
    input.setSelectedRange(NSRange {});
    EXPECT_EQ(input.selectedRange(), NSMakeRange(3, 0)) << "not found: the caret at the end";
}

TYPED_TEST(TextEditingTest, WhileTypingIsOffKeysAndCompositionChangeNothingButAnOpenOneStillEnds)
{
    // A field disabled or a view made read-only while it has the keyboard.
    auto& input = *this->input;
    ASSERT_TRUE(input.becomeFirstResponder());
    TextInputDriver::type("ab");
    TextInputDriver::compose("ni");
    // Switched off with "ni" still marked, so the calls below meet an open composition as well as
    // typed text.
    TypeParam::takeTyping(input, false);
    this->delegate->asked.clear();
    input.insertText("x");
    input.deleteBackward();
    static_cast<UIResponder&>(input).insertText("x"); // the host's keys, as first responder
    static_cast<UIResponder&>(input).deleteBackward();
    input.setMarkedText("nih");
    EXPECT_EQ(input.text(), "abni");
    EXPECT_EQ(input.markedTextRange(), NSMakeRange(2, 2));
    EXPECT_TRUE(this->delegate->asked.empty());
    // Ending a composition must work even with typing off; otherwise "ni" would stay marked with
    // no way to finish it.
    input.commitMarkedText("你");
    EXPECT_EQ(input.text(), "ab你");
    EXPECT_EQ(input.markedTextRange(), std::nullopt);
    // The same two routes, direct and through UIResponder, work again, which shows that the switch
    // was what stopped them.
    TypeParam::takeTyping(input, true);
    input.insertText("x");
    static_cast<UIResponder&>(input).insertText("y");
    EXPECT_EQ(input.text(), "ab你xy");
    static_cast<UIResponder&>(input).deleteBackward();
    EXPECT_EQ(input.text(), "ab你x");
}

TYPED_TEST(TextEditingTest, RefusedBeginLeavesTheKeyboardDown)
{
    this->delegate->allowBegin = false;
    EXPECT_FALSE(this->input->becomeFirstResponder());
    EXPECT_FALSE(this->input->isFirstResponder());
    EXPECT_FALSE(this->input->isEditing());
    EXPECT_EQ(TextInputDriver::current(), nullptr);
    EXPECT_FALSE(UIKeyboard::isVisible());
}

class TextInputTest : public ScreensTest { };

TEST_F(TextInputTest, TakingOverBetweenAFieldAndAViewKeepsTheKeyboardUp)
{
    auto field = UITextField::create(CGRectMake(10, 100, 300, 30));
    auto view = UITextView::create(CGRectMake(10, 140, 300, 80));
    window->addSubview(field);
    window->addSubview(view);
    int hides = 0;
    // A null object hears the notification from any sender, so a hide caused by either input is
    // counted.
    auto token = NSNotificationCenter::defaultCenter()->addObserverForName(UIKeyboardWillHideNotification, nullptr, [&](const NSNotification&) { ++hides; });

    ASSERT_TRUE(field->becomeFirstResponder());
    // The field is not resigned first: the view takes over directly, and the field must stop
    // editing as a result.
    ASSERT_TRUE(view->becomeFirstResponder());
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(field->isEditing());
    EXPECT_TRUE(view->isEditing());
    EXPECT_EQ(TextInputDriver::current().get(), static_cast<UITextInput*>(view.get()));
    TextInputDriver::type("x");
    EXPECT_EQ(view->text(), "x");
    EXPECT_EQ(field->text(), "");

    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(TextInputDriver::current().get(), static_cast<UITextInput*>(field.get()));
    EXPECT_TRUE(UIKeyboard::isVisible());
    EXPECT_EQ(hides, 0) << "the keyboard stayed up through both hand-overs";

    // With no input taking over, the keyboard does hide. This also shows that the observer works,
    // so the zero above means something.
    ASSERT_TRUE(field->resignFirstResponder());
    EXPECT_EQ(hides, 1);
    NSNotificationCenter::defaultCenter()->removeObserver(token);
}

// Beginning to edit a field that clears on begin empties it whole: the styled text and any
// composition made in code go with the characters.
TEST_F(TextInputTest, ClearingOnBeginDropsTheStyledTextAndTheComposition)
{
    auto field = UITextField::create(CGRectMake(10, 100, 300, 30));
    window->addSubview(field);
    field->setAttributedText(NSAttributedString::create("old", {}));
    field->clearsOnBeginEditing = true;
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(field->attributedText()->string(), "");
    // Editing must end here so that the next becomeFirstResponder() begins it anew and clears
    // again; clearsOnBeginEditing is still set.
    ASSERT_TRUE(field->resignFirstResponder());

    field->setText(std::string("abc"));
    // Marked while the field does not have the keyboard. If the range outlived the clearing, it
    // would point into text that is gone.
    field->setMarkedText("ni");
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(field->markedTextRange(), std::nullopt);
}

} // namespace
