/*
 * Lets tests drive text elements on real canvases and follow their changes into the database and
 * on to the service. A test opens a work through the fixture, which hands it to the editor; the
 * carousel then asks the editor for canvases, and the canvases report back to it as their
 * delegate. The editor changes and stores the shared work and logs most of those reports. Syncing
 * sends a page of that same work and writes the returned IDs into it, after which the stored copy
 * can be compared with the service's.
 */
#pragma once
// The text elements' fixture: a headless host (375 x 667 at 2), a page carousel of real canvases
// in a key window, the shared input bar, the catalogue and per-user databases in the test's
// folder, the local stand-in with a signed-in user and a created work, and a small editor that
// answers the canvas the way the work editor does (text panel, style panel, reload, delete, save)
// and syncs a page with a plain UptPage after uploading its pending pictures.
#include "support/FolioTest.h"

#include <ChooseModel/Model/RZModelLayout.h>
#include <Edit/Model/RZPublishModel.h>
#include <Edit/View/EditCellViews/EditMainViewDelegate.h>
#include <Edit/View/EditCellViews/RZEditMainView.h>
#include <Edit/View/OtherViews/RZCarousel.h>
#include <Edit/View/Panels/RZTextInputView.h>
#include <Edit/View/Panels/RZTextSettingView.h>
#include <Edit/View/Panels/RZTitleClickView.h>
#include <Foundation/NSData.h>
#include <Foundation/NSDate.h>
#include <Foundation/NSUserDefaults.h>
#include <Foundation/RunLoop.h>
#include <HUD/HUDView.h>
#include <Host/HeadlessHost.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Main/Tools/RZUploadProvider.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <OrchidLocal.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIKeyboard.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITextInputMode.h>
#include <UIKit/UIWindow.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace edit_text_test {

constexpr double kW = 375, kH = 667;

// The editor's part: it makes the canvases of the carousel, stores the work at every Save report
// and presents the two text panels over the window with the element as their delegate.
struct TestEditor : EditMainViewDelegate, RZCarouselDataSource, RZCarouselDelegate, std::enable_shared_from_this<TestEditor> {
    std::shared_ptr<RZPublishModel> work;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<RZCarousel> carousel;
    std::shared_ptr<RZTextInputView> bar;
    std::shared_ptr<RZTitleClickView> textPanel;
    std::shared_ptr<RZTextSettingView> stylePanel;
    // Weak, so the map does not keep a canvas alive after the carousel has dropped it.
    std::map<int64_t, std::weak_ptr<RZEditMainView>> canvases;
    // The canvas's reports in the order they came, with the element index before the page index:
    // "delete:1,0" is element 1 of page 0. Saves are counted in `saves` instead.
    std::vector<std::string> calls;
    // Stays at -1 until the text panel is first asked for. textPanelText is empty both before that
    // and for an element without text, so this value tells the two apart.
    int64_t textPanelMaxlength = -1;
    std::optional<std::string> textPanelText;
    int saves = 0;

    // For 375 x 667 this gives 297.375 wide and about 570.18 high: 528.931 for the scaled screen,
    // about 37.25 for the scaled strip of 40/568 of the height, and 4 more.
    static CGRect canvasFrame()
    {
        const double w = kW * 0.793;
        const double h = kH * 0.793 + (kH * 40 / 568) * 0.793 + 4;
        return CGRectMake(0, 0, w, h);
    }

    // `work` has to be set before this, since reloadData asks for the page count and a missing
    // work counts as no pages. The input bar is made before the reload because each canvas is
    // given it.
    void open(const std::shared_ptr<UIWindow>& w)
    {
        window = w;
        bar = RZTextInputView::inputView();
        bar->setFrame(CGRectMake(0, kH - 50, kW, 50));
        bar->setHidden(true);
        carousel = RZCarousel::initWithFrame(CGRectMake(0, 64, kW, kH - 64 - 49));
        // shared_from_this needs the editor to be owned by a shared_ptr already, which is why the
        // fixture makes it with make_shared.
        carousel->setDataSource(std::static_pointer_cast<RZCarouselDataSource>(shared_from_this()));
        carousel->setDelegate(std::static_pointer_cast<RZCarouselDelegate>(shared_from_this()));
        window->addSubview(carousel);
        // Added after the carousel, so the bar lies above the canvases when it is shown.
        window->addSubview(bar);
        carousel->reloadData();
    }

