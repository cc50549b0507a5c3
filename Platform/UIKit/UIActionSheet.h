#pragma once
// A choice of actions sliding up from the bottom: a title, the destructive button (index 0 when
// given), the other buttons, and the cancel button (last, set apart). Drawn as real views in a
// window of alert level; a tap on a button (or pressButtonAtIndex) tells the delegate clicked, will
// dismiss and, after the slide down (0.25 s on the clock), did dismiss.
#include <Foundation/NSObject.h>
#include <UIKit/ModalBox.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIActionSheet;
class UIButton;
class UIView;
class UIWindow;

enum UIActionSheetStyle { UIActionSheetStyleAutomatic = -1, UIActionSheetStyleDefault = 0, UIActionSheetStyleBlackTranslucent = 2, UIActionSheetStyleBlackOpaque = 1 };

class UIActionSheetDelegate {
public:
    virtual ~UIActionSheetDelegate() = default;
    virtual void clickedButtonAtIndex(UIActionSheet&, long /*buttonIndex*/) {}
    virtual void actionSheetCancel(UIActionSheet&) {}
    virtual void willPresentActionSheet(UIActionSheet&) {}
    virtual void didPresentActionSheet(UIActionSheet&) {}
    virtual void willDismissWithButtonIndex(UIActionSheet&, long) {}
    virtual void didDismissWithButtonIndex(UIActionSheet&, long) {}
};

class UIActionSheet : public NSObject, private ModalBox::Owner {
public:
    static std::shared_ptr<UIActionSheet> initWithTitle(const std::optional<std::string>& title, const std::shared_ptr<UIActionSheetDelegate>& delegate,
        const std::optional<std::string>& cancelButtonTitle, const std::optional<std::string>& destructiveButtonTitle,
        const std::vector<std::string>& otherButtonTitles = {});

    const std::optional<std::string>& title() const { return m_title; }
    long tag = 0;
    void setTag(long t) { tag = t; }
    UIActionSheetStyle actionSheetStyle = UIActionSheetStyleAutomatic;
    std::shared_ptr<UIActionSheetDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<UIActionSheetDelegate>& d) { m_delegate = d; }

    // Adding after creation puts the button before the cancel button.
    long addButtonWithTitle(const std::string& title);
    long numberOfButtons() const { return long(m_buttons.size()); }
    std::optional<std::string> buttonTitleAtIndex(long index) const;
    long cancelButtonIndex() const { return m_cancelIndex; }
    long destructiveButtonIndex() const { return m_destructiveIndex; }
    long firstOtherButtonIndex() const;

    void showInView(const std::shared_ptr<UIView>& view);
    bool isVisible() const { return m_modal.isShown(); }
    void dismissWithClickedButtonIndex(long index, bool animated);
    void pressButtonAtIndex(long index);
    std::shared_ptr<UIButton> buttonViewAtIndex(long index) const;

    static std::vector<std::shared_ptr<UIActionSheet>> visibleSheets();
    static void dismissAll();

protected:
    UIActionSheet() = default;

private:
    // ModalBox::Owner: the delegate's calls and the slide down.
    long modalBoxButtonCount() const override { return numberOfButtons(); }
    void modalBoxClicked(long index) override;
    void modalBoxWillDismiss(long index) override;
    void modalBoxDidDismiss(long index) override;
    void modalBoxAnimateOut(const std::shared_ptr<UIView>& panel, std::function<void()> done) override;

    ModalBox m_modal { *this };
    std::optional<std::string> m_title;
    std::weak_ptr<UIActionSheetDelegate> m_delegate;
    std::vector<std::string> m_buttons;
    long m_cancelIndex = -1;
    long m_destructiveIndex = -1;
};
