#pragma once
// Digests, HMAC, Base64, UUIDs and random numbers, all from OpenSSL and the system's random source.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Digest {

// MD5 of bytes as 32 lower-case hex digits (the MD5 of "" is d41d8cd98f00b204e9800998ecf8427e).
std::string md5Hex(std::string_view data);
// MD5 of a file's bytes, read in blocks; nullopt when the file cannot be read.
std::optional<std::string> md5HexOfFile(const std::string& path);
std::string sha1Hex(std::string_view data);
std::string sha256Hex(std::string_view data);

// HMAC-SHA256 of `data` under `key`: the 32 raw bytes, or as lower-case hex / Base64.
std::string hmacSHA256(std::string_view key, std::string_view data);
std::string hmacSHA256Hex(std::string_view key, std::string_view data);
std::string hmacSHA256Base64(std::string_view key, std::string_view data);

// Standard Base64 (RFC 4648, with padding, no line breaks).
std::string base64Encode(std::string_view data);
// Decodes standard Base64; whitespace and line breaks are skipped, missing padding is accepted.
// nullopt on any other character or a bad length.
std::optional<std::string> base64Decode(std::string_view text);

// Lower-case hex of bytes.
std::string hex(std::string_view data);

} // namespace Digest

namespace NSUUID {
// A random (version 4) UUID, upper case as the platform writes it: "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
std::string UUIDString();
// The same form in lower case, 36 characters: the app's GUIDs.
std::string lowercaseUUIDString();
} // namespace NSUUID

// Random numbers from the system's cryptographic source (never seeded by hand): the C library's own
// arc4random() and arc4random_uniform(upperBound) (uniform in [0, upperBound), 0 when upperBound is 0).
#include <stdlib.h>