    // Null when no canvas was made for the page or when the one made is gone. After a reload the
    // entry holds the newest canvas, so a pointer fetched earlier may be to a replaced one.
    std::shared_ptr<RZEditMainView> canvas(int64_t page) const
    {
        auto it = canvases.find(page);
        return it == canvases.end() ? nullptr : it->second.lock();
    }

    // --- carousel ---
    uint64_t numberOfItemsInCarousel(RZCarousel&) override { return work ? work->Pages.size() : 0; }
    // The view offered for reuse is ignored and a new canvas is made for every request, so nothing
    // of an earlier page is carried over. The page is handed over last, when the delegate, the
    // input bar, the index and the work's IDs are already in place.
    std::shared_ptr<UIView> carouselViewForItemAtIndex(RZCarousel&, uint64_t index, const std::shared_ptr<UIView>&) override
    {
        auto c = RZEditMainView::initWithFrame(canvasFrame());
        c->delegate = std::static_pointer_cast<EditMainViewDelegate>(shared_from_this());
        c->inputView = bar;
        c->setIndex(int64_t(index));
        c->workID = work->ID;
        c->themeId = work->ThemeId;
        c->setOldPage(work->Pages[index]);
        canvases[int64_t(index)] = c;
        return c;
    }
    std::optional<uint64_t> numberOfPlaceholdersInCarousel(RZCarousel&) override { return 0; }
    std::optional<uint64_t> numberOfVisibleItemsInCarousel(RZCarousel&) override { return 21; }
    // The canvas width plus a gap of 20, which is 317.375.
    std::optional<double> carouselItemWidth(RZCarousel&) override { return canvasFrame().size.width + 20; }

