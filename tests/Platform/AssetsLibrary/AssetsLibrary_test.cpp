// The photo library read from real picture files in a temporary sandbox's photo folder.
#include <AssetsLibrary/ALAssetsLibrary.h>

#include <CoreGraphics/CGImage.h>
#include <Foundation/Dispatch.h>
#include <Foundation/Log.h>
#include <Foundation/NSData.h>
#include <Foundation/NSNotificationCenter.h>
#include <Foundation/NSRange.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImagePickerController.h>
#include <UIKit/UIImageWriteToSavedPhotosAlbum.h>
#include <UIKit/UIScreen.h>

#include "support/FolioTest.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Checks how ALAssetsLibrary lists, decodes, looks up and announces pictures, using JPEG, PNG and
// GIF bytes written to a DCIM folder. Pixels go from drawn() through an encoder to put(), which
// also sets the file time that decides the listing order. The library answers on worker threads,
// so the helpers start a call, wait until the workers are idle and then read what the callbacks
// stored. The second fixture adds an observer whose notices arrive on the main thread and are
// gathered by collect(). Authorization status, log sink and screen size outlive a single call, so
// they are put back after use.
constexpr uint32_t kRed = 0xFFE02020, kBlue = 0xFF2040E0, kGreen = 0xFF20C040;

// A picture whose pixel (x, y) is paint(x, y) (opaque 0xAARRGGBB).
CGImageRef drawn(size_t w, size_t h, const std::function<uint32_t(size_t, size_t)>& paint)
{
    auto image = CGImage::create(w, h, true);
    for (size_t y = 0; y < h; ++y) {
        // Rows are found through bytesPerRow() rather than w * 4, so padding at the end of a row
        // does no harm.
        auto* row = reinterpret_cast<uint32_t*>(image->mutableData() + y * image->bytesPerRow());
        for (size_t x = 0; x < w; ++x)
            row[x] = paint(x, y);
    }
    return image;
}

CGImageRef plain(size_t w, size_t h, uint32_t colour)
{
    return drawn(w, h, [colour](size_t, size_t) { return colour; });
}

// A JPEG with a minimal EXIF segment holding only the orientation tag.
std::string withExifOrientation(const std::string& jpeg, int orientation)
{
    // The lengths are given explicitly because the bytes contain zeros, at which a plain C string
    // would end. "II" marks little-endian order, and the 8 is the offset of the first directory,
    // directly behind this 8-byte header.
    std::string tiff("II\x2A\x00\x08\x00\x00\x00", 8);
    tiff += std::string("\x01\x00", 2);                               // one entry
    tiff += std::string("\x12\x01\x03\x00\x01\x00\x00\x00", 8);       // orientation, SHORT, 1
    // The value field of a directory entry is four bytes wide. A little-endian SHORT sits in its
    // first two, so one byte of orientation and three zeros fill it for values up to 255.
    tiff += char(orientation);
    tiff += std::string("\x00\x00\x00", 3);
    tiff += std::string("\x00\x00\x00\x00", 4);                       // no next directory
    std::string payload = std::string("Exif\0\0", 6) + tiff;
    // A JPEG segment's length counts its own two bytes but not the marker. Here the payload is 6 +
    // 26 = 32 bytes, so the length is 34, written high byte first as 0x00 0x22, unlike the
    // little-endian TIFF part inside.
    size_t length = payload.size() + 2;
    std::string segment = std::string("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + payload;
    // The segment goes directly behind the two-byte start-of-image marker, ahead of all other
    // segments. The input must therefore begin with that marker, which makes this helper fit for
    // JPEG data only.
    return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

// A 1 x 1 GIF with a two-colour table, its pixel the first colour (red).
std::string tinyGIF()
{
    return std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
                       "!\xf9\x04\x00\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;", 43);
}

// Compares the four 8-bit channels one by one, alpha included, since JPEG returns colours slightly
// changed. The default of 40 still keeps the test colours apart: kRed and kBlue differ by 0xE0 -
// 0x20 = 192 in the blue channel, and kBlue and kGreen by 128 in the green one. Lossless PNG and
// GIF pixels are checked with a tolerance of 2.
bool near(uint32_t a, uint32_t b, int tolerance = 40)
{
    for (int shift = 0; shift < 32; shift += 8) {
        // The channels become signed ints before the subtraction; as unsigned values a smaller
        // minus a larger one would wrap round to a huge number.
        int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > tolerance)
            return false;
    }
    return true;
}

// What one group enumeration delivered. An error sets done as well, so done alone doesn't mean
// success and tests look at error too.
struct Listing {
    std::vector<std::shared_ptr<ALAssetsGroup>> groups;
    std::optional<NSError> error;
    bool done = false;
};

class AssetsLibraryTest : public FolioTest {
protected:
    // The base set-up comes first because homeDir is used below. The photo path and the
    // authorization status are set through static calls, so a value left by an earlier test would
    // otherwise carry over into this one.
    void SetUp() override
    {
        FolioTest::SetUp();
        UIImagePickerController::setPhotoLibraryPath({});
        ALAssetsLibrary::setAuthorizationStatus(ALAuthorizationStatusAuthorized);
        dcim = homeDir / "Media" / "DCIM";
        fs::create_directories(dcim);
        library = ALAssetsLibrary::create();
    }
    // Waits for the workers before anything is taken down, so that no scan or callback is still
    // running when the base class tears down. The log sink is removed because a test may install
    // one that refers to its own local variables.
    void TearDown() override
    {
        dispatch_wait_idle_workers();
        ALAssetsLibrary::setAuthorizationStatus(ALAuthorizationStatusAuthorized);
        Log::setSink(nullptr);
        FolioTest::TearDown();
    }

