/*
 * Turns bytes into digests, HMACs, Base64 and random UUIDs by way of OpenSSL. The in-memory
 * digests go through digestOf() and then hex(), while the file digest feeds the same MD5 algorithm
 * block by block. Raw bytes travel in std::string, so zero bytes survive. Digest and HMAC failures
 * give an empty string, and file and decoding failures give nullopt. The only state kept between
 * calls is the algorithm pointers.
 */
#include <Foundation/Digest.h>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

namespace Digest {

namespace {

// The algorithm fetched once: OpenSSL 3 otherwise looks it up again on every digest.
const EVP_MD* fetched(const char* name, const EVP_MD* (*builtin)())
{
#if OPENSSL_VERSION_NUMBER >= 0x30000000L
    // A fetched algorithm is never freed, because the callers below hold it in statics for the
    // life of the process. When the fetch fails, the built-in algorithm is used.
    if (EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr))
        return md;
#else
    (void)name;
#endif
    return builtin();
}

const EVP_MD* md5() { static const EVP_MD* md = fetched("MD5", EVP_md5); return md; }
const EVP_MD* sha1() { static const EVP_MD* md = fetched("SHA1", EVP_sha1); return md; }
const EVP_MD* sha256() { static const EVP_MD* md = fetched("SHA256", EVP_sha256); return md; }

std::string digestOf(const EVP_MD* md, std::string_view data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // A failed digest stays empty through hex(), so callers see "" and not a string of the usual
    // length.
    if (EVP_Digest(data.data(), data.size(), out, &len, md, nullptr) != 1)
        return {};
    return std::string(reinterpret_cast<const char*>(out), len);
}

} // namespace

std::string hex(std::string_view data)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(data.size() * 2);
    // The unsigned type keeps bytes above 0x7F from becoming negative indexes. The high half goes
    // first: 0x4F gives "4f".
    for (unsigned char c : data) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 0xF]);
    }
    return out;
}

std::string md5Hex(std::string_view data) { return hex(digestOf(md5(), data)); }
std::string sha1Hex(std::string_view data) { return hex(digestOf(sha1(), data)); }
std::string sha256Hex(std::string_view data) { return hex(digestOf(sha256(), data)); }

std::optional<std::string> md5HexOfFile(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), md5(), nullptr) != 1)
        return std::nullopt;
    char buf[65536];
    while (in) {
        // The last read usually comes up short and puts the stream in a failed state, yet gcount()
        // still reports its bytes, so they are hashed before the loop tests the stream again.
        in.read(buf, sizeof buf);
        std::streamsize n = in.gcount();
        if (n > 0 && EVP_DigestUpdate(ctx.get(), buf, static_cast<size_t>(n)) != 1)
            return std::nullopt;
    }
    // Reaching the end also sets the fail bit, so only bad() tells a real read error from a normal
    // finish.
    if (in.bad())
        return std::nullopt;
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(ctx.get(), out, &len) != 1)
        return std::nullopt;
    return hex(std::string_view(reinterpret_cast<const char*>(out), len));
}

std::string hmacSHA256(std::string_view key, std::string_view data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!HMAC(sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &len))
        return {};
    return std::string(reinterpret_cast<const char*>(out), len);
}

std::string hmacSHA256Hex(std::string_view key, std::string_view data) { return hex(hmacSHA256(key, data)); }
std::string hmacSHA256Base64(std::string_view key, std::string_view data) { return base64Encode(hmacSHA256(key, data)); }

std::string base64Encode(std::string_view data)
{
    // Four characters for each started group of three bytes: 5 bytes give 4 * (7 / 3) = 8.
    // EVP_EncodeBlock also writes a closing zero, which lands on the string's own terminator.
    std::string out(4 * ((data.size() + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

std::optional<std::string> base64Decode(std::string_view text)
{
    // Strict alphabet; whitespace skipped; padding optional. Done by hand over the table because
    // EVP_DecodeBlock accepts junk silently and cannot tell the padding's length.
    auto value = [](unsigned char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::string out;
    out.reserve(text.size() * 3 / 4);
    uint32_t acc = 0;
    int bits = 0;
    size_t symbols = 0, padding = 0;
    for (unsigned char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
            continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        if (padding)
            return std::nullopt; // data after padding
        int v = value(c);
        if (v < 0)
            return std::nullopt;
        ++symbols;
        // Old bits may fall off the top of acc, since only the lowest `bits` are still unread. For
        // "TWE=", T and W make 1238 with 12 bits, and 1238 >> 4 is 77, 'M'; E then completes 97,
        // 'a', and the 2 spare bits are dropped.
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    // A single leftover symbol holds 6 bits, too few for a byte. Padding may be absent, but when
    // present it must complete a group of four: "TWE" and "TWE=" pass, "TWE==" does not.
    if (symbols % 4 == 1 || padding > 2 || (padding && (symbols + padding) % 4 != 0))
        return std::nullopt;
    return out;
}

} // namespace Digest

namespace {
void randomBytes(unsigned char* out, size_t n)
{
    if (RAND_bytes(out, static_cast<int>(n)) == 1)
        return;
    // OpenSSL's generator failed to seed: fall back to the kernel's source.
    std::random_device rd;
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<unsigned char>(rd());
}
} // namespace

namespace NSUUID {

std::string lowercaseUUIDString()
{
    unsigned char b[16];
    randomBytes(b, sizeof b);
    // Only the top bits are forced and the rest stay random: 0xAB becomes 0x4B here, and 0xFF
    // becomes 0xBF in byte 8.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40); // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80); // RFC 4122 variant
    // 32 digits, 4 hyphens and the closing zero.
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

std::string UUIDString()
{
    std::string s = lowercaseUUIDString();
    for (auto& c : s)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

} // namespace NSUUID

