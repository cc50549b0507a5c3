#pragma once
// The chooser's fixture: a headless host on the model's screen (375 x 667 for "iPhone7,2", 320 x 568
// for the others, scale 2), a sandbox and the store in the temporary folder, and the local Orchid
// stand-in on loopback whose layout catalogue (one per category, thumbnails it serves) the app
// fetches through "/Layout/GetList" into the catalogue database.
#include "support/FolioTest.h"

#include <CoreGraphics/CGImage.h>
#include <Foundation/Device.h>
#include <Foundation/NSData.h>
#include <Foundation/NSDate.h>
#include <Foundation/NSUserDefaults.h>
#include <Foundation/Sandbox.h>
#include <Host/HeadlessHost.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Main/Tools/RZUploadProvider.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>
#include <WebImage/ImageManager.h>

#include <OrchidLocal.h>

#include <filesystem>
#include <memory>
#include <string>

namespace choose_model_test {

inline uint32_t rgbOf(uint32_t argb) { return argb & 0xffffff; }
inline uint32_t rgb(int r, int g, int b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }
inline int colourDistance(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int s = 0; s <= 16; s += 8)
        d = std::max(d, std::abs(int((a >> s) & 0xff) - int((b >> s) & 0xff)));
    return d;
}

// A flat PNG picture of one colour.
inline std::string flatPNG(int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    // Native pixels are 32-bit ARGB words: blue, green, red, alpha in memory.
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        px[i * 4 + 0] = b;
        px[i * 4 + 1] = g;
        px[i * 4 + 2] = r;
        px[i * 4 + 3] = 255;
    }
    auto image = UIImage::imageWithCGImage(CGImage::createWithNativePixels(w, h, px.data(), size_t(w) * 4, true), 1, UIImageOrientationUp);
    return UIImagePNGRepresentation(image).value_or("");
}

class ChooseModelTest : public FolioTest {
protected:
    // `model` decides the screen: "iPhone7,2" is 375 x 667, the others 320 x 568.
    void startHost(const std::string& model)
    {
        Device::update([&](DeviceFacts& d) { d.model = model; });
        W = model == "iPhone7,2" ? 375 : 320;
        H = model == "iPhone7,2" ? 667 : 568;
        host = std::make_unique<HeadlessHost>(HostOptions { CGSizeMake(W, H), 2, false, false });
        window = UIWindow::create(CGRectMake(0, 0, W, H));
        window->setBackgroundColor(UIColor::whiteColor());
        window->makeKeyAndVisible();
    }

    void startService()
    {
        NSDate::useSystemNow();
        Sandbox::setHomeDirectory((tempDir / "home").string());
        NSUserDefaults::resetStandardUserDefaults();
        RZSqliteTool::setDatabaseDirectory((tempDir / "db").string());
        ASSERT_GT(server.start(), 0);
        RZServiceConfig::reset();
        RZServiceConfig::overrideConfiguration(server.serviceConfiguration());
        RZUploadProvider::invalidate();
        ImageManager::setImageCache(ImageCache::createWithDirectory((tempDir / "images").string()));
        serviceStarted = true;
    }

    // The catalogue: the stand-in holds `layouts` and the app fetches them into its store.
    void loadCatalogue(const Json& layouts)
    {
        server.setLayouts(layouts);
        std::optional<bool> stored;
        RZNetWorkTool::newLoadModelsWith(0, [&](bool ok) { stored = ok; });
        ASSERT_TRUE(runUntil([&] { return stored.has_value(); }, 10));
        ASSERT_TRUE(*stored);
    }

