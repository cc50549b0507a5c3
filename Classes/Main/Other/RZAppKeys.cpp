/*
 * Keeps one JSON configuration in memory, loaded on first use, and answers the key lookups from
 * it. Readers go through configuration(), which fills the shared optional while it is empty;
 * setConfiguration() replaces or empties it. A missing section or key reads as an empty string, or
 * as false for installed().
 */
#include <Main/Other/RZAppKeys.h>

#include <Foundation/NSBundle.h>
#include <Foundation/NSData.h>

#include <optional>

namespace {

std::optional<Json>& current()
{
    static std::optional<Json> config;
    return config;
}

std::string text(const char* section, const char* key)
{
    const Json* s = JSON::dictionary(RZAppKeys::configuration(), section);
    return s ? JSON::stringOr(*s, key) : std::string {};
}

} // namespace

namespace RZAppKeys {

// The result refers into the shared optional, so setConfiguration() changes or ends what it points
// to; don't hold it across that call.
const Json& configuration()
{
    auto& config = current();
    if (!config) {
        // Stored before the file is tried, so a missing or malformed file leaves an empty object
        // and is not read again on each lookup.
        config = Json::object();
        if (auto path = NSBundle::mainBundle()->pathForResource("AppKeys", "json"))
            if (auto bytes = NSData::dataWithContentsOfFile(*path))
                if (auto parsed = JSON::parse(*bytes); parsed && parsed->is_object())
                    config = *parsed;
    }
    return *config;
}

void setConfiguration(const Json& configuration)
{
    if (configuration.is_null())
        current().reset();
    else
        current() = configuration.is_object() ? configuration : Json::object();
}

std::string umengAppKey()
{
    const std::string enterprise = text("Umeng", "EnterpriseBundleIdentifier");
    // An unset enterprise identifier matches no bundle, so the plain AppKey is used.
    if (!enterprise.empty() && NSBundle::mainBundle()->bundleIdentifier() == enterprise)
        return text("Umeng", "EnterpriseAppKey");
    return text("Umeng", "AppKey");
}

std::string weChatAppId() { return text("WeChat", "AppID"); }
std::string weChatAppSecret() { return text("WeChat", "AppSecret"); }
std::string weChatAPIBase() { return text("WeChat", "APIBase"); }
std::string qqAppId() { return text("QQ", "AppID"); }
std::string weiboAppKey() { return text("Weibo", "AppKey"); }
std::string weiboAppSecret() { return text("Weibo", "AppSecret"); }
std::string weiboRedirectURI() { return text("Weibo", "RedirectURI"); }
std::string weiboAPIBase() { return text("Weibo", "APIBase"); }

bool installed(const std::string& app)
{
    const Json* s = JSON::dictionary(configuration(), app);
    return s && JSON::flag(*s, "Installed").value_or(false);
}

} // namespace RZAppKeys
