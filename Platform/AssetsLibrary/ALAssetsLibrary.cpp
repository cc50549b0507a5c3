/*
 * Presents a folder on disk as a photo library: files directly in it form the camera roll, and its
 * subfolders are the albums. scanFolder turns the folder into a constant snapshot of groups and
 * entries, which the library keeps under its mutex and replaces as a whole on each rescan. Groups
 * hold only their URL and look their contents up in the current snapshot, while assets and
 * representations hold on to the entry they were made from. Enumerations and URL lookups run later
 * on the library's queue and read the snapshot current at that moment. Adding or removing files
 * changes the disk first and then rescans, and announce compares the old and new snapshots to post
 * change notifications on the main queue.
 */
#include <AssetsLibrary/ALAssetsLibrary.h>

#include <Foundation/Digest.h>
#include <Foundation/Log.h>
#include <Foundation/NSData.h>
#include <Foundation/NSRange.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImagePickerController.h>
#include <UIKit/UIImageWriteToSavedPhotosAlbum.h>
#include <UIKit/UIScreen.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <list>
#include <map>
#include <set>
#include <unordered_map>

namespace fs = std::filesystem;

const std::string ALAssetsLibraryErrorDomain = "ALAssetsLibraryErrorDomain";
const NSNotificationName ALAssetsLibraryChangedNotification = "ALAssetsLibraryChangedNotification";
// The four keys from here on each hold an array of URLs in the change notification. When the
// notification carries info at all, all four are present, some perhaps empty.
const std::string ALAssetLibraryUpdatedAssetsKey = "ALAssetLibraryUpdatedAssetsKey";
const std::string ALAssetLibraryUpdatedAssetGroupsKey = "ALAssetLibraryUpdatedAssetGroupsKey";
const std::string ALAssetLibraryInsertedAssetGroupsKey = "ALAssetLibraryInsertedAssetGroupsKey";
const std::string ALAssetLibraryDeletedAssetGroupsKey = "ALAssetLibraryDeletedAssetGroupsKey";
const std::string ALAssetsGroupPropertyName = "ALAssetsGroupPropertyName";
const std::string ALAssetsGroupPropertyType = "ALAssetsGroupPropertyType";
const std::string ALAssetsGroupPropertyPersistentID = "ALAssetsGroupPropertyPersistentID";
const std::string ALAssetsGroupPropertyURL = "ALAssetsGroupPropertyURL";
const std::string ALAssetPropertyType = "ALAssetPropertyType";
const std::string ALAssetPropertyAssetURL = "ALAssetPropertyAssetURL";
const std::string ALAssetPropertyOrientation = "ALAssetPropertyOrientation";
const std::string ALAssetPropertyDate = "ALAssetPropertyDate";
const std::string ALAssetTypePhoto = "ALAssetTypePhoto";
const std::string ALAssetTypeVideo = "ALAssetTypeVideo";
const std::string ALAssetTypeUnknown = "ALAssetTypeUnknown";

// One file of the folder as the last scan saw it. Never changed once made.
struct ALLibraryEntry {
    // Derived from the path relative to the library folder, so a file edited in place normally
    // keeps its URL, while a renamed or moved file becomes a different asset.
    std::string url;
    std::string path;
    std::string fileName;
    bool video = false;
    CGImageFileType fileType = CGImageFileType::Unknown;
    // Size as stored in the file, before the EXIF orientation is applied. Both stay 0 for a video.
    size_t width = 0, height = 0;
    int exifOrientation = 1;
    int64_t modifiedNanoseconds = 0; // since 1970
    uintmax_t size = 0;
    // Same file, same contents as far as a scan can tell.
    std::string version() const { return std::to_string(modifiedNanoseconds) + ":" + std::to_string(size); }
};

// One album as a scan saw it. The URL is its identity from one scan to the next; announce matches
// old and new groups by it.
struct ALLibraryGroupState {
    std::string url, name;
    ALAssetsGroupType type = ALAssetsGroupAlbum;
    std::vector<std::shared_ptr<const ALLibraryEntry>> entries; // the album's own order
};

// A whole scan, handed out as a pointer to const, so a reader can go on walking it while a rescan
// puts another one in its place.
struct ALLibraryState {
    std::string folder;
    bool folderExists = false;
    std::vector<ALLibraryGroupState> groups; // the camera roll first, then the albums by name

    // The result points into this state, so the caller must hold the state for as long as it uses
    // the group.
    const ALLibraryGroupState* group(const std::string& url) const
    {
        for (const auto& g : groups)
            if (g.url == url)
                return &g;
        return nullptr;
    }
    // Unlike group(), this shares ownership, so an entry outlives the snapshot it was found in.
    std::shared_ptr<const ALLibraryEntry> entry(const std::string& url) const
    {
        for (const auto& g : groups)
            for (const auto& e : g.entries)
                if (e->url == url)
                    return e;
        return nullptr;
    }
};

namespace {

// Guards gStatus, which is one setting for the whole process and not one per library.
std::mutex gStatusMutex;
ALAuthorizationStatus gStatus = ALAuthorizationStatusAuthorized;

// A stable identifier in the platform's shape (8-4-4-4-12 upper-case hex) from a text.
std::string identifierFor(const std::string& key)
{
    // SHA-1 gives 40 hex digits; the cuts below use the first 32 and drop the last 8.
    std::string h = Digest::sha1Hex(key);
    for (auto& c : h)
        c = char(std::toupper((unsigned char)c));
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20, 12);
}

std::string groupURLFor(const std::string& albumName)
{
    // The "group/" prefix keeps album keys apart from the "asset/" keys of files. The camera roll
    // uses the empty name, which no folder on disk can have.
    return "assets-library://group/?id=" + identifierFor("group/" + albumName);
}