    // Writes a file into the folder (album "" = the camera roll) with a modification time `age`
    // seconds after a fixed moment, so the order is the test's.
    fs::path put(const std::string& name, const std::string& data, int age, const std::string& album = {})
    {
        fs::path dir = album.empty() ? dcim : dcim / album;
        fs::create_directories(dir);
        fs::path path = dir / name;
        EXPECT_TRUE(NSData::writeToFile(data, path.string()));
        // The time is set after the write, since writing stamps the file with the current time. An
        // age of 1 gives 1700000001, the value the sideways photo's date property is compared
        // with. Writing the same name again with a higher age makes the photo newer.
        fs::last_write_time(path, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(1700000000 + age)));
        return path;
    }
    static std::string jpeg(const CGImageRef& image, double quality = 0.9) { return CGImageEncodeJPEG(image, quality); }

    // Runs one enumeration to its end and returns a copy of the result. A null group marks the end
    // of a successful enumeration; a refused one comes through the failure callback instead. The
    // callbacks share ownership of the Listing, so it lives as long as either of them.
    Listing listGroups(ALAssetsGroupType types = ALAssetsGroupAll)
    {
        auto listing = std::make_shared<Listing>();
        library->enumerateGroupsWithTypes(types, [listing](const std::shared_ptr<ALAssetsGroup>& g, bool*) {
            if (g)
                listing->groups.push_back(g);
            else
                listing->done = true;
        }, [listing](const NSError& e) { listing->error = e; listing->done = true; });
        dispatch_wait_idle_workers();
        return *listing;
    }
    // Makes a fresh listing for each call, so it reflects the library's present state, and a
    // filter set on a group from an earlier call is not on this object. Returns null when no group
    // has the name.
    std::shared_ptr<ALAssetsGroup> group(const std::string& name)
    {
        // Binding the loop to a member of the returned temporary keeps the whole Listing alive
        // until the loop ends.
        for (const auto& g : listGroups().groups)
            if (g->name() == name)
                return g;
        return nullptr;
    }
    // Collects the assets in the order they are delivered and, if asked, the index that came with
    // each. The group must not be null, so a name that may be absent has to be checked after
    // group().
    std::vector<std::shared_ptr<ALAsset>> assetsOf(const std::shared_ptr<ALAssetsGroup>& g, unsigned options = 0, std::vector<size_t>* indexes = nullptr)
    {
        std::vector<std::shared_ptr<ALAsset>> out;
        bool ended = false;
        // Capturing locals by reference works only because the function waits for the workers
        // before it returns; without that wait a late callback would write to dead variables.
        g->enumerateAssetsWithOptions(options, [&](const std::shared_ptr<ALAsset>& a, size_t index, bool*) {
            if (a) {
                out.push_back(a);
                if (indexes)
                    indexes->push_back(index);
            } else {
                // The enumeration ends with a null asset whose index is NSNotFound. Any other
                // index there leaves ended false and fails the check below.
                ended = index == NSNotFound;
            }
        });
        dispatch_wait_idle_workers();
        EXPECT_TRUE(ended);
        return out;
    }
    std::vector<std::string> names(const std::vector<std::shared_ptr<ALAsset>>& assets)
    {
        std::vector<std::string> out;
        for (const auto& a : assets)
            out.push_back(a->defaultRepresentation()->filename());
        return out;
    }

    fs::path dcim;
    // Made anew for each test in SetUp. A test may replace it, as the URL test does, to see what
    // survives from one library object to the next.
    std::shared_ptr<ALAssetsLibrary> library;
};

// --- Listing ---

TEST_F(AssetsLibraryTest, CameraRollFirstThenAlbumsByNameEachOldestFirst)
{
    put("b.jpg", jpeg(plain(40, 30, kRed)), 100);
    // Written after b.jpg with an equal time, so neither the order of writing nor the time can put
    // it first; only the name can.
    put("a.jpg", jpeg(plain(40, 30, kRed)), 100);   // same time: by name
    put("c.png", CGImageEncodePNG(plain(20, 20, kBlue)), 50);
    put("x.jpg", jpeg(plain(40, 30, kRed)), 10, "旅行");
    put("y.gif", tinyGIF(), 5, "Birthday");
    // An album without pictures is still a group, with zero assets, and takes its place by name
    // between Birthday and 旅行.
    fs::create_directories(dcim / "Empty");

    auto listing = listGroups();
    ASSERT_TRUE(listing.done);
    ASSERT_FALSE(listing.error);
    ASSERT_EQ(listing.groups.size(), 4u);
    EXPECT_EQ(listing.groups[0]->type(), ALAssetsGroupSavedPhotos);
    EXPECT_EQ(listing.groups[0]->valueForProperty(ALAssetsGroupPropertyType), ALAssetsGroupSavedPhotos);
    EXPECT_EQ(listing.groups[1]->name(), "Birthday");
    EXPECT_EQ(listing.groups[2]->name(), "Empty");
    EXPECT_EQ(listing.groups[3]->valueForProperty(ALAssetsGroupPropertyName), "旅行");
    EXPECT_EQ(listing.groups[3]->type(), ALAssetsGroupAlbum);
    EXPECT_EQ(listing.groups[2]->numberOfAssets(), 0u);

    std::vector<size_t> indexes;
    EXPECT_EQ(names(assetsOf(listing.groups[0])), (std::vector<std::string> { "c.png", "a.jpg", "b.jpg" }));
    EXPECT_EQ(names(assetsOf(listing.groups[0], NSEnumerationReverse, &indexes)), (std::vector<std::string> { "b.jpg", "a.jpg", "c.png" }));
    // Reverse enumeration changes the order of delivery, not the numbering: each asset keeps its
    // position in the oldest-first order, so three assets arrive as 2, 1, 0.
    EXPECT_EQ(indexes, (std::vector<size_t> { 2, 1, 0 }));

    // Types pick the albums.
    auto roll = listGroups(ALAssetsGroupSavedPhotos);
    ASSERT_EQ(roll.groups.size(), 1u);
    EXPECT_EQ(roll.groups[0]->type(), ALAssetsGroupSavedPhotos);
    EXPECT_EQ(listGroups(ALAssetsGroupAlbum).groups.size(), 3u);
}

// A folder that does not exist is no error: the camera roll is still listed, with no assets and no
// poster.
TEST_F(AssetsLibraryTest, MissingFolderIsAnEmptyCameraRoll)
{
    fs::remove_all(dcim);
    auto listing = listGroups();
    ASSERT_TRUE(listing.done);
    ASSERT_EQ(listing.groups.size(), 1u);
    EXPECT_EQ(listing.groups[0]->type(), ALAssetsGroupSavedPhotos);
    EXPECT_EQ(listing.groups[0]->numberOfAssets(), 0u);
    EXPECT_EQ(listing.groups[0]->posterImage(), nullptr);
}

