#pragma once
// A blocking message box: title, message, buttons (the cancel button is index 0, the others follow
// in order) and, by style, text fields. It is drawn as real views in a window of alert level above
// the app; a tap on a button (or pressButtonAtIndex) tells the delegate clicked, will dismiss and,
// once the box has faded (0.2 s on the clock), did dismiss. Shown alerts keep themselves alive.
#include <Foundation/NSObject.h>
#include <UIKit/ModalBox.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIAlertView;
class UIButton;
class UITextField;
class UIView;
class UIWindow;

enum UIAlertViewStyle {
    UIAlertViewStyleDefault,
    UIAlertViewStyleSecureTextInput,
    UIAlertViewStylePlainTextInput,
    UIAlertViewStyleLoginAndPasswordInput,
};

class UIAlertViewDelegate {
public:
    virtual ~UIAlertViewDelegate() = default;
    virtual void clickedButtonAtIndex(UIAlertView&, long /*buttonIndex*/) {}
    virtual void alertViewCancel(UIAlertView&) {}
    virtual void willPresentAlertView(UIAlertView&) {}
    virtual void didPresentAlertView(UIAlertView&) {}
    virtual void willDismissWithButtonIndex(UIAlertView&, long) {}
    virtual void didDismissWithButtonIndex(UIAlertView&, long) {}
    virtual bool alertViewShouldEnableFirstOtherButton(UIAlertView&) { return true; }
};

class UIAlertView : public NSObject, private ModalBox::Owner {
public:
    static std::shared_ptr<UIAlertView> initWithTitle(const std::optional<std::string>& title, const std::optional<std::string>& message,
        const std::shared_ptr<UIAlertViewDelegate>& delegate, const std::optional<std::string>& cancelButtonTitle,
        const std::vector<std::string>& otherButtonTitles = {});

    const std::optional<std::string>& title() const { return m_title; }
    void setTitle(const std::optional<std::string>& t) { m_title = t; }
    const std::optional<std::string>& message() const { return m_message; }
    void setMessage(const std::optional<std::string>& m) { m_message = m; }
    long tag = 0;
    void setTag(long t) { tag = t; }
    std::shared_ptr<UIAlertViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<UIAlertViewDelegate>& d) { m_delegate = d; }
    UIAlertViewStyle alertViewStyle = UIAlertViewStyleDefault;
    void setAlertViewStyle(UIAlertViewStyle s) { alertViewStyle = s; }

    long addButtonWithTitle(const std::string& title);
    long numberOfButtons() const { return long(m_buttons.size()); }
    std::optional<std::string> buttonTitleAtIndex(long index) const;
    long cancelButtonIndex() const { return m_cancelIndex; }
    void setCancelButtonIndex(long i) { m_cancelIndex = i; }
    long firstOtherButtonIndex() const;
    // The text fields of the text-input styles (login: 0 the name, 1 the password).
    std::shared_ptr<UITextField> textFieldAtIndex(long index);

    void show();
    bool isVisible() const { return m_modal.isShown(); }
    void dismissWithClickedButtonIndex(long index, bool animated);
    // The user taps button `index` (the driver and the button views call this).
    void pressButtonAtIndex(long index);
    // The button views, by index (while shown).
    std::shared_ptr<UIButton> buttonViewAtIndex(long index) const;
    std::shared_ptr<UIView> alertView() const { return m_modal.box(); }

    // Alerts on screen, the front one last.
    static std::vector<std::shared_ptr<UIAlertView>> visibleAlerts();
    // Takes every alert down at once, without delegate calls (between tests).
    static void dismissAll();

protected:
    UIAlertView() = default;

private:
    // Opens the window and builds the box in it; returns the box.
    std::shared_ptr<UIView> build();
    // ModalBox::Owner: the delegate's calls and the fade out.
    long modalBoxButtonCount() const override { return numberOfButtons(); }
    void modalBoxClicked(long index) override;
    void modalBoxWillDismiss(long index) override;
    void modalBoxDidDismiss(long index) override;
    void modalBoxAnimateOut(const std::shared_ptr<UIView>& box, std::function<void()> done) override;

    ModalBox m_modal { *this };
    std::optional<std::string> m_title;
    std::optional<std::string> m_message;
    std::weak_ptr<UIAlertViewDelegate> m_delegate;
    std::vector<std::string> m_buttons;
    long m_cancelIndex = -1;
    std::vector<std::shared_ptr<UITextField>> m_fields;
};