std::string extensionFor(const ALLibraryEntry& e)
{
    // The type found in the contents wins over the file name: a PNG saved as photo.jpg gives
    // "PNG". Only an unknown type, which here means a video, falls back to the name, so clip.mov
    // gives "MOV".
    switch (e.fileType) {
    case CGImageFileType::JPEG: return "JPG";
    case CGImageFileType::PNG: return "PNG";
    case CGImageFileType::GIF: return "GIF";
    case CGImageFileType::Unknown: break;
    }
    std::string ext = fs::path(e.fileName).extension().string();
    if (!ext.empty())
        ext.erase(0, 1);
    for (auto& c : ext)
        c = char(std::toupper((unsigned char)c));
    return ext;
}

std::string lowerExtension(const std::string& name)
{
    std::string ext = fs::path(name).extension().string();
    for (auto& c : ext)
        c = char(std::tolower((unsigned char)c));
    return ext;
}

bool isVideoName(const std::string& name)
{
    // Goes by the name alone; the contents of a video are not looked at.
    std::string ext = lowerExtension(name);
    return ext == ".mov" || ext == ".mp4";
}

// Files the library never shows: hidden ones and half-written temporary files.
bool isIgnoredName(const std::string& name)
{
    // addAsset and addAlbum test names with this too, so they refuse a name that the next scan
    // would hide.
    return name.empty() || name[0] == '.' || name.find(".tmp-") != std::string::npos;
}

// A file that is no asset is logged once for as long as it stays as it is.
void logOnce(const std::string& path, const std::string& version, const std::string& why)
{
    static std::mutex mutex;
    static std::set<std::string> seen;
    std::lock_guard<std::mutex> lock(mutex);
    // The version is part of the key, so a file that changes and is still unusable is logged once
    // more.
    if (seen.insert(path + "|" + version).second)
        Log::warning("photo library: " + why + ": " + fs::path(path).filename().string());
}

// The caller must make sure that both bytes exist. The casts to unsigned char stop bytes from 0x80
// up being sign-extended. The bytes 01 90 give 400 here, and le16 gives 400 for 90 01.
uint32_t be16(std::string_view d, size_t at) { return (uint32_t((unsigned char)d[at]) << 8) | (unsigned char)d[at + 1]; }
uint32_t be32(std::string_view d, size_t at) { return (be16(d, at) << 16) | be16(d, at + 2); }
uint32_t le16(std::string_view d, size_t at) { return (uint32_t((unsigned char)d[at + 1]) << 8) | (unsigned char)d[at]; }

std::optional<std::string> readRange(const std::string& path, uintmax_t offset, size_t length)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    in.seekg(std::streamoff(offset));
    std::string out(length, '\0');
    in.read(out.data(), std::streamsize(length));
    // A file shorter than the range gives a shorter string and not an error; nullopt means only
    // that the file could not be opened.
    out.resize(size_t(in.gcount()));
    return out;
}

ALAssetOrientation orientationFromExif(int exif)
{
    // EXIF 6, a picture that needs a quarter turn clockwise, becomes Right. A value outside 1 to 8
    // counts as upright.
    switch (exif) {
    case 2: return UIImageOrientationUpMirrored;
    case 3: return UIImageOrientationDown;
    case 4: return UIImageOrientationDownMirrored;
    case 5: return UIImageOrientationLeftMirrored;
    case 6: return UIImageOrientationRight;
    case 7: return UIImageOrientationRightMirrored;
    case 8: return UIImageOrientationLeft;
    default: return UIImageOrientationUp;
    }
}

bool isQuarterTurn(ALAssetOrientation o)
{
    // These are the orientations in which width and height change places on display.
    return o == UIImageOrientationLeft || o == UIImageOrientationRight || o == UIImageOrientationLeftMirrored || o == UIImageOrientationRightMirrored;
}

// Entries of the previous scan by path, reused while a file's size and time stay the same, so a
// rescan costs one look at each file's facts.
using EntryIndex = std::unordered_map<std::string, std::shared_ptr<const ALLibraryEntry>>;

// Builds the entry for one file, or returns null when the file is not to be listed. It first
// compares size and time with the previous scan, and only for a new or changed file reads its
// start and end and passes both to ALReadPictureFacts.
std::shared_ptr<const ALLibraryEntry> readEntry(const fs::path& file, const std::string& relative, const EntryIndex& previous)
{
    std::error_code ec;
    auto entry = std::make_shared<ALLibraryEntry>();
    entry->path = file.string();
    entry->fileName = file.filename().string();
    // The error_code forms matter here: a file deleted between listing and reading is left out
    // instead of throwing.
    entry->size = fs::file_size(file, ec);
    if (ec)
        return nullptr;
    auto mtime = fs::last_write_time(file, ec);
    if (ec)
        return nullptr;
    // The epoch of the file clock is not fixed by the standard, so the time goes through the
    // system clock to count from 1970.
    entry->modifiedNanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::file_clock::to_sys(mtime).time_since_epoch()).count();
    // The old entry can be reused with its URL because scanFolder fills the index only from a scan
    // of the same folder, where an equal path means an equal relative path.
    if (auto it = previous.find(entry->path); it != previous.end() && it->second->version() == entry->version())
        return it->second;

    // The frame header usually sits in the first 64 KB; large metadata segments can push it further.
    constexpr size_t kHead = 64 * 1024, kLongHead = 1024 * 1024, kTail = 4096;
    auto head = readRange(entry->path, 0, kHead);
    if (!head)
        return nullptr;
    // Only a JPEG needs a second, longer read, as PNG and GIF keep their dimensions in the first
    // few bytes. The tail is passed empty because this first pass asks only for width and height.
    if (entry->size > head->size() && CGImageDetectType(*head) == CGImageFileType::JPEG) {
        ALPictureFacts first = ALReadPictureFacts(*head, {}, size_t(entry->size));
        if (!first.width || !first.height) {
            head = readRange(entry->path, 0, kLongHead);
            if (!head)
                return nullptr;
        }
    }
    std::string tail;
    if (entry->size > head->size()) {
        // Reads the last 4096 bytes: for a file of 5,000,000 bytes the offset is 4,995,904.
        auto t = readRange(entry->path, entry->size - std::min<uintmax_t>(kTail, entry->size), kTail);
        if (!t)
            return nullptr;
        tail = *t;
    } else {
        // The head already holds the whole file, so its end serves as the tail. With 10,000 bytes
        // that is everything from 5904 on; with 3000 bytes it is the whole file.
        tail = head->substr(head->size() - std::min(head->size(), kTail));
    }
    ALPictureFacts facts = ALReadPictureFacts(*head, tail, size_t(entry->size));
    // Contents are tested before the name, so a picture named clip.mov is listed as a photo.
    if (facts.type != CGImageFileType::Unknown) {
        if (!facts.width || !facts.height) {
            logOnce(entry->path, entry->version(), "damaged picture, no asset");
            return nullptr;
        }
        // A file still being copied ends up here. Rejected files leave no entry to reuse, so each
        // later scan reads them again and lists the picture once it is whole.
        if (!facts.complete) {
            logOnce(entry->path, entry->version(), "picture cut short, no asset");
            return nullptr;
        }
        entry->fileType = facts.type;
        entry->width = facts.width;
        entry->height = facts.height;
        entry->exifOrientation = facts.exifOrientation;
    } else if (isVideoName(entry->fileName) && entry->size > 0) {
        // Width and height remain 0, so code that divides by them has to rule out videos first.
        entry->video = true;
    } else {
        logOnce(entry->path, entry->version(), entry->size ? "not a picture, no asset" : "empty file, no asset");
        return nullptr;
    }
    // The relative path goes into the identifier, so a.jpg in the camera roll and Trip/a.jpg get
    // different URLs.
    entry->url = "assets-library://asset/asset." + extensionFor(*entry) + "?id=" + identifierFor("asset/" + relative) + "&ext=" + extensionFor(*entry);
    return entry;
}

