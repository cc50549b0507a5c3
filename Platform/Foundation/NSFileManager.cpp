/*
 * Works on files and folders through POSIX stat calls and the error_code overloads of
 * std::filesystem, reporting failure by return value and an optional message. Existence checks
 * follow symbolic links, while removal, moves, copies and attributesOf start from the link itself.
 * enumeratorAtPath is the shared tree walk: subpathsOfDirectoryAtPath keeps its paths and
 * sizeOfItemAtPath adds up its sizes. moveItemAtPath falls back on copyItemAtPath when a rename
 * can't cross file systems.
 */
#include <Foundation/NSFileManager.h>

#include <Foundation/NSData.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The result is always false, so a bool method can report and leave in one statement.
bool fail(std::string* error, const std::string& what)
{
    if (error)
        *error = what;
    return false;
}

bool fail(std::string* error, const std::string& path, const std::error_code& ec)
{
    return fail(error, path + ": " + ec.message());
}

// lstat describes the link itself, so a dangling link still has attributes.
std::optional<NSFileAttributes> attributesOf(const std::string& path)
{
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    NSFileAttributes a;
    a.isSymbolicLink = S_ISLNK(st.st_mode);
    if (a.isSymbolicLink) {
        // For a link, isDirectory tells what it points to, which takes a second stat that follows
        // it. If the target is gone, isDirectory keeps its default of false.
        struct stat target {};
        if (::stat(path.c_str(), &target) == 0)
            a.isDirectory = S_ISDIR(target.st_mode);
    } else {
        a.isDirectory = S_ISDIR(st.st_mode);
    }
    a.fileSize = a.isDirectory ? 0 : static_cast<uint64_t>(st.st_size);
    // Seconds and nanoseconds are joined into one number: 10 s and 500000000 ns give 10.5.
    a.modificationDate = NSDate::dateWithTimeIntervalSince1970(static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 1e9);
    return a;
}

} // namespace

std::shared_ptr<NSFileManager> NSFileManager::defaultManager()
{
    static std::shared_ptr<NSFileManager> manager = makeObject<NSFileManager>();
    return manager;
}

bool NSFileManager::fileExistsAtPath(const std::string& path) const { return fileExistsAtPath(path, nullptr); }

// stat follows links, so a dangling link counts as missing. isDirectory, when passed, is written
// on both outcomes.
bool NSFileManager::fileExistsAtPath(const std::string& path, bool* isDirectory) const
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) {
        if (isDirectory)
            *isDirectory = false;
        return false;
    }
    if (isDirectory)
        *isDirectory = S_ISDIR(st.st_mode);
    return true;
}

bool NSFileManager::isReadableFileAtPath(const std::string& path) const { return !path.empty() && ::access(path.c_str(), R_OK) == 0; }
bool NSFileManager::isWritableFileAtPath(const std::string& path) const { return !path.empty() && ::access(path.c_str(), W_OK) == 0; }

bool NSFileManager::createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories, std::string* error) const
{
    if (path.empty())
        return fail(error, "empty path");
    std::error_code ec;
    bool isDir = false;
    if (fileExistsAtPath(path, &isDir)) {
        // An existing folder is refused without the flag; an existing file is refused either way.
        if (isDir && withIntermediateDirectories)
            return true;
        return fail(error, path + ": file exists");
    }
    if (withIntermediateDirectories) {
        fs::create_directories(path, ec);
    } else {
        fs::create_directory(path, ec);
    }
    if (ec)
        return fail(error, path, ec);
    return true;
}

bool NSFileManager::removeItemAtPath(const std::string& path, std::string* error) const
{
    std::error_code ec;
    // symlink_status doesn't follow links, so a dangling link can still be removed.
    if (path.empty() || !fs::exists(fs::symlink_status(path, ec)))
        return fail(error, path + ": no such file");
    fs::remove_all(path, ec);
    if (ec)
        return fail(error, path, ec);
    return true;
}

