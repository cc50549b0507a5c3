/*
 * Offers the platform's string operations over UTF-8 texts, with positions counted in UTF-16
 * units. Index-based functions build a map from units to byte offsets, move the cut points to
 * grapheme cluster boundaries found by ICU, and then slice the original bytes. Searching,
 * splitting and path functions mostly work on the bytes directly, and case changes and ordering go
 * through ICU strings. Loops over decodeUTF8 advance by the length it reports, so they rely on
 * that length being nonzero. The only state kept between calls is one break iterator per thread.
 */
#include <Foundation/NSString.h>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>

namespace NSString {

namespace {

char32_t decodeAt(std::string_view s, size_t i, size_t& len)
{
    UTF8Char ch = decodeUTF8(s, i);
    len = ch.length;
    return ch.codePoint;
}

// The UTF-16 form of a text with, for every UTF-16 index, the byte offset it starts at (the low half
// of a surrogate pair maps to the pair's start), plus one entry for the end.
struct U16Map {
    // byteAt has one entry more than u16. For "a😀b" it is 0, 1, 1, 5, 6, so the index equal to the
    // length can be looked up like the others.
    std::u16string u16;
    std::vector<uint32_t> byteAt;
};

// Walks the text once, writing units and offsets in step. Offsets are held in 32 bits, which
// bounds the size of text this can map.
U16Map mapText(std::string_view s)
{
    U16Map m;
    m.u16.reserve(s.size());
    m.byteAt.reserve(s.size() + 1);
    for (size_t i = 0; i < s.size();) {
        size_t len;
        char32_t cp = decodeAt(s, i, len);
        if (cp >= 0x10000) {
            // Splits a code point above U+FFFF into a surrogate pair. U+1F600 leaves 0xF600, whose
            // top ten bits give 0xD83D and low ten bits 0xDE00.
            cp -= 0x10000;
            m.u16.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            m.u16.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
            m.byteAt.push_back(static_cast<uint32_t>(i));
            m.byteAt.push_back(static_cast<uint32_t>(i));
        } else {
            m.u16.push_back(static_cast<char16_t>(cp));
            m.byteAt.push_back(static_cast<uint32_t>(i));
        }
        i += len;
    }
    // The end entry lets slice and byteOffsetOfIndex take the length as an index without a special
    // case.
    m.byteAt.push_back(static_cast<uint32_t>(s.size()));
    return m;
}

// Grapheme cluster boundaries (UTF-16 indices, including 0 and the length).
std::vector<size_t> boundaries(const std::u16string& u16)
{
    // The result is sorted and starts with 0, which the two binary searches below depend on. An
    // empty text gives just {0}.
    std::vector<size_t> out;
    out.push_back(0);
    if (u16.empty())
        return out;
    // An iterator carries a text and a position, so each thread has its own, created once and
    // reused. If creation fails, the next call tries again.
    thread_local std::unique_ptr<icu::BreakIterator> it;
    if (!it) {
        UErrorCode status = U_ZERO_ERROR;
        it.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            it.reset();
    }
    if (!it) {
        // No break data: fall back to code point boundaries, which at least keep surrogate pairs.
        for (size_t i = 1; i < u16.size(); ++i)
            if (!(u16[i] >= 0xDC00 && u16[i] <= 0xDFFF && u16[i - 1] >= 0xD800 && u16[i - 1] <= 0xDBFF))
                out.push_back(i);
        out.push_back(u16.size());
        return out;
    }
    // A read-only alias of the caller's buffer, not a copy, so `u16` must stay alive and unchanged
    // while the iterator walks it.
    icu::UnicodeString text(false, reinterpret_cast<const UChar*>(u16.data()), static_cast<int32_t>(u16.size()));
    it->setText(text);
    // next() reports the text's length as its last boundary before DONE, so the list ends with the
    // length as in the fallback.
    for (int32_t b = it->next(); b != icu::BreakIterator::DONE; b = it->next())
        out.push_back(static_cast<size_t>(b));
    it->setText(icu::UnicodeString()); // drop the alias to `u16`
    return out;
}

size_t boundaryAtOrBefore(const std::vector<size_t>& bounds, size_t index)
{
    // upper_bound finds the first boundary past the index, so the one before it is the answer.
    // With bounds 0, 1, 3, index 2 gives 1 and index 3 gives 3.
    auto it = std::upper_bound(bounds.begin(), bounds.end(), index);
    return it == bounds.begin() ? 0 : *(it - 1);
}

size_t boundaryAtOrAfter(const std::vector<size_t>& bounds, size_t index)
{
    // The counterpart that rounds up: with bounds 0, 1, 3, index 2 gives 3. An index past the end
    // gives the last boundary.
    auto it = std::lower_bound(bounds.begin(), bounds.end(), index);
    return it == bounds.end() ? bounds.back() : *it;
}

std::string slice(std::string_view s, const U16Map& m, size_t from, size_t to)
{
    // Clamping both ends, and `to` to at least `from`, keeps the lookups inside byteAt and the
    // subtraction from wrapping.
    from = std::min(from, m.u16.size());
    to = std::min(std::max(to, from), m.u16.size());
    return std::string(s.substr(m.byteAt[from], m.byteAt[to] - m.byteAt[from]));
}

// Uses ICU's own decoder, so it serves comparison and case mapping only; positions come from
// mapText.
icu::UnicodeString unicode(std::string_view s) { return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size()))); }

