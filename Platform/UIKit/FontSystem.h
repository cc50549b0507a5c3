#pragma once
// The text engine's per-thread pango setup: one font map and one context per thread (pango objects
// are not thread-safe), with hinting off and unrounded glyph positions so that metrics scale exactly
// and do not depend on where the text is drawn.
typedef struct _PangoContext PangoContext;
typedef struct _PangoFontMap PangoFontMap;

namespace FontSystem {
PangoFontMap* fontMap();
PangoContext* context();
}
