#include <Foundation/Json.h>
#include <Foundation/NSString.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace JSON {

std::optional<Json> parse(std::string_view text)
{
    // The library's reader stops at a NUL byte as if the text ended there, so "1\0junk" would read
    // as 1. JSON never holds a raw NUL (not even inside a string), so such a text is malformed.
    if (text.find('\0') != std::string_view::npos)
        return std::nullopt;
    // allow_exceptions = false: malformed text gives a "discarded" value instead of throwing.
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

namespace {

// Length of the valid UTF-8 sequence starting at s[i] (a byte >= 0x80), or 0 when it is invalid
// (stray continuation byte, overlong form, surrogate, past U+10FFFF, truncated).
size_t validSequenceLength(std::string_view s, size_t i)
{
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    size_t n;
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) n = 3;
    else if (c >= 0xF0 && c <= 0xF4) n = 4;
    else return 0;
    if (i + n > s.size())
        return 0;
    for (size_t k = 1; k < n; ++k)
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
    if (n == 3 && ((c == 0xE0 && b(i + 1) < 0xA0) || (c == 0xED && b(i + 1) >= 0xA0)))
        return 0;
    if (n == 4 && ((c == 0xF0 && b(i + 1) < 0x90) || (c == 0xF4 && b(i + 1) >= 0x90)))
        return 0;
    return n;
}

} // namespace

namespace {

// 0: copied as it is; 1: escaped; 2: the start of a multi-byte sequence, checked.
constexpr auto kStringByteKinds = [] {
    std::array<unsigned char, 256> k {};
    for (int c = 0; c < 0x20; ++c)
        k[c] = 1;
    k['"'] = k['\\'] = k['/'] = 1;
    for (int c = 0x80; c < 0x100; ++c)
        k[c] = 2;
    return k;
}();

// The end of the run of bytes from `i` that are copied as they are. Texts are mostly such runs
// (URLs, names, keys), so they are scanned 16 bytes at a time where the machine allows.
inline size_t plainRunEnd(const char* data, size_t i, size_t size)
{
#if defined(__SSE2__)
    const __m128i below = _mm_set1_epi8(0x20); // signed: bytes >= 0x80 compare below it too
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i slash = _mm_set1_epi8('/');
    while (i + 16 <= size) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(v, below), _mm_cmpeq_epi8(v, quote)),
            _mm_or_si128(_mm_cmpeq_epi8(v, backslash), _mm_cmpeq_epi8(v, slash)));
        if (const int bits = _mm_movemask_epi8(special))
            return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(bits)));
        i += 16;
    }
#endif
    while (i < size && kStringByteKinds[static_cast<unsigned char>(data[i])] == 0)
        ++i;
    return i;
}

// The one string escaper, for both kinds of output (a std::string, a buffer with room enough).
template<class Sink>
void escapeString(Sink& out, std::string_view s)
{
    static constexpr char hex[] = "0123456789abcdef";
    out.put('"');
    const size_t size = s.size();
    const char* data = s.data();
    size_t runStart = 0;
    auto flush = [&](size_t i) {
        if (i > runStart)
            out.put(data + runStart, i - runStart);
        runStart = i + 1;
    };
    size_t i = 0;
    while ((i = plainRunEnd(data, i, size)) < size) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (c >= 0x80) {
            // Non-ASCII stays as UTF-8; a byte that is not valid UTF-8 becomes U+FFFD so the text
            // stays valid JSON.
            if (const size_t n = validSequenceLength(s, i)) {
                i += n;
                continue;
            }
            flush(i);
            out.put("\xEF\xBF\xBD", 3);
            ++i;
            continue;
        }
        flush(i);
        switch (c) {
        case '"': out.put("\\\"", 2); break;
        case '\\': out.put("\\\\", 2); break;
        case '/': out.put("\\/", 2); break;
        case '\n': out.put("\\n", 2); break;
        case '\r': out.put("\\r", 2); break;
        case '\t': out.put("\\t", 2); break;
        case '\b': out.put("\\b", 2); break;
        case '\f': out.put("\\f", 2); break;
        default: {
            const char u[6] = { '\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF] };
            out.put(u, 6);
        }
        }
        ++i;
    }
    flush(size);
    out.put('"');
}

struct StringSink {
    std::string& s;
    void put(char c) { s.push_back(c); }
    void put(const char* p, size_t n) { s.append(p, n); }
};

struct BufferSink {
    char* p;
    void put(char c) { *p++ = c; }
    void put(const char* from, size_t n)
    {
        std::memcpy(p, from, n);
        p += n;
    }
};

} // namespace

void appendString(std::string& out, std::string_view s)
{
    StringSink sink { out };
    escapeString(sink, s);
}

char* writeString(char* out, std::string_view s)
{
    BufferSink sink { out };
    escapeString(sink, s);
    return sink.p;
}

namespace {

void appendDouble(std::string& out, double d)
{
    if (!std::isfinite(d)) {
        // JSON has no text for these; the platform's writer refuses them. Write null rather than
        // invalid JSON.
        out += "null";
        return;
    }
    char buf[32];
    if (d == std::floor(d) && std::fabs(d) < 1e15) {
        auto r = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(d));
        out.append(buf, r.ptr);
        return;
    }
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    out.append(buf, r.ptr);
}

