/*
 * Shows a blurred sheet of share buttons that rise into place, and sends one work to the target
 * tapped. WeChat, QQ and the Weibo app get their message straight from the sheet's fields, and the
 * QR code is drawn in a view laid over the sheet's parent. Without the Weibo app, a post needs a
 * token: a usable stored one goes straight to the upload, otherwise the sign-in page supplies an
 * answer that is kept in dict until the page has closed and the upload starts. The button order is
 * shared state, since the table, the frames and the rise animation go by the same index.
 */
#include <Share/View/RZHotWorksShareView.h>

#include <Foundation/Dispatch.h>
#include <Foundation/NSUserDefaults.h>
#include <Main/Category/NSObjectCategory.h>
#include <Main/Category/UIView+Animation.h>
#include <Main/Other/RZAppKeys.h>
#include <Main/Other/RZHUDToast.h>
#include <Main/Other/RZLastWindow.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/WBAccent.h>
#include <SDK/WeChat/WXApi.h>
#include <SDK/Weibo/WeiboSDK.h>
#include <Share/Model/RZShareTargets.h>
#include <Share/View/RZQRCodeShowView.h>
#include <Share/View/RZWeiboSignInPage.h>
#include <UIKit/UIActivityIndicatorView.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>

namespace {

// The label is set as accessibility text only; what the user sees is the image.
struct SheetButton {
    const char* image;
    const char* label;
    void (RZHotWorksShareView::*action)();
};

// The order is fixed by three users: build hands out the named button references by position,
// layoutSubviews picks the frame of the same index, and animationDidStart finds a button by it.
// Moving a row means changing those references too.
const SheetButton kButtons[] = {
    { "wechat_btn", "微信好友", &RZHotWorksShareView::shareWeixinSession },
    { "wechat friends_btn", "微信朋友圈", &RZHotWorksShareView::shareWeixinTimeline },
    { "weibo", "新浪微博", &RZHotWorksShareView::weiBo },
    { "qq_btn", "QQ", &RZHotWorksShareView::shareqqfriends },
    { "qzone_btn", "QQ空间", &RZHotWorksShareView::shareqqZone },
    { "code_btn", "二维码", &RZHotWorksShareView::creatQRcode },
};

// Screen-coordinate frames: taller screens (times width / 320), then the 480-point screen.
const CGRect kTall[] = { { { 45, 287 }, { 60, 60 } }, { { 130, 287 }, { 60, 60 } }, { { 215, 287 }, { 60, 60 } },
    { { 45, 367 }, { 60, 60 } }, { { 130, 367 }, { 60, 60 } }, { { 215, 367 }, { 60, 60 } }, { { 140, 453 }, { 40, 40 } } };
// Used unscaled. As in the tall table, entries 0 to 5 belong to the share buttons and entry 6 to
// the close button.
const CGRect kShort[] = { { { 45, 192 }, { 60, 60 } }, { { 130, 192 }, { 60, 60 } }, { { 215, 192 }, { 60, 60 } },
    { { 45, 272 }, { 60, 60 } }, { { 130, 272 }, { 60, 60 } }, { { 215, 272 }, { 60, 60 } }, { { 140, 363 }, { 40, 40 } } };

} // namespace

RZHotWorksShareView::RZHotWorksShareView(CGRect frame)
    : RZLiveBlurView(frame)
{
}

// The views are built after construction because build needs a weak reference to the sheet, which
// can't be had before a shared pointer owns it.
std::shared_ptr<RZHotWorksShareView> RZHotWorksShareView::initWithFrame(CGRect frame)
{
    auto sheet = makeObject<RZHotWorksShareView>(frame);
    sheet->buildBlur();
    sheet->build();
    return sheet;
}

void RZHotWorksShareView::build()
{
    setDynamic(false);
    tintColor = UIColor::colorWithRed(0, 0, 0, 1);
    layer()->setNeedsDisplay();
    setContentMode(UIViewContentModeBottom);
    // The sheet owns its buttons and they own their actions, so a strong reference in an action
    // would form a cycle and keep the sheet alive.
    std::weak_ptr<RZHotWorksShareView> weak = self<RZHotWorksShareView>();
    for (const SheetButton& b : kButtons) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setImage(UIImage::imageNamed(b.image), UIControlStateNormal);
        button->setAccessibilityLabel(std::string(b.label));
        auto action = b.action;
        button->addAction([weak, action](UIControl&) {
            if (auto me = weak.lock())
                ((*me).*action)();
        }, UIControlEventTouchUpInside);
        addSubview(button);
        m_btns.push_back(button);
    }
    weixinSessionBtn = m_btns[0];
    weixinTimelineBtn = m_btns[1];
    weiBoBtn = m_btns[2];
    QQBtn = m_btns[3];
    QQZoneBtn = m_btns[4];
    QRcodeBtn = m_btns[5];

    auto close = UIButton::buttonWithType(UIButtonTypeCustom);
    close->setBackgroundImage(UIImage::imageNamed("closed_btn_normal"), UIControlStateNormal);
    close->setBackgroundImage(UIImage::imageNamed("closed_btn_highlighted"), UIControlStateHighlighted);
    close->setAccessibilityLabel(std::string("关闭"));
    close->addAction([weak](UIControl&) {
        if (auto me = weak.lock())
            me->cancel();
    }, UIControlEventTouchUpInside);
    // Stays hidden until the delayed block in layoutSubviews reveals it, after the share buttons
    // have begun to rise.
    close->setHidden(true);
    addSubview(close);
    cancelBtn = close;
}

