// The map service: pictures of a small built-in town plan and the nearest named place to a point.
//
//   GET <map>/static?center=<lng>,<lat>&zoom=<z>&size=<w>x<h>   a PNG of w x h pixels centred there
//   GET <map>/geocode?location=<lng>,<lat>                       the nearest place, as JSON
//
// Projection (the app's map view pans with the same one): at zoom z one degree of longitude is
// 256 x 2^z / 360 pixels, one degree of latitude that divided by cos(the centre's latitude), north up.
#include "Service.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace orchid {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Coordinates are degrees. The strings are literals with static lifetime, so a Place can be
// pointed to or copied without owning them.
struct Place {
    const char* name;
    const char* address;
    double lng, lat;
};

// The town of 镜城, around its central square.
const std::vector<Place>& places()
{
    // Built on first use and constant afterwards, so geocode can hold a pointer to an entry while
    // it searches. Keep at least one entry: geocode reads its best match without testing for null.
    static const std::vector<Place> all {
        { "中心广场", "镜城市解放街1号", 120.1550, 30.2500 },
        { "镜湖公园", "镜城市北山路8号", 120.1520, 30.2540 },
        { "市图书馆", "镜城市中山路36号", 120.1585, 30.2520 },
        { "火车站", "镜城市东城路99号", 120.1640, 30.2455 },
        { "东门市场", "镜城市中山路72号", 120.1625, 30.2505 },
        { "北山小学", "镜城市西河路15号", 120.1490, 30.2555 },
        { "南岸码头", "镜城市南环路2号", 120.1500, 30.2440 },
        { "老街茶馆", "镜城市解放街23号", 120.1530, 30.2480 },
    };
    return all;
}

// One straight segment, its ends in degrees. drawTown multiplies width by the zoom factor, so 8 is
// drawn 8 pixels wide at zoom 15 and 16 at zoom 16.
struct Street {
    const char* name;
    double lng1, lat1, lng2, lat2;
    double width; // pixels at zoom 15
};

const std::vector<Street>& streets()
{
    static const std::vector<Street> all {
        { "南环路", 120.1420, 30.2460, 120.1700, 30.2460, 6 },
        { "中山路", 120.1420, 30.2500, 120.1700, 30.2500, 8 },
        { "北山路", 120.1420, 30.2570, 120.1700, 30.2570, 6 },
        { "西河路", 120.1480, 30.2420, 120.1480, 30.2600, 6 },
        { "解放街", 120.1550, 30.2420, 120.1550, 30.2600, 8 },
        { "东城路", 120.1620, 30.2420, 120.1620, 30.2600, 6 },
        { "湖滨大道", 120.1480, 30.2500, 120.1550, 30.2570, 5 },
    };
    return all;
}

// Splits at the first separator and wants strtod to use up both halves: "300x200" gives 300 and
// 200, while "300x" and "1,2,3" fail. On false, a and b may already be overwritten, so use them
// after success alone.
bool parsePair(const std::string& text, char separator, double& a, double& b)
{
    auto at = text.find(separator);
    if (at == std::string::npos)
        return false;
    char* end = nullptr;
    const std::string first = text.substr(0, at), second = text.substr(at + 1);
    a = std::strtod(first.c_str(), &end);
    if (end == first.c_str() || *end)
        return false;
    b = std::strtod(second.c_str(), &end);
    if (end == second.c_str() || *end)
        return false;
    // strtod also accepts "nan" and "inf". A NaN would pass the callers' range checks, because
    // comparing it with a limit is false.
    return std::isfinite(a) && std::isfinite(b);
}

// A missing key and a value that is not a string both read as empty. staticMap takes an empty size
// or zoom as "use the default"; an empty center or location fails in parsePair.
std::string param(const Call& c, const char* key)
{
    return c.p.contains(key) && c.p[key].is_string() ? c.p[key].get<std::string>() : std::string();
}

Answer badRequest(const std::string& what)
{
    Answer a;
    a.status = 400;
    a.json = Json { { "error", what } };
    return a;
}

