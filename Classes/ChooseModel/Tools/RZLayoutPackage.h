#pragma once
// The layout package of the layout gallery: a zip archive ("258.zip" among the resources) holding
// the layout's picture "thumb.img" and its layout JSON "data.json". Unpacking joins every entry's
// name to the target folder with Sandbox::safeAppend, so an entry that would leave the folder (an
// absolute name, "..", a NUL byte) is refused and the package with it; nothing but plain files and
// folders is ever written.
#include <Foundation/Json.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class UIImage;

namespace RZLayoutPackage {

enum class UnzipStatus {
    Unpacked,
    Unreadable,   // not a zip archive, or missing
    EntryOutside, // an entry's name leaves the target folder
    TooLarge,     // more entries or more bytes than a layout package ever holds
    Corrupt,      // an entry that does not inflate or fails its check (or is encrypted)
    WriteFailed,  // the target folder or a file in it could not be written
};

struct UnzipResult {
    UnzipStatus status = UnzipStatus::Unreadable;
    std::vector<std::string> files; // the files written, in archive order
    std::string entry;              // the entry that stopped the unpacking
};

// Limits that no layout package comes near; a larger archive is refused, not half unpacked.
constexpr size_t kMaxEntries = 1024;
constexpr uint64_t kMaxUnpackedBytes = 64ull << 20;

// Unpacks the archive at `zipPath` into `destination` (made with its intermediates; existing files
// are overwritten). Entries are checked before anything is written, so a refused archive writes
// nothing.
UnzipResult unzipFileAtPath(const std::string& zipPath, const std::string& destination);

enum class InstallStatus {
    Stored,         // the layout was new: saved into the catalogue, the unpacked folder removed
    AlreadyStored,  // the catalogue had it: nothing saved, the folder stays
    PackageMissing, // no package at the path
    UnpackFailed,   // see UnzipStatus; the folder is removed
    DataUnreadable, // "data.json" missing, not JSON or not a dictionary; the folder is removed
    SaveFailed,     // the catalogue refused the row; the folder is removed
};

struct InstallResult {
    InstallStatus status = InstallStatus::PackageMissing;
    UnzipStatus unzip = UnzipStatus::Unpacked;
    int64_t layoutID = 0;
    std::shared_ptr<UIImage> thumb; // "thumb.img" when it decoded
};

// The gallery's download: unpacks the package at `zipPath` into `folder` and adds its layout to the
// catalogue database when it is not there yet. Every failure is logged and stores nothing.
InstallResult installLayoutPackage(const std::string& zipPath, const std::string& folder);

} // namespace RZLayoutPackage
