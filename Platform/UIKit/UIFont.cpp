/*
 * Font names resolve through a table built once from the bundle's JSON and from the families pango
 * reports. Each UIFont then carries a full family list, a pango description and metrics scaled
 * from a per-face cache. The factories read the table and pass the resolved list to the
 * constructor, so a font never needs the table again after it is made.
 */
#include <UIKit/FontSystem.h>
#include <UIKit/UIFont.h>

#include <Foundation/Json.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSData.h>

#include <hb-ot.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

namespace {

struct FontEntry {
    std::string family;
    bool bold = false, italic = false;
};

struct FontTable {
    std::map<std::string, FontEntry> fonts;
    std::string fallbacks = "Noto Sans CJK SC,WenQuanYi Zen Hei,DejaVu Sans";
    FontEntry system { "Noto Sans CJK SC" }, systemBold { "Noto Sans CJK SC", true }, systemItalic { "Noto Sans CJK SC", false, true };
    std::set<std::string> installed;
};

// A value that is not an object yields the whole fallback, style included. An object without a
// family borrows only the fallback's family, and its missing bold and italic flags mean false.
FontEntry entryOf(const Json& j, FontEntry fallback)
{
    if (!j.is_object())
        return fallback;
    FontEntry e;
    e.family = JSON::stringOr(j, "family", fallback.family);
    e.bold = JSON::flag(j, "bold").value_or(false);
    e.italic = JSON::flag(j, "italic").value_or(false);
    return e;
}

const FontTable& table()
{
    // Built on first use and not changed afterwards. Without a bundle, a file or a valid JSON
    // object, the defaults in FontTable stand.
    static FontTable t = [] {
        FontTable t;
        auto bundle = NSBundle::mainBundle();
        std::optional<std::string> path = bundle ? bundle->pathForResource("Fonts/fonts", "json") : std::nullopt;
        std::optional<Json> json;
        if (path)
            if (auto text = NSData::dataWithContentsOfFile(*path))
                json = JSON::parse(*text);
        if (json && json->is_object()) {
            if (auto* fb = JSON::array(*json, "fallbacks")) {
                std::string list;
                // Entries that are not strings are skipped, and the rest are joined with commas,
                // the form pango expects for a family list. An empty result keeps the default
                // fallbacks.
                for (const auto& f : *fb)
                    if (f.is_string())
                        list += (list.empty() ? "" : ",") + f.get<std::string>();
                if (!list.empty())
                    t.fallbacks = list;
            }
            if (auto* s = JSON::find(*json, "system"))
                t.system = entryOf(*s, t.system);
            if (auto* s = JSON::find(*json, "systemBold"))
                t.systemBold = entryOf(*s, t.systemBold);
            if (auto* s = JSON::find(*json, "systemItalic"))
                t.systemItalic = entryOf(*s, t.systemItalic);
            // Must come after the system entry is read, since named fonts that give no family of
            // their own take it from there.
            if (auto* fonts = JSON::dictionary(*json, "fonts"))
                for (auto it = fonts->begin(); it != fonts->end(); ++it)
                    t.fonts[it.key()] = entryOf(it.value(), t.system);
        }
        PangoFontFamily** families = nullptr;
        int n = 0;
        pango_font_map_list_families(FontSystem::fontMap(), &families, &n);
        for (int i = 0; i < n; ++i)
            t.installed.insert(pango_font_family_get_name(families[i]));
        // Only the array belongs to the caller; the families in it belong to the font map.
        g_free(families);
        return t;
    }();
    return t;
}

std::mutex g_tableMutex;

// The lock is held while the first call builds the table and is released before the caller reads
// the result. That works because the table stays constant once built.
const FontTable& lockedTable()
{
    std::lock_guard lock(g_tableMutex);
    return table();
}

} // namespace

