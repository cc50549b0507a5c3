#pragma once
// Stand-in for WeChat's app interface: registering the app id, asking whether WeChat is installed,
// sending an authorization request or a web-page share, and turning the link WeChat opens to come back
// into an answer for the delegate. There is no WeChat on this platform: the stand-in records every
// request, and tests (or the desktop host) play WeChat's side by building the link it would open
// (authorizationAnswerURL, shareAnswerURL) and opening it in the app.
#include <Foundation/Json.h>
#include <Foundation/NSObject.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A web page carried by a media message.
class WXWebpageObject : public NSObject {
public:
    static std::shared_ptr<WXWebpageObject> object() { return makeObject<WXWebpageObject>(); }
    std::string webpageUrl;

protected:
    WXWebpageObject() = default;
};

class WXMediaMessage : public NSObject {
public:
    static std::shared_ptr<WXMediaMessage> message() { return makeObject<WXMediaMessage>(); }
    std::string title;
    std::string description;
    // JPEG bytes of the thumbnail (WeChat refuses more than 32 KB).
    std::string thumbData;
    void setThumbData(std::string jpeg) { thumbData = std::move(jpeg); }
    std::shared_ptr<WXWebpageObject> mediaObject;

protected:
    WXMediaMessage() = default;
};

enum WXScene { WXSceneSession = 0, WXSceneTimeline = 1 };

class BaseReq : public NSObject {
protected:
    BaseReq() = default;
};

class SendMessageToWXReq : public BaseReq {
public:
    static std::shared_ptr<SendMessageToWXReq> create() { return makeObject<SendMessageToWXReq>(); }
    bool bText = false;
    std::string text;
    std::shared_ptr<WXMediaMessage> message;
    int scene = WXSceneSession;

protected:
    SendMessageToWXReq() = default;
};

class SendAuthReq : public BaseReq {
public:
    static std::shared_ptr<SendAuthReq> create() { return makeObject<SendAuthReq>(); }
    std::string scope;
    std::string state;

protected:
    SendAuthReq() = default;
};

// Answer codes WeChat sends back.
enum WXErrCode { WXSuccess = 0, WXErrCodeCommon = -1, WXErrCodeUserCancel = -2, WXErrCodeSentFail = -3, WXErrCodeAuthDeny = -4 };

class BaseResp : public NSObject {
public:
    int errCode = WXSuccess;
    std::string errStr;

protected:
    BaseResp() = default;
};

class SendAuthResp : public BaseResp {
public:
    static std::shared_ptr<SendAuthResp> create() { return makeObject<SendAuthResp>(); }
    std::optional<std::string> code;
    std::string state;

protected:
    SendAuthResp() = default;
};

class SendMessageToWXResp : public BaseResp {
public:
    static std::shared_ptr<SendMessageToWXResp> create() { return makeObject<SendMessageToWXResp>(); }

protected:
    SendMessageToWXResp() = default;
};

class WXApiDelegate {
public:
    virtual ~WXApiDelegate() = default;
    virtual void onResp(const std::shared_ptr<BaseResp>& resp) {}
};

class WXApi {
public:
    // Remembers the app id; the answer links are "wx<appid>://...". False for an empty id.
    static bool registerApp(const std::string& appid);
    static const std::string& registeredAppId();
    static bool isWXAppInstalled();
    // Where the user gets WeChat.
    static std::string getWXAppInstallUrl();

    // Hands a request to WeChat. False when WeChat is not installed or no app id is registered.
    static bool sendReq(const std::shared_ptr<BaseReq>& req);

    // Reads a link WeChat opened in the app and tells `delegate` the answer. False (and no call) for
    // a link that is not WeChat's answer to this app: another scheme than "wx" + the registered id,
    // or an unknown form.
    static bool handleOpenURL(const std::string& url, WXApiDelegate* delegate);

    // --- The stand-in's side ---
    struct SentRequest {
        std::shared_ptr<SendAuthReq> auth;            // one of the two is set
        std::shared_ptr<SendMessageToWXReq> message;
    };
    static void setInstalled(bool installed);
    static const std::vector<SentRequest>& sentRequests();
    // Messages WeChat refused (a thumbnail above 32 KB): not sent, sendReq answered false.
    static const std::vector<SentRequest>& refusedRequests();
    // The link WeChat opens after an authorization: granted with `code`, or refused with `errCode`.
    static std::string authorizationAnswerURL(const std::optional<std::string>& code, const std::string& state, int errCode = WXSuccess);
    // The link WeChat opens after a share.
    static std::string shareAnswerURL(int errCode = WXSuccess);
    // Back to nothing registered, not installed, nothing sent.
    static void reset();
};
