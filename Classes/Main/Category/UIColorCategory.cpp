/*
 * Reads colour texts into UIColor objects. colorWithHexString is the general entry: it sends a
 * text without "#" to colorWithRGBAString and parses the rest as six hex digits. Unreadable input
 * ends in white and missing input in clear, so a caller gets a colour on every path.
 */
#include <Main/Category/UIColorCategory.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace UIColorCategory {

namespace {

std::string_view trim(std::string_view s)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::optional<double> number(std::string_view s)
{
    s = trim(s);
    if (s.empty())
        return std::nullopt;
    // from_chars does not accept a leading plus sign, so it is removed first.
    if (s.front() == '+')
        s.remove_prefix(1);
    double d = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), d);
    // The number must use up the whole piece, so "12px" fails. The isfinite test is needed because
    // from_chars also reads "inf" and "nan".
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(d))
        return std::nullopt;
    return d;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // Lower-case digits are not handled here; colorWithHexString upper-cases the text before
    // calling.
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::shared_ptr<UIColor> colorWithRGBAString(std::string_view text)
{
    std::string s(trim(text));
    auto strip = [&](std::string_view what) {
        for (size_t at; (at = s.find(what)) != std::string::npos;)
            s.erase(at, what.size());
    };
    // The wrapper is optional: "255,0,0,1" reads the same as "rgba(255,0,0,1)". The match is
    // case-sensitive, so "RGBA(" stays in the first piece and leads to white.
    strip("rgba(");
    strip(")");
    std::vector<double> parts;
    size_t start = 0;
    while (true) {
        size_t comma = s.find(',', start);
        // A trailing or doubled comma makes an empty piece, which is no number and gives white.
        auto n = number(std::string_view(s).substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!n)
            return UIColor::whiteColor();
        parts.push_back(*n);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (parts.size() != 4)
        return UIColor::whiteColor();
    // For example "rgba(255, 128, 0, 0.5)" becomes 1, 0.502, 0 and alpha 0.5; a red of 300 is held
    // at 255.
    auto channel = [](double v) { return std::clamp(v, 0.0, 255.0) / 255.0; };
    return UIColor::colorWithRed(channel(parts[0]), channel(parts[1]), channel(parts[2]), std::clamp(parts[3], 0.0, 1.0));
}

std::shared_ptr<UIColor> colorWithHexString(std::string_view text)
{
    if (text.empty())
        return UIColor::clearColor();
    if (text.find('#') == std::string_view::npos)
        return colorWithRGBAString(text);
    std::string s(trim(text));
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (s.size() < 6)
        return UIColor::whiteColor();
    if (s.front() == '#')
        s.erase(0, 1);
    // The length is tested again without the "#": "#12345" passes the test above with six
    // characters and is turned away here with five.
    if (s.size() != 6)
        return UIColor::whiteColor();
    int v[6];
    for (int i = 0; i < 6; ++i)
        if ((v[i] = hexValue(s[i])) < 0)
            return UIColor::whiteColor();
    // Each pair of digits makes one channel: "#FF8000" gives 15 * 16 + 15 = 255, 8 * 16 + 0 = 128
    // and 0.
    return UIColor::colorWithRed((v[0] * 16 + v[1]) / 255.0, (v[2] * 16 + v[3]) / 255.0, (v[4] * 16 + v[5]) / 255.0, 1.0);
}

std::shared_ptr<UIColor> colorWithHexString(const std::optional<std::string>& text)
{
    // The explicit string_view chooses the other overload; a plain std::string would convert to
    // either one and not compile.
    return text ? colorWithHexString(std::string_view(*text)) : UIColor::clearColor();
}

} // namespace UIColorCategory
