#pragma once
// Stands in for a screen that a later part of the app brings (sign-in, onboarding, the photo picker,
// the editor, the preview, the home feed, the profile): a plain page with the screen's title, so the
// tab bar and the root screen rule can open something in its place. `screenName` names the screen it
// stands for and `arguments` keeps what its opener handed over.
//
// A person can always leave it: pushed, the navigation bar's back button; at the root of a stack
// presented modally, a "取消" button on the bar that dismisses the stack; as the window's own root
// with a `finishBlock` (the onboarding), a "立即开始" button that runs it. The status bar shows dark
// ink over the light page and is hidden where the real screen hides it (onboarding, sign-in, editor).
#include <Foundation/Json.h>
#include <UIKit/UIViewController.h>

class UIBarButtonItem;
class UIButton;

#include <functional>
#include <memory>
#include <string>

class RZPlaceholderController : public UIViewController {
public:
    static std::shared_ptr<RZPlaceholderController> create(const std::string& screenName, const std::string& title, Json arguments = Json::object());

    const std::string& screenName() const { return m_screenName; }
    Json arguments;
    // What the real screen would report when it finishes (the sign-in screen's success, say).
    std::function<void()> finishBlock;
    // What the real screen would answer its opener with (picked photo paths, a chosen music, a page
    // to return to), in the opener's terms; tests and the main job give the answer with `answer`.
    std::function<void(const Json&)> answerBlock;
    // Runs when a person leaves it through its way out without an answer having been given (the
    // real screens tell their opener then too: a picker's cancel, a music chooser's current choice).
    std::function<void()> leaveBlock;
    // A screen that reports many times (the page sorter's drag steps) takes every answer; the others
    // take the first one only.
    bool answersOnce = true;
    // Gives the answer (once, unless answersOnce is off). False when it was not taken.
    bool answer(const Json& value);
    bool hasAnswered() const { return m_answered; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool prefersStatusBarHidden() override;
    UIStatusBarStyle preferredStatusBarStyle() override { return UIStatusBarStyleDefault; }

    // The visible ways out it shows now (nullptr when it has none of that kind).
    std::shared_ptr<UIBarButtonItem> closeItem() const { return m_closeItem; }
    std::shared_ptr<UIButton> startButton() const { return m_startButton; }

protected:
    RZPlaceholderController() = default;
    // For placeholders with behaviour of their own (the create-mode photo picker).
    void setScreenName(std::string name) { m_screenName = std::move(name); }

private:
    void showWayOut();
    std::string m_screenName;
    std::shared_ptr<UIBarButtonItem> m_closeItem;
    std::shared_ptr<UIButton> m_startButton;
    bool m_answered = false;
};
