// The more menu's actions on a work of the player: WeChat chat and moments, Weibo (its app, or its
// sign-in page and picture status when the app is missing), QQ and QZone, copying the address, the
// QR code and the report. None needs a signed-in user.
#include <Relationship/Controller/RZFollowingWorksController.h>

#include <Foundation/Dispatch.h>
#include <Foundation/NSUserDefaults.h>
#include <HUD/HUDView.h>
#include <Main/Category/NSObjectCategory.h>
#include <Main/Controller/RZNavigationController.h>
#include <Relationship/Controller/RZReportController.h>
#include <Main/Controller/RZTabBarController.h>
#include <Main/Other/RZAppDelegate.h>
#include <Main/Other/RZHUDToast.h>
#include <Main/Other/RZLastWindow.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <SDK/WeChat/WXApi.h>
#include <SDK/Weibo/WeiboSDK.h>
#include <Share/Model/RZShareTargets.h>
#include <Share/View/RZQRCodeShowView.h>
#include <Share/View/RZWeiboSignInPage.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIPasteboard.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>
#include <WebImage/ImageManager.h>
#include <WebImage/UIImageViewWebCache.h>

namespace {

enum Tag : long { WeixinSession = 0, WeixinTimeline = 1, Weibo = 2, QQ = 3, QQZone = 4, CopyLink = 5, Report = 8, QRCode = 9 };

void uploadShare(const RZPlayerItem& item)
{
    RZNetWorkTool::UploadShare(RZPlayerItems::shareRecord(item, UIScreen::mainScreen()->bounds().size.height));
}

std::string weiboTextOf(const RZPlayerItem& item)
{
    return RZShareTargets::weiboText(RZPlayerItems::title(item).value_or(""), RZPlayerItems::pageURL(item).value_or(""));
}

} // namespace

std::shared_ptr<UIImageView> RZFollowingWorksController::imageView()
{
    if (!m_imageView) {
        m_imageView = UIImageView::create(CGRectZero);
        view()->addSubview(m_imageView);
    }
    return m_imageView;
}

std::shared_ptr<RZQRCodeShowView> RZFollowingWorksController::qrshowView()
{
    if (!m_qrshowView) {
        m_qrshowView = RZQRCodeShowView::init();
        m_qrshowView->setFrame(view()->bounds());
        m_qrshowView->setBackgroundColor(UIColor::blackColor());
        m_qrshowView->setHidden(true);
        // Over the whole window: on the view of the tab bar controller that holds the stack.
        auto tabs = tabBarHost();
        if (tabs)
            tabs->view()->addSubview(m_qrshowView);
        else
            view()->addSubview(m_qrshowView);
    }
    return m_qrshowView;
}

void RZFollowingWorksController::activeWithIndex(int64_t at, long tag)
{
    if (at < 0 || size_t(at) >= works.size())
        return;
    const RZPlayerItem item = works[size_t(at)];
    switch (tag) {
    case WeixinSession: shareWeixin(item, WXSceneSession); break;
    case WeixinTimeline: shareWeixin(item, WXSceneTimeline); break;
    case Weibo:
        uploadShare(item);
        if (WeiboSDK::isWeiboAppInstalled())
            weiboAppShare(item);
        else
            stupWebView();
        UMAnalytics::event("Share");
        break;
    case QQ: shareQQ(item, 5); break;
    case QQZone: shareQQ(item, 7); break;
    case CopyLink: {
        UIPasteboard::generalPasteboard()->setString(RZPlayerItems::pageURL(item));
        // On the player's own window: the sheet's window, the last one at the tap, is leaving and
        // would take the toast with it.
        std::weak_ptr<RZFollowingWorksController> weak = self<RZFollowingWorksController>();
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(0.2 * NSEC_PER_SEC)), dispatch_get_main_queue(), [weak] {
            auto me = weak.lock();
            RZHUDToast::showSuccess(std::string("复制好了~"), me && me->view()->window() ? std::static_pointer_cast<UIView>(me->view()->window()) : nullptr);
        });
        break;
    }
    case Report: {
        auto report = RZReportController::create();
        report->setWorkID(RZPlayerItems::workID(item));
        presentViewController(RZNavigationController::initWithRootViewController(report), true);
        break;
    }
    case QRCode: creatQRcodeWithURL(RZPlayerItems::pageURL(item).value_or("")); break;
    default: break; // 6, 7 and above 9 are the own-work viewer's
    }
}

void RZFollowingWorksController::creatQRcodeWithURL(const std::string& address) { qrshowView()->showCodeFor(address); }

// --- WeChat and QQ --------------------------------------------------------------------------------