    // --- canvas ---
    void editmainViewSavePage(const std::shared_ptr<RZEditMainView>&, const std::shared_ptr<RZPublishPageModel>&, int64_t) override
    {
        // Stores the whole work and not just the page reported, so changes to other pages are
        // saved with it.
        ++saves;
        EXPECT_TRUE(RZSqliteTool::savePublish(*work));
    }
    void textTap() override { calls.push_back("textTap"); }
    void precentTextToImageVcFromView(const std::shared_ptr<RZEditBasicView>& view, const std::shared_ptr<RZEditMainView>& canvas, CGRect,
        const std::shared_ptr<UIImage>&, int64_t, const std::optional<std::string>& Text, int64_t Maxlength, const std::string&, int64_t,
        const MediaList&, const Json&, const std::optional<std::string>&, const std::optional<std::string>&, const std::shared_ptr<RZPublishMedias>&,
        int64_t, int64_t, const std::optional<std::string>&, const Json&) override
    {
        calls.push_back("textPanel");
        // Kept as the canvas passed them, before the panel can alter either, so a test can check
        // the request apart from the panel's behaviour.
        textPanelMaxlength = Maxlength;
        textPanelText = Text;
        // A new panel is made at each request. The former one leaves the window first, or two
        // panels would lie over each other.
        if (textPanel)
            textPanel->removeFromSuperview();
        textPanel = RZTitleClickView::init();
        textPanel->setFrame(CGRectMake(0, kH - 216 - 176, kW, 176));
        // The element itself receives the panel's edits. If the view is not a
        // RZTitleClickViewDelegate the cast gives null and the panel has no delegate.
        textPanel->setDelegate(std::dynamic_pointer_cast<RZTitleClickViewDelegate>(view));
        textPanel->setMaxlength(Maxlength);
        textPanel->setText(Text.value_or(""));
        // The confirm ends the page's text editing, as the editor's does.
        std::weak_ptr<RZEditMainView> weakCanvas = canvas;
        std::weak_ptr<RZTitleClickView> weakPanel = textPanel;
        // The panel stores this closure, so holding the panel strongly here would be a cycle that
        // keeps it alive for good. The locks let a late confirm pass without effect once the panel
        // or the canvas is gone.
        textPanel->setSureBtn([weakCanvas, weakPanel](const std::shared_ptr<NSObject>&) {
            if (auto p = weakPanel.lock()) {
                // Editing ends while the panel is still in the window; the canvas's own ending
                // follows after the panel has left.
                p->endEditing(true);
                p->removeFromSuperview();
            }
            if (auto c = weakCanvas.lock())
                c->superClick();
        });
        window->addSubview(textPanel);
    }
    void editmainViewBasicViewAndLongPressGesture(const std::shared_ptr<RZEditMainView>&, const std::shared_ptr<RZEditBasicView>& view,
        const std::shared_ptr<UIGestureRecognizer>&) override
    {
        calls.push_back("stylePanel");
        // Made once, then hidden and shown again, unlike the text panel. What the last element
        // left in it is overwritten below.
        if (!stylePanel) {
            stylePanel = RZTextSettingView::initWithFrame(CGRectMake(0, kH - RZTextSettingView::panelHeight(), kW, RZTextSettingView::panelHeight()));
            window->addSubview(stylePanel);
        }
        const auto& m = view->media();
        // The delegate changes before the values are filled in, so the element edited before is no
        // longer attached when the setters run.
        stylePanel->setDelegate(std::dynamic_pointer_cast<RZTextSettingViewDelegate>(view));
        stylePanel->setFontName(m->FontFamily);
        stylePanel->setColorString(m->Color.value_or(""));
        stylePanel->setTextAlignment(m->TextAlignment);
        stylePanel->setTextDirection(m->FontDirection);
        stylePanel->setHidden(false);
        // The panel may be older than other views of the window, such as a text panel added later,
        // and would otherwise show beneath them.
        window->bringSubviewToFront(stylePanel);
    }
    void editmainViewBasicViewEndSettingWith(const std::shared_ptr<RZEditMainView>&, const std::shared_ptr<RZEditBasicView>&, const Json&) override
    {
        calls.push_back("endSetting");
        if (stylePanel)
            stylePanel->setHidden(true);
    }
    void editmainViewBasicViewReloadPageWithMediaIndex(const std::shared_ptr<RZEditMainView>&, const std::shared_ptr<RZEditBasicView>&, int64_t media,
        int64_t page) override
    {
        calls.push_back("reload:" + std::to_string(media) + "," + std::to_string(page));
        // Stored before the canvas is rebuilt, so the database already has the change when the new
        // canvas appears.
        EXPECT_TRUE(RZSqliteTool::savePublish(*work));
        carousel->reLoadViewAtIndex(page);
    }
    void editmainViewBasicViewDeleteWithMediaIndex(const std::shared_ptr<RZEditMainView>&, const std::shared_ptr<RZEditBasicView>&, int64_t media,
        int64_t page) override
    {
        calls.push_back("delete:" + std::to_string(media) + "," + std::to_string(page));
        // Both indices are used unchecked and must lie within the work.
        auto& p = *work->Pages[size_t(page)];
        // The list is optional and may be unset until the first deletion, so it is created here
        // before the ID is added.
        if (!p.deletaMediaIds)
            p.deletaMediaIds.emplace();
        // The ID is read before the erase, which moves the next element into this index. Deleting
        // index 1 of the IDs 5, 8, 9 records 8; read afterwards it would be 9.
        p.deletaMediaIds->push_back(p.Medias[size_t(media)]->ID);
        p.Medias.erase(p.Medias.begin() + media);
        EXPECT_TRUE(RZSqliteTool::savePublish(*work));
        carousel->reLoadViewAtIndex(page);
        // The style panel may still be open for the element just deleted, so it is put away.
        if (stylePanel)
            stylePanel->setHidden(true);
    }
    void selectAtIndex(int64_t index) override { calls.push_back("select:" + std::to_string(index)); }
};