void RZHotWorksShareView::layoutSubviews()
{
    RZLiveBlurView::layoutSubviews();
    const CGRect screen = UIScreen::mainScreen()->bounds();
    const bool tall = screen.size.height > 480;
    const CGFloat s = screen.size.width / 320;
    // The tables hold screen positions while the buttons live in the sheet's coordinates, so part
    // of the sheet's own offset is taken off: a sheet at y 20 lifts its buttons by 16.
    const CGFloat lift = 0.8 * frame().origin.y;
    auto place = [&](const std::shared_ptr<UIView>& v, size_t i) {
        CGRect f = tall ? kTall[i] : kShort[i];
        // On a screen 375 wide the factor is about 1.17, so the first button's frame starts near
        // (52.7, 336.3) with sides of about 70.3, before the lift.
        if (tall)
            f = CGRectMake(f.origin.x * s, f.origin.y * s, f.size.width * s, f.size.height * s);
        f.origin.y -= lift;
        v->setFrame(f);
    };
    for (size_t i = 0; i < m_btns.size(); ++i)
        place(m_btns[i], i);
    auto close = cancelBtn.lock();
    if (close)
        place(close, 6);

    std::vector<std::shared_ptr<UIView>> items(m_btns.begin(), m_btns.end());
    // The sheet passes itself as delegate, so animationDidStart is where each button gets its
    // final place.
    UIViewAnimation::riseAnimationWithItems(*this, items, std::static_pointer_cast<CAAnimationDelegate>(self<RZHotWorksShareView>()));
    std::weak_ptr<UIButton> weakClose = close;
    // The weak reference lets the sheet and its close button go away during the 0.4 seconds; the
    // block then does nothing.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(0.4 * NSEC_PER_SEC)), dispatch_get_main_queue(), [weakClose] {
        if (auto c = weakClose.lock()) {
            c->setHidden(false);
            UIViewAnimation::elasticitySamalltoBig(*c);
        }
    });
}

// An animation changes only what is shown, not the layer's own values. Setting the final position
// and opacity as it starts keeps the button in place and visible once the animation is removed.
void RZHotWorksShareView::animationDidStart(CAAnimation& anim)
{
    const Json id = anim.valueForKey("RiseAnimationID");
    // An animation without a whole-number index is ignored, as is an index outside the button list
    // below.
    if (!id.is_number_integer())
        return;
    const auto i = id.get<int64_t>();
    if (i < 0 || size_t(i) >= m_btns.size())
        return;
    const auto& button = m_btns[size_t(i)];
    button->layer()->setPosition(button->center());
    button->layer()->setOpacity(1);
}

// --- Targets ------------------------------------------------------------------------------------

void RZHotWorksShareView::shareWeixinSession()
{
    // Fields that were not set go out as empty strings, here and in the other targets.
    RZShareTargets::sendWeixin(Title.value_or(""), Description.value_or(""), thumbnail, url.value_or(""), WXSceneSession);
}

void RZHotWorksShareView::shareWeixinTimeline()
{
    RZShareTargets::sendWeixin(Title.value_or(""), Description.value_or(""), thumbnail, url.value_or(""), WXSceneTimeline);
}

void RZHotWorksShareView::shareqqfriends()
{
    RZShareTargets::sendQQ(url.value_or(""), Title.value_or(""), Description.value_or(""), thumbnailURL.value_or(""), 5);
}

void RZHotWorksShareView::shareqqZone()
{
    RZShareTargets::sendQQ(url.value_or(""), Title.value_or(""), Description.value_or(""), thumbnailURL.value_or(""), 7);
}

std::string RZHotWorksShareView::weiboText() const { return RZShareTargets::weiboText(Title.value_or(""), url.value_or("")); }

void RZHotWorksShareView::weiBo()
{
    if (WeiboSDK::isWeiboAppInstalled())
        weiboAppShare();
    else
        setupWebView();
}

void RZHotWorksShareView::weiboAppShare() { RZShareTargets::sendWeiboApp(weiboText(), thumbnail); }

