#include <Foundation/Log.h>

#include <Foundation/NSDate.h>
#include <Foundation/NSString.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <cstdio>
#include <mutex>

namespace {

struct LogState {
    std::mutex mutex;
    std::atomic<int> level { static_cast<int>(LogLevel::Info) };
    std::FILE* file = nullptr;
    std::function<void(LogLevel, const std::string&)> sink;
};

LogState& state()
{
    static LogState* s = new LogState(); // lives for the process: threads may log during exit
    return *s;
}

const char* levelName(LogLevel l)
{
    switch (l) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    case LogLevel::Off: return "off";
    }
    return "?";
}

constexpr const char* kMask = "***";

// Matched inside a key or header name, case-insensitively ("auth" covers Authorization, X-Auth and
// OAuth; "key" covers app, API and private keys).
const char* const kSecretWords[] = { "token", "password", "passwd", "pwd", "secret", "auth", "cookie", "session", "signature", "key", "credential" };
// Matched as the whole key only: short names that occur inside harmless words.
const char* const kSecretNames[] = { "sig" };
// Credential schemes written before their value with a blank ("_token <value>", "Bearer <value>").
const char* const kSchemes[] = { "_token", "bearer" };

bool isKeyChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.'; }

std::string lowered(std::string_view text)
{
    std::string lower;
    lower.reserve(text.size());
    for (char c : text)
        lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    return lower;
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A percent escape "%XX" at `i`, read as the character it stands for (0 when there is none).
char escapedAt(std::string_view text, size_t i)
{
    if (i + 2 >= text.size() || text[i] != '%' || !isHex(text[i + 1]) || !isHex(text[i + 2]))
        return 0;
    auto value = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    return static_cast<char>(value(text[i + 1]) * 16 + value(text[i + 2]));
}

// The quote that starts at `i`, in the forms a JSON text takes inside other texts: a plain quote,
// a quote escaped inside a JSON string (\", or \\\" inside one more) and a percent-encoded one
// (%22). Its length, 0 for none.
size_t quoteAt(std::string_view text, size_t i, char* quote = nullptr)
{
    if (i >= text.size())
        return 0;
    if (text[i] == '"' || text[i] == '\'') {
        if (quote)
            *quote = text[i];
        return 1;
    }
    if (text[i] == '\\') { // escaped once or more (a JSON text inside a JSON text)
        size_t end = i;
        while (end < text.size() && text[end] == '\\')
            ++end;
        if (end < text.size() && text[end] == '"') {
            if (quote)
                *quote = '"';
            return end - i + 1;
        }
        return 0;
    }
    if (escapedAt(text, i) == '"') {
        if (quote)
            *quote = '"';
        return 3;
    }
    return 0;
}

// A key/value separator at `i` (=, : or their percent escapes); its length, 0 for none.
size_t separatorAt(std::string_view text, size_t i)
{
    if (i >= text.size())
        return 0;
    if (text[i] == '=' || text[i] == ':')
        return 1;
    const char e = escapedAt(text, i);
    return e == '=' || e == ':' ? 3 : 0;
}

// Where an unquoted value ends: at a field separator, in plain or percent-escaped form, or where
// the text it sits in (a JSON string) ends. `blankEnds`: a blank ends it too (a scheme's value).
size_t unquotedEnd(std::string_view text, size_t from, bool blankEnds)
{
    size_t end = from;
    while (end < text.size()) {
        const char c = text[end];
        if (c == '&' || c == ',' || c == '\n' || c == '\r' || c == ';' || c == '}' || c == '"' || c == '\'' || c == '\\')
            break;
        if (blankEnds && (c == ' ' || c == '\t'))
            break;
        if (const char e = escapedAt(text, end); e == '&' || e == ',' || e == '"' || e == '}' || e == ';' || (blankEnds && e == ' '))
            break;
        ++end;
    }
    return end;
}

// Where a quoted value that started after `quoteLength` bytes of quote `quote` ends.
size_t quotedEnd(std::string_view text, size_t from, size_t quoteLength, char quote)
{
    size_t end = from;
    while (end < text.size()) {
        if (quoteLength == 1 && text[end] == '\\' && end + 1 < text.size()) {
            end += 2;
            continue;
        }
        char q = 0;
        if (const size_t n = quoteAt(text, end, &q); n == quoteLength && q == quote)
            break;
        ++end;
    }
    return end;
}

} // namespace

