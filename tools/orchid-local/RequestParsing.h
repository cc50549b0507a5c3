#pragma once
// How the stand-in reads what a client sends: query strings and form bodies, multipart bodies,
// gzip bodies, the signed call's Authorization value and the HTTP date. Each function works on
// bytes alone (no server, no socket), refuses what it cannot read with nullopt rather than
// guessing, and never reads past the text it is given.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orchid {

using ParamList = std::vector<std::pair<std::string, std::string>>;

// Percent-decoding ("%E4%BD%A0" → the bytes); '+' becomes a space when `plusIsSpace` (query and
// form texts). An escape that is not two hex digits is kept as written.
std::string decodeURLComponent(std::string_view text, bool plusIsSpace = true);

// "a=1&b=x%20y&c" → {a,1} {b,x y} {c,""}, in the order sent; empty items are skipped. The same
// rules read an application/x-www-form-urlencoded body.
ParamList parseQuery(std::string_view query);

// The query of a request target: "/p/q?x=1#f" → "x=1" (empty when there is none).
std::string_view queryOfTarget(std::string_view target);

// One part of a multipart/form-data body.
struct BodyPart {
    std::string name, fileName, contentType, content;
};

// The boundary named by a multipart Content-Type ("multipart/form-data; boundary=xyz", quoted or
// not); nullopt when the type is not multipart or names no usable boundary.
std::optional<std::string> multipartBoundary(std::string_view contentType);

// The parts of a multipart body with that boundary; nullopt when the body is not a complete
// multipart body (no opening or closing delimiter, a part without its header block).
std::optional<std::vector<BodyPart>> parseMultipart(std::string_view body, std::string_view boundary);

// The bytes of a gzip body, at most `maxSize` of them; nullopt when corrupt, truncated or larger.
std::optional<std::string> gunzipBody(std::string_view body, size_t maxSize = 16u << 20);

// Splits "_token <token><32 hex digits>" into the token and the digest (in lower case); nullopt
// when the value has another form.
std::optional<std::pair<std::string, std::string>> splitAuthorization(std::string_view authorization);

// Seconds since 1970 of an HTTP date in the RFC 1123 form ("Sun, 06 Nov 1994 08:49:37 GMT"; the zone
// may also be written "UTC", "+0000" or "GMT+00:00"); nullopt for any other text or an impossible
// date.
std::optional<int64_t> parseHTTPDate(std::string_view text);

} // namespace orchid
