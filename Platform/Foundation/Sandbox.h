#pragma once
// The app's sandbox: a home folder the host chooses (a temporary folder per test) holding Documents,
// Library, Library/Caches, Library/Preferences and tmp.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Sandbox {

// Makes `home` the sandbox home and creates its folders. Hosts call it before anything reads a path.
// Without a call the home is $FOLIO_HOME, else $XDG_DATA_HOME/folio, else ~/.local/share/folio.
void setHomeDirectory(const std::string& home);
std::string homeDirectory();
std::string documentsDirectory();
std::string libraryDirectory();
std::string cachesDirectory();
std::string preferencesDirectory();
std::string temporaryDirectory();

// True when `path`, made absolute and normalised ("." and ".." folded, symbolic links of its existing
// part resolved), is `root` itself or lies below it.
bool isPathInside(std::string_view path, std::string_view root);
// True when `path` lies inside the sandbox home (or, for reading, the main bundle's resources).
bool isInsideSandbox(std::string_view path);
// `directory` joined with `name` taken from outside data (a file name from the service, a GUID):
// nullopt when the result would leave `directory` (absolute names, "..", empty names, NUL bytes).
std::optional<std::string> safeAppend(std::string_view directory, std::string_view name);

} // namespace Sandbox

std::string NSHomeDirectory();
// The sandbox's tmp folder, ending in "/" as the platform's does.
std::string NSTemporaryDirectory();

enum NSSearchPathDirectory {
    NSApplicationDirectory = 1,
    NSLibraryDirectory = 5,
    NSDocumentDirectory = 9,
    NSCachesDirectory = 13,
    NSApplicationSupportDirectory = 14,
};
enum NSSearchPathDomainMask { NSUserDomainMask = 1, NSAllDomainsMask = 0x0ffff };

// One path for the user domain (Documents, Library, Library/Caches, Library/Application Support).
std::vector<std::string> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory, NSSearchPathDomainMask domains = NSUserDomainMask, bool expandTilde = true);