// Photos are recognised by their bytes and videos by their extension, whatever its case. Of the
// ten files five remain: three photos and two clips. Text, empty, hidden and cut-off files drop
// out, whatever their extension says.
TEST_F(AssetsLibraryTest, ContentDecidesWhatIsAPhotoAndVideosAreKeptApart)
{
    put("1.jpg", jpeg(plain(40, 30, kRed)), 1);
    put("2-really-png.jpg", CGImageEncodePNG(plain(30, 20, kBlue)), 2);
    put("3-not-a-picture.jpg", "this is a text file, not a picture", 3);
    put("4-empty.png", "", 4);
    // The clip holds nothing but one repeated byte, so its content can't identify it; the
    // extension alone makes it a video.
    put("5-clip.mov", std::string(5000, '\x11'), 5);
    put("6-clip.MP4", std::string(5000, '\x22'), 6);
    put("7-notes.txt", "hello", 7);
    put(".hidden.jpg", jpeg(plain(10, 10, kRed)), 8);
    auto good = jpeg(plain(64, 48, kRed));
    // Keeps the first 60 percent, so the start of the JPEG is intact and only the missing end can
    // disqualify it.
    put("8-cut.jpg", good.substr(0, good.size() * 6 / 10), 9);
    put("9.gif", tinyGIF(), 10);

    auto roll = group("Camera Roll");
    ASSERT_TRUE(roll);
    auto all = assetsOf(roll);
    EXPECT_EQ(names(all), (std::vector<std::string> { "1.jpg", "2-really-png.jpg", "5-clip.mov", "6-clip.MP4", "9.gif" }));
    EXPECT_EQ(roll->numberOfAssets(), 5u);

    // A filter stays on the group object and affects later counts and enumerations, and a new
    // filter replaces the old one. The list in all was collected before, so its indexes still
    // cover photos and videos together.
    roll->setAssetsFilter(ALAssetsFilter::allPhotos());
    EXPECT_EQ(roll->numberOfAssets(), 3u);
    EXPECT_EQ(names(assetsOf(roll)), (std::vector<std::string> { "1.jpg", "2-really-png.jpg", "9.gif" }));
    roll->setAssetsFilter(ALAssetsFilter::allVideos());
    EXPECT_EQ(names(assetsOf(roll)), (std::vector<std::string> { "5-clip.mov", "6-clip.MP4" }));

    // The PNG named .jpg is a PNG.
    EXPECT_NE(all[1]->url().find("ext=PNG"), std::string::npos);
    auto png = all[1]->defaultRepresentation()->fullResolutionImage();
    ASSERT_TRUE(png);
    EXPECT_TRUE(near(png->pixelAt(5, 5), kBlue, 2));
    EXPECT_EQ(all[4]->defaultRepresentation()->dimensions(), CGSizeMake(1, 1));
    // The GIF's red is the pure 0xFFFF0000 from its colour table, not kRed, whose red channel is
    // 31 lower and would fail at this tolerance.
    EXPECT_TRUE(near(all[4]->defaultRepresentation()->fullResolutionImage()->pixelAt(0, 0), 0xFFFF0000, 2));

    // A video is never decoded: no picture, no size, a plain square for the grid.
    auto clip = all[2];
    EXPECT_TRUE(clip->isVideo());
    EXPECT_EQ(clip->valueForProperty(ALAssetPropertyType), ALAssetTypeVideo);
    EXPECT_EQ(all[0]->valueForProperty(ALAssetPropertyType), ALAssetTypePhoto);
    EXPECT_EQ(clip->defaultRepresentation()->dimensions(), CGSizeMake(0, 0));
    EXPECT_EQ(clip->defaultRepresentation()->fullScreenImage(), nullptr);
    EXPECT_EQ(clip->defaultRepresentation()->fullResolutionImage(), nullptr);
    ASSERT_TRUE(clip->thumbnail());
    EXPECT_EQ(clip->thumbnail()->width(), clip->thumbnail()->height());
}

TEST_F(AssetsLibraryTest, BadFilesAreNoAssetsAndAreLoggedOnce)
{
    std::vector<std::string> lines;
    // The sink may be called from worker threads while the test reads the lines, so both sides
    // take this lock.
    std::mutex mutex;
    Log::setSink([&](LogLevel, const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(line);
    });
    // Squares of 8 x 8 pixels alternate: (0, 0) is blue, (8, 0) is red and (8, 8) is blue again.
    // The detail makes the compressed data long, so that cutting the file in half removes real
    // picture data.
    auto good = jpeg(drawn(300, 200, [](size_t x, size_t y) { return (x ^ y) & 8 ? kRed : kBlue; }));
    put("cut-jpeg.jpg", good.substr(0, good.size() / 2), 1);
    auto png = CGImageEncodePNG(plain(50, 50, kGreen));
    // The closing IEND chunk of a PNG takes 12 bytes, so cutting 20 removes it and also damages
    // the last 8 bytes of the chunk before it.
    put("cut-png.png", png.substr(0, png.size() - 20), 2);
    put("noise.jpg", "\xFF\xD8\xFF\x00garbage", 3);
    put("fine.jpg", good, 4);

    auto roll = group("Camera Roll");
    EXPECT_EQ(names(assetsOf(roll)), std::vector<std::string> { "fine.jpg" });
    // The rescan and the second library each give the same bad files another chance to be
    // reported. The counts below must stay at one, so the memory of what was logged must reach
    // beyond a single scan and a single library object.
    library->rescan();
    ALAssetsLibrary::create()->currentState();
    dispatch_wait_idle_workers();
    auto count = [&](const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex);
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(name) != std::string::npos; });
    };
    EXPECT_EQ(count("cut-jpeg.jpg"), 1);
    EXPECT_EQ(count("cut-png.png"), 1);
    EXPECT_EQ(count("noise.jpg"), 1);
    EXPECT_EQ(count("fine.jpg"), 0);
}

// Reads the facts from the start of a file, its end and its total size, without decoding pixels.
// The size is the stored one: with orientation 6 it remains 123 x 45 and is not swapped. Whether
// the file is complete is judged separately from its type and size.
TEST_F(AssetsLibraryTest, PictureFactsComeFromTheHeaderAlone)
{
    auto jpg = withExifOrientation(jpeg(plain(123, 45, kRed)), 6);
    // For the JPEG the end is passed as just its last 100 bytes. The small PNG and GIF files below
    // serve as their own start and end.
    auto f = ALReadPictureFacts(jpg, jpg.substr(jpg.size() - 100), jpg.size());
    EXPECT_EQ(f.type, CGImageFileType::JPEG);
    EXPECT_EQ(f.width, 123u);
    EXPECT_EQ(f.height, 45u);
    EXPECT_EQ(f.exifOrientation, 6);
    EXPECT_TRUE(f.complete);

    auto png = CGImageEncodePNG(plain(7, 9, kBlue));
    f = ALReadPictureFacts(png, png, png.size());
    EXPECT_EQ(f.type, CGImageFileType::PNG);
    EXPECT_EQ(f.width, 7u);
    EXPECT_EQ(f.height, 9u);
    EXPECT_TRUE(f.complete);
    // One missing byte already leaves the closing chunk unfinished, which is enough to make the
    // picture incomplete.
    auto cut = png.substr(0, png.size() - 1);
    EXPECT_FALSE(ALReadPictureFacts(cut, cut, cut.size()).complete);

    auto gif = tinyGIF();
    f = ALReadPictureFacts(gif, gif, gif.size());
    EXPECT_EQ(f.type, CGImageFileType::GIF);
    EXPECT_EQ(f.width, 1u);
    EXPECT_TRUE(f.complete);

    // Empty input is allowed and gives an unknown type rather than a failure.
    f = ALReadPictureFacts("", "", 0);
    EXPECT_EQ(f.type, CGImageFileType::Unknown);
    EXPECT_FALSE(f.complete);
}

