#pragma once
// What UIAlertView and UIActionSheet share: their views in a dimmed window of alert level above the
// app, key while they show; the button views; the sequence a press starts (clicked, will dismiss,
// the box leaving by the owner's animation, did dismiss); and the one list of every box shown, of
// either kind, the front one last. The list keeps its owners alive and decides the key window: when
// the key box goes, the key goes to the front box still shown that is not leaving itself, else back
// to the app window that was key before the boxes came (else the front visible app window), never
// to a window that is gone or hidden. Internal to UIKit: the owner keeps its public interface and
// its delegate, which it calls from `Owner`.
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

    // Makes the dimmed alert-level window over `screen` (not on screen yet) and, when the key window
    // is the app's, remembers it to hand back. `owner` is the object the box belongs to: the list
    // of shown boxes and a press keep it alive.
    void open(CGRect screen, std::weak_ptr<NSObject> owner);
    // A system button for button `index`, added to `parent`; a tap presses it.
    std::shared_ptr<UIButton> addButton(UIView& parent, long index, const std::string& title, const std::shared_ptr<UIColor>& color,
        const std::shared_ptr<UIFont>& font, CGRect frame);
    // Puts `box` into the window, makes the window key and visible and puts the owner at the front
    // of the shown boxes.
    void present(const std::shared_ptr<UIView>& box);
    std::shared_ptr<UIButton> buttonView(long index) const;

    // Button `index` pressed: the delegate hears clicked, then the box is dismissed with it.
    void press(long index);
    void dismiss(long index, bool animated);
    // Takes the window down at once, off the list, and lets go of the views, telling nobody: a
    // leaving animation still running ends without the did-dismiss (and, holding the owner only
    // through the box's views, lets it go). The key moves on if it was this box's.
    void close();

    // The owners of every box shown, of either kind, the front one last (a leaving box stays until
    // it has gone).
    static std::vector<std::shared_ptr<NSObject>> shownOwners();

private:
    Owner& m_owner;
    std::weak_ptr<NSObject> m_object;
    std::shared_ptr<UIWindow> m_window;
    std::shared_ptr<UIView> m_box;
    std::vector<std::shared_ptr<UIButton>> m_buttonViews;
    bool m_dismissing = false;
    // Counts closes, so that a leaving animation that ends after one knows it is stale.
    unsigned m_closes = 0;
};
