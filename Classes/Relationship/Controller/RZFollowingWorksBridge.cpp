// The player's side of the page bridge: the scripts after every load, the page's commands, the
// overlay's fades and full-screen slides, and the counters batch.
#include <Relationship/Controller/RZFollowingWorksController.h>

#include <Main/Category/UIView+Category.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Other/RZAppKeys.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Preview/RZHotWorkPreViewController.h>
#include <Preview/RZPreviewBridge.h>
#include <Relationship/Controller/RZPlayerBridge.h>
#include <SDK/Weibo/WeiboSDK.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITabBar.h>

// --- Web views ------------------------------------------------------------------------------------

void RZFollowingWorksController::webViewDidFinishLoad(UIWebView& web)
{
    // Scripts go only to the player's own web view, and only while it shows a page of the service.
    // A foreign page gets no list of works, and m_handedIDs keeps its former value.
    if (&web != folioWebView.get() || !RZPreviewBridge::isServiceHost(web.request()))
        return;
    const std::vector<RZPlayerItem> items = works.items();
    for (const std::string& script : RZPlayerBridge::pageScripts(items))
        web.stringByEvaluatingJavaScriptFromString(script);
    // Remembers which ids the page was given and in what order. followList compares its list with
    // this value and sends a new script only when they differ.
    m_handedIDs = RZPlayerItems::pageIDList(items);
}

bool RZFollowingWorksController::shouldStartLoadWithRequest(UIWebView& web, const std::shared_ptr<NSURL>& request, UIWebViewNavigationType)
{
    if (!request)
        return true;
    const std::string address = request->absoluteString();
    // Returning true lets the load go on as usual. Only addresses that begin with the command
    // scheme, in the player's own web view, are taken as commands; the scheme further along in an
    // address does not count.
    if (&web != folioWebView.get() || address.rfind("folioapp:", 0) != 0)
        return true;
    // App commands come only from the service's pages, and are not followed.
    if (!RZPreviewBridge::isServiceHost(web.request()))
        return false;
    const RZPlayerBridge::Command command = RZPlayerBridge::readCommand(address);
    using K = RZPlayerBridge::CommandKind;
    switch (command.kind) {
    case K::EnterFullScreen: showFullScreen(); break;
    case K::LeaveFullScreen: hideFullScreen(); break;
    case K::SwitchWorkStart: hideMeun(); break;
    // Closes what SwitchWorkStart began: hideMeun faded the overlay out, and reloadMessage fills
    // it for the new index and fades it in. With 3 works, position 2 is taken and position 3 is
    // not.
    case K::SwitchWorkEnd:
        // A position outside the list keeps the current work; the overlay comes back either way.
        if (command.index >= 0 && size_t(command.index) < works.size())
            setIndex(command.index);
        reloadMessage();
        break;
    case K::Open: {
        auto viewer = RZHotWorkPreViewController::create();
        viewer->setUrl(command.address);
        viewer->setHidesBottomBarWhenPushed(true);
        if (auto nav = navigationController())
            nav->pushViewController(viewer, true);
        break;
    }
    case K::SwitchFirst:
    case K::SwitchLast:
    case K::None: break;
    }
    return false;
}

// --- Fades and full screen ------------------------------------------------------------------------

void RZFollowingWorksController::showMeun()
{
    // The block holds a weak pointer and locks it when it runs, so an animation does not keep the
    // controller alive.
    std::weak_ptr<RZFollowingWorksController> weak = self<RZFollowingWorksController>();
    UIView::animateWithDuration(0.5, [weak] {
        auto me = weak.lock();
        if (!me)
            return;
        // Only alpha changes here, not the hidden flag, so a comment badge hidden for lack of
        // comments stays out of sight at alpha 1. The null test covers backBtn, which exists only
        // when couldBack was set.
        for (const std::shared_ptr<UIView>& v : std::initializer_list<std::shared_ptr<UIView>> { me->comCountlabel, me->iconView,
                 me->bottomBackView, me->moreBtn, me->commentBtn, me->goodBtn, me->backBtn, me->backMaskView })
            if (v)
                v->setAlpha(1);
        me->setTabBarAlpha(1);
    });
}

void RZFollowingWorksController::hideMeun()
{
    std::weak_ptr<RZFollowingWorksController> weak = self<RZFollowingWorksController>();
    UIView::animateWithDuration(0.5, [weak] {
        auto me = weak.lock();
        if (!me)
            return;
        for (const std::shared_ptr<UIView>& v : std::initializer_list<std::shared_ptr<UIView>> { me->backMaskView, me->iconView,
                 me->bottomBackView, me->moreBtn, me->commentBtn, me->goodBtn, me->backBtn, me->comCountlabel })
            if (v)
                v->setAlpha(0);
        // With no works the tab bar is left as it is, so the user keeps a way to leave an empty
        // player.
        if (!me->works.empty())
            me->setTabBarAlpha(0);
    });
}