std::string utf8(const icu::UnicodeString& u)
{
    std::string out;
    u.toUTF8String(out);
    return out;
}

// The spaces are the Unicode ones, including the no-break space U+00A0 but not the zero-width
// U+200B. Line and paragraph separators count only when `newlines` is set.
bool isSpace(char32_t c, bool newlines)
{
    if (c == ' ' || c == '\t' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000)
        return true;
    if (newlines)
        return c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0x85 || c == 0x2028 || c == 0x2029;
    return false;
}

} // namespace

// Must count the way mapText does, two units above U+FFFF and one otherwise, or lengths would not
// fit the ranges built from the map.
size_t length(std::string_view s)
{
    size_t n = 0;
    for (size_t i = 0; i < s.size();) {
        size_t len;
        char32_t cp = decodeAt(s, i, len);
        n += cp >= 0x10000 ? 2 : 1;
        i += len;
    }
    return n;
}

void appendUTF8(std::string& out, char32_t cp)
{
    // Surrogates and values above U+10FFFF become U+FFFD, whose three-byte form is written below.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        cp = 0xFFFD; // no UTF-8 form
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// `index` must be inside `s`. `units` tells the caller how far to advance: 0xD83D 0xDE00 gives
// U+1F600 and 2, while a surrogate without its partner gives U+FFFD and 1.
char32_t decodeUTF16(std::u16string_view s, size_t index, size_t& units)
{
    char32_t c = s[index];
    units = 1;
    if (c >= 0xD800 && c <= 0xDBFF && index + 1 < s.size() && s[index + 1] >= 0xDC00 && s[index + 1] <= 0xDFFF) {
        units = 2;
        return 0x10000 + ((c - 0xD800) << 10) + (s[index + 1] - 0xDC00);
    }
    return c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c; // a lone surrogate is no character
}

std::u16string toUTF16(std::string_view s) { return mapText(s).u16; }

std::string fromUTF16(std::u16string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0, units = 1; i < s.size(); i += units)
        appendUTF8(out, decodeUTF16(s, i, units));
    return out;
}

// An index past the end gives the byte size, and one on the low half of a pair gives the pair's
// start: in "a😀b", index 2 gives 1 and index 3 gives 5.
size_t byteOffsetOfIndex(std::string_view s, size_t index)
{
    U16Map m = mapText(s);
    return m.byteAt[std::min(index, m.u16.size())];
}

