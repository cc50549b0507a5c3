// The layout catalogue the stand-in seeds and the pictures its layouts name. Pages are designed on
// 320 × 504 units, as the service's pages are.
#include "LayoutCatalogue.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

namespace orchid {

namespace {

// Resources/LayoutCategories.json, read into the program when it is built.
const char* const kCategoriesJSON =
#include "LayoutCategories.inc"
    ;

// The category names, in order: a JSON list of texts.
const Json& categoriesFile()
{
    // Parsed once, on first use. The last argument turns parse errors into a discarded value
    // instead of an exception. Such a value is not an array, so malformed text, like JSON of
    // another shape, yields an empty list and no categories.
    static const Json file = [] {
        Json j = Json::parse(kCategoriesJSON, nullptr, false);
        return j.is_array() ? j : Json::array();
    }();
    return file;
}

// Start of every picture path the layouts hold. absolutise() finds the values to complete by this
// text, and layoutPicture() expects the name without it, so the three have to change together.
const std::string kPrefix = "/layouts/";

// --- Pictures ------------------------------------------------------------------------------

struct Rgba {
    // Alpha defaults to 255, so a colour given as three numbers is opaque.
    uint8_t r, g, b, a = 255;
};

// A small RGBA raster, enough for the schematic thumbnails and the flat pictures below.
struct Raster {
    // Rows run top to bottom with no padding, four bytes a pixel in the order R, G, B, A. png()
    // depends on this, as it passes a row stride of 0.
    int w, h;
    std::vector<uint8_t> px;
    Raster(int width, int height, Rgba fill) : w(width), h(height), px(static_cast<size_t>(width) * height * 4)
    {
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = fill.r;
            px[i + 1] = fill.g;
            px[i + 2] = fill.b;
            px[i + 3] = fill.a;
        }
    }
    void set(int x, int y, Rgba c)
    {
        // Points outside the raster are dropped, so shapes may hang over an edge. Inside it the
        // pixel is replaced, alpha included; nothing is blended with what was there.
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
    }
    void fillRect(double x, double y, double rw, double rh, Rgba c)
    {
        // Both edges are rounded rather than the start and the width, so boxes that share an edge
        // meet without a gap or an overlap. A slot at X 163, W 157 drawn at half size runs from
        // 81.5 to 160 and fills columns 82 to 159; the end column is excluded.
        int x0 = static_cast<int>(std::lround(x)), y0 = static_cast<int>(std::lround(y));
        int x1 = static_cast<int>(std::lround(x + rw)), y1 = static_cast<int>(std::lround(y + rh));
        for (int yy = std::max(0, y0); yy < std::min(h, y1); ++yy)
            for (int xx = std::max(0, x0); xx < std::min(w, x1); ++xx)
                set(xx, yy, c);
    }
    // The four one-pixel bars lie inside the box, so an outline covers no more than a fill of the
    // same box.
    void strokeRect(double x, double y, double rw, double rh, Rgba c)
    {
        fillRect(x, y, rw, 1, c);
        fillRect(x, y + rh - 1, rw, 1, c);
        fillRect(x, y, 1, rh, c);
        fillRect(x + rw - 1, y, 1, rh, c);
    }
    // Pixels whose centre `inside` accepts, in the box.
    template<class F>
    void fillShape(double x, double y, double rw, double rh, Rgba c, F inside)
    {
        // The loops take in each pixel the box touches, cut to the raster; the test on the pixel's
        // centre then decides. `inside` sees positions relative to the box, so one formula serves
        // every size.
        for (int yy = std::max(0, static_cast<int>(y)); yy < std::min(h, static_cast<int>(std::ceil(y + rh))); ++yy)
            for (int xx = std::max(0, static_cast<int>(x)); xx < std::min(w, static_cast<int>(std::ceil(x + rw))); ++xx) {
                double u = (xx + 0.5 - x) / rw, v = (yy + 0.5 - y) / rh; // 0 … 1 across the box
                if (u >= 0 && u <= 1 && v >= 0 && v <= 1 && inside(u, v))
                    set(xx, yy, c);
            }
    }
    void fillEllipse(double x, double y, double rw, double rh, Rgba c)
    {
        // A circle of radius 0.5 around the middle of the unit box, 0.25 being 0.5 squared.
        // Stretching it to the real box makes the ellipse.
        fillShape(x, y, rw, rh, c, [](double u, double v) { return (u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5) <= 0.25; });
    }
    // A right-pointing triangle filling the box (the play mark).
    void fillPlay(double x, double y, double rw, double rh, Rgba c)
    {
        // The allowed distance from the middle line shrinks as u grows: the full height at u = 0,
        // the middle half at u = 0.5, a single point at u = 1.
        fillShape(x, y, rw, rh, c, [](double u, double v) { return std::abs(v - 0.5) <= 0.5 * (1 - u); });
    }

