/*
 * Keeps a log of the analytics calls made to it in one process-wide state, next to the list of
 * pages still open. The online configuration passes through two slots: setOnlineConfig fills the
 * scripted one, updateOnlineConfig carries it to the fetched one in a later main-queue turn, and
 * getConfigParams reads the fetched one alone. A scripted value therefore stays invisible until a
 * fetch has landed.
 */
#include <SDK/Umeng/UMAnalytics.h>

#include <Foundation/Dispatch.h>

#include <algorithm>

namespace {

struct State {
    std::string appKey;
    std::vector<UMAnalytics::Call> calls;
    std::vector<std::string> open;
    Json scripted = Json::object();
    Json fetched = Json::object();
};

State& state()
{
    static State s;
    return s;
}

} // namespace

void UMAnalytics::startWithAppkey(const std::string& appKey)
{
    state().appKey = appKey;
    state().calls.push_back({ "start", appKey, {} });
}

void UMAnalytics::setAppVersion(const std::string& version) { state().calls.push_back({ "version", version, {} }); }

void UMAnalytics::beginLogPageView(const std::string& pageName)
{
    state().calls.push_back({ "beginPage", pageName, {} });
    state().open.push_back(pageName);
}

void UMAnalytics::endLogPageView(const std::string& pageName)
{
    state().calls.push_back({ "endPage", pageName, {} });
    auto& open = state().open;
    // Searching from the back closes the latest begin of that name: with A, B, A open, ending A
    // leaves A, B. An end without a begin is logged but removes nothing.
    auto it = std::find(open.rbegin(), open.rend(), pageName);
    if (it != open.rend())
        open.erase(std::next(it).base());
}

void UMAnalytics::event(const std::string& eventId) { state().calls.push_back({ "event", eventId, {} }); }

void UMAnalytics::event(const std::string& eventId, const std::string& label) { state().calls.push_back({ "event", eventId, label }); }

void UMAnalytics::updateOnlineConfig(std::function<void(const Json&)> done)
{
    state().calls.push_back({ "onlineConfig", {}, {} });
    // Copied at the time of the call, so a later setOnlineConfig does not change a fetch already
    // queued.
    Json answer = state().scripted;
    dispatch_async(dispatch_get_main_queue(), [answer, done] {
        // Stored before the callback runs, so getConfigParams called inside it already sees the
        // new values.
        state().fetched = answer;
        if (done)
            done(answer);
    });
}

std::optional<std::string> UMAnalytics::getConfigParams(const std::string& key)
{
    const Json* v = JSON::find(state().fetched, key);
    if (!v || v->is_null())
        return std::nullopt;
    if (v->is_string())
        return v->get<std::string>();
    // Other types come back as JSON text: the number 5 as "5", true as "true".
    return v->dump();
}

const std::vector<UMAnalytics::Call>& UMAnalytics::calls() { return state().calls; }

std::vector<std::string> UMAnalytics::openPages() { return state().open; }

const std::string& UMAnalytics::appKey() { return state().appKey; }

// Anything but an object, null included, becomes an empty object.
void UMAnalytics::setOnlineConfig(const Json& params) { state().scripted = params.is_object() ? params : Json::object(); }

void UMAnalytics::reset() { state() = State {}; }