    // One layout per category, each thumbnail a flat picture of its own colour the stand-in serves;
    // slot lists as the tests need them.
    Json catalogue()
    {
        const std::string grey = server.storePicture("t1.png", flatPNG(40, 70, 90, 90, 90));
        const std::string blue = server.storePicture("t2.png", flatPNG(40, 70, 40, 90, 200));
        const std::string green = server.storePicture("t3.png", flatPNG(40, 70, 40, 170, 60));
        const std::string orange = server.storePicture("t4.png", flatPNG(40, 70, 230, 140, 30));
        Json list = Json::parse(R"([
          {"ID":11,"Label":"文","Description":"纯文字","Sort":1,"Category":"纯文字","AllowSwitch":1,
           "Medias":[{"Category":1,"Text":"标题","X":20,"Y":40,"W":280,"H":40,"TextAlignment":1},
                     {"Category":56,"Text":"正文","X":20,"Y":100,"W":280,"H":300}]},
          {"ID":12,"Label":"单","Description":"单图","Sort":2,"Category":"单图","AllowSwitch":1,
           "Medias":[{"Category":2,"X":0,"Y":0,"W":320,"H":504},{"Category":1,"Text":"标题","X":20,"Y":420,"W":280,"H":40,"TextAlignment":2}]},
          {"ID":13,"Label":"三","Description":"三图","Sort":3,"Category":"二三图","AllowSwitch":1,
           "Medias":[{"Category":2,"X":0,"Y":0,"W":320,"H":168},{"Category":2,"X":0,"Y":168,"W":320,"H":168},
                     {"Category":2,"X":0,"Y":336,"W":320,"H":168}]},
          {"ID":14,"Label":"多","Description":"多图","Sort":4,"Category":"多图","AllowSwitch":1,
           "Medias":[{"Category":8,"X":0,"Y":0,"W":320,"H":504,
                      "MediaItems":[{"Category":2,"Uri":"http://t/1.jpg"},{"Category":2,"Uri":"http://t/2.jpg"},
                                    {"Category":2,"Uri":"http://t/3.jpg"},{"Category":2,"Uri":"http://t/4.jpg"}]}]},
          {"ID":15,"Label":"后","Description":"多图加一图","Sort":5,"Category":"多图","AllowSwitch":1,
           "Medias":[{"Category":8,"X":0,"Y":0,"W":320,"H":300,"MediaItems":[{"Category":2}]},
                     {"Category":2,"X":0,"Y":300,"W":320,"H":204}]},
          {"ID":16,"Label":"前","Description":"一图加多图","Sort":6,"Category":"二三图","AllowSwitch":1,
           "Medias":[{"Category":2,"X":0,"Y":0,"W":320,"H":204},
                     {"Category":8,"X":0,"Y":204,"W":320,"H":300,"MediaItems":[{"Category":2}]}]}
        ])");
        const std::string thumbs[] = { grey, blue, green, orange, orange, green };
        for (size_t i = 0; i < list.size(); ++i)
            list[i]["Thumbnail"] = thumbs[i];
        return list;
    }

    void TearDown() override
    {
        if (window)
            window->setHidden(true);
        window = nullptr;
        host = nullptr;
        if (serviceStarted) {
            runUntil([] { return false; }, 0.05);
            server.stop();
            RZSqliteTool::closeDatabases();
            RZServiceConfig::reset();
            RZUploadProvider::invalidate();
            NSUserDefaults::resetStandardUserDefaults();
        }
        UIScreen::resetToDefault();
        FolioTest::TearDown();
    }

    uint32_t at(const CGImageRef& screen, double x, double y) const { return rgbOf(screen->pixelAt(size_t(x * 2), size_t(y * 2))); }
    // Renders the screen and keeps the picture under the build tree for a look.
    CGImageRef shoot(const std::string& name)
    {
        auto screen = host->renderScreen();
        const auto dir = std::filesystem::current_path() / "choose-model-png";
        std::filesystem::create_directories(dir);
        NSData::writeToFile(CGImageEncodePNG(screen), (dir / (name + ".png")).string());
        return screen;
    }

    double W = 0, H = 0;
    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<UIWindow> window;
    orchid::OrchidLocal server;
    bool serviceStarted = false;
};

} // namespace choose_model_test
