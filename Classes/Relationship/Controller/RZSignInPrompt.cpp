/*
 * Reads sign-in state from a token record taken on each call, and shows login in its own
 * navigation stack over whichever controller can present it.
 */
#include <Relationship/Controller/RZSignInPrompt.h>

#include <Main/Controller/RZNavigationController.h>
#include <Login/RZLoginController.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <UIKit/UIApplication.h>

namespace RZSignInPrompt {

bool isSignedIn()
{
    auto record = RZUserInfoModel::takeUserToken();
    return record && record->isSignedIn();
}

std::shared_ptr<UIViewController> present(const std::shared_ptr<UIViewController>& from)
{
    auto presenter = from;
    // The front controller is only a fallback; without an application or a front controller,
    // nothing is created.
    if (!presenter)
        if (auto app = UIApplication::sharedApplication())
            presenter = app->frontViewController();
    if (!presenter)
        return nullptr;
    auto login = RZLoginController::create();
    auto nav = RZNavigationController::initWithRootViewController(login);
    presenter->presentViewController(nav, true);
    return nav;
}

} // namespace RZSignInPrompt
