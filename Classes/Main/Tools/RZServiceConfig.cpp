/*
 * Serves the base addresses, time-outs and other settings from one JSON object built from two
 * sources: the bundle's file, read once and kept, and the overrides laid over it. Each accessor
 * takes the one mutex and calls loadLocked, which rebuilds the merged object only after something
 * cleared it. overrideConfiguration and reset only clear; the next read does the work. Values are
 * copied out before the lock is released, so a later override never changes what a caller already
 * holds.
 */
#include <Main/Tools/RZServiceConfig.h>

#include <Foundation/Log.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSData.h>

#include <algorithm>
#include <mutex>

namespace {

std::mutex configMutex;
std::optional<Json> loaded;
Json overrides = Json::object();
// The file with the overrides laid over it, made again only when either changes: every request
// reads its addresses and time-outs from here.
std::optional<Json> merged;

// Only the settings listed here go through normalisedBase; a new base address needs its key added,
// or it is used as written.
const char* const kBaseKeys[] = { "main", "social", "signin", "message", "log", "image", "music", "help" };

std::string lowerASCII(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

std::string RZServiceConfig::normalisedBase(const std::string& base)
{
    // The signature covers the URL as sent and the service rebuilds it from the request line and
    // the Host header, which never names a default port: the base must be written the same way.
    std::string value = base;
    while (!value.empty() && value.back() == '/')
        value.pop_back();
    const size_t schemeEnd = value.find("://");
    if (schemeEnd == std::string::npos || schemeEnd == 0)
        return value;
    const std::string scheme = lowerASCII(value.substr(0, schemeEnd));
    const std::string rest = value.substr(schemeEnd + 3);
    // With no path, query or fragment find_first_of gives npos, the largest size_t, and min turns
    // it into the full length.
    const size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
    const std::string authority = rest.substr(0, authorityEnd);
    const size_t at = authority.rfind('@');
    const std::string userInfo = at == std::string::npos ? std::string() : authority.substr(0, at + 1);
    const std::string hostPort = at == std::string::npos ? authority : authority.substr(at + 1);
    size_t portStart = std::string::npos;
    // An IPv6 host holds colons of its own, so a port is looked for only after the bracket:
    // "[::1]:80" splits at 5 into "[::1]" and "80", which http then drops.
    if (!hostPort.empty() && hostPort.front() == '[') {
        const size_t close = hostPort.find(']');
        if (close != std::string::npos && close + 1 < hostPort.size() && hostPort[close + 1] == ':')
            portStart = close + 1;
    } else {
        portStart = hostPort.rfind(':');
    }
    std::string host = lowerASCII(hostPort.substr(0, portStart));
    std::string port = portStart == std::string::npos ? std::string() : hostPort.substr(portStart + 1);
    if ((scheme == "http" && port == "80") || (scheme == "https" && port == "443"))
        port.clear();
    return scheme + "://" + userInfo + host + (port.empty() ? "" : ":" + port) + rest.substr(authorityEnd);
}

namespace {

const Json& loadLocked()
{
    // A file that is absent or cannot be parsed is kept as an empty object, so it is not read
    // again until reset().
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
        // Runs after the overrides are laid on, so an address given by the host is normalised like
        // one from the file.
        for (const char* key : kBaseKeys)
            if (auto value = JSON::string(*merged, key))
                (*merged)[key] = RZServiceConfig::normalisedBase(*value);
    }
    // The reference points into merged, so it holds only while the caller keeps configMutex.
    return *merged;
}

std::string base(const char* key)
{
    std::lock_guard lock(configMutex);
    return JSON::stringOr(loadLocked(), key);
}

double seconds(const char* key, double fallback)
{
    std::lock_guard lock(configMutex);
    auto value = JSON::number(loadLocked(), key);
    // Zero, a negative number or a missing value gives the fallback: "timeout": 0 still yields 60.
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
    // Overrides add up over calls: setting "timeout" after "main" keeps both, and a repeated key
    // takes the newer value.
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
