/*
 * Backs the field tables in two directions. Incoming JSON values go through the four conversions,
 * which read text leniently, and outgoing numbers and values are laid down as JSON text, either in
 * a std::string or in a BNXText. The BNXText writers first ask for room, write in place, then
 * commit the end pointer. sameValue decides whether a noted JSON value would still give the same
 * text, so its idea of equality has to stay as strict as the writers' output.
 */
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cctype>
#include <cstring>

namespace BNXDetail {

namespace {

// The platform's reading of a text as a number: leading blanks, an optional sign, the longest
// number prefix; junk reads as 0.
double leadingNumber(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    // from_chars takes a minus sign but no plus, so a plus has to be skipped by hand.
    if (i < s.size() && s[i] == '+')
        ++i;
    double d = 0;
    auto r = std::from_chars(s.data() + i, s.data() + s.size(), d);
    // from_chars also accepts "inf" and "nan", hence the finite check. A number too large for a
    // double reports an error and reads as 0 too.
    if (r.ec != std::errc() || !std::isfinite(d))
        return 0;
    return d;
}

// Drops the fraction toward zero. Magnitudes from 9.2e18 up give 0, not the nearest limit; the
// bound lies just inside the int64_t range, beyond which the cast would be undefined.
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
    // Must precede the integer test, which unsigned values also pass: above INT64_MAX they would
    // come out negative.
    if (v.is_number_unsigned())
        return std::to_string(v.get<uint64_t>());
    if (v.is_number_integer())
        return std::to_string(v.get<int64_t>());
    if (v.is_number_float()) {
        // Same digits the JSON writer uses, without quotes.
        std::string t = JSON::write(v);
        // A non-finite number is written as null, so it yields no text and the field keeps its
        // value.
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
        // A dot after the digits sends the text to the number reading: "12.7" gives 12 there. "+5"
        // fails here and gives 5 there, while twenty nines overflow here, read as 1e20 and end as
        // 0.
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
        // Blank text is a definite false, not nullopt, so it overwrites the field.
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

namespace {

// At most 20 bytes.
char* writeInteger(char* out, int64_t v) { return std::to_chars(out, out + 24, v).ptr; }

// At most 24 bytes ("-2.2250738585072014e-308").
char* writeDouble(char* out, double d)
{
    if (!std::isfinite(d)) {
        *out = '0'; // as fromDouble stores it
        return out + 1;
    }
    // Whole numbers below 1e15 go out without fraction or exponent: 3.0 becomes "3". Others take
    // the shortest form that reads back to the same double, such as "2.5".
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        return std::to_chars(out, out + 32, static_cast<int64_t>(d)).ptr;
    return std::to_chars(out, out + 32, d).ptr;
}

} // namespace

void appendInteger(std::string& out, int64_t v)
{
    char buf[24];
    out.append(buf, writeInteger(buf, v));
}

void appendDouble(std::string& out, double d)
{
    char buf[32];
    out.append(buf, writeDouble(buf, d));
}

// The pointer from room() holds only until the buffer next grows, so it is filled and committed at
// once.
void appendInteger(BNXText& out, int64_t v) { out.commit(writeInteger(out.room(24), v)); }

void appendDouble(BNXText& out, double d) { out.commit(writeDouble(out.room(32), d)); }

void appendValue(BNXText& out, const Json& v) { out.put(JSON::write(v)); }

bool sameValue(const Json& a, const Json& b)
{
    // Json's own == finds 1 and 1.0 equal, though their types differ, so types are compared first.
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case Json::value_t::number_float:
        // Bitwise, a NaN matches itself and 0.0 differs from -0.0.
        return sameBits(a.get<double>(), b.get<double>());
    case Json::value_t::array: {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!sameValue(a[i], b[i]))
                return false;
        return true;
    }
    case Json::value_t::object: {
        if (a.size() != b.size())
            return false;
        // Entries are compared pairwise in stored order: the same keys in another order count as
        // different, as their text would be.
        for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y)
            if (x.key() != y.key() || !sameValue(x.value(), y.value()))
                return false;
        return true;
    }
    case Json::value_t::null:
    case Json::value_t::discarded:
        return true;
    default:
        return a == b;
    }
}

} // namespace BNXDetail

void BNXText::grow(size_t n)
{
    // Doubling keeps repeated small appends cheap. With 4096 bytes held, 4000 used and 200 wanted,
    // the new capacity is 8192.
    const size_t capacity = std::max({ m_capacity * 2, m_size + n, size_t(4096) });
    auto data = std::make_unique_for_overwrite<char[]>(capacity);
    // Only committed bytes move to the new block. An empty buffer may have no block yet, and
    // memcpy must not be given a null pointer.
    if (m_size)
        std::memcpy(data.get(), m_data.get(), m_size);
    m_data = std::move(data);
    m_capacity = capacity;
}
