/*
 * Keeps one process-wide home folder and derives the app's folder paths from it, and decides
 * whether a path lies within a given root. The home sits in a slot guarded by a mutex: it is
 * either set by the host or worked out on first read, and its folders are made before it is
 * stored. The path checks compare normalised paths one component at a time, and the joining of
 * outside names is built on them.
 */
#include <Foundation/Sandbox.h>

#include <Foundation/NSBundle.h>
#include <Foundation/NSString.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace {

std::mutex& homeMutex()
{
    static std::mutex m;
    return m;
}

// Empty until a home is set or first asked for. Read and write it only with homeMutex() held.
std::string& homeSlot()
{
    static std::string home;
    return home;
}

void createFolders(const std::string& home)
{
    // Errors land in ec and are dropped, so a home that can't be written to still becomes the
    // home, and the failure shows up when a file is opened. Folders that already exist are left as
    // they are.
    std::error_code ec;
    for (const char* sub : { "Documents", "Library", "Library/Caches", "Library/Preferences", "tmp" })
        fs::create_directories(fs::path(home) / sub, ec);
}

std::string defaultHome()
{
    // A variable that is set but empty counts as unset here and below.
    if (const char* h = std::getenv("FOLIO_HOME"); h && *h)
        return h;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        return (fs::path(x) / "folio").string();
    if (const char* h = std::getenv("HOME"); h && *h)
        return (fs::path(h) / ".local/share/folio").string();
    // With none of the three variables set, the home goes under the system's temporary folder.
    return (fs::temp_directory_path() / "folio-home").string();
}

fs::path normalised(std::string_view path)
{
    std::error_code ec;
    fs::path p(path);
    if (p.is_relative())
        p = fs::current_path(ec) / p;
    p = p.lexically_normal();
    // Resolves links in the part of the path that exists and keeps the rest as written, so a file
    // not yet created can be checked too.
    fs::path resolved = fs::weakly_canonical(p, ec);
    if (ec)
        return p;
    return resolved.lexically_normal();
}

} // namespace

namespace Sandbox {

void setHomeDirectory(const std::string& home)
{
    std::string absolute = normalised(home).string();
    // The folder getters append "/Documents" and the like, so "/data/home/" is stored as
    // "/data/home". The size test keeps a bare "/" from becoming empty.
    while (absolute.size() > 1 && absolute.back() == '/')
        absolute.pop_back();
    createFolders(absolute);
    std::lock_guard lock(homeMutex());
    homeSlot() = absolute;
}

std::string homeDirectory()
{
    // The lock is held through the whole first-use set-up, so two threads can't both choose a
    // home. The caller gets a copy, made before the lock is released.
    std::lock_guard lock(homeMutex());
    if (homeSlot().empty()) {
        std::string h = normalised(defaultHome()).string();
        while (h.size() > 1 && h.back() == '/')
            h.pop_back();
        createFolders(h);
        homeSlot() = h;
    }
    return homeSlot();
}

std::string documentsDirectory() { return homeDirectory() + "/Documents"; }
std::string libraryDirectory() { return homeDirectory() + "/Library"; }
std::string cachesDirectory() { return homeDirectory() + "/Library/Caches"; }
std::string preferencesDirectory() { return homeDirectory() + "/Library/Preferences"; }
std::string temporaryDirectory() { return homeDirectory() + "/tmp"; }

bool isPathInside(std::string_view path, std::string_view root)
{
    if (path.empty() || root.empty() || path.find('\0') != std::string_view::npos)
        return false;
    fs::path p = normalised(path);
    fs::path r = normalised(root);
    auto pi = p.begin(), ri = r.begin();
    // Whole components are compared, not characters, so "/a/bc" is not inside "/a/b" although the
    // text starts the same way.
    for (; ri != r.end(); ++ri, ++pi) {
        if (ri->empty())
            continue; // a trailing separator
        if (pi == p.end() || *pi != *ri)
            return false;
    }
    return true;
}

bool isInsideSandbox(std::string_view path)
{
    return isPathInside(path, homeDirectory()) || isPathInside(path, NSBundle::mainBundle()->bundlePath());
}

std::optional<std::string> safeAppend(std::string_view directory, std::string_view name)
{
    if (name.empty() || name.find('\0') != std::string_view::npos || name.front() == '/')
        return std::nullopt;
    // Only a component that is exactly ".." is refused; a name such as "a..b" passes.
    for (const auto& part : NSString::componentsSeparatedByString(name, "/"))
        if (part == "..")
            return std::nullopt;
    std::string joined = NSString::stringByAppendingPathComponent(directory, name);
    // Catches a link inside the directory that leads out of it, and a name such as "." that
    // resolves to the directory itself.
    if (!isPathInside(joined, directory) || normalised(joined) == normalised(directory))
        return std::nullopt;
    return joined;
}

} // namespace Sandbox

std::string NSHomeDirectory() { return Sandbox::homeDirectory(); }
std::string NSTemporaryDirectory() { return Sandbox::temporaryDirectory() + "/"; }

std::vector<std::string> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory, NSSearchPathDomainMask domains, bool expandTilde)
{
    if (!(domains & NSUserDomainMask))
        return {};
    // Without expansion the paths start with a literal "~" and the home is neither looked up nor
    // created.
    std::string home = expandTilde ? Sandbox::homeDirectory() : std::string("~");
    switch (directory) {
    case NSDocumentDirectory: return { home + "/Documents" };
    case NSLibraryDirectory: return { home + "/Library" };
    case NSCachesDirectory: return { home + "/Library/Caches" };
    // createFolders() doesn't make this folder or Applications, so the caller must create it
    // before writing there.
    case NSApplicationSupportDirectory: return { home + "/Library/Application Support" };
    case NSApplicationDirectory: return { home + "/Applications" };
    }
    return {};
}
