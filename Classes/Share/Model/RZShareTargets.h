#pragma once
// What the share page and the share sheet hand to the outside services, made one way for both:
// the WeChat web-page message, the QQ news item, the Weibo text, the Weibo web sign-in's addresses
// and form, and the stored Weibo token as far as it may still be used.
#include <Foundation/Json.h>

#include <memory>
#include <optional>
#include <string>

class UIImage;

namespace RZShareTargets {

// WeChat refuses a whole message whose thumbnail is above 32 KB.
inline constexpr size_t weixinThumbLimit = 32 * 1024;
bool fitsWeixinThumb(size_t jpegBytes);
// The thumbnail's JPEG: quality 0.9, or 0.3 when that is above the limit; still too large, the
// picture is scaled down until its JPEG fits. nullopt without a picture or when nothing fits.
std::optional<std::string> weixinThumbData(const std::shared_ptr<UIImage>& thumbnail);

// A WeChat web-page message through the app delegate (which shows its alert when WeChat is
// missing). `thumbnail` goes as weixinThumbData makes it; nullptr sends the message without one.
void sendWeixin(const std::string& title, const std::string& description, const std::shared_ptr<UIImage>& thumbnail,
    const std::string& webpageUrl, int scene);
// A QQ news item (kind 5 a QQ chat, 7 QZone) through the app delegate.
void sendQQ(const std::string& url, const std::string& title, const std::string& description, const std::string& previewImageURL, long kind);
// Through the Weibo app: the text and the cover as JPEG at quality 0.5.
void sendWeiboApp(const std::string& text, const std::shared_ptr<UIImage>& cover);

// "<title> 点击链接播放超酷H5大片>> <address>  (通过 #Folio# 制作) @热门Folio".
std::string weiboText(const std::string& title, const std::string& address);
// Weibo's sign-in page for this app.
std::string weiboAuthorizeURL();
// The token request's address and form fields (the client secret among them: never log them).
std::string weiboTokenURL();
Json weiboTokenFields(const std::string& code);
std::string weiboUploadURL();
// True for a token answer that carries a token.
bool isWeiboTokenAnswer(const Json& answer);
// True for an upload answer Weibo accepted (a dictionary without "error_code").
bool isWeiboPostAccepted(const Json& answer);

// The stored token, when there is one that has not run out.
std::optional<std::string> usableStoredWeiboToken();
// Deletes the stored token (Weibo refused it).
void forgetStoredWeiboToken();

} // namespace RZShareTargets