size_t indexOfByteOffset(std::string_view s, size_t offset)
{
    size_t n = 0;
    for (size_t i = 0; i < s.size();) {
        size_t len;
        char32_t cp = decodeAt(s, i, len);
        // An offset inside a character gives that character's index: in "a😀b", offsets 1 to 4 all
        // give 1. An offset at or past the end falls out of the loop and gives the length.
        if (offset < i + len)
            return n;
        n += cp >= 0x10000 ? 2 : 1;
        i += len;
    }
    return n;
}

NSRange rangeOfComposedCharacterSequenceAtIndex(std::string_view s, size_t index)
{
    U16Map m = mapText(s);
    if (index >= m.u16.size())
        return NSRange {};
    auto b = boundaries(m.u16);
    size_t from = boundaryAtOrBefore(b, index);
    // Searching from index + 1 skips a boundary at `index` itself, which would give an empty
    // range. In "a😀b", index 2 gives {1, 2}.
    size_t to = boundaryAtOrAfter(b, index + 1);
    return NSRange { from, to - from };
}

NSRange rangeOfComposedCharacterSequencesForRange(std::string_view s, NSRange range)
{
    U16Map m = mapText(s);
    auto b = boundaries(m.u16);
    // NSNotFound counts as the start of the text. Capping the length before adding keeps a huge
    // length from wrapping past the end.
    size_t from = std::min(range.location == NSNotFound ? 0 : range.location, m.u16.size());
    size_t to = std::min(from + std::min(range.length, m.u16.size()), m.u16.size());
    // Both ends move outwards, so a cluster touched in part is taken whole. Even an empty range
    // inside a cluster grows to cover it, while one on a boundary stays empty.
    from = boundaryAtOrBefore(b, from);
    to = boundaryAtOrAfter(b, to);
    return NSRange { from, to - from };
}

size_t composedCharacterCount(std::string_view s)
{
    U16Map m = mapText(s);
    // n clusters have n + 1 boundaries, and an empty text has the single boundary 0, so it counts
    // as 0.
    return boundaries(m.u16).size() - 1;
}

std::string substringToIndex(std::string_view s, size_t index)
{
    U16Map m = mapText(s);
    if (index >= m.u16.size())
        return std::string(s);
    // Rounds down, so the result is at most `index` units and may be shorter: "a😀" cut at 2 gives
    // "a".
    return slice(s, m, 0, boundaryAtOrBefore(boundaries(m.u16), index));
}

std::string substringFromIndex(std::string_view s, size_t index)
{
    U16Map m = mapText(s);
    if (index >= m.u16.size())
        return {};
    // Rounds down as substringToIndex does, so for an index inside the text the two results join
    // up without losing or repeating a cluster.
    return slice(s, m, boundaryAtOrBefore(boundaries(m.u16), index), m.u16.size());
}

std::string substringWithRange(std::string_view s, NSRange range)
{
    // The widened range is already clamped to the text, so the map can be indexed with both of its
    // ends.
    NSRange r = rangeOfComposedCharacterSequencesForRange(s, range);
    U16Map m = mapText(s);
    return slice(s, m, r.location, r.end());
}

std::string cutToLength(std::string_view s, size_t maxLength) { return substringToIndex(s, maxLength); }

std::string stringByReplacingCharactersInRange(std::string_view s, NSRange range, std::string_view replacement)
{
    // Replaces whole clusters: a range covering only half of an emoji removes all of it.
    NSRange r = rangeOfComposedCharacterSequencesForRange(s, range);
    U16Map m = mapText(s);
    std::string out(s.substr(0, m.byteAt[r.location]));
    out.append(replacement);
    out.append(s.substr(m.byteAt[r.end()]));
    return out;
}