// Lists one folder without descending. An unreadable folder gives an empty group, not an
// exception.
ALLibraryGroupState scanGroup(const fs::path& dir, const std::string& albumName, ALAssetsGroupType type, const EntryIndex& previous)
{
    ALLibraryGroupState group;
    group.name = type == ALAssetsGroupSavedPhotos ? "Camera Roll" : albumName;
    group.type = type;
    group.url = groupURLFor(type == ALAssetsGroupSavedPhotos ? std::string() : albumName);
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Subfolders are skipped here, so a folder inside an album is not shown.
        if (isIgnoredName(name) || !it->is_regular_file(ec))
            continue;
        const std::string relative = albumName.empty() ? name : albumName + "/" + name;
        if (auto e = readEntry(it->path(), relative, previous))
            group.entries.push_back(std::move(e));
    }
    std::sort(group.entries.begin(), group.entries.end(), [](const auto& a, const auto& b) {
        // Oldest first, which lets posterImage take the last entry as the newest. The name settles
        // equal times, so files with the same time keep the same order in every scan.
        if (a->modifiedNanoseconds != b->modifiedNanoseconds)
            return a->modifiedNanoseconds < b->modifiedNanoseconds;
        return a->fileName < b->fileName;
    });
    return group;
}

std::shared_ptr<const ALLibraryState> scanFolder(const std::string& folder, const std::shared_ptr<const ALLibraryState>& before = nullptr)
{
    EntryIndex previous;
    // Entries of another folder are not reused.
    if (before && before->folder == folder)
        for (const auto& g : before->groups)
            for (const auto& e : g.entries)
                previous[e->path] = e;
    auto state = std::make_shared<ALLibraryState>();
    state->folder = folder;
    std::error_code ec;
    state->folderExists = fs::is_directory(folder, ec);
    if (!state->folderExists) {
        // The camera roll is present even without a folder, so the first group is the camera roll
        // in every state and code that walks the groups needs no special case.
        state->groups.push_back(ALLibraryGroupState { groupURLFor({}), "Camera Roll", ALAssetsGroupSavedPhotos, {} });
        return state;
    }
    state->groups.push_back(scanGroup(folder, {}, ALAssetsGroupSavedPhotos, previous));
    std::vector<std::string> albums;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!isIgnoredName(name) && it->is_directory(ec))
            albums.push_back(name);
    }
    // Directory iteration has no defined order. The comparison is bytewise, so "Zoo" comes before
    // "apple".
    std::sort(albums.begin(), albums.end());
    for (const auto& name : albums)
        state->groups.push_back(scanGroup(fs::path(folder) / name, name, ALAssetsGroupAlbum, previous));
    return state;
}

// Decodes the file with its larger stored side limited to `maxPixelSize` (0: whole), refusing what
// would not fit ALAssetMaxDecodedPixels even at the decoder's smallest scale.
CGImageRef decodeLimited(const ALLibraryEntry& e, size_t maxPixelSize)
{
    if (e.video)
        return nullptr;
    // Multiplied as doubles, so that huge dimensions from a file header cannot overflow.
    const double stored = double(e.width) * double(e.height);
    // A limit at or above the longer side changes nothing, so the picture is then treated as
    // decoded whole.
    const bool scaled = maxPixelSize > 0 && maxPixelSize < std::max(e.width, e.height);
    // A JPEG decodes at 1/8 at best; other formats decode whole before they are resampled.
    const double decoded = scaled && e.fileType == CGImageFileType::JPEG ? stored / 64.0 : stored;
    // An eighth per side is 1/64 of the pixels: a JPEG of 8000 by 6000 counts as 48,000,000 when
    // whole but as 750,000 when scaled.
    if (decoded > double(ALAssetMaxDecodedPixels)) {
        // The "#decode" suffix gives decoding its own log entry, apart from what a scan may have
        // logged for the same file and version.
        logOnce(e.path + "#decode", e.version(), "picture too large to decode");
        return nullptr;
    }
    // The file is read now and not at scan time, so one that has been deleted since gives null.
    auto data = NSData::dataWithContentsOfFile(e.path);
    if (!data)
        return nullptr;
    auto image = CGImageCreateWithData(*data, scaled ? maxPixelSize : 0);
    if (!image)
        logOnce(e.path + "#decode", e.version(), "picture could not be decoded");
    return image;
}

CGImageRef upright(const CGImageRef& image, int exif)
{
    // An image that is already upright is returned as it is, without being redrawn.
    if (!image || exif == 1)
        return image;
    return UIImage::imageWithCGImage(image, 1, orientationFromExif(exif))->uprightCGImage();
}

