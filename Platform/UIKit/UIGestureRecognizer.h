#pragma once
// Gesture recognisers: state machines fed with the touches of their view's subtree. The window's
// event dispatch arbitrates between them: failure requirements (a recogniser waits until the ones
// it requires have failed), exclusivity (one that begins makes the others fail unless a delegate
// lets both run at once), delays and cancellation of the views' own touches.
//
// Discrete kinds (tap, swipe) go Possible -> Recognized (Ended) or Failed; continuous kinds (pan,
// pinch, rotation, long press) go Possible -> Began -> Changed ... -> Ended or Cancelled, or Failed.
// Actions run on every state change except to Failed and Possible. Targets are held weakly.
#include <CoreGraphics/CGGeometry.h>
#include <Foundation/NSObject.h>
#include <Foundation/RunLoop.h>
#include <UIKit/UIEvent.h>
#include <UIKit/UIKitDefines.h>
#include <UIKit/UITouch.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class UIGestureRecognizer;
class UIView;
class UIWindow;

class UIGestureRecognizerDelegate {
public:
    virtual ~UIGestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) { return true; }
    virtual bool gestureRecognizerShouldReceiveTouch(UIGestureRecognizer& recognizer, UITouch& touch) { return true; }
    virtual bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer& recognizer, UIGestureRecognizer& other) { return false; }
    virtual bool gestureRecognizerShouldRequireFailureOfGestureRecognizer(UIGestureRecognizer& recognizer, UIGestureRecognizer& other) { return false; }
    virtual bool gestureRecognizerShouldBeRequiredToFailByGestureRecognizer(UIGestureRecognizer& recognizer, UIGestureRecognizer& other) { return false; }
};

class UIGestureRecognizer : public NSObject {
public:
    using Action = std::function<void(UIGestureRecognizer&)>;

    static std::shared_ptr<UIGestureRecognizer> create();
    ~UIGestureRecognizer() override;

    // initWithTarget:action: / addTarget:action:. The action takes the recogniser (its own class
    // or a base).
    template<class T, class G>
    void addTarget(const std::shared_ptr<T>& target, void (T::*action)(G&))
    {
        std::weak_ptr<T> weak = target;
        addAction(target.get(), [weak, action](UIGestureRecognizer& r) {
            auto t = weak.lock();
            if (!t)
                return;
            if (auto g = dynamic_cast<G*>(&r))
                ((*t).*action)(*g);
        });
    }
    template<class T>
    void addTarget(const std::shared_ptr<T>& target, void (T::*action)())
    {
        std::weak_ptr<T> weak = target;
        addAction(target.get(), [weak, action](UIGestureRecognizer&) {
            if (auto t = weak.lock())
                ((*t).*action)();
        });
    }
    // A block as the action.
    void addTarget(Action action) { addAction(nullptr, std::move(action)); }
    // Removes the actions of `target` (nullptr: every action).
    void removeTarget(const void* target);

    UIGestureRecognizerState state() const { return m_state; }
    // Subclasses move the state machine; the dispatch may hold a transition (failure requirements)
    // or turn it into a failure (exclusivity, gestureRecognizerShouldBegin).
    void setState(UIGestureRecognizerState state);

