#include <Foundation/Log.h>

#include <Foundation/NSDate.h>
#include <Foundation/NSString.h>

#include <atomic>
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

const char* const kSecretWords[] = { "token", "password", "passwd", "pwd", "secret", "authorization", "cookie", "session", "signature", "appkey", "app_key", "apikey", "api_key", "privatekey", "private_key", "credential" };

bool isKeyChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.'; }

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
    std::string lower;
    lower.reserve(key.size());
    for (char c : key)
        lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    for (const char* w : kSecretWords)
        if (lower.find(w) != std::string::npos)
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
    // Masks the value after a secret key written as key=value, key: value or "key":"value".
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (!isKeyChar(text[i])) {
            out.push_back(text[i++]);
            continue;
        }
        size_t start = i;
        while (i < text.size() && isKeyChar(text[i]))
            ++i;
        std::string_view key = text.substr(start, i - start);
        out.append(key);
        if (!isSecretKey(key))
            continue;
        size_t j = i;
        if (j < text.size() && (text[j] == '"' || text[j] == '\''))
            ++j;
        while (j < text.size() && text[j] == ' ')
            ++j;
        if (j >= text.size() || (text[j] != '=' && text[j] != ':'))
            continue;
        ++j;
        while (j < text.size() && text[j] == ' ')
            ++j;
        bool quoted = j < text.size() && (text[j] == '"' || text[j] == '\'');
        char quote = quoted ? text[j] : 0;
        size_t vstart = quoted ? j + 1 : j;
        size_t vend = vstart;
        if (quoted) {
            while (vend < text.size() && text[vend] != quote) {
                if (text[vend] == '\\' && vend + 1 < text.size())
                    ++vend;
                ++vend;
            }
        } else {
            // An unquoted value runs to the next separator; "Authorization: _token abc" masks the rest
            // of the field (up to a line end, comma or ampersand).
            while (vend < text.size() && text[vend] != '&' && text[vend] != ',' && text[vend] != '\n' && text[vend] != '\r' && text[vend] != ';' && text[vend] != '}')
                ++vend;
        }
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