CGImageRef drawnAtSize(const CGImageRef& image, size_t w, size_t h)
{
    // Null passes through, so callers can chain the steps and check once at the end.
    if (!image || (image->width() == w && image->height() == h))
        return image;
    // Scale 1 makes one point one pixel, so w and h are pixel sizes whatever the screen's scale
    // is.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(CGFloat(w), CGFloat(h)), image->isOpaque(), 1);
    UIImage::imageWithCGImage(image)->drawInRect(CGRectMake(0, 0, CGFloat(w), CGFloat(h)));
    // The image has to be fetched before the context is ended, and each begin needs its end even
    // when no image comes out.
    auto out = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return out ? out->CGImage() : nullptr;
}

CGImageRef videoThumbnail()
{
    // Made once and then shared by every video, so callers must not draw into it.
    static CGImageRef square = [] {
        auto image = CGImage::create(ALAssetThumbnailPixelSize, ALAssetThumbnailPixelSize, true);
        for (size_t y = 0; y < image->height(); ++y) {
            // Rows are addressed through bytesPerRow because a row may be longer than its pixels.
            auto* row = reinterpret_cast<uint32_t*>(image->mutableData() + y * image->bytesPerRow());
            std::fill(row, row + image->width(), 0xFF303030u);
        }
        return image;
    }();
    return square;
}

// Thumbnails of the files, by URL and version, within a byte budget (least recently used go first).
class ThumbnailCache {
public:
    CGImageRef find(const std::string& key)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_index.find(key);
        if (it == m_index.end())
            return nullptr;
        // Marks the entry as the most recently used. Splicing moves the list node without
        // invalidating iterators, so m_index stays correct.
        m_order.splice(m_order.begin(), m_order, it->second);
        return it->second->second;
    }
    void store(const std::string& key, const CGImageRef& image)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Two threads can miss the same key and both make the thumbnail; the first one stored
        // stays, and its bytes are counted once.
        if (m_index.count(key))
            return;
        m_order.emplace_front(key, image);
        m_index[key] = m_order.begin();
        m_bytes += bytes(image);
        // The newest image is kept even if it alone exceeds the budget, so a store does not drop
        // what it has just added.
        while (m_bytes > kBudget && m_order.size() > 1) {
            m_bytes -= bytes(m_order.back().second);
            // The index entry must go before pop_back, which destroys the key it is found by.
            m_index.erase(m_order.back().first);
            m_order.pop_back();
        }
    }

private:
    static constexpr size_t kBudget = 160u * 1024u * 1024u;
    // The image must not be null; makeThumbnail checks that before storing.
    static size_t bytes(const CGImageRef& image) { return image->bytesPerRow() * image->height(); }
    std::mutex m_mutex;
    // Most recently used first. Each element has exactly one iterator in m_index, so the two
    // containers must change together.
    std::list<std::pair<std::string, CGImageRef>> m_order;
    std::unordered_map<std::string, std::list<std::pair<std::string, CGImageRef>>::iterator> m_index;
    size_t m_bytes = 0;
};

ThumbnailCache& thumbnailCache()
{
    static ThumbnailCache cache;
    return cache;
}

// Makes a centred square: decode at a reduced size, turn upright, crop the middle, then draw at
// the final size.
CGImageRef makeThumbnail(const ALLibraryEntry& e)
{
    if (e.video)
        return videoThumbnail();
    // The URL depends only on the relative path, so the full path is needed to tell apart equally
    // named files in two library folders.
    const std::string key = e.url + "|" + e.path + "|" + e.version();
    if (auto cached = thumbnailCache().find(key))
        return cached;
    const size_t shorter = std::min(e.width, e.height), longer = std::max(e.width, e.height);
    // A picture smaller than the thumbnail size keeps its shorter side and is not enlarged.
    const size_t side = std::min(ALAssetThumbnailPixelSize, shorter);
    // Decode just large enough that the shorter side still covers the square.
    size_t limit = 0;
    if (side < shorter)
        limit = std::min(longer, size_t(std::ceil(double(longer) * double(side) / double(shorter))) + 1);
    auto image = upright(decodeLimited(e, limit), e.exifOrientation);
    if (!image)
        return nullptr;
    // Measured on the decoded, upright image, whose sides may have changed places. From 200 by 150
    // the crop starts at x = 25 and is 150 wide.
    const size_t s = std::min(image->width(), image->height());
    auto square = CGImageCreateWithImageInRect(image, CGRectMake(CGFloat((image->width() - s) / 2), CGFloat((image->height() - s) / 2), CGFloat(s), CGFloat(s)));
    auto thumb = drawnAtSize(square, side, side);
    if (thumb)
        thumbnailCache().store(key, thumb);
    return thumb;
}

} // namespace

// --- Picture facts ---

