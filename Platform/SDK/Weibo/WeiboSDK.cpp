/*
 * Records requests to Weibo and turns links coming back into responses for a delegate, all over
 * one process-wide state. handleOpenURL accepts links under the scheme made from the registered
 * key, reads their type and status, and builds the matching response; the two link builders
 * produce that form. A separate path takes an authorization code from a web redirect by comparing
 * addresses piece by piece, and uses none of the shared state.
 */
#include <SDK/Weibo/WeiboSDK.h>

#include <Foundation/NSURL.h>

namespace {

struct State {
    std::string appKey;
    bool installed = false;
    std::vector<std::shared_ptr<WBBaseRequest>> sent;
};

State& state()
{
    static State s;
    return s;
}

std::string lower(std::string s)
{
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 can be where char is signed.
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

int portOf(const NSURL& url)
{
    if (url.port())
        return *url.port();
    return url.scheme() == "https" ? 443 : url.scheme() == "http" ? 80 : -1;
}

std::string pathOf(const NSURL& url)
{
    std::string p = url.path();
    // Trailing slashes do not count: "/cb//" becomes "/cb". The size check keeps a lone "/", and
    // an empty path becomes "/" as well.
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p.empty() ? "/" : p;
}

} // namespace

bool WeiboSDK::registerApp(const std::string& appKey)
{
    if (appKey.empty())
        return false;
    state().appKey = appKey;
    return true;
}

const std::string& WeiboSDK::registeredAppKey() { return state().appKey; }

bool WeiboSDK::isWeiboAppInstalled() { return state().installed; }

bool WeiboSDK::sendRequest(const std::shared_ptr<WBBaseRequest>& request)
{
    if (!request || !state().installed || state().appKey.empty())
        return false;
    // Keeps the caller's own object, so changes made to the request after sending are visible in
    // the list.
    state().sent.push_back(request);
    return true;
}

bool WeiboSDK::handleOpenURL(const std::string& url, WeiboSDKDelegate* delegate)
{
    if (state().appKey.empty())
        return false;
    const std::string prefix = "wb" + state().appKey + "://response";
    if (url.compare(0, prefix.size(), prefix) != 0)
        return false;
    std::string rest = url.substr(prefix.size());
    // Only a query or the end may follow the prefix, which rules out longer names such as
    // "responses" and any path.
    if (!rest.empty() && rest[0] != '?')
        return false;
    // substr(1) skips the '?'. A link without a query has no items, hence no type, and is rejected
    // below.
    auto items = rest.empty() ? std::vector<std::pair<std::string, std::string>> {} : NSURLQuery::parse(rest.substr(1));
    // Gives the first match, or an empty text for a missing key, so absent and empty values look
    // alike from here on.
    auto get = [&](const std::string& key) -> std::string {
        for (const auto& [k, v] : items)
            if (k == key)
                return v;
        return {};
    };
    // This value stands when statusCode is missing or unreadable, because stoi then throws before
    // the assignment. A link without a status is thus reported as a failed send, not as a success.
    int status = WeiboSDKResponseStatusCodeSentFail;
    try {
        status = std::stoi(get("statusCode"));
    } catch (...) {
    }
    std::shared_ptr<WBBaseResponse> response;
    if (get("type") == "auth") {
        auto auth = WBAuthorizeResponse::create();
        auth->userID = get("uid");
        auth->accessToken = get("access_token");
        auth->expiresIn = get("expires_in");
        auth->remindIn = get("remind_in");
        // Must come before the status is stored in the response, since it can turn a success into
        // a denial. With status 0 and a uid but no token, the delegate sees AuthDeny.
        if (status == WeiboSDKResponseStatusCodeSuccess && (auth->accessToken.empty() || auth->userID.empty()))
            status = WeiboSDKResponseStatusCodeAuthDeny; // a grant must carry its token and user
        // Repeats the four fields under their link names; missing ones appear as empty texts, not
        // as absent keys.
        auth->userInfo = Json { { "uid", auth->userID }, { "access_token", auth->accessToken }, { "expires_in", auth->expiresIn }, { "remind_in", auth->remindIn } };
        response = auth;
    } else if (get("type") == "share") {
        response = WBSendMessageToWeiboResponse::create();
    } else {
        return false;
    }
    response->statusCode = status;
    if (delegate)
        delegate->didReceiveWeiboResponse(response);
    return true;
}

std::optional<std::string> WeiboSDK::authorizationCodeFromRedirect(const std::string& url, const std::string& redirectURI)
{
    auto page = NSURL::URLWithString(url);
    auto redirect = NSURL::URLWithString(redirectURI);
    // A redirect without a host is rejected, as otherwise two addresses with empty hosts could
    // count as equal.
    if (!page || !redirect || redirect->host().empty())
        return std::nullopt;
    if (page->scheme() != redirect->scheme() || lower(page->host()) != lower(redirect->host()) || portOf(*page) != portOf(*redirect)
        || pathOf(*page) != pathOf(*redirect) || !page->user().empty())
        return std::nullopt;
    // The first "code" item decides: if it is empty the result is nullopt, even when another one
    // follows.
    for (const auto& [k, v] : page->queryItems())
        if (k == "code")
            return v.empty() ? std::nullopt : std::optional<std::string>(v);
    return std::nullopt;
}

void WeiboSDK::setInstalled(bool installed) { state().installed = installed; }

const std::vector<std::shared_ptr<WBBaseRequest>>& WeiboSDK::sentRequests() { return state().sent; }

std::string WeiboSDK::authorizationAnswerURL(const std::string& uid, const std::string& accessToken, const std::string& expiresIn, int statusCode)
{
    // remind_in repeats expiresIn, so both fields of the parsed response hold the same text.
    std::vector<std::pair<std::string, std::string>> items {
        { "type", "auth" }, { "statusCode", std::to_string(statusCode) }, { "uid", uid }, { "access_token", accessToken }, { "expires_in", expiresIn }, { "remind_in", expiresIn },
    };
    return "wb" + state().appKey + "://response?" + NSURLQuery::build(items);
}

std::string WeiboSDK::shareAnswerURL(int statusCode)
{
    // Joined by hand without the query builder, as a decimal number has no characters that need
    // escaping.
    return "wb" + state().appKey + "://response?type=share&statusCode=" + std::to_string(statusCode);
}

// Assigning a fresh State also clears the registered key, after which handleOpenURL rejects links
// until registerApp is called again.
void WeiboSDK::reset() { state() = State {}; }