// A test calls openWork first: canvas, element, syncPage and expectStoreAndServiceAgree all go
// through the editor's work or its canvases, and SetUp leaves the editor without either. The
// helpers that use ASSERT return early on failure but do not end the test that called them.
class TextElementTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        host = std::make_unique<HeadlessHost>(HostOptions { CGSizeMake(kW, kH), 2, false, false });
        UIKeyboard::reset();
        RZSqliteTool::setDatabaseDirectory((tempDir / "db").string());
        NSDate::useSystemNow();
        ASSERT_GT(server.start(), 0);
        RZServiceConfig::reset();
        RZServiceConfig::overrideConfiguration(server.serviceConfiguration());
        RZUploadProvider::invalidate();
        RZNetWorkTool::hooks() = {};
        const int64_t user = server.addUser("writer", "secret1", "Writer");
        Json profile = { { "Id", user }, { "nickname", "Writer" } };
        RZUserInfoModel::archiveUserIfo(server.issueToken(user), profile, std::nullopt);
        window = UIWindow::create(CGRectMake(0, 0, kW, kH));
        window->setBackgroundColor(UIColor::colorWithRed(0.2, 0.2, 0.25, 1));
        window->makeKeyAndVisible();
        editor = std::make_shared<TestEditor>();
    }
    void TearDown() override
    {
        // The carousel's frame clock lets go of it when it leaves the window.
        if (editor && editor->carousel)
            editor->carousel->removeFromSuperview();
        editor = nullptr;
        if (window)
            window->setHidden(true);
        window = nullptr;
        runUntil([] { return false; }, 0.05);
        server.stop();
        host = nullptr;
        RZUserInfoModel::removeSignIn();
        RZServiceConfig::reset();
        RZUploadProvider::invalidate();
        RZNetWorkTool::hooks() = {};
        NSUserDefaults::resetStandardUserDefaults();
        // The database files lie under tempDir, so they are closed before the base fixture takes
        // its turn.
        RZSqliteTool::closeDatabases();
        UIKeyboard::reset();
        UITextInputMode::setCurrentPrimaryLanguage("zh-Hans");
        UIScreen::resetToDefault();
        FolioTest::TearDown();
    }

    bool waitFor(const std::function<bool()>& done, double seconds = 10)
    {
        bool ok = runUntil(done, seconds);
        // Work queued by the completion that met the condition runs here, so the caller sees its
        // effects too. False means that the time ran out.
        RunLoop::main().drain();
        return ok;
    }

    // A catalogue layout of the given slots.
    void storeLayout(int64_t id, const Json& slots, const char* rule = "Title")
    {
        // AllowCustom is always on and the label is fixed; a test varies the ID, the slots and the
        // font rule.
        Json layout = { { "ID", id }, { "Label", "L" }, { "Thumbnail", "" }, { "AllowCustom", true }, { "FontRuleType", rule }, { "Medias", slots } };
        ASSERT_TRUE(RZSqliteTool::saveLayouts(layout));
    }

    // A work the stand-in created, holding one page of the given media (not yet on the service).
    void openWork(const Json& pageJson, int64_t themeId = 0)
    {
        Json answer;
        bool done = false;
        // A failure ends the wait as well and leaves the answer null, so the check for "data"
        // reports it instead of the wait running out.
        RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + "/WorkV2/Create", Json { { "files", Json::array() }, { "themeId", themeId }, { "Title", "文字" } },
            [&](const Json& a) { answer = a; done = true; }, [&](const RZFailure&) { done = true; });
        ASSERT_TRUE(waitFor([&] { return done; }));
        ASSERT_TRUE(answer.contains("data")) << answer.dump();
        auto work = std::make_shared<RZPublishModel>();
        // The service gives the work its ID and Guid, but the page is added here alone, so it
        // first reaches the service with syncPage.
        work->ID = answer["data"]["Id"].get<int64_t>();
        work->Guid = answer["data"]["Guid"].get<std::string>();
        work->ThemeId = themeId;
        // The device scope lets pageJson carry fields that are kept on the device and would be
        // dropped in the service scope.
        work->Pages.push_back(NSObjectDictAndModel::modelWithKeyValues<RZPublishPageModel>(pageJson, DictScope::Device));
        editor->work = work;
        editor->open(window);
        // The clock moves on, the layout runs and the queue empties, so the canvas of page 0 can
        // be used as soon as this returns.
        host->advance(0.1);
        window->layoutIfNeeded();
        host->drain();
    }

    std::shared_ptr<RZEditMainView> canvas() const { return editor->canvas(0); }
    // Null when there is no canvas, when the index is past its views, or when the view is of
    // another type than T, so a test should check the result before using it.
    template<class T>
    std::shared_ptr<T> element(size_t i) const
    {
        auto c = canvas();
        return c && i < c->editViews.size() ? std::dynamic_pointer_cast<T>(c->editViews[i]) : nullptr;
    }

    // The page sync in its plain form: every pending picture is uploaded (its address written into
    // the media, the file kept in `uploaded`), then the page goes to "/WorkV2/UptPage" and the IDs
    // of the answer come back into the page, which is stored.
    void syncPage(size_t pageIndex = 0)
    {
        auto page = editor->work->Pages[pageIndex];
        for (auto& m : page->Medias) {
            // An element without a pending path has nothing to upload; its Uri goes out as it
            // stands.
            if (!m || !m->countImagePath || m->countImagePath->empty())
                continue;
            const std::string path = *m->countImagePath;
            auto bytes = NSData::dataWithContentsOfFile(path);
            ASSERT_TRUE(bytes) << "the pending picture exists: " << path;
            bool done = false;
            std::string url;
            // A failed upload ends the wait with the address still empty, which the assertion
            // after it catches.
            RZNetWorkTool::uploadImageJudgeToFolioWithImageData(*bytes, m->uploadImageGuid, path, 0, [](double) {},
                [&](const std::string& u, int64_t) { url = u; done = true; }, [&](const RZFailure&, const std::string&, int64_t) { done = true; });
            ASSERT_TRUE(waitFor([&] { return done; }));
            ASSERT_FALSE(url.empty());
            // The bytes are kept under their address, since the local file is removed a few lines
            // on and could not be compared later.
            uploaded[url] = *bytes;
            m->Uri = url;
            m->isLayoutChange = 0;
            std::filesystem::remove(path);
            // With the path cleared the element is no longer pending, so a second sync does not
            // look for the removed file.
            m->countImagePath.reset();
        }
        // A page with ID 0 has nothing on the service to remove from, so no request is made and
        // its list stays. For other pages the removal is finished before the page itself is sent.
        if (page->deletaMediaIds && !page->deletaMediaIds->empty() && page->ID != 0) {
            bool removed = false;
            RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + "/WorkV2/RemoveMedias",
                Json { { "workId", editor->work->ID }, { "pageId", page->ID }, { "mediaIds", *page->deletaMediaIds } },
                [&](const Json&) { removed = true; }, [&](const RZFailure&) { removed = true; });
            ASSERT_TRUE(waitFor([&] { return removed; }));
            page->deletaMediaIds.reset();
        }
        // Built after the uploads, so the dictionary carries the new addresses. The service scope
        // leaves out what belongs to the device.
        Json view = NSObjectDictAndModel::toDictionary(*page, DictScope::Service);
        Json answer;
        bool done = false;
        RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + "/WorkV2/UptPage",
            Json { { "workId", editor->work->ID }, { "viewModel", view }, { "preid", -1 }, { "editorVer", 1 } },
            [&](const Json& a) { answer = a; done = true; }, [&](const RZFailure&) { done = true; });
        ASSERT_TRUE(waitFor([&] { return done; }));
        ASSERT_TRUE(answer.contains("data")) << answer.dump();
        const Json& stored = answer["data"];
        // A page that went out with ID 0 now has the service's ID, so the next sync updates that
        // page and its later deletions are sent.
        page->ID = stored.value("ID", int64_t(0));
        // Elements are matched by position, so the answer has to list them in the order they were
        // sent. The loop stops at the shorter of the two lists.
        for (size_t i = 0; i < page->Medias.size() && i < stored["Medias"].size(); ++i)
            page->Medias[i]->ID = stored["Medias"][i].value("ID", int64_t(0));
        ASSERT_TRUE(RZSqliteTool::savePublish(*editor->work));
    }

    // The stored work, the stand-in's work and the uploads agree on every media of the page.
    void expectStoreAndServiceAgree(size_t pageIndex = 0)
    {
        // Read back from the database and not taken from the editor, so a change that was never
        // saved shows up as a difference.
        auto stored = RZSqliteTool::searchPublishWithID(editor->work->ID);
        ASSERT_TRUE(stored);
        ASSERT_GT(stored->Pages.size(), pageIndex);
        const auto& local = *stored->Pages[pageIndex];
        // A copy held by name, because the reference and the pointer below reach into it.
        Json works = server.state()["works"];
        const Json& remoteWork = works[std::to_string(editor->work->ID)];
        const Json* remotePage = nullptr;
        // The page is found by its ID, as its place among the service's pages may differ from its
        // index here. The elements further down are compared index by index.
        for (const auto& p : remoteWork["Pages"])
            if (p.value("ID", int64_t(0)) == local.ID)
                remotePage = &p;
        ASSERT_TRUE(remotePage) << "the page is on the service";
        const Json& medias = (*remotePage)["Medias"];
        ASSERT_EQ(medias.size(), local.Medias.size());
        for (size_t i = 0; i < local.Medias.size(); ++i) {
            const auto& m = *local.Medias[i];
            const Json& r = medias[i];
            EXPECT_EQ(r.value("ID", int64_t(0)), m.ID);
            // Equal IDs would also agree at 0, so this makes sure that the element really got one.
            EXPECT_NE(m.ID, 0);
            EXPECT_EQ(r.value("Category", int64_t(0)), m.Category);
            EXPECT_EQ(r.value("Type", int64_t(0)), m.Type);
            // An unset text equals both an empty one and a missing key on the service; the other
            // optional strings below are treated the same way.
            EXPECT_EQ(r.value("Text", std::string()), m.Text.value_or(""));
            EXPECT_EQ(r.value("Guid", std::string()), m.Guid.value_or(""));
            EXPECT_EQ(r.value("Uri", std::string()), m.Uri.value_or(""));
            EXPECT_EQ(r.value("FontFamily", std::string()), m.FontFamily.value_or(""));
            EXPECT_EQ(r.value("Color", std::string()), m.Color.value_or(""));
            EXPECT_EQ(r.value("FontDirection", int64_t(0)), m.FontDirection);
            EXPECT_EQ(r.value("TextAlignment", int64_t(0)), m.TextAlignment);
            // The local numbers pass through the service dictionary first, so both sides are read
            // under the same keys, and a key missing on both counts as 0. The tolerance allows for
            // rounding on the way through JSON.
            for (const char* k : { "X", "Y", "W", "H", "R" })
                EXPECT_NEAR(r.value(k, 0.0), NSObjectDictAndModel::toDictionary(m, DictScope::Service).value(k, 0.0), 1e-9) << k;
            // Bytes are known just for pictures that syncPage uploaded in this test; other
            // addresses are compared as text above.
            if (m.Uri && uploaded.count(*m.Uri)) {
                EXPECT_EQ(server.uploadedObject(*m.Uri), uploaded[*m.Uri]) << "the stored upload is the picture written";
            }
        }
    }

    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<UIWindow> window;
    orchid::OrchidLocal server;
    std::shared_ptr<TestEditor> editor;
    // Picture bytes by the address the upload returned, filled by syncPage and read when the store
    // and the service are compared.
    std::map<std::string, std::string> uploaded;
};

} // namespace edit_text_test
