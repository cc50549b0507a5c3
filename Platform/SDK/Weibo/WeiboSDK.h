#pragma once
// Stand-in for Weibo's app interface: registering the app key, asking whether the Weibo app is
// installed, sending an authorization request or a text-with-picture share through it, and turning
// the link the Weibo app opens to come back into a response for the delegate. Requests are recorded;
// tests play the Weibo app's side with authorizationAnswerURL / shareAnswerURL.
//
// Also the check of the web sign-in road (no Weibo app): Weibo's page sends the browser to the
// registered redirect address with "code" in its query; authorizationCodeFromRedirect accepts only
// that address.
#include <Foundation/Json.h>
#include <Foundation/NSObject.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class WBBaseRequest : public NSObject {
public:
    Json userInfo;

protected:
    WBBaseRequest() = default;
};

class WBAuthorizeRequest : public WBBaseRequest {
public:
    static std::shared_ptr<WBAuthorizeRequest> request() { return makeObject<WBAuthorizeRequest>(); }
    std::string redirectURI;
    std::string scope;

protected:
    WBAuthorizeRequest() = default;
};

class WBImageObject : public NSObject {
public:
    static std::shared_ptr<WBImageObject> object() { return makeObject<WBImageObject>(); }
    std::string imageData;

protected:
    WBImageObject() = default;
};

class WBMessageObject : public NSObject {
public:
    static std::shared_ptr<WBMessageObject> message() { return makeObject<WBMessageObject>(); }
    std::string text;
    std::shared_ptr<WBImageObject> imageObject;

protected:
    WBMessageObject() = default;
};

class WBSendMessageToWeiboRequest : public WBBaseRequest {
public:
    static std::shared_ptr<WBSendMessageToWeiboRequest> requestWithMessage(const std::shared_ptr<WBMessageObject>& message)
    {
        auto r = makeObject<WBSendMessageToWeiboRequest>();
        r->message = message;
        return r;
    }
    std::shared_ptr<WBMessageObject> message;

protected:
    WBSendMessageToWeiboRequest() = default;
};

enum WeiboSDKResponseStatusCode {
    WeiboSDKResponseStatusCodeSuccess = 0,
    WeiboSDKResponseStatusCodeUserCancel = -1,
    WeiboSDKResponseStatusCodeSentFail = -2,
    WeiboSDKResponseStatusCodeAuthDeny = -3,
};

class WBBaseResponse : public NSObject {
public:
    int statusCode = WeiboSDKResponseStatusCodeSuccess;
    Json userInfo = Json::object();

protected:
    WBBaseResponse() = default;
};

class WBAuthorizeResponse : public WBBaseResponse {
public:
    static std::shared_ptr<WBAuthorizeResponse> create() { return makeObject<WBAuthorizeResponse>(); }
    std::string userID;
    std::string accessToken;
    std::string expiresIn;
    std::string remindIn;

protected:
    WBAuthorizeResponse() = default;
};

class WBSendMessageToWeiboResponse : public WBBaseResponse {
public:
    static std::shared_ptr<WBSendMessageToWeiboResponse> create() { return makeObject<WBSendMessageToWeiboResponse>(); }

protected:
    WBSendMessageToWeiboResponse() = default;
};

class WeiboSDKDelegate {
public:
    virtual ~WeiboSDKDelegate() = default;
    virtual void didReceiveWeiboResponse(const std::shared_ptr<WBBaseResponse>& response) {}
};

class WeiboSDK {
public:
    static bool registerApp(const std::string& appKey);
    static const std::string& registeredAppKey();
    static bool isWeiboAppInstalled();
    // Hands a request to the Weibo app; false when it is not installed or no key is registered.
    static bool sendRequest(const std::shared_ptr<WBBaseRequest>& request);
    // Reads a link the Weibo app opened ("wb<appkey>://response?..."); false for anything else.
    static bool handleOpenURL(const std::string& url, WeiboSDKDelegate* delegate);

    // The web sign-in road: the authorization code of a page address, only when the address is the
    // registered redirect address itself (same scheme, host, port and path) and its query holds a
    // non-empty "code". Any other address, even one holding "code=", gives nullopt.
    static std::optional<std::string> authorizationCodeFromRedirect(const std::string& url, const std::string& redirectURI);

    // --- The stand-in's side ---
    static void setInstalled(bool installed);
    static const std::vector<std::shared_ptr<WBBaseRequest>>& sentRequests();
    static std::string authorizationAnswerURL(const std::string& uid, const std::string& accessToken, const std::string& expiresIn = "157679999", int statusCode = WeiboSDKResponseStatusCodeSuccess);
    static std::string shareAnswerURL(int statusCode = WeiboSDKResponseStatusCodeSuccess);
    static void reset();
};
