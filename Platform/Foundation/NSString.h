#pragma once
// Text helpers with the platform's NSString semantics on UTF-8 std::string. Lengths, indices and
// ranges are in UTF-16 code units (an emoji outside the BMP counts two). Cuts never split a
// surrogate pair or a composed character sequence (a base with its combining marks, an emoji ZWJ
// sequence, a flag, a skin-tone modifier, a keycap): an index inside one snaps to its start.
// Malformed UTF-8 reads as U+FFFD by the codec's one rule (below).
#include <Foundation/NSRange.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum NSComparisonResult { NSOrderedAscending = -1, NSOrderedSame = 0, NSOrderedDescending = 1 };

enum NSStringCompareOptions : unsigned {
    NSCaseInsensitiveSearch = 1,
    NSLiteralSearch = 2,
    NSBackwardsSearch = 4,
};

namespace NSString {

// --- The codec --------------------------------------------------------------------------------------
// The platform's one UTF-8 <-> UTF-16 codec: everything that measures, cuts or draws text reads it
// through these. Malformed UTF-8 follows Unicode's recommended practice: each maximal ill-formed
// subsequence reads as one U+FFFD. A byte that can never begin a sequence (80-BF, C0, C1, F5-FF) or
// a lead byte whose next byte is out of its range stands alone ("a C0 80 b" is a, FFFD, FFFD, b;
// "a F4 90 80 80 b" four FFFDs), while a well-begun sequence cut short is one U+FFFD over the bytes
// it has ("E2 82" before "b" is one). Overlong forms, surrogates and values past U+10FFFF never
// decode. A lone surrogate in UTF-16 writes as U+FFFD.
struct UTF8Char {
    char32_t codePoint = 0;  // U+FFFD when !valid
    size_t length = 1;       // bytes read, at least 1
    bool valid = true;
};
// The character that starts at byte `offset` (< s.size()).
inline UTF8Char decodeUTF8(std::string_view s, size_t offset)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(offset);
    if (c < 0x80)
        return { c, 1, true };
    size_t follow;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF; // the range of the next byte
    if (c >= 0xC2 && c <= 0xDF) {
        follow = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        follow = 2;
        cp = c & 0x0F;
        lo = c == 0xE0 ? 0xA0 : 0x80; // overlong
        hi = c == 0xED ? 0x9F : 0xBF; // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        follow = 3;
        cp = c & 0x07;
        lo = c == 0xF0 ? 0x90 : 0x80; // overlong
        hi = c == 0xF4 ? 0x8F : 0xBF; // past U+10FFFF
    } else {
        return { 0xFFFD, 1, false };
    }
    for (size_t k = 1; k <= follow; ++k) {
        if (offset + k >= s.size() || byte(offset + k) < lo || byte(offset + k) > hi)
            return { 0xFFFD, k, false };
        cp = (cp << 6) | (byte(offset + k) & 0x3F);
        lo = 0x80;
        hi = 0xBF;
    }
    return { cp, follow + 1, true };
}
// Appends the UTF-8 form of `cp` (a surrogate or a value past U+10FFFF as U+FFFD).
void appendUTF8(std::string& out, char32_t cp);
// The code point at UTF-16 index `index` (< s.size()) and how many units it takes (1 or 2).
char32_t decodeUTF16(std::u16string_view s, size_t index, size_t& units);

// --- UTF-16 view -------------------------------------------------------------------------------
// Number of UTF-16 code units (NSString length).
size_t length(std::string_view s);
std::u16string toUTF16(std::string_view s);
std::string fromUTF16(std::u16string_view s);
// Byte offset in `s` of UTF-16 index `index` (clamped to the end; an index inside a surrogate pair
// gives the pair's start).
size_t byteOffsetOfIndex(std::string_view s, size_t index);
// UTF-16 index of byte offset `offset` (an offset inside a UTF-8 sequence gives its start).
size_t indexOfByteOffset(std::string_view s, size_t offset);

// --- Composed characters --------------------------------------------------------------------------
// The composed character sequence that holds UTF-16 index `index` (NSNotFound range past the end).
NSRange rangeOfComposedCharacterSequenceAtIndex(std::string_view s, size_t index);
// Widens `range` to whole composed character sequences.
NSRange rangeOfComposedCharacterSequencesForRange(std::string_view s, NSRange range);
// Number of user-perceived characters.
size_t composedCharacterCount(std::string_view s);

