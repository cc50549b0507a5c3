/*
 * Hands each thread borrowed pointers to its own pango font map and context, which are released
 * when that thread ends, so callers must neither unref them nor pass them to another thread.
 */
#include <UIKit/FontSystem.h>

#include <pango/pangocairo.h>

namespace {
struct ThreadFonts {
    PangoFontMap* map = nullptr;
    PangoContext* context = nullptr;
    ThreadFonts()
    {
        map = pango_cairo_font_map_new();
        // At 72 dots per inch a point equals one unit: a 12 point font is 12 units high, where 96
        // would make it 16.
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 72);
        context = pango_font_map_create_context(map);
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context, o);
        cairo_font_options_destroy(o);
        pango_cairo_context_set_resolution(context, 72);
        pango_context_set_round_glyph_positions(context, FALSE);
        pango_context_set_language(context, pango_language_from_string("zh-cn"));
    }
    ~ThreadFonts()
    {
        g_object_unref(context);
        g_object_unref(map);
    }
};
thread_local ThreadFonts t_fonts;
}

PangoFontMap* FontSystem::fontMap() { return t_fonts.map; }
PangoContext* FontSystem::context() { return t_fonts.context; }