NSRange rangeOfString(std::string_view s, std::string_view search, unsigned options)
{
    if (search.empty() || s.empty())
        return NSRange {};
    const bool backwards = options & NSBackwardsSearch;
    if (!(options & NSCaseInsensitiveSearch)) {
        // An exact search compares bytes, so composed and decomposed forms of a letter differ. The
        // byte position is then converted to units.
        size_t at = backwards ? s.rfind(search) : s.find(search);
        if (at == std::string_view::npos)
            return NSRange {};
        size_t loc = indexOfByteOffset(s, at);
        return NSRange { loc, length(search) };
    }
    // Case-insensitive: compare code points by simple case folding, which keeps lengths.
    auto toCodePoints = [](std::string_view t, std::vector<size_t>* unitStart) {
        std::vector<char32_t> out;
        size_t units = 0;
        for (size_t i = 0; i < t.size();) {
            size_t len;
            char32_t cp = decodeAt(t, i, len);
            // Simple folding turns one code point into one code point, so hay[i] and starts[i]
            // describe the same character. Forms that fold to several, such as "ß" to "ss", do not
            // match here.
            out.push_back(static_cast<char32_t>(u_foldCase(static_cast<UChar32>(cp), U_FOLD_CASE_DEFAULT)));
            if (unitStart)
                unitStart->push_back(units);
            units += cp >= 0x10000 ? 2 : 1;
            i += len;
        }
        // The extra entry gives the end of a match that reaches the end of the text.
        if (unitStart)
            unitStart->push_back(units);
        return out;
    };
    std::vector<size_t> starts;
    auto hay = toCodePoints(s, &starts);
    auto needle = toCodePoints(search, nullptr);
    // Must come before `last` is computed, since the unsigned subtraction would wrap for a needle
    // longer than the text.
    if (needle.size() > hay.size())
        return NSRange {};
    auto matchesAt = [&](size_t i) { return std::equal(needle.begin(), needle.end(), hay.begin() + static_cast<long>(i)); };
    const size_t last = hay.size() - needle.size();
    if (backwards) {
        // Tests i before decrementing it, so the loop visits `last` down to 0 and stops without
        // needing a negative value.
        for (size_t i = last + 1; i-- > 0;)
            if (matchesAt(i))
                return NSRange { starts[i], starts[i + needle.size()] - starts[i] };
    } else {
        for (size_t i = 0; i <= last; ++i)
            if (matchesAt(i))
                return NSRange { starts[i], starts[i + needle.size()] - starts[i] };
    }
    return NSRange {};
}

// An empty search text is not contained, and the prefix and suffix tests below likewise refuse an
// empty argument, unlike the standard library's.
bool containsString(std::string_view s, std::string_view search) { return !search.empty() && s.find(search) != std::string_view::npos; }
bool hasPrefix(std::string_view s, std::string_view prefix) { return !prefix.empty() && s.substr(0, prefix.size()) == prefix; }
bool hasSuffix(std::string_view s, std::string_view suffix) { return !suffix.empty() && s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix; }

NSComparisonResult caseInsensitiveCompare(std::string_view a, std::string_view b)
{
    // Uses full case folding, so "ß" and "ss" compare equal here although the case-insensitive
    // rangeOfString tells them apart.
    int8_t r = unicode(a).caseCompare(unicode(b), U_FOLD_CASE_DEFAULT);
    return r < 0 ? NSOrderedAscending : (r > 0 ? NSOrderedDescending : NSOrderedSame);
}

NSComparisonResult compare(std::string_view a, std::string_view b)
{
    // Code point order equals UTF-16 order except around surrogates; compare as the platform does.
    int8_t r = unicode(a).compare(unicode(b));
    return r < 0 ? NSOrderedAscending : (r > 0 ? NSOrderedDescending : NSOrderedSame);
}

bool isEqualIgnoringCase(std::string_view a, std::string_view b) { return caseInsensitiveCompare(a, b) == NSOrderedSame; }
// The root locale keeps the result independent of the user's language; "I" becomes "i" even under
// Turkish settings.
std::string lowercaseString(std::string_view s) { return utf8(unicode(s).toLower(icu::Locale::getRoot())); }
std::string uppercaseString(std::string_view s) { return utf8(unicode(s).toUpper(icu::Locale::getRoot())); }