TEST_F(AssetsLibraryTest, FrameHeaderBehindLargeMetadataIsStillFound)
{
    // Two 60 KB application segments (as colour profiles make) push the frame header past 64 KB.
    auto data = jpeg(plain(321, 123, kGreen));
    // The length 0xEA60 is 60000 and includes its own two bytes, so 59998 bytes of filler follow.
    // With the marker a segment takes 60002 bytes, and two of them put the frame header beyond
    // byte 120000, out of reach for a reader that stops at 64 KB.
    std::string segment = std::string("\xFF\xE2", 2) + char(0xEA) + char(0x60) + std::string(60000 - 2, 'p');
    data = data.substr(0, 2) + segment + segment + data.substr(2);
    put("profiled.jpg", data, 1);
    auto assets = assetsOf(group("Camera Roll"));
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(assets[0]->defaultRepresentation()->dimensions(), CGSizeMake(321, 123));
    auto full = assets[0]->defaultRepresentation()->fullScreenImage();
    ASSERT_TRUE(full);
    EXPECT_TRUE(near(full->pixelAt(160, 60), kGreen));
}

// --- Pictures ---

TEST_F(AssetsLibraryTest, FullScreenImageFitsTheScreenTurnedToThePictureAndNeverEnlarges)
{
    // 375 x 667 points at scale 2: a 750 x 1334 pixel box, 1334 x 750 for a landscape picture.
    struct Case {
        const char* name;
        size_t w, h;
        int exif;
        bool png;
        size_t expectW, expectH;
    } cases[] = {
        { "landscape.jpg", 3264, 2448, 1, false, 1000, 750 },
        { "portrait.jpg", 2448, 3264, 1, false, 750, 1000 },
        { "sideways.jpg", 3264, 2448, 6, false, 750, 1000 },   // stored landscape, upright portrait
        { "square.jpg", 1000, 1000, 1, false, 750, 750 },
        { "panorama.jpg", 6000, 1200, 1, false, 1334, 267 },
        { "small.jpg", 600, 800, 1, false, 600, 800 },         // never enlarged
        { "exact.jpg", 750, 1334, 1, false, 750, 1334 },
        { "screenshot.png", 1500, 900, 1, true, 1250, 750 },
    };
    int age = 0;
    for (const auto& c : cases) {
        auto image = plain(c.w, c.h, kBlue);
        std::string data = c.png ? CGImageEncodePNG(image) : jpeg(image, 0.6);
        if (c.exif != 1)
            data = withExifOrientation(data, c.exif);
        // Rising ages make the listing follow the table, so that assets[i] belongs to cases[i] in
        // the loop below.
        put(c.name, data, ++age);
    }
    auto assets = assetsOf(group("Camera Roll"));
    ASSERT_EQ(assets.size(), std::size(cases));
    for (size_t i = 0; i < assets.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        auto rep = assets[i]->defaultRepresentation();
        EXPECT_EQ(rep->filename(), cases[i].name);
        // The dimensions are the stored ones even for the sideways picture, whose full screen
        // image is portrait; code that lays out a picture has to take the orientation into
        // account.
        EXPECT_EQ(rep->dimensions(), CGSizeMake(CGFloat(cases[i].w), CGFloat(cases[i].h)));
        auto full = rep->fullScreenImage();
        ASSERT_TRUE(full);
        EXPECT_EQ(full->width(), cases[i].expectW);
        EXPECT_EQ(full->height(), cases[i].expectH);
        EXPECT_TRUE(near(full->pixelAt(full->width() / 2, full->height() / 2), kBlue));
    }

    // Another screen, another box.
    UIScreen::configure(CGSizeMake(320, 568), 2);
    auto full = assets[0]->defaultRepresentation()->fullScreenImage();
    // The screen is put back before the first ASSERT, because a failing ASSERT leaves the test at
    // once and later tests would then run with the small screen.
    UIScreen::resetToDefault();
    ASSERT_TRUE(full);
    // The box follows the screen at the time of the request, not at the time of the scan. The
    // ratios are 1136 / 3264 = 0.348 and 640 / 2448 = 0.261; the smaller gives 853.3 x 640.
    EXPECT_EQ(full->width(), 853u);   // 3264 x 2448 inside 1136 x 640
    EXPECT_EQ(full->height(), 640u);
}

