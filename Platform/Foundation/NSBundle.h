#pragma once
// The app bundle: resources under the project's Resources/ folder, found by name and type, and the
// bundle's identity from Resources/Info.json (CFBundleIdentifier, CFBundleShortVersionString,
// CFBundleVersion, CFBundleName). The main bundle's folder is, in order: the one the host set
// (NSBundle::setMainBundlePath), $FOLIO_RESOURCES, the build's FOLIO_DEFAULT_RESOURCES_DIR.
#include <Foundation/Json.h>
#include <Foundation/NSObject.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class NSBundle : public NSObject {
public:
    static std::shared_ptr<NSBundle> mainBundle();
    // The host's choice of the main bundle folder (empty: back to $FOLIO_RESOURCES or the default).
    // The next mainBundle() call reads the new folder.
    static void setMainBundlePath(const std::string& path);
    // A bundle at a folder (a sub-bundle "X.bundle" inside the main one, say); nullptr if not a folder.
    static std::shared_ptr<NSBundle> bundleWithPath(const std::string& path);

    const std::string& bundlePath() const { return m_path; }
    const std::string& resourcePath() const { return m_path; }

    // The path of an existing resource, or nullopt. `name` may hold sub-folders ("X.bundle/icon")
    // and its extension when `type` is empty ("lines.data"); `type` may be given with or without its
    // dot. Names that would leave the bundle ("../x", absolute paths) are not found. Without `type`
    // and without an extension in `name`, a file of exactly that name is found.
    std::optional<std::string> pathForResource(const std::string& name, const std::string& type = {}, const std::string& inDirectory = {}) const;
    // Every resource of a type in a folder of the bundle ("" = top level), sorted.
    std::vector<std::string> pathsForResourcesOfType(const std::string& type, const std::string& inDirectory = {}) const;

    // From Info.json; empty texts when the file or the key is missing.
    std::string bundleIdentifier() const;
    // CFBundleShortVersionString (falls back to CFBundleVersion): the version the app reports.
    std::string shortVersion() const;
    std::string bundleVersion() const;
    const Json& infoDictionary() const { return m_info; }
    // A value of Info.json, or nullptr.
    const Json* objectForInfoDictionaryKey(const std::string& key) const;

protected:
    explicit NSBundle(std::string path);

private:
    std::string m_path;
    Json m_info = Json::object();
};
