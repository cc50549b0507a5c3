#pragma once
// The stored Weibo token (Documents/"access_token.data"), as the OAuth answer gives it.
#include <Foundation/Json.h>
#include <Foundation/NSDate.h>
#include <Foundation/NSKeyedArchiver.h>

#include <memory>
#include <optional>
#include <string>

struct WBAccent {
    std::optional<std::string> access_token;
    std::optional<std::string> uid;
    std::optional<std::string> remind_in;   // seconds, as text
    std::optional<std::string> expires_in;  // seconds, as text
    std::optional<NSDate> expires_time;     // when the token runs out (the time of the answer + expires_in)

    // The stored record, or nullptr when there is none (or it cannot be read).
    static std::shared_ptr<WBAccent> accent();
    // A record from an OAuth answer ("access_token", "uid", "remind_in", "expires_in"), written to
    // the file (replacing any earlier one) and returned; nullptr when `dict` is not a dictionary.
    static std::shared_ptr<WBAccent> accentWithDictionary(const Json& dict);
    static std::string archivePath();

    static const char* archiveClassName() { return "WBAccent"; }
    void encodeWithCoder(NSKeyedArchiver& coder) const;
    static std::shared_ptr<WBAccent> initWithCoder(NSKeyedUnarchiver& coder);
};
