#pragma once
// The layout chooser's resources, drawn by the project: the category list "SelectLayout.plist"
// ("全部", then the catalogue's categories from Resources/LayoutCategories.json, the list the local
// Orchid stand-in's catalogue reads too), the gallery's layout package "258.zip" ("thumb.img" and
// "data.json") and the two screens' icons. Every output is the same byte for byte on every run, so
// the build can write them into Resources/ without touching a file whose inputs did not change.
#include <Foundation/Json.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace LayoutResources {

// The catalogue's categories in order, read from a LayoutCategories.json (an array of texts).
std::optional<std::vector<std::string>> readCategories(const std::string& path);
// The plist's root: [{"Title":"全部"}, {"Title":<category>}, ...].
Json selectLayoutEntries(const std::vector<std::string>& categories);

// A zip archive of the entries (name, bytes) in order, deflated, with a fixed date; false when the
// archive cannot be written. Names are written as given (tests use hostile ones).
bool writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries);

// The layout that "258.zip" installs, in the service's layout JSON, and its picture (PNG bytes).
Json packageLayout();
std::string packageThumb();

// Writes SelectLayout.plist, 258.zip and the icons into `folder`; false on the first failure.
bool writeAll(const std::string& categoriesPath, const std::string& folder);

} // namespace LayoutResources
