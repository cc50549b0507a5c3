#pragma once
// The page sync's fixture: the stand-in on a free loopback port, a signed-in user with a per-user
// database in the temporary folder, a work the stand-in made ("/WorkV2/Create") stored on the
// device, real JPEG pictures in Caches, and the comparison of the stored work with the stand-in's.
#include "../Network/ServiceTest.h"
#include "../UIKit/UIKitTestSupport.h"

#include <CoreGraphics/CGImage.h>
#include <Edit/Model/RZPageSync.h>
#include <Edit/View/EditCellViews/RZEditBasicView.h>
#include <Foundation/NSData.h>
#include <HUD/ProgressHUD.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>

#include <filesystem>
#include <string>
#include <vector>

namespace edit_sync_test {

class SyncTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        signIn();
        RZSqliteTool::setSignedInUserID(userId);
        std::filesystem::create_directories(Sandbox::cachesDirectory());
        // The progress HUD shows over the app's last window.
        hudWindow = UIWindow::create(UIScreen::mainScreen()->bounds());
        hudWindow->makeKeyAndVisible();
        ProgressHUD::setContainerProvider([w = std::weak_ptr<UIWindow>(hudWindow)] { return std::static_pointer_cast<UIView>(w.lock()); });
        ProgressHUD::dismiss();
    }
    void TearDown() override
    {
        ProgressHUD::dismiss();
        ProgressHUD::setContainerProvider(nullptr);
        if (hudWindow)
            hudWindow->setHidden(true);
        hudWindow = nullptr;
        sync = nullptr;
        ServiceTest::TearDown();
    }

    // A signed POST answered before it returns.
    Json post(const std::string& path, const Json& params)
    {
        Json out;
        bool done = false;
        RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + path, params,
            [&](const Json& a) { out = a; done = true; },
            [&](const RZFailure& f) { out = f.isAnswer() ? f.answer : Json { { "code", -1 } }; done = true; });
        EXPECT_TRUE(runUntil([&] { return done; }, 20)) << path;
        return out;
    }

    // A work of `pages` picture pages made by the stand-in, stored on the device with edit version
    // `workVer`, and its sync.
    std::shared_ptr<RZPublishModel> makeWork(int pages, int64_t workVer = 0)
    {
        Json files = Json::array();
        for (int i = 0; i < pages; ++i)
            files.push_back(server.storePicture("page-" + std::to_string(i) + ".jpg", jpeg(40, 60, 40 * i), "image/jpeg"));
        Json created = post("/WorkV2/Create", Json { { "files", files }, { "themeId", 1 }, { "Title", "春天" } });
        EXPECT_EQ(created["code"], 200);
        work = NSObjectDictAndModel::modelWithKeyValues<RZPublishModel>(created["data"]);
        EXPECT_TRUE(RZSqliteTool::savePublish(*work));
        EXPECT_TRUE(RZSqliteTool::saveWorkVerWith(work->ID, workVer));
        // The element views fill the hashes when they first show an element.
        for (const auto& p : work->Pages)
            for (const auto& m : p->Medias)
                m->mediaHash = RZEditBasicView::mediaChangeHash(*m);
        sync = RZPageSync::create(work, workVer);
        server.clearRequests();
        return work;
    }

    // A real JPEG of w x h pixels, one colour per shade.
    static std::string jpeg(size_t w, size_t h, uint32_t shade)
    {
        return CGImageEncodeJPEG(uikit_test::makeBitmap(w, h, [shade](size_t x, size_t) { return uikit_test::argb(255, (shade + x) & 0xff, 120, 200); }), 0.8);
    }
    // A pending picture file in Caches.
    std::string pendingFile(const std::string& name, uint32_t shade = 10)
    {
        const std::string path = Sandbox::cachesDirectory() + "/" + name;
        EXPECT_TRUE(NSData::writeToFile(jpeg(32, 32, shade), path));
        return path;
    }

    static std::shared_ptr<RZPublishMedias> newText(const std::string& text, double y = 100)
    {
        auto m = std::make_shared<RZPublishMedias>();
        m->Category = 1;
        m->Type = 2;
        m->Text = text;
        m->Color = "#dcdcdc";
        m->Size = 20;
        m->X = 100;
        m->Y = y;
        m->W = 120;
        m->H = 25;
        m->MediaGroup = 100;
        m->needUpdate = true;
        return m;
    }
    // A page made on the device, with its Provisional ID, inserted at `at`.
    std::shared_ptr<RZPublishPageModel> newPage(size_t at, const std::string& text)
    {
        auto page = std::make_shared<RZPublishPageModel>();
        page->LayoutID = 3;
        sync->assignProvisionalID(*page);
        page->Medias.push_back(newText(text));
        work->Pages.insert(work->Pages.begin() + static_cast<std::ptrdiff_t>(at), page);
        EXPECT_TRUE(RZSqliteTool::savePublish(*work));
        return page;
    }

    // Runs a road to its end: `start` gets a completion to call with whether it succeeded.
    bool finish(const std::function<void(std::function<void(bool)>)>& start, bool expectEnd = true)
    {
        std::optional<bool> ok;
        start([&](bool r) { ok = r; });
        bool ended = runUntil([&] { return ok.has_value(); }, expectEnd ? 20 : 1.5);
        RunLoop::main().drain();
        return ended && *ok;
    }
    // Waits until no page of the work is in flight.
    void settle()
    {
        EXPECT_TRUE(runUntil([&] {
            for (const auto& p : work->Pages)
                if (p->upDating)
                    return false;
            return true;
        }, 20));
        runUntil([] { return false; }, 0.05);
        RunLoop::main().drain();
    }

    Json serviceWork() { return server.state()["works"][std::to_string(work->ID)]; }

    // The per-user database against the stand-in, field by field: the same pages in the same order,
    // the same elements with the same IDs and content, and the stored edit version equal to the last
    // `editorVer` the stand-in received.
    void expectDeviceEqualsService(const std::string& where)
    {
        SCOPED_TRACE(where);
        auto stored = RZSqliteTool::searchPublishWithID(work->ID);
        ASSERT_TRUE(stored);
        const Json service = serviceWork();
        ASSERT_TRUE(service.is_object());
        ASSERT_EQ(stored->Pages.size(), service["Pages"].size());
        for (size_t i = 0; i < stored->Pages.size(); ++i) {
            const auto& p = *stored->Pages[i];
            const Json& s = service["Pages"][i];
            SCOPED_TRACE("page " + std::to_string(i));
            EXPECT_FALSE(p.provisionalID);
            EXPECT_EQ(p.ID, s["ID"].get<int64_t>());
            EXPECT_EQ(p.LayoutID, JSON::integerOr(s, "LayoutID", -1));
            ASSERT_EQ(p.Medias.size(), s["Medias"].size());
            for (size_t j = 0; j < p.Medias.size(); ++j) {
                const auto& m = *p.Medias[j];
                const Json& sm = s["Medias"][j];
                SCOPED_TRACE("element " + std::to_string(j));
                EXPECT_GT(m.ID, 0);
                EXPECT_EQ(m.ID, JSON::integerOr(sm, "ID", -1));
                EXPECT_EQ(m.Category, JSON::integerOr(sm, "Category", -1));
                EXPECT_EQ(m.Text, JSON::string(sm, "Text"));
                EXPECT_EQ(m.Uri, JSON::string(sm, "Uri"));
                EXPECT_EQ(m.Color, JSON::string(sm, "Color"));
                EXPECT_DOUBLE_EQ(m.X, JSON::number(sm, "X").value_or(-1));
                EXPECT_DOUBLE_EQ(m.Y, JSON::number(sm, "Y").value_or(-1));
                EXPECT_DOUBLE_EQ(m.W, JSON::number(sm, "W").value_or(-1));
                EXPECT_DOUBLE_EQ(m.H, JSON::number(sm, "H").value_or(-1));
                EXPECT_FALSE(m.countImagePath && !m.countImagePath->empty());
                const Json* items = JSON::array(sm, "MediaItems");
                ASSERT_EQ(m.MediaItems.size(), items ? items->size() : 0u);
                for (size_t k = 0; k < m.MediaItems.size(); ++k) {
                    EXPECT_EQ(m.MediaItems[k]->ID, JSON::integerOr((*items)[k], "ID", -1));
                    EXPECT_EQ(m.MediaItems[k]->Uri, JSON::string((*items)[k], "Uri"));
                }
            }
        }
        EXPECT_EQ(RZSqliteTool::searchWorkVerWith(work->ID), JSON::integerOr(service, "EditorVer", -1));
    }

    std::shared_ptr<RZPublishModel> work;
    std::shared_ptr<RZPageSync> sync;
    std::shared_ptr<UIWindow> hudWindow;
};

} // namespace edit_sync_test
