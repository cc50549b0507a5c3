#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cctype>

namespace BNXDetail {

namespace {

// The platform's reading of a text as a number: leading blanks, an optional sign, the longest
// number prefix; junk reads as 0.
double leadingNumber(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    if (i < s.size() && s[i] == '+')
        ++i;
    double d = 0;
    auto r = std::from_chars(s.data() + i, s.data() + s.size(), d);
    if (r.ec != std::errc() || !std::isfinite(d))
        return 0;
    return d;
}

int64_t clampToInt(double d)
{
    if (!std::isfinite(d))
        return 0;
    if (d >= 9.2e18 || d <= -9.2e18)
        return 0;
    return static_cast<int64_t>(d);
}

} // namespace

std::optional<std::string> toText(const Json& v)
{
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_number_unsigned())
        return std::to_string(v.get<uint64_t>());
    if (v.is_number_integer())
        return std::to_string(v.get<int64_t>());
    if (v.is_number_float()) {
        // Same digits the JSON writer uses, without quotes.
        std::string t = JSON::write(v);
        return t == "null" ? std::optional<std::string>() : std::optional<std::string>(t);
    }
    if (v.is_boolean())
        return std::string(v.get<bool>() ? "1" : "0");
    return std::nullopt;
}

std::optional<int64_t> toInteger(const Json& v)
{
    if (v.is_number_unsigned()) { // checked first: unsigned numbers also count as integers
        uint64_t u = v.get<uint64_t>();
        return u > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(u);
    }
    if (v.is_number_integer())
        return v.get<int64_t>();
    if (v.is_number_float())
        return clampToInt(v.get<double>());
    if (v.is_boolean())
        return v.get<bool>() ? 1 : 0;
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        // Whole integers keep all 64 bits; other texts go through the number reading.
        size_t i = 0;
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
            ++i;
        int64_t n = 0;
        auto r = std::from_chars(s.data() + i, s.data() + s.size(), n);
        if (r.ec == std::errc() && (r.ptr == s.data() + s.size() || *r.ptr != '.'))
            return n;
        return clampToInt(leadingNumber(s));
    }
    return std::nullopt;
}

std::optional<double> toDouble(const Json& v)
{
    if (v.is_number()) {
        double d = v.get<double>();
        return std::isfinite(d) ? d : 0.0;
    }
    if (v.is_boolean())
        return v.get<bool>() ? 1.0 : 0.0;
    if (v.is_string())
        return leadingNumber(v.get_ref<const std::string&>());
    return std::nullopt;
}

std::optional<bool> toBool(const Json& v)
{
    if (v.is_boolean())
        return v.get<bool>();
    if (v.is_number())
        return v.get<double>() != 0.0;
    if (v.is_string()) {
        // As the platform's boolValue: leading blanks, then Y/y/T/t or a non-zero digit.
        const std::string& s = v.get_ref<const std::string&>();
        size_t i = s.find_first_not_of(" \t\n");
        if (i == std::string::npos)
            return false;
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
        if (c == '+' || c == '-') {
            if (i + 1 >= s.size())
                return false;
            c = s[i + 1];
        }
        return c == 't' || c == 'y' || (c >= '1' && c <= '9');
    }
    return std::nullopt;
}

void appendString(std::string& out, std::string_view s) { JSON::appendString(out, s); }

void appendInteger(std::string& out, int64_t v)
{
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void appendDouble(std::string& out, double d)
{
    if (!std::isfinite(d)) {
        out.push_back('0'); // as fromDouble stores it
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

} // namespace BNXDetail
