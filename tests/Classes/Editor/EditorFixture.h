#pragma once
// The real editor in the whole app on the headless host (375 x 667 @2, "iPhone7,2", manual clock)
// against the local Orchid stand-in: a signed-in user, the catalogue synced at launch, a work made
// on the stand-in through "/WorkV2/Create" (and one page on a layout that takes texts, through
// "/WorkV2/UptPage"), stored in the per-user database as the profile keeps it, and opened the way
// the profile's list opens it. Helpers play the user and compare both sides of the work.
#include "Classes/AppShell/AppFixture.h"

#include <AssetsLibrary/ALAssetsLibrary.h>
#include <ChooseModel/Model/RZModelLayout.h>
#include <Edit/MutableImagePicker/PicaAssetsPickerController.h>
#include <Edit/Controller/RZFolioEditController.h>
#include <Edit/Model/RZPublishModel.h>
#include <Edit/View/EditCellViews/RZEditMainView.h>
#include <Edit/View/Panels/RZEditAddView.h>
#include <Edit/View/Panels/RZEditTabarView.h>
#include <Foundation/NSData.h>
#include <HUD/HUDView.h>
#include <HUD/ProgressHUD.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Main/Other/RZQuickCreate.h>
#include <UIKit/UIActionSheet.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIScreen.h>

#include <string>
#include <vector>

namespace editor_test {

// One ARGB pixel of a picture, as 0xAARRGGBB.
inline uint32_t rgb(int r, int g, int b) { return 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b); }

