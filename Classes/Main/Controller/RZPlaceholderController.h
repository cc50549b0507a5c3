#pragma once
// Stands in for a screen that a later part of the app brings (sign-in, onboarding, the photo picker,
// the editor, the preview, the home feed, the profile): a plain page with the screen's title, so the
// tab bar and the root screen rule can open something in its place. `screenName` names the screen it
// stands for and `arguments` keeps what its opener handed over.
#include <Foundation/Json.h>
#include <UIKit/UIViewController.h>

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

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

protected:
    RZPlaceholderController() = default;

private:
    std::string m_screenName;
};
