#pragma once
// The photo library: the pictures and videos in the photo library folder
// (UIImagePickerController::photoLibraryPath(), <home>/Media/DCIM by default, the folder saved
// pictures go to). Files at the folder's root make the camera roll (the saved-photos album); each
// sub-folder is an album named after it. JPEG, PNG and GIF files are photos, recognised by their
// content whatever their name; .mov and .mp4 files are videos and are never decoded. Anything else,
// and a picture file that is empty, damaged or cut short, is no asset (logged once per file).
//
// An album's own order is oldest first: modification time, then file name. URLs are derived from
// the file's place in the folder, so they stay the same across scans and runs.
//
// Enumerations and look-ups answer later, on the library's own queue (never inside the call, and
// not on the main thread); a denied authorisation fails every enumeration. Changes made through the
// library, and the ones rescan() finds in the folder, are announced on the main queue with
// ALAssetsLibraryChangedNotification (sender: the library) whose user info holds the four keys below,
// each a list of URL texts; a wholesale change (the folder itself vanished or moved) posts
// the notice without user info.
#include <CoreGraphics/CGGeometry.h>
#include <CoreGraphics/CGImage.h>
#include <Foundation/Dispatch.h>
#include <Foundation/Json.h>
#include <Foundation/NSNotificationCenter.h>
#include <Foundation/NSObject.h>
#include <Foundation/NSError.h>
#include <UIKit/UIImage.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ALAsset;
class ALAssetsGroup;
class ALAssetsLibrary;
struct ALLibraryEntry;
struct ALLibraryState;

using ALAssetsGroupType = uint32_t;
inline constexpr ALAssetsGroupType ALAssetsGroupLibrary = 1u << 0;
inline constexpr ALAssetsGroupType ALAssetsGroupAlbum = 1u << 1;
inline constexpr ALAssetsGroupType ALAssetsGroupEvent = 1u << 2;
inline constexpr ALAssetsGroupType ALAssetsGroupFaces = 1u << 3;
inline constexpr ALAssetsGroupType ALAssetsGroupSavedPhotos = 1u << 4;
inline constexpr ALAssetsGroupType ALAssetsGroupPhotoStream = 1u << 5;
inline constexpr ALAssetsGroupType ALAssetsGroupAll = 0xFFFFFFFFu;

enum ALAuthorizationStatus {
    ALAuthorizationStatusNotDetermined = 0,
    ALAuthorizationStatusRestricted = 1,
    ALAuthorizationStatusDenied = 2,
    ALAuthorizationStatusAuthorized = 3,
};

// The asset orientations are the picture orientations.
using ALAssetOrientation = UIImageOrientation;

enum NSEnumerationOptions : unsigned {
    NSEnumerationConcurrent = 1u << 0,
    NSEnumerationReverse = 1u << 1,
};

extern const std::string ALAssetsLibraryErrorDomain;
enum ALAssetsLibraryErrorCode : int64_t {
    ALAssetsLibraryUnknownError = -1,
    ALAssetsLibraryWriteFailedError = -3300,
    ALAssetsLibraryWriteInvalidDataError = -3302,
    ALAssetsLibraryDataUnavailableError = -3310,
    ALAssetsLibraryAccessUserDeniedError = -3311,
    ALAssetsLibraryAccessGloballyDeniedError = -3312,
};

extern const NSNotificationName ALAssetsLibraryChangedNotification;
extern const std::string ALAssetLibraryUpdatedAssetsKey;
extern const std::string ALAssetLibraryUpdatedAssetGroupsKey;
extern const std::string ALAssetLibraryInsertedAssetGroupsKey;
extern const std::string ALAssetLibraryDeletedAssetGroupsKey;

extern const std::string ALAssetsGroupPropertyName;       // text
extern const std::string ALAssetsGroupPropertyType;       // number (ALAssetsGroupType)
extern const std::string ALAssetsGroupPropertyPersistentID; // text
extern const std::string ALAssetsGroupPropertyURL;        // text
extern const std::string ALAssetPropertyType;             // ALAssetTypePhoto or ALAssetTypeVideo
extern const std::string ALAssetPropertyAssetURL;         // text
extern const std::string ALAssetPropertyOrientation;      // number (ALAssetOrientation)
extern const std::string ALAssetPropertyDate;             // number: seconds since 1970
extern const std::string ALAssetTypePhoto;
extern const std::string ALAssetTypeVideo;
extern const std::string ALAssetTypeUnknown;

