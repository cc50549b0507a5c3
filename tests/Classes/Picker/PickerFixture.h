#pragma once
// The photo picker on the headless host, presented in the app's navigation controller from a plain
// root screen, over a photo library of real JPEG files written into the test sandbox's photo folder.
#include "support/FolioTest.h"

#include <AssetsLibrary/ALAssetsLibrary.h>
#include <CoreGraphics/CGImage.h>
#include <Edit/MutableImagePicker/PicaAssetsPickerController.h>
#include <Edit/MutableImagePicker/PicaAssetsViewCell.h>
#include <Edit/MutableImagePicker/PicaGroupPickerView.h>
#include <Edit/MutableImagePicker/RZCameraCell.h>
#include <Foundation/Dispatch.h>
#include <Foundation/NSData.h>
#include <Foundation/NSNotificationCenter.h>
#include <Foundation/Sandbox.h>
#include <HUD/HUDView.h>
#include <Host/HeadlessHost.h>
#include <Main/Controller/RZNavigationController.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIImagePickerController.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>

#include <chrono>
#include <filesystem>
#include <set>

// Records what the picker tells its delegate.
class PickerRecorder : public NSObject, public PicaAssetsPickerControllerDelegate {
public:
    static std::shared_ptr<PickerRecorder> create() { return makeObject<PickerRecorder>(); }
    struct Finish {
        std::vector<std::string> urls, guids, paths;
        int64_t type = -1, index = -1;
        bool pickerStillPresented = false;
    };
    std::vector<Finish> finishes;
    int cancels = 0;
    bool cancelWhilePresented = false;
    void PicaAssetsPickerControllerDidFinishWithAssets(const std::shared_ptr<Picker>& picker,
        const std::vector<std::shared_ptr<ALAsset>>& assets, const std::vector<std::string>& guids, const std::vector<std::string>& paths) override
    {
        Finish f;
        for (const auto& a : assets)
            f.urls.push_back(a ? a->url() : std::string());
        f.guids = guids;
        f.paths = paths;
        f.type = picker ? picker->type : -1;
        f.index = picker ? picker->index : -1;
        f.pickerStillPresented = picker && picker->navigationController() && picker->navigationController()->presentingViewController();
        finishes.push_back(f);
    }
    void PicaAssetsPickerControllerDidCancel(const std::shared_ptr<Picker>& picker) override
    {
        ++cancels;
        cancelWhilePresented = picker && picker->navigationController() && picker->navigationController()->presentingViewController();
    }

protected:
    PickerRecorder() = default;
};

