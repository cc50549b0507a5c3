#pragma once
// The stand-in's quick-create themes ("/theme/themes"): each titles in a font of the app's font table
// (Resources/Fonts/fonts.json), so the style step's wheel shows them in different faces; one brings
// background music.
#include <Foundation/Json.h>

namespace orchid {

// The seeded theme list, in ascending serial number.
Json seedThemes();

} // namespace orchid