// The side of an asset's square thumbnail, in pixels (smaller only for a smaller picture).
inline constexpr size_t ALAssetThumbnailPixelSize = 240;
// Pictures holding more pixels than this are never decoded whole.
inline constexpr size_t ALAssetMaxDecodedPixels = 50u * 1000u * 1000u;

class ALAssetsFilter : public NSObject {
public:
    enum class Kind { All, Photos, Videos };
    static std::shared_ptr<ALAssetsFilter> allPhotos();
    static std::shared_ptr<ALAssetsFilter> allVideos();
    static std::shared_ptr<ALAssetsFilter> allAssets();
    Kind kind() const { return m_kind; }
    bool accepts(bool isVideo) const;

    explicit ALAssetsFilter(Kind kind) : m_kind(kind) { }

private:
    Kind m_kind;
};

// One file's rendition. The pictures are made on demand from the file (synchronously: call them off
// the main thread for large files); nullptr when the file is gone, damaged or a video.
class ALAssetRepresentation : public NSObject {
public:
    explicit ALAssetRepresentation(std::shared_ptr<const ALLibraryEntry> entry) : m_entry(std::move(entry)) { }

    std::string url() const;
    std::string filename() const;
    // The file's size in bytes.
    long long size() const;
    // The stored pixel size (before the orientation is applied); zero for a video.
    CGSize dimensions() const;
    // The stored picture's orientation (from a JPEG's EXIF orientation).
    ALAssetOrientation orientation() const;
    CGFloat scale() const { return 1; }
    // The stored pixels, not turned: draw with orientation() to see the picture upright. nullptr
    // above ALAssetMaxDecodedPixels.
    CGImageRef fullResolutionImage() const;
    // The screen-sized rendition for display: upright, fitted inside the main screen's pixel size
    // (turned landscape for a landscape picture), never enlarged. Decoded at a reduced size.
    CGImageRef fullScreenImage() const;
    // The file's bytes (nullopt when it cannot be read).
    std::optional<std::string> data() const;

private:
    std::shared_ptr<const ALLibraryEntry> m_entry;
};

class ALAsset : public NSObject {
public:
    explicit ALAsset(std::shared_ptr<const ALLibraryEntry> entry) : m_entry(std::move(entry)) { }

    // ALAssetPropertyType, ALAssetPropertyAssetURL, ALAssetPropertyOrientation, ALAssetPropertyDate;
    // null for any other name.
    Json valueForProperty(const std::string& property) const;
    std::string url() const;
    bool isVideo() const;
    std::shared_ptr<ALAssetRepresentation> defaultRepresentation() const;
    // The square thumbnail (the picture's middle, upright), cached; a plain dark square for a video;
    // nullptr when the file cannot be decoded.
    CGImageRef thumbnail() const;
    // The whole picture, upright, its longer side at most ALAssetThumbnailPixelSize.
    CGImageRef aspectRatioThumbnail() const;

private:
    std::shared_ptr<const ALLibraryEntry> m_entry;
};

using ALAssetsGroupEnumerationResultsBlock = std::function<void(const std::shared_ptr<ALAsset>& result, size_t index, bool* stop)>;

// An album. It reads the library's latest scan, so a rescan shows in it at once.
class ALAssetsGroup : public NSObject {
public:
    ALAssetsGroup(std::weak_ptr<ALAssetsLibrary> library, std::string url, std::string name, ALAssetsGroupType type);

    // ALAssetsGroupPropertyName, ALAssetsGroupPropertyType, ALAssetsGroupPropertyPersistentID,
    // ALAssetsGroupPropertyURL; null for any other name.
    Json valueForProperty(const std::string& property) const;
    const std::string& name() const { return m_name; }
    const std::string& url() const { return m_url; }
    ALAssetsGroupType type() const { return m_type; }

    void setAssetsFilter(const std::shared_ptr<ALAssetsFilter>& filter);
    std::shared_ptr<ALAssetsFilter> assetsFilter() const;
    // Assets passing the filter, now.
    size_t numberOfAssets() const;
    // The thumbnail of the album's latest asset passing the filter; nullptr when it has none.
    CGImageRef posterImage() const;