UIFont::UIFont(std::string name, std::string familyName, std::string families, bool bold, bool italic, CGFloat size)
    : m_name(std::move(name))
    , m_familyName(std::move(familyName))
    , m_families(std::move(families))
    , m_bold(bold)
    , m_italic(italic)
    , m_size(std::max(0.0, size))
{
    // The description is created before the early returns below, so every font has one, even with
    // zero size or unmeasured metrics. The destructor frees it.
    m_desc = pango_font_description_new();
    pango_font_description_set_family(m_desc, m_families.c_str());
    pango_font_description_set_weight(m_desc, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(m_desc, italic ? PANGO_STYLE_OBLIQUE : PANGO_STYLE_NORMAL);
    // Pango treats 0 as "unset"; a tiny size keeps a zero-sized font zero-sized in practice.
    pango_font_description_set_absolute_size(m_desc, std::max(1.0, m_size * PANGO_SCALE));
    // A zero-sized font keeps all its metrics at 0. Negative sizes arrive here as 0 as well.
    if (m_size <= 0)
        return;
    // Metrics are linear in the size (no hinting): measured once per face at a reference size.
    struct Unit {
        double ascender, descender, leading, capHeight, xHeight;
    };
    static std::mutex metricsMutex;
    static std::map<std::string, Unit> cache;
    // The size is left out of the key because the cached values are fractions of it. Bold and
    // italic are in it, as in "|bi" or "|i" after the family list.
    std::string key = m_families + (bold ? "|b" : "|") + (italic ? "i" : "");
    Unit u {};
    bool found = false;
    {
        std::lock_guard lock(metricsMutex);
        auto it = cache.find(key);
        if (it != cache.end()) {
            u = it->second;
            found = true;
        }
    }
    // Measuring happens outside the lock, so two threads may both measure a new face; they then
    // store equivalent results.
    if (!found) {
        constexpr double ref = 100;
        PangoFontDescription* d = pango_font_description_copy(m_desc);
        pango_font_description_set_absolute_size(d, ref * PANGO_SCALE);
        PangoFont* font = pango_font_map_load_font(FontSystem::fontMap(), FontSystem::context(), d);
        pango_font_description_free(d);
        // Metrics stay 0 when no font loads, and nothing is cached, so the next font of this face
        // tries again.
        if (!font)
            return;
        PangoFontMetrics* metrics = pango_font_get_metrics(font, pango_language_from_string("zh-cn"));
        double ascent = pango_font_metrics_get_ascent(metrics) / double(PANGO_SCALE);
        double descent = pango_font_metrics_get_descent(metrics) / double(PANGO_SCALE);
        double height = pango_font_metrics_get_height(metrics) / double(PANGO_SCALE);
        pango_font_metrics_unref(metrics);
        u.ascender = ascent / ref;
        // The descent is positive in pango but stored negative here, which is why lineHeight
        // subtracts it.
        u.descender = -descent / ref;
        // The gap left after ascent and descent, clamped so that a line height smaller than their
        // sum can't give a negative leading.
        u.leading = std::max(0.0, height - ascent - descent) / ref;
        hb_font_t* hb = pango_font_get_hb_font(font);
        hb_position_t v = 0;
        int xs = 0, ys = 0;
        hb_font_get_scale(hb, &xs, &ys);
        // HarfBuzz positions are in the font's scale units, and dividing by the vertical scale
        // turns them into fractions of the size. A face without these metrics gets 0.7 and 0.5 of
        // the ascender instead.
        double unit = ys != 0 ? 1.0 / ys : 0;
        u.capHeight = hb_ot_metrics_get_position(hb, HB_OT_METRICS_TAG_CAP_HEIGHT, &v) ? v * unit : u.ascender * 0.7;
        u.xHeight = hb_ot_metrics_get_position(hb, HB_OT_METRICS_TAG_X_HEIGHT, &v) ? v * unit : u.ascender * 0.5;
        // Released only now, because the HarfBuzz font is borrowed from this object.
        g_object_unref(font);
        std::lock_guard lock(metricsMutex);
        cache[key] = u;
    }
    // A cached ascender of 0.88 gives 17.6 for a size of 20.
    m_ascender = u.ascender * m_size;
    m_descender = u.descender * m_size;
    m_leading = u.leading * m_size;
    m_capHeight = u.capHeight * m_size;
    m_xHeight = u.xHeight * m_size;
}

UIFont::~UIFont()
{
    if (m_desc)
        pango_font_description_free(m_desc);
}

std::shared_ptr<UIFont> UIFont::fontWithName(const std::string& name, CGFloat size)
{
    const FontTable& t = lockedTable();
    auto it = t.fonts.find(name);
    // The table wins over an installed family of the same name. A table entry brings its own
    // style, while an installed family is always regular.
    if (it != t.fonts.end())
        return makeObject<UIFont>(name, name, it->second.family + "," + t.fallbacks, it->second.bold, it->second.italic, size);
    if (!name.empty() && t.installed.count(name))
        return makeObject<UIFont>(name, name, name + "," + t.fallbacks, false, false, size);
    return nullptr;
}

std::shared_ptr<UIFont> UIFont::systemFontOfSize(CGFloat size)
{
    const FontTable& t = lockedTable();
    return makeObject<UIFont>(".SystemFont-Regular", ".System", t.system.family + "," + t.fallbacks, t.system.bold, t.system.italic, size);
}

std::shared_ptr<UIFont> UIFont::boldSystemFontOfSize(CGFloat size)
{
    const FontTable& t = lockedTable();
    // Bold is forced whatever the table entry says; only its family and italic flag are used. The
    // italic variant below forces italic in the same way.
    return makeObject<UIFont>(".SystemFont-Bold", ".System", t.systemBold.family + "," + t.fallbacks, true, t.systemBold.italic, size);
}

std::shared_ptr<UIFont> UIFont::italicSystemFontOfSize(CGFloat size)
{
    const FontTable& t = lockedTable();
    return makeObject<UIFont>(".SystemFont-Italic", ".System", t.systemItalic.family + "," + t.fallbacks, t.systemItalic.bold, true, size);
}

std::vector<std::string> UIFont::knownFontNames()
{
    std::vector<std::string> names;
    for (const auto& [k, v] : lockedTable().fonts)
        names.push_back(k);
    return names;
}

std::shared_ptr<UIFont> UIFont::fontWithSize(CGFloat size) const
{
    // The resolved family list is reused as it stands, since it already ends with the fallbacks.
    return makeObject<UIFont>(m_name, m_familyName, m_families, m_bold, m_italic, size);
}

bool UIFont::isEqual(const std::shared_ptr<UIFont>& o) const
{
    return o && o->m_name == m_name && o->m_size == m_size && o->m_families == m_families && o->m_bold == m_bold && o->m_italic == m_italic;
}
