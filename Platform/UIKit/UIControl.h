#pragma once
// A view that turns touches into events (touch down, touch up inside, value changed, ...) and sends
// them to targets. Targets are held weakly: an action whose target is gone is skipped.
#include <UIKit/UIView.h>

#include <functional>
#include <memory>
#include <vector>

class UIEvent;

enum UIControlState : unsigned {
    UIControlStateNormal = 0,
    UIControlStateHighlighted = 1 << 0,
    UIControlStateDisabled = 1 << 1,
    UIControlStateSelected = 1 << 2,
};

enum UIControlEvents : unsigned {
    UIControlEventTouchDown = 1 << 0,
    UIControlEventTouchDownRepeat = 1 << 1,
    UIControlEventTouchDragInside = 1 << 2,
    UIControlEventTouchDragOutside = 1 << 3,
    UIControlEventTouchDragEnter = 1 << 4,
    UIControlEventTouchDragExit = 1 << 5,
    UIControlEventTouchUpInside = 1 << 6,
    UIControlEventTouchUpOutside = 1 << 7,
    UIControlEventTouchCancel = 1 << 8,
    UIControlEventValueChanged = 1 << 12,
    UIControlEventEditingDidBegin = 1 << 16,
    UIControlEventEditingChanged = 1 << 17,
    UIControlEventEditingDidEnd = 1 << 18,
    UIControlEventEditingDidEndOnExit = 1 << 19,
    UIControlEventAllTouchEvents = 0x00000FFF,
    UIControlEventAllEditingEvents = 0x000F0000,
    UIControlEventAllEvents = 0xFFFFFFFF,
};

enum UIControlContentHorizontalAlignment {
    UIControlContentHorizontalAlignmentCenter,
    UIControlContentHorizontalAlignmentLeft,
    UIControlContentHorizontalAlignmentRight,
    UIControlContentHorizontalAlignmentFill,
};

enum UIControlContentVerticalAlignment {
    UIControlContentVerticalAlignmentCenter,
    UIControlContentVerticalAlignmentTop,
    UIControlContentVerticalAlignmentBottom,
    UIControlContentVerticalAlignmentFill,
};

class UIControl : public UIView {
public:
    static std::shared_ptr<UIControl> create(CGRect frame = CGRectZero);

    // The action runs with the target (alive) and the sender.
    template<class T>
    void addTarget(const std::shared_ptr<T>& target, void (T::*action)(), unsigned events)
    {
        std::weak_ptr<T> weak = target;
        addAction(target.get(), [weak, action](UIControl&) {
            if (auto strong = weak.lock())
                ((*strong).*action)();
        }, [weak] { return !weak.expired(); }, events);
    }
    template<class T, class Sender>
    void addTarget(const std::shared_ptr<T>& target, void (T::*action)(const std::shared_ptr<Sender>&), unsigned events)
    {
        std::weak_ptr<T> weak = target;
        addAction(target.get(), [weak, action](UIControl& sender) {
            if (auto strong = weak.lock())
                ((*strong).*action)(std::dynamic_pointer_cast<Sender>(sender.self<UIView>()));
        }, [weak] { return !weak.expired(); }, events);
    }
    // A block action (it must not hold the control strongly).
    void addAction(std::function<void(UIControl&)> action, unsigned events);
    // Removes the actions of `target` (nullptr: every action) for `events`.
    void removeTarget(const void* target, unsigned events = UIControlEventAllEvents);
    // The targets still alive with an action for any of `events`.
    size_t numberOfActionsForEvents(unsigned events) const;
    // Runs the actions registered for `events`, in the order added.
    void sendActionsForControlEvents(unsigned events);

    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    bool isTracking() const { return m_tracking; }
    bool isTouchInside() const { return m_touchInside; }
    unsigned state() const;

    UIControlContentHorizontalAlignment contentHorizontalAlignment = UIControlContentHorizontalAlignmentCenter;
    UIControlContentVerticalAlignment contentVerticalAlignment = UIControlContentVerticalAlignmentCenter;
    void setContentHorizontalAlignment(UIControlContentHorizontalAlignment a) { contentHorizontalAlignment = a; setNeedsLayout(); }
    void setContentVerticalAlignment(UIControlContentVerticalAlignment a) { contentVerticalAlignment = a; setNeedsLayout(); }

    // Tracking, overridable by subclasses (a slider follows the finger).
    virtual bool beginTrackingWithTouch(CGPoint location);
    virtual bool continueTrackingWithTouch(CGPoint location);
    virtual void endTrackingWithTouch(CGPoint location);
    virtual void cancelTracking();

    // A control keeps its own touches from an ancestor's single taps and swipes.
    bool allowsGestureRecognizerOfAncestor(UIGestureRecognizer& recognizer) override;

    void touchesBegan(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesMoved(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesEnded(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesCancelled(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;

protected:
    explicit UIControl(CGRect frame);
    // After any of enabled, selected, highlighted changed.
    virtual void stateDidChange() { setNeedsDisplay(); }
    void addAction(const void* target, std::function<void(UIControl&)> action, std::function<bool()> alive, unsigned events);

private:
    struct Action {
        const void* target = nullptr;
        std::function<void(UIControl&)> run;
        std::function<bool()> alive;
        unsigned events = 0;
    };
    std::vector<Action> m_actions;
    bool m_enabled = true;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_tracking = false;
    bool m_touchInside = false;
};