TEST_F(AssetsLibraryTest, SidewaysPhotoComesUprightWithItsMarkerTopLeft)
{
    // Stored 400 x 300 and to be shown turned a quarter clockwise (EXIF 6): the upright picture is
    // 300 x 400, its top half red and a green marker in its top left corner, so the stored pixels
    // hold red on the left and the marker at the bottom left.
    auto stored = drawn(400, 300, [](size_t x, size_t y) {
        if (x < 40 && y >= 260)
            return kGreen;
        return x < 200 ? kRed : kBlue;
    });
    put("IMG_0006.JPG", withExifOrientation(jpeg(stored, 0.95), 6), 1);
    auto assets = assetsOf(group("Camera Roll"));
    ASSERT_EQ(assets.size(), 1u);
    auto rep = assets[0]->defaultRepresentation();
    // EXIF 6 corresponds to UIImageOrientationRight. The two scales number the turns differently,
    // so the values can't be exchanged without a conversion.
    EXPECT_EQ(rep->orientation(), UIImageOrientationRight);
    EXPECT_EQ(assets[0]->valueForProperty(ALAssetPropertyOrientation), int(UIImageOrientationRight));
    EXPECT_DOUBLE_EQ(assets[0]->valueForProperty(ALAssetPropertyDate).get<double>(), 1700000001.0);
    EXPECT_EQ(rep->dimensions(), CGSizeMake(400, 300));

    // The full resolution picture is the stored pixels, not turned.
    auto raw = rep->fullResolutionImage();
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->width(), 400u);
    // Whoever shows this image must apply the orientation; here the marker is still at the bottom
    // left, as stored.
    EXPECT_TRUE(near(raw->pixelAt(10, 290), kGreen));
    EXPECT_TRUE(near(raw->pixelAt(100, 100), kRed));

    auto full = rep->fullScreenImage();
    ASSERT_TRUE(full);
    EXPECT_EQ(full->width(), 300u);
    EXPECT_EQ(full->height(), 400u);
    EXPECT_TRUE(near(full->pixelAt(10, 10), kGreen));
    EXPECT_TRUE(near(full->pixelAt(290, 10), kRed));
    EXPECT_TRUE(near(full->pixelAt(150, 100), kRed));
    EXPECT_TRUE(near(full->pixelAt(150, 300), kBlue));
    EXPECT_TRUE(near(full->pixelAt(10, 390), kBlue));

    auto thumb = assets[0]->thumbnail();
    ASSERT_TRUE(thumb);
    // The square is taken from the upright 300 x 400 picture, its rows 50 to 349 scaled by 0.8.
    // Row 40 then shows upright row 100, which is red, and row 200 shows row 300, which is blue.
    EXPECT_EQ(thumb->width(), 240u);
    EXPECT_EQ(thumb->height(), 240u);
    EXPECT_TRUE(near(thumb->pixelAt(120, 40), kRed));
    EXPECT_TRUE(near(thumb->pixelAt(120, 200), kBlue));

    auto aspect = assets[0]->aspectRatioThumbnail();
    ASSERT_TRUE(aspect);
    // This thumbnail keeps the proportions and limits the longer side to 240: 400 becomes 240 and
    // 300 becomes 180.
    EXPECT_EQ(aspect->width(), 180u);
    EXPECT_EQ(aspect->height(), 240u);
}

TEST_F(AssetsLibraryTest, ThumbnailsAreSquareMiddlesAndCached)
{
    // Left third red, middle third green, right third blue: the square is the green middle.
    auto wide = drawn(6000, 1200, [](size_t x, size_t) { return x < 2000 ? kRed : x < 4000 ? kGreen : kBlue; });
    put("panorama.jpg", jpeg(wide, 0.7), 1);
    // The portrait's middle square covers rows 300 to 599, exactly its green band, so a crop taken
    // from the top or the bottom would show another colour.
    put("portrait.jpg", jpeg(drawn(300, 900, [](size_t, size_t y) { return y < 300 ? kRed : y < 600 ? kGreen : kBlue; })), 2);
    put("tiny.png", CGImageEncodePNG(plain(100, 60, kRed)), 3);
    auto assets = assetsOf(group("Camera Roll"));
    ASSERT_EQ(assets.size(), 3u);
    // The side is 240 or the picture's shorter side if that is less, so the 100 x 60 picture gives
    // 60 and is not enlarged.
    struct Expect { size_t side; uint32_t middle; } expect[] = { { 240, kGreen }, { 240, kGreen }, { 60, kRed } };
    for (size_t i = 0; i < assets.size(); ++i) {
        SCOPED_TRACE(i);
        auto t = assets[i]->thumbnail();
        ASSERT_TRUE(t);
        EXPECT_EQ(t->width(), expect[i].side);
        EXPECT_EQ(t->height(), expect[i].side);
        EXPECT_TRUE(near(t->pixelAt(t->width() / 2, t->height() / 2), expect[i].middle));
        // A point near the corner shows that the sides were cropped away; a whole panorama
        // squeezed into the square would be red here.
        EXPECT_TRUE(near(t->pixelAt(2, 2), expect[i].middle));
        // The second request is the cached picture.
        EXPECT_EQ(assets[i]->thumbnail().get(), t.get());
    }
    // The poster is the album's latest photo.
    auto poster = group("Camera Roll")->posterImage();
    ASSERT_TRUE(poster);
    EXPECT_TRUE(near(poster->pixelAt(poster->width() / 2, poster->height() / 2), kRed));
}

TEST_F(AssetsLibraryTest, HugePictureIsListedButNeverDecodedWhole)
{
    // A real PNG header claiming 20000 x 20000: too large to decode at any scale.
    auto png = CGImageEncodePNG(plain(8, 8, kRed));
    // PNG stores its numbers with the high byte first, whatever the byte order of the machine.
    auto be32 = [](uint32_t v) { return std::string { char(v >> 24), char(v >> 16), char(v >> 8), char(v) }; };
    // The 8-byte signature, the chunk length and the chunk name take 16 bytes, so width and height
    // lie at 16 and 20. At four bytes a pixel the claimed size would need 1.6 billion bytes.
    png.replace(16, 8, be32(20000) + be32(20000));
    put("huge.png", png, 1);
    auto assets = assetsOf(group("Camera Roll"));
    ASSERT_EQ(assets.size(), 1u);
    auto rep = assets[0]->defaultRepresentation();
    EXPECT_EQ(rep->dimensions(), CGSizeMake(20000, 20000));
    EXPECT_EQ(rep->fullResolutionImage(), nullptr);
    EXPECT_EQ(rep->fullScreenImage(), nullptr);
    EXPECT_EQ(assets[0]->thumbnail(), nullptr);
}

// --- URLs and look-ups ---

TEST_F(AssetsLibraryTest, URLsAreStableAcrossScansAndLibraries)
{
    put("a.jpg", jpeg(plain(40, 30, kRed)), 1);
    put("b.jpg", jpeg(plain(40, 30, kBlue)), 2, "旅行");
    auto before = assetsOf(group("旅行"));
    ASSERT_EQ(before.size(), 1u);
    const std::string url = before[0]->url();
    // A search backwards from position 0 can match only at the start, so this tests the prefix.
    // The extension in the URL is upper case although the file is named b.jpg.
    EXPECT_EQ(url.rfind("assets-library://asset/asset.JPG?id=", 0), 0u);
    EXPECT_EQ(before[0]->valueForProperty(ALAssetPropertyAssetURL), url);
    const std::string groupURL = group("旅行")->url();

    put("c.jpg", jpeg(plain(40, 30, kGreen)), 3);
    // The new photo goes to the camera roll, so this rescan sees a change outside the album, and
    // the album photo's URL must not move with it.
    library->rescan();
    EXPECT_EQ(assetsOf(group("旅行"))[0]->url(), url);
    EXPECT_NE(assetsOf(group("Camera Roll"))[0]->url(), url);
    library = ALAssetsLibrary::create();
    EXPECT_EQ(assetsOf(group("旅行"))[0]->url(), url);
    EXPECT_EQ(group("旅行")->url(), groupURL);

    // The variable missing starts as a real object on purpose. It can become null only if the
    // callback ran and delivered null; if it started as null, a callback that never came would
    // look the same.
    std::shared_ptr<ALAsset> found, missing = std::make_shared<ALAsset>(nullptr);
    library->assetForURL(url, [&](const std::shared_ptr<ALAsset>& a) { found = a; }, {});
    // An unknown id is not an error: the result callback receives a null asset, while the failure
    // callback is for refused access.
    library->assetForURL("assets-library://asset/asset.JPG?id=nothing", [&](const std::shared_ptr<ALAsset>& a) { missing = a; }, {});
    dispatch_wait_idle_workers();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->defaultRepresentation()->filename(), "b.jpg");
    EXPECT_EQ(missing, nullptr);

    std::shared_ptr<ALAssetsGroup> g;
    library->groupForURL(groupURL, [&](const std::shared_ptr<ALAssetsGroup>& r) { g = r; }, {});
    dispatch_wait_idle_workers();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->name(), "旅行");
}