namespace Log {

void setLevel(LogLevel l) { state().level = static_cast<int>(l); }
LogLevel level() { return static_cast<LogLevel>(state().level.load()); }

void toStandardError()
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file)
        std::fclose(s.file);
    s.file = nullptr;
}

bool toFile(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f)
        return false;
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file)
        std::fclose(s.file);
    s.file = f;
    return true;
}

void setSink(std::function<void(LogLevel, const std::string&)> sink)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.sink = std::move(sink);
}

bool isSecretKey(std::string_view key)
{
    const std::string lower = lowered(key);
    for (const char* w : kSecretWords)
        if (lower.find(w) != std::string::npos)
            return true;
    for (const char* n : kSecretNames)
        if (lower == n)
            return true;
    return false;
}

Json redacted(const Json& value)
{
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            out[it.key()] = isSecretKey(it.key()) && !it.value().is_null() ? Json(kMask) : redacted(it.value());
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const auto& e : value)
            out.push_back(redacted(e));
        return out;
    }
    if (value.is_string())
        return redactedText(value.get_ref<const std::string&>());
    return value;
}

std::map<std::string, std::string> redactedHeaders(const std::map<std::string, std::string>& headers)
{
    std::map<std::string, std::string> out;
    for (const auto& [k, v] : headers)
        out[k] = isSecretKey(k) ? kMask : redactedText(v);
    return out;
}

std::string redactedText(std::string_view text)
{
    // Masks the value after a secret key written as key=value, key: value or "key":"value", with
    // the quotes and separators also in their escaped (\"key\":\"value\") and percent-encoded
    // (%22key%22%3A%22value%22, key%3Dvalue) forms, and the value after a credential scheme
    // ("_token <value>", "Bearer <value>").
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (escapedAt(text, i)) { // a percent escape is one character, never part of a key
            out.append(text.substr(i, 3));
            i += 3;
            continue;
        }
        if (!isKeyChar(text[i])) {
            out.push_back(text[i++]);
            continue;
        }
        size_t start = i;
        while (i < text.size() && isKeyChar(text[i]) && !escapedAt(text, i))
            ++i;
        std::string_view key = text.substr(start, i - start);
        out.append(key);
        const std::string lower = lowered(key);
        const bool scheme = std::any_of(std::begin(kSchemes), std::end(kSchemes), [&](const char* s) { return lower == s; });
        if (scheme && i < text.size() && text[i] == ' ') {
            size_t vstart = i;
            while (vstart < text.size() && text[vstart] == ' ')
                ++vstart;
            const size_t vend = unquotedEnd(text, vstart, true);
            if (vend > vstart) {
                out.append(text.substr(i, vstart - i));
                out += kMask;
                i = vend;
                continue;
            }
        }
        if (!isSecretKey(key))
            continue;
        size_t j = i + quoteAt(text, i); // the key's closing quote
        while (j < text.size() && text[j] == ' ')
            ++j;
        const size_t separator = separatorAt(text, j);
        if (!separator)
            continue;
        j += separator;
        while (j < text.size() && text[j] == ' ')
            ++j;
        char quote = 0;
        const size_t quoteLength = quoteAt(text, j, &quote);
        const size_t vstart = j + quoteLength;
        // An unquoted value runs to the next separator; "Authorization: _token abc" masks the rest
        // of the field.
        const size_t vend = quoteLength ? quotedEnd(text, vstart, quoteLength, quote) : unquotedEnd(text, vstart, false);
        out.append(text.substr(i, vstart - i));
        if (vend > vstart)
            out += kMask;
        i = vend;
    }
    return out;
}

void write(LogLevel l, std::string_view message)
{
    if (l == LogLevel::Off || static_cast<int>(l) < state().level.load())
        return;
    std::string line = "[";
    line += levelName(l);
    line += "] ";
    line += redactedText(message);
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.sink) {
        s.sink(l, line);
        return;
    }
    std::FILE* f = s.file ? s.file : stderr;
    std::fprintf(f, "%s\n", line.c_str());
    std::fflush(f);
}

void write(LogLevel l, std::string_view message, const Json& details)
{
    if (l == LogLevel::Off || static_cast<int>(l) < state().level.load())
        return;
    std::string m(message);
    m += " ";
    m += JSON::write(redacted(details));
    write(l, m);
}

} // namespace Log
