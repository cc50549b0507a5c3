// The picture of the chooser in docs/screenshots/: the screen on an "iPhone7,2" over the local
// stand-in's own catalogue and the thumbnails it serves, kept in step with what the code draws.
#include "ChooseModelTestSupport.h"
#include "support/DocPicture.h"

#include <ChooseModel/Controller/RZEditChooseModelController.h>
#include <Main/Controller/RZNavigationController.h>

using namespace choose_model_test;

namespace {

class ChooserScreenshotTest : public ChooseModelTest {};

TEST_F(ChooserScreenshotTest, TheChooserForTheReadme)
{
    startHost("iPhone7,2");
    startService();
    // The stand-in's own catalogue, with the thumbnails it draws and serves.
    std::optional<bool> stored;
    RZNetWorkTool::newLoadModelsWith(0, [&](bool ok) { stored = ok; });
    ASSERT_TRUE(runUntil([&] { return stored.has_value(); }, 10));
    ASSERT_TRUE(*stored);
    ASSERT_GE(RZSqliteTool::cacheLayouts().size(), 6u);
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
    EXPECT_LE(colourDistance(at(screen, 10, H / 2), rgb(240, 239, 245)), 2) << "the grid in its left inset";
    folio_test::keepDocPictureInStep(screen, "screenshots/layout-chooser.png");
    chooser = nullptr;
    root = nullptr;
}

} // namespace