// Maps degrees to pixels with (lng0, lat0) at the middle. At zoom 15 perLng is about 23302, so in
// a 300-pixel picture centred on 120.1550 a place at 120.1585 lands at x = 150 + 0.0035 x 23302,
// about 231.6.
struct Projection {
    double lng0, lat0, perLng, perLat, w, h;
    double x(double lng) const { return w / 2 + (lng - lng0) * perLng; }
    // Subtracted because cairo's y grows downwards: a point north of the centre gets a smaller y.
    double y(double lat) const { return h / 2 - (lat - lat0) * perLat; }
};

// Cairo hands over the PNG in successive pieces; closure is the string drawTown passes in, and the
// given length keeps zero bytes intact.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Paints from back to front, so the order of the blocks matters: ground, water, park, houses,
// streets, then places on top. p.w and p.h must already be whole and within range, as staticMap
// leaves them.
std::string drawTown(const Projection& p, int zoom)
{
    const int w = int(p.w), h = int(p.h);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(surface);
    // Zoom 13 gives 0.25 and zoom 17 gives 4, so the 14-pixel river becomes 3.5 or 56 pixels wide.
    // Place dots and names do not use this factor and keep their size.
    const double k = std::pow(2.0, zoom - 15); // sizes drawn at zoom 15 scale with the zoom

    cairo_set_source_rgb(cr, 236 / 255.0, 232 / 255.0, 222 / 255.0);
    cairo_paint(cr);

    // The river along the south, the lake in the north-west, the park beside it.
    cairo_set_source_rgb(cr, 160 / 255.0, 200 / 255.0, 235 / 255.0);
    cairo_set_line_width(cr, 14 * k);
    cairo_move_to(cr, p.x(120.1400), p.y(30.2432));
    cairo_curve_to(cr, p.x(120.1500), p.y(30.2448), p.x(120.1600), p.y(30.2420), p.x(120.1720), p.y(30.2438));
    cairo_stroke(cr);
    // A unit circle stretched into an ellipse. The path survives cairo_restore, so the fill below
    // still finds it, while the scaling does not reach later drawing.
    cairo_save(cr);
    cairo_translate(cr, p.x(120.1515), p.y(30.2538));
    cairo_scale(cr, 0.0030 * p.perLng, 0.0020 * p.perLat);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 200 / 255.0, 226 / 255.0, 180 / 255.0);
    // The rectangle starts at its north-west corner and grows south, hence the northern latitude:
    // the park spans 30.2562 down to 30.2532.
    cairo_rectangle(cr, p.x(120.1545), p.y(30.2562), 0.0030 * p.perLng, 0.0030 * p.perLat);
    cairo_fill(cr);

    // Blocks of houses between the streets.
    cairo_set_source_rgb(cr, 218 / 255.0, 208 / 255.0, 196 / 255.0);
    for (double lng = 120.1490; lng < 120.1690; lng += 0.0018)
        for (double lat = 30.2466; lat < 30.2565; lat += 0.0012) {
            // Tests the house's south-west corner against an ellipse a little larger than the
            // painted lake (0.0034 by 0.0024 instead of 0.0030 by 0.0020), which leaves a margin
            // along the shore.
            const bool inLake = std::hypot((lng - 120.1515) / 0.0034, (lat - 30.2538) / 0.0024) < 1;
            const bool inPark = lng > 120.1540 && lng < 120.1580 && lat > 30.2530 && lat < 30.2565;
            if (inLake || inPark)
                continue;
            // lat + 0.0008 is the north edge, the top of the rectangle. A house takes 0.0012 of
            // the 0.0018 step in longitude, and the rest is the gap to its neighbour.
            cairo_rectangle(cr, p.x(lng), p.y(lat + 0.0008), 0.0012 * p.perLng, 0.0008 * p.perLat);
        }
    cairo_fill(cr);

    // Streets: a grey casing under a white road.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& s : streets()) {
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            // All casings are painted before the first white road, so crossings stay open instead
            // of being cut by a later street's grey edge. Two extra pixels at zoom 15 show as one
            // on either side.
            cairo_set_line_width(cr, (s.width + (pass == 0 ? 2 : 0)) * k);
            if (pass == 0)
                cairo_set_source_rgb(cr, 190 / 255.0, 184 / 255.0, 176 / 255.0);
            else
                cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_move_to(cr, p.x(s.lng1), p.y(s.lat1));
            cairo_line_to(cr, p.x(s.lng2), p.y(s.lat2));
            cairo_stroke(cr);
        }

    // The places: a dot, and their names from zoom 15 on.
    cairo_select_font_face(cr, "Noto Sans CJK SC", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    for (const auto& pl : places()) {
        const double x = p.x(pl.lng), y = p.y(pl.lat);
        cairo_set_source_rgb(cr, 90 / 255.0, 110 / 255.0, 140 / 255.0);
        cairo_arc(cr, x, y, 3, 0, 2 * kPi);
        cairo_fill(cr);
        if (zoom >= 15) {
            cairo_set_source_rgb(cr, 70 / 255.0, 70 / 255.0, 80 / 255.0);
            cairo_move_to(cr, x + 5, y + 4);
            cairo_show_text(cr, pl.name);
        }
    }
    cairo_destroy(cr);
    std::string png;
    cairo_surface_write_to_png_stream(surface, appendBytes, &png);
    cairo_surface_destroy(surface);
    return png;
}

