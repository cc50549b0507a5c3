#pragma once
// Adds a tap, pan, swipe or long-press recogniser to a view in one call. The target is held weakly;
// where a Part makes the target the recogniser's delegate, a target that is a
// UIGestureRecognizerDelegate becomes it. Interaction is not switched on: a view with interaction off
// never fires until its owner switches it on. Nothing is returned.
#include <UIKit/UIGestureRecognizer.h>
#include <UIKit/UILongPressGestureRecognizer.h>
#include <UIKit/UIPanGestureRecognizer.h>
#include <UIKit/UISwipeGestureRecognizer.h>
#include <UIKit/UITapGestureRecognizer.h>
#include <UIKit/UIView.h>

#include <cstdint>
#include <memory>
#include <type_traits>

namespace UIViewGestureRecognizer {

namespace detail {
template<class T, class R>
void setTargetAsDelegate(R& recognizer, const std::shared_ptr<T>& target)
{
    if constexpr (std::is_base_of_v<UIGestureRecognizerDelegate, T>)
        recognizer.setDelegate(std::static_pointer_cast<UIGestureRecognizerDelegate>(target));
}
template<class R>
std::shared_ptr<R> made(UIGestureRecognizer::Action action)
{
    auto r = R::create();
    r->addTarget(std::move(action));
    return r;
}
template<class R, class T, class A>
std::shared_ptr<R> made(const std::shared_ptr<T>& target, A action)
{
    auto r = R::create();
    r->addTarget(target, action);
    return r;
}
void configureTap(UIView& view, const std::shared_ptr<UITapGestureRecognizer>& tap, int32_t tapTimes);
void configurePan(UIView& view, const std::shared_ptr<UIPanGestureRecognizer>& pan);
void configureSwipe(UIView& view, const std::shared_ptr<UISwipeGestureRecognizer>& swipe, unsigned direction);
void configureLongPress(UIView& view, const std::shared_ptr<UILongPressGestureRecognizer>& press, double seconds);
} // namespace detail

// Tap: delegate the target; `tapTimes` taps required. The action is a member taking nothing or the
// recogniser.
template<class T, class A>
void addTapGestureRecognizerAddTarg(UIView& view, const std::shared_ptr<T>& target, A withAction, int32_t tapTimes)
{
    auto tap = detail::made<UITapGestureRecognizer>(target, withAction);
    detail::setTargetAsDelegate(*tap, target);
    detail::configureTap(view, tap, tapTimes);
}
// The same with a block (no delegate).
void addTapGestureRecognizerAddTarg(UIView& view, UIGestureRecognizer::Action withAction, int32_t tapTimes);

// Pan: delegate the target; delays touches began; does not cancel touches in the view.
template<class T, class A>
void addPanGestureRecognizerAddTarg(UIView& view, const std::shared_ptr<T>& target, A withAction)
{
    auto pan = detail::made<UIPanGestureRecognizer>(target, withAction);
    detail::setTargetAsDelegate(*pan, target);
    detail::configurePan(view, pan);
}

// Swipe in the given direction; no delegate.
template<class T, class A>
void addSwipeGestureRecognizerAddTarg(UIView& view, const std::shared_ptr<T>& target, A withAction, unsigned direction)
{
    detail::configureSwipe(view, detail::made<UISwipeGestureRecognizer>(target, withAction), direction);
}
template<class T, class A>
void addSwipeRightGestureRecognizerAddTarg(UIView& view, const std::shared_ptr<T>& target, A withAction)
{
    detail::configureSwipe(view, detail::made<UISwipeGestureRecognizer>(target, withAction), UISwipeGestureRecognizerDirectionRight);
}

// Long press with one touch: 0.5 s, or the given seconds; no delegate.
template<class T, class A>
void addLongPressGestureRecognizerAddTarg(UIView& view, const std::shared_ptr<T>& target, A withAction)
{
    detail::configureLongPress(view, detail::made<UILongPressGestureRecognizer>(target, withAction), 0.5);
}
template<class T, class A>
void addLongPressGestureRecognizerAddTarg(UIView& view, const std::shared_ptr<T>& target, A withAction, double withTime)
{
    detail::configureLongPress(view, detail::made<UILongPressGestureRecognizer>(target, withAction), withTime);
}

} // namespace UIViewGestureRecognizer