    // Encodes through libpng's simplified API in two passes, one to learn the size and one to
    // write. A failure gives an empty string, which layoutPicture() treats as no picture.
    std::string png() const
    {
        png_image image;
        // libpng wants the control structure zeroed and its version set before the first call.
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(w);
        image.height = static_cast<png_uint_32>(h);
        image.format = PNG_FORMAT_RGBA;
        png_alloc_size_t size = 0;
        // With no buffer given, the call only works out how many bytes the PNG needs and stores
        // that in size.
        if (!png_image_write_to_memory(&image, nullptr, &size, 0, px.data(), 0, nullptr) || size == 0)
            return {};
        std::string bytes(size, '\0');
        if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, px.data(), 0, nullptr))
            return {};
        // The second call sets size to the bytes really written, so the string is cut to match.
        bytes.resize(size);
        png_image_free(&image);
        return bytes;
    }
};

const Rgba kPaper { 250, 250, 252 };
const Rgba kInk { 120, 120, 128 };
const Rgba kPicture { 196, 208, 226 };
const Rgba kPictureEdge { 140, 156, 184 };
const Rgba kAccent { 254, 36, 84 };

// The schematic of a layout: its slots drawn where they sit, by kind, at half the design size.
std::string thumbnailOf(const Json& layout)
{
    // The scale and the raster belong together: 320 × 504 halved is 160 × 252.
    const double s = 0.5;
    Raster r(160, 252, kPaper);
    // Slots are drawn in list order, so a later one covers an earlier one, and a layout without
    // "Medias" gives a blank page.
    for (const auto& slot : layout.value("Medias", Json::array())) {
        if (!slot.is_object())
            continue;
        // A missing number counts as 0, and value() would throw on something that is not an
        // object, hence the check above.
        double x = slot.value("X", 0.0) * s, y = slot.value("Y", 0.0) * s;
        double w = slot.value("W", 0.0) * s, h = slot.value("H", 0.0) * s;
        switch (slot.value("Category", 0)) {
        case 2:
        case 9:
            r.fillRect(x, y, w, h, kPicture);
            r.strokeRect(x, y, w, h, kPictureEdge);
            // Width and height both come from w, which keeps the disc round whatever the shape of
            // the slot.
            r.fillEllipse(x + w * 0.62, y + h * 0.18, w * 0.16, w * 0.16, { 250, 250, 250 });
            break;
        case 8: { // a strip of pictures: the first and the edge of the next
            r.fillRect(x, y, w, h, kPicture);
            r.fillRect(x + w * 0.82, y, 2, h, kPictureEdge);
            // One dot per item, each in a cell 8 pixels wide, the row centred by starting 4 pixels
            // per item left of the middle. Four items in a slot 160 wide start at 65, 73, 81 and
            // 89; the first has the accent colour.
            size_t items = slot.value("MediaItems", Json::array()).size();
            for (size_t i = 0; i < items; ++i)
                r.fillEllipse(x + w / 2 - items * 4.0 + i * 8.0 + 1, y + h - 8, 5, 5, i == 0 ? kAccent : kPictureEdge);
            break;
        }
        case 100: // a panorama: a horizon band across a gradient
            // One row at a time, with red rising from 150 at the top towards 240 at the bottom.
            for (int k = 0; k < static_cast<int>(h); ++k)
                r.fillRect(x, y + k, w, 1, { static_cast<uint8_t>(150 + 90.0 * k / std::max(1.0, h)), 200, 230 });
            r.fillRect(x, y + h * 0.62, w, h * 0.06, { 90, 130, 90 });
            break;
        case 3:
            r.fillRect(x, y, w, h, { 206, 226, 200 });
            // Three lines each way, at a quarter, a half and three quarters of the slot. 0.25 is
            // exact in binary, so the loop cannot gain or lose a step.
            for (double k = 0.25; k < 1; k += 0.25) {
                r.fillRect(x + w * k, y, 2, h, { 255, 255, 255 });
                r.fillRect(x, y + h * k, w, 2, { 255, 255, 255 });
            }
            r.fillEllipse(x + w / 2 - 4, y + h / 2 - 4, 8, 8, kAccent);
            break;
        case 5:
            r.fillRect(x, y, w, h, { 56, 56, 62 });
            // A square of 0.3 h centred in the slot. For a 320 × 240 slot, drawn 160 × 120, it is
            // 36 wide and starts 62 from the left and 42 from the top.
            r.fillPlay(x + w / 2 - h * 0.15, y + h * 0.35, h * 0.3, h * 0.3, { 255, 255, 255 });
            break;
        case 6:
        case 11:
            r.fillRect(x, y, w, h, kAccent);
            break;
        case 57:
        case 60:
            // Only an outline, so the picture drawn before it stays visible under the mask or
            // shade.
            r.strokeRect(x, y, w, h, { 70, 70, 80 });
            break;
        default: { // texts: one grey bar per line the slot holds
            // Line height is the halved font size times 1.4, no taller than the slot and at least
            // 2, which also keeps the division below from dividing by zero. Size 14 gives 9.8, so
            // a slot 180 units high, 90 pixels here, gets 9 lines.
            double line = std::max(2.0, std::min(h, slot.value("Size", 14) * s * 1.4));
            int lines = std::max(1, static_cast<int>(h / line));
            for (int k = 0; k < lines; ++k) {
                // The last of several lines is cut to 60 percent, like the end of a paragraph; a
                // single line keeps the full width.
                double bar = (k == lines - 1 && lines > 1) ? w * 0.6 : w;
                // Alignment 1 centres the short bar; other values leave it at the left edge.
                double bx = slot.value("TextAlignment", 0) == 1 ? x + (w - bar) / 2 : x;
                // The bar takes the middle 60 percent of its line, leaving a fifth blank above and
                // below.
                r.fillRect(bx, y + k * line + line * 0.2, bar, line * 0.6, kInk);
            }
            break;
        }
        }
    }
    return r.png();
}