TEST_F(AssetsLibraryTest, AnswersComeLaterOffTheMainThread)
{
    put("a.jpg", jpeg(plain(40, 30, kRed)), 1);
    const std::string url = assetsOf(group("Camera Roll"))[0]->url();
    const auto mainThread = std::this_thread::get_id();
    // Each answer waits for the call to have returned; a call that ran its answer inside itself
    // (or waited for it) would leave the answer waiting in vain.
    struct Probe {
        std::promise<void> returned;
        // It is shared because answer() waits on it once for each callback, and a plain future can
        // hand out its result only once. It is made from the promise above, so the two members
        // must stay in this order.
        std::shared_future<void> future = returned.get_future().share();
        // The counters are atomic because the answers run on worker threads while the test owns
        // the objects on another.
        std::atomic<int> calls { 0 }, waitedInVain { 0 }, onMain { 0 };
        void answer(std::thread::id mainThread)
        {
            if (future.wait_for(std::chrono::seconds(3)) != std::future_status::ready)
                ++waitedInVain;
            if (std::this_thread::get_id() == mainThread)
                ++onMain;
            ++calls;
        }
    };
    Probe groups, assets, lookup;
    library->enumerateGroupsWithTypes(ALAssetsGroupAll, [&](const std::shared_ptr<ALAssetsGroup>&, bool*) { groups.answer(mainThread); }, {});
    // Set only after the call has returned. An answer run inside the call would wait three seconds
    // for this and count itself as waiting in vain, instead of hanging the test.
    groups.returned.set_value();
    auto roll = group("Camera Roll");
    roll->enumerateAssetsUsingBlock([&](const std::shared_ptr<ALAsset>&, size_t, bool*) { assets.answer(mainThread); });
    assets.returned.set_value();
    library->assetForURL(url, [&](const std::shared_ptr<ALAsset>& a) { EXPECT_TRUE(a); lookup.answer(mainThread); }, {});
    lookup.returned.set_value();
    dispatch_wait_idle_workers();
    for (Probe* p : { &groups, &assets, &lookup }) {
        EXPECT_EQ(p->calls, 2 - int(p == &lookup));  // an item and the end; one answer for a look-up
        EXPECT_EQ(p->waitedInVain, 0);
        EXPECT_EQ(p->onMain, 0);
    }
}

// Setting stop ends the delivery of assets, but the closing null asset still comes, so callers can
// rely on it for their final work. Seen from the newest, four photos yield p3 and p2 before the
// stop.
TEST_F(AssetsLibraryTest, StoppingEndsTheEnumeration)
{
    for (int i = 0; i < 4; ++i)
        put("p" + std::to_string(i) + ".jpg", jpeg(plain(20, 20, kRed)), i);
    std::vector<std::string> seen;
    bool ended = false;
    group("Camera Roll")->enumerateAssetsWithOptions(NSEnumerationReverse, [&](const std::shared_ptr<ALAsset>& a, size_t, bool* stop) {
        if (!a) {
            ended = true;
            return;
        }
        seen.push_back(a->defaultRepresentation()->filename());
        *stop = seen.size() == 2;
    });
    dispatch_wait_idle_workers();
    EXPECT_EQ(seen, (std::vector<std::string> { "p3.jpg", "p2.jpg" }));
    EXPECT_TRUE(ended);
}

// The library object was made while access was granted and still refuses, so the status counts at
// the time of use. Denied and restricted give different error codes, and a look-up calls only its
// failure callback.
TEST_F(AssetsLibraryTest, DeniedOrRestrictedAccessFailsTheEnumeration)
{
    put("a.jpg", jpeg(plain(40, 30, kRed)), 1);
    struct Case { ALAuthorizationStatus status; int64_t code; } cases[] = {
        { ALAuthorizationStatusDenied, ALAssetsLibraryAccessUserDeniedError },
        { ALAuthorizationStatusRestricted, ALAssetsLibraryAccessGloballyDeniedError },
    };
    for (const auto& c : cases) {
        ALAssetsLibrary::setAuthorizationStatus(c.status);
        EXPECT_EQ(ALAssetsLibrary::authorizationStatus(), c.status);
        auto listing = listGroups();
        EXPECT_TRUE(listing.groups.empty());
        ASSERT_TRUE(listing.error);
        EXPECT_EQ(listing.error->domain, ALAssetsLibraryErrorDomain);
        EXPECT_EQ(listing.error->code, c.code);
        bool answered = false;
        std::optional<NSError> lookupError;
        library->assetForURL("assets-library://asset/asset.JPG?id=x", [&](const std::shared_ptr<ALAsset>&) { answered = true; },
            [&](const NSError& e) { lookupError = e; });
        dispatch_wait_idle_workers();
        EXPECT_FALSE(answered);
        EXPECT_TRUE(lookupError);
    }
    ALAssetsLibrary::setAuthorizationStatus(ALAuthorizationStatusAuthorized);
    // The same library object lists its group again once access is back; a refusal leaves no
    // lasting mark on it.
    EXPECT_EQ(listGroups().groups.size(), 1u);
}

// --- Change notices ---

