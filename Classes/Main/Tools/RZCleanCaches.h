#pragma once
// The Caches folder: its path, sizes for the settings screen, and removal of cached files.
// Only items inside the app's Caches or tmp folders are ever deleted, whatever path is given.
#include <optional>
#include <string>

class RZCleanCaches {
public:
    static std::string CachesDirectory();
    // Megabytes (1,048,576 bytes): a folder's files at any depth, or a file's own size; 0 when nothing
    // is at the path.
    static double sizeWithFilePaht(const std::string& path);
    // Empties the Caches folder, keeping the pictures that stored works still wait to upload (their
    // framed, original and picked files). Items that cannot be removed are skipped.
    static void clearCaches();
    // Megabytes of what clearCaches would remove now: the files below Caches less the kept ones
    // (what the settings screen offers to clear). 0 without a Caches folder.
    static double clearableSize();
    // Deletes the file or folder at the path when it lies inside Caches or tmp; a nil or missing path,
    // a path elsewhere or a failed deletion is ignored. True when something was deleted.
    static bool clearCachesWithFilePath(const std::optional<std::string>& path);
};
