/*
 * Sizes a button to its title and places the icon to the right of the text. setTitle measures the
 * text and sets the frame's width to it plus a margin; the two rect methods take the same margin
 * off again to find the room for the title. type selects the margin in all three, so it must be
 * set before the title.
 */
#include <Relationship/View/RZGoodBtn.h>

#include <UIKit/NSStringDrawing.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>

#include <algorithm>

namespace {
double screenScale() { return UIScreen::mainScreen()->bounds().size.width / 320.0; }
} // namespace

RZGoodBtn::RZGoodBtn(CGRect frame)
    : UIButton(frame)
{
}

std::shared_ptr<RZGoodBtn> RZGoodBtn::initWithFrame(CGRect frame) { return makeObject<RZGoodBtn>(frame); }
std::shared_ptr<RZGoodBtn> RZGoodBtn::buttonWithType(UIButtonType) { return makeObject<RZGoodBtn>(CGRectZero); }

void RZGoodBtn::setTitle(const std::optional<std::string>& title, unsigned state)
{
    UIButton::setTitle(title, state);
    const double s = screenScale();
    const double limit = type != 0 ? UIScreen::mainScreen()->bounds().size.width : 215 * s;
    const NSAttributes attributes { { NSFontAttributeName, titleLabel()->font() } };
    const CGRect measured = NSStringDrawing::boundingRectWithSize(title.value_or(""), CGSizeMake(limit, titleLabel()->frame().size.height),
        NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingUsesFontLeading | NSStringDrawingTruncatesLastVisibleLine, attributes);
    CGRect f = frame();
    // Only the width changes; origin and height stay as they were.
    f.size.width = measured.size.width + (type != 0 ? 30 : 33 * s);
    setFrame(f);
}

CGRect RZGoodBtn::titleRectForContentRect(CGRect)
{
    const double w = frame().size.width, h = frame().size.height, s = screenScale();
    if (type != 0)
        return CGRectMake(10, (h - 12) / 2, std::max(w - 30, 0.0), 17);
    // A frame narrower than the margin, such as the zero frame from buttonWithType, gives a width
    // of 0 instead of a negative one.
    return CGRectMake(10, (h - 12) / 2, std::max(w - 33 * s, 0.0), 12);
}

CGRect RZGoodBtn::imageRectForContentRect(CGRect)
{
    const double w = frame().size.width, h = frame().size.height, s = screenScale();
    const double r = type != 0 ? std::max(w - 30, 0.0) : std::max(w - 33 * s, 0.0);
    // The title starts at 10, so r + 15 leaves 5 points between text and icon. With type 0 on a
    // 320-point screen, a text 40 wide makes the button 73 wide and puts the icon at 55. With no
    // room for a title the icon is centred.
    const double x = r > 0 ? r + 15 : (w - 13) / 2;
    if (type != 0)
        return CGRectMake(x, (h - 12) * 0.55, 12, 12);
    return CGRectMake(x, (h - 12) / 2, 13.1, 12);
}