    // Each asset passing the filter, in the album's own order (reversed with NSEnumerationReverse),
    // then once with nullptr and NSNotFound. Runs later on the library's queue.
    void enumerateAssetsUsingBlock(ALAssetsGroupEnumerationResultsBlock block);
    void enumerateAssetsWithOptions(unsigned options, ALAssetsGroupEnumerationResultsBlock block);

private:
    std::vector<std::shared_ptr<const ALLibraryEntry>> currentEntries() const;
    std::weak_ptr<ALAssetsLibrary> m_library;
    std::string m_url, m_name;
    ALAssetsGroupType m_type;
    mutable std::mutex m_mutex;
    std::shared_ptr<ALAssetsFilter> m_filter;
};

using ALAssetsLibraryGroupsEnumerationResultsBlock = std::function<void(const std::shared_ptr<ALAssetsGroup>& group, bool* stop)>;
using ALAssetsLibraryAccessFailureBlock = std::function<void(const NSError& error)>;
using ALAssetsLibraryAssetForURLResultBlock = std::function<void(const std::shared_ptr<ALAsset>& asset)>;

class ALAssetsLibrary : public NSObject {
public:
    // The process's library (made on first use). It also learns of pictures saved with
    // UIImageWriteToSavedPhotosAlbum and announces them.
    static std::shared_ptr<ALAssetsLibrary> shared();
    static std::shared_ptr<ALAssetsLibrary> create();
    ~ALAssetsLibrary() override;

    // Authorisation of the app to read the library; hosts and tests set it (authorised by default).
    static ALAuthorizationStatus authorizationStatus();
    static void setAuthorizationStatus(ALAuthorizationStatus status);

    // Each album whose type is in `types` (the camera roll first, then the albums by name), then
    // once with nullptr. Without authorisation only `failure` runs, with
    // ALAssetsLibraryAccessUserDeniedError (or ...GloballyDeniedError when restricted).
    void enumerateGroupsWithTypes(ALAssetsGroupType types, ALAssetsLibraryGroupsEnumerationResultsBlock block, ALAssetsLibraryAccessFailureBlock failure);
    // The asset with this URL, or nullptr when there is none.
    void assetForURL(const std::string& url, ALAssetsLibraryAssetForURLResultBlock result, ALAssetsLibraryAccessFailureBlock failure);
    void groupForURL(const std::string& url, std::function<void(const std::shared_ptr<ALAssetsGroup>&)> result, ALAssetsLibraryAccessFailureBlock failure);

    // --- Changes, for hosts and tests (each posts its notices later on the main queue) ---
    // Writes `data` (a photo or a video by its content/name) into the camera roll or the named album
    // (made when missing) under `fileName` (another free name when taken); the new asset's URL, or
    // nullopt when it is no asset or the file cannot be written.
    std::optional<std::string> addAsset(std::string_view data, const std::string& fileName, const std::string& album = {});
    // Deletes the asset's file; false when there is no such asset.
    bool removeAsset(const std::string& url);
    // Makes an album folder; its URL, or nullopt for a bad name or a failed write.
    std::optional<std::string> addAlbum(const std::string& name);
    // Reads the folder again and announces what changed since the last scan. True when something did.
    bool rescan();

    // The folder this library reads.
    std::string folder() const;

    // Internal, for groups and assets.
    std::shared_ptr<const ALLibraryState> currentState();
    void runLater(std::function<void()> block);

protected:
    ALAssetsLibrary();

private:
    std::shared_ptr<const ALLibraryState> stateLocked();
    bool announce(const std::shared_ptr<const ALLibraryState>& before, const std::shared_ptr<const ALLibraryState>& after);
    static std::optional<NSError> accessError();

    std::recursive_mutex m_mutex;
    std::shared_ptr<const ALLibraryState> m_state;
    dispatch_queue_t m_queue;
};

// Reads a picture file's header: its type, stored size and EXIF orientation, and whether it is whole
// (not cut short). For the library's scans; exposed for tests.
struct ALPictureFacts {
    CGImageFileType type = CGImageFileType::Unknown;
    size_t width = 0, height = 0;
    int exifOrientation = 1;
    bool complete = false;
};
ALPictureFacts ALReadPictureFacts(std::string_view head, std::string_view tail, size_t fileSize);
