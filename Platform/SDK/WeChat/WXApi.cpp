/*
 * Plays both directions of the exchange with WeChat over one process-wide state. Outgoing requests
 * are checked and filed as sent or refused; incoming links are split into scheme, host and query,
 * and the host selects the kind of answer given to the delegate. The link builders write the same
 * form that handleOpenURL reads. An app id must be registered before sending or handling links,
 * and sending also needs the installed flag.
 */
#include <SDK/WeChat/WXApi.h>

#include <Foundation/NSURL.h>


namespace {

// In bytes, 32768; a thumbnail of exactly that size still passes.
constexpr size_t kThumbLimit = 32 * 1024;

struct State {
    std::string appid;
    bool installed = false;
    std::vector<WXApi::SentRequest> sent;
    std::vector<WXApi::SentRequest> refused;
};

State& state()
{
    static State s;
    return s;
}

// "scheme://host?query" split without judging the rest; the answer links are always of this form.
struct LinkParts {
    std::string scheme, host;
    std::vector<std::pair<std::string, std::string>> query;
};

std::optional<LinkParts> splitLink(const std::string& url)
{
    auto sep = url.find("://");
    if (sep == std::string::npos || sep == 0)
        return std::nullopt;
    LinkParts parts;
    parts.scheme = url.substr(0, sep);
    std::string rest = url.substr(sep + 3);
    auto q = rest.find('?');
    // Without a '?' the position is npos and substr takes everything. A path is not cut off, so
    // "oauth/" stays as it is and does not match "oauth" later.
    parts.host = rest.substr(0, q);
    if (q != std::string::npos)
        parts.query = NSURLQuery::parse(rest.substr(q + 1));
    return parts;
}

// The first pair with the key wins when a key is repeated.
std::optional<std::string> item(const LinkParts& parts, const std::string& key)
{
    for (const auto& [k, v] : parts.query)
        if (k == key)
            return v;
    return std::nullopt;
}

int intItem(const LinkParts& parts, const std::string& key, int fallback)
{
    auto v = item(parts, key);
    if (!v || v->empty())
        return fallback;
    // stoi throws on text without a leading number and on values beyond int, and both give the
    // fallback. It stops at the first non-digit, so "-2x" reads as -2.
    try {
        return std::stoi(*v);
    } catch (...) {
        return fallback;
    }
}

} // namespace

bool WXApi::registerApp(const std::string& appid)
{
    // A refused empty id leaves the one registered earlier in place.
    if (appid.empty())
        return false;
    state().appid = appid;
    return true;
}

const std::string& WXApi::registeredAppId() { return state().appid; }

bool WXApi::isWXAppInstalled() { return state().installed; }

std::string WXApi::getWXAppInstallUrl() { return "https://weixin.qq.com/"; }

bool WXApi::sendReq(const std::shared_ptr<BaseReq>& req)
{
    if (!req || !state().installed || state().appid.empty())
        return false;
    SentRequest record;
    // The casts find out the kind of request, leaving the other pointer null. A request of neither
    // kind is turned away without a record.
    record.auth = std::dynamic_pointer_cast<SendAuthReq>(req);
    record.message = std::dynamic_pointer_cast<SendMessageToWXReq>(req);
    if (!record.auth && !record.message)
        return false;
    // WeChat refuses the whole message when its thumbnail is above 32 KB.
    if (record.message && record.message->message && record.message->message->thumbData.size() > kThumbLimit) {
        state().refused.push_back(std::move(record));
        return false;
    }
    // The record shares the request object with the caller, so later changes to the request show
    // up in it.
    state().sent.push_back(std::move(record));
    return true;
}

bool WXApi::handleOpenURL(const std::string& url, WXApiDelegate* delegate)
{
    auto parts = splitLink(url);
    // The registered id is compared as the complete scheme, with no prefix added and with case
    // counting.
    if (!parts || state().appid.empty() || parts->scheme != state().appid)
        return false;
    std::shared_ptr<BaseResp> resp;
    if (parts->host == "oauth") {
        auto auth = SendAuthResp::create();
        // A link without a readable errCode counts as success at first; for an authorization the
        // code check below can still overturn that.
        auth->errCode = intItem(*parts, "errCode", WXSuccess);
        auth->state = item(*parts, "state").value_or("");
        auth->code = item(*parts, "code");
        if (auth->errCode == WXSuccess && (!auth->code || auth->code->empty()))
            auth->errCode = WXErrCodeAuthDeny; // a grant without a code is no grant
        resp = auth;
    } else if (parts->host == "share") {
        auto share = SendMessageToWXResp::create();
        share->errCode = intItem(*parts, "errCode", WXSuccess);
        resp = share;
    } else {
        return false;
    }
    // The link counts as handled even without a delegate, so the result is true either way.
    if (delegate)
        delegate->onResp(resp);
    return true;
}

void WXApi::setInstalled(bool installed) { state().installed = installed; }

const std::vector<WXApi::SentRequest>& WXApi::sentRequests() { return state().sent; }

std::string WXApi::authorizationAnswerURL(const std::optional<std::string>& code, const std::string& st, int errCode)
{
    std::vector<std::pair<std::string, std::string>> items;
    // A missing code is left out of the link altogether. With the default errCode of 0,
    // handleOpenURL then reports the answer as a denial.
    if (code)
        items.emplace_back("code", *code);
    items.emplace_back("state", st);
    items.emplace_back("errCode", std::to_string(errCode));
    return state().appid + "://oauth?" + NSURLQuery::build(items);
}

std::string WXApi::shareAnswerURL(int errCode)
{
    return state().appid + "://share?errCode=" + std::to_string(errCode);
}

const std::vector<WXApi::SentRequest>& WXApi::refusedRequests() { return state().refused; }

void WXApi::reset() { state() = State {}; }
