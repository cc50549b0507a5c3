/*
 * Takes one line of text and hands it to the delegate when the done button is tapped. Showing the
 * bar focuses the field, the keyboard's frame notification lifts the bar, and each edit is counted
 * and held to the limit. complete hides the bar and passes the field's text on. For the counter to
 * show a new limit at once, setMaxlength has to come before setText, as it does not redraw the
 * count.
 */
#include <Edit/View/Panels/RZTextInputView.h>

#include <Foundation/NSString.h>
#include <Main/Other/RZHUDToast.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIKeyboard.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITextField.h>
#include <UIKit/UITextInputMode.h>

RZTextInputView::RZTextInputView(CGRect frame)
    : UIView(frame)
{
}

RZTextInputView::~RZTextInputView()
{
    NSNotificationCenter::defaultCenter()->removeObserver(this);
}

std::shared_ptr<RZTextInputView> RZTextInputView::inputView() { return initWithFrame(CGRectZero); }

std::shared_ptr<RZTextInputView> RZTextInputView::initWithFrame(CGRect frame)
{
    auto bar = makeObject<RZTextInputView>(frame);
    bar->setupSubviews();
    // The subviews must be built first: the field is passed as the notification's sender, so that
    // edits in other text fields do not reach this bar.
    NSNotificationCenter::defaultCenter()->addObserver(bar, &RZTextInputView::textFiledEditChanged,
        UITextFieldTextDidChangeNotification, bar->inputTextFiled);
    bar->setBackgroundColor(UIColor::blackColor());
    bar->addNotificationCenter();
    return bar;
}

void RZTextInputView::setupSubviews()
{
    textLimitLabel = UILabel::create(CGRectZero);
    textLimitLabel->setTextAlignment(NSTextAlignmentCenter);
    textLimitLabel->setTextColor(UIColor::whiteColor());
    textLimitLabel->setFont(UIFont::systemFontOfSize(14));
    textLimitLabel->setBackgroundColor(UIColor::clearColor());
    addSubview(textLimitLabel);

    inputTextFiled = UITextField::create(CGRectZero);
    inputTextFiled->setBackgroundColor(UIColor::whiteColor());
    inputTextFiled->setClearButtonMode(UITextFieldViewModeAlways);
    addSubview(inputTextFiled);

    completeBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    completeBtn->setTitle(std::string("完成"), UIControlStateNormal);
    completeBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    completeBtn->addTarget(self<RZTextInputView>(), &RZTextInputView::complete, UIControlEventTouchUpInside);
    addSubview(completeBtn);
}

void RZTextInputView::addNotificationCenter()
{
    NSNotificationCenter::defaultCenter()->addObserver(self<RZTextInputView>(), &RZTextInputView::keyboardWillChange,
        UIKeyboardWillChangeFrameNotification);
}

void RZTextInputView::layoutSubviews()
{
    UIView::layoutSubviews();
    const CGFloat h = bounds().size.height, w = bounds().size.width;
    const CGFloat W = UIScreen::mainScreen()->bounds().size.width;
    textLimitLabel->setFrame(CGRectMake(0, 0, h, h));
    // On a bar 50 high and as wide as the screen, the field runs from 50 to W - 60, which leaves
    // 10 points before the button at W - 50.
    inputTextFiled->setFrame(CGRectMake(h, 10, W - 110, 30));
    completeBtn->setFrame(CGRectMake(w - h, 0, h, h));
}

void RZTextInputView::showCount(const std::string& text)
{
    // Length is counted in NSString units, not UTF-8 bytes: "完成" with a limit of 20 shows 2/20,
    // though it takes 6 bytes.
    textLimitLabel->setText(NSString::format("%zu/%lld", NSString::length(text), static_cast<long long>(m_maxlength)));
}

void RZTextInputView::setText(const std::string& text)
{
    // Typing does not change m_text: it holds what was last set here, while complete reads the
    // field.
    m_text = text;
    inputTextFiled->setText(text);
    showCount(text);
}

void RZTextInputView::setMaxlength(int64_t maxlength)
{
    m_maxlength = maxlength;
    // A slot without a maximum has nothing to count against.
    textLimitLabel->setHidden(maxlength <= 0);
}

void RZTextInputView::setHidden(bool hidden)
{
    UIView::setHidden(hidden);
    if (hidden)
        endEditing(true);
    else
        inputTextFiled->becomeFirstResponder();
}

void RZTextInputView::keyboardWillChange(const NSNotification& notification)
{
    const CGRect end = UIKeyboardFrameFromUserInfo(notification.userInfo, UIKeyboardFrameEndUserInfoKey);
    double duration = 0;
    if (notification.userInfo.is_object()) {
        auto it = notification.userInfo.find(UIKeyboardAnimationDurationUserInfoKey);
        if (it != notification.userInfo.end() && it->is_number())
            duration = it->get<double>();
    }
    // The shift is measured from the bar's resting place, so repeated notifications do not add up.
    // On a screen 667 high, a keyboard top at 409 gives a lift of 258; a keyboard gone below the
    // screen has its top at 667 and gives 0, which brings the bar back.
    const CGFloat lift = UIScreen::mainScreen()->bounds().size.height - end.origin.y;
    std::weak_ptr<RZTextInputView> weak = self<RZTextInputView>();
    UIView::animateWithDuration(duration, [weak, lift] {
        if (auto bar = weak.lock())
            bar->setTransform(CGAffineTransformMakeTranslation(0, -lift));
    });
}

void RZTextInputView::textFiledEditChanged(const NSNotification&)
{
    std::string typed = inputTextFiled->text();
    auto mode = UITextInputMode::currentInputMode();
    const bool chinese = mode && mode->primaryLanguage() == "zh-Hans";
    if (chinese && inputTextFiled->markedTextRange())
        return; // still composing: the rule waits for the committed text
    // A text of exactly the limit passes. With a limit of 10, pasting 14 plain letters shows the
    // toast, cuts the field to 10 and leaves the counter at 10/10.
    if (m_maxlength > 0 && NSString::length(typed) > size_t(m_maxlength)) {
        RZHUDToast::showLoadMessage(std::string("超过最大字数了哦"), std::string("100"), nullptr);
        // Whole characters only: half a surrogate pair could not be written as UTF-8.
        typed = NSString::cutToLength(typed, size_t(m_maxlength));
        inputTextFiled->setText(typed);
    }
    showCount(typed);
}

void RZTextInputView::complete()
{
    endEditing(true);
    setHidden(true);
    const std::string typed = inputTextFiled->text();
    // The delegate is held weakly; if the element is gone by now, the text is passed to no one.
    if (auto d = delegate())
        d->inputText(typed);
}
