#pragma once
// A small logger: levels, standard error or a file, and redaction of secrets by construction. Every
// dictionary, header set or text that passes through it has the values of secret keys (token,
// password, secret, authorization, cookie, session, signature, app keys; matched case-insensitively
// inside the key name) replaced by "***" before it is written anywhere.
#include <Foundation/Json.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

namespace Log {

void setLevel(LogLevel level);
LogLevel level();
// Writes to standard error (the default).
void toStandardError();
// Appends to a file; false when it cannot be opened (the logger then stays on standard error).
bool toFile(const std::string& path);
// Hands each finished line to `sink` instead (tests); nullptr restores standard error.
void setSink(std::function<void(LogLevel, const std::string&)> sink);

// Message texts are redacted too (key=value, key: value and "key":"value" forms of secret keys).
void write(LogLevel level, std::string_view message);
void write(LogLevel level, std::string_view message, const Json& details);
inline void debug(std::string_view m) { write(LogLevel::Debug, m); }
inline void info(std::string_view m) { write(LogLevel::Info, m); }
inline void warning(std::string_view m) { write(LogLevel::Warning, m); }
inline void error(std::string_view m) { write(LogLevel::Error, m); }
inline void debug(std::string_view m, const Json& d) { write(LogLevel::Debug, m, d); }
inline void info(std::string_view m, const Json& d) { write(LogLevel::Info, m, d); }
inline void warning(std::string_view m, const Json& d) { write(LogLevel::Warning, m, d); }
inline void error(std::string_view m, const Json& d) { write(LogLevel::Error, m, d); }

// --- Redaction (also for anything else that shows or stores such values) ---
bool isSecretKey(std::string_view key);
// A copy with the values of secret keys masked, at every depth.
Json redacted(const Json& value);
std::map<std::string, std::string> redactedHeaders(const std::map<std::string, std::string>& headers);
std::string redactedText(std::string_view text);

} // namespace Log
