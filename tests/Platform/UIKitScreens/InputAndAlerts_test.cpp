// Typing with a composing input method, the keyboard notifications, and alerts and sheets answered
// through their drawn buttons.
#include "ScreensTest.h"

#include <Foundation/NSNotificationCenter.h>
#include <Foundation/NSString.h>
#include <Host/AlertDriver.h>
#include <Host/TextInputDriver.h>
#include <UIKit/UIActionSheet.h>
#include <UIKit/UIAlertView.h>
#include <UIKit/UIButton.h>
#include <UIKit/UITextField.h>
#include <UIKit/UITextView.h>

namespace {

class InputTest : public ScreensTest {
protected:
    // A failed ASSERT leaves a test before its alert or sheet is answered, so whatever is still up
    // is taken down while the base fixture's screen still exists.
    void TearDown() override
    {
        UIAlertView::dismissAll();
        UIActionSheet::dismissAll();
        ScreensTest::TearDown();
    }
};

// Keeps a note to 4 characters the way the app's notes do: not while a Chinese composition is open.
class NoteLimiter : public NSObject, public UITextFieldDelegate {
public:
    static std::shared_ptr<NoteLimiter> create() { return makeObject<NoteLimiter>(); }
    void changed(const NSNotification& n)
    {
        auto field = std::dynamic_pointer_cast<UITextField>(n.object);
        ++changes;
        // Returning here also leaves the counter as it was. Without this, composing "nihao" after
        // "ab" would make 7 characters and be cut to "abni" in the middle of the composition.
        if (field->textInputMode()->primaryLanguage() == "zh-Hans" && field->markedTextRange())
            return;
        // Counts characters, not the bytes of the UTF-8 string: "ab你好" is 4 long and stays whole,
        // though it takes 8 bytes.
        if (NSString::length(field->text()) > 4)
            field->setText(NSString::cutToLength(field->text(), 4));
        counter = std::to_string(NSString::length(field->text())) + "/4";
    }
    bool shouldChangeCharactersInRange(UITextField&, NSRange range, const std::string& s) override
    {
        // The range is logged before the answer is given, so a refused edit leaves its range too.
        ranges.push_back(range);
        return s != "#";
    }
    bool textFieldShouldReturn(UITextField& f) override
    {
        ++returns;
        // Giving up first responder is what sends the keyboard down; the false that follows keeps
        // Return from doing anything more.
        f.resignFirstResponder();
        return false;
    }
    int changes = 0;
    int returns = 0;
    std::string counter = "0/4";
    std::vector<NSRange> ranges;

protected:
    NoteLimiter() = default;
};

TEST_F(InputTest, CompositionIsLeftAloneUntilCommittedAndTheKeyboardMovesABar)
{
    auto field = UITextField::create(CGRectMake(10, 500, 300, 30));
    auto bar = UIView::create(CGRectMake(0, 524, 320, 44));
    window->addSubview(bar);
    bar->addSubview(field);
    // A frame is relative to the superview, and the field now sits in the bar: y = 7 there is 531
    // on the screen.
    field->setFrame(CGRectMake(10, 7, 300, 30));
    auto limiter = NoteLimiter::create();
    field->setDelegate(limiter);
    NSNotificationCenter::defaultCenter()->addObserver(limiter, &NoteLimiter::changed, UITextFieldTextDidChangeNotification, field);
    std::vector<std::string> keyboard;
    CGRect endFrame;
    double duration = 0;
    auto token = NSNotificationCenter::defaultCenter()->addObserverForName("", nullptr, [&](const NSNotification& n) {
        // rfind from position 0 can match only at the start, so this is a prefix test. Other
        // notifications are dropped before their userInfo is read.
        if (n.name.rfind("UIKeyboard", 0) != 0)
            return;
        keyboard.push_back(n.name);
        if (n.name == UIKeyboardWillShowNotification || n.name == UIKeyboardWillHideNotification) {
            endFrame = UIKeyboardFrameFromUserInfo(n.userInfo, UIKeyboardFrameEndUserInfoKey);
            duration = n.userInfo[UIKeyboardAnimationDurationUserInfoKey].get<double>();
            CGRect f = bar->frame();
            // Rests the bar on the keyboard's top edge: 352 - 44 = 308 with the keyboard up, 568 -
            // 44 = 524 with it down.
            f.origin.y = endFrame.origin.y - f.size.height;
            UIView::animateWithDuration(duration, [bar, f] { bar->setFrame(f); });
        }
    });

    // A tap on the field makes it first responder and brings the keyboard up.
    host->drain();
    host->tap(field);
    ASSERT_TRUE(field->isFirstResponder());
    // Only the two "will" notifications have come at this point; the "did" one waits for the 0.25
    // s animation to end.
    EXPECT_EQ(keyboard, (std::vector<std::string> { UIKeyboardWillChangeFrameNotification, UIKeyboardWillShowNotification }));
    EXPECT_EQ(endFrame, CGRectMake(0, 568 - 216, 320, 216));
    EXPECT_EQ(duration, 0.25);
    advance(0.3);
    EXPECT_EQ(keyboard.back(), UIKeyboardDidChangeFrameNotification);
    EXPECT_EQ(bar->frame().origin.y, 568 - 216 - 44);

    TextInputDriver::type("ab");
    EXPECT_EQ(limiter->counter, "2/4");
    TextInputDriver::compose("ni");
    // Each compose replaces the marked text instead of adding to it, so "ni" gives way to "nihao"
    // and one marked run of 5 is left after "ab".
    TextInputDriver::compose("nihao");
    EXPECT_EQ(field->text(), "abnihao");
    EXPECT_EQ(field->markedTextRange(), NSMakeRange(2, 5));
    EXPECT_EQ(field->textInputMode()->primaryLanguage(), "zh-Hans");
    EXPECT_EQ(limiter->counter, "2/4") << "nothing is counted while composing";
    TextInputDriver::commit("你好");
    EXPECT_EQ(field->text(), "ab你好");
    EXPECT_EQ(field->markedTextRange(), std::nullopt);
    EXPECT_EQ(limiter->counter, "4/4");
    TextInputDriver::compose("zai");
    // "ab你好在" is 5 long. The commit ends the composition, so the limiter no longer holds back and
    // cuts the fifth character off.
    TextInputDriver::commit("在");
    EXPECT_EQ(field->text(), "ab你好") << "cut to the limit on commit";

    // Ranges are UTF-16: an emoji counts two.
    field->setText(std::string("😀"));
    TextInputDriver::type("x");
    // The caret stands behind the emoji's two units and nothing is selected, so the insertion is
    // asked about as location 2, length 0.
    EXPECT_EQ(limiter->ranges.back(), NSMakeRange(2, 0));
    TextInputDriver::type("#");
    EXPECT_EQ(field->text(), "😀x") << "the delegate refused the change";
    // The first backspace takes the "x", the second the emoji.
    TextInputDriver::backspace();
    TextInputDriver::backspace();
    EXPECT_EQ(field->text(), "") << "backspace takes the whole emoji";

    // Return: the delegate ends editing and the keyboard goes down again.
    keyboard.clear();
    // The list was emptied just before, so it holds what Return alone causes.
    TextInputDriver::pressReturn();
    EXPECT_EQ(limiter->returns, 1);
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(keyboard, (std::vector<std::string> { UIKeyboardWillChangeFrameNotification, UIKeyboardWillHideNotification }));
    EXPECT_EQ(endFrame.origin.y, 568);
    advance(0.3);
    EXPECT_EQ(bar->frame().origin.y, 568 - 44);
    EXPECT_FALSE(TextInputDriver::type("z")) << "no first responder now";
    // The block writes to `keyboard`, `endFrame` and `duration` by reference, so it has to be
    // unregistered before these locals go out of scope.
    NSNotificationCenter::defaultCenter()->removeObserver(token);
}

TEST_F(InputTest, TextViewAsksAboutReturnAndPostsChanges)
{
    class DoneCloses : public UITextViewDelegate {
    public:
        bool shouldChangeTextInRange(UITextView& v, NSRange, const std::string& text) override
        {
            // Return arrives as an inserted "\n". Refusing it after resigning closes the editor
            // without leaving a line break in the text.
            if (text == "\n") {
                v.resignFirstResponder();
                return false;
            }
            return true;
        }
    };
    auto delegate = std::make_shared<DoneCloses>();
    auto view = UITextView::create(CGRectMake(0, 100, 320, 80));
    view->setDelegate(delegate);
    window->addSubview(view);
    int changes = 0;
    auto token = NSNotificationCenter::defaultCenter()->addObserverForName(UITextViewTextDidChangeNotification, view, [&](const NSNotification&) { ++changes; });
    ASSERT_TRUE(view->becomeFirstResponder());
    EXPECT_TRUE(UIKeyboard::isVisible());
    TextInputDriver::type("第一行");
    TextInputDriver::compose("di");
    TextInputDriver::commit("第");
    EXPECT_EQ(view->text(), "第一行第");
    // One change each for the typed text, the composed "di" and the committed "第". The refused
    // Return below is not a change.
    EXPECT_EQ(changes, 3);
    TextInputDriver::pressReturn();
    EXPECT_EQ(view->text(), "第一行第");
    EXPECT_FALSE(view->isFirstResponder());
    EXPECT_FALSE(UIKeyboard::isVisible());
    NSNotificationCenter::defaultCenter()->removeObserver(token);
}

// One log for alerts and sheets: the overloads differ in their first parameter, and the "sheet"
// prefix keeps the entries apart.
class AlertLog : public UIAlertViewDelegate, public UIActionSheetDelegate {
public:
    void clickedButtonAtIndex(UIAlertView& a, long i) override { events.push_back("clicked tag " + std::to_string(a.tag) + " index " + std::to_string(i)); }
    void didDismissWithButtonIndex(UIAlertView& a, long i) override { events.push_back("dismissed tag " + std::to_string(a.tag) + " index " + std::to_string(i)); }
    void clickedButtonAtIndex(UIActionSheet& s, long i) override { events.push_back("sheet clicked tag " + std::to_string(s.tag) + " index " + std::to_string(i)); }
    // The title is looked up by the index just reported, which checks that the two belong
    // together. The lookup is dereferenced, so the index must be that of an existing button.
    void didDismissWithButtonIndex(UIActionSheet& s, long i) override { events.push_back("sheet dismissed " + std::to_string(i) + " " + *s.buttonTitleAtIndex(i)); }
    std::vector<std::string> events;
};

TEST_F(InputTest, AlertAnsweredByTheDriverReachesTheDelegateWithTagAndIndex)
{
    auto log = std::make_shared<AlertLog>();
    auto alert = UIAlertView::initWithTitle(std::string("提示"), std::string("您的账号在另一个地方登录或者登录过期"), log, std::string("我知道了"), { "重新登录" });
    alert->tag = 10;
    alert->show();
    ASSERT_TRUE(alert->isVisible());
    EXPECT_EQ(AlertDriver::frontAlert(), alert);
    // The alert's window is the key window while it shows; the key status is back with `window`
    // after the dismissal, as checked below.
    EXPECT_EQ(UIWindow::keyWindow()->windowLevel(), UIWindowLevelAlert);
    advance(0.3);
    // The buttons are real views a finger finds by their text.
    auto button = host->findByText("重新登录");
    ASSERT_NE(button, nullptr);
    // The cancel title takes index 0, so the first of the other titles is 1.
    EXPECT_EQ(button, alert->buttonViewAtIndex(1));
    host->tap(button);
    // The click is reported at the tap, the dismissal only once the animation has run. This is an
    // ASSERT because back() below needs a log that isn't empty.
    ASSERT_EQ(log->events, (std::vector<std::string> { "clicked tag 10 index 1" }));
    advance(0.3);
    EXPECT_EQ(log->events.back(), "dismissed tag 10 index 1");
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(UIWindow::keyWindow(), window);

    // The cancel button is index 0.
    log->events.clear();
    auto second = UIAlertView::initWithTitle(std::string("提示"), std::nullopt, log, std::string("确定"));
    second->tag = 10001;
    second->show();
    advance(0.3);
    // The driver sees the dismissal through as well, so both events are in the log without a
    // further advance, unlike after the plain tap above.
    ASSERT_TRUE(AlertDriver::tapAlertButton(*host, "确定"));
    EXPECT_EQ(log->events, (std::vector<std::string> { "clicked tag 10001 index 0", "dismissed tag 10001 index 0" }));
}

TEST_F(InputTest, ActionSheetPutsDestructiveFirstAndCancelLast)
{
    auto log = std::make_shared<AlertLog>();
    auto sheet = UIActionSheet::initWithTitle(std::nullopt, log, std::string("取消"), std::string("删除"), { "回复 小明" });
    sheet->tag = 1;
    // Indices follow the order of the buttons from top to bottom: destructive 0, the one other
    // title 1, cancel 2.
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    sheet->showInView(window);
    advance(0.3);
    ASSERT_TRUE(AlertDriver::tapSheetButton(*host, "回复 小明"));
    EXPECT_EQ(log->events, (std::vector<std::string> { "sheet clicked tag 1 index 1", "sheet dismissed 1 回复 小明" }));
    EXPECT_FALSE(sheet->isVisible());
}

} // namespace
