#pragma once
// gzip (RFC 1952) compression through zlib, for the client log upload.
#include <optional>
#include <string>
#include <string_view>

namespace Gzip {
// The gzip stream of `data` (level 0-9, -1 = zlib's default); nullopt only if zlib fails.
std::optional<std::string> compress(std::string_view data, int level = -1);
// The bytes of a gzip (or zlib) stream; nullopt when it is corrupt or truncated. Output is capped at
// `maxSize` bytes so a hostile stream cannot fill memory.
std::optional<std::string> decompress(std::string_view data, size_t maxSize = 256u << 20);
} // namespace Gzip