std::vector<std::string> componentsSeparatedByString(std::string_view s, std::string_view separator)
{
    std::vector<std::string> out;
    // An empty separator would be found at every position without advancing, so the text is
    // returned as one piece.
    if (separator.empty()) {
        out.emplace_back(s);
        return out;
    }
    size_t start = 0;
    for (;;) {
        size_t at = s.find(separator, start);
        // The rest is added even when empty, so there is one piece more than there are separators:
        // "a,,b" gives "a", "", "b", and an empty text gives one empty piece.
        if (at == std::string_view::npos) {
            out.emplace_back(s.substr(start));
            return out;
        }
        out.emplace_back(s.substr(start, at - start));
        start = at + separator.size();
    }
}

std::string componentsJoinedByString(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out.append(separator);
        out.append(parts[i]);
    }
    return out;
}

std::string stringByReplacingOccurrencesOfString(std::string_view s, std::string_view target, std::string_view replacement)
{
    if (target.empty())
        return std::string(s);
    std::string out;
    out.reserve(s.size());
    size_t start = 0;
    for (;;) {
        size_t at = s.find(target, start);
        if (at == std::string_view::npos)
            break;
        out.append(s.substr(start, at - start));
        out.append(replacement);
        // Continues after the target in the source, so inserted text is not searched again:
        // replacing "aa" by "b" in "aaa" gives "ba".
        start = at + target.size();
    }
    out.append(s.substr(start));
    return out;
}

std::string stringByTrimmingWhitespace(std::string_view s, bool newlines)
{
    size_t begin = 0, end = s.size();
    while (begin < end) {
        size_t len;
        char32_t cp = decodeAt(s, begin, len);
        if (!isSpace(cp, newlines))
            break;
        begin += len;
    }
    while (end > begin) {
        // Steps back over continuation bytes to the lead byte, so the last character can be
        // decoded whole.
        size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80)
            --start;
        size_t len;
        char32_t cp = decodeAt(s, start, len);
        // If the decoded character does not end exactly at `end`, the tail is malformed and
        // trimming stops there.
        if (start + len != end || !isSpace(cp, newlines))
            break;
        end = start;
    }
    return std::string(s.substr(begin, end - begin));
}

namespace {
// Skips ASCII blanks and line breaks only, so a number after a no-break space reads as 0.
size_t skipLeadingSpace(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == '\v' || s[i] == '\f'))
        ++i;
    return i;
}
} // namespace

// Reads an optional sign and the digits after it, ignoring whatever follows. "12px" gives 12, and
// a text without leading digits gives 0.
int64_t integerValue(std::string_view s)
{
    size_t i = skipLeadingSpace(s);
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    uint64_t value = 0;
    bool overflow = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        unsigned d = static_cast<unsigned>(s[i] - '0');
        // Tests before multiplying, allowing values up to 2^63, one more than INT64_MAX, so that
        // the digits of INT64_MIN can be read. Once set, the flag stays and the result saturates.
        if (value > (static_cast<uint64_t>(INT64_MAX) + 1 - d) / 10)
            overflow = true;
        if (!overflow)
            value = value * 10 + d;
    }
    if (overflow || (!negative && value > static_cast<uint64_t>(INT64_MAX)))
        return negative ? INT64_MIN : INT64_MAX;
    // 2^63 has no positive int64_t, so it is returned as INT64_MIN directly instead of being
    // converted and negated.
    if (negative)
        return value == static_cast<uint64_t>(INT64_MAX) + 1 ? INT64_MIN : -static_cast<int64_t>(value);
    return static_cast<int64_t>(value);
}