// White where the picture shows, clear elsewhere.
std::string maskPicture(bool round)
{
    // Alpha 0 all over at first; the shape then writes opaque white, so the outline of the mask is
    // carried by the alpha channel.
    Raster r(280, 380, { 255, 255, 255, 0 });
    // The diamond takes the points whose distances from the centre, across and down, add up to at
    // most 0.5 of the box, so its corners touch the middle of each side.
    if (round)
        r.fillEllipse(0, 0, 280, 380, { 255, 255, 255, 255 });
    else
        r.fillShape(0, 0, 280, 380, { 255, 255, 255, 255 }, [](double u, double v) { return std::abs(u - 0.5) + std::abs(v - 0.5) <= 0.5; });
    return r.png();
}

// 2000 × 1000: a sky, a field and a band of posts shaded from blue to red, so a moved panorama shows where it is.
std::string panoramaPicture()
{
    Raster r(2000, 1000, { 0, 0, 0 });
    // The gradient is computed over all 1000 rows, but the field drawn next hides it from row 640
    // down. The visible part ends near red 173, green 198.
    for (int y = 0; y < 1000; ++y)
        r.fillRect(0, y, 2000, 1, { static_cast<uint8_t>(110 + y * 0.1), static_cast<uint8_t>(160 + y * 0.06), 235 });
    r.fillRect(0, 640, 2000, 360, { 96, 140, 88 });
    // Posts stand 100 apart, with red going from 40 to 230 and blue from 200 to 48, so both stay
    // within a byte. Each disc is centred on its post, at k * 100 + 50, and overlaps its top by 10
    // rows.
    for (int k = 0; k < 20; ++k) {
        Rgba post { static_cast<uint8_t>(40 + k * 10), 60, static_cast<uint8_t>(200 - k * 8) };
        r.fillRect(k * 100 + 40, 420, 20, 260, post);
        r.fillEllipse(k * 100 + 25, 380, 50, 50, post);
    }
    return r.png();
}

std::string mapPicture()
{
    Raster r(280, 280, { 232, 238, 226 });
    // Five streets each way: the upright ones start at 20, 80, 140, 200 and 260, the level ones 15
    // further along. The last level one, at 275, is cut by the raster's edge.
    for (int k = 20; k < 280; k += 60) {
        r.fillRect(k, 0, 10, 280, { 255, 255, 255 });
        r.fillRect(0, k + 15, 280, 8, { 255, 255, 255 });
    }
    // Drawn after the streets, so it covers the stretches that cross it.
    r.fillRect(150, 150, 70, 50, { 180, 210, 170 });
    r.fillEllipse(132, 128, 16, 16, kAccent);
    return r.png();
}

