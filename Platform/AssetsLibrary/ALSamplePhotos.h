#pragma once
// Sample photos for a fresh photo library: drawn scenes, each captioned with its size (portrait,
// landscape, square, a 6000 x 1200 panorama, a 12-megapixel photo, a PNG screenshot, one stored
// sideways with EXIF orientation 6, and three in the album "旅行"). The build writes them into a
// folder with make_sample_photos; a host copies such a folder into an empty library.
#include <CoreGraphics/CGImage.h>

#include <optional>
#include <string>
#include <vector>

struct ALSamplePhoto {
    std::string fileName;
    std::string album;   // empty: the camera roll
    std::string data;    // the file's bytes (JPEG or PNG)
};

// Every sample photo, drawn now (deterministic: the same bytes each time).
std::vector<ALSamplePhoto> ALMakeSamplePhotos();

// What the camera's lens sees on hosts that install no other source: an upright drawn scene of
// 1200 x 1600 pixels captioned "Camera".
CGImageRef ALMakeCameraFrame();

// Writes the photos into `folder` (albums as sub-folders), each file in its turn so the camera
// roll's order is the list's. False when a file cannot be written.
bool ALWriteSamplePhotos(const std::vector<ALSamplePhoto>& photos, const std::string& folder);

// Copies the photo files of `sourceFolder` (its files, and the files of its sub-folders as albums)
// into the photo library folder `libraryFolder`, only when that library holds no files yet. Hidden
// names and links are skipped and nothing is written outside `libraryFolder`. The number of files
// copied, or nullopt when the library was not empty, the source is no folder, or a copy failed.
std::optional<size_t> ALCopyPhotosIntoEmptyLibrary(const std::string& sourceFolder, const std::string& libraryFolder);
