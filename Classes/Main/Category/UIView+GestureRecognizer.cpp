/*
 * Sets the options of ready-made recognisers and then adds them to the view; the header's
 * templates build each recogniser with its action, and these plain functions finish it.
 */
#include <Main/Category/UIView+GestureRecognizer.h>

namespace UIViewGestureRecognizer {

namespace detail {

void configureTap(UIView& view, const std::shared_ptr<UITapGestureRecognizer>& tap, int32_t tapTimes)
{
    // A count below 1 becomes 1: cast straight to unsigned long, -1 would turn into a huge number
    // of taps.
    tap->setNumberOfTapsRequired(tapTimes < 1 ? 1 : static_cast<unsigned long>(tapTimes));
    view.addGestureRecognizer(tap);
}

void configurePan(UIView& view, const std::shared_ptr<UIPanGestureRecognizer>& pan)
{
    pan->setDelaysTouchesBegan(true);
    pan->setCancelsTouchesInView(false);
    view.addGestureRecognizer(pan);
}

void configureSwipe(UIView& view, const std::shared_ptr<UISwipeGestureRecognizer>& swipe, unsigned direction)
{
    swipe->setDirection(direction);
    view.addGestureRecognizer(swipe);
}

void configureLongPress(UIView& view, const std::shared_ptr<UILongPressGestureRecognizer>& press, double seconds)
{
    press->setMinimumPressDuration(seconds);
    press->setNumberOfTouchesRequired(1);
    view.addGestureRecognizer(press);
}

} // namespace detail

void addTapGestureRecognizerAddTarg(UIView& view, UIGestureRecognizer::Action withAction, int32_t tapTimes)
{
    // There is no target here, so the delegate step of the template version is left out.
    detail::configureTap(view, detail::made<UITapGestureRecognizer>(std::move(withAction)), tapTimes);
}

} // namespace UIViewGestureRecognizer
