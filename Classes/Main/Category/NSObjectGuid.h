#pragma once
// GUIDs for cached photo names, element GUIDs, music entry keys and message row keys.
#include <string>

namespace NSObjectGuid {
// A new random UUID in lower case, 36 characters with four hyphens; a new value on every call.
std::string guid();
} // namespace NSObjectGuid