int intValue(std::string_view s)
{
    int64_t v = integerValue(s);
    // Saturates rather than dropping high bits: "3000000000" gives 2147483647.
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

double doubleValue(std::string_view s)
{
    size_t i = skipLeadingSpace(s);
    // from_chars does not accept a leading plus sign, so it is skipped by hand.
    if (i < s.size() && s[i] == '+')
        ++i;
    size_t j = i;
    if (j < s.size() && s[j] == '-')
        ++j;
    // Only digit forms: "inf", "nan" and hex read as junk (0), as the platform's scanner does.
    if (j >= s.size() || !((s[j] >= '0' && s[j] <= '9') || s[j] == '.'))
        return 0;
    double d = 0;
    auto r = std::from_chars(s.data() + i, s.data() + s.size(), d, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        bool neg = s[i] == '-';
        // Too small reads as zero, too large as infinity.
        size_t e = std::string_view(s.data() + i, s.size() - i).find_first_of("eE");
        bool tiny = e != std::string_view::npos && e + 1 < s.size() - i && s[i + e + 1] == '-';
        return tiny ? 0.0 : (neg ? -HUGE_VAL : HUGE_VAL);
    }
    // Catches what passes the first-character test but holds no number, such as "." alone.
    if (r.ec != std::errc())
        return 0;
    return d;
}

bool boolValue(std::string_view s)
{
    size_t i = skipLeadingSpace(s);
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    // Leading zeros are skipped so that the first other character decides: "007" is true, while
    // "0" and "-0" are false.
    while (i < s.size() && s[i] == '0')
        ++i;
    if (i >= s.size())
        return false;
    char c = s[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::string format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    va_list copy;
    // The first vsnprintf uses up `args`, so a second pass for long results needs its own copy.
    va_copy(copy, args);
    char buf[256];
    int n = std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    std::string out;
    if (n < 0) {
        va_end(copy);
        return out;
    }
    // `n` leaves out the terminator, so 255 characters still fit the buffer and 256 need the
    // second pass.
    if (static_cast<size_t>(n) < sizeof buf) {
        out.assign(buf, static_cast<size_t>(n));
    } else {
        out.resize(static_cast<size_t>(n));
        std::vsnprintf(out.data(), out.size() + 1, fmt, copy);
    }
    va_end(copy);
    return out;
}

std::string numberDescription(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    // Whole numbers below 1e15 print without a fraction or exponent, so 3.0 gives "3". The limit
    // also keeps the cast within int64_t.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<int64_t>(value));
    char buf[40];
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3.
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return buf;
}

namespace {
constexpr char kHex[] = "0123456789ABCDEF";
bool isUnreserved(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~'; }
int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
// Takes an unsigned byte so that the shift gives an index from 0 to 15; 0xE9 becomes "%E9".
void appendEscape(std::string& out, unsigned char c)
{
    out.push_back('%');
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 0xF]);
}
} // namespace

std::string stringByAddingPercentEscapes(std::string_view s)
{
    std::string out;
    out.reserve(s.size() * 3 / 2);
    // Works on bytes, so "é" becomes "%C3%A9". The percent sign is escaped too, so a second pass
    // would escape the escapes.
    for (unsigned char c : s) {
        if (isUnreserved(c))
            out.push_back(static_cast<char>(c));
        else
            appendEscape(out, c);
    }
    return out;
}

std::string stringByAddingPercentEscapesForURL(std::string_view s)
{
    std::string out;
    out.reserve(s.size() * 3 / 2);
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        bool keep = c > 0x20 && c < 0x7F && std::string_view("\"<>\\^`{|}").find(static_cast<char>(c)) == std::string_view::npos;
        // A complete escape is left alone and a stray percent sign is escaped: "%41" stays, "100%"
        // becomes "100%25". Separators such as "/", "?" and "&" are also kept, so this suits a
        // whole URL and not a single value.
        if (c == '%')
            keep = i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0;
        if (keep)
            out.push_back(static_cast<char>(c));
        else
            appendEscape(out, c);
    }
    return out;
}

std::optional<std::string> stringByRemovingPercentEncoding(std::string_view s, bool plusAsSpace)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '%') {
            // Two characters must follow the percent sign; a cut-off escape fails the whole
            // decoding.
            if (i + 2 >= s.size())
                return std::nullopt;
            int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            out.push_back(static_cast<char>(hi * 16 + lo));
            // Decoded characters are not looked at again, so "%2B" stays a plus sign even with
            // plusAsSpace.
            i += 2;
        } else if (c == '+' && plusAsSpace) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    // Checked on the finished text because one character may be spread over several escapes, as in
    // "%C3%A9".
    if (!isValidUTF8(out))
        return std::nullopt;
    return out;
}

