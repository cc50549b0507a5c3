// Arbitrary bytes as what a client sends the local service: the request target's query, a form
// body, a multipart body (the first line is its Content-Type), a gzip body, the Authorization value
// of a signed call and its Date. Every reader must refuse what it cannot read without reading past
// its text, and what it reads must be what was sent.
#include "support/FuzzCheck.h"

#include <RequestParsing.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

namespace {

bool within(std::string_view inner, std::string_view outer)
{
    return inner.empty() || (inner.data() >= outer.data() && inner.data() + inner.size() <= outer.data() + outer.size());
}

// Every byte escaped, so reading it back must give the bytes themselves.
std::string escapeAll(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        out.push_back('%');
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
    }
    return out;
}

std::string httpDate(int64_t seconds)
{
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm {};
    gmtime_r(&t, &tm);
    static const char* const days[] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    static const char* const months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[tm.tm_wday], tm.tm_mday, months[tm.tm_mon],
        tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // Queries and form bodies.
    const auto decoded = orchid::decodeURLComponent(bytes);
    FUZZ_CHECK(decoded.size() <= bytes.size());
    const auto params = orchid::parseQuery(bytes);
    std::string again;
    for (const auto& [k, v] : params) {
        if (!again.empty())
            again.push_back('&');
        again += escapeAll(k) + "=" + escapeAll(v);
    }
    FUZZ_CHECK(orchid::parseQuery(again) == params);
    const auto query = orchid::queryOfTarget(bytes);
    FUZZ_CHECK(within(query, bytes));

    // Multipart: the first line is the Content-Type, the rest the body.
    const size_t newline = bytes.find('\n');
    const std::string_view contentType = bytes.substr(0, newline);
    const std::string_view body = newline == std::string_view::npos ? std::string_view() : bytes.substr(newline + 1);
    if (auto boundary = orchid::multipartBoundary(contentType)) {
        FUZZ_CHECK(!boundary->empty());
        if (auto parts = orchid::parseMultipart(body, *boundary))
            for (const auto& part : *parts)
                FUZZ_CHECK(part.content.size() <= body.size());
    }
    (void)orchid::parseMultipart(bytes, "b");

    // Gzip bodies, with a cap.
    const size_t cap = size > 0 ? size_t(data[0]) << 4 : 0;
    if (auto plain = orchid::gunzipBody(bytes, cap))
        FUZZ_CHECK(plain->size() <= cap);

    // Authorization: "_token " + token + 32 hex digits.
    if (auto split = orchid::splitAuthorization(bytes)) {
        FUZZ_CHECK(split->second.size() == 32);
        for (char c : split->second)
            FUZZ_CHECK((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
        FUZZ_CHECK(bytes.substr(0, 7) == "_token " && bytes.substr(7, split->first.size()) == split->first);
        FUZZ_CHECK(7 + split->first.size() + 32 == bytes.size());
    }

    // The HTTP date: a date it reads, written again, reads the same (up to the last second of year
    // 9999: the leap second "23:59:60" of its last day is year 10000, which has no 4-digit form).
    constexpr int64_t kYear10000 = 253402300800;
    if (auto when = orchid::parseHTTPDate(bytes); when && *when < kYear10000) {
        auto back = orchid::parseHTTPDate(httpDate(*when));
        FUZZ_CHECK(back && *back == *when);
    }
    return 0;
}
