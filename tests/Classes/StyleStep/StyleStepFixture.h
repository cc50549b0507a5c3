#pragma once
// The app on the headless host against the local stand-in, with a photo library of real pictures:
// JPEG files of chosen sizes written into the sandbox's photo folder, or the build's sample photos.
#include "Classes/AppShell/AppFixture.h"

#include <AssetsLibrary/ALAssetsLibrary.h>
#include <AssetsLibrary/ALSamplePhotos.h>
#include <CoreGraphics/CGImage.h>
#include <Edit/Controller/RZChooseThemeController.h>
#include <Foundation/Dispatch.h>
#include <Foundation/NSData.h>
#include <Foundation/NSOperationQueue.h>
#include <Main/Controller/RZQuickCreatePicker.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIFont.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UIImagePickerController.h>
#include <UIKit/UILabel.h>

#include <Themes.h>

#include <filesystem>
#include <set>

class StyleStepFixture : public AppFixture {
protected:
    // A real photo: w x h pixels of bands in three colours, as a JPEG.
    static std::string photoBytes(size_t w, size_t h, uint32_t seed = 0)
    {
        auto image = CGImage::create(w, h, true);
        const uint32_t colours[] = { 0xFFE04040, 0xFF40A0E0, 0xFFF0C030 };
        for (size_t y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(image->mutableData() + y * image->bytesPerRow());
            const uint32_t c = colours[(y * 3 / std::max<size_t>(h, 1) + seed) % 3];
            for (size_t x = 0; x < w; ++x)
                row[x] = c;
        }
        return CGImageEncodeJPEG(image, 0.9);
    }
    // Writes a photo into the camera roll; the asset, read back through the library.
    std::shared_ptr<ALAsset> addPhoto(size_t w, size_t h, const std::string& name, uint32_t seed = 0)
    {
        auto library = ALAssetsLibrary::shared();
        auto url = library->addAsset(photoBytes(w, h, seed), name);
        EXPECT_TRUE(url) << name;
        return url ? asset(*url) : nullptr;
    }
    std::shared_ptr<ALAsset> asset(const std::string& url)
    {
        // The library answers on its own queue: the answer is brought to the main loop.
        std::shared_ptr<ALAsset> found;
        bool answered = false;
        auto take = [&](std::shared_ptr<ALAsset> a) {
            dispatch_async(dispatch_get_main_queue(), [&found, &answered, a] {
                found = a;
                answered = true;
            });
        };
        ALAssetsLibrary::shared()->assetForURL(url, [take](const std::shared_ptr<ALAsset>& a) { take(a); }, [take](const NSError&) { take(nullptr); });
        EXPECT_TRUE(runUntil([&] { return answered; }, 5));
        return found;
    }
    // The build's sample photos copied into the (empty) library, as folio does at start-up.
    size_t fillLibraryWithSamplePhotos()
    {
        auto copied = ALCopyPhotosIntoEmptyLibrary(FOLIO_SAMPLE_PHOTOS_DIR, UIImagePickerController::photoLibraryPath());
        EXPECT_TRUE(copied);
        ALAssetsLibrary::shared()->rescan();
        return copied.value_or(0);
    }

    // Ticks these photos in the picker's grid, as a finger does, once the grid shows them (earlier
    // ticks are taken off first), then presses "开始制作"; the style step that was pushed, or nullptr.
    std::shared_ptr<RZChooseThemeController> pickInGrid(const std::shared_ptr<RZQuickCreatePicker>& picker, const std::vector<std::shared_ptr<ALAsset>>& assets)
    {
        EXPECT_TRUE(runUntil(
            [&] {
                for (const auto& a : assets)
                    if (!a || picker->itemForURL(a->url()) == 0)
                        return false;
                return true;
            },
            10))
            << "the grid shows the photos";
        // The library's last answers land first (a photo added alone is ticked as one just taken).
        runUntil([] { return false; }, 0.2);
        while (!picker->selectedItems().empty())
            picker->tapItem(picker->selectedItems().front().item() + 1);
        for (const auto& a : assets)
            if (a)
                picker->tapItem(picker->itemForURL(a->url()));
        auto before = picker->styleStep();
        if (!picker->makeButton()->isEnabled())
            return nullptr;
        // The button's action itself: a host tap would also run the main queue, and the tests look
        // at the step before its queued conversions run.
        picker->btnAction(104);
        auto step = picker->styleStep();
        return step == before ? nullptr : step;
    }

    // Lets the main queue's conversions and the wheel's showing run (the clock moves a little).
    void letConversionsRun()
    {
        for (int i = 0; i < 20; ++i)
            advance(0.05);
    }

    // The step's files in the caches folder (GUID names, no extension).
    static std::set<std::string> cachedPhotoFiles()
    {
        std::set<std::string> out;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(Sandbox::cachesDirectory(), ec))
            if (e.is_regular_file() && e.path().filename().string().size() == 36 && e.path().extension().empty())
                out.insert(e.path().string());
        return out;
    }
    static bool isJPEG(const std::string& path)
    {
        auto bytes = NSData::dataWithContentsOfFile(path);
        return bytes && bytes->size() > 3 && uint8_t((*bytes)[0]) == 0xFF && uint8_t((*bytes)[1]) == 0xD8 && uint8_t((*bytes)[2]) == 0xFF;
    }
    static CGSize pixelSize(const std::string& path)
    {
        auto bytes = NSData::dataWithContentsOfFile(path);
        auto image = bytes ? CGImageCreateWithData(*bytes) : nullptr;
        return image ? CGSizeMake(CGFloat(CGImageGetWidth(image)), CGFloat(CGImageGetHeight(image))) : CGSizeZero;
    }
};

// A picker delegate that records the answers and takes them (or not).
class RecordingPickerDelegate : public NSObject, public PicaAssetsPickerControllerDelegate {
public:
    static std::shared_ptr<RecordingPickerDelegate> create() { return makeObject<RecordingPickerDelegate>(); }
    struct Answer {
        std::vector<std::string> paths;
        bool guidsGiven = false;
        int64_t theme = 0;
        Json options;
    };
    std::vector<Answer> answers;
    bool takes = true;
    bool PicaAssetsPickerController(const std::shared_ptr<UIViewController>&, const std::vector<std::string>& paths,
        const std::optional<std::vector<std::string>>& guids, int64_t theme, const Json& options) override
    {
        answers.push_back({ paths, guids.has_value(), theme, options });
        return takes;
    }

protected:
    RecordingPickerDelegate() = default;
};
