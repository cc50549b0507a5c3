#pragma once
// Stand-in for QQ's open interface: whether QQ is installed, sharing a news item (a link with a title,
// a description and a preview picture address) to a QQ chat or to QZone, the sign-in object the app
// makes at launch, and reading the link QQ opens to come back. Every request is recorded; tests play
// QQ's side with shareAnswerURL.
#include <Foundation/NSObject.h>

#include <memory>
#include <string>
#include <vector>

class QQApiObject : public NSObject {
protected:
    QQApiObject() = default;
};

class QQApiNewsObject : public QQApiObject {
public:
    static std::shared_ptr<QQApiNewsObject> objectWithURL(const std::string& url, const std::string& title, const std::string& description, const std::string& previewImageURL)
    {
        auto o = makeObject<QQApiNewsObject>();
        o->url = url;
        o->title = title;
        o->description = description;
        o->previewImageURL = previewImageURL;
        return o;
    }
    std::string url, title, description, previewImageURL;

protected:
    QQApiNewsObject() = default;
};

class SendMessageToQQReq : public NSObject {
public:
    static std::shared_ptr<SendMessageToQQReq> reqWithContent(const std::shared_ptr<QQApiObject>& message)
    {
        auto r = makeObject<SendMessageToQQReq>();
        r->message = message;
        return r;
    }
    std::shared_ptr<QQApiObject> message;

protected:
    SendMessageToQQReq() = default;
};

// What a send reports.
enum class QQApiSendResult { Success = 0, QQNotInstalled, MessageContentNull, AppNotRegistered };

class QQBaseResp : public NSObject {
public:
    static std::shared_ptr<QQBaseResp> create() { return makeObject<QQBaseResp>(); }
    std::string result = "0";   // "0" success, "-4" cancelled
    std::string errorDescription;

protected:
    QQBaseResp() = default;
};

class QQApiInterfaceDelegate {
public:
    virtual ~QQApiInterfaceDelegate() = default;
    virtual void onResp(const std::shared_ptr<QQBaseResp>& resp) {}
};

// The QQ sign-in object; making it registers the app id, so the shares above can be sent.
class QQSignIn : public NSObject {
public:
    static std::shared_ptr<QQSignIn> initWithAppId(const std::string& appId);
    const std::string& appId() const { return m_appId; }

protected:
    explicit QQSignIn(std::string appId) : m_appId(std::move(appId)) {}

private:
    std::string m_appId;
};

class QQApiInterface {
public:
    static bool isQQInstalled();
    // To a QQ chat / to QZone.
    static QQApiSendResult sendReq(const std::shared_ptr<SendMessageToQQReq>& req);
    static QQApiSendResult SendReqToQZone(const std::shared_ptr<SendMessageToQQReq>& req);
    // Reads a link QQ opened ("tencent<appid>://response?..."); false for anything else.
    static bool handleOpenURL(const std::string& url, QQApiInterfaceDelegate* delegate);

    // --- The stand-in's side ---
    enum class Target { Chat, QZone };
    struct Sent {
        Target target;
        std::shared_ptr<SendMessageToQQReq> request;
    };
    static void setInstalled(bool installed);
    static const std::vector<Sent>& sentRequests();
    static std::string registeredAppId();
    static std::string shareAnswerURL(const std::string& result = "0");
    static void reset();
};
