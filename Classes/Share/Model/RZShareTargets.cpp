/*
 * Builds the messages and requests that go to the outside services and judges the answers that
 * come back. These functions hold no state between calls. App messages leave from here through the
 * app delegate or the Weibo SDK, while for the Weibo web route the caller gets addresses, form
 * fields and checks and makes the network calls itself. The stored Weibo token is read and deleted
 * here, but not written.
 */
#include <Share/Model/RZShareTargets.h>

#include <Foundation/NSDate.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/NSURL.h>
#include <Main/Category/UIImage+Category.h>
#include <Main/Other/RZAppDelegate.h>
#include <Main/Other/RZAppKeys.h>
#include <Main/Tools/WBAccent.h>
#include <SDK/QQ/QQApiInterface.h>
#include <SDK/WeChat/WXApi.h>
#include <SDK/Weibo/WeiboSDK.h>
#include <UIKit/UIImage.h>

#include <cmath>

namespace RZShareTargets {

bool fitsWeixinThumb(size_t jpegBytes) { return jpegBytes <= weixinThumbLimit; }

// The steps run from least to most loss: quality first, then size, so a picture keeps its full
// dimensions if compression alone brings it under the limit.
std::optional<std::string> weixinThumbData(const std::shared_ptr<UIImage>& thumbnail)
{
    if (!thumbnail)
        return std::nullopt;
    auto jpeg = UIImageJPEGRepresentation(thumbnail, 0.9);
    if (jpeg && fitsWeixinThumb(jpeg->size()))
        return jpeg;
    jpeg = UIImageJPEGRepresentation(thumbnail, 0.3);
    if (jpeg && fitsWeixinThumb(jpeg->size()))
        return jpeg;
    CGSize size = thumbnail->size();
    auto picture = thumbnail;
    // Each step keeps 70 % of each side; a picture below 16 points a side is no thumbnail.
    while (size.width >= 16 && size.height >= 16) {
        // The size is tested before it shrinks, so a 100 by 133 picture is tried at 70 by 93, 49
        // by 65, 34 by 45, 23 by 31, 16 by 21 and last at 11 by 14.
        size = CGSizeMake(std::floor(size.width * 0.7), std::floor(size.height * 0.7));
        // Scales from the original each time, not from the previous step, so resampling losses
        // don't add up.
        picture = UIImageCategory::scaledToSize(*thumbnail, size);
        if (!picture)
            break;
        jpeg = UIImageJPEGRepresentation(picture, 0.3);
        if (jpeg && fitsWeixinThumb(jpeg->size()))
            return jpeg;
    }
    return std::nullopt;
}

void sendWeixin(const std::string& title, const std::string& description, const std::shared_ptr<UIImage>& thumbnail,
    const std::string& webpageUrl, int scene)
{
    auto media = WXMediaMessage::message();
    media->title = title;
    media->description = description;
    if (auto thumb = weixinThumbData(thumbnail))
        media->setThumbData(*thumb);
    auto page = WXWebpageObject::object();
    page->webpageUrl = webpageUrl;
    media->mediaObject = page;
    auto req = SendMessageToWXReq::create();
    // Marks the request as carrying a media message and not plain text.
    req->bText = false;
    req->message = media;
    req->scene = scene;
    if (auto app = RZAppDelegate::shared())
        app->sendMessageWith(req);
}

void sendQQ(const std::string& url, const std::string& title, const std::string& description, const std::string& previewImageURL, long kind)
{
    auto news = QQApiNewsObject::objectWithURL(url, title, description, previewImageURL);
    if (auto app = RZAppDelegate::shared())
        app->tencentShareWith(SendMessageToQQReq::reqWithContent(news), kind);
}

void sendWeiboApp(const std::string& text, const std::shared_ptr<UIImage>& cover)
{
    auto message = WBMessageObject::message();
    message->text = text;
    auto image = WBImageObject::object();
    // A cover that yields no JPEG leaves empty image data in the message; the text is still sent.
    image->imageData = UIImageJPEGRepresentation(cover, 0.5).value_or("");
    message->imageObject = image;
    WeiboSDK::sendRequest(WBSendMessageToWeiboRequest::requestWithMessage(message));
}

std::string weiboText(const std::string& title, const std::string& address)
{
    return title + " " + "点击链接播放超酷H5大片>>" + " " + address + " " + " (通过 #Folio# 制作) @热门Folio";
}

std::string weiboAuthorizeURL()
{
    // Escaped because the redirect address holds characters such as ":" and "/" that would not
    // survive as a query value. The token request must name the same redirect address.
    return RZAppKeys::weiboAPIBase() + "/oauth2/authorize?client_id=" + NSURLQuery::percentEscape(RZAppKeys::weiboAppKey())
        + "&redirect_uri=" + NSURLQuery::percentEscape(RZAppKeys::weiboRedirectURI());
}

std::string weiboTokenURL() { return RZAppKeys::weiboAPIBase() + "/oauth2/access_token"; }

Json weiboTokenFields(const std::string& code)
{
    Json fields = Json::object();
    fields["client_id"] = RZAppKeys::weiboAppKey();
    fields["client_secret"] = RZAppKeys::weiboAppSecret();
    fields["grant_type"] = "authorization_code";
    fields["code"] = code;
    fields["redirect_uri"] = RZAppKeys::weiboRedirectURI();
    return fields;
}

std::string weiboUploadURL() { return RZAppKeys::weiboAPIBase() + "/2/statuses/upload.json"; }

bool isWeiboTokenAnswer(const Json& answer)
{
    // The tests run left to right, so the text is read only once the field is known to exist and
    // to be a string.
    return answer.is_object() && answer.contains("access_token") && answer["access_token"].is_string()
        && !answer["access_token"].get<std::string>().empty();
}

bool isWeiboPostAccepted(const Json& answer) { return answer.is_object() && !answer.contains("error_code"); }

std::optional<std::string> usableStoredWeiboToken()
{
    auto stored = WBAccent::accent();
    if (!stored || !stored->access_token || stored->access_token->empty())
        return std::nullopt;
    // A token without an expiry time counts as usable; one that runs out at this very moment gives
    // 0 and is refused.
    if (stored->expires_time && stored->expires_time->timeIntervalSinceDate(NSDate::date()) <= 0)
        return std::nullopt;
    return stored->access_token;
}

void forgetStoredWeiboToken() { NSFileManager::defaultManager()->removeItemAtPath(WBAccent::archivePath()); }

} // namespace RZShareTargets