void RZFollowingWorksController::showFullScreen()
{
    swipOutMeun();
    // The flag changes before the update request, because UIKit asks the controller for its status
    // bar state in response to that request.
    haveHidenStatusBar = true;
    setNeedsStatusBarAppearanceUpdate();
}

void RZFollowingWorksController::hideFullScreen()
{
    swipInMeun();
    haveHidenStatusBar = false;
    setNeedsStatusBarAppearanceUpdate();
}

void RZFollowingWorksController::swipOutMeun()
{
    std::weak_ptr<RZFollowingWorksController> weak = self<RZFollowingWorksController>();
    UIView::animateWithDuration(0.5, 0, 1.0, 5.0, UIViewAnimationOptions(0), [weak] {
        auto me = weak.lock();
        if (!me)
            return;
        const double H = me->view()->bounds().size.height;
        me->backMaskView->setAlpha(0);
        me->setTabBarAlpha(1);
        // A y of minus its own height puts a view just above the top edge, while a y of H puts one
        // just below the bottom. The views are moved, not hidden, so swipInMeun has to put each
        // one back.
        UIViewCategory::setY(*me->iconView, -UIViewCategory::height(*me->iconView));
        if (me->backBtn)
            UIViewCategory::setY(*me->backBtn, -UIViewCategory::height(*me->backBtn));
        UIViewCategory::setY(*me->bottomBackView, H);
        UIViewCategory::setY(*me->commentBtn, H);
        UIViewCategory::setY(*me->moreBtn, H);
        UIViewCategory::setY(*me->comCountlabel, H);
    }, [weak](bool) {
        // The state flips when the slide has ended, not when it starts. Until then the appearance
        // methods still treat the player as not full screen.
        if (auto me = weak.lock())
            me->isFullScren = true;
    });
}

void RZFollowingWorksController::swipInMeun()
{
    std::weak_ptr<RZFollowingWorksController> weak = self<RZFollowingWorksController>();
    UIView::animateWithDuration(0.5, 0, 1.0, 5.0, UIViewAnimationOptions(0), [weak] {
        auto me = weak.lock();
        if (!me)
            return;
        const double H = me->view()->bounds().size.height;
        const double SH = UIScreen::mainScreen()->bounds().size.height;
        me->backMaskView->setAlpha(1);
        if (auto bar = me->tabBar()) {
            bar->setAlpha(1);
            UIViewCategory::setY(*bar, H - UIViewCategory::height(*bar));
        }
        // These numbers repeat the frames given in stupSubViews and viewDidLoad: 20 for the
        // avatar, 21.5 for the back button, H - 120 for the bottom strip and SH - 60 for the two
        // buttons. Change them in both places, or the overlay returns to a different position than
        // it first had.
        UIViewCategory::setY(*me->iconView, 20);
        if (me->backBtn)
            UIViewCategory::setY(*me->backBtn, 21.5);
        UIViewCategory::setY(*me->bottomBackView, H - 120);
        UIViewCategory::setY(*me->commentBtn, SH - 60);
        UIViewCategory::setY(*me->moreBtn, SH - 60);
        // Read after commentBtn has moved back, since the badge hangs on its corner. A button at x
        // 210, y 508 and 40 wide puts the badge's centre at 248, 514, the same rule as in
        // placeCommentBadge.
        const CGRect button = me->commentBtn->frame();
        me->comCountlabel->setCenter(CGPointMake(CGRectGetMaxX(button) - 2, button.origin.y + 6));
    }, [weak](bool) {
        if (auto me = weak.lock())
            me->isFullScren = false;
    });
}

// --- Counters batch -------------------------------------------------------------------------------

void RZFollowingWorksController::loadTotlesWithArray(const std::vector<RZPlayerItem>& items, std::function<void()> Success,
    std::function<void(const RZFailure&)> orError)
{
    // Nothing to ask for counts as success, so the caller's callback runs at once, before this
    // method returns.
    if (items.empty()) {
        if (Success)
            Success();
        return;
    }
    auto p = LXMutableDictionary::dictionary();
    p->setObject(Json(RZPlayerItems::countersIDList(items)), "relateId");
    // The callback keeps its own copy of items. Counters are matched by position, so they must
    // meet the list that was sent, even if works has been replaced meanwhile.
    RZNetWorkTool::rzGetWithURL(RZServiceConfig::socialBase() + "/api/Total/List", p,
        [items, Success, orError](const Json& answer) {
            // The key is tested first because a const Json must not be indexed with a key it
            // lacks.
            const Json* data = answer.is_object() && answer.contains("data") ? &answer["data"] : nullptr;
            if (!data || !data->is_array()) {
                if (orError)
                    orError(RZFailure::withAnswer(answer));
                return;
            }
            // By position, up to the shorter of the two lists.
            for (size_t i = 0; i < items.size() && i < data->size(); ++i)
                if ((*data)[i].is_object())
                    if (auto total = NSObjectDictAndModel::modelWithKeyValues<RZTotal>((*data)[i]))
                        RZPlayerItems::setTotal(items[i], total);
            if (Success)
                Success();
        },
        [orError](const RZFailure& failure) {
            if (orError)
                orError(failure);
        });
}
