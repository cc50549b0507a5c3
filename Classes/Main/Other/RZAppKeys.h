#pragma once
// The app keys and social settings, read from the bundle's configuration file "AppKeys.json" (never
// written in code): the Umeng key of the edition (the enterprise bundle identifier selects the
// second key), the WeChat app id and secret, the QQ app id, the Weibo app key, client secret and
// redirect address, the WeChat and Weibo API bases, and whether each social app counts as
// installed on this device. Tests and hosts may replace the values (override).
#include <Foundation/Json.h>

#include <string>

namespace RZAppKeys {

// The whole configuration (an empty object when the file is missing or malformed).
const Json& configuration();
// Replaces the configuration (tests, hosts); a null value reads the bundle file again.
void setConfiguration(const Json& configuration);

// The analytics, push and feedback key of the running edition.
std::string umengAppKey();
std::string weChatAppId();
std::string weChatAppSecret();
std::string weChatAPIBase();
std::string qqAppId();
std::string weiboAppKey();
std::string weiboAppSecret();
std::string weiboRedirectURI();
std::string weiboAPIBase();
// "Installed" of "WeChat", "QQ" or "Weibo".
bool installed(const std::string& app);

} // namespace RZAppKeys
