#pragma once
// What UIAlertView and UIActionSheet share: their views in a dimmed window of alert level above the
// app, key while they show; the button views; and the sequence a press starts (clicked, will
// dismiss, the box leaving by the owner's animation, did dismiss). Once the box has gone the key
// window goes to the front box of the same kind still shown, else back to the window that was key
// before. Internal to UIKit: the owner keeps its public interface, its list of shown boxes and its
// delegate, which it calls from `Owner`.
#include <CoreGraphics/CGGeometry.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class NSObject;
class UIButton;
class UIColor;
class UIFont;
class UIView;
class UIWindow;

class ModalBox {
public:
    class Owner {
    public:
        virtual long modalBoxButtonCount() const = 0;
        // The delegate's calls, in this order.
        virtual void modalBoxClicked(long index) = 0;
        virtual void modalBoxWillDismiss(long index) = 0;
        virtual void modalBoxDidDismiss(long index) = 0;
        // Takes `box` off screen, then calls `done`.
        virtual void modalBoxAnimateOut(const std::shared_ptr<UIView>& box, std::function<void()> done) = 0;
        // Takes the owner off its kind's list of shown boxes; returns the front one still shown, or
        // nullptr.
        virtual ModalBox* modalBoxWithdraw() = 0;

    protected:
        ~Owner() = default;
    };

    explicit ModalBox(Owner& owner)
        : m_owner(owner)
    {
    }
    ModalBox(const ModalBox&) = delete;
    ModalBox& operator=(const ModalBox&) = delete;

    bool isShown() const { return m_window != nullptr; }
    const std::shared_ptr<UIView>& box() const { return m_box; }

    // Makes the dimmed alert-level window over `screen` (not on screen yet) and remembers the key
    // window to hand back. `owner` is the object the box belongs to: a press keeps it alive.
    void open(CGRect screen, std::weak_ptr<NSObject> owner);
    // A system button for button `index`, added to `parent`; a tap presses it.
    std::shared_ptr<UIButton> addButton(UIView& parent, long index, const std::string& title, const std::shared_ptr<UIColor>& color,
        const std::shared_ptr<UIFont>& font, CGRect frame);
    // Puts `box` into the window and makes the window key and visible.
    void present(const std::shared_ptr<UIView>& box);
    std::shared_ptr<UIButton> buttonView(long index) const;

    // Button `index` pressed: the delegate hears clicked, then the box is dismissed with it.
    void press(long index);
    void dismiss(long index, bool animated);
    // Takes the window down at once and lets go of the views, telling nobody (a fade still running
    // holds the owner through its box, so the box goes too).
    void close();

private:
    Owner& m_owner;
    std::weak_ptr<NSObject> m_object;
    std::shared_ptr<UIWindow> m_window;
    std::weak_ptr<UIWindow> m_previousKey;
    std::shared_ptr<UIView> m_box;
    std::vector<std::shared_ptr<UIButton>> m_buttonViews;
    bool m_dismissing = false;
};
