#pragma once
// The service's base addresses and limits, read from the bundle's "Service.json" (Resources/),
// which the host may override (tests point it at the local stand-in). Keys: "main", "social",
// "signin", "message", "log", "image", "music", "help" (base addresses), "timeout" and
// "uploadTimeout" (seconds). Callers append the paths they need.
//
// Each base is normalised once when the configuration is read: scheme and host in lower case, a
// default port (http 80, https 443) dropped, no trailing "/". Signed calls cover the URL as sent,
// and the service rebuilds it from the request line and the Host header, which is written that way.
#include <Foundation/Json.h>

#include <optional>
#include <string>

class RZServiceConfig {
public:
    static std::string mainBase();
    static std::string socialBase();
    static std::string signInBase();
    static std::string messageBase();
    static std::string logBase();
    // The picture host (the default avatar "/head_pic.png" lives there), the music host, the help pages.
    static std::string imageHost();
    static std::string musicHost();
    static std::string helpHost();
    // The default timeout of a service call, and of one picture upload.
    static double timeoutInterval();
    static double uploadTimeoutInterval();

    // `base` written as above ("HTTPS://Host:443/x/" gives "https://host/x"); the path keeps its case.
    static std::string normalisedBase(const std::string& base);

    // Any other setting of the file, or nullopt.
    static std::optional<Json> setting(const std::string& key);
    // The whole configuration in force.
    static Json configuration();

    // Host and tests: these values win over the bundle's file (merged key by key).
    static void overrideConfiguration(const Json& values);
    // Back to the bundle's file alone (read again on the next call).
    static void reset();
};
