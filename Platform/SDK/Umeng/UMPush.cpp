/*
 * Logs push calls in one process-wide state and keeps the current switches, app key and alias list
 * beside the log. Adding or removing an alias takes effect during the call, and the optional
 * response follows in a later main-queue turn through a common helper. A scripted alias error
 * leaves the list untouched and is passed to that response.
 */
#include <SDK/Umeng/UMPush.h>

#include <Foundation/Dispatch.h>

#include <algorithm>

namespace {

struct State {
    std::string appKey;
    // Both switches start on, and reset brings them back to on because it assigns a fresh State.
    bool autoAlert = true;
    bool badgeClear = true;
    std::string aliasError;
    std::vector<std::pair<std::string, std::string>> aliases;
    std::vector<UMPush::Call> calls;
};

State& state()
{
    static State s;
    return s;
}

// Turns an error text into the answer for both alias calls. An empty text yields {"success":
// "ok"}; any other yields an empty object together with the text. Without a response nothing is
// queued.
void answerAlias(std::function<void(const Json&, const std::string&)> response, const std::string& error)
{
    if (!response)
        return;
    dispatch_async(dispatch_get_main_queue(), [response = std::move(response), error] {
        response(error.empty() ? Json { { "success", "ok" } } : Json::object(), error);
    });
}

} // namespace

void UMPush::startWithAppkey(const std::string& appKey, const Json& launchOptions)
{
    state().appKey = appKey;
    state().calls.push_back({ "start", appKey, {}, launchOptions });
}

void UMPush::setAutoAlert(bool on)
{
    state().autoAlert = on;
    state().calls.push_back({ "autoAlert", on ? "1" : "0", {}, nullptr });
}

void UMPush::setBadgeClear(bool on)
{
    state().badgeClear = on;
    state().calls.push_back({ "badgeClear", on ? "1" : "0", {}, nullptr });
}

void UMPush::registerDeviceToken(const std::string& deviceToken) { state().calls.push_back({ "deviceToken", deviceToken, {}, nullptr }); }

void UMPush::didReceiveRemoteNotification(const Json& userInfo) { state().calls.push_back({ "receive", {}, {}, userInfo }); }

void UMPush::sendClickReportForRemoteNotification(const Json& userInfo) { state().calls.push_back({ "clickReport", {}, {}, userInfo }); }

void UMPush::addAlias(const std::string& alias, const std::string& type, std::function<void(const Json&, const std::string&)> response)
{
    state().calls.push_back({ "alias", alias, type, nullptr });
    // Read but not cleared, so alias calls keep failing, removals included, until setAliasError is
    // given an empty text.
    std::string error = state().aliasError;
    auto& aliases = state().aliases;
    // Alias and type together form the identity: ("7", "a") and ("7", "b") are two entries, while
    // adding ("7", "a") again changes nothing and still answers success.
    if (error.empty() && std::find(aliases.begin(), aliases.end(), std::make_pair(alias, type)) == aliases.end())
        aliases.emplace_back(alias, type);
    answerAlias(std::move(response), error);
}

void UMPush::removeAlias(const std::string& alias, const std::string& type, std::function<void(const Json&, const std::string&)> response)
{
    state().calls.push_back({ "removeAlias", alias, type, nullptr });
    std::string error = state().aliasError;
    auto& aliases = state().aliases;
    // Removing a pair that is not registered leaves the list as it is and also answers success.
    if (error.empty())
        aliases.erase(std::remove(aliases.begin(), aliases.end(), std::make_pair(alias, type)), aliases.end());
    answerAlias(std::move(response), error);
}

// Returns a copy, which later alias calls do not alter, whereas calls() gives a reference to the
// live log.
std::vector<std::pair<std::string, std::string>> UMPush::aliases() { return state().aliases; }

const std::vector<UMPush::Call>& UMPush::calls() { return state().calls; }

const std::string& UMPush::appKey() { return state().appKey; }

bool UMPush::autoAlert() { return state().autoAlert; }

bool UMPush::badgeClear() { return state().badgeClear; }

void UMPush::setAliasError(const std::string& error) { state().aliasError = error; }

void UMPush::reset() { state() = State {}; }