ALPictureFacts ALReadPictureFacts(std::string_view head, std::string_view tail, size_t fileSize)
{
    ALPictureFacts facts;
    // The head gives type, dimensions and orientation; the tail serves only to tell whether the
    // file is complete.
    facts.type = CGImageDetectType(head);
    switch (facts.type) {
    case CGImageFileType::JPEG: {
        // Skips the two bytes of the start-of-image marker. From there the loop steps from segment
        // to segment until it meets a frame header.
        size_t pos = 2;
        while (pos + 4 <= head.size()) {
            if ((unsigned char)head[pos] != 0xFF)
                break;
            unsigned char marker = (unsigned char)head[pos + 1];
            // Any number of 0xFF fill bytes may stand before a marker, so move on by one and look
            // again.
            if (marker == 0xFF) {
                ++pos;
                continue;
            }
            // These markers stand alone. Reading a length after them would take the next marker's
            // bytes for a number.
            if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
                pos += 2;
                continue;
            }
            if (marker == 0xDA || marker == 0xD9)
                break; // scan data before any frame header: damaged
            const size_t length = be16(head, pos + 2);
            // C0 to CF are frame headers except C4 (Huffman tables), C8 (reserved) and CC
            // (arithmetic coding conditions).
            const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (frame && pos + 9 <= head.size()) {
                // Height comes before width, after marker, length and one byte of sample
                // precision. If the head ends before this point both stay unset, which is how
                // readEntry knows to try a longer head.
                facts.height = be16(head, pos + 5);
                facts.width = be16(head, pos + 7);
                break;
            }
            if (length < 2)
                break;
            // The length counts its own two bytes but not the marker's. A segment at 2 with length
            // 16 puts the next marker at 20.
            pos += 2 + length;
        }
        facts.exifOrientation = CGImageJPEGExifOrientation(head);
        if (facts.exifOrientation < 1 || facts.exifOrientation > 8)
            facts.exifOrientation = 1;
        // A whole JPEG ends with its end-of-image marker (padding after it is allowed).
        facts.complete = tail.find("\xFF\xD9") != std::string_view::npos;
        break;
    }
    case CGImageFileType::PNG:
        // The signature takes 8 bytes and the chunk length 4, so the name IHDR stands at 12 and
        // the two dimensions fill bytes 16 to 23.
        if (head.size() >= 24 && head.substr(12, 4) == "IHDR") {
            facts.width = be32(head, 16);
            facts.height = be32(head, 20);
        }
        // The closing chunk is 12 bytes: length, name and checksum of 4 each. Its name therefore
        // starts 8 bytes from the end, and a PNG with anything after this chunk does not count as
        // complete.
        facts.complete = tail.size() >= 12 && tail.substr(tail.size() - 8, 4) == "IEND";
        break;
    case CGImageFileType::GIF: {
        if (head.size() >= 10) {
            // Width and height follow the 6-byte signature, low byte first, unlike in the other
            // two formats.
            facts.width = le16(head, 6);
            facts.height = le16(head, 8);
        }
        size_t end = tail.size();
        // Zero padding after the end is allowed; the last byte before it must be the GIF trailer
        // 0x3B.
        while (end > 0 && tail[end - 1] == '\0')
            --end;
        facts.complete = end > 0 && tail[end - 1] == 0x3B;
        break;
    }
    case CGImageFileType::Unknown:
        break;
    }
    if (fileSize == 0)
        facts.complete = false;
    return facts;
}

// --- Filter ---

std::shared_ptr<ALAssetsFilter> ALAssetsFilter::allPhotos()
{
    // One filter object serves all callers, created on first use.
    static auto f = std::make_shared<ALAssetsFilter>(Kind::Photos);
    return f;
}

std::shared_ptr<ALAssetsFilter> ALAssetsFilter::allVideos()
{
    static auto f = std::make_shared<ALAssetsFilter>(Kind::Videos);
    return f;
}

std::shared_ptr<ALAssetsFilter> ALAssetsFilter::allAssets()
{
    static auto f = std::make_shared<ALAssetsFilter>(Kind::All);
    return f;
}

bool ALAssetsFilter::accepts(bool isVideo) const
{
    switch (m_kind) {
    case Kind::All: return true;
    case Kind::Photos: return !isVideo;
    case Kind::Videos: return isVideo;
    }
    // Reached only with a value outside the three kinds.
    return false;
}

// --- Representation ---

std::string ALAssetRepresentation::url() const { return m_entry->url; }
std::string ALAssetRepresentation::filename() const { return m_entry->fileName; }
long long ALAssetRepresentation::size() const { return (long long)m_entry->size; }
// The stored size, not the displayed one: for a quarter-turn orientation the caller has to swap
// the two.
CGSize ALAssetRepresentation::dimensions() const { return CGSizeMake(CGFloat(m_entry->width), CGFloat(m_entry->height)); }
ALAssetOrientation ALAssetRepresentation::orientation() const { return orientationFromExif(m_entry->exifOrientation); }

// Reads the file at the time of the call, so after a change on disk the length may differ from
// size(), which comes from the scan.
std::optional<std::string> ALAssetRepresentation::data() const { return NSData::dataWithContentsOfFile(m_entry->path); }

CGImageRef ALAssetRepresentation::fullResolutionImage() const
{
    // Not turned upright, so it has to be shown together with orientation(). Null for a video and
    // for a picture over the pixel limit.
    return decodeLimited(*m_entry, 0);
}

CGImageRef ALAssetRepresentation::fullScreenImage() const
{
    const ALLibraryEntry& e = *m_entry;
    if (e.video)
        return nullptr;
    auto screen = UIScreen::mainScreen();
    // Bounds are in points, and the scale turns them into device pixels.
    const double sw = std::round(screen->bounds().size.width * screen->scale());
    const double sh = std::round(screen->bounds().size.height * screen->scale());
    const bool turned = isQuarterTurn(orientationFromExif(e.exifOrientation));
    // Width and height as displayed, which decide between the landscape and portrait box.
    const double uw = double(turned ? e.height : e.width), uh = double(turned ? e.width : e.height);
    // The screen's box turned to the picture: landscape for a landscape picture.
    const double boxW = uw > uh ? std::max(sw, sh) : std::min(sw, sh);
    const double boxH = uw > uh ? std::min(sw, sh) : std::max(sw, sh);
    // A 3264 by 2448 photo on a 640 by 960 screen gets the box 960 by 640, so f is the smaller of
    // 0.294 and 0.261. The limit becomes 853. The 1.0 keeps small pictures from being enlarged.
    const double f = std::min({ 1.0, boxW / uw, boxH / uh });
    size_t limit = 0;
    // A limit of 0 would mean a whole decode, hence the minimum of 1. The longer side has the same
    // length turned or not, so f applies to the stored size as well.
    if (f < 1)
        limit = std::max<size_t>(1, (size_t)std::lround(double(std::max(e.width, e.height)) * f));
    return upright(decodeLimited(e, limit), e.exifOrientation);
}

// --- Asset ---

std::string ALAsset::url() const { return m_entry->url; }
bool ALAsset::isVideo() const { return m_entry->video; }