class PickerFixture : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        host = std::make_unique<HeadlessHost>();
        ALAssetsLibrary::setAuthorizationStatus(ALAuthorizationStatusAuthorized);
        UIImagePickerController::removeCameraSource();
        window = UIWindow::create(UIScreen::mainScreen()->bounds());
        root = UIViewController::create();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        recorder = PickerRecorder::create();
        std::filesystem::create_directories(libraryFolder());
        host->drain();
    }
    void TearDown() override
    {
        // Running animations hold their views: let them end.
        host->advance(2);
        picker.reset();
        window->setHidden(true);
        window.reset();
        root.reset();
        host->drain();
        ALAssetsLibrary::setAuthorizationStatus(ALAuthorizationStatusAuthorized);
        UIImagePickerController::removeCameraSource();
        host.reset();
        FolioTest::TearDown();
    }

    static std::string libraryFolder() { return UIImagePickerController::photoLibraryPath(); }

    // A real photo: w x h pixels in three bands of colour (turned by `seed`), as a JPEG.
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
    // Writes a file into the library folder (an album's sub-folder when named), `age` seconds old,
    // so older files come first in the album's own order.
    std::string writeFile(const std::string& name, const std::string& bytes, int age, const std::string& album = {})
    {
        std::filesystem::path dir = album.empty() ? std::filesystem::path(libraryFolder()) : std::filesystem::path(libraryFolder()) / album;
        std::filesystem::create_directories(dir);
        const auto path = dir / name;
        EXPECT_TRUE(NSData::writeToFile(bytes, path.string()));
        std::error_code ec;
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(age), ec);
        return path.string();
    }
    std::string writePhoto(const std::string& name, size_t w, size_t h, int age, const std::string& album = {}, uint32_t seed = 0)
    {
        return writeFile(name, photoBytes(w, h, seed), age, album);
    }
    // The library reads the folder as it is now; the notices of that read are handled before the
    // picker opens.
    void rescanQuietly()
    {
        ALAssetsLibrary::shared()->rescan();
        ALAssetsLibrary::shared()->currentState();
        host->drain();
        runUntil([] { return false; }, 0.05);
        host->drain();
    }

    // The picker, made as an opener makes it, presented inside the app's navigation controller;
    // returns once its first photo list is in the grid.
    std::shared_ptr<PicaAssetsPickerController> open(int64_t type, int64_t maximum, bool createMode = false, int64_t index = 0)
    {
        picker = PicaAssetsPickerController::create();
        picker->setIsCreatWork(createMode);
        picker->setType(type);
        picker->setMaximumNumberOfSelectionPhoto(maximum);
        picker->setIndex(index);
        picker->setDelegate(recorder);
        root->presentViewController(RZNavigationController::initWithRootViewController(picker), true);
        host->advance(0.5);
        EXPECT_TRUE(runUntil([&] { return picker->loadCount() >= 1 || picker->isNoAccessShown(); }, 10));
        host->advance(0.3);
        return picker;
    }
    // Waits (real time, clock still) until the picker has loaded `n` photo lists.
    bool waitForLoads(size_t n, double seconds = 10)
    {
        return runUntil([&] { return picker && picker->loadCount() >= n; }, seconds);
    }
    // Lets the library's answers land: real time passes, the clock stands still.
    void letAnswersLand(double seconds = 0.3)
    {
        runUntil([] { return false; }, seconds);
        host->drain();
    }

    // A finger on grid item `item` (scrolled into view first).
    bool tapItem(long item)
    {
        auto grid = picker->collectionView();
        grid->scrollToItemAtIndexPath(NSIndexPath::indexPathForItem(item, 0), UICollectionViewScrollPositionCenteredVertically, false);
        grid->layoutIfNeeded();
        auto cell = grid->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(item, 0));
        EXPECT_TRUE(cell) << "item " << item;
        if (!cell)
            return false;
        host->tap(cell);
        host->advance(0.25);
        return cell->isSelected();
    }
    // The item showing the photo stored in this file.
    long itemOfFile(const std::string& fileName) const
    {
        for (size_t i = 0; i < picker->assets().size(); ++i)
            if (picker->assets()[i]->defaultRepresentation()->filename() == fileName)
                return long(i) + 1;
        return 0;
    }
    std::vector<std::string> selectedFiles() const
    {
        std::vector<std::string> out;
        for (const auto& ip : picker->selectedItems())
            out.push_back(picker->assets().at(size_t(ip.item()))->defaultRepresentation()->filename());
        return out;
    }
    std::vector<std::string> gridFiles() const
    {
        std::vector<std::string> out;
        for (const auto& a : picker->assets())
            out.push_back(a->defaultRepresentation()->filename());
        return out;
    }
    std::vector<std::string> toasts() const
    {
        std::vector<std::string> out;
        for (const auto& hud : HUDView::allHUDsForView(picker->view()))
            if (hud->isShowing())
                out.push_back(hud->labelText().value_or(""));
        return out;
    }
    bool pressDone()
    {
        if (!picker->btnDone()->isEnabled())
            return false;
        host->tap(picker->btnDone());
        host->advance(0.1);
        return true;
    }
    // Lets the main queue's conversions and the delivery checks run.
    void letConversionsRun()
    {
        for (int i = 0; i < 20; ++i)
            host->advance(0.05);
    }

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
    static bool isGuidName(const std::string& path)
    {
        const std::string name = std::filesystem::path(path).filename().string();
        if (name.size() != 36 || std::count(name.begin(), name.end(), '-') != 4)
            return false;
        return std::all_of(name.begin(), name.end(), [](char c) { return c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    }

    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIViewController> root;
    std::shared_ptr<PickerRecorder> recorder;
    std::shared_ptr<PicaAssetsPickerController> picker;
};
