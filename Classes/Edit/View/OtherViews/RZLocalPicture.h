#pragma once
// Local picture files named by records. A record's `contount` or `countImagePath` may come from the
// service with a stored work, so a path is opened as a file only when it lies inside the app's
// caches or tmp folder (where picked photos and framed pictures are written); anything else is
// left to the record's address.
#include <memory>
#include <optional>
#include <string>

class UIImage;

namespace RZLocalPicture {

// True for a text with a URL scheme ("https://…", not "file:"): an address, never a file.
bool isAddress(const std::optional<std::string>& text);
// True for a path inside Library/Caches or tmp of the sandbox.
bool isReadablePath(const std::optional<std::string>& path);
// The picture of such a file, when it decodes to something with a size; nullptr otherwise.
std::shared_ptr<UIImage> read(const std::optional<std::string>& path);

} // namespace RZLocalPicture
