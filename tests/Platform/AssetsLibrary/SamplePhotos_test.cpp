// The drawn sample photos: real files copied into an empty library and read back through it.
#include <AssetsLibrary/ALAssetsLibrary.h>
#include <AssetsLibrary/ALSamplePhotos.h>

#include <CoreGraphics/CGImage.h>
#include <Foundation/Dispatch.h>
#include <Foundation/NSData.h>
#include <UIKit/UIImagePickerController.h>

#include "support/FolioTest.h"

#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

// The fixture only names the two folders and creates neither here, so each test decides what the
// source holds and whether the library starts out missing or merely empty.
class SamplePhotosTest : public FolioTest {
protected:
    void SetUp() override
    {
        // The base SetUp has to run first, because the paths below are built from its tempDir and
        // homeDir.
        FolioTest::SetUp();
        // Both settings are made through static calls and belong to no library object, so they are
        // put in a known state before each test.
        UIImagePickerController::setPhotoLibraryPath({});
        ALAssetsLibrary::setAuthorizationStatus(ALAuthorizationStatusAuthorized);
        source = tempDir / "samples";
        library = homeDir / "Media" / "DCIM";
    }
    void TearDown() override
    {
        // Blocks that are still queued may refer to files or objects of this test, so the workers
        // are drained before the base fixture is taken down.
        dispatch_wait_idle_workers();
        FolioTest::TearDown();
    }
    fs::path source, library;
};

TEST_F(SamplePhotosTest, CopiedIntoAnEmptyLibraryTheyListWithTheirSizes)
{
    auto photos = ALMakeSamplePhotos();
    ASSERT_GE(photos.size(), 10u);
    ASSERT_TRUE(ALWriteSamplePhotos(photos, source.string()));
    // The result is checked for presence before it is dereferenced: a refused copy gives no value
    // at all, which is different from a count of zero.
    auto copied = ALCopyPhotosIntoEmptyLibrary(source.string(), library.string());
    ASSERT_TRUE(copied);
    EXPECT_EQ(*copied, photos.size());

    auto lib = ALAssetsLibrary::create();
    std::vector<std::shared_ptr<ALAssetsGroup>> groups;
    // The block fills a local vector by reference. The platform marks the end of an enumeration
    // with a null group, so null is skipped and not counted.
    lib->enumerateGroupsWithTypes(ALAssetsGroupAll, [&](const std::shared_ptr<ALAssetsGroup>& g, bool*) {
        if (g)
            groups.push_back(g);
    }, {});
    // Enumeration may deliver its groups on a worker. Without this wait the vector could be read
    // while it is still being filled.
    dispatch_wait_idle_workers();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[1]->name(), "旅行");
    // The named album holds three photos and the first group all the others, so with ten photos
    // the split would be seven and three.
    EXPECT_EQ(groups[0]->numberOfAssets() + groups[1]->numberOfAssets(), photos.size());
    EXPECT_EQ(groups[1]->numberOfAssets(), 3u);

    // Keyed by file name across both groups: two assets with the same name would overwrite each
    // other, and the size check below would then fall short.
    std::map<std::string, std::shared_ptr<ALAsset>> byName;
    for (const auto& g : groups) {
        g->enumerateAssetsUsingBlock([&](const std::shared_ptr<ALAsset>& a, size_t, bool*) {
            if (a)
                byName[a->defaultRepresentation()->filename()] = a;
        });
    }
    dispatch_wait_idle_workers();
    ASSERT_EQ(byName.size(), photos.size());

    // Stored size, orientation and upright full-screen size of the kinds the library must handle.
    struct Case { const char* name; double w, h; UIImageOrientation orientation; size_t screenW, screenH; } cases[] = {
        { "IMG_0001.JPG", 2048, 1536, UIImageOrientationUp, 1000, 750 },
        { "IMG_0002.JPG", 1536, 2048, UIImageOrientationUp, 750, 1000 },
        { "IMG_0003.JPG", 1600, 1600, UIImageOrientationUp, 750, 750 },
        { "IMG_0004.JPG", 6000, 1200, UIImageOrientationUp, 1334, 267 },
        { "IMG_0005.JPG", 4032, 3024, UIImageOrientationUp, 1000, 750 },
        { "IMG_0006.PNG", 750, 1334, UIImageOrientationUp, 750, 1334 },
        { "IMG_0007.JPG", 2048, 1536, UIImageOrientationRight, 750, 1000 },
    };
    // The expected screen sizes fit a 750 by 1334 box turned to suit the photo. 6000 x 1200 is
    // limited by its width, and 1334 * 1200 / 6000 = 266.8 gives 267. IMG_0007 is stored 2048 x
    // 1536 but is upright as 1536 x 2048, hence 750 x 1000, while dimensions() still reports the
    // stored size.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto rep = byName.at(c.name)->defaultRepresentation();
        EXPECT_EQ(rep->dimensions(), CGSizeMake(c.w, c.h));
        EXPECT_EQ(rep->orientation(), c.orientation);
        auto full = rep->fullScreenImage();
        ASSERT_TRUE(full);
        EXPECT_EQ(full->width(), c.screenW);
        EXPECT_EQ(full->height(), c.screenH);
    }
    // The type is detected from the bytes of the copied file, so the copy must still be a PNG and
    // not merely carry the extension.
    EXPECT_EQ(CGImageDetectType(*NSData::dataWithContentsOfFile((library / "IMG_0006.PNG").string())), CGImageFileType::PNG);

    // The sideways photo shows its arrow pointing up once turned: dark arrow in the upper middle,
    // light sky in the upper corners, and the dark caption band at the bottom.
    auto up = byName.at("IMG_0007.JPG")->defaultRepresentation()->fullScreenImage();
    // Plain average of red, green and blue from a 0xAARRGGBB pixel, with alpha ignored: 0xFFFF8000
    // gives (255 + 128 + 0) / 3 = 127.
    auto luminance = [&](size_t x, size_t y) {
        uint32_t p = up->pixelAt(x, y);
        return (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
    };
    // The image is 750 x 1000 here, so x = 375 is the middle, and 60 and 690 lie equally far from
    // the two sides.
    EXPECT_LT(luminance(375, 250), 90u);   // the arrow's head
    EXPECT_GT(luminance(60, 250), 150u);   // sky beside it
    EXPECT_GT(luminance(690, 250), 150u);
    EXPECT_LT(luminance(375, 640), 90u);   // the arrow's shaft
    EXPECT_GT(luminance(120, 640), 150u);
}