    std::shared_ptr<UIView> view() const { return m_view.lock(); }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool e);
    bool cancelsTouchesInView() const { return m_cancelsTouchesInView; }
    void setCancelsTouchesInView(bool c) { m_cancelsTouchesInView = c; }
    bool delaysTouchesBegan() const { return m_delaysTouchesBegan; }
    void setDelaysTouchesBegan(bool d) { m_delaysTouchesBegan = d; }
    bool delaysTouchesEnded() const { return m_delaysTouchesEnded; }
    void setDelaysTouchesEnded(bool d) { m_delaysTouchesEnded = d; }
    // This recogniser does not begin or recognise until `other` has failed; when `other` succeeds
    // this one fails.
    void requireGestureRecognizerToFail(const std::shared_ptr<UIGestureRecognizer>& other);
    std::shared_ptr<UIGestureRecognizerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<UIGestureRecognizerDelegate>& d) { m_delegate = d; }

    // The centroid of the touches (the last one once they have ended); nullptr view: the window.
    CGPoint locationInView(const std::shared_ptr<UIView>& view) const;
    size_t numberOfTouches() const { return m_touches.size(); }
    CGPoint locationOfTouch(size_t index, const std::shared_ptr<UIView>& view) const;

    // Subclass hooks, called with the touches of this recogniser in each phase.
    virtual void touchesBegan(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {}
    virtual void touchesMoved(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {}
    // The default fails a recogniser that is still possible when its last touch ends.
    virtual void touchesEnded(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event);
    virtual void touchesCancelled(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event);
    // Back to Possible, ready for the next sequence.
    virtual void reset() {}
    virtual bool canPreventGestureRecognizer(UIGestureRecognizer& other) { return true; }
    virtual bool canBePreventedByGestureRecognizer(UIGestureRecognizer& other) { return true; }
    // Tap and swipe: recognised once, never Began.
    virtual bool isDiscrete() const { return false; }

    // The window's event dispatch (UIWindow::sendEvent).
    static void dispatchTouchEvent(const std::shared_ptr<UIWindow>& window, const std::shared_ptr<UIEvent>& event);

    // --- used by UIView ---
    void setView(const std::shared_ptr<UIView>& view);

protected:
    UIGestureRecognizer() = default;
    // The touches being followed, and the window centroid of the last ones seen.
    const UITouchSet& trackedTouches() const { return m_touches; }
    CGPoint centroidInWindow() const;
    // A vector of window points as a vector in `view`'s coordinates.
    CGVector vectorInView(CGVector windowVector, CGPoint windowOrigin, const std::shared_ptr<UIView>& view) const;
    // Runs `fn` after `delay` seconds on the main run loop (common modes); cancelled on reset.
    void scheduleTimer(double delay, std::function<void()> fn);
    void cancelTimer();

private:
    friend struct GestureDispatch;
    void addAction(const void* target, Action action);
    void fireActions();
    void commitTransition(UIGestureRecognizerState target);
    struct ActionEntry {
        const void* target;
        Action action;
    };
    std::vector<ActionEntry> m_actions;
    UIGestureRecognizerState m_state = UIGestureRecognizerStatePossible;
    std::weak_ptr<UIView> m_view;
    bool m_enabled = true;
    bool m_cancelsTouchesInView = true;
    bool m_delaysTouchesBegan = false;
    bool m_delaysTouchesEnded = true;
    std::vector<std::weak_ptr<UIGestureRecognizer>> m_requiredToFail;
    std::weak_ptr<UIGestureRecognizerDelegate> m_delegate;
    UITouchSet m_touches;
    CGPoint m_lastCentroid;
    bool m_participating = false; // has touches of the current sequence, or waits for more
    std::optional<UIGestureRecognizerState> m_pending; // a transition held by failure requirements
    RunLoop::TimerID m_timer = 0;
};

// Factories shared by the kinds: create(), create(target, action), create(block).
#define FOLIO_GESTURE_FACTORIES(Class)                                                       \
    static std::shared_ptr<Class> create() { return makeObject<Class>(); }                  \
    template<class T, class G>                                                               \
    static std::shared_ptr<Class> create(const std::shared_ptr<T>& target, void (T::*action)(G&)) \
    {                                                                                        \
        auto g = create();                                                                   \
        g->addTarget(target, action);                                                        \
        return g;                                                                            \
    }                                                                                        \
    static std::shared_ptr<Class> create(Action action)                                      \
    {                                                                                        \
        auto g = create();                                                                   \
        g->addTarget(std::move(action));                                                     \
        return g;                                                                            \
    }