Answer staticMap(Call& c)
{
    double lng = 0, lat = 0, w = 300, h = 200;
    // The latitude limit also keeps the cosine in the projection well away from zero, since perLat
    // is divided by it.
    if (!parsePair(param(c, "center"), ',', lng, lat) || std::fabs(lat) > 85 || std::fabs(lng) > 180)
        return badRequest("center must be <longitude>,<latitude>");
    const std::string size = param(c, "size");
    if (!size.empty() && !parsePair(size, 'x', w, h))
        return badRequest("size must be <width>x<height>");
    // Checked before the doubles become ints and before a surface is made; at four bytes a pixel
    // the largest picture takes 4 MB.
    if (w < 16 || h < 16 || w > 1024 || h > 1024)
        return badRequest("size must be 16 to 1024 pixels each way");
    const std::string zoomText = param(c, "zoom");
    int zoom = 15;
    if (!zoomText.empty()) {
        char* end = nullptr;
        const long z = std::strtol(zoomText.c_str(), &end, 10);
        // Text after the number is refused, and the range is checked on the long before it is
        // narrowed to int.
        if (end == zoomText.c_str() || *end || z < 10 || z > 19)
            return badRequest("zoom must be 10 to 19");
        zoom = int(z);
    }
    const double perLng = 256.0 * std::pow(2.0, zoom) / 360.0;
    // Rounding here keeps the projection's middle in step with the whole-pixel surface: 300.4
    // becomes 300 in both. At latitude 30.25 the cosine is about 0.864, so perLat is about 26975
    // at zoom 15.
    const Projection p { lng, lat, perLng, perLng / std::cos(lat * kPi / 180), std::round(w), std::round(h) };
    return plainStatus(200, drawTown(p, zoom), "image/png");
}

// Searches the whole list and answers with the nearest place however far away the point is; the
// distance is in whole metres.
Answer geocode(Call& c)
{
    double lng = 0, lat = 0;
    if (!parsePair(param(c, "location"), ',', lng, lat) || std::fabs(lat) > 85 || std::fabs(lng) > 180)
        return badRequest("location must be <longitude>,<latitude>");
    const Place* best = nullptr;
    double bestMetres = 0;
    for (const auto& pl : places()) {
        // Flat-plane distance from metres per degree, with longitude shrunk by the cosine. A
        // difference of 0.0020 degrees both ways near 30.25 gives about 192 and 221 metres, so 293
        // in all.
        const double dx = (pl.lng - lng) * 111320 * std::cos(lat * kPi / 180), dy = (pl.lat - lat) * 110540;
        const double d = std::hypot(dx, dy);
        // The strict comparison keeps the earlier entry when two places are equally far.
        if (!best || d < bestMetres) {
            best = &pl;
            bestMetres = d;
        }
    }
    Answer a;
    a.json = Json { { "name", best->name }, { "address", best->address }, { "longitude", best->lng }, { "latitude", best->lat },
        { "distance", std::round(bestMetres) } };
    return a;
}

} // namespace

// Paths leave out the service name, which the pipeline takes off first: "/map/geocode" is looked
// up as "/geocode". Write them in lower case, as dispatch() lowers the route before comparing.
const RouteTable& mapRoutes()
{
    static const RouteTable routes {
        { "GET", "/static", staticMap, Access::Open },
        { "GET", "/geocode", geocode, Access::Open },
    };
    return routes;
}

} // namespace orchid
