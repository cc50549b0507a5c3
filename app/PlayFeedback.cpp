/*
 * Takes the three screens one after another on a single navigation stack: each is pushed, shot and
 * left by its own back action before the next is pushed. A check that does not hold is recorded
 * through `Player::fail` and the play carries on, so one broken screen does not cost the shots of
 * the others. The exception is a Profile tab that does not open, which ends this part at once.
 */
#include "PlayFeedback.h"

#include <ChooseModel/View/RZChooseModelNavBar.h>
#include <Main/Controller/RZNavigationController.h>
#include <Main/Controller/RZTabBarController.h>
#include <Main/Controller/RZUMReturnControllerViewController.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Profile/Controller/RZAboutUsController.h>
#include <Profile/Controller/RZProblemController.h>
#include <SDK/Umeng/UMFeedback.h>
#include <UIKit/ScriptableWebEngine.h>
#include <UIKit/UIButton.h>
#include <UIKit/UITextField.h>
#include <UIKit/UIWebView.h>

namespace FirstLaunchPlay {

namespace {

// Waits for the help page's load to end (its answer comes over loopback, the clock standing still).
bool pageLoaded(Player& play, RZProblemController& help)
{
    // Locks the web view again on each poll, so a screen whose web view is not there yet counts as
    // still loading. Gives false after `kAnswerWait`.
    return play.waitForAnswer([&] {
        auto web = help.webView.lock();
        return web && !web->isLoading();
    });
}

} // namespace

void playFeedback(Player& play, RZTabBarController& tabBar)
{
    auto& host = play.host();
    std::shared_ptr<UINavigationController> profile = play.openProfileTab(tabBar, "the settings screens");
    if (!profile)
        return;

    // "关于我们".
    auto about = RZAboutUsController::create();
    // Has to come before the push, which is when UIKit reads it.
    about->setHidesBottomBarWhenPushed(true);
    profile->pushViewController(about, true);
    play.shoot(130, "about");
    about->back();
    play.settle(1);

    // "常见问题": the questions, one of the pages it links to, then back twice.
    auto help = RZProblemController::create();
    help->setUrl(RZServiceConfig::helpHost() + "/qa/index.html");
    help->setTitle(std::string("常见问题"));
    help->setHidesBottomBarWhenPushed(true);
    profile->pushViewController(help, true);
    if (!pageLoaded(play, *help))
        play.fail("the help page did not load");
    play.shoot(131, "help");
    auto web = help->webView.lock();
    auto engine = web ? std::dynamic_pointer_cast<ScriptableWebEngine>(web->engine()) : nullptr;
    // Short-circuits: without an engine nothing is clicked, and a refused click is not waited for.
    if (!engine || !engine->clickLink("account.html") || !pageLoaded(play, *help))
        play.fail("the help page's link could not be followed");
    play.shoot(132, "help-inside");
    // The first back returns to the questions and the second leaves the screen, so the load
    // between them has to end first.
    if (auto bar = help->customNar.lock()) {
        bar->back();
        pageLoaded(play, *help);
        play.settle(0.5);
        bar->back();
    }
    play.settle(1);
    if (profile->topViewController() == help)
        play.fail("the help page's back did not walk back and leave");

    // "意见反馈": a message, then two replies written before the next poll.
    auto feedback = RZUMReturnControllerViewController::create();
    feedback->setHidesBottomBarWhenPushed(true);
    profile->pushViewController(feedback, true);
    play.settle(1);
    host.tap(feedback->textField.lock());
    play.settle(0.5);
    host.typeText("分享到朋友圈时封面有时不显示");
    play.settle(0.5);
    host.tap(std::static_pointer_cast<UIView>(feedback->sendBtn));
    feedback->tapClick();
    play.settle(0.5);
    auto service = UMFeedback::sharedInstance();
    service->addDeveloperReply("收到，谢谢反馈！我们看一下");
    service->addDeveloperReply("下个版本会修好，到时请更新");
    // Three is the sent message plus two replies; the time covers one poll and a second to spare.
    play.waitFor([&] { return feedback->messageFrames.size() >= 3; }, RZUMReturnControllerViewController::kPollInterval + 1);
    // A reply added twice would end the wait with 4 frames, a missing one leaves 2; both fail
    // here.
    if (feedback->messageFrames.size() != 3)
        play.fail("the feedback screen does not show the message and both replies once each");
    play.shoot(133, "feedback");
    feedback->back();
    play.settle(1);
}

} // namespace FirstLaunchPlay