std::string videoPicture()
{
    Raster r(320, 240, { 40, 40, 46 });
    // The disc's alpha of 200 goes into the PNG as it is, since set() does not blend; the picture
    // is translucent there, except under the opaque play mark.
    r.fillEllipse(120, 80, 80, 80, { 255, 255, 255, 200 });
    r.fillPlay(148, 100, 34, 40, { 40, 40, 46 });
    return r.png();
}

std::string samplePicture()
{
    Raster r(320, 400, kPaper);
    // Integer steps keep the channels within a byte down to the last row: at y = 399 they are 151,
    // 151 and 229.
    for (int y = 0; y < 400; ++y)
        r.fillRect(0, y, 320, 1, { static_cast<uint8_t>(250 - y / 4), static_cast<uint8_t>(200 - y / 8), static_cast<uint8_t>(150 + y / 5) });
    r.fillEllipse(200, 60, 70, 70, { 255, 236, 160 });
    return r.png();
}

std::string buttonPicture()
{
    // The same 100 × 40 as the sign-up slots of layouts 103 and 104, so the picture fits them
    // unscaled.
    Raster r(100, 40, kAccent);
    r.fillRect(30, 18, 40, 4, { 255, 255, 255 });
    return r.png();
}

// --- Layouts -------------------------------------------------------------------------------

const std::string& category(size_t i)
{
    // Returned by reference, so the fallback has to outlive the call. An index past the end gives
    // an empty name, and the layouts can still be built when the category list is short or empty.
    static const std::string none;
    const auto& all = layoutCategories();
    return i < all.size() ? all[i] : none;
}

// Builds a text slot in design units. thumbnailOf() reads size for the line height and align 1 as
// centred.
Json text(int64_t category, const char* words, double x, double y, double w, double h, int size, int align,
    const char* textType, int maxLength)
{
    return Json { { "Category", category }, { "Type", 1 }, { "Text", words }, { "X", x }, { "Y", y }, { "W", w }, { "H", h },
        { "R", 0 }, { "Size", size }, { "Color", "#333333" }, { "TextAlignment", align }, { "TextType", textType },
        { "FontFamily", "FZLanTingHei-L-GBK" }, { "MaxLength", maxLength } };
}

// A slot with a place but no content; what its kind needs besides, such as "Uri" or "MediaItems",
// is added by with().
Json box(int64_t category, double x, double y, double w, double h)
{
    return Json { { "Category", category }, { "Type", 1 }, { "X", x }, { "Y", y }, { "W", w }, { "H", h }, { "R", 0 } };
}

Json with(Json slot, const Json& more)
{
    // Values in `more` win over those the slot already has. The slot was taken by value, so the
    // caller's own is untouched.
    for (auto it = more.begin(); it != more.end(); ++it)
        slot[it.key()] = it.value();
    return slot;
}

Json layout(int64_t id, int64_t sort, size_t categoryIndex, const char* label, const char* description, bool allowSwitch,
    const char* fontRule, Json slots)
{
    // The thumbnail path is built from the ID, and layoutPicture() goes back from that path to the
    // layout, so IDs must stay unique. "AllowSwitch" is sent as 1 or 0, unlike the boolean beside
    // it.
    return Json { { "ID", id }, { "Label", label }, { "Description", description },
        { "Thumbnail", kPrefix + "thumb/" + std::to_string(id) + ".png" }, { "Sort", sort }, { "Category", category(categoryIndex) },
        { "AllowCustom", true }, { "AllowSwitch", allowSwitch ? 1 : 0 }, { "FontRuleType", fontRule }, { "Medias", std::move(slots) } };
}

void absolutise(Json& v, const std::string& base)
{
    // Walks lists and objects to any depth, changing texts that begin with the prefix. Object keys
    // are not touched, as the loop yields values only.
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        if (s.rfind(kPrefix, 0) == 0)
            v = base + s;
    } else if (v.is_structured()) {
        for (auto& child : v)
            absolutise(child, base);
    }
}

Answer servePicture(Call& c)
{
    // Drops the first character of the route, so "/thumb/257.png" asks for "thumb/257.png". A bare
    // or empty route becomes an empty name, which no picture has, and ends as 404.
    std::string name = c.r.route.size() > 1 ? c.r.route.substr(1) : "";
    if (auto bytes = layoutPicture(name))
        return plainStatus(200, *bytes, "image/png");
    return plainStatus(404, "not found");
}

} // namespace

