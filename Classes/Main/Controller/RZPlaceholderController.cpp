/*
 * Shows a plain titled page and gives it a way out that suits how it was opened. The way out is
 * chosen on each appearance, because the stack and the presenter are only known then. Results go
 * back to the opener through blocks: answer() runs answerBlock, and a real departure without an
 * answer runs leaveBlock, with m_answered keeping both from firing in the usual one-answer mode.
 * Page views are logged from appearing to disappearing.
 */
#include <Main/Controller/RZPlaceholderController.h>

#include <SDK/Umeng/UMAnalytics.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIView.h>

std::shared_ptr<RZPlaceholderController> RZPlaceholderController::create(const std::string& screenName, const std::string& title, Json arguments)
{
    auto c = makeObject<RZPlaceholderController>();
    c->m_screenName = screenName;
    // Set before the view loads: loadView reads the title once into the label.
    c->setTitle(title);
    c->arguments = std::move(arguments);
    return c;
}

void RZPlaceholderController::loadView()
{
    CGRect bounds = UIScreen::mainScreen()->bounds();
    auto view = UIView::create(bounds);
    view->setBackgroundColor(UIColor::colorWithRed(0.96, 0.96, 0.97, 1));
    // On a 667-point-high screen the title starts at 293.5 and the note at 333.5; the flexible
    // margins keep the pair in the middle when the height changes.
    auto label = UILabel::create({ { 0, bounds.size.height / 2 - 40 }, { bounds.size.width, 30 } });
    label->setText(title());
    label->setFont(UIFont::fontWithName("FZLanTingHei-L-GBK", 20));
    label->setTextColor(UIColor::colorWithRed(25 / 255.0, 26 / 255.0, 27 / 255.0, 1));
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setAutoresizingMask(UIViewAutoresizing(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin));
    view->addSubview(label);
    auto note = UILabel::create({ { 0, bounds.size.height / 2 }, { bounds.size.width, 20 } });
    note->setText(std::string("即将上线"));
    note->setFont(UIFont::fontWithName("FZLanTingHei-L-GBK", 13));
    note->setTextColor(UIColor::colorWithRed(142 / 255.0, 145 / 255.0, 147 / 255.0, 1));
    note->setTextAlignment(NSTextAlignmentCenter);
    note->setAutoresizingMask(UIViewAutoresizing(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin));
    view->addSubview(note);
    // Handed over only when complete; asking for view() earlier in loadView would start loadView
    // again.
    setView(view);
}

void RZPlaceholderController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    // Pushed on the root stack (whose bar the tab bar hides), the screen brings its bar back.
    if (auto nav = navigationController(); nav && nav->isNavigationBarHidden())
        nav->setNavigationBarHidden(false, animated);
    showWayOut();
    UMAnalytics::beginLogPageView(title().value_or(m_screenName));
}

bool RZPlaceholderController::prefersStatusBarHidden()
{
    return m_screenName == "RZNewfeatureController" || m_screenName == "RZLoginController" || m_screenName == "RZFolioEditController";
}

void RZPlaceholderController::showWayOut()
{
    auto nav = navigationController();
    // The first screen of a stack gets no back button, so it is the one that needs a close item.
    const bool rootOfStack = nav && !nav->viewControllers().empty() && nav->viewControllers().front().get() == this;
    if (rootOfStack && presentingViewController()) {
        if (!m_closeItem) {
            // The screen owns the item and the item owns the block, so a strong pointer here would
            // keep the screen alive for ever.
            std::weak_ptr<RZPlaceholderController> weak = self<RZPlaceholderController>();
            m_closeItem = UIBarButtonItem::initWithTitle(std::string("取消"), UIBarButtonItemStylePlain, [weak] {
                if (auto me = weak.lock())
                    me->dismissViewControllerAnimated(true);
            });
        }
        if (navigationItem()->rightBarButtonItem() != m_closeItem)
            navigationItem()->setRightBarButtonItem(m_closeItem);
        return;
    }
    // Its window's own root (the onboarding): the start button hands over as the real screen's does.
    if (!nav && !presentingViewController() && finishBlock && !m_startButton) {
        // On a 375 by 667 page the button gets x = (375 - 129) / 2 = 123 and y = round(573.62 -
        // 17) = 557.
        CGRect b = view()->bounds();
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setFrame(CGRectMake((b.size.width - 129) / 2, std::round(b.size.height * 0.86 - 17), 129, 34));
        button->setTitle(std::string("立即开始"), UIControlStateNormal);
        button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        button->titleLabel()->setFont(UIFont::fontWithName("FZLanTingHei-L-GBK", 15));
        button->setBackgroundColor(UIColor::colorWithRed(254 / 255.0, 36 / 255.0, 84 / 255.0, 1));
        button->layer()->setCornerRadius(4);
        button->setAutoresizingMask(UIViewAutoresizing(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin | UIViewAutoresizingFlexibleTopMargin));
        std::weak_ptr<RZPlaceholderController> weak = self<RZPlaceholderController>();
        button->addAction([weak](UIControl&) {
            if (auto me = weak.lock(); me && me->finishBlock)
                me->finishBlock();
        }, UIControlEventTouchUpInside);
        view()->addSubview(button);
        m_startButton = button;
    }
}

bool RZPlaceholderController::answer(const Json& value)
{
    if ((m_answered && answersOnce) || !answerBlock)
        return false;
    // Marked before the block runs, so a block that closes the screen does not set off leaveBlock
    // as well.
    if (answersOnce)
        m_answered = true;
    // The block may close this screen: keep it alive until the call returns.
    auto keep = self<RZPlaceholderController>();
    // Called through a copy, so the block may replace or clear answerBlock while it runs.
    auto block = answerBlock;
    block(value);
    return true;
}

void RZPlaceholderController::viewWillDisappear(bool animated)
{
    UIViewController::viewWillDisappear(animated);
    // Being covered by another screen also ends up here; only a pop, its own dismissal or that of
    // its stack counts as leaving.
    const bool leaving = isMovingFromParentViewController() || isBeingDismissed()
        || (navigationController() && navigationController()->isBeingDismissed());
    if (leaving && !m_answered && leaveBlock) {
        m_answered = true;
        auto block = leaveBlock;
        block();
    }
    // Names the page by the same rule as viewWillAppear, so that the two log calls pair up.
    UMAnalytics::endLogPageView(title().value_or(m_screenName));
}
