/*
 * Turns a JSON category list and drawings made in code into a property list, a zip archive and
 * three PNG icons. writeAll drives it: the categories go through selectLayoutEntries into the
 * plist, while packageThumb and packageLayout supply the two entries that writeZip packs. All
 * pictures are drawn through drawPNG. Each finished output passes writeIfChanged, which compares
 * it with the file on disk, so the outputs must come out identical on every run for a file to stay
 * untouched. The first step that reports failure ends the run.
 */
#include "LayoutResources.h"

#include <CoreGraphics/CGContext.h>
#include <Foundation/NSData.h>
#include <Foundation/NSPropertyList.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>

#include <minizip/zip.h>

#include <cstring>
#include <functional>

namespace LayoutResources {

// An empty array is a valid, empty list; nullopt is kept for a file that cannot be read, is not
// JSON or is not an array of texts.
std::optional<std::vector<std::string>> readCategories(const std::string& path)
{
    auto text = NSData::dataWithContentsOfFile(path);
    if (!text)
        return std::nullopt;
    auto json = JSON::parse(*text);
    if (!json || !json->is_array())
        return std::nullopt;
    std::vector<std::string> out;
    for (const auto& v : *json) {
        // One element of another type rejects the whole list, so a category is never dropped
        // silently.
        if (!v.is_string())
            return std::nullopt;
        out.push_back(v.get<std::string>());
    }
    return out;
}

// The doubled braces build an object: the JSON library reads a list whose only element is a pair
// starting with a text as key and value. Categories A and B give three entries, 全部, A and B; an
// empty list still gives the first.
Json selectLayoutEntries(const std::vector<std::string>& categories)
{
    Json list = Json::array();
    list.push_back(Json { { "Title", "全部" } });
    for (const auto& c : categories)
        list.push_back(Json { { "Title", c } });
    return list;
}

// After a failed entry the loop stops, but the archive is still closed to release its handle.
bool writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const auto& [name, bytes] : entries) {
        zip_fileinfo info {};
        // A fixed date (2015-07-01 12:00) keeps the archive the same on every run.
        info.tmz_date.tm_year = 2015;
        // Months count from zero here, so 6 is July, while the year is written in full.
        info.tmz_date.tm_mon = 6;
        info.tmz_date.tm_mday = 1;
        info.tmz_date.tm_hour = 12;
        // The calls short-circuit, so data is written only into an entry that opened. Level 9 is
        // the strongest compression.
        if (zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9) != ZIP_OK
            || zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) != ZIP_OK
            || zipCloseFileInZip(zip) != ZIP_OK) {
            ok = false;
            break;
        }
    }
    // Closing writes the archive's central directory, so a failure here spoils the archive even
    // when every entry succeeded.
    if (zipClose(zip, nullptr) != ZIP_OK)
        ok = false;
    return ok;
}

// The slots stack without overlap: the picture ends at 24 + 300 = 324, the title runs from 344 to
// 380 and the body from 392 to 512.
Json packageLayout()
{
    return JSON::parse(R"({"ID":258,"Label":"图文","Description":"上图下文","Thumbnail":"","Sort":258,"Category":"单图",
        "AllowCustom":true,"AllowSwitch":1,"FontRuleType":"TitleContent",
        "Medias":[{"Category":2,"X":20,"Y":24,"W":280,"H":300,"R":0},
                  {"Category":1,"Text":"标题","X":20,"Y":344,"W":280,"H":36,"R":0,"TextAlignment":1,"MaxLength":20},
                  {"Category":56,"Text":"正文","X":20,"Y":392,"W":280,"H":120,"R":0,"MaxLength":200}]})")
        .value_or(Json::object());
}

namespace {

// Size is in points and scale multiplies it into pixels, so 25 x 25 at 2 gives a 50 x 50 picture.
// The context is not opaque, so whatever draw leaves unpainted stays transparent. The image must
// be taken before the context ends. A failed encoding gives an empty string.
std::string drawPNG(CGSize size, CGFloat scale, const std::function<void(const CGContextRef&)>& draw)
{
    UIGraphicsBeginImageContextWithOptions(size, false, scale);
    draw(UIGraphicsGetCurrentContext());
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return UIImagePNGRepresentation(image).value_or("");
}

} // namespace

