#pragma once
// Whole-file reads and atomic writes. Bytes travel as std::string (any bytes, not only text).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace NSData {

// The whole file, or nullopt when it is missing, a folder or unreadable.
std::optional<std::string> dataWithContentsOfFile(const std::string& path);
std::optional<std::vector<uint8_t>> bytesWithContentsOfFile(const std::string& path);

// Writes `data` to `path`. Atomically (the default): into a temporary file beside it, flushed, then
// renamed over the target, so the target holds either the old or the new bytes; a failed write
// (folder missing or not writable, disk full, target is a folder) returns false and leaves the old
// file as it was. The parent folder must exist.
bool writeToFile(std::string_view data, const std::string& path, bool atomically = true, std::string* error = nullptr);
bool writeToFile(const std::vector<uint8_t>& data, const std::string& path, bool atomically = true, std::string* error = nullptr);

} // namespace NSData