class EditorFixture : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        me = signIn();
        RZSqliteTool::setSignedInUserID(me);
        launchToTabBar();
        // The start call stores the catalogue.
        ASSERT_TRUE(settle([] { return !RZSqliteTool::cacheLayouts().empty(); }, 10));
    }
    void TearDown() override
    {
        // The tool bar's hint bounces for about six seconds and holds itself until it ends.
        advance(8);
        editor.reset();
        AppFixture::TearDown();
    }

    // A picture the stand-in's image host serves: a real PNG of one colour.
    std::string picture(const std::string& name, uint32_t argb)
    {
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(64, 96), true, 1);
        UIColor::colorWithRed(((argb >> 16) & 0xff) / 255.0, ((argb >> 8) & 0xff) / 255.0, (argb & 0xff) / 255.0, 1)->setFill();
        UIRectFill(CGRectMake(0, 0, 64, 96));
        auto image = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        return server.storePicture(name, UIImagePNGRepresentation(image).value_or(""));
    }

    // A signed POST through the app's own client, waited for.
    Json post(const std::string& route, const Json& params)
    {
        Json out;
        bool done = false;
        RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + route, params, [&](const Json& a) { out = a; done = true; },
            [&](const RZFailure& f) { out = f.answer; done = true; });
        EXPECT_TRUE(settle([&] { return done; }));
        return out;
    }

    // A work of `photos` picture pages (quick create's) and, when `textPage`, a last page of its own
    // (a picture and a multi-line text) that takes texts, stored as the profile keeps it.
    std::shared_ptr<RZPublishModel> makeWork(int photos, bool textPage = true)
    {
        Json files = Json::array();
        for (int i = 0; i < photos; ++i)
            files.push_back(picture("page" + std::to_string(i) + ".png", rgb(40 * i, 120, 200)));
        Json created = post("/WorkV2/Create", { { "files", files }, { "themeId", 1 }, { "Title", "测试作品" } });
        auto work = NSObjectDictAndModel::modelWithKeyValues<RZPublishModel>(created["data"], DictScope::Service);
        EXPECT_TRUE(work && work->ID > 0);
        if (!work)
            return nullptr;
        workID = work->ID;
        if (textPage) {
            Json page = { { "ID", 0 }, { "LayoutID", 2 }, { "AllowCustom", true },
                { "Medias", Json::array({ { { "ID", 0 }, { "Category", 2 }, { "Type", 1 }, { "Uri", picture("text-page.png", rgb(230, 90, 60)) },
                                              { "X", 0 }, { "Y", 0 }, { "W", 320 }, { "H", 300 } },
                                { { "ID", 0 }, { "Category", 56 }, { "Type", 1 }, { "Text", "正文" }, { "X", 20 }, { "Y", 320 }, { "W", 280 }, { "H", 160 } } }) } };
            Json answer = post("/WorkV2/UptPage", { { "workId", workID }, { "viewModel", page }, { "preid", int64_t(work->Pages.size()) - 1 }, { "editorVer", 1 } });
            auto stored = NSObjectDictAndModel::modelWithKeyValues<RZPublishPageModel>(answer["data"], DictScope::Service);
            EXPECT_TRUE(stored && stored->ID > 0);
            if (stored)
                work->Pages.push_back(stored);
        }
        EXPECT_TRUE(RZSqliteTool::savePublish(*work));
        EXPECT_TRUE(RZSqliteTool::saveWorkVerWith(workID, serviceWork().value("EditorVer", 0)));
        return work;
    }

    // Opens the stored work as the profile's list does (or as quick create does, `isNewCreat`).
    void openEditor(bool isNewCreat = false, bool asDraft = false)
    {
        auto work = RZSqliteTool::searchPublishWithID(workID);
        ASSERT_TRUE(work);
        if (asDraft) {
            ASSERT_TRUE(RZSqliteTool::saveTrashList(Json { { "ID", workID }, { "Title", "测试作品" } }));
        }
        auto defaults = NSUserDefaults::standardUserDefaults();
        defaults->setInteger(workID, "SettingWorkID");
        defaults->synchronize();
        editor = RZFolioEditController::create();
        editor->hidesBottomBarWhenPushed = true;
        editor->publishModel = work;
        editor->workVer = RZSqliteTool::searchWorkVerWith(workID);
        editor->isNewCreat = isNewCreat;
        tabBar()->navigationController()->pushViewController(editor, true);
        advance(1.5);
    }

    RZCarousel& carousel() { return *editor->flowView; }
    std::shared_ptr<RZEditMainView> canvas(int64_t i) { return editor->canvasAt(i); }
    int64_t current() { return editor->flowView->currentItemIndex(); }

    // A swipe of the carousel with a finger, from right to left (next page) or back.
    void swipe(bool toNext)
    {
        const CGRect f = editor->flowView->frame();
        const double y = f.origin.y + f.size.height / 2;
        if (toNext)
            host->pan(CGPointMake(300, y), CGPointMake(160, y), 0.3, 10);
        else
            host->pan(CGPointMake(100, y), CGPointMake(240, y), 0.3, 10);
        advance(2);
    }

    Json serviceWork() const
    {
        Json state = server.state();
        return state["works"].value(std::to_string(workID), Json::object());
    }

    // Both sides hold the same pages in the same order with the same elements; the stored edit
    // version equals the last one the service received.
    void expectBothSidesAgree(const std::string& when)
    {
        SCOPED_TRACE(when);
        auto local = RZSqliteTool::searchPublishWithID(workID);
        ASSERT_TRUE(local);
        Json remote = serviceWork();
        ASSERT_TRUE(remote["Pages"].is_array());
        ASSERT_EQ(local->Pages.size(), remote["Pages"].size());
        for (size_t p = 0; p < local->Pages.size(); ++p) {
            SCOPED_TRACE("page " + std::to_string(p));
            const auto& page = *local->Pages[p];
            const Json& rp = remote["Pages"][p];
            EXPECT_EQ(page.ID, rp.value("ID", int64_t(0)));
            EXPECT_EQ(page.LayoutID, rp.value("LayoutID", int64_t(0)));
            ASSERT_EQ(page.Medias.size(), rp["Medias"].size());
            for (size_t m = 0; m < page.Medias.size(); ++m) {
                const auto& media = *page.Medias[m];
                const Json& rm = rp["Medias"][m];
                EXPECT_EQ(media.ID, rm.value("ID", int64_t(0)));
                EXPECT_EQ(media.Category, rm.value("Category", int64_t(0)));
                EXPECT_EQ(media.Text.value_or(""), rm.value("Text", std::string()));
                EXPECT_EQ(media.Uri.value_or(""), rm.value("Uri", std::string()));
                EXPECT_EQ(media.OriginalImage.value_or(""), rm.value("OriginalImage", std::string()));
                EXPECT_EQ(media.X, rm.value("X", 0.0));
                EXPECT_EQ(media.Y, rm.value("Y", 0.0));
            }
        }
        EXPECT_EQ(RZSqliteTool::searchWorkVerWith(workID), remote.value("EditorVer", int64_t(-1)));
    }

    // Toast and HUD texts showing now on any visible window.
    std::vector<std::string> huds() const
    {
        std::vector<std::string> out;
        for (const auto& w : UIWindow::visibleWindows())
            for (const auto& hud : HUDView::allHUDsForView(w))
                if (hud->isShowing())
                    out.push_back(hud->labelText().value_or(""));
        if (editor) {
            for (const auto& hud : HUDView::allHUDsForView(editor->view()))
                if (hud->isShowing())
                    out.push_back(hud->labelText().value_or(""));
        }
        return out;
    }

    // The placeholder presented over the editor (at the root of its stack), or pushed on its stack.
    std::shared_ptr<RZPlaceholderController> presentedScreen() const
    {
        auto shown = editor->presentedScreenNow();
        if (auto nav = std::dynamic_pointer_cast<UINavigationController>(shown))
            return std::dynamic_pointer_cast<RZPlaceholderController>(nav->topViewController());
        return std::dynamic_pointer_cast<RZPlaceholderController>(shown);
    }
    // The photo picker the editor presented (the root of its navigation stack), or nullptr.
    std::shared_ptr<PicaAssetsPickerController> presentedPicker() const
    {
        auto nav = std::dynamic_pointer_cast<UINavigationController>(editor->presentedScreenNow());
        return nav ? std::dynamic_pointer_cast<PicaAssetsPickerController>(nav->topViewController()) : nullptr;
    }
    // In the presented picker, as a finger does: ticks the `n` newest photos of the camera roll
    // (real JPEGs, added to the library as needed) and taps its done button; the cached photo files
    // it delivered, in tap order.
    std::vector<std::string> pickPhotos(size_t n)
    {
        auto picker = presentedPicker();
        EXPECT_TRUE(picker) << "no photo picker";
        if (!picker)
            return {};
        bool loaded = false;
        picker->whenPhotosLoaded([&] { loaded = true; });
        EXPECT_TRUE(runUntil([&] { return loaded; }, 10));
        for (size_t i = picker->assets().size(); i < n; ++i) {
            UIGraphicsBeginImageContextWithOptions(CGSizeMake(60, 80), true, 1);
            UIColor::colorWithRed(0.2, 0.6, 0.1 * double(i % 10), 1)->setFill();
            UIRectFill(CGRectMake(0, 0, 60, 80));
            auto image = UIGraphicsGetImageFromCurrentImageContext();
            UIGraphicsEndImageContext();
            EXPECT_TRUE(ALAssetsLibrary::shared()->addAsset(UIImageJPEGRepresentation(image, 0.9).value_or(""), "ROLL_" + std::to_string(i) + ".JPG"));
        }
        EXPECT_TRUE(runUntil([&] { return picker->assets().size() >= n; }, 10));
        // The library's last answers land first (a photo added alone is ticked as one just taken).
        runUntil([] { return false; }, 0.2);
        while (!picker->selectedItems().empty())
            picker->tapItem(picker->selectedItems().front().item() + 1);
        for (size_t i = 1; i <= n; ++i)
            picker->tapItem(long(i));
        EXPECT_TRUE(picker->btnDone()->isEnabled());
        host->tap(picker->btnDone());
        for (int i = 0; i < 10; ++i)
            advance(0.05);
        return picker->imagePaths();
    }
    std::shared_ptr<RZPlaceholderController> pushedScreen() const
    {
        return std::dynamic_pointer_cast<RZPlaceholderController>(tabBar()->navigationController()->topViewController());
    }

    int64_t me = 0;
    int64_t workID = 0;
    std::shared_ptr<RZFolioEditController> editor;
};

} // namespace editor_test