bool isValidUTF8(std::string_view s)
{
    for (size_t i = 0; i < s.size();) {
        UTF8Char ch = decodeUTF8(s, i);
        if (!ch.valid)
            return false;
        i += ch.length;
    }
    return true;
}

std::string sanitizedUTF8(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        UTF8Char ch = decodeUTF8(s, i);
        // Valid characters are copied as they are, and each invalid sequence reported by the
        // decoder becomes one U+FFFD.
        if (ch.valid)
            out.append(s.substr(i, ch.length));
        else
            appendUTF8(out, 0xFFFD);
        i += ch.length;
    }
    return out;
}

std::string stringByAppendingPathComponent(std::string_view path, std::string_view component)
{
    std::string base(path);
    // Keeps the last slash so that the root stays "/". With the slashes stripped from the
    // component, "/a/" and "/b" join as "/a/b".
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    size_t skip = 0;
    while (skip < component.size() && component[skip] == '/')
        ++skip;
    component.remove_prefix(skip);
    // An empty base gives the component without its leading slashes, so the result is relative: ""
    // and "/b" give "b".
    if (base.empty())
        return std::string(component);
    if (component.empty())
        return base;
    if (base != "/")
        base.push_back('/');
    base.append(component);
    return base;
}

std::string lastPathComponent(std::string_view path)
{
    if (path.empty())
        return {};
    std::string_view p = path;
    // Trailing slashes do not count as a component: "/a/b/" gives "b", and a path of slashes alone
    // gives "/".
    while (p.size() > 1 && p.back() == '/')
        p.remove_suffix(1);
    if (p == "/")
        return "/";
    size_t at = p.rfind('/');
    return std::string(at == std::string_view::npos ? p : p.substr(at + 1));
}

std::string stringByDeletingLastPathComponent(std::string_view path)
{
    std::string_view p = path;
    while (p.size() > 1 && p.back() == '/')
        p.remove_suffix(1);
    if (p == "/")
        return "/";
    size_t at = p.rfind('/');
    // A single relative name has no parent, so "a" gives an empty text, while "/a" gives "/"
    // below.
    if (at == std::string_view::npos)
        return {};
    if (at == 0)
        return "/";
    return std::string(p.substr(0, at));
}

std::string pathExtension(std::string_view path)
{
    std::string last = lastPathComponent(path);
    size_t dot = last.rfind('.');
    // A dot in first place marks a hidden file, not an extension: ".profile" has none, and
    // "a.tar.gz" has "gz".
    if (dot == std::string::npos || dot == 0)
        return {};
    return last.substr(dot + 1);
}

std::string stringByDeletingPathExtension(std::string_view path)
{
    std::string ext = pathExtension(path);
    // Without an extension the path comes back untouched, trailing slashes included; a lone final
    // dot, as in "a.", is kept as well.
    if (ext.empty())
        return std::string(path);
    std::string p(path);
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    // Trailing slashes are gone by now, so the extension sits at the very end and the extra 1
    // removes its dot: "/a/b.txt/" gives "/a/b".
    return p.substr(0, p.size() - ext.size() - 1);
}

std::string stringByAppendingPathExtension(std::string_view path, std::string_view ext)
{
    std::string p(path);
    // Stripped first so that the extension joins the name: "a/" with "txt" gives "a.txt".
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    if (ext.empty())
        return p;
    return p + "." + std::string(ext);
}

std::vector<std::string> pathComponents(std::string_view path)
{
    std::vector<std::string> out;
    // The root is added by hand because splitting yields only an empty piece for it, which the
    // loop drops along with those from doubled slashes: "/a//b/" gives "/", "a", "b".
    if (!path.empty() && path.front() == '/')
        out.emplace_back("/");
    for (auto& part : componentsSeparatedByString(path, "/"))
        if (!part.empty())
            out.push_back(part);
    return out;
}

} // namespace NSString