// --- Cuts in UTF-16 units -------------------------------------------------------------------------
// The first `index` units, cut back to a composed-character boundary (so the result may be shorter).
std::string substringToIndex(std::string_view s, size_t index);
// From `index` on, starting at the same boundary substringToIndex cuts at, so that
// substringToIndex(s, i) + substringFromIndex(s, i) == s.
std::string substringFromIndex(std::string_view s, size_t index);
// The text of `range`, widened to whole composed characters and clamped to the text.
std::string substringWithRange(std::string_view s, NSRange range);
// The longest prefix of whole composed characters whose UTF-16 length is at most `maxLength`.
std::string cutToLength(std::string_view s, size_t maxLength);
// Replaces the units of `range` (clamped, widened to whole characters) with `replacement`.
std::string stringByReplacingCharactersInRange(std::string_view s, NSRange range, std::string_view replacement);

// --- Searching and comparing ----------------------------------------------------------------------
// Range in UTF-16 units of the first (or, with NSBackwardsSearch, last) occurrence; not found gives
// location NSNotFound. An empty `search` is never found.
NSRange rangeOfString(std::string_view s, std::string_view search, unsigned options = 0);
bool containsString(std::string_view s, std::string_view search);
bool hasPrefix(std::string_view s, std::string_view prefix);
bool hasSuffix(std::string_view s, std::string_view suffix);
// Full Unicode case folding ("Straße" equals "STRASSE"), then code point order.
NSComparisonResult caseInsensitiveCompare(std::string_view a, std::string_view b);
NSComparisonResult compare(std::string_view a, std::string_view b);
bool isEqualIgnoringCase(std::string_view a, std::string_view b);
std::string lowercaseString(std::string_view s);
std::string uppercaseString(std::string_view s);

// --- Splitting, joining, replacing, trimming ------------------------------------------------------
// As componentsSeparatedByString: "a,,b" by "," gives "a", "", "b"; "" gives one empty component.
std::vector<std::string> componentsSeparatedByString(std::string_view s, std::string_view separator);
std::string componentsJoinedByString(const std::vector<std::string>& parts, std::string_view separator);
std::string stringByReplacingOccurrencesOfString(std::string_view s, std::string_view target, std::string_view replacement);
// Trims spaces and tabs (and with `newlines` also CR, LF and the Unicode line separators, plus
// U+3000 ideographic space and U+00A0).
std::string stringByTrimmingWhitespace(std::string_view s, bool newlines = true);

// --- Number and flag values (leading-number parse, 0 on junk) ------------------------------------
// Skips leading whitespace, reads an optional sign and digits; "12abc" is 12, "abc" is 0. Values past
// the 64-bit range saturate.
int64_t integerValue(std::string_view s);
int intValue(std::string_view s);
double doubleValue(std::string_view s);
// YES for a leading "Y", "y", "T", "t" or a digit 1-9 after optional whitespace, sign and zeros.
bool boolValue(std::string_view s);

// --- Formatting ------------------------------------------------------------------------------------
// printf-style formatting into a std::string (use %s with .c_str() for the platform's %@).
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The platform's text for a number: integers without a fraction, others with up to 15 significant
// digits ("0.5", "3.14").
std::string numberDescription(double value);

// --- Percent escaping ------------------------------------------------------------------------------
// Escapes every byte outside the unreserved set (A-Z a-z 0-9 - . _ ~) as %XX (upper-case hex).
std::string stringByAddingPercentEscapes(std::string_view s);
// Escapes what cannot stand in a URL at all (spaces, non-ASCII, quotes, <>, {}, |, \, ^, `, and a
// % that is not already an escape), keeping the URL's own delimiters; for whole URL texts.
std::string stringByAddingPercentEscapesForURL(std::string_view s);
// Decodes %XX escapes; nullopt when an escape is malformed or the bytes are not valid UTF-8.
// With `plusAsSpace` a '+' reads as a space (form encoding).
std::optional<std::string> stringByRemovingPercentEncoding(std::string_view s, bool plusAsSpace = false);

// --- UTF-8 -----------------------------------------------------------------------------------------
bool isValidUTF8(std::string_view s);
// Replaces each maximal ill-formed subsequence with U+FFFD (the codec's rule).
std::string sanitizedUTF8(std::string_view s);

// --- Paths -----------------------------------------------------------------------------------------
std::string stringByAppendingPathComponent(std::string_view path, std::string_view component);
std::string lastPathComponent(std::string_view path);
std::string stringByDeletingLastPathComponent(std::string_view path);
std::string pathExtension(std::string_view path);
std::string stringByDeletingPathExtension(std::string_view path);
std::string stringByAppendingPathExtension(std::string_view path, std::string_view ext);
std::vector<std::string> pathComponents(std::string_view path);

} // namespace NSString
