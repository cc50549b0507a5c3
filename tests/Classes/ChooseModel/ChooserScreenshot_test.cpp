// The picture of the chooser in docs/screenshots/: the screen on an "iPhone7,2" over a catalogue
// the stand-in serves, each thumbnail drawn from its layout's slots (pictures as blocks, texts as
// lines), kept in step with what the code draws.
#include "ChooseModelTestSupport.h"
#include "support/DocPicture.h"

#include <ChooseModel/Controller/RZEditChooseModelController.h>
#include <CoreGraphics/CGContext.h>
#include <Main/Controller/RZNavigationController.h>
#include <UIKit/UIGraphics.h>

using namespace choose_model_test;

namespace {

// A thumbnail of a layout: its slots on a white page of 320 x 504 design units, at a quarter size.
std::string thumbnailOf(const Json& layout)
{
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(92, 162), true, 2);
    auto c = UIGraphicsGetCurrentContext();
    CGContextSetRGBFillColor(c, 1, 1, 1, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 92, 162));
    const double s = 92.0 / 320;
    for (const auto& slot : layout["Medias"]) {
        const CGRect r = CGRectMake(slot.value("X", 0.0) * s, slot.value("Y", 0.0) * s * 162 / 145, slot.value("W", 0.0) * s,
            slot.value("H", 0.0) * s * 162 / 145);
        const int category = slot.value("Category", 0);
        if (category == 2 || category == 8) {
            CGContextSetRGBFillColor(c, category == 8 ? 0.55 : 0.62, 0.70, category == 8 ? 0.68 : 0.80, 1);
            CGContextFillRect(c, CGRectInset(r, 1.5, 1.5));
            if (category == 8) {
                CGContextSetRGBFillColor(c, 1, 1, 1, 0.8);
                for (int i = 0; i < 3; ++i)
                    CGContextFillEllipseInRect(c, CGRectMake(r.origin.x + r.size.width / 2 - 9 + 7 * i, r.origin.y + r.size.height - 9, 4, 4));
            }
        } else {
            CGContextSetRGBFillColor(c, 0.30, 0.31, 0.33, 1);
            const int lines = std::max(1, int(r.size.height / 9));
            for (int i = 0; i < lines && i < 8; ++i)
                CGContextFillRect(c, CGRectMake(r.origin.x + 4, r.origin.y + 3 + 9 * i, (r.size.width - 8) * (i + 1 == lines && lines > 1 ? 0.6 : 1), 3));
        }
    }
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return UIImagePNGRepresentation(image).value_or("");
}

class ChooserScreenshotTest : public ChooseModelTest {};

TEST_F(ChooserScreenshotTest, TheChooserForTheReadme)
{
    startHost("iPhone7,2");
    startService();
    Json list = catalogue();
    for (size_t i = 0; i < list.size(); ++i)
        list[i]["Thumbnail"] = server.storePicture("doc-" + std::to_string(i) + ".png", thumbnailOf(list[i]));
    loadCatalogue(list);
    auto root = UIViewController::create();
    window->setRootViewController(root);
    auto chooser = RZEditChooseModelController::create();
    chooser->setTitleStr(std::string("添加一页"));
    chooser->version = 2;
    root->presentViewController(RZNavigationController::initWithRootViewController(chooser), false);
    host->drain();
    runUntil([] { return ImageManager::pendingLoads() == 0; }, 10);
    host->advance(0.5);
    auto screen = host->renderScreen();
    EXPECT_LE(colourDistance(at(screen, W / 2, H - 8), rgb(240, 239, 245)), 2);
    folio_test::keepDocPictureInStep(screen, "screenshots/layout-chooser.png");
    chooser = nullptr;
    root = nullptr;
}

} // namespace