TEST_F(SamplePhotosTest, CopyingOnlyFillsAnEmptyLibrary)
{
    // The tree goes two folders deep, to show that the copy takes the top level and one level of
    // albums but nothing below that.
    fs::create_directories(source / "Album" / "nested");
    ASSERT_TRUE(NSData::writeToFile("a", (source / "a.jpg").string()));
    ASSERT_TRUE(NSData::writeToFile("b", (source / "Album" / "b.jpg").string()));
    ASSERT_TRUE(NSData::writeToFile("n", (source / "Album" / "nested" / "deep.jpg").string()));
    ASSERT_TRUE(NSData::writeToFile("h", (source / ".hidden.jpg").string()));
    fs::create_symlink("/etc/hostname", source / "link.jpg");

    // An empty folder counts as empty.
    fs::create_directories(library);
    auto copied = ALCopyPhotosIntoEmptyLibrary(source.string(), library.string());
    ASSERT_TRUE(copied);
    // Only a.jpg and Album/b.jpg count. The files hold single letters, so the copy does not depend
    // on their decoding as images.
    EXPECT_EQ(*copied, 2u);
    EXPECT_TRUE(fs::exists(library / "a.jpg"));
    EXPECT_TRUE(fs::exists(library / "Album" / "b.jpg"));
    EXPECT_FALSE(fs::exists(library / "Album" / "nested"));
    EXPECT_FALSE(fs::exists(library / ".hidden.jpg"));
    EXPECT_FALSE(fs::exists(library / "link.jpg"));

    // A library with a photo in it is left as it is.
    ASSERT_TRUE(NSData::writeToFile("c", (source / "c.jpg").string()));
    // The source has gained c.jpg since the first copy, so a merge would show up as a new file.
    // The refusal must come back as no value and leave the library without it.
    EXPECT_FALSE(ALCopyPhotosIntoEmptyLibrary(source.string(), library.string()));
    EXPECT_FALSE(fs::exists(library / "c.jpg"));
    // Nothing has been put in the target this time, so it is the missing source that makes the
    // copy give no value.
    EXPECT_FALSE(ALCopyPhotosIntoEmptyLibrary((tempDir / "missing").string(), (tempDir / "other").string()));
}

} // namespace
