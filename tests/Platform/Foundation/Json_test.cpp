/*
 * Pins the exact text of the JSON writers and the strictness of the parser and accessors. A
 * parameterised suite compares written values with literal text, and the remaining tests cover
 * sorted output, string escaping, the NSJSONSerialization wrappers, parsing and typed reads. The
 * plain writer keeps insertion order, while the sorted writer gives equal dictionaries equal text.
 * Bad text gives an empty optional, and an accessor that meets a wrong type gives an empty
 * optional or a null pointer.
 */
#include "support/FolioTest.h"

#include <Foundation/Json.h>
#include <Foundation/NSJSONSerialization.h>

#include <limits>
#include <string>

namespace {

// One row of the writer table. The name becomes part of the test's name, so it must be unique and
// made of letters and digits.
struct WriteCase {
    const char* name;
    Json value;
    const char* expected;
};

// GoogleTest finds this by argument lookup and prints the row's name in reports. Without it, the
// struct would be shown as a dump of its bytes.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

// The shared fixture takes no parameter of its own, so the parameter interface is mixed in to make
// GetParam available.
class JsonWriterTest : public FolioTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(JsonWriterTest, WritesTheAppsExactText)
{
    EXPECT_EQ(JSON::write(GetParam().value), GetParam().expected);
}

// Explicit lengths keep NUL bytes in the input. The invalid UTF-8 row gives one replacement
// character per bad byte: \xff gives one, the cut-off \xe4\xb8 two and the encoded surrogate
// \xed\xa0\x80 three. Its input is split before "b" because b is a hex digit and would otherwise
// be read as part of the \xb8 escape.
const WriteCase kWriteCases[] = {
    { "slash", Json { { "url", "http://a.com/b" } }, R"({"url":"http:\/\/a.com\/b"})" },
    { "quoteBackslash", Json("a\"b\\c"), R"("a\"b\\c")" },
    { "namedControls", Json("\n\r\t\b\f"), R"("\n\r\t\b\f")" },
    { "otherControls", Json(std::string("\x01\x1f\x00", 3)), R"("\u0001\u001f\u0000")" },
    { "deleteKeptRaw", Json("\x7f"), "\"\x7f\"" },
    { "nonAsciiKeptAsUtf8", Json { { "标题", "中文😀é" } }, "{\"标题\":\"中文😀é\"}" },
    { "keysEscapedToo", Json { { "a/b", 1 } }, R"({"a\/b":1})" },
    { "integers", Json::array({ 0, -5, 1234567890123LL }), "[0,-5,1234567890123]" },
    { "unsignedMax", Json(std::numeric_limits<uint64_t>::max()), "18446744073709551615" },
    { "integralDoubleWithoutFraction", Json::array({ 3.0, -2.0 }), "[3,-2]" },
    { "fractions", Json::array({ 1.5, 0.1, -0.25 }), "[1.5,0.1,-0.25]" },
    { "notFiniteAsNull", Json(std::numeric_limits<double>::quiet_NaN()), "null" },
    { "flagsApartFromNumbers", Json::array({ true, false, 1, 0 }), "[true,false,1,0]" },
    { "null", Json(nullptr), "null" },
    { "invalidUtf8Replaced", Json(std::string("a\xff\xe4\xb8") + "b\xed\xa0\x80"), "\"a\uFFFD\uFFFD\uFFFDb\uFFFD\uFFFD\uFFFD\"" },
    { "fourByteKept", Json("\U0001F600\U0010FFFF"), "\"\U0001F600\U0010FFFF\"" },
    { "emptyContainers", Json { { "a", Json::array() }, { "o", Json::object() } }, R"({"a":[],"o":{}})" },
    { "nesting", Json { { "p", Json::array({ 1, Json { { "b", nullptr }, { "c", Json::array({ "x/" }) } } }) } }, R"({"p":[1,{"b":null,"c":["x\/"]}]})" },
    { "insertionOrderKept", Json { { "z", 1 }, { "a", 2 }, { "m", 3 } }, R"({"z":1,"a":2,"m":3})" },
};

INSTANTIATE_TEST_SUITE_P(Cases, JsonWriterTest, ::testing::ValuesIn(kWriteCases), [](const auto& info) { return std::string(info.param.name); });

using JsonTest = FolioTest;

TEST_F(JsonTest, SortedWriterOrdersKeysAtEveryDepth)
{
    Json v = { { "b", 1 }, { "a", { { "d", 1 }, { "c", Json::array({ Json { { "y", 1 }, { "x", 2 } } }) } } }, { "B", true } };
    // Keys are ordered by byte value, so "B" (66) comes before "a" (97). Arrays keep their order,
    // but the dictionary inside the array is sorted as well.
    EXPECT_EQ(JSON::writeSorted(v), R"({"B":true,"a":{"c":[{"x":2,"y":1}],"d":1},"b":1})");
}

TEST_F(JsonTest, SortedTextIsEqualForEqualDictionariesBuiltInAnyOrder)
{
    Json one = Json::object();
    one["Text"] = "你好/world";
    one["X"] = 10;
    one["Medias"] = Json::array({ 1, 2 });
    Json two = Json::object();
    two["Medias"] = Json::array({ 1, 2 });
    two["X"] = 10;
    two["Text"] = "你好/world";
    // The plain texts must differ, otherwise the equality below would not show that sorting does
    // anything.
    EXPECT_NE(JSON::write(one), JSON::write(two));
    EXPECT_EQ(JSON::writeSorted(one), JSON::writeSorted(two));
}

TEST_F(JsonTest, StringEscapingIsTheSameAtEveryPlaceInLongTexts)
{
    // Texts are scanned many bytes at a time: every special byte must be caught wherever it falls,
    // and the buffer writer must give the string writer's text.
    struct Special {
        const char* raw;
        const char* written;
    };
    // Bytes that do not form valid UTF-8 are replaced one by one, so the two-byte start \xe4\xb8
    // gives two replacement characters. \x7f and complete characters pass through unchanged.
    const Special specials[] = { { "\"", "\\\"" }, { "\\", "\\\\" }, { "/", "\\/" }, { "\n", "\\n" }, { "\x01", "\\u0001" }, { "\x1f", "\\u001f" },
        { "\x7f", "\x7f" }, { "é", "é" }, { "中", "中" }, { "😀", "😀" }, { "\xff", "\xEF\xBF\xBD" }, { "\xc3", "\xEF\xBF\xBD" },
        { "\xe4\xb8", "\xEF\xBF\xBD\xEF\xBF\xBD" }, { " ", " " } };
    for (const auto& sp : specials)
        for (size_t length : { 0u, 15u, 16u, 17u, 40u })
            for (size_t at = 0; at <= length; ++at) {
                // The special bytes are inserted between the fillers, so the text is longer than
                // length by their count. Lengths 15, 16 and 17 put them just before, on and just
                // after a 16-byte boundary, and length 0 leaves them alone in the text.
                const std::string text = std::string(at, 'a') + sp.raw + std::string(length - at, 'b');
                const std::string expected = "\"" + std::string(at, 'a') + sp.written + std::string(length - at, 'b') + "\"";
                std::string appended;
                JSON::appendString(appended, text);
                EXPECT_EQ(appended, expected) << "at " << at << " of " << length;
                // writeString gets a bare pointer with no size, so the caller must first reserve
                // maxStringText bytes for the unescaped byte count. It returns the end of what it
                // wrote, and the buffer is cut to that.
                std::string buffer(JSON::maxStringText(text.size()), '\0');
                buffer.resize(static_cast<size_t>(JSON::writeString(buffer.data(), text) - buffer.data()));
                EXPECT_EQ(buffer, expected) << "at " << at << " of " << length;
            }
    // The most a text can take: every byte escaped six bytes wide.
    const std::string controls(33, '\x01');
    // 33 bytes at six characters each plus two quotes make 200. The returned end must equal the
    // end of the buffer, so the bound is exact and not merely large enough.
    std::string buffer(JSON::maxStringText(controls.size()), '\0');
    EXPECT_EQ(JSON::writeString(buffer.data(), controls), buffer.data() + buffer.size());
}

TEST_F(JsonTest, WriterAgreesWithTheLibraryWhereNoSlashIsInvolved)
{
    Json v = { { "name", "作品 1" }, { "n", 42 }, { "f", false }, { "list", Json::array({ "a", nullptr, 2.5 }) } };
    // The library's dump leaves slashes unescaped, so the two writers can agree only on a value
    // without any.
    EXPECT_EQ(JSON::write(v), v.dump());
}

TEST_F(JsonTest, SerializationWrappersKeepNullApartFromMissingAndFlagsFromNumbers)
{
    std::string error;
    EXPECT_FALSE(NSJSONSerialization::JSONObjectWithData("{\"a\":", &error).has_value());
    EXPECT_FALSE(error.empty());
    auto v = NSJSONSerialization::JSONObjectWithData(R"({"b":1,"a":null,"f":true})");
    ASSERT_TRUE(v.has_value());
    EXPECT_TRUE((*v)["a"].is_null());
    EXPECT_TRUE((*v)["f"].is_boolean());
    (*v)["new"] = "x/y"; // containers are mutable
    EXPECT_EQ(NSJSONSerialization::dataWithJSONObject(*v), R"({"b":1,"a":null,"f":true,"new":"x\/y"})");
    // The same value in two orders: by default "new" comes last because it was added last, with
    // the sorting option "a" moves ahead of "b".
    EXPECT_EQ(NSJSONSerialization::dataWithJSONObject(*v, NSJSONWritingSortedKeys), R"({"a":null,"b":1,"f":true,"new":"x\/y"})");
    // A bare number is not accepted as a top-level object.
    EXPECT_FALSE(NSJSONSerialization::isValidJSONObject(Json(3)));
}

TEST_F(JsonTest, ParseRefusesMalformedOrTruncatedText)
{
    // Beside cut-off texts, the list has a complete object followed by an extra brace and a string
    // with an unknown escape, so parsing must use up the whole text and check escapes.
    for (const char* bad : { "", "{", "{\"a\":}", "[1,2", "nul", "{\"a\":1}}", "\"\\x\"" })
        EXPECT_FALSE(JSON::parse(bad).has_value()) << bad;
    // A raw NUL byte ends nothing: the text after it must not be ignored, wherever it stands.
    using namespace std::string_literals;
    // The s suffix keeps the full length of each literal. As plain C strings they would end at the
    // NUL, and "1\0junk" would be tested as a valid "1".
    for (const std::string& withNul : { "1\0junk"s, "12\0"s, "1.5e3\0 2"s, "{\"a\":1}\0{"s, "[1]\0"s, "true\0x"s, "\0"s,
             "\"a\0b\""s, "{\"a\0\":1}"s, " \0 1"s })
        EXPECT_FALSE(JSON::parse(withNul).has_value()) << withNul.size() << " bytes";
    EXPECT_EQ(JSON::parse("\"a\\u0000b\""s), Json("a\0b"s)); // an escaped NUL is a character like any other
    auto ok = JSON::parse(R"({"a":[1,{"b":null}],"c":"\u4e2d"})");
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ((*ok)["c"], "中");
}

TEST_F(JsonTest, AccessorsNeverThrowAndReadWrongTypesAsNil)
{
    Json v = *JSON::parse(R"({"s":"12abc","n":3.7,"i":5,"b":true,"z":null,"arr":[1],"obj":{}})");
    EXPECT_EQ(JSON::string(v, "s"), "12abc");
    EXPECT_EQ(JSON::string(v, "i"), "5");
    // Text is read as a number from its leading digits, so "12abc" gives 12. The next line drops
    // the fraction, so 3.7 gives 3.
    EXPECT_EQ(JSON::integer(v, "s"), 12);
    EXPECT_EQ(JSON::integer(v, "n"), 3);
    EXPECT_FALSE(JSON::string(v, "z").has_value());   // null is not a text
    EXPECT_TRUE(JSON::find(v, "z") != nullptr);       // but it is there, unlike a missing key
    EXPECT_EQ(JSON::find(v, "missing"), nullptr);
    EXPECT_FALSE(JSON::integer(v, "arr").has_value());
    // Container accessors return a pointer into the value, or null when the kind is wrong: an
    // empty dictionary is not an empty array.
    EXPECT_EQ(JSON::array(v, "obj"), nullptr);
    EXPECT_NE(JSON::dictionary(v, "obj"), nullptr);
    EXPECT_EQ(JSON::flag(v, "b"), true);
    EXPECT_FALSE(JSON::string(Json::array({ 1 }), "s").has_value()); // not a dictionary at all
    EXPECT_EQ(JSON::integerOr(v, "missing", -1), -1);
}

} // namespace