Json ALAsset::valueForProperty(const std::string& property) const
{
    if (property == ALAssetPropertyType)
        return m_entry->video ? ALAssetTypeVideo : ALAssetTypePhoto;
    if (property == ALAssetPropertyAssetURL)
        return m_entry->url;
    if (property == ALAssetPropertyOrientation)
        return int(orientationFromExif(m_entry->exifOrientation));
    // Seconds since 1970, taken from the file's modification time and not from any date inside the
    // picture.
    if (property == ALAssetPropertyDate)
        return double(m_entry->modifiedNanoseconds) / 1e9;
    return nullptr;
}

std::shared_ptr<ALAssetRepresentation> ALAsset::defaultRepresentation() const
{
    return std::make_shared<ALAssetRepresentation>(m_entry);
}

CGImageRef ALAsset::thumbnail() const
{
    return makeThumbnail(*m_entry);
}

CGImageRef ALAsset::aspectRatioThumbnail() const
{
    if (m_entry->video)
        return videoThumbnail();
    // Limits the longer side and keeps the proportions. It does not go through the thumbnail
    // cache, so each call on a photo decodes again.
    return upright(decodeLimited(*m_entry, ALAssetThumbnailPixelSize), m_entry->exifOrientation);
}

// --- Group ---

ALAssetsGroup::ALAssetsGroup(std::weak_ptr<ALAssetsLibrary> library, std::string url, std::string name, ALAssetsGroupType type)
    : m_library(std::move(library)), m_url(std::move(url)), m_name(std::move(name)), m_type(type), m_filter(ALAssetsFilter::allAssets())
{
}

Json ALAssetsGroup::valueForProperty(const std::string& property) const
{
    if (property == ALAssetsGroupPropertyName)
        return m_name;
    if (property == ALAssetsGroupPropertyType)
        return m_type;
    if (property == ALAssetsGroupPropertyURL)
        return m_url;
    // The identifier is the last part of a group URL, so everything after "id=" is taken.
    if (property == ALAssetsGroupPropertyPersistentID)
        return m_url.substr(m_url.find("id=") + 3);
    return nullptr;
}

void ALAssetsGroup::setAssetsFilter(const std::shared_ptr<ALAssetsFilter>& filter)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Null removes the restriction, so m_filter is never empty and currentEntries can use it
    // unchecked.
    m_filter = filter ? filter : ALAssetsFilter::allAssets();
}

std::shared_ptr<ALAssetsFilter> ALAssetsGroup::assetsFilter() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_filter;
}

// Goes back to the library on each call, so one group object shows files added or removed after it
// was made.
std::vector<std::shared_ptr<const ALLibraryEntry>> ALAssetsGroup::currentEntries() const
{
    std::vector<std::shared_ptr<const ALLibraryEntry>> out;
    // A group does not keep its library alive; once the library is gone the group is simply empty.
    auto library = m_library.lock();
    if (!library)
        return out;
    // Held in a local because the group pointer below points into it, and a rescan may replace the
    // library's own copy meanwhile.
    auto state = library->currentState();
    const auto* group = state->group(m_url);
    if (!group)
        return out;
    // Taken once, so a filter set during the loop cannot give a mixed result.
    auto filter = assetsFilter();
    for (const auto& e : group->entries)
        if (filter->accepts(e->video))
            out.push_back(e);
    return out;
}

size_t ALAssetsGroup::numberOfAssets() const
{
    return currentEntries().size();
}

CGImageRef ALAssetsGroup::posterImage() const
{
    auto entries = currentEntries();
    if (entries.empty())
        return nullptr;
    return makeThumbnail(*entries.back());
}

void ALAssetsGroup::enumerateAssetsUsingBlock(ALAssetsGroupEnumerationResultsBlock block)
{
    enumerateAssetsWithOptions(0, std::move(block));
}

void ALAssetsGroup::enumerateAssetsWithOptions(unsigned options, ALAssetsGroupEnumerationResultsBlock block)
{
    auto library = m_library.lock();
    if (!library || !block)
        return;
    // Keeps the group alive until the queued block has run.
    auto group = self<ALAssetsGroup>();
    library->runLater([group, options, block] {
        // Entries and filter are read when the block runs, not when the enumeration was asked for.
        // The copied list then stays fixed, even if a callback adds or removes assets.
        auto entries = group->currentEntries();
        if (options & NSEnumerationReverse)
            std::reverse(entries.begin(), entries.end());
        bool stop = false;
        for (size_t i = 0; i < entries.size() && !stop; ++i) {
            // The index is the asset's place in the album's own order.
            size_t index = (options & NSEnumerationReverse) ? entries.size() - 1 - i : i;
            // With three entries in reverse, the callback gets the indexes 2, 1 and 0.
            block(std::make_shared<ALAsset>(entries[i]), index, &stop);
        }
        // A null asset marks the end. It is sent for an empty album and after a stop as well, so
        // callers can finish their work there.
        block(nullptr, NSNotFound, &stop);
    });
}

// --- Library ---

namespace {
std::mutex gSharedMutex;
std::shared_ptr<ALAssetsLibrary> gShared;
}

std::shared_ptr<ALAssetsLibrary> ALAssetsLibrary::shared()
{
    std::lock_guard<std::mutex> lock(gSharedMutex);
    if (!gShared) {
        gShared = create();
        std::weak_ptr<ALAssetsLibrary> weak = gShared;
        // Set once, together with the shared library; a library made through create() does not get
        // this observer. The weak pointer keeps the callback from owning the library.
        UIImageSetSavedPhotosAlbumObserver([weak](const std::string&) {
            if (auto library = weak.lock())
                library->rescan();
        });
    }
    return gShared;
}

std::shared_ptr<ALAssetsLibrary> ALAssetsLibrary::create()
{
    return std::shared_ptr<ALAssetsLibrary>(new ALAssetsLibrary());
}

// Nothing is scanned here; m_state stays empty until the first read or rescan.
ALAssetsLibrary::ALAssetsLibrary()
    : m_queue(dispatch_queue_create("photo-library"))
{
}

ALAssetsLibrary::~ALAssetsLibrary() = default;

ALAuthorizationStatus ALAssetsLibrary::authorizationStatus()
{
    std::lock_guard<std::mutex> lock(gStatusMutex);
    return gStatus;
}

