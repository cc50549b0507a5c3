/*
 * Turns the raw text of a request into values: decoded parameters, multipart parts, an inflated
 * body, a token with its digest, and a time in seconds. Nothing is kept between calls. Most
 * helpers work on string views into the caller's text; `digits` and `literal` go further and
 * consume a view from the front, which lets parseHTTPDate read a date as one chain of steps. For
 * multipart bodies, multipartBoundary takes the boundary from the Content-Type, and parseMultipart
 * then needs it to cut the body, using the same headerParameter helper for each part's names. The
 * view queryOfTarget returns points into its argument, so that text must outlive it.
 */
#include "RequestParsing.h"

#include <Foundation/Gzip.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace orchid {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes above 0x7F become where char is signed.
char lowerChar(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because this form of std::equal reads as many characters of `b`
    // as `a` has, and would run past the end of a shorter `b`.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerChar(x) == lowerChar(y); });
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The value of `key` among "; key=value" parameters of a header value, unquoted.
std::optional<std::string> headerParameter(std::string_view value, std::string_view key)
{
    // Whatever stands before the first ';' (the media type or "form-data") is never taken for a
    // parameter. The first parameter with a matching name wins.
    size_t pos = value.find(';');
    while (pos != std::string_view::npos) {
        std::string_view rest = value.substr(pos + 1);
        size_t next = std::string_view::npos;
        // A quoted value may hold ';': find the end of this parameter outside quotes.
        bool quoted = false;
        for (size_t i = 0; i < rest.size(); ++i) {
            if (rest[i] == '"')
                quoted = !quoted;
            else if (rest[i] == '\\' && quoted)
                ++i;
            else if (rest[i] == ';' && !quoted) {
                next = i;
                break;
            }
        }
        std::string_view item = trim(rest.substr(0, next));
        size_t eq = item.find('=');
        if (eq != std::string_view::npos && equalsIgnoringCase(trim(item.substr(0, eq)), key)) {
            std::string_view v = trim(item.substr(eq + 1));
            // The length test keeps a lone quote character from counting as both the opening and
            // the closing one.
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
                std::string out;
                for (size_t i = 1; i + 1 < v.size(); ++i) {
                    // A backslash is dropped and the character after it kept, unless that
                    // character is the closing quote.
                    if (v[i] == '\\' && i + 2 < v.size())
                        ++i;
                    out.push_back(v[i]);
                }
                return out;
            }
            return std::string(v);
        }
        // `next` counts from the character after the current ';', hence the + 1. In `form-data;
        // name="a;b"; filename="c"` the first ';' is at 9 and `next` is 11, so the search goes on
        // at 21, past the quoted ';'.
        pos = next == std::string_view::npos ? std::string_view::npos : pos + 1 + next;
    }
    return std::nullopt;
}

// Days from 1970-01-01 to a Gregorian date, negative before it. Years are counted from March,
// which puts the leap day at the end of the year, so month lengths follow one formula. For
// 1970-01-01: y = 1969, era = 4, yoe = 369, doy = 306, doe = 135080, and 584388 + 135080 - 719468
// = 0.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    // Division rounds toward zero, so negative years are shifted to round down. January of year 0
    // arrives here as y = -1 and must give era -1, which keeps yoe within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

bool isLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Reads exactly `count` digits.
bool digits(std::string_view& s, size_t count, int64_t& out)
{
    if (s.size() < count)
        return false;
    out = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i])))
            return false;
        out = out * 10 + (s[i] - '0');
    }
    // The view moves on only after all digits were read, so a failed call leaves `s` as it was and
    // the caller may try another width. `out` may have changed by then.
    s.remove_prefix(count);
    return true;
}

bool literal(std::string_view& s, std::string_view text)
{
    if (s.substr(0, text.size()) != text)
        return false;
    s.remove_prefix(text.size());
    return true;
}

} // namespace

std::string decodeURLComponent(std::string_view text, bool plusIsSpace)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // An escape needs two characters after the '%'. A cut or invalid one falls through to the
        // plain copy below, and its remaining characters are then read as ordinary text.
        if (c == '%' && i + 2 < text.size()) {
            int hi = hexValue(text[i + 1]);
            int lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(plusIsSpace && c == '+' ? ' ' : c);
    }
    return out;
}

