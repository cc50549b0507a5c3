/*
 * Lays out two centred text fields and a done button once, from the frame given at creation, and
 * draws a dashed frame around them. Text changes in the title field arrive as notifications and
 * switch the done button, while return moves the cursor to the other field. Tapping done hands
 * both texts to the delegate, if there still is one.
 */
#include <Share/View/RZTextFiled.h>

#include <CoreGraphics/CGContext.h>
#include <UIKit/NSAttributedString.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIScreen.h>

namespace {

std::shared_ptr<UIFont> appFont(double size)
{
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", size);
    // The named font is missing when it is not installed with the app; the system font then keeps
    // the placeholder attributes from holding a null font.
    return font ? font : UIFont::systemFontOfSize(size);
}

} // namespace

RZTextFiled::RZTextFiled(CGRect frame)
    : UIView(frame)
{
}

RZTextFiled::~RZTextFiled()
{
    // Goes by the plain address, since no shared pointer to the object can be had in its
    // destructor.
    NSNotificationCenter::defaultCenter()->removeObserver(this);
}

std::shared_ptr<RZTextFiled> RZTextFiled::initWithFrame(CGRect frame)
{
    auto bar = makeObject<RZTextFiled>(frame);
    bar->build();
    return bar;
}

void RZTextFiled::build()
{
    setBackgroundColor(UIColor::clearColor());
    // Field positions and heights grow with the screen width, font sizes do not: on a 375-point
    // screen s is about 1.17, so the title starts at y = 52.7 and is 29.3 high, still with
    // 20-point text.
    const CGFloat s = UIScreen::mainScreen()->bounds().size.width / 320;
    const CGFloat W = bounds().size.width, H = bounds().size.height;
    auto pink = UIColor::colorWithRed(254 / 255.0, 36 / 255.0, 84 / 255.0, 1);
    auto make = [&](CGRect frame, double size, const std::string& placeholder) {
        auto field = UITextField::create(frame);
        field->setTextAlignment(NSTextAlignmentCenter);
        field->setFont(appFont(size));
        field->setTextColor(UIColor::whiteColor());
        field->setBackgroundColor(UIColor::clearColor());
        field->tintColor = pink;
        field->setAttributedPlaceholder(NSAttributedString::create(placeholder,
            NSAttributes { { NSForegroundColorAttributeName, UIColor::whiteColor() }, { NSFontAttributeName, appFont(size) } }));
        field->setDelegate(std::static_pointer_cast<UITextFieldDelegate>(self<RZTextFiled>()));
        addSubview(field);
        return field;
    };
    textFiled1 = make(CGRectMake(12.5, s * 45, W - 25, s * 25), 20, "请输入封面文字");
    textFiled2 = make(CGRectMake(12.5, s * 85, W - 25, s * 20), 15, "还可以输入一行描述文字");

    doneBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    // The button's centre, (W - 12.5, H - 12.5), is the lower right corner of the dashed frame
    // that drawRect draws.
    doneBtn->setFrame(CGRectMake(W - 25, H - 25, 25, 25));
    doneBtn->setImage(UIImage::imageNamed("theme edit finish_btn"), UIControlStateNormal);
    doneBtn->setImage(UIImage::imageNamed("theme-edit-finish_disable"), UIControlStateDisabled);
    // Both fields start empty, and titleDidChange runs only after a change, so the disabled state
    // has to be set here.
    doneBtn->setEnabled(false);
    std::weak_ptr<RZTextFiled> weak = self<RZTextFiled>();
    doneBtn->addAction([weak](UIControl&) {
        if (auto me = weak.lock())
            me->done();
    }, UIControlEventTouchUpInside);
    addSubview(doneBtn);

    // The title alone decides the done button.
    NSNotificationCenter::defaultCenter()->addObserver(self<RZTextFiled>(), &RZTextFiled::titleDidChange,
        UITextFieldTextDidChangeNotification, textFiled1);
}

void RZTextFiled::setStartEdit(bool startEdit)
{
    // False is only stored: it neither takes the cursor away nor closes the keyboard.
    m_startEdit = startEdit;
    if (startEdit)
        textFiled1->becomeFirstResponder();
}

void RZTextFiled::titleDidChange(const NSNotification&)
{
    doneBtn->setEnabled(!textFiled1->text().empty());
}

void RZTextFiled::done()
{
    // The description may be empty here; only the title is needed to enable the button.
    auto d = delegate.lock();
    if (d)
        d->textFiled(*this, textFiled1->text(), textFiled2->text());
}

bool RZTextFiled::textFieldShouldReturn(UITextField& field)
{
    // Fields are told apart by address; whatever is not the title field sends the cursor back to
    // the title.
    if (&field == textFiled1.get())
        textFiled2->becomeFirstResponder();
    else
        textFiled1->becomeFirstResponder();
    return true;
}

void RZTextFiled::drawRect(CGRect)
{
    auto c = UIGraphicsGetCurrentContext();
    if (!c)
        return;
    const CGFloat w = bounds().size.width, h = bounds().size.height;
    const CGFloat dash[] = { 4, 2.5 };
    CGContextSetLineDash(c, 0, dash, 2);
    CGContextSetLineWidth(c, 1);
    CGContextSetLineCap(c, kCGLineCapButt);
    CGContextSetStrokeColorWithColor(c, UIColor::colorWithWhite(1, 0.6)->CGColor());
    CGContextMoveToPoint(c, 12.5, 12.5);
    CGContextAddLineToPoint(c, w - 12.5, 12.5);
    CGContextAddLineToPoint(c, w - 12.5, h - 12.5);
    CGContextAddLineToPoint(c, 12.5, h - 12.5);
    CGContextClosePath(c);
    CGContextStrokePath(c);
}