class AssetsLibraryNoticesTest : public AssetsLibraryTest {
protected:
    void SetUp() override
    {
        AssetsLibraryTest::SetUp();
        // No sender is given, so notices from every library are received, including those of the
        // shared one. The handler runs on the main thread, as do the tests, which is why the list
        // needs no lock.
        token = NSNotificationCenter::defaultCenter()->addObserverForName(ALAssetsLibraryChangedNotification, nullptr, [this](const NSNotification& n) {
            EXPECT_TRUE(RunLoop::isMainThread());
            notices.push_back(n);
        });
    }
    // The notices posted so far (they arrive on the main queue).
    std::vector<NSNotification> collect(size_t expected)
    {
        dispatch_wait_idle_workers();
        // The expected number only says when to stop waiting. The result can hold fewer notices
        // after the time limit or more than expected, so callers check its size themselves.
        runUntil([&] { return notices.size() >= expected; }, 5);
        advance(0);
        auto out = notices;
        // Emptying the list lets the next collect() see only what was posted after this one, so a
        // test can go through several changes in turn.
        notices.clear();
        return out;
    }
    // Reads one list of URLs from a notice, in the order given. A notice with null userInfo, like
    // the one for a vanished folder, has no lists and must be checked before it gets here.
    static std::vector<std::string> set(const NSNotification& n, const std::string& key)
    {
        std::vector<std::string> out;
        for (const auto& v : n.userInfo.at(key))
            out.push_back(v.get<std::string>());
        return out;
    }
    std::vector<NSNotification> notices;
    std::shared_ptr<NSObject> token;
};

// The first notice names both the photo and the camera roll, the second the photo alone. Observers
// that reload on each notice therefore run twice for one new photo.
TEST_F(AssetsLibraryNoticesTest, NewCameraRollPhotoPostsTwoNoticesInOrderAndLater)
{
    put("old.jpg", jpeg(plain(40, 30, kRed)), 1);
    const std::string rollURL = group("Camera Roll")->url();
    auto url = library->addAsset(jpeg(plain(40, 30, kBlue)), "IMG_0001.JPG");
    ASSERT_TRUE(url);
    EXPECT_TRUE(notices.empty());   // never inside the call
    auto got = collect(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].object.get(), library.get());
    EXPECT_EQ(set(got[0], ALAssetLibraryUpdatedAssetsKey), std::vector<std::string> { *url });
    EXPECT_EQ(set(got[0], ALAssetLibraryUpdatedAssetGroupsKey), std::vector<std::string> { rollURL });
    EXPECT_TRUE(set(got[0], ALAssetLibraryInsertedAssetGroupsKey).empty());
    EXPECT_TRUE(set(got[0], ALAssetLibraryDeletedAssetGroupsKey).empty());
    EXPECT_EQ(set(got[1], ALAssetLibraryUpdatedAssetsKey), std::vector<std::string> { *url });
    EXPECT_TRUE(set(got[1], ALAssetLibraryUpdatedAssetGroupsKey).empty());
    // It is the camera roll's latest photo.
    auto latest = assetsOf(group("Camera Roll"), NSEnumerationReverse);
    // The added file carries the present time, far later than the fixed moment put() counts from,
    // so it is the last in the roll and the first in reverse.
    ASSERT_EQ(latest.size(), 2u);
    EXPECT_EQ(latest[0]->url(), *url);
    EXPECT_TRUE(near(latest[0]->thumbnail()->pixelAt(10, 10), kBlue));
}

// Saving names no library, so the notice comes from the shared one and not from the fixture's own
// object. The URL in the second notice is then enough to find the saved file again.
TEST_F(AssetsLibraryNoticesTest, SavedPictureIsAnnouncedThroughTheSharedLibrary)
{
    auto shared = ALAssetsLibrary::shared();
    shared->currentState();
    auto picture = UIImage::imageWithCGImage(plain(64, 48, kGreen), 1, UIImageOrientationUp);
    bool saved = false;
    UIImageWriteToSavedPhotosAlbum(picture, [&](const std::shared_ptr<UIImage>&, const std::optional<NSError>& error) {
        EXPECT_FALSE(error);
        saved = true;
    });
    auto got = collect(2);
    // The completion callback and the notices are separate answers, so having both notices doesn't
    // mean the callback has run; it gets a wait of its own.
    runUntil([&] { return saved; }, 5);
    EXPECT_TRUE(saved);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].object.get(), shared.get());
    ASSERT_EQ(set(got[1], ALAssetLibraryUpdatedAssetsKey).size(), 1u);
    EXPECT_TRUE(fs::exists(dcim / "IMG_0001.JPG"));
    std::shared_ptr<ALAsset> found;
    shared->assetForURL(set(got[1], ALAssetLibraryUpdatedAssetsKey)[0], [&](const std::shared_ptr<ALAsset>& a) { found = a; }, {});
    dispatch_wait_idle_workers();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->defaultRepresentation()->filename(), "IMG_0001.JPG");
    EXPECT_TRUE(near(found->defaultRepresentation()->fullScreenImage()->pixelAt(30, 20), kGreen));
}

TEST_F(AssetsLibraryNoticesTest, SavedPhotoNeverTakesADeletedPhotosURL)
{
    auto shared = ALAssetsLibrary::shared();
    shared->currentState();
    auto save = [&](uint32_t colour) {
        UIImageWriteToSavedPhotosAlbum(UIImage::imageWithCGImage(plain(32, 32, colour)), {});
        auto got = collect(2);
        EXPECT_EQ(got.size(), 2u);
        // The size check above doesn't stop the lambda, so an empty list is caught here before
        // back() is used on it.
        return got.empty() ? std::string() : set(got.back(), ALAssetLibraryUpdatedAssetsKey).at(0);
    };
    const std::string first = save(kRed);
    const std::string second = save(kBlue);
    EXPECT_NE(first, second);
    ASSERT_TRUE(shared->removeAsset(first));
    // Takes in the notice of the removal, which would otherwise be counted among the two expected
    // from the next save.
    collect(1);
    const std::string third = save(kGreen);
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);
    EXPECT_FALSE(fs::exists(dcim / "IMG_0001.JPG"));
    // Numbering goes on past the highest number so far: after 1 and 2, with 1 deleted, the next
    // file is 3. Filling the gap would let an old URL lead to a different picture.
    EXPECT_TRUE(fs::exists(dcim / "IMG_0003.JPG"));
}