bool NSFileManager::moveItemAtPath(const std::string& from, const std::string& to, std::string* error) const
{
    std::error_code ec;
    if (from.empty() || !fs::exists(fs::symlink_status(from, ec)))
        return fail(error, from + ": no such file");
    // Needed because a POSIX rename replaces an existing file without an error.
    if (to.empty() || fs::exists(fs::symlink_status(to, ec)))
        return fail(error, to + ": file exists");
    // Looking up the missing `to` can leave an error in ec; rename clears it on success, so the
    // test below sees only the outcome of the rename.
    fs::rename(from, to, ec);
    if (!ec)
        return true;
    if (ec != std::errc::cross_device_link)
        return fail(error, to, ec);
    // Another file system: copy, then remove the original.
    if (!copyItemAtPath(from, to, error))
        return false;
    fs::remove_all(from, ec);
    return true;
}

bool NSFileManager::copyItemAtPath(const std::string& from, const std::string& to, std::string* error) const
{
    std::error_code ec;
    if (from.empty() || !fs::exists(fs::symlink_status(from, ec)))
        return fail(error, from + ": no such file");
    if (to.empty() || fs::exists(fs::symlink_status(to, ec)))
        return fail(error, to + ": file exists");
    // Links are recreated as links, so the copy doesn't pull in what they point to.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec)
        return fail(error, to, ec);
    return true;
}

bool NSFileManager::createFileAtPath(const std::string& path, std::string_view contents) const { return NSData::writeToFile(contents, path, true); }

std::optional<std::string> NSFileManager::contentsAtPath(const std::string& path) const { return NSData::dataWithContentsOfFile(path); }

std::optional<std::vector<std::string>> NSFileManager::contentsOfDirectoryAtPath(const std::string& path, std::string* error) const
{
    std::error_code ec;
    if (path.empty() || !fs::is_directory(path, ec)) {
        fail(error, path + ": not a folder");
        return std::nullopt;
    }
    std::vector<std::string> names;
    // An error ends the loop instead of throwing, and the test after it tells a broken listing
    // from a finished one, so no partial list is returned.
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    if (ec) {
        fail(error, path, ec);
        return std::nullopt;
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> NSFileManager::subpathsOfDirectoryAtPath(const std::string& path) const
{
    std::vector<std::string> out;
    for (auto& e : enumeratorAtPath(path))
        out.push_back(std::move(e.path));
    return out;
}

std::vector<NSDirectoryEntry> NSFileManager::enumeratorAtPath(const std::string& path) const
{
    std::vector<NSDirectoryEntry> out;
    std::error_code ec;
    if (path.empty() || !fs::is_directory(path, ec))
        return out;
    const fs::path root(path);
    // The iterator doesn't enter linked folders by default, so a link back to a parent can't make
    // the walk endless. An error ends the walk with the entries found so far.
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end; it.increment(ec)) {
        auto attrs = attributesOf(it->path().string());
        // An item can vanish between being listed and being examined; it is left out.
        if (!attrs)
            continue;
        // With root "/d", the item "/d/a/b.jpg" becomes "a/b.jpg".
        out.push_back(NSDirectoryEntry { it->path().lexically_relative(root).string(), *attrs });
    }
    // A parent's path is a prefix of its children's and so sorts first. Siblings can fall between
    // them: "a", "a.txt", "a/b.jpg", since '.' is less than '/'.
    std::sort(out.begin(), out.end(), [](const NSDirectoryEntry& a, const NSDirectoryEntry& b) { return a.path < b.path; });
    return out;
}

std::optional<NSFileAttributes> NSFileManager::attributesOfItemAtPath(const std::string& path, std::string* error) const
{
    auto a = attributesOf(path);
    if (!a)
        fail(error, path + ": " + std::strerror(errno));
    return a;
}

uint64_t NSFileManager::sizeOfItemAtPath(const std::string& path) const
{
    auto a = attributesOf(path);
    if (!a)
        return 0;
    // Links are not walked: one to a folder gives 0, one to a file the size of the link itself.
    if (!a->isDirectory || a->isSymbolicLink)
        return a->fileSize;
    uint64_t total = 0;
    // Folders add nothing themselves: files of 100 and 250 bytes, one of them in a subfolder, give
    // 350.
    for (const auto& e : enumeratorAtPath(path))
        if (!e.attributes.isDirectory)
            total += e.attributes.fileSize;
    return total;
}

std::string NSFileManager::currentDirectoryPath() const
{
    // On failure current_path gives an empty path, so the caller gets an empty string.
    std::error_code ec;
    return fs::current_path(ec).string();
}