void ALAssetsLibrary::setAuthorizationStatus(ALAuthorizationStatus status)
{
    std::lock_guard<std::mutex> lock(gStatusMutex);
    gStatus = status;
}

// An empty result means access is granted. Denied leaves the switch for the last return, which
// also covers a value outside the enum.
std::optional<NSError> ALAssetsLibrary::accessError()
{
    switch (authorizationStatus()) {
    case ALAuthorizationStatusAuthorized:
    case ALAuthorizationStatusNotDetermined: // the first use asks, and the answer here is yes
        return std::nullopt;
    case ALAuthorizationStatusRestricted:
        return NSError::errorWithDomain(ALAssetsLibraryErrorDomain, ALAssetsLibraryAccessGloballyDeniedError, "Global denied access");
    case ALAuthorizationStatusDenied:
        break;
    }
    return NSError::errorWithDomain(ALAssetsLibraryErrorDomain, ALAssetsLibraryAccessUserDeniedError, "User denied access");
}

std::string ALAssetsLibrary::folder() const
{
    return UIImagePickerController::photoLibraryPath();
}

// Must be called with m_mutex held. It may replace m_state without any notification, as the
// comparison is left to rescan.
std::shared_ptr<const ALLibraryState> ALAssetsLibrary::stateLocked()
{
    // A library read first, or one whose folder moved (a new sandbox), starts from a fresh scan.
    const std::string f = folder();
    if (!m_state || m_state->folder != f)
        m_state = scanFolder(f);
    return m_state;
}

std::shared_ptr<const ALLibraryState> ALAssetsLibrary::currentState()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The result can be used after the lock is released, since a finished state is not modified.
    return stateLocked();
}

void ALAssetsLibrary::runLater(std::function<void()> block)
{
    auto library = self<ALAssetsLibrary>();
    // The captured pointer keeps the library alive until the block has run, even if the caller
    // lets go of it at once.
    dispatch_async(m_queue, [library, block = std::move(block)] { block(); });
}

void ALAssetsLibrary::enumerateGroupsWithTypes(ALAssetsGroupType types, ALAssetsLibraryGroupsEnumerationResultsBlock block, ALAssetsLibraryAccessFailureBlock failure)
{
    std::weak_ptr<ALAssetsLibrary> weak = self<ALAssetsLibrary>();
    runLater([weak, types, block, failure] {
        auto library = weak.lock();
        if (!library)
            return;
        // Access is checked when the block runs, so a status changed after the request still
        // counts. On refusal only the failure block is called, without a closing null.
        if (auto error = accessError()) {
            if (failure)
                failure(*error);
            return;
        }
        if (!block)
            return;
        auto state = library->currentState();
        bool stop = false;
        for (const auto& g : state->groups) {
            if (stop)
                break;
            // The types are bits, so one call can ask for several kinds. Albums without assets are
            // passed on too.
            if (g.type & types)
                block(std::make_shared<ALAssetsGroup>(weak, g.url, g.name, g.type), &stop);
        }
        // The closing call with null comes after a stop as well.
        block(nullptr, &stop);
    });
}

void ALAssetsLibrary::assetForURL(const std::string& url, ALAssetsLibraryAssetForURLResultBlock result, ALAssetsLibraryAccessFailureBlock failure)
{
    runLater([library = self<ALAssetsLibrary>(), url, result, failure] {
        if (auto error = accessError()) {
            if (failure)
                failure(*error);
            return;
        }
        auto entry = library->currentState()->entry(url);
        // An unknown URL is no failure: the result block gets null, and the failure block is kept
        // for refused access.
        if (result)
            result(entry ? std::make_shared<ALAsset>(entry) : nullptr);
    });
}

void ALAssetsLibrary::groupForURL(const std::string& url, std::function<void(const std::shared_ptr<ALAssetsGroup>&)> result, ALAssetsLibraryAccessFailureBlock failure)
{
    std::weak_ptr<ALAssetsLibrary> weak = self<ALAssetsLibrary>();
    runLater([library = self<ALAssetsLibrary>(), weak, url, result, failure] {
        if (auto error = accessError()) {
            if (failure)
                failure(*error);
            return;
        }
        // Keeps the snapshot alive while g points into it.
        auto state = library->currentState();
        const auto* g = state->group(url);
        if (result)
            result(g ? std::make_shared<ALAssetsGroup>(weak, g->url, g->name, g->type) : nullptr);
    });
}

// Returns true when a change was found and notices were queued.
bool ALAssetsLibrary::rescan()
{
    std::shared_ptr<const ALLibraryState> before, after;
    {
        // The lock covers the scan as well as the swap, so a slower scan cannot overwrite a newer
        // one. It is recursive because addAsset, removeAsset and addAlbum already hold it when
        // they call here.
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        before = m_state;
        after = scanFolder(folder(), before);
        m_state = after;
    }
    if (!before)
        return false; // nothing was listed yet, so nothing changed for anyone
    return announce(before, after);
}

