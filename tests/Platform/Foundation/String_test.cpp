/*
 * Checks the NSString helpers, which work on UTF-8 std::string values while lengths, indexes and
 * ranges count UTF-16 units. Most tests walk a table of inputs and expected results, or compare
 * single calls with literals. The composed characters defined first are shared by the length, cut
 * and range tests, where one visible character spans several units. The helpers are called as
 * plain static functions, and no test depends on an earlier call.
 */
#include "support/FolioTest.h"

#include <Foundation/NSString.h>

#include <climits>

namespace {

using StringTest = FolioTest;

// Three emoji of two units each and two joiners of one unit make 8 UTF-16 units in one visible
// character.
const std::string kFamily = "\U0001F468\u200D\U0001F469\u200D\U0001F467"; // man, ZWJ, woman, ZWJ, girl
// A flag is a pair of regional indicators, each a surrogate pair, so it takes 4 units.
const std::string kFlagCN = "\U0001F1E8\U0001F1F3";
const std::string kFlagUS = "\U0001F1FA\U0001F1F8";
const std::string kThumbSkin = "\U0001F44D\U0001F3FD";
// The digit, the variation selector and the enclosing keycap take one unit each, 3 in all.
const std::string kKeycap = "1\uFE0F\u20E3";
const std::string kEAcute = "e\u0301"; // decomposed: e + combining acute

struct LengthCase {
    std::string text;
    // Length in UTF-16 code units, not in bytes or code points.
    size_t units;
    // Number of characters as a reader sees them, with joined sequences and combining marks
    // counted once.
    size_t characters;
};

TEST_F(StringTest, LengthCountsUtf16UnitsAsThePlatformDoes)
{
    // The last row mixes widths: 1 + 2 + 1 + 4 = 8 units for 4 visible characters.
    const LengthCase cases[] = {
        { "", 0, 0 },
        { "abc", 3, 3 },
        { "中文字", 3, 3 },
        { "😀", 2, 1 },
        { kFamily, 8, 1 },
        { kFlagCN, 4, 1 },
        { kThumbSkin, 4, 1 },
        { kKeycap, 3, 1 },
        { kEAcute, 2, 1 },
        { "a😀中" + kFlagCN, 8, 4 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NSString::length(c.text), c.units) << c.text;
        EXPECT_EQ(NSString::composedCharacterCount(c.text), c.characters) << c.text;
        // Going to UTF-16 and back must give the same bytes, so kEAcute has to stay decomposed.
        EXPECT_EQ(NSString::fromUTF16(NSString::toUTF16(c.text)), c.text);
    }
}

struct CutCase {
    std::string text;
    // Upper bound in UTF-16 units; it may fall inside a character or beyond the end of the text.
    size_t limit;
    std::string expected;
};

TEST_F(StringTest, CutsNeverSplitSurrogatePairsOrComposedCharacters)
{
    // A cut rounds down to the start of the character it would split. In "a" + kFamily the family
    // takes units 1 to 8, so a limit of 8 still misses its last unit and leaves "a", while 9 takes
    // everything. When the first character doesn't fit, the result is empty.
    const CutCase cases[] = {
        { "abcdef", 3, "abc" },
        { "abc", 10, "abc" },
        { "中文字符", 2, "中文" },
        { "ab😀", 3, "ab" },           // inside the pair
        { "ab😀", 4, "ab😀" },
        { "a" + kFamily, 5, "a" },      // inside a ZWJ sequence
        { "a" + kFamily, 8, "a" },
        { "a" + kFamily, 9, "a" + kFamily },
        { kFlagCN + kFlagUS, 6, kFlagCN }, // between the two regional indicators of a flag
        { kFlagCN + kFlagUS, 4, kFlagCN },
        { kThumbSkin + "a", 2, "" },   // the skin-tone modifier belongs to the thumb
        { kThumbSkin + "a", 5, kThumbSkin + "a" },
        { kEAcute + "x", 1, "" },     // the combining mark belongs to its base
        { kEAcute + "x", 2, kEAcute },
        { kKeycap + "2", 2, "" },
        { "x", 0, "" },
    };
    for (const auto& c : cases) {
        std::string cut = NSString::cutToLength(c.text, c.limit);
        EXPECT_EQ(cut, c.expected) << c.text << " at " << c.limit;
        EXPECT_LE(NSString::length(cut), c.limit);
        // The two halves of a cut put back together give the text.
        EXPECT_EQ(NSString::substringToIndex(c.text, c.limit) + NSString::substringFromIndex(c.text, c.limit), c.text);
    }
}

TEST_F(StringTest, RangesAreInUtf16UnitsAndWidenToWholeCharacters)
{
    // Unit positions used below: "a" is 0, the emoji 1 and 2, "b" 3, "中" 4, the family 5 to 12 and
    // "z" 13.
    const std::string s = "a😀b中" + kFamily + "z";
    EXPECT_EQ(NSString::rangeOfString(s, "中"), NSMakeRange(4, 1));
    EXPECT_EQ(NSString::rangeOfString(s, "z"), NSMakeRange(13, 1));
    EXPECT_FALSE(NSString::rangeOfString(s, "q").found());
    // An empty search string counts as not found, rather than as a match at index 0.
    EXPECT_FALSE(NSString::rangeOfString(s, "").found());
    // Index 2 is the second half of the surrogate pair, so the range starts one unit earlier.
    EXPECT_EQ(NSString::rangeOfComposedCharacterSequenceAtIndex(s, 2), NSMakeRange(1, 2));
    EXPECT_EQ(NSString::rangeOfComposedCharacterSequenceAtIndex(s, 7), NSMakeRange(5, 8));
    // The range starts in the middle of the emoji and is widened to units 1 to 3, so the result is
    // longer than the two units asked for.
    EXPECT_EQ(NSString::substringWithRange(s, NSMakeRange(2, 2)), "😀b");
    EXPECT_EQ(NSString::stringByReplacingCharactersInRange(s, NSMakeRange(4, 1), "文"), "a😀b文" + kFamily + "z");
    // "a" is one byte and the emoji four, so unit 3 is byte 5. The next check goes the other way.
    EXPECT_EQ(NSString::byteOffsetOfIndex(s, 3), 5u);
    EXPECT_EQ(NSString::indexOfByteOffset(s, 5), 3u);
}

TEST_F(StringTest, SearchesCanIgnoreCaseAndRunBackwards)
{
    EXPECT_EQ(NSString::rangeOfString("Hello World", "WORLD", NSCaseInsensitiveSearch), NSMakeRange(6, 5));
    // A backwards search finds the last match, but its location is still counted from the start.
    EXPECT_EQ(NSString::rangeOfString("abab", "ab", NSBackwardsSearch), NSMakeRange(2, 2));
    // The emoji takes units 0 and 1, so the two "Ä" are at 2 and 4. The options combine, and the
    // last match wins.
    EXPECT_EQ(NSString::rangeOfString("😀ÄbÄ", "ä", NSCaseInsensitiveSearch | NSBackwardsSearch), NSMakeRange(4, 1));
    // "ß" has to match "SS", so comparing character by character after lowercasing is not enough:
    // the two texts differ in length.
    EXPECT_EQ(NSString::caseInsensitiveCompare("Straße", "STRASSE"), NSOrderedSame);
    // With case respected the result would flip, since "B" (66) sorts before "a" (97).
    EXPECT_EQ(NSString::caseInsensitiveCompare("apple", "Banana"), NSOrderedAscending);
    EXPECT_EQ(NSString::compare("b", "a"), NSOrderedDescending);
    EXPECT_EQ(NSString::lowercaseString("ÀBC"), "àbc");
    EXPECT_EQ(NSString::uppercaseString("abc中"), "ABC中");
    EXPECT_TRUE(NSString::hasPrefix("wx123://", "wx"));
    // An empty prefix gives false, in line with the empty search string, which is never found;
    // std::string conventions would give true.
    EXPECT_FALSE(NSString::hasPrefix("abc", ""));
    EXPECT_TRUE(NSString::hasSuffix("a.png", ".png"));
    EXPECT_TRUE(NSString::containsString("/Date(123)/", "/Date"));
}

TEST_F(StringTest, SplitJoinReplaceAndTrim)
{
    // Two separators in a row leave an empty piece between them, so positions in the result match
    // fields in the text.
    EXPECT_EQ(NSString::componentsSeparatedByString("a,,b", ","), (std::vector<std::string> { "a", "", "b" }));
    // Empty text gives one empty piece, so the result is not an empty vector.
    EXPECT_EQ(NSString::componentsSeparatedByString("", ","), (std::vector<std::string> { "" }));
    EXPECT_EQ(NSString::componentsSeparatedByString("a::b", "::"), (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(NSString::componentsJoinedByString({ "1", "2", "3" }, ","), "1,2,3");
    EXPECT_EQ(NSString::stringByReplacingOccurrencesOfString("(1)/(2)/", ")/", ""), "(1(2");
    // An empty search string replaces nothing; it must neither loop nor insert between characters.
    EXPECT_EQ(NSString::stringByReplacingOccurrencesOfString("aaa", "", "x"), "aaa");
    EXPECT_EQ(NSString::stringByTrimmingWhitespace("  a b \n\t"), "a b");
    // Trimming covers the ideographic space and the no-break space too, while the space inside the
    // text stays.
    EXPECT_EQ(NSString::stringByTrimmingWhitespace("\u3000中 文\u00A0"), "中 文");
    // With false, line breaks are not trimmed. They sit at both ends here and so shield the spaces
    // next to them.
    EXPECT_EQ(NSString::stringByTrimmingWhitespace("\n a \n", false), "\n a \n");
    EXPECT_EQ(NSString::stringByTrimmingWhitespace(" \n "), "");
}

TEST_F(StringTest, NumberValuesReadTheLeadingNumberAndZeroOnJunk)
{
    // Leading whitespace and a sign are accepted, and reading stops at the first character that
    // doesn't fit, so "3.9" gives 3. Values out of range stop at the limits of int64_t instead of
    // wrapping.
    const std::pair<const char*, int64_t> integers[] = {
        { "12abc", 12 }, { "  -7x", -7 }, { "+3", 3 }, { "abc", 0 }, { "", 0 }, { "3.9", 3 },
        { "99999999999999999999", INT64_MAX }, { "-99999999999999999999", INT64_MIN }, { "\n42", 42 },
    };
    for (const auto& [text, value] : integers)
        EXPECT_EQ(NSString::integerValue(text), value) << text;
    // 99999999999 fits in 64 bits but not in an int, so it must be clamped to int's range and not
    // just narrowed.
    EXPECT_EQ(NSString::intValue("99999999999"), INT_MAX);
    // "inf" must give 0 although strtod would accept it, so passing the text straight to strtod is
    // not enough.
    const std::pair<const char*, double> doubles[] = {
        { "3.5kg", 3.5 }, { "-0.25", -0.25 }, { ".5", 0.5 }, { "1e3", 1000 }, { "abc", 0 }, { "inf", 0 }, { " 8.4", 8.4 },
    };
    for (const auto& [text, value] : doubles)
        EXPECT_DOUBLE_EQ(NSString::doubleValue(text), value) << text;
    // Spaces, a sign and leading zeros are passed over, and the next character decides: "007" is
    // true because of its 7, "  t" because of its letter, and "0" has nothing left.
    const std::pair<const char*, bool> flags[] = {
        { "YES", true }, { "yes", true }, { "true", true }, { "1", true }, { "007", true }, { "-1", true },
        { "NO", false }, { "0", false }, { "", false }, { "false", false }, { "  t", true },
    };
    for (const auto& [text, value] : flags)
        EXPECT_EQ(NSString::boolValue(text), value) << text;
}

TEST_F(StringTest, FormatAndNumberDescriptions)
{
    EXPECT_EQ(NSString::format("%s分钟前", "5"), "5分钟前");
    // 12345 / 10000.0 is 1.2345, which one decimal place shortens to 1.2.
    EXPECT_EQ(NSString::format("%.1f万", 12345 / 10000.0), "1.2万");
    EXPECT_EQ(NSString::format("%ld-%zd", 7L, static_cast<size_t>(8)), "7-8");
    // Long output must come back whole, so the result can't be limited to a small fixed buffer.
    EXPECT_EQ(NSString::format("%s", std::string(300, 'x').c_str()).size(), 300u);
    // A whole number is written without a decimal part, and 3.14 below without the extra digits of
    // its binary form.
    EXPECT_EQ(NSString::numberDescription(3), "3");
    EXPECT_EQ(NSString::numberDescription(0.5), "0.5");
    EXPECT_EQ(NSString::numberDescription(3.14), "3.14");
}

TEST_F(StringTest, PercentEscapingAndUtf8Decoding)
{
    // This form is for a single component, so "&", "=" and "/" are escaped as well. "中" becomes
    // its three UTF-8 bytes, and "~" stays.
    EXPECT_EQ(NSString::stringByAddingPercentEscapes("a b&c=d/中~"), "a%20b%26c%3Dd%2F%E4%B8%AD~");
    // This form takes a whole URL: its delimiters and the existing escape %41 stay as they are,
    // and only what can't appear in a URL is escaped.
    EXPECT_EQ(NSString::stringByAddingPercentEscapesForURL("http://a.com/a b?q=中&x=%41"), "http://a.com/a%20b?q=%E4%B8%AD&x=%41");
    // A "%" without two hex digits after it is no escape, so it is escaped itself.
    EXPECT_EQ(NSString::stringByAddingPercentEscapesForURL("100%"), "100%25");
    EXPECT_EQ(NSString::stringByRemovingPercentEncoding("%E4%B8%AD%20x"), "中 x");
    // "+" turns into a space only when the second argument asks for it.
    EXPECT_EQ(NSString::stringByRemovingPercentEncoding("a+b", true), "a b");
    EXPECT_EQ(NSString::stringByRemovingPercentEncoding("a+b"), "a+b");
    // "%E4%B8" and "%FF" are well-formed escapes, but their bytes are not complete UTF-8, so they
    // fail like the malformed ones. The empty optional keeps failure apart from an empty result.
    for (const char* bad : { "%zz", "%E4%B8", "%", "%4", "%FF" })
        EXPECT_FALSE(NSString::stringByRemovingPercentEncoding(bad).has_value()) << bad;
}

TEST_F(StringTest, InvalidUtf8IsCountedAndRepairedNotTrustedBlindly)
{
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // \xff escape.
    const std::string bad = std::string("a\xff") + "b\xe4\xb8";
    EXPECT_FALSE(NSString::isValidUTF8(bad));
    EXPECT_TRUE(NSString::isValidUTF8("中\uFFFD"));
    // A sequence cut short (E4 B8) is one U+FFFD, a byte that never begins one (FF) another.
    EXPECT_EQ(NSString::sanitizedUTF8(bad), "a\uFFFDb\uFFFD");
    // "a", the stray byte, "b" and the cut sequence count one unit each, the same as in the
    // repaired text.
    EXPECT_EQ(NSString::length(bad), 4u);
    // A substring keeps the original bytes; only sanitizedUTF8 puts U+FFFD in their place.
    EXPECT_EQ(NSString::substringToIndex(bad, 2), "a\xff");
}

TEST_F(StringTest, PathHelpers)
{
    EXPECT_EQ(NSString::stringByAppendingPathComponent("/a/b/", "c.png"), "/a/b/c.png");
    EXPECT_EQ(NSString::stringByAppendingPathComponent("/", "x"), "/x");
    EXPECT_EQ(NSString::stringByAppendingPathComponent("", "x"), "x");
    EXPECT_EQ(NSString::lastPathComponent("/a/b.tar.gz"), "b.tar.gz");
    EXPECT_EQ(NSString::lastPathComponent("/a/b/"), "b");
    EXPECT_EQ(NSString::lastPathComponent("/"), "/");
    EXPECT_EQ(NSString::stringByDeletingLastPathComponent("/a/b"), "/a");
    EXPECT_EQ(NSString::stringByDeletingLastPathComponent("/a"), "/");
    // A relative path with one component has no parent to name, so the result is empty rather than
    // "/" or ".".
    EXPECT_EQ(NSString::stringByDeletingLastPathComponent("a"), "");
    EXPECT_EQ(NSString::pathExtension("/a/b.tar.gz"), "gz");
    // A dot at the start belongs to the name and doesn't begin an extension.
    EXPECT_EQ(NSString::pathExtension("/a/.hidden"), "");
    EXPECT_EQ(NSString::stringByDeletingPathExtension("/a/b.png"), "/a/b");
    EXPECT_EQ(NSString::stringByAppendingPathExtension("/a/b", "jpg"), "/a/b.jpg");
    // The leading slash is a component of its own, while doubled and trailing slashes add none.
    EXPECT_EQ(NSString::pathComponents("/a//b/"), (std::vector<std::string> { "/", "a", "b" }));
}

} // namespace