// Mirrors packageLayout at half size, so a slot moved there has to move here too: the picture at
// 20, 24, 280 x 300 becomes 10, 12, 140 x 150.
std::string packageThumb()
{
    // The layout in miniature: a white page, the picture slot, a title bar and three text lines.
    return drawPNG(CGSizeMake(160, 293), 1, [](const CGContextRef& c) {
        CGContextSetRGBFillColor(c, 1, 1, 1, 1);
        CGContextFillRect(c, CGRectMake(0, 0, 160, 293));
        CGContextSetRGBFillColor(c, 0.62, 0.72, 0.80, 1);
        CGContextFillRect(c, CGRectMake(10, 12, 140, 150));
        CGContextSetRGBFillColor(c, 0.25, 0.26, 0.28, 1);
        CGContextFillRect(c, CGRectMake(30, 176, 100, 14));
        CGContextSetRGBFillColor(c, 0.70, 0.71, 0.73, 1);
        // Line tops fall at 204, 220 and 236, and the last ends at 242, inside the halved body
        // slot of 196 to 256.
        for (int i = 0; i < 3; ++i)
            CGContextFillRect(c, CGRectMake(16, 204 + 16 * i, 128, 6));
    });
}

namespace {

// The close button's picture: a cross in the app's dark ink (lighter while pressed).
std::string closeIcon(CGFloat grey)
{
    return drawPNG(CGSizeMake(23, 27), 2, [grey](const CGContextRef& c) {
        CGContextSetRGBStrokeColor(c, grey, grey, grey, 1);
        CGContextSetLineWidth(c, 2);
        CGContextSetLineCap(c, kCGLineCapRound);
        CGContextMoveToPoint(c, 5, 7.5);
        CGContextAddLineToPoint(c, 18, 20.5);
        // Moving without drawing starts a second arm, and the single stroke below paints both.
        CGContextMoveToPoint(c, 18, 7.5);
        CGContextAddLineToPoint(c, 5, 20.5);
        CGContextStrokePath(c);
    });
}

// The gallery's download button: a white arrow down on the accent red disc.
std::string downIcon()
{
    return drawPNG(CGSizeMake(25, 25), 2, [](const CGContextRef& c) {
        // The .0 keeps the division in floating point; 36 / 255 in integers would be 0.
        CGContextSetRGBFillColor(c, 254 / 255.0, 36 / 255.0, 84 / 255.0, 0.9);
        CGContextFillEllipseInRect(c, CGRectMake(0.5, 0.5, 24, 24));
        CGContextSetRGBStrokeColor(c, 1, 1, 1, 1);
        CGContextSetLineWidth(c, 2);
        CGContextSetLineCap(c, kCGLineCapRound);
        CGContextMoveToPoint(c, 12.5, 6);
        CGContextAddLineToPoint(c, 12.5, 18);
        CGContextMoveToPoint(c, 7.5, 13);
        CGContextAddLineToPoint(c, 12.5, 18);
        CGContextAddLineToPoint(c, 17.5, 13);
        CGContextStrokePath(c);
    });
}

// True means the file now holds these bytes, whether or not a write was needed.
bool writeIfChanged(const std::string& bytes, const std::string& path)
{
    // None of the outputs is empty by nature, so empty bytes mean that drawing or encoding failed;
    // an existing file is then left alone.
    if (bytes.empty())
        return false;
    // An unchanged file keeps its time, so nothing downstream rebuilds and the tree stays clean.
    if (auto old = NSData::dataWithContentsOfFile(path); old && *old == bytes)
        return true;
    return NSData::writeToFile(bytes, path);
}

} // namespace

// Outputs are written one after another, so a failure leaves the earlier ones already updated.
bool writeAll(const std::string& categoriesPath, const std::string& folder)
{
    auto categories = readCategories(categoriesPath);
    if (!categories)
        return false;
    auto plist = NSPropertyListSerialization::dataWithPropertyList(selectLayoutEntries(*categories));
    if (!plist || !writeIfChanged(*plist, folder + "/SelectLayout.plist"))
        return false;
    // The archive is written beside the target, then kept only when its bytes differ.
    const std::string scratch = folder + "/.258.zip.new";
    if (!writeZip(scratch, { { "thumb.img", packageThumb() }, { "data.json", JSON::write(packageLayout()) } }))
        return false;
    auto zipBytes = NSData::dataWithContentsOfFile(scratch);
    // The bytes are in memory by now, and removing the scratch file before the check below clears
    // it even when reading it failed.
    std::remove(scratch.c_str());
    if (!zipBytes || !writeIfChanged(*zipBytes, folder + "/258.zip"))
        return false;
    // A higher grey value is lighter, so 0.65 is the pressed look. The @2x names match the scale
    // of 2 the icons are drawn at.
    return writeIfChanged(closeIcon(0.35), folder + "/finish_btn_normal@2x.png")
        && writeIfChanged(closeIcon(0.65), folder + "/finish_btn_highlighted@2x.png")
        && writeIfChanged(downIcon(), folder + "/down_btn@2x.png");
}

} // namespace LayoutResources