void writeValue(std::string& out, const Json& v, bool sorted)
{
    switch (v.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        out += "null";
        return;
    case Json::value_t::boolean:
        out += v.get<bool>() ? "true" : "false";
        return;
    case Json::value_t::number_integer: {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, v.get<int64_t>());
        out.append(buf, r.ptr);
        return;
    }
    case Json::value_t::number_unsigned: {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, v.get<uint64_t>());
        out.append(buf, r.ptr);
        return;
    }
    case Json::value_t::number_float:
        appendDouble(out, v.get<double>());
        return;
    case Json::value_t::string:
        appendString(out, v.get_ref<const std::string&>());
        return;
    case Json::value_t::binary:
        out += "null";
        return;
    case Json::value_t::array: {
        out.push_back('[');
        bool first = true;
        for (const auto& e : v) {
            if (!first)
                out.push_back(',');
            first = false;
            writeValue(out, e, sorted);
        }
        out.push_back(']');
        return;
    }
    case Json::value_t::object: {
        out.push_back('{');
        if (sorted) {
            std::vector<Json::const_iterator> items;
            items.reserve(v.size());
            for (auto it = v.begin(); it != v.end(); ++it)
                items.push_back(it);
            std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.key() < b.key(); });
            bool first = true;
            for (const auto& it : items) {
                if (!first)
                    out.push_back(',');
                first = false;
                appendString(out, it.key());
                out.push_back(':');
                writeValue(out, it.value(), sorted);
            }
        } else {
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (!first)
                    out.push_back(',');
                first = false;
                appendString(out, it.key());
                out.push_back(':');
                writeValue(out, it.value(), sorted);
            }
        }
        out.push_back('}');
        return;
    }
    }
}

std::optional<double> leadingNumber(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n'))
        ++i;
    if (i < s.size() && s[i] == '+')
        ++i;
    double d = 0;
    auto r = std::from_chars(s.data() + i, s.data() + s.size(), d);
    if (r.ec != std::errc())
        return 0.0; // the platform reads junk as 0
    return d;
}

} // namespace

namespace {
// The size of the last text written on this thread: documents come in similar sizes, so reserving
// it saves the buffer's repeated growth.
thread_local size_t tLastSize = 256;

std::string writeWith(const Json& value, bool sorted)
{
    std::string out;
    out.reserve(tLastSize + tLastSize / 8);
    writeValue(out, value, sorted);
    tLastSize = std::clamp<size_t>(out.size(), 256, 16u << 20);
    return out;
}
} // namespace

std::string write(const Json& value) { return writeWith(value, false); }

std::string writeSorted(const Json& value) { return writeWith(value, true); }

const Json* find(const Json& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    // The ordered object's own look-up, first match in order, without making a key string first
    // (records read every field of every entry of an answer through here).
    for (const auto& [name, value] : object.get_ref<const Json::object_t&>())
        if (name == key)
            return &value;
    return nullptr;
}

std::optional<std::string> text(const Json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    // Unsigned first: the JSON type counts it among the integers too, and past INT64_MAX it has no
    // signed form.
    if (value.is_number_unsigned())
        return std::to_string(value.get<uint64_t>());
    if (value.is_number_integer())
        return std::to_string(value.get<int64_t>());
    if (value.is_number_float())
        return NSString::numberDescription(value.get<double>());
    return std::nullopt;
}

std::optional<std::string> string(const Json& object, std::string_view key)
{
    const Json* v = find(object, key);
    return v ? text(*v) : std::nullopt;
}

std::optional<double> number(const Json& object, std::string_view key)
{
    const Json* v = find(object, key);
    if (!v)
        return std::nullopt;
    if (v->is_number())
        return v->get<double>();
    if (v->is_boolean())
        return v->get<bool>() ? 1.0 : 0.0;
    if (v->is_string())
        return leadingNumber(v->get_ref<const std::string&>());
    return std::nullopt;
}

std::optional<int64_t> integer(const Json& object, std::string_view key)
{
    const Json* v = find(object, key);
    if (!v)
        return std::nullopt;
    if (v->is_number_integer())
        return v->get<int64_t>();
    if (v->is_number_unsigned())
        return static_cast<int64_t>(v->get<uint64_t>());
    auto d = number(object, key);
    if (!d || !std::isfinite(*d))
        return d ? std::optional<int64_t>(0) : std::nullopt;
    if (*d >= 9.2e18 || *d <= -9.2e18)
        return 0;
    return static_cast<int64_t>(*d);
}

std::optional<bool> flag(const Json& object, std::string_view key)
{
    const Json* v = find(object, key);
    if (!v)
        return std::nullopt;
    if (v->is_boolean())
        return v->get<bool>();
    if (v->is_number())
        return v->get<double>() != 0.0;
    if (v->is_string()) {
        std::string s = v->get<std::string>();
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        size_t i = s.find_first_not_of(" \t");
        if (i == std::string::npos)
            return false;
        char c = s[i];
        return c == 't' || c == 'y' || (c >= '1' && c <= '9');
    }
    return std::nullopt;
}

const Json* array(const Json& object, std::string_view key)
{
    const Json* v = find(object, key);
    return v && v->is_array() ? v : nullptr;
}

const Json* dictionary(const Json& object, std::string_view key)
{
    const Json* v = find(object, key);
    return v && v->is_object() ? v : nullptr;
}

int64_t integerOr(const Json& object, std::string_view key, int64_t fallback)
{
    return integer(object, key).value_or(fallback);
}

std::string stringOr(const Json& object, std::string_view key, std::string fallback)
{
    return string(object, key).value_or(std::move(fallback));
}

} // namespace JSON
