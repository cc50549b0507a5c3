/*
 * Locates resource files under a bundle folder and reads the bundle's Info.json once, at
 * construction. One main bundle is built on first request and kept in a process-wide slot;
 * changing the host path empties that slot, so the next request builds a new one. Lookups turn
 * caller text into a relative path, check it, then ask the file system, so they see files added
 * later, while Info.json values stay as first read.
 */
#include <Foundation/NSBundle.h>

#include <Foundation/NSData.h>
#include <Foundation/NSString.h>
#include <Foundation/Sandbox.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#ifndef FOLIO_DEFAULT_RESOURCES_DIR
#define FOLIO_DEFAULT_RESOURCES_DIR "Resources"
#endif

namespace fs = std::filesystem;

namespace {

std::mutex& bundleMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<NSBundle>& mainSlot()
{
    static std::shared_ptr<NSBundle> bundle;
    return bundle;
}

std::string& hostPathSlot()
{
    static std::string path;
    return path;
}

// Reads the host path without locking, so the caller must hold bundleMutex(). An empty
// FOLIO_RESOURCES counts as unset.
std::string mainBundleFolder()
{
    if (!hostPathSlot().empty())
        return hostPathSlot();
    if (const char* env = std::getenv("FOLIO_RESOURCES"); env && *env)
        return env;
    return FOLIO_DEFAULT_RESOURCES_DIR;
}

bool safeRelative(const std::string& rel)
{
    if (rel.empty() || rel.front() == '/' || rel.find('\0') != std::string::npos)
        return false;
    // Compares whole components, so "a..b" passes while "x/../y" is refused even though it would
    // stay inside the bundle.
    for (const auto& part : NSString::componentsSeparatedByString(rel, "/"))
        if (part == "..")
            return false;
    return true;
}

} // namespace

NSBundle::NSBundle(std::string path)
    : m_path(std::move(path))
{
    while (m_path.size() > 1 && m_path.back() == '/')
        m_path.pop_back();
    // A missing file, bad JSON or a top level that is not an object leaves m_info as the empty
    // object from its initializer.
    if (auto text = NSData::dataWithContentsOfFile(m_path + "/Info.json")) {
        auto parsed = JSON::parse(*text);
        if (parsed && parsed->is_object())
            m_info = std::move(*parsed);
    }
}

std::shared_ptr<NSBundle> NSBundle::mainBundle()
{
    // Held while the bundle is constructed, so two threads cannot build two main bundles. The
    // mutex is not recursive: nothing reached from the constructor may call mainBundle().
    std::lock_guard lock(bundleMutex());
    auto& slot = mainSlot();
    if (!slot) {
        std::error_code ec;
        fs::path p = fs::absolute(mainBundleFolder(), ec).lexically_normal();
        slot = makeObject<NSBundle>(p.string());
    }
    return slot;
}

void NSBundle::setMainBundlePath(const std::string& path)
{
    std::lock_guard lock(bundleMutex());
    hostPathSlot() = path;
    // Callers that still hold the old bundle keep it alive and unchanged.
    mainSlot().reset();
}

std::shared_ptr<NSBundle> NSBundle::bundleWithPath(const std::string& path)
{
    std::error_code ec;
    if (path.empty() || !fs::is_directory(path, ec))
        return nullptr;
    return makeObject<NSBundle>(fs::absolute(path, ec).lexically_normal().string());
}

std::optional<std::string> NSBundle::pathForResource(const std::string& name, const std::string& type, const std::string& inDirectory) const
{
    if (name.empty())
        return std::nullopt;
    std::string rel = inDirectory.empty() ? name : NSString::stringByAppendingPathComponent(inDirectory, name);
    std::string ext = type;
    if (!ext.empty() && ext.front() == '.')
        ext.erase(0, 1);
    if (!ext.empty())
        rel += "." + ext;
    // Checked after joining, so ".." arriving through the folder, the name or the type is caught
    // alike. Type ".png" and "png" both turn "icon" into "icon.png".
    if (!safeRelative(rel))
        return std::nullopt;
    std::string full = NSString::stringByAppendingPathComponent(m_path, rel);
    std::error_code ec;
    if (!fs::exists(full, ec) || !Sandbox::isPathInside(full, m_path))
        return std::nullopt;
    return full;
}

std::vector<std::string> NSBundle::pathsForResourcesOfType(const std::string& type, const std::string& inDirectory) const
{
    std::vector<std::string> out;
    if (!inDirectory.empty() && !safeRelative(inDirectory))
        return out;
    std::string ext = type;
    if (!ext.empty() && ext.front() == '.')
        ext.erase(0, 1);
    std::string dir = inDirectory.empty() ? m_path : NSString::stringByAppendingPathComponent(m_path, inDirectory);
    std::error_code ec;
    // Lists one level only, folders included. A missing folder sets ec at once and gives an empty
    // list; an error midway ends the loop and keeps what was found.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string p = it->path().string();
        if (ext.empty() || NSString::pathExtension(p) == ext)
            out.push_back(p);
    }
    // Directory iteration has no defined order; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

std::string NSBundle::bundleIdentifier() const { return JSON::stringOr(m_info, "CFBundleIdentifier"); }

std::string NSBundle::shortVersion() const
{
    auto v = JSON::string(m_info, "CFBundleShortVersionString");
    return v ? *v : bundleVersion();
}

std::string NSBundle::bundleVersion() const { return JSON::stringOr(m_info, "CFBundleVersion"); }

const Json* NSBundle::objectForInfoDictionaryKey(const std::string& key) const { return JSON::find(m_info, key); }