void RZHotWorksShareView::creatQRcode()
{
    // The code view goes into the parent, not the sheet, so it can cover the whole area. It is
    // created on the first tap and reused later, when only the code is shown anew.
    auto host = superview();
    if (!host)
        return;
    if (!qrshowView) {
        qrshowView = RZQRCodeShowView::init();
        qrshowView->setFrame(host->bounds());
        qrshowView->setBackgroundColor(UIColor::blackColor());
        host->addSubview(qrshowView);
    }
    qrshowView->showCodeFor(url.value_or(""));
}

void RZHotWorksShareView::cancel()
{
    setHidden(true);
    // Leaving the parent may drop the last owner, and cancelBlock is still read after that, so
    // this reference keeps the sheet alive to the end of the method.
    auto keep = self<RZHotWorksShareView>();
    removeFromSuperview();
    if (cancelBlock)
        cancelBlock();
}

// --- Weibo web route ------------------------------------------------------------------------------

void RZHotWorksShareView::setupWebView()
{
    // A stored token that still holds skips the sign-in.
    if (auto token = RZShareTargets::usableStoredWeiboToken()) {
        // The token is passed along explicitly, which tells weiBoShare to ignore dict and to drop
        // the stored token if Weibo refuses it.
        weiBoShare(token);
        return;
    }
    auto app = UIApplication::sharedApplication();
    auto key = app ? app->keyWindow() : nullptr;
    if (!key)
        return;
    openWeiboPage(self<RZHotWorksShareView>(), key, RZWeiboSignInPage::Style::Sheet);
}

void RZHotWorksShareView::loadDataFor(const std::shared_ptr<UIWebView>& web) { loadWeiboPage(web); }

void RZHotWorksShareView::addaccesscode(const std::string& code) { exchangeWeiboCode(code); }

void RZHotWorksShareView::weiboSignedIn(const Json& answer)
{
    // Must be stored before closing, because weiBoShare reads the token from dict when the closing
    // block runs.
    dict = answer;
    closeSignIn(true);
}

// Both ways out of the sign-in end here: a completed one passes true and posts from the closing
// block, a cancelled one passes false and just closes.
void RZHotWorksShareView::closeSignIn(bool thenShare)
{
    std::weak_ptr<RZHotWorksShareView> weak = self<RZHotWorksShareView>();
    closeWeiboPage(self<RZHotWorksShareView>(), [weak, thenShare] {
        if (auto me = weak.lock(); me && thenShare)
            me->weiBoShare();
    }, true);
}

void RZHotWorksShareView::cancelWeibo() { closeSignIn(false); }

void RZHotWorksShareView::weiBoShare(const std::optional<std::string>& storedToken)
{
    RZHUDToast::showMessage(std::string("努力分享中..."));
    Json fields = Json::object();
    // True when the token comes from a sign-in on this sheet; only then is there a fresh answer to
    // archive after the post.
    const bool signedInNow = !storedToken && dict.is_object();
    if (storedToken)
        fields["access_token"] = *storedToken;
    else if (dict.is_object() && dict.contains("access_token"))
        fields["access_token"] = dict["access_token"];
    fields["status"] = weiboText();
    std::weak_ptr<RZHotWorksShareView> weak = self<RZHotWorksShareView>();
    // Copied into a plain flag because storedToken is a reference that may be gone by the time the
    // answer arrives.
    const bool usedStored = storedToken.has_value();
    RZNetWorkTool::postImage(thumbnail, RZShareTargets::weiboUploadURL(), fields,
        [weak, signedInNow, usedStored](const Json& answer) {
            RZHUDToast::hideHUD();
            if (!RZShareTargets::isWeiboPostAccepted(answer)) {
                // A stored token Weibo refuses is dropped, so the next share signs in again.
                if (usedStored)
                    RZShareTargets::forgetStoredWeiboToken();
                RZHUDToast::showError(std::string("出错啦!"));
                return;
            }
            // The sign-in answer is archived only once Weibo has accepted a post made with it. If
            // the sheet is gone by then, nothing is archived, but the success message still
            // appears.
            if (auto me = weak.lock(); me && signedInNow)
                WBAccent::accentWithDictionary(me->dict);
            RZHUDToast::showLoadMessage(std::string("分享成功"), std::nullopt, RZLastWindow::lastWindow());
        },
        [usedStored](const RZFailure& failure) {
            RZHUDToast::hideHUD();
            // Refused (an answer from Weibo), not merely unreachable: the stored token is no good.
            const int64_t status = failure.error ? JSON::integerOr(failure.error->userInfo, "statusCode", 0) : 0;
            // A 401 drops the stored token; a 503, or the 0 used when no status is known, keeps it
            // for the next try.
            if (usedStored && status >= 400 && status < 500)
                RZShareTargets::forgetStoredWeiboToken();
            RZHUDToast::showError(std::string("出错啦!"));
        });
}