ParamList parseQuery(std::string_view query)
{
    ParamList out;
    while (!query.empty()) {
        size_t amp = query.find('&');
        std::string_view item = query.substr(0, amp);
        if (!item.empty()) {
            size_t eq = item.find('=');
            // The item is split at its first '=' before decoding, so "a=b=c" gives {a, b=c}, and
            // an encoded %26 or %3D stays inside its name or value.
            out.emplace_back(decodeURLComponent(item.substr(0, eq)),
                eq == std::string_view::npos ? std::string() : decodeURLComponent(item.substr(eq + 1)));
        }
        if (amp == std::string_view::npos)
            break;
        query.remove_prefix(amp + 1);
    }
    return out;
}

std::string_view queryOfTarget(std::string_view target)
{
    size_t q = target.find('?');
    if (q == std::string_view::npos)
        return {};
    std::string_view query = target.substr(q + 1);
    return query.substr(0, query.find('#'));
}

std::optional<std::string> multipartBoundary(std::string_view contentType)
{
    std::string_view type = trim(contentType.substr(0, contentType.find(';')));
    if (type.size() < 10 || !equalsIgnoringCase(type.substr(0, 10), "multipart/"))
        return std::nullopt;
    auto boundary = headerParameter(contentType, "boundary");
    // RFC 2046: 1 to 70 characters.
    if (!boundary || boundary->empty() || boundary->size() > 70)
        return std::nullopt;
    return boundary;
}

// `pos` stands just after a delimiter at the start of each round, and what follows decides whether
// the body ends or another part begins. A body of only the closing delimiter, such as "--xyz--"
// for xyz, gives an empty list, not nullopt.
std::optional<std::vector<BodyPart>> parseMultipart(std::string_view body, std::string_view boundary)
{
    if (boundary.empty())
        return std::nullopt;
    const std::string delimiter = "--" + std::string(boundary);
    // The first delimiter opens the body (a preamble before it is ignored).
    size_t pos;
    if (body.substr(0, delimiter.size()) == delimiter)
        pos = delimiter.size();
    else {
        size_t found = body.find("\r\n" + delimiter);
        if (found == std::string_view::npos)
            return std::nullopt;
        pos = found + 2 + delimiter.size();
    }
    // The line break before a delimiter belongs to the delimiter, not to the content. A part
    // holding "abc" and its own line break keeps that break, as only the last one is taken off.
    const std::string next = "\r\n" + delimiter;
    std::vector<BodyPart> parts;
    while (true) {
        std::string_view rest = body.substr(pos);
        if (rest.substr(0, 2) == "--")
            return parts; // the closing delimiter
        // Transport padding, then the line break that ends the delimiter line.
        size_t lineEnd = rest.find("\r\n");
        if (lineEnd == std::string_view::npos || !trim(rest.substr(0, lineEnd)).empty())
            return std::nullopt;
        rest.remove_prefix(lineEnd + 2);
        size_t headersEnd;
        if (rest.substr(0, 2) == "\r\n")
            headersEnd = 0; // a part without headers
        else {
            headersEnd = rest.find("\r\n\r\n");
            if (headersEnd == std::string_view::npos)
                return std::nullopt;
            // Keeps the last header's line break in `headers`, so the + 2 below skips just the
            // blank line, as it does for a part without headers.
            headersEnd += 2;
        }
        std::string_view headers = rest.substr(0, headersEnd);
        std::string_view afterHeaders = rest.substr(headersEnd + 2);
        size_t end = afterHeaders.find(next);
        if (end == std::string_view::npos)
            return std::nullopt;
        BodyPart part;
        part.content = std::string(afterHeaders.substr(0, end));
        while (!headers.empty()) {
            size_t eol = headers.find("\r\n");
            std::string_view line = headers.substr(0, eol);
            headers.remove_prefix(eol == std::string_view::npos ? headers.size() : eol + 2);
            size_t colon = line.find(':');
            // One header line without a colon refuses the whole body. Headers other than the two
            // read below are ignored.
            if (colon == std::string_view::npos)
                return std::nullopt;
            std::string_view name = trim(line.substr(0, colon));
            std::string_view value = trim(line.substr(colon + 1));
            if (equalsIgnoringCase(name, "content-disposition")) {
                part.name = headerParameter(value, "name").value_or("");
                part.fileName = headerParameter(value, "filename").value_or("");
            } else if (equalsIgnoringCase(name, "content-type")) {
                part.contentType = std::string(value);
            }
        }
        parts.push_back(std::move(part));
        // `end` counts from afterHeaders, so that view's offset in `body` is added to get back to
        // a position in the whole body.
        pos = static_cast<size_t>(afterHeaders.data() - body.data()) + end + next.size();
    }
}

