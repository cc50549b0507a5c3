#pragma once
// The file manager: existence, folders, removal, moves, listings and deep enumeration with sizes and
// dates. Failures return false / nullopt with a reason in `error` when one is passed; nothing throws.
#include <Foundation/NSDate.h>
#include <Foundation/NSObject.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct NSFileAttributes {
    bool isDirectory = false;
    bool isSymbolicLink = false;
    uint64_t fileSize = 0;           // bytes (0 for folders)
    NSDate modificationDate;
};

struct NSDirectoryEntry {
    std::string path;                // relative to the enumerated folder, "a/b.jpg"
    NSFileAttributes attributes;
};

class NSFileManager : public NSObject {
public:
    static std::shared_ptr<NSFileManager> defaultManager();

    bool fileExistsAtPath(const std::string& path) const;
    bool fileExistsAtPath(const std::string& path, bool* isDirectory) const;
    bool isReadableFileAtPath(const std::string& path) const;
    bool isWritableFileAtPath(const std::string& path) const;

    // Creates the folder (and with `intermediates` its missing parents). An existing folder is a
    // success when `intermediates` is set, as on the platform.
    bool createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories, std::string* error = nullptr) const;
    // Removes a file or a whole folder tree. A missing item is a failure.
    bool removeItemAtPath(const std::string& path, std::string* error = nullptr) const;
    // Moves (renames) an item; fails when `to` already exists. Works across file systems.
    bool moveItemAtPath(const std::string& from, const std::string& to, std::string* error = nullptr) const;
    // Copies a file or folder tree; fails when `to` already exists.
    bool copyItemAtPath(const std::string& from, const std::string& to, std::string* error = nullptr) const;
    // Writes a file atomically (see NSData::writeToFile); the parent folder must exist.
    bool createFileAtPath(const std::string& path, std::string_view contents) const;
    std::optional<std::string> contentsAtPath(const std::string& path) const;

    // Names in the folder (not recursive), sorted; nullopt when it is not a readable folder.
    std::optional<std::vector<std::string>> contentsOfDirectoryAtPath(const std::string& path, std::string* error = nullptr) const;
    // Every file and folder below `path`, relative paths, parents before children, sorted by name.
    std::vector<std::string> subpathsOfDirectoryAtPath(const std::string& path) const;
    // The same walk with each item's attributes (the cache cleaner sums sizes from it). Symbolic
    // links are listed, not followed.
    std::vector<NSDirectoryEntry> enumeratorAtPath(const std::string& path) const;
    std::optional<NSFileAttributes> attributesOfItemAtPath(const std::string& path, std::string* error = nullptr) const;
    // Sum of the sizes of every file below `path` (or the file's own size).
    uint64_t sizeOfItemAtPath(const std::string& path) const;

    std::string currentDirectoryPath() const;

protected:
    NSFileManager() = default;
};
