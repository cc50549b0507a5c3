/*
 * Checks the hashing, keyed hashing, Base64, UUID, random-number and gzip helpers against fixed
 * answers and against each other. Where a published answer exists the result is compared with it.
 * Elsewhere two routes to the same result must agree, such as hashing text in memory and hashing a
 * file with the same bytes, or packing and unpacking. Damaged or malformed input must give an
 * empty optional, not partial output.
 */
#include "support/FolioTest.h"

#include <Foundation/Digest.h>
#include <Foundation/Gzip.h>
#include <Foundation/NSData.h>
#include <Foundation/Sandbox.h>

#include <set>

namespace {

using DigestTest = FolioTest;

TEST_F(DigestTest, Md5OfTextDataAndFilesAgainstKnownVectors)
{
    // An empty hex marks a case with no reference digest: only its length and its agreement with
    // the file hash are checked. The explicit length 2 keeps the leading NUL, which a plain
    // literal would treat as the end of the text.
    const std::pair<std::string, const char*> cases[] = {
        { "", "d41d8cd98f00b204e9800998ecf8427e" },
        { "The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6" },
        { "中文", "a7bac2239fcdcb3a067903d8077c4a07" },
        { std::string("\0\xff", 2), "" },
    };
    for (const auto& [text, hex] : cases) {
        std::string digest = Digest::md5Hex(text);
        EXPECT_EQ(digest.size(), 32u);
        if (*hex) {
            EXPECT_EQ(digest, hex) << text;
        }
        // Each pass overwrites the same file, so the file hash must come from the bytes just
        // written and not from an earlier pass.
        const std::string path = Sandbox::temporaryDirectory() + "/f.bin";
        ASSERT_TRUE(NSData::writeToFile(text, path));
        EXPECT_EQ(Digest::md5HexOfFile(path), digest);
    }
    std::string big(200000, 'a');
    ASSERT_TRUE(NSData::writeToFile(big, Sandbox::temporaryDirectory() + "/big.bin"));
    EXPECT_EQ(Digest::md5HexOfFile(Sandbox::temporaryDirectory() + "/big.bin"), Digest::md5Hex(big)); // read in blocks
    EXPECT_FALSE(Digest::md5HexOfFile(Sandbox::temporaryDirectory() + "/missing").has_value());
}

TEST_F(DigestTest, HmacSha256AgainstKnownVectors)
{
    EXPECT_EQ(Digest::hmacSHA256Hex("Jefe", "what do ya want for nothing?"), "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(Digest::hmacSHA256Hex("key", "The quick brown fox jumps over the lazy dog"), "f7bc83f430538424b13298e6aa6fb143ef4d59a14946175997479dbc2d1a3cd8");
    EXPECT_EQ(Digest::hmacSHA256("key", "x").size(), 32u);
    // The Base64 form encodes the 32 raw bytes of the code, not its 64 hex digits.
    EXPECT_EQ(Digest::hmacSHA256Base64("Jefe", "what do ya want for nothing?"), Digest::base64Encode(Digest::hmacSHA256("Jefe", "what do ya want for nothing?")));
    EXPECT_EQ(Digest::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST_F(DigestTest, Base64EncodesAndDecodesStrictly)
{
    // The vectors cover the three possible remainders: "f" leaves one byte and needs two padding
    // signs, "fo" leaves two and needs one, "foo" needs none.
    const std::pair<const char*, const char*> vectors[] = {
        { "", "" }, { "f", "Zg==" }, { "fo", "Zm8=" }, { "foo", "Zm9v" }, { "foob", "Zm9vYg==" }, { "fooba", "Zm9vYmE=" }, { "foobar", "Zm9vYmFy" },
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(Digest::base64Encode(plain), encoded);
        EXPECT_EQ(Digest::base64Decode(encoded), plain);
    }
    EXPECT_EQ(Digest::base64Decode("Zm8"), "fo");            // padding may be missing
    EXPECT_EQ(Digest::base64Decode("Zm9v\nYmFy"), "foobar"); // line breaks are skipped
    EXPECT_EQ(Digest::base64Decode(Digest::base64Encode(std::string("\0\x01\xfe\xff", 4))), std::string("\0\x01\xfe\xff", 4));
    // In turn: a sign outside the alphabet, a lone character holding just 6 bits, data after
    // padding, one padding sign too many, and five characters whose last one cannot complete a
    // byte.
    for (const char* bad : { "Zm9v!", "Z", "Zm9v=Zm9v", "Zg===", "Zm9vY" })
        EXPECT_FALSE(Digest::base64Decode(bad).has_value()) << bad;
}

TEST_F(DigestTest, GuidsAreLowerCaseRandomVersion4Uuids)
{
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string g = NSUUID::lowercaseUUIDString();
        ASSERT_EQ(g.size(), 36u);
        EXPECT_EQ(g[8], '-');
        EXPECT_EQ(g[14], '4');
        // The character at index 19 carries the variant: its top two bits are 10, which leaves 8,
        // 9, a or b as the hex digit.
        EXPECT_NE(std::string("89ab").find(g[19]), std::string::npos);
        EXPECT_EQ(g.find_first_not_of("0123456789abcdef-"), std::string::npos);
        seen.insert(g);
    }
    EXPECT_EQ(seen.size(), 200u);
    std::string upper = NSUUID::UUIDString();
    EXPECT_EQ(upper.find_first_not_of("0123456789ABCDEF-"), std::string::npos);
    for (int i = 0; i < 100; ++i)
        EXPECT_LT(arc4random_uniform(10), 10u);
    // A bound of zero leaves no valid range, and the answer is then 0.
    EXPECT_EQ(arc4random_uniform(0), 0u);
}

TEST_F(DigestTest, GzipRoundTripsAndRefusesDamagedStreams)
{
    std::string log;
    for (int i = 0; i < 500; ++i)
        log += "{\"Level\":\"Info\",\"Code\":\"500\",\"Message\":\"出错啦\"}\n";
    auto packed = Gzip::compress(log);
    ASSERT_TRUE(packed.has_value());
    EXPECT_LT(packed->size(), log.size() / 5);
    EXPECT_EQ(static_cast<unsigned char>((*packed)[0]), 0x1f); // gzip magic
    EXPECT_EQ(static_cast<unsigned char>((*packed)[1]), 0x8b);
    EXPECT_EQ(Gzip::decompress(*packed), log);
    // Empty input still packs to a real stream, so unpacking gives an empty text and not a
    // failure.
    EXPECT_EQ(Gzip::decompress(*Gzip::compress("")), "");
    EXPECT_FALSE(Gzip::decompress(packed->substr(0, packed->size() / 2)).has_value()); // truncated
    std::string flipped = *packed;
    // The change falls in the middle, so the header checked above stays valid and the refusal has
    // to come from the packed data or its checksum.
    flipped[packed->size() / 2] ^= 0x55;
    EXPECT_FALSE(Gzip::decompress(flipped).has_value());
    EXPECT_FALSE(Gzip::decompress("not gzip").has_value());
    EXPECT_FALSE(Gzip::decompress(*packed, 100).has_value()); // bigger than allowed
}

} // namespace
