/*
 * Sizes and empties the app's cached files while keeping the pictures that stored works still
 * need. clearCaches and clearableSize both build the kept set from the database through keptFiles,
 * so the size offered and the files removed follow one rule. Paths are normalised on both sides
 * before they are compared, as the set is searched by exact text.
 */
#include <Main/Tools/RZCleanCaches.h>

#include <Foundation/NSFileManager.h>
#include <Foundation/Sandbox.h>
#include <Main/Tools/RZSqliteTool.h>

#include <filesystem>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Resolves links and ".." in the part of the path that exists, so one file reached under /var and
// under /private/var gets a single key. If resolving fails, the path is just tidied as text.
std::string normalised(const std::string& path)
{
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? fs::path(path).lexically_normal().string() : p.string();
}

// Removes everything below `dir` except the kept files (and the folders that lead to them).
void clearBelow(const fs::path& dir, const std::set<std::string>& kept)
{
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path p = it->path();
        const std::string key = normalised(p.string());
        if (kept.count(key))
            continue;
        // A link to a folder is not entered; remove_all then takes the link itself and leaves its
        // target.
        const bool isFolder = it->is_directory(ec) && !it->is_symlink(ec);
        bool holdsKept = false;
        if (isFolder) {
            // The slash keeps /Caches/a from matching /Caches/ab/1.jpg. The set is sorted, so the
            // first entry at or after the prefix settles whether anything kept lies below this
            // folder.
            const std::string prefix = key + "/";
            auto k = kept.lower_bound(prefix);
            holdsKept = k != kept.end() && k->compare(0, prefix.size(), prefix) == 0;
        }
        std::error_code rm;
        if (holdsKept)
            clearBelow(p, kept);
        else
            fs::remove_all(p, rm); // skipped silently when it cannot be removed
    }
}

// The bytes of the regular files below `dir` that clearBelow would remove.
uintmax_t removableBelow(const fs::path& dir, const std::set<std::string>& kept)
{
    uintmax_t total = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code fe;
        if (it->is_symlink(fe) || !it->is_regular_file(fe))
            continue;
        if (kept.count(normalised(it->path().string())))
            continue;
        const uintmax_t size = it->file_size(fe);
        if (!fe)
            total += size;
    }
    return total;
}

std::set<std::string> keptFiles()
{
    std::set<std::string> kept;
    for (const auto& file : RZSqliteTool::localFilesOfStoredWorks())
        kept.insert(normalised(file));
    return kept;
}

} // namespace

std::string RZCleanCaches::CachesDirectory() { return Sandbox::cachesDirectory(); }

double RZCleanCaches::sizeWithFilePaht(const std::string& path)
{
    auto fm = NSFileManager::defaultManager();
    if (path.empty() || !fm->fileExistsAtPath(path))
        return 0;
    return static_cast<double>(fm->sizeOfItemAtPath(path)) / 1048576.0;
}

void RZCleanCaches::clearCaches()
{
    const std::string caches = CachesDirectory();
    bool isDirectory = false;
    if (!NSFileManager::defaultManager()->fileExistsAtPath(caches, &isDirectory) || !isDirectory)
        return;
    clearBelow(caches, keptFiles());
}

double RZCleanCaches::clearableSize()
{
    const std::string caches = CachesDirectory();
    bool isDirectory = false;
    if (!NSFileManager::defaultManager()->fileExistsAtPath(caches, &isDirectory) || !isDirectory)
        return 0;
    return static_cast<double>(removableBelow(caches, keptFiles())) / 1048576.0;
}

bool RZCleanCaches::clearCachesWithFilePath(const std::optional<std::string>& path)
{
    if (!path || path->empty())
        return false;
    const std::string target = normalised(*path);
    // Compared after normalising, so a path that climbs out with ".." is judged by where it ends
    // up. Caches and tmp themselves are turned down; just items below them may go.
    const bool allowed = (Sandbox::isPathInside(target, CachesDirectory()) && target != normalised(CachesDirectory()))
        || (Sandbox::isPathInside(target, Sandbox::temporaryDirectory()) && target != normalised(Sandbox::temporaryDirectory()));
    if (!allowed)
        return false;
    auto fm = NSFileManager::defaultManager();
    if (!fm->fileExistsAtPath(*path))
        return false;
    return fm->removeItemAtPath(*path);
}
