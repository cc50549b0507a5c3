/*
 * Touch handlers turn a finger's movement into highlight and tracking state, then into event bits
 * that are matched against the registered actions. Each handler updates the state before it sends
 * events, so an action reads the new values. Subclasses hook in through the tracking methods and
 * stateDidChange, which runs only when enabled, selected or highlighted really changes.
 */
#include <UIKit/UIControl.h>

#include <UIKit/UISwipeGestureRecognizer.h>
#include <UIKit/UITapGestureRecognizer.h>
#include <UIKit/UITouch.h>

#include <algorithm>

std::shared_ptr<UIControl> UIControl::create(CGRect frame)
{
    return makeObject<UIControl>(frame);
}

UIControl::UIControl(CGRect frame)
    : UIView(frame)
{
}

void UIControl::addAction(std::function<void(UIControl&)> action, unsigned events)
{
    // A block has no target to outlive, so its alive test is constantly true and it stays until
    // its event bits are removed.
    addAction(nullptr, std::move(action), [] { return true; }, events);
}

void UIControl::addAction(const void* target, std::function<void(UIControl&)> action, std::function<bool()> alive, unsigned events)
{
    m_actions.push_back({ target, std::move(action), std::move(alive), events });
}

void UIControl::removeTarget(const void* target, unsigned events)
{
    // Only the given bits are cleared, so an action can survive in part: registered for 65 (touch
    // down 1 and touch up inside 64), it keeps 1 after 64 is removed. Entries left with no bits
    // are then erased.
    for (auto& a : m_actions)
        if (!target || a.target == target)
            a.events &= ~events;
    std::erase_if(m_actions, [](const Action& a) { return a.events == 0; });
}

size_t UIControl::numberOfActionsForEvents(unsigned events) const
{
    // An action counts once however many of the asked bits it matches.
    return size_t(std::count_if(m_actions.begin(), m_actions.end(), [&](const Action& a) { return (a.events & events) && a.alive(); }));
}

void UIControl::sendActionsForControlEvents(unsigned events)
{
    // Keep the control alive and work on a copy: an action may remove actions or the control.
    auto keep = self<UIControl>();
    auto actions = m_actions;
    // Entries with dead targets are purged here, before any action runs. The copy still holds
    // them, and a target may also die during the loop, so alive is asked again before each run.
    std::erase_if(m_actions, [](const Action& a) { return !a.alive(); });
    for (const auto& a : actions)
        if ((a.events & events) && a.alive())
            a.run(*this);
}

unsigned UIControl::state() const
{
    // The bits combine: highlighted and selected together give 1 | 4 = 5, and an enabled, idle
    // control gives 0.
    unsigned s = UIControlStateNormal;
    if (m_highlighted)
        s |= UIControlStateHighlighted;
    if (!m_enabled)
        s |= UIControlStateDisabled;
    if (m_selected)
        s |= UIControlStateSelected;
    return s;
}

void UIControl::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    // The field is written directly rather than through setHighlighted, so disabling a pressed
    // control reports one state change and not two.
    if (!enabled)
        m_highlighted = false;
    stateDidChange();
}

void UIControl::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    stateDidChange();
}

void UIControl::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    stateDidChange();
}

bool UIControl::allowsGestureRecognizerOfAncestor(UIGestureRecognizer& recognizer)
{
    // Taps needing two or more touches down, and recognisers that are neither taps nor swipes, may
    // still see touches that land on the control.
    if (auto tap = dynamic_cast<UITapGestureRecognizer*>(&recognizer))
        return tap->numberOfTapsRequired() > 1;
    return dynamic_cast<UISwipeGestureRecognizer*>(&recognizer) == nullptr;
}

bool UIControl::beginTrackingWithTouch(CGPoint)
{
    return true;
}

bool UIControl::continueTrackingWithTouch(CGPoint)
{
    return true;
}

void UIControl::endTrackingWithTouch(CGPoint)
{
}

void UIControl::cancelTracking()
{
}

namespace {

// The platform lets a finger stray this far outside a control and still count as inside.
constexpr CGFloat kTouchSlop = 70;

bool insideWithSlop(const CGRect& bounds, CGPoint p)
{
    // A negative inset grows the rectangle: a control 100 wide accepts x from -70 up to 170.
    return CGRectContainsPoint(CGRectInset(bounds, -kTouchSlop, -kTouchSlop), p);
}

} // namespace

void UIControl::touchesBegan(const UITouchSet& touches, const std::shared_ptr<UIEvent>&)
{
    if (!m_enabled || touches.empty())
        return;
    auto touch = touches.anyObject();
    CGPoint p = touch->locationInView(self<UIView>());
    // A false answer switches off the continue and end hooks for this touch, but the control
    // events are still sent.
    m_tracking = beginTrackingWithTouch(p);
    m_touchInside = true;
    setHighlighted(true);
    sendActionsForControlEvents(touch->tapCount() > 1 ? (UIControlEventTouchDown | UIControlEventTouchDownRepeat) : UIControlEventTouchDown);
}

void UIControl::touchesMoved(const UITouchSet& touches, const std::shared_ptr<UIEvent>&)
{
    if (!m_enabled || touches.empty())
        return;
    auto touch = touches.anyObject();
    CGPoint p = touch->locationInView(self<UIView>());
    bool inside = insideWithSlop(bounds(), p);
    bool was = m_touchInside;
    m_touchInside = inside;
    setHighlighted(inside);
    if (m_tracking)
        m_tracking = continueTrackingWithTouch(p);
    unsigned events = inside ? UIControlEventTouchDragInside : UIControlEventTouchDragOutside;
    // Enter or exit is added only when the boundary is crossed. With a width of 100, moving from x
    // = 160 to x = 180 sends drag outside and drag exit, 8 | 32 = 40; the next move outside sends
    // 8 alone.
    if (inside != was)
        events |= inside ? UIControlEventTouchDragEnter : UIControlEventTouchDragExit;
    sendActionsForControlEvents(events);
}

void UIControl::touchesEnded(const UITouchSet& touches, const std::shared_ptr<UIEvent>&)
{
    if (touches.empty())
        return;
    auto touch = touches.anyObject();
    CGPoint p = touch->locationInView(self<UIView>());
    bool inside = insideWithSlop(bounds(), p);
    if (m_tracking)
        endTrackingWithTouch(p);
    m_tracking = false;
    m_touchInside = false;
    setHighlighted(false);
    // Checked only after the clean-up, so a control disabled in mid-touch still ends its tracking
    // and loses its highlight, but sends no touch-up event.
    if (!m_enabled)
        return;
    sendActionsForControlEvents(inside ? UIControlEventTouchUpInside : UIControlEventTouchUpOutside);
}

void UIControl::touchesCancelled(const UITouchSet&, const std::shared_ptr<UIEvent>&)
{
    if (m_tracking)
        cancelTracking();
    m_tracking = false;
    m_touchInside = false;
    setHighlighted(false);
    sendActionsForControlEvents(UIControlEventTouchCancel);
}
