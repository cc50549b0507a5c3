#include <Main/Tools/RZServiceConfig.h>

#include <Foundation/Log.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSData.h>

#include <mutex>

namespace {

std::mutex configMutex;
std::optional<Json> loaded;
Json overrides = Json::object();
// The file with the overrides laid over it, made again only when either changes: every request
// reads its addresses and time-outs from here.
std::optional<Json> merged;

const Json& loadLocked()
{
    if (!loaded) {
        Json file = Json::object();
        if (auto path = NSBundle::mainBundle()->pathForResource("Service", "json")) {
            auto text = NSData::dataWithContentsOfFile(*path);
            auto parsed = text ? JSON::parse(*text) : std::nullopt;
            if (parsed && parsed->is_object())
                file = *parsed;
            else
                Log::error("Service.json cannot be read; the service addresses are empty");
        }
        loaded = file;
        merged.reset();
    }
    if (!merged) {
        merged = *loaded;
        for (auto it = overrides.begin(); it != overrides.end(); ++it)
            (*merged)[it.key()] = it.value();
    }
    return *merged;
}

std::string base(const char* key)
{
    std::lock_guard lock(configMutex);
    std::string value = JSON::stringOr(loadLocked(), key);
    while (!value.empty() && value.back() == '/')
        value.pop_back();
    return value;
}

double seconds(const char* key, double fallback)
{
    std::lock_guard lock(configMutex);
    auto value = JSON::number(loadLocked(), key);
    return value && *value > 0 ? *value : fallback;
}

} // namespace

std::string RZServiceConfig::mainBase() { return base("main"); }
std::string RZServiceConfig::socialBase() { return base("social"); }
std::string RZServiceConfig::signInBase() { return base("signin"); }
std::string RZServiceConfig::messageBase() { return base("message"); }
std::string RZServiceConfig::logBase() { return base("log"); }
std::string RZServiceConfig::imageHost() { return base("image"); }
std::string RZServiceConfig::musicHost() { return base("music"); }
std::string RZServiceConfig::helpHost() { return base("help"); }
double RZServiceConfig::timeoutInterval() { return seconds("timeout", 60); }
double RZServiceConfig::uploadTimeoutInterval() { return seconds("uploadTimeout", 120); }

std::optional<Json> RZServiceConfig::setting(const std::string& key)
{
    std::lock_guard lock(configMutex);
    const Json& all = loadLocked();
    auto it = all.find(key);
    if (it == all.end())
        return std::nullopt;
    return *it;
}

Json RZServiceConfig::configuration()
{
    std::lock_guard lock(configMutex);
    return loadLocked();
}

void RZServiceConfig::overrideConfiguration(const Json& values)
{
    std::lock_guard lock(configMutex);
    if (!values.is_object())
        return;
    for (auto it = values.begin(); it != values.end(); ++it)
        overrides[it.key()] = it.value();
    merged.reset();
}

void RZServiceConfig::reset()
{
    std::lock_guard lock(configMutex);
    loaded.reset();
    overrides = Json::object();
    merged.reset();
}
