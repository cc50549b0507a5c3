#pragma once
// Shared pieces of the element tests here: the canvas fixture with the local stand-in signed in as a
// user, pictures served by it, and a canvas shown in a window of the headless host.
#include "../Edit/CanvasTestSupport.h"
#include "../UIKit/UIKitTestSupport.h"

#include <CoreGraphics/CGImage.h>
#include <Foundation/NSData.h>
#include <Foundation/NSDate.h>
#include <Foundation/NSUserDefaults.h>
#include <Host/HeadlessHost.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZUploadProvider.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <OrchidLocal.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIWindow.h>
#include <WebImage/ImageManager.h>

#include <cstdlib>
#include <filesystem>

namespace motion_test {

using namespace canvas_test;
using namespace uikit_test;

// The recording editor that also keeps the screen a canvas asked it to present.
struct PresentingEditor : RecordingEditor {
    std::shared_ptr<UIViewController> presented;
    void precentVC(const std::shared_ptr<UIViewController>& vc) override
    {
        RecordingEditor::precentVC(vc);
        presented = vc;
    }
};

class MotionTest : public CanvasTest {
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        NSDate::useSystemNow();
        ASSERT_GT(server.start(), 0);
        RZServiceConfig::reset();
        RZServiceConfig::overrideConfiguration(server.serviceConfiguration());
        RZUploadProvider::invalidate();
        RZNetWorkTool::hooks() = {};
        ImageManager::setImageCache(ImageCache::createWithDirectory((tempDir / "images").string()));
        userId = server.addUser("tester", "secret1", "Tester");
        Json profile = { { "Id", userId }, { "nickname", "Tester" } };
        RZUserInfoModel::archiveUserIfo(server.issueToken(userId), profile, std::nullopt);
        host = std::make_unique<HeadlessHost>(HostOptions { CGSizeMake(375, 667), 2, false });
        editor = std::make_shared<PresentingEditor>();
    }
    void TearDown() override
    {
        window.reset();
        host.reset();
        runUntil([] { return false; }, 0.05);
        server.stop();
        ImageManager::setImageCache(nullptr);
        RZUserInfoModel::removeSignIn();
        RZServiceConfig::reset();
        RZUploadProvider::invalidate();
        RZNetWorkTool::hooks() = {};
        NSUserDefaults::resetStandardUserDefaults();
        CanvasTest::TearDown();
    }

    // A PNG served by the stand-in; returns its address.
    std::string serve(const std::string& name, const std::shared_ptr<UIImage>& picture)
    {
        return server.storePicture(name, CGImageEncodePNG(picture->CGImage()), "image/png");
    }

    // The canvas of `page` as the editor makes it, shown in a window.
    std::shared_ptr<RZEditMainView> show(const std::shared_ptr<RZPublishPageModel>& page)
    {
        auto canvas = makeCanvas(canvasFrame(), editor, 0, page);
        window = UIWindow::create(CGRectMake(0, 0, 375, 667));
        window->addSubview(canvas);
        window->makeKeyAndVisible();
        host->drain();
        return canvas;
    }

    // Waits (real time) for the network, running what it posts back.
    bool waitFor(const std::function<bool()>& done, double seconds = 10) { return runUntil(done, seconds); }

    // Keeps a picture for a person to look at (FOLIO_MOTION_SHOTS, else the test's folder).
    void keep(CGImageRef picture, const std::string& name)
    {
        const char* dir = std::getenv("FOLIO_MOTION_SHOTS");
        const std::filesystem::path out = (dir && *dir ? std::filesystem::path(dir) : tempDir) / name;
        std::filesystem::create_directories(out.parent_path());
        NSData::writeToFile(CGImageEncodePNG(picture), out.string());
    }

    orchid::OrchidLocal server;
    int64_t userId = 0;
    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<PresentingEditor> editor;
    std::shared_ptr<UIWindow> window;
};

} // namespace motion_test