void RZFollowingWorksController::shareWeixin(const RZPlayerItem& item, int scene)
{
    uploadShare(item);
    RZHUDToast::showMessage(std::string("分享中"), folioWebView);
    std::weak_ptr<RZFollowingWorksController> weak = self<RZFollowingWorksController>();
    const std::string title = RZPlayerItems::title(item).value_or("");
    const std::string address = RZPlayerItems::pageURL(item).value_or("");
    // With or without a picture, the message goes when the load ends.
    UIImageViewWebCache::setImageWithURL(imageView(), RZPlayerItems::thumbnail(item), nullptr, {},
        [weak, title, address, scene](const std::shared_ptr<UIImage>& image, const std::optional<NSError>&, bool) {
            auto me = weak.lock();
            if (!me)
                return;
            RZHUDToast::hideHUDForView(me->folioWebView);
            if (auto app = RZAppDelegate::shared())
                app->setBackBlock([weak] {
                    if (auto m = weak.lock())
                        m->dismissViewControllerAnimated(false);
                });
            RZShareTargets::sendWeixin(title, "", image, address, scene);
        });
    UMAnalytics::event("Share");
}

void RZFollowingWorksController::shareQQ(const RZPlayerItem& item, long kind)
{
    uploadShare(item);
    // QQ's answers never run the app delegate's block: none is left for a later WeChat answer.
    if (auto app = RZAppDelegate::shared())
        app->setBackBlock(nullptr);
    RZShareTargets::sendQQ(RZPlayerItems::pageURL(item).value_or(""), RZPlayerItems::title(item).value_or(""), "",
        RZPlayerItems::thumbnail(item).value_or(""), kind);
    UMAnalytics::event("Share");
}

// --- Weibo ----------------------------------------------------------------------------------------

void RZFollowingWorksController::weiboAppShare(const RZPlayerItem& item)
{
    const std::string text = weiboTextOf(item);
    const std::string thumbnail = RZPlayerItems::thumbnail(item).value_or("");
    // The platform has no synchronous read of an address: the picture comes through the image
    // client, and the message goes when it is there (without a picture when it cannot be loaded).
    ImageManager::loadImageWithURL(thumbnail, {}, [text](const std::shared_ptr<UIImage>& image, const std::optional<NSError>&, bool) {
        RZShareTargets::sendWeiboApp(text, image);
    });
}

void RZFollowingWorksController::stupWebView() { openWeiboPage(self<RZFollowingWorksController>(), view(), RZWeiboSignInPage::Style::Inset); }

void RZFollowingWorksController::loadDataFor(const std::shared_ptr<UIWebView>& web) { loadWeiboPage(web); }

void RZFollowingWorksController::addaccesscode(const std::string& code) { exchangeWeiboCode(code); }

void RZFollowingWorksController::weiboSignedIn(const Json& answer)
{
    dict = answer;
    weiboSignInClosed(true);
}

void RZFollowingWorksController::cancelWeibo() { weiboSignInClosed(false); }

void RZFollowingWorksController::weiboSignInClosed(bool thenShare)
{
    std::weak_ptr<RZFollowingWorksController> weak = self<RZFollowingWorksController>();
    closeWeiboPage(self<RZFollowingWorksController>(), [weak, thenShare] {
        if (auto me = weak.lock(); me && thenShare)
            me->weiBoShare();
    }, false);
}

void RZFollowingWorksController::weiBoShare()
{
    UMAnalytics::event("Share");
    auto current = currentItem();
    if (!current)
        return;
    const RZPlayerItem item = *current;
    RZHUDToast::showMessage(std::string("努力分享中..."));
    Json fields = Json::object();
    if (dict.is_object() && dict.contains("access_token"))
        fields["access_token"] = dict["access_token"];
    fields["status"] = weiboTextOf(item);
    ImageManager::loadImageWithURL(RZPlayerItems::thumbnail(item).value_or(""), {},
        [fields](const std::shared_ptr<UIImage>& image, const std::optional<NSError>&, bool) {
            if (!image) {
                RZHUDToast::hideHUD();
                RZHUDToast::showError(std::string("出错啦!"));
                return;
            }
            RZNetWorkTool::postImage(image, RZShareTargets::weiboUploadURL(), fields,
                [](const Json& answer) {
                    RZHUDToast::hideHUD();
                    // Weibo reports a refused post in the answer itself.
                    if (!RZShareTargets::isWeiboPostAccepted(answer)) {
                        RZHUDToast::showError(std::string("出错啦!"));
                        return;
                    }
                    RZHUDToast::showLoadMessage(std::string("分享成功"), std::nullopt, nullptr);
                },
                [](const RZFailure&) {
                    RZHUDToast::hideHUD();
                    RZHUDToast::showError(std::string("出错啦!"));
                });
        });
}