const std::vector<std::string>& layoutCategories()
{
    // Entries that are not texts are skipped, which moves the later ones up. The indexes in
    // catalogueLayouts() count positions in this filtered list.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& n : categoriesFile())
            if (n.is_string())
                out.push_back(n.get<std::string>());
        return out;
    }();
    return names;
}

const std::string& allLayoutsTitle()
{
    static const std::string title = "全部";
    return title;
}

Json catalogueLayouts()
{
    // Positions in layoutCategories(), so reordering the names in the JSON file refiles the
    // layouts unless these follow.
    const size_t textOnly = 0, onePicture = 1, twoOrThree = 2, many = 3;
    Json items = Json::array();
    // Four blank items for the sliding strip; thumbnailOf() draws a dot for each.
    for (int k = 0; k < 4; ++k)
        items.push_back(Json { { "ID", 0 }, { "Category", 2 }, { "Type", 1 } });

    // The list is returned as written and nothing sorts it afterwards, so a new layout goes where
    // its "Sort" belongs. ID 257 is also written by workCreate() into the pages it makes.
    Json all = Json::array({
        // One full-page picture: the photo pages of quick create and the tile.
        layout(257, 1, onePicture, "单图", "整页单图", true, "None", Json::array({ box(2, 0, 0, 320, 504) })),
        layout(201, 2, onePicture, "图文", "上图下文", true, "Title",
            Json::array({ box(2, 0, 0, 320, 300), text(7, "标题", 20, 320, 280, 50, 26, 1, "Title", 20),
                text(7, "在这里写副标题", 20, 380, 280, 40, 16, 1, "Title", 30) })),
        // A picture clipped by two special masks of its group (the later one wins) under a plain shade.
        layout(202, 3, onePicture, "异形", "异形图框", true, "Title",
            Json::array({ with(box(2, 20, 40, 280, 380), { { "MediaGroup", 1 } }),
                with(box(57, 20, 40, 280, 380), { { "MediaGroup", 1 }, { "SpecialMask", true }, { "Uri", kPrefix + "mask/round.png" } }),
                with(box(60, 20, 40, 280, 380), { { "MediaGroup", 1 }, { "SpecialMask", true }, { "Uri", kPrefix + "mask/diamond.png" } }),
                with(box(57, 0, 430, 320, 74), { { "Color", "#000000" }, { "Alpha", 0.2 } }),
                text(7, "标题", 20, 440, 280, 50, 22, 1, "Title", 20) })),
        layout(203, 4, onePicture, "全景", "动感全景", true, "None",
            Json::array({ with(box(100, 0, 0, 320, 504), { { "Uri", kPrefix + "pic/panorama.png" } }),
                text(1, "转动手机看全景", 40, 440, 240, 30, 16, 1, "Content", 20) })),
        layout(206, 5, onePicture, "换图", "可替换图", true, "Title",
            Json::array({ with(box(9, 0, 0, 320, 400), { { "Uri", kPrefix + "pic/sample.png" } }),
                text(1, "点击换图", 40, 430, 240, 30, 16, 1, "Content", 20) })),
        layout(204, 6, onePicture, "地图", "地点", false, "Title",
            Json::array({ text(7, "活动地点", 20, 20, 280, 40, 22, 1, "Title", 20),
                with(box(3, 20, 80, 280, 280), { { "Uri", kPrefix + "pic/map.png" }, { "Text", "0$0$15$活动地点" } }) })),
        layout(205, 7, onePicture, "视频", "视频", false, "Title",
            Json::array({ text(7, "视频", 20, 30, 280, 40, 22, 1, "Title", 20),
                with(box(5, 0, 120, 320, 240), { { "Uri", kPrefix + "pic/video.png" } }) })),
        layout(301, 8, twoOrThree, "两图", "上下两图", true, "Title",
            Json::array({ box(2, 0, 0, 320, 220), box(2, 0, 230, 320, 220), text(7, "标题", 20, 460, 280, 36, 18, 1, "Title", 20) })),
        layout(302, 9, twoOrThree, "三图", "三图拼接", true, "TitleContent",
            Json::array({ box(2, 0, 0, 320, 200), box(2, 0, 205, 157, 150), box(2, 163, 205, 157, 150),
                text(56, "在这里写下你的故事", 20, 370, 280, 120, 14, 0, "Content", 200) })),
        layout(401, 10, many, "多图", "多图滑动", true, "Title",
            Json::array({ with(box(8, 0, 40, 320, 380), { { "MediaItems", items } }), text(7, "标题", 20, 440, 280, 40, 20, 1, "Title", 20) })),
        layout(402, 11, many, "四宫格", "四宫格", true, "Title",
            Json::array({ box(2, 0, 0, 158, 200), box(2, 162, 0, 158, 200), box(2, 0, 204, 158, 200), box(2, 162, 204, 158, 200),
                text(7, "标题", 20, 420, 280, 36, 20, 1, "Title", 20), text(58, "副标题", 20, 460, 280, 28, 14, 1, "Title", 30) })),
        layout(101, 12, textOnly, "标题", "标题与正文", true, "TitleContent",
            Json::array({ text(7, "标题", 20, 100, 280, 60, 30, 1, "Title", 20),
                text(56, "在这里写下正文", 30, 200, 260, 180, 14, 0, "Content", 200), text(1, "署名", 60, 420, 200, 30, 14, 1, "Content", 20) })),
        layout(102, 13, textOnly, "双标题", "大标题与副标题", true, "Title",
            Json::array({ text(7, "大标题", 20, 160, 280, 70, 34, 1, "Title", 20), text(58, "副标题", 40, 260, 240, 36, 16, 1, "Title", 30) })),
        layout(103, 14, textOnly, "报名", "报名", false, "TitleContent",
            Json::array({ text(7, "活动报名", 20, 80, 280, 50, 26, 1, "Title", 20),
                text(56, "时间、地点和说明", 30, 160, 260, 160, 14, 0, "Content", 200),
                with(box(6, 110, 400, 100, 40), { { "Uri", kPrefix + "pic/signup.png" }, { "selectedItem", 1 } }) })),
        layout(104, 15, textOnly, "高级报名", "报名表", false, "TitleContent",
            Json::array({ text(7, "报名表", 20, 80, 280, 50, 26, 1, "Title", 20),
                with(box(11, 110, 400, 100, 40), { { "Uri", kPrefix + "pic/signup.png" }, { "selectedItem", 2 } }) })),
    });
    return all;
}

