#include <SDK/Umeng/UMPush.h>

#include <Foundation/Dispatch.h>

namespace {

struct State {
    std::string appKey;
    bool autoAlert = true;
    bool badgeClear = true;
    std::string aliasError;
    std::vector<UMPush::Call> calls;
};

State& state()
{
    static State s;
    return s;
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
    std::string error = state().aliasError;
    if (!response)
        return;
    dispatch_async(dispatch_get_main_queue(), [response, error] {
        response(error.empty() ? Json { { "success", "ok" } } : Json::object(), error);
    });
}

const std::vector<UMPush::Call>& UMPush::calls() { return state().calls; }

const std::string& UMPush::appKey() { return state().appKey; }

bool UMPush::autoAlert() { return state().autoAlert; }

bool UMPush::badgeClear() { return state().badgeClear; }

void UMPush::setAliasError(const std::string& error) { state().aliasError = error; }

void UMPush::reset() { state() = State {}; }