bool ALAssetsLibrary::announce(const std::shared_ptr<const ALLibraryState>& before, const std::shared_ptr<const ALLibraryState>& after)
{
    std::vector<NSNotification> notices;
    auto sender = self<NSObject>();
    // A missing folder is an empty camera roll, so its appearing is an ordinary change.
    if (before->folder != after->folder || (before->folderExists && !after->folderExists)) {
        // No info means that anything may have changed. Comparing two folders would mislead, as
        // equal relative paths give equal URLs for different files.
        notices.push_back(NSNotification { ALAssetsLibraryChangedNotification, sender, nullptr });
    } else {
        Json updatedAssets = Json::array(), updatedGroups = Json::array(), inserted = Json::array(), deleted = Json::array();
        // New camera-roll files are kept apart from all other asset changes, as only they can lead
        // to the second notice below.
        std::vector<std::string> addedToRoll;
        size_t otherAssetChanges = 0;
        for (const auto& g : after->groups) {
            const auto* old = before->group(g.url);
            if (!old) {
                // A new album is reported as inserted, not as updated, and all its files count as
                // updated assets.
                inserted.push_back(g.url);
                for (const auto& e : g.entries)
                    updatedAssets.push_back(e->url);
                continue;
            }
            // Matching by URL and comparing versions shows an edited file as the same asset with
            // new contents.
            std::map<std::string, std::string> oldVersions, newVersions;
            for (const auto& e : old->entries)
                oldVersions[e->url] = e->version();
            for (const auto& e : g.entries)
                newVersions[e->url] = e->version();
            bool changed = false;
            for (const auto& e : g.entries) {
                auto it = oldVersions.find(e->url);
                if (it == oldVersions.end() || it->second != e->version()) {
                    updatedAssets.push_back(e->url);
                    changed = true;
                    // An edited camera-roll photo is not a new one and falls to the other count.
                    if (it == oldVersions.end() && g.type == ALAssetsGroupSavedPhotos)
                        addedToRoll.push_back(e->url);
                    else
                        ++otherAssetChanges;
                }
            }
            // Entries that are gone from the new scan count as updated assets too.
            for (const auto& e : old->entries) {
                if (!newVersions.count(e->url)) {
                    updatedAssets.push_back(e->url);
                    changed = true;
                    ++otherAssetChanges;
                }
            }
            if (changed)
                updatedGroups.push_back(g.url);
        }
        for (const auto& g : before->groups)
            if (!after->group(g.url))
                deleted.push_back(g.url);
        if (updatedAssets.empty() && updatedGroups.empty() && inserted.empty() && deleted.empty())
            return false;
        auto info = [&](const Json& assets, const Json& groups, const Json& ins, const Json& del) {
            Json o = Json::object();
            o[ALAssetLibraryUpdatedAssetsKey] = assets;
            o[ALAssetLibraryUpdatedAssetGroupsKey] = groups;
            o[ALAssetLibraryInsertedAssetGroupsKey] = ins;
            o[ALAssetLibraryDeletedAssetGroupsKey] = del;
            return o;
        };
        notices.push_back(NSNotification { ALAssetsLibraryChangedNotification, sender, info(updatedAssets, updatedGroups, inserted, deleted) });
        // One new camera-roll photo and nothing else: a second notice names only it, so a screen
        // showing the camera roll can pick out the photo just taken.
        if (addedToRoll.size() == 1 && otherAssetChanges == 0 && inserted.empty() && deleted.empty() && updatedGroups.size() == 1)
            notices.push_back(NSNotification { ALAssetsLibraryChangedNotification, sender, info(Json::array({ addedToRoll.front() }), Json::array(), Json::array(), Json::array()) });
    }
    for (auto& n : notices)
        dispatch_async(dispatch_get_main_queue(), [n] { NSNotificationCenter::defaultCenter()->postNotification(n); });
    return true;
}

std::optional<std::string> ALAssetsLibrary::addAsset(std::string_view data, const std::string& fileName, const std::string& album)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Makes sure a state exists before the file is written. Without it the rescan below would have
    // nothing to compare with and would announce nothing.
    stateLocked();
    const std::string base = fs::path(fileName).filename().string();
    // A name with a folder part is refused: for "a/b.jpg" the base is "b.jpg" and differs. An
    // album name with a slash would lie deeper than a scan looks.
    if (isIgnoredName(base) || base != fileName || (!album.empty() && (isIgnoredName(album) || album.find('/') != std::string::npos || album == "..")))
        return std::nullopt;
    // Uses the same head and tail sizes as the longest read in readEntry, so the check here agrees
    // with what the scan will accept.
    ALPictureFacts facts = ALReadPictureFacts(data.substr(0, 1024 * 1024), data.substr(data.size() - std::min<size_t>(4096, data.size())), data.size());
    const bool picture = facts.type != CGImageFileType::Unknown && facts.width && facts.height && facts.complete;
    if (!picture && !(isVideoName(base) && !data.empty()))
        return std::nullopt;
    std::error_code ec;
    fs::path dir = fs::path(folder());
    if (!album.empty())
        dir /= album;
    // The error is not looked at here; if the folder could not be made, the write below fails.
    fs::create_directories(dir, ec);
    // Another free name when this one is taken, as a camera would count on.
    fs::path target = dir / base;
    const std::string stem = fs::path(base).stem().string(), ext = fs::path(base).extension().string();
    // With IMG.JPG taken, IMG-2.JPG is tried next, then IMG-3.JPG.
    for (int n = 2; fs::exists(target, ec) && n < 100000; ++n)
        target = dir / (stem + "-" + std::to_string(n) + ext);
    // The loop can also end because it ran out of numbers, so the name is tested once more to
    // avoid overwriting a file.
    if (fs::exists(target, ec) || !NSData::writeToFile(data, target.string()))
        return std::nullopt;
    rescan();
    // The URL is taken from the scanned entry with the same path. Reaching the end without one
    // means the file was written but the scan did not list it.
    for (const auto& g : m_state->groups)
        for (const auto& e : g.entries)
            if (e->path == target.string())
                return e->url;
    return std::nullopt;
}

bool ALAssetsLibrary::removeAsset(const std::string& url)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto entry = stateLocked()->entry(url);
    if (!entry)
        return false;
    std::error_code ec;
    // Deletes the file itself. The result is false both on an error and when the file was already
    // gone, and then no rescan follows.
    if (!fs::remove(entry->path, ec))
        return false;
    rescan();
    return true;
}

std::optional<std::string> ALAssetsLibrary::addAlbum(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // As in addAsset, gives the rescan something to compare with, so the new album is announced.
    stateLocked();
    // A zero byte would cut the path short in the system calls and create a folder of another
    // name.
    if (isIgnoredName(name) || name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
        return std::nullopt;
    std::error_code ec;
    fs::path dir = fs::path(folder()) / name;
    // create_directories returns false for a folder that already exists, so that case is tested
    // first and counts as success.
    if (!fs::is_directory(dir, ec) && !fs::create_directories(dir, ec))
        return std::nullopt;
    rescan();
    // Made by the same function the scan uses, so it equals the URL of the listed group.
    return groupURLFor(name);
}