std::optional<std::string> gunzipBody(std::string_view body, size_t maxSize)
{
    return Gzip::decompress(body, maxSize);
}

std::optional<std::pair<std::string, std::string>> splitAuthorization(std::string_view authorization)
{
    constexpr std::string_view prefix = "_token ";
    // The length test also keeps the subtractions of 32 below from wrapping around. An empty token
    // passes.
    if (authorization.substr(0, prefix.size()) != prefix || authorization.size() < prefix.size() + 32)
        return std::nullopt;
    std::string_view rest = authorization.substr(prefix.size());
    // The digest is cut from the end, since no separator marks where the token stops: a rest of 35
    // characters is a token of 3 and a digest of 32.
    std::string_view digest = rest.substr(rest.size() - 32);
    if (!std::all_of(digest.begin(), digest.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return std::nullopt;
    std::string lowerDigest(digest);
    std::transform(lowerDigest.begin(), lowerDigest.end(), lowerDigest.begin(), lowerChar);
    return std::make_pair(std::string(rest.substr(0, rest.size() - 32)), lowerDigest);
}

std::optional<int64_t> parseHTTPDate(std::string_view s)
{
    static constexpr std::array<std::string_view, 7> days { "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun" };
    static constexpr std::array<std::string_view, 12> months { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    // The weekday must be one of these names in this exact case, but is not compared with the
    // date.
    if (s.size() < 4 || std::find(days.begin(), days.end(), s.substr(0, 3)) == days.end())
        return std::nullopt;
    s.remove_prefix(3);
    if (!literal(s, ", "))
        return std::nullopt;
    int64_t day = 0, year = 0, hour = 0, minute = 0, second = 0;
    // The day may be written with one digit ("Sun, 6 Nov 1994").
    if (!digits(s, 2, day) && !digits(s, 1, day))
        return std::nullopt;
    if (!literal(s, " ") || s.size() < 3)
        return std::nullopt;
    auto month = std::find(months.begin(), months.end(), s.substr(0, 3));
    if (month == months.end())
        return std::nullopt;
    s.remove_prefix(3);
    if (!literal(s, " ") || !digits(s, 4, year) || !literal(s, " ") || !digits(s, 2, hour) || !literal(s, ":")
        || !digits(s, 2, minute) || !literal(s, ":") || !digits(s, 2, second))
        return std::nullopt;
    s = trim(s);
    if (s != "GMT" && s != "UTC" && s != "+0000" && s != "GMT+00:00")
        return std::nullopt;
    static constexpr std::array<int, 12> monthDays { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    unsigned m = static_cast<unsigned>(month - months.begin()) + 1;
    // The comparison adds 1 for February of a leap year, so 29 Feb passes in 2000 but not in 1900.
    int64_t maxDay = monthDays[m - 1] + (m == 2 && isLeap(year));
    // Second 60 is let through for leap seconds and counts as the first second of the next minute.
    if (day < 1 || day > maxDay || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    // "Sun, 06 Nov 1994 08:49:37 GMT" is day 9075, so 784080000 + 31777 = 784111777.
    return daysFromCivil(year, m, static_cast<unsigned>(day)) * 86400 + hour * 3600 + minute * 60 + second;
}

} // namespace orchid
