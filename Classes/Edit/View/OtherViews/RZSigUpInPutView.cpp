/*
 * Builds a form of two captions, two text fields and two picture buttons, and places them from
 * fixed numbers on each layout pass. Saving hands the typed texts to the delegate and then goes
 * through cancel(), so both buttons end in the same closing animation. Closing hides the view but
 * leaves it in its superview with alpha 0 and zero scale; to show it again, a caller has to
 * restore the alpha, the transform and the hidden flag.
 */
#include <Edit/View/OtherViews/RZSigUpInPutView.h>

#include <Main/Category/UIImage+Category.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImage.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>

namespace {

std::shared_ptr<UIColor> accent() { return UIColor::colorWithRed(250 / 255.0, 97 / 255.0, 67 / 255.0, 1); }

// Makes a field with the form's shared look. The empty 7-point left view serves as a text inset,
// and it needs its mode set because UIKit hides a left view by default.
std::shared_ptr<UITextField> field(const char* placeholder)
{
    auto f = UITextField::create(CGRectZero);
    f->setBackground(UIImageCategory::resizeImageWithName("singup_textback"));
    f->setClearButtonMode(UITextFieldViewModeAlways);
    f->setLeftView(UIView::create(CGRectMake(0, 0, 7, 1)));
    f->setLeftViewMode(UITextFieldViewModeAlways);
    f->setTextColor(UIColor::whiteColor());
    f->setPlaceholder(std::string(placeholder));
    return f;
}

} // namespace

RZSigUpInPutView::RZSigUpInPutView(CGRect frame)
    : UIView(frame)
{
}

std::shared_ptr<RZSigUpInPutView> RZSigUpInPutView::initWithFrame(CGRect frame)
{
    // build() takes shared and weak references to the view, so it can run only once makeObject has
    // returned an owned object, not from the constructor.
    auto view = makeObject<RZSigUpInPutView>(frame);
    view->build();
    view->rect = frame;
    view->setBackgroundColor(UIColor::colorWithWhite(0, 0.8));
    return view;
}

void RZSigUpInPutView::build()
{
    titleLabel = UILabel::create(CGRectZero);
    titleLabel->setText(std::string("按钮文案:"));
    titleLabel->setTextColor(accent());
    titleLabel->setBackgroundColor(UIColor::clearColor());
    addSubview(titleLabel);
    addressLabel = UILabel::create(CGRectZero);
    addressLabel->setText(std::string("链接地址:"));
    addressLabel->setTextColor(accent());
    addressLabel->setBackgroundColor(UIColor::clearColor());
    addSubview(addressLabel);

    auto me = self<RZSigUpInPutView>();
    titleTextFiled = field("编写按钮标题");
    titleTextFiled->setDelegate(std::static_pointer_cast<UITextFieldDelegate>(me));
    addSubview(titleTextFiled);
    URLTextFiled = field("编写连接地址");
    URLTextFiled->setKeyboardType(UIKeyboardTypeURL);
    URLTextFiled->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    URLTextFiled->setDelegate(std::static_pointer_cast<UITextFieldDelegate>(me));
    addSubview(URLTextFiled);

    // The view owns its buttons and they hold these actions, so a strong capture would be a cycle
    // that keeps the form alive.
    std::weak_ptr<RZSigUpInPutView> weak = me;
    cancelBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    cancelBtn->setBackgroundImage(UIImage::imageNamed("cancel"), UIControlStateNormal);
    cancelBtn->setBackgroundImage(UIImage::imageNamed("cancel_highlighted"), UIControlStateHighlighted);
    cancelBtn->addAction([weak](UIControl&) { if (auto v = weak.lock()) v->cancel(); }, UIControlEventTouchUpInside);
    addSubview(cancelBtn);
    completeBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    completeBtn->setBackgroundImage(UIImage::imageNamed("save"), UIControlStateNormal);
    completeBtn->setBackgroundImage(UIImage::imageNamed("save_highlighted"), UIControlStateHighlighted);
    completeBtn->addAction([weak](UIControl&) { if (auto v = weak.lock()) v->complete(); }, UIControlEventTouchUpInside);
    addSubview(completeBtn);
}

// Needs the fields that build() makes. Typing is not written back to the stored value, so title()
// returns what was last set here, while complete() reads the field itself.
void RZSigUpInPutView::setTitle(const std::optional<std::string>& title)
{
    m_title = title;
    titleTextFiled->setText(title);
}

void RZSigUpInPutView::setAddressURL(const std::optional<std::string>& address)
{
    m_addressURL = address;
    URLTextFiled->setText(address);
}

void RZSigUpInPutView::layoutSubviews()
{
    UIView::layoutSubviews();
    // Exactly 480 points selects the compact layout for the short screen; every other height takes
    // the larger one.
    if (UIScreen::mainScreen()->bounds().size.height == 480) {
        titleLabel->setFrame(CGRectMake(10, 12, 264, 16));
        titleTextFiled->setFrame(CGRectMake(10, 33, 182, 32));
        addressLabel->setFrame(CGRectMake(10, 82, 264, 16));
        // Scales the larger layout's top edge by the ratio of the field widths: 125.5 * 182 /
        // 220.5 is about 103.6. That leaves 5.6 points under the caption ending at 98, close to
        // the 5.5 of the larger layout.
        URLTextFiled->setFrame(CGRectMake(10, 125.5 * 182 / 220.5, 182, 32));
        cancelBtn->setFrame(CGRectMake(30, 272, 61, 28));
        completeBtn->setFrame(CGRectMake(111, 272, 61, 28));
    } else {
        titleLabel->setFrame(CGRectMake(12, 15, 320, 20));
        titleTextFiled->setFrame(CGRectMake(12, 40, 220.5, 39));
        addressLabel->setFrame(CGRectMake(12, 100, 320, 20));
        URLTextFiled->setFrame(CGRectMake(12, 125.5, 220.5, 39));
        cancelBtn->setFrame(CGRectMake(37, 330, 75, 34));
        completeBtn->setFrame(CGRectMake(135, 330, 75, 34));
    }
}

void RZSigUpInPutView::complete()
{
    // The texts go out before the closing starts, as optionals and unchecked. With no live
    // delegate the form just closes.
    if (auto d = delegate.lock())
        d->sigUpInputView(*this, titleTextFiled->text(), URLTextFiled->text());
    cancel();
}

void RZSigUpInPutView::cancel()
{
    std::weak_ptr<RZSigUpInPutView> weak = self<RZSigUpInPutView>();
    UIView::animateWithDuration(0.25, [weak] {
        if (auto v = weak.lock()) {
            v->setAlpha(0);
            v->setTransform(CGAffineTransformMakeScale(0, 0));
        }
    }, [weak](bool) {
        // Hiding waits for the completion because a hidden view would show no fade. The finished
        // flag is ignored, so an interrupted animation still ends hidden.
        if (auto v = weak.lock())
            v->setHidden(true);
    });
}

bool RZSigUpInPutView::textFieldShouldReturn(UITextField&)
{
    // Ends editing for whichever field has the keyboard, so one handler serves both; the return
    // key does not submit the form.
    endEditing(true);
    return true;
}