Json layoutsAsServed(const Json& layouts, const std::string& base)
{
    // The copy keeps the caller's layouts relative, so they can be answered again under another
    // base.
    Json out = layouts;
    absolutise(out, base);
    return out;
}

std::optional<std::string> layoutPicture(const std::string& name)
{
    // Drawn once each, for every stand-in of the process.
    static std::mutex lock;
    static std::map<std::string, std::string> drawn;
    // Held while drawing as well, so two calls for the same picture cannot both draw it, and the
    // map is not read while it grows.
    std::lock_guard<std::mutex> hold(lock);
    auto it = drawn.find(name);
    if (it != drawn.end())
        return it->second;
    std::string bytes;
    // Exact names come first; what is left must be a thumbnail. The length test asks for more than
    // the 10 characters of "thumb/" and ".png", so at least one remains for the ID.
    if (name == "mask/round.png" || name == "mask/diamond.png")
        bytes = maskPicture(name == "mask/round.png");
    else if (name == "pic/panorama.png")
        bytes = panoramaPicture();
    else if (name == "pic/map.png")
        bytes = mapPicture();
    else if (name == "pic/video.png")
        bytes = videoPicture();
    else if (name == "pic/sample.png")
        bytes = samplePicture();
    else if (name == "pic/signup.png")
        bytes = buttonPicture();
    else if (name.rfind("thumb/", 0) == 0 && name.size() > 10 && name.compare(name.size() - 4, 4, ".png") == 0) {
        // For "thumb/257.png", 13 characters long, this takes 3 from position 6: "257".
        std::string id = name.substr(6, name.size() - 10);
        if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        // IDs are compared as text, so "0257" does not find 257. An ID no layout has leaves bytes
        // empty.
        for (const auto& l : catalogueLayouts())
            if (std::to_string(l.value("ID", int64_t(0))) == id)
                bytes = thumbnailOf(l);
    }
    // Unknown names and failed encodings return before the map is written, so made-up names do not
    // fill it and a failed picture is tried again next time.
    if (bytes.empty())
        return std::nullopt;
    return drawn[name] = bytes;
}

const RouteTable& layoutPictureRoutes()
{
    static const RouteTable routes { { "GET", "/", servePicture, Access::Open, nullptr, true } };
    return routes;
}

} // namespace orchid
