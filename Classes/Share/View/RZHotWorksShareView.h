#pragma once
// The share sheet of a published work being looked at: a blurred sheet over the lower part of its
// host's view with WeChat, moments, Weibo, QQ, QZone and QR code buttons that rise into place, and
// a close button. It runs the targets itself from the share data its host gives it.
//
// Host contract: the sheet's frame is (0, H - H f, W, H f) of the host's view (f 0.6 on a 480-point
// screen, else 0.4); the host switches the blur's continuous updating on while the sheet shows.
#include <Main/View/RZLiveBlurView.h>
#include <QuartzCore/CAAnimation.h>
#include <Share/View/RZWeiboSignInPage.h>
#include <UIKit/UIWebView.h>

#include <Foundation/Json.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class RZQRCodeShowView;
class UIButton;
class UIImage;

class RZHotWorksShareView : public RZLiveBlurView, public CAAnimationDelegate, public RZWeiboSignInOwner {
public:
    static std::shared_ptr<RZHotWorksShareView> initWithFrame(CGRect frame);

    // The share data (the setters only store).
    std::optional<std::string> Title;
    std::optional<std::string> Description;
    std::shared_ptr<UIImage> thumbnail;
    std::optional<std::string> url;
    std::optional<std::string> thumbnailURL;
    std::optional<std::string> Guid;
    std::function<void()> cancelBlock;

    std::weak_ptr<UIButton> weixinSessionBtn, weixinTimelineBtn, weiBoBtn, QQBtn, QQZoneBtn, QRcodeBtn, cancelBtn;
    // The six target buttons, in the order they stand.
    const std::vector<std::shared_ptr<UIButton>>& btns() const { return m_btns; }
    std::shared_ptr<RZQRCodeShowView> qrshowView;

    // Weibo web sign-in state.
    Json dict;

    void shareWeixinSession();
    void shareWeixinTimeline();
    void weiBo();
    void shareqqfriends();
    void shareqqZone();
    void creatQRcode();
    void cancel();

    void weiboAppShare();
    void setupWebView();
    void loadDataFor(const std::shared_ptr<UIWebView>& webView);
    void addaccesscode(const std::string& code);
    // Posts with the token of the last sign-in, or with `storedToken` when the sign-in was skipped.
    void weiBoShare(const std::optional<std::string>& storedToken = std::nullopt);
    void cancelWeibo() override;
    void weiboSignedIn(const Json& answer) override;
    std::string weiboText() const;

    void layoutSubviews() override;
    void animationDidStart(CAAnimation& anim) override;

protected:
    explicit RZHotWorksShareView(CGRect frame);
    void build();
    void closeSignIn(bool thenShare);

private:
    std::vector<std::shared_ptr<UIButton>> m_btns;
    uint64_t m_layoutPass = 0;
};
