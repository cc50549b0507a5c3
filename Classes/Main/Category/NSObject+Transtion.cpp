/*
 * Plays animated transitions on the key window and writes the current time as text. The public
 * transition functions differ in the type, direction and seconds they hand to addWindowTransition,
 * which does the work on the window's layer. The two time functions share nothing with them.
 */
#include <Main/Category/NSObject+Transtion.h>

#include <Foundation/NSDate.h>
#include <QuartzCore/CAAnimation.h>
#include <QuartzCore/CALayer.h>
#include <UIKit/UIWindow.h>

namespace NSObjectTranstion {

namespace {

void addWindowTransition(const std::string& type, const std::string& subtype, double duration)
{
    auto window = UIWindow::keyWindow();
    if (!window)
        return;
    auto transition = CATransition::animation();
    transition->setType(type);
    transition->setSubtype(subtype);
    transition->setDuration(duration);
    window->layer()->addAnimation(transition, {});
}

} // namespace

void topTranstionFade() { addWindowTransition(kCATransitionFade, kCATransitionFromTop, 0.2); }
void topTranstionMovein() { addWindowTransition(kCATransitionMoveIn, kCATransitionFromTop, 0.4); }
void rightTranstionCobe() { addWindowTransition("cube", kCATransitionFromRight, 0.4); }
void leftTranstionCobe() { addWindowTransition("cube", kCATransitionFromLeft, 0.4); }
void transtionTwist() { addWindowTransition("oglFlip", kCATransitionFromLeft, 0.4); }
void transtionRippleEffect() { addWindowTransition("rippleEffect", kCATransitionFromBottom, 0.8); }
void transtionSuckEffect() { addWindowTransition("suckEffect", kCATransitionFromBottom, 0.8); }

std::string creatAt()
{
    // The formatter is built on each call, so a changed device zone is picked up at once. The text
    // carries no offset: a reader that assumes UTC would be eight hours off on a +08:00 device.
    NSDateFormatter formatter;
    formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
    formatter.setTimeZone(NSTimeZone::systemTimeZone());
    return formatter.stringFromDate(NSDate::date());
}

std::string UpdateAt()
{
    return NSISO8601::stringFromDate(NSDate::date(), true);
}

} // namespace NSObjectTranstion