TEST_F(AssetsLibraryNoticesTest, RescanAnnouncesWhatChangedInTheFolder)
{
    put("a.jpg", jpeg(plain(40, 30, kRed)), 1);
    put("t.jpg", jpeg(plain(40, 30, kRed)), 2, "旅行");
    auto listing = listGroups();
    const std::string rollURL = listing.groups[0]->url(), tripURL = listing.groups[1]->url();
    const std::string tripPhoto = assetsOf(listing.groups[1])[0]->url();

    // Nothing changed: no notice.
    EXPECT_FALSE(library->rescan());
    EXPECT_TRUE(collect(0).empty());

    // A photo dropped into the camera roll: the same two notices as one taken.
    put("b.jpg", jpeg(plain(40, 30, kBlue)), 3);
    EXPECT_TRUE(library->rescan());
    auto got = collect(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(set(got[0], ALAssetLibraryUpdatedAssetGroupsKey), std::vector<std::string> { rollURL });
    EXPECT_EQ(set(got[1], ALAssetLibraryUpdatedAssetsKey).size(), 1u);

    // A new album: inserted, with its photos.
    put("n.jpg", jpeg(plain(40, 30, kBlue)), 4, "New");
    EXPECT_TRUE(library->rescan());
    got = collect(1);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(set(got[0], ALAssetLibraryInsertedAssetGroupsKey).size(), 1u);
    EXPECT_EQ(set(got[0], ALAssetLibraryUpdatedAssetsKey).size(), 1u);

    // A photo removed from an album and a photo added to the roll: one notice with both.
    fs::remove(dcim / "旅行" / "t.jpg");
    put("c.jpg", jpeg(plain(40, 30, kBlue)), 5);
    EXPECT_TRUE(library->rescan());
    got = collect(1);
    // Two new notices are the special case of photos added to the camera roll alone. As soon as
    // another album is involved, everything is merged into one notice that names both groups.
    ASSERT_EQ(got.size(), 1u);
    auto groups = set(got[0], ALAssetLibraryUpdatedAssetGroupsKey);
    EXPECT_EQ(groups.size(), 2u);
    EXPECT_NE(std::find(groups.begin(), groups.end(), tripURL), groups.end());
    auto assets = set(got[0], ALAssetLibraryUpdatedAssetsKey);
    // The removed photo's URL is listed among the updated assets; there is no separate list for
    // deletions, so an observer has to look the URL up to learn that it is gone.
    EXPECT_NE(std::find(assets.begin(), assets.end(), tripPhoto), assets.end());

    // An album deleted.
    fs::remove_all(dcim / "New");
    EXPECT_TRUE(library->rescan());
    got = collect(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(set(got[0], ALAssetLibraryDeletedAssetGroupsKey).size(), 1u);

    // A photo rewritten in place keeps its URL and is read again.
    const std::string aURL = assetsOf(group("Camera Roll"))[0]->url();
    put("a.jpg", jpeg(plain(80, 60, kGreen)), 6);
    EXPECT_TRUE(library->rescan());
    got = collect(2);
    // One notice or two are both accepted for a rewrite, and only the first is examined.
    ASSERT_GE(got.size(), 1u);
    EXPECT_EQ(set(got[0], ALAssetLibraryUpdatedAssetsKey), std::vector<std::string> { aURL });
    // Its age of 6 makes the rewritten photo the newest of the roll, so it now comes first in
    // reverse, although it was the oldest before. Its URL doesn't depend on the time or the
    // content.
    auto rewritten = assetsOf(group("Camera Roll"), NSEnumerationReverse)[0];
    EXPECT_EQ(rewritten->url(), aURL);
    EXPECT_EQ(rewritten->defaultRepresentation()->dimensions(), CGSizeMake(80, 60));
    EXPECT_TRUE(near(rewritten->thumbnail()->pixelAt(20, 20), kGreen));

    // The whole folder gone: a notice without information.
    fs::remove_all(dcim);
    EXPECT_TRUE(library->rescan());
    got = collect(1);
    ASSERT_EQ(got.size(), 1u);
    // Null information means that the whole library may have changed, so observers have to reload
    // everything instead of reading lists.
    EXPECT_TRUE(got[0].userInfo.is_null());
    EXPECT_EQ(listGroups().groups.size(), 1u);
}

TEST_F(AssetsLibraryNoticesTest, ChangesMadeThroughTheLibrary)
{
    put("a.jpg", jpeg(plain(40, 30, kRed)), 1);
    listGroups();

    auto album = library->addAlbum("旅行");
    ASSERT_TRUE(album);
    auto got = collect(1);
    // Changes made through the library are announced like those found by a rescan, but without the
    // caller having to ask for one.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(set(got[0], ALAssetLibraryInsertedAssetGroupsKey), std::vector<std::string> { *album });
    EXPECT_TRUE(fs::is_directory(dcim / "旅行"));

    auto url = library->addAsset(CGImageEncodePNG(plain(30, 30, kGreen)), "shot.png", "旅行");
    ASSERT_TRUE(url);
    got = collect(1);
    // A photo added to an album gives a single notice, unlike one added to the camera roll, which
    // gives two.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(set(got[0], ALAssetLibraryUpdatedAssetGroupsKey), std::vector<std::string> { *album });
    EXPECT_EQ(set(got[0], ALAssetLibraryUpdatedAssetsKey), std::vector<std::string> { *url });
    EXPECT_EQ(group("旅行")->numberOfAssets(), 1u);

    // A taken name gets another; what is no asset is refused and writes nothing.
    auto again = library->addAsset(CGImageEncodePNG(plain(30, 30, kGreen)), "shot.png", "旅行");
    ASSERT_TRUE(again);
    EXPECT_NE(*again, *url);
    EXPECT_TRUE(fs::exists(dcim / "旅行" / "shot-2.png"));
    collect(1);
    EXPECT_FALSE(library->addAsset("not a picture", "x.jpg"));
    // Names are refused when they would lead out of the photo folder, for the file and for the
    // album alike. Joined to the DCIM path, this one would end up in its parent folder, which is
    // checked below.
    EXPECT_FALSE(library->addAsset(CGImageEncodePNG(plain(3, 3, kRed)), "../escape.png"));
    EXPECT_FALSE(library->addAsset(CGImageEncodePNG(plain(3, 3, kRed)), "ok.png", ".."));
    EXPECT_FALSE(library->addAlbum("../outside"));
    EXPECT_FALSE(library->addAlbum(""));
    EXPECT_FALSE(fs::exists(dcim.parent_path() / "escape.png"));
    EXPECT_FALSE(fs::exists(dcim.parent_path() / "outside"));
    // Refused calls post nothing either, so no notice refers to a change that didn't happen.
    EXPECT_TRUE(collect(0).empty());

    // Removing a photo announces its album.
    EXPECT_TRUE(library->removeAsset(*url));
    // The photo is already gone, so the second call reports failure. It must not post a notice,
    // which is why exactly one is expected next.
    EXPECT_FALSE(library->removeAsset(*url));
    got = collect(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(set(got[0], ALAssetLibraryUpdatedAssetsKey), std::vector<std::string> { *url });
    EXPECT_FALSE(fs::exists(dcim / "旅行" / "shot.png"));
}

} // namespace
