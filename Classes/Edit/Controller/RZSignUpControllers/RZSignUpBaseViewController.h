#pragma once
// What the link-button position chooser and the address entry share: the way a value goes back to
// the screen that opened them (RZSignUpBaseSettingDelegate, sent without asking, so an opener
// implements the method of every kind of screen it opens), the element's result block, the
// changed flag's block, and the plain grey page.
#include <UIKit/UIViewController.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class LXMutableDictionary;
class UIBarButtonItem;
class UIButton;

class RZSignUpBaseSettingDelegate {
public:
    virtual ~RZSignUpBaseSettingDelegate() = default;
    // The chosen position word (the position chooser's back button).
    virtual void backTitle(const std::optional<std::string>&) {}
    // The address (the address entry's link and video kinds).
    virtual void backURL(const std::optional<std::string>&) {}
    // A made-up name and the address (the address entry's music kind).
    virtual void backName(const std::string&, const std::optional<std::string>&) {}
};

class RZSignUpBaseViewController : public UIViewController {
public:
    // Position, address, changed.
    using SettingBack = std::function<void(const std::optional<std::string>&, const std::optional<std::string>&, bool)>;

    std::weak_ptr<RZSignUpBaseSettingDelegate> delegate;
    // "Title" the position word, "URL" the address; either may be missing.
    std::shared_ptr<LXMutableDictionary> dict() const { return m_dict; }
    virtual void setDict(const std::shared_ptr<LXMutableDictionary>& dict) { m_dict = dict; }
    // YES when the screen is the root of its own presented stack (back dismisses instead of popping).
    bool isNotSignUp = false;
    std::function<void(bool)> editedBlock;
    SettingBack SettingBackBlock;
    std::function<void()> backBlock;

    void viewDidLoad() override;
    // Dark ink over these light screens.
    UIStatusBarStyle preferredStatusBarStyle() override { return UIStatusBarStyleDefault; }

    // The address a link may be: the text trimmed of white space when it is empty or an http(s)
    // address with something after the scheme, else nullopt (javascript:, data:, file: and any other
    // text are no links a visitor's page should follow).
    static std::optional<std::string> acceptableLink(const std::optional<std::string>& text);
    // What a refused link shows.
    static const char* refusedLinkMessage() { return "请输入以http://或https://开头的链接"; }

protected:
    RZSignUpBaseViewController() = default;
    // The "完成" bar button (32 x 23, "FZLanTingHei-L-GBK" 16, (254, 36, 84)); `dimmedHighlight`
    // gives the highlighted title (171, 171, 171) at 0.2.
    std::shared_ptr<UIButton> makeDoneButton(std::function<void()> action, bool dimmedHighlight);
    // The 13 x 21 "back_btn" bar button in place of the bar's own back button.
    std::shared_ptr<UIButton> makeBackButton(std::function<void()> action);
    // Dismisses the presented stack holding this screen, or pops it.
    void closeByDismissing();
    void closeByPopping();

private:
    std::shared_ptr<LXMutableDictionary> m_dict;
};
