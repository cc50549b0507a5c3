/*
 * Plays QQ's side of sharing in memory. One process-wide State holds the app id, the installed
 * flag and the recorded requests. A send succeeds only after QQSignIn has registered an app id and
 * setInstalled(true) was called, and handleOpenURL accepts only links built from that same id.
 */
#include <SDK/QQ/QQApiInterface.h>

#include <Foundation/NSURL.h>

namespace {

struct State {
    std::string appId;
    bool installed = false;
    std::vector<QQApiInterface::Sent> sent;
};

State& state()
{
    static State s;
    return s;
}

QQApiSendResult send(QQApiInterface::Target target, const std::shared_ptr<SendMessageToQQReq>& req)
{
    // The checks run in a fixed order, so a request without a message reports MessageContentNull
    // even when no app id is registered.
    if (!req || !req->message)
        return QQApiSendResult::MessageContentNull;
    if (state().appId.empty())
        return QQApiSendResult::AppNotRegistered;
    if (!state().installed)
        return QQApiSendResult::QQNotInstalled;
    // Keeps the shared pointer, so later changes to the request show in the record.
    state().sent.push_back({ target, req });
    return QQApiSendResult::Success;
}

} // namespace

std::shared_ptr<QQSignIn> QQSignIn::initWithAppId(const std::string& appId)
{
    // A later sign-in object replaces the id for the whole process.
    state().appId = appId;
    return makeObject<QQSignIn>(appId);
}

bool QQApiInterface::isQQInstalled() { return state().installed; }

QQApiSendResult QQApiInterface::sendReq(const std::shared_ptr<SendMessageToQQReq>& req) { return send(Target::Chat, req); }

QQApiSendResult QQApiInterface::SendReqToQZone(const std::shared_ptr<SendMessageToQQReq>& req) { return send(Target::QZone, req); }

bool QQApiInterface::handleOpenURL(const std::string& url, QQApiInterfaceDelegate* delegate)
{
    if (state().appId.empty())
        return false;
    const std::string prefix = "tencent" + state().appId + "://response";
    if (url.compare(0, prefix.size(), prefix) != 0)
        return false;
    std::string rest = url.substr(prefix.size());
    // Only the bare link or a query may follow: "://response" and "://response?result=0" pass,
    // "://responses" does not.
    if (!rest.empty() && rest[0] != '?')
        return false;
    // result starts as "0", so a link without a result key reads as success.
    auto resp = QQBaseResp::create();
    if (!rest.empty())
        for (const auto& [k, v] : NSURLQuery::parse(rest.substr(1))) {
            if (k == "result")
                resp->result = v;
            else if (k == "error_description")
                resp->errorDescription = v;
        }
    if (delegate)
        delegate->onResp(resp);
    // A recognised link counts as handled even with no delegate.
    return true;
}

void QQApiInterface::setInstalled(bool installed) { state().installed = installed; }

const std::vector<QQApiInterface::Sent>& QQApiInterface::sentRequests() { return state().sent; }

std::string QQApiInterface::registeredAppId() { return state().appId; }

std::string QQApiInterface::shareAnswerURL(const std::string& result)
{
    return "tencent" + state().appId + "://response?result=" + NSURLQuery::percentEscape(result);
}

// Also empties the list behind any reference from sentRequests.
void QQApiInterface::reset() { state() = State {}; }
