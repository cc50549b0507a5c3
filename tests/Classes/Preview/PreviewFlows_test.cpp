// The edit preview in the whole app against the stand-in, opened the way its two openers open it:
// the page it loads (address, index, user agent, the "_token" cookie for service pages only), the
// music it plays, the page return, the page-effect edit mode, the music change, the edit action of
// a preview not opened from the editor, and publishing an entry without an address.
#include "Classes/Editor/EditorFixture.h"

#include <AVFoundation/AVPlayer.h>
#include <Edit/View/OtherViews/RZAnimationSettingView.h>
#include <Foundation/NSFileManager.h>
#include <MainSetting/Controller/RZBGMSettingController.h>
#include <MainSetting/Model/RZBgmModel.h>
#include <MainSetting/Model/RZMainSettingModel.h>
#include <Preview/RZPreviewController.h>
#include <Main/Other/RZAppKeys.h>
#include <Main/View/RZImageView.h>
#include <SDK/WeChat/WXApi.h>
#include <Share/Controller/RZPrivacyController.h>
#include <Share/Controller/RZShareMessageEditController.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UITextField.h>
#include <CoreGraphics/CGImage.h>
#include <Share/View/RZShareTextView.h>
#include <HUD/HUDView.h>
#include <UIKit/NSHTTPCookieStorage.h>
#include <UIKit/ScriptableWebEngine.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIWebView.h>

#include <fstream>
#include <sstream>

using namespace editor_test;

namespace {

// Reads in binary mode so the sound's bytes reach the server unchanged. A file that can't be
// opened gives an empty string, not an error, and would show up later as a player item that fails.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The data directory is found by stepping up from the resources directory. With the variable
// unset, "tone.mp3" becomes "Resources/../tests/Classes/Preview/data/tone.mp3", which depends on
// the working directory.
std::string dataFile(const std::string& name)
{
    const char* resources = std::getenv("FOLIO_RESOURCES");
    return std::string(resources ? resources : "Resources") + "/../tests/Classes/Preview/data/" + name;
}

class PreviewFlowTest : public EditorFixture {
protected:
    std::string workAddress(const std::string& host = "127.0.0.1") const
    {
        std::string base = server.baseURL();
        if (host != "127.0.0.1")
            base.replace(base.find("127.0.0.1"), 9, host);
        return base + "/main/" + std::to_string(workID);
    }
    // The work's draft entry as the profile keeps it, with its address.
    void storeDraft(const std::string& address)
    {
        // An ASSERT inside a helper leaves the helper, not the test: a failed write is reported
        // and the calling test goes on.
        ASSERT_TRUE(RZSqliteTool::saveTrashList(Json { { "ID", workID }, { "Title", "测试作品" }, { "Url", address }, { "Public", 1 } }));
    }
    // Returns the address the bytes are served from. The type sent is "audio/mpeg" for the .m4a
    // file too.
    std::string storeTone(const std::string& name, const std::string& bytes) { return server.storePicture(name, bytes, "audio/mpeg"); }
    // The index 3 stored here is what the preview must later report as selectedBgmID.
    void storeMusic(const std::string& address)
    {
        RZMainSettingModel m;
        m.ID = workID;
        m.bgm = address;
        m.bgmIndex = 3;
        m.customBgm = "网络";
        ASSERT_TRUE(RZSqliteTool::saveMainSetting(m));
    }
    // The editor's preview button, then the preview once its page has loaded.
    std::shared_ptr<RZPreviewController> previewFromEditor()
    {
        // Two waits follow: one until the preview is on top of the stack, one until its page has
        // loaded. A null result has already been reported as a failure, and callers assert on it
        // before they go on.
        editor->tabarView->middleBlock();
        EXPECT_TRUE(settle([&] { return shownPreview() != nullptr; }, 10));
        auto p = shownPreview();
        if (!p)
            return nullptr;
        // A web view that has not begun to load also says it is not loading. Time has to pass
        // first, or the wait below could end before the load starts.
        advance(0.6);
        EXPECT_TRUE(settle([&] { return p->webView.lock() && !p->webView.lock()->isLoading(); }, 10));
        // Leaves a moment for the work that follows a load, such as the stopAudio script and the
        // start of the player.
        advance(0.1);
        return p;
    }
    // Gives null whenever another kind of screen is on top, so it also serves as the test for "the
    // preview is showing".
    std::shared_ptr<RZPreviewController> shownPreview() const
    {
        return std::dynamic_pointer_cast<RZPreviewController>(tabBar()->navigationController()->topViewController());
    }
    // Null when the web view is gone or its engine is not the scriptable one. The web view is held
    // weakly by the controller, hence the lock.
    static std::shared_ptr<ScriptableWebEngine> engineOf(const RZPreviewController& p)
    {
        auto web = p.webView.lock();
        return web ? std::dynamic_pointer_cast<ScriptableWebEngine>(web->engine()) : nullptr;
    }
    // The log grows through a test, so the tests wait for a total of 2, 3 or 4 page loads instead
    // of one more. The "#1" of an address is not part of an HTTP request, so loads with and
    // without a page index are both found under this path.
    std::vector<orchid::SeenRequest> pageRequests() const { return server.requestsTo("/main/" + std::to_string(workID)); }
    // The toasts showing on a screen's view now.
    static std::vector<std::string> toastsOn(const std::shared_ptr<UIView>& view)
    {
        std::vector<std::string> out;
        // A HUD that is attached but no longer showing is skipped. One without a label is kept as
        // an empty string, so an unexpected HUD still makes a comparison with the wanted list
        // fail.
        for (const auto& hud : HUDView::allHUDsForView(view))
            if (hud->isShowing())
                out.push_back(hud->labelText().value_or(""));
        return out;
    }
    // Looks for the whole script, character for character, in everything the engine has run so
    // far. A true answer therefore says that it ran at some time, not that it ran last. Without an
    // engine the answer is false.
    bool evaluated(const RZPreviewController& p, const std::string& script) const
    {
        auto e = engineOf(p);
        return e && std::find(e->evaluatedScripts.begin(), e->evaluatedScripts.end(), script) != e->evaluatedScripts.end();
    }
};

} // namespace

TEST_F(PreviewFlowTest, FromTheEditorThePageLoadsSignedInWithItsMusicAndReturnsToAPage)
{
    // Three pages, so that the zero-based page 2 asked for by the link at the end exists and
    // differs from the page the editor starts on.
    makeWork(3, false);
    openEditor(false, true);
    storeDraft(workAddress());
    const std::string tone = storeTone("tone.mp3", readFile(dataFile("tone.mp3")));
    storeMusic(tone);

    auto preview = previewFromEditor();
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->editVcisAppear);
    EXPECT_FALSE(preview->closeBtn) << "no close button over the editor";
    EXPECT_EQ(preview->music, std::optional<std::string>(tone));
    // The stored bgmIndex comes back as the selected music, which the chooser needs to mark the
    // right entry.
    EXPECT_EQ(preview->selectedBgmID, 3);

    // The page was asked for with the preview's user agent and the sign-in cookie.
    auto requests = pageRequests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests.front();
    const std::string agent = r.headers.count("user-agent") ? r.headers.at("user-agent") : "";
    EXPECT_NE(agent.find("Folio/"), std::string::npos) << agent;
    // Compares just the tail, as many characters as the two words have, so the web view's own part
    // of the user agent may be of any length.
    EXPECT_EQ(agent.substr(agent.size() - std::string(" FolioNoMusic FolioPreview").size()), " FolioNoMusic FolioPreview");
    const std::string cookie = r.headers.count("cookie") ? r.headers.at("cookie") : "";
    auto user = RZUserInfoModel::takeUserToken();
    ASSERT_TRUE(user && user->usr_token);
    EXPECT_NE(cookie.find("_token=" + *user->usr_token), std::string::npos) << cookie;
    EXPECT_NE(engineOf(*preview)->document().html.find("<p class=\"viewer\">folio</p>"), std::string::npos) << "the stand-in read the cookie";
    // The cookie is a plain session cookie of the page's host, path "/".
    bool found = false;
    for (const auto& c : NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookies())
        if (c->name() == "_token") {
            found = true;
            EXPECT_EQ(c->domain(), "127.0.0.1");
            EXPECT_EQ(c->path(), "/");
            EXPECT_FALSE(c->expiresDate());
        }
    EXPECT_TRUE(found);

    // After the load: the page's audio stopped, the screen's own player on the tone, from the start.
    EXPECT_TRUE(evaluated(*preview, "window.stopAudio()"));
    ASSERT_TRUE(preview->player);
    ASSERT_TRUE(preview->player->currentItem());
    EXPECT_EQ(preview->player->currentItem()->URL()->absoluteString(), tone);
    // An item's status stays unknown until its file has been opened, which happens in the
    // background. Comparing it straight away would depend on timing.
    ASSERT_TRUE(settle([&] { return preview->player->currentItem()->status() != AVPlayerItemStatusUnknown; }));
    EXPECT_EQ(preview->player->currentItem()->status(), AVPlayerItemStatusReadyToPlay);
    EXPECT_EQ(preview->player->currentItem()->status(), AVPlayerItemStatusReadyToPlay);
    // Rate 1 is normal speed; a paused player would report 0.
    EXPECT_FLOAT_EQ(preview->player->rate(), 1.0f) << "the tone plays";

    // The page's page-2 link: the editor comes back on page 2; the link is not followed.
    EXPECT_FALSE(engineOf(*preview)->clickLink("folioapp://page/2"));
    advance(1);
    EXPECT_EQ(tabBar()->navigationController()->topViewController(), editor);
    EXPECT_EQ(current(), 2);
    EXPECT_EQ(preview->index, 2);
}

TEST_F(PreviewFlowTest, TheIndexGoesAfterAHashAndForeignPagesGetNoCookie)
{
    makeWork(2, false);
    openEditor(false, true);
    // Moves to page 1 so that the address has an index to carry: the expected request below is the
    // stored address followed by "#1".
    swipe(true);
    ASSERT_EQ(current(), 1);
    // A page on another host (the same stand-in under the name "localhost").
    storeDraft(workAddress("localhost"));
    auto preview = previewFromEditor();
    ASSERT_TRUE(preview);
    auto requests = pageRequests();
    ASSERT_EQ(requests.size(), 1u);
    // The header must be absent altogether, which is why its count is checked and not its text.
    EXPECT_EQ(requests.front().headers.count("cookie"), 0u) << "no sign-in for a foreign page";
    EXPECT_EQ(preview->webView.lock()->request()->absoluteString(), workAddress("localhost") + "#1");
    for (const auto& c : NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookies())
        EXPECT_NE(c->name(), "_token");
    // Its app links do nothing: no page return, no effect request.
    EXPECT_FALSE(engineOf(*preview)->clickLink("folioapp://page/0"));
    // Both links have the form that works on a service page. Here they are refused and have no
    // effect either, so a page from another host can't steer the app.
    EXPECT_FALSE(engineOf(*preview)->clickLink("folioapp:selectAnimation:12$5"));
    // Gives a page return or an effect request time to happen; without the wait the checks below
    // would pass too early.
    advance(1);
    EXPECT_EQ(shownPreview(), preview);
    EXPECT_TRUE(server.requestsTo("/WorkV2/SetEffect").empty());
    // Without music the page keeps its own audio: no stopAudio after the load, no player.
    EXPECT_FALSE(evaluated(*preview, "window.stopAudio()"));
    // The draft was stored without music, so no player may be made at all, not even an idle one.
    EXPECT_FALSE(preview->player);
}

TEST_F(PreviewFlowTest, PageEffectsGoToTheServiceUnderTheBar)
{
    makeWork(2, false);
    openEditor(false, true);
    storeDraft(workAddress());
    auto preview = previewFromEditor();
    ASSERT_TRUE(preview);
    const double W = preview->view()->bounds().size.width;
    const double H = preview->view()->bounds().size.height;
    auto engine = engineOf(*preview);

    // Unlike the page links, the effect links are let through by the web view, so true is expected
    // here although the app acts on them as well.
    EXPECT_TRUE(engine->clickLink("folioapp:startAnimationEdit")) << "followed";
    ASSERT_TRUE(preview->aniSettingView);
    EXPECT_FALSE(preview->aniSettingView->isHidden());
    EXPECT_EQ(preview->aniSettingView->frame(), CGRectMake(0, H - 64, W, 64));
    // Checked before time moves on. The button is 33 wide with a margin of 10, so it rests at W -
    // 43; after the delay it slides to W, just past the right edge.
    EXPECT_EQ(preview->musicBtn->frame().origin.x, W - 43) << "the music button leaves after 0.1 s";
    advance(0.5);
    EXPECT_EQ(preview->musicBtn->frame().origin.x, W);
    // The picture has two pixels per point, so the pixel column W is the middle of the screen.
    // That falls in the gap between the third and fourth of the title's six characters, where the
    // bar's black shows. The mask drops the alpha byte.
    EXPECT_EQ(host->renderScreen()->pixelAt(size_t(W), size_t((H - 32) * 2)) & 0xffffff, 0u) << "the black bar over the buttons";

    // The number before the "$" goes out as pageId and the one after it as pageAnimation: "12$5"
    // becomes 12 and 5, as numbers and not as strings.
    EXPECT_TRUE(engine->clickLink("folioapp:selectAnimation:12$5"));
    ASSERT_TRUE(server.waitForRequests("/WorkV2/SetEffect", 1, 5));
    auto sent = server.lastRequestTo("/WorkV2/SetEffect");
    // The whole object is compared, so an additional field in the request would fail as well.
    EXPECT_EQ(sent->json, (Json { { "workId", workID }, { "pageId", 12 }, { "pageAnimation", 5 } }));

    // Confirm: the page completes the edit, the bar goes, the music button comes back.
    preview->aniSettingView->sure();
    // Called on the bar directly; that a tap gets this far is checked by the bar's own test. The
    // answer goes to the page as a script, and what the page does with it is not the preview's
    // concern.
    EXPECT_TRUE(evaluated(*preview, "folio.completeAnimationEdit()"));
    EXPECT_TRUE(preview->aniSettingView->isHidden());
    advance(0.5);
    EXPECT_EQ(preview->musicBtn->frame().origin.x, W - 43);
    // Again, and cancel.
    engine->navigate("folioapp:startAnimationEdit:more");
    EXPECT_FALSE(preview->aniSettingView->isHidden()) << "a longer start link starts it too";
    preview->aniSettingView->cancel();
    EXPECT_TRUE(evaluated(*preview, "folio.cancelAnimationEdit()"));
    // The effect was already sent when it was picked. The count stays at 1 through one confirm and
    // one cancel.
    EXPECT_EQ(server.requestsTo("/WorkV2/SetEffect").size(), 1u) << "confirm and cancel send nothing";
    // A command word with more letters is not the command.
    engine->navigate("folioapp:startAnimationEditor");
    // Cancel had hidden the bar, so still hidden means that the longer word did not start the
    // edit. "startAnimationEdit:more" did, because there a colon ends the command word.
    EXPECT_TRUE(preview->aniSettingView->isHidden());
    advance(0.5);
}

TEST_F(PreviewFlowTest, TheMusicAnswerRaisesTheVersionStoresItAndReloads)
{
    makeWork(2, false);
    openEditor(false, true);
    // Opens the preview from page 1, so that a reload that kept the index would show as "#1" in
    // the check further down.
    swipe(true);
    storeDraft(workAddress());
    auto preview = previewFromEditor();
    ASSERT_TRUE(preview);
    // The version is compared with this starting value, so the test does not depend on where a new
    // work begins.
    const int64_t before = preview->workVer;
    const std::string tone = storeTone("new.m4a", readFile(dataFile("tone.m4a")));

    preview->musicBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
    advance(1);
    auto chooser = std::dynamic_pointer_cast<RZBGMSettingController>(tabBar()->navigationController()->topViewController());
    ASSERT_TRUE(chooser);
    // No value and an empty string both count as no music.
    EXPECT_EQ(chooser->selectedURL.value_or(""), "") << "no music yet";
    EXPECT_EQ(chooser->settingWorkID, std::optional<int64_t>(workID)) << "the chooser writes this work's settings";
    EXPECT_FALSE(chooser->isLocalEdit);
    // A tap on an entry (it becomes the chosen one and is saved), then the back button: the chooser
    // answers and pops itself.
    chooser->selectedBgmID = 8;
    // These fields are set by hand in place of the tap. They must agree with the entry saved
    // below, since the preview is expected to receive this choice when back() answers.
    chooser->selectedCustomBgm = "网络";
    RZBgmModel entry;
    entry.Id = 8;
    entry.customBgm = "网络";
    entry._Url = tone;
    chooser->saveSelectBgm(entry);
    chooser->back();
    advance(1);
    EXPECT_EQ(shownPreview(), preview);
    // The raised version has to be the same in three places: in the preview, in the database and
    // in the editorVer sent to the service.
    EXPECT_EQ(preview->workVer, before + 1);
    EXPECT_EQ(RZSqliteTool::searchWorkVerWith(workID), before + 1);
    EXPECT_EQ(preview->selectedBgmID, 8);
    ASSERT_TRUE(server.waitForRequests("/WorkV2/UptBgMusic", 1, 5));
    auto sent = server.lastRequestTo("/WorkV2/UptBgMusic");
    EXPECT_EQ(sent->json, (Json { { "workId", workID }, { "musicUrl", tone }, { "editorVer", before + 1 } }));
    // Both conditions are needed. The count reaches 2 as soon as the server sees the request,
    // while the page is still loading, and isLoading alone could be false before the reload has
    // begun.
    ASSERT_TRUE(settle([&] { return pageRequests().size() == 2 && !preview->webView.lock()->isLoading(); }, 10));
    advance(0.1);
    EXPECT_EQ(preview->webView.lock()->request()->absoluteString(), workAddress()) << "reloaded without the page index";
    ASSERT_TRUE(preview->player && preview->player->currentItem());
    EXPECT_EQ(preview->player->currentItem()->URL()->absoluteString(), tone);
    ASSERT_TRUE(settle([&] { return preview->player->currentItem()->status() != AVPlayerItemStatusUnknown; }));
    EXPECT_EQ(preview->player->currentItem()->status(), AVPlayerItemStatusReadyToPlay);
    EXPECT_FLOAT_EQ(preview->player->rate(), 1.0f) << "the tone plays";

    // Leaving the chooser without a choice still answers: the version rises again, same address.
    preview->editMusic();
    advance(1);
    EXPECT_FALSE(preview->player) << "the music stops while the chooser shows";
    auto again = std::dynamic_pointer_cast<RZBGMSettingController>(tabBar()->navigationController()->topViewController());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->selectedURL, std::optional<std::string>(tone)) << "the chooser shows the music chosen before";
    EXPECT_EQ(again->selectedBgmID, 8);
    // The person leaves by the back button; the chooser answers with what it was given.
    again->back();
    advance(1);
    // The preview does not compare the answer with the music it had. The same address still raises
    // the version to before + 2, sends a second request and loads the page a third time.
    EXPECT_EQ(preview->workVer, before + 2);
    ASSERT_TRUE(server.waitForRequests("/WorkV2/UptBgMusic", 2, 5));
    EXPECT_EQ(server.lastRequestTo("/WorkV2/UptBgMusic")->json.value("musicUrl", ""), tone);
    ASSERT_TRUE(settle([&] { return pageRequests().size() == 3 && !preview->webView.lock()->isLoading(); }, 10)) << "reloaded again";
    advance(0.1);

    // A truncated file leaves the preview silent.
    const std::string broken = storeTone("broken.mp3", readFile(dataFile("tone.mp3")).substr(0, 5));
    // Hands the answer to the preview directly, with a null chooser, so the preview must work from
    // the values passed and not from the chooser.
    preview->bgmSettingController(nullptr, std::string("网络"), 9, broken);
    ASSERT_TRUE(settle([&] { return pageRequests().size() == 4 && !preview->webView.lock()->isLoading(); }, 10));
    advance(0.1);
    ASSERT_TRUE(preview->player && preview->player->currentItem());
    ASSERT_TRUE(settle([&] { return preview->player->currentItem()->status() != AVPlayerItemStatusUnknown; }));
    // The player and its item exist, but the item has failed. That is a different state from the
    // preview without music, which has no player.
    EXPECT_EQ(preview->player->currentItem()->status(), AVPlayerItemStatusFailed);
    {
        // Counting frames across 0.3 seconds proves the silence itself, whatever rate the player
        // reports.
        const size_t played = preview->player->framesPlayed();
        advance(0.3);
        EXPECT_EQ(preview->player->framesPlayed(), played) << "nothing plays";
    }
}

TEST_F(PreviewFlowTest, OpenedByQuickCreateTheEditActionEndsInTheEditor)
{
    makeWork(2, false);
    auto list = std::make_shared<RZWorkList>();
    list->ID = workID;
    list->ThemeId = 1;
    list->Uri = workAddress();
    // Used for three openings in this test. The entry is set before the push, and the push is not
    // animated, so the preview is on top at once. The wait also covers the time in which the web
    // view does not exist yet.
    auto open = [&] {
        auto preview = RZPreviewController::create();
        preview->setList(list);
        preview->hidesBottomBarWhenPushed = true;
        tabBar()->navigationController()->pushViewController(preview, false);
        EXPECT_TRUE(settle([&] { return preview->webView.lock() && !preview->webView.lock()->isLoading(); }, 10));
        advance(0.1);
        return preview;
    };

    // A stored copy: the editor opens at once, over the preview, and stays when the page's return
    // link arrives.
    auto preview = open();
    // Here nothing lies underneath that would offer a way back, so the close button is there; over
    // the editor it is left out.
    ASSERT_TRUE(preview->closeBtn);
    preview->editBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_TRUE(evaluated(*preview, "showAlert(window.curPageIndex)"));
    EXPECT_TRUE(evaluated(*preview, "window.stopAudio()")) << "no music of its own: the page's audio stops";
    advance(2);
    auto editorShown = std::dynamic_pointer_cast<RZFolioEditController>(tabBar()->navigationController()->topViewController());
    ASSERT_TRUE(editorShown) << "the user ends in the editor";
    EXPECT_EQ(editorShown->publishModel->ID, workID);
    // The stored SettingWorkID must name the work that the opened editor holds.
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->integerForKey("SettingWorkID"), workID);
    // With a copy in the database nothing is fetched.
    EXPECT_TRUE(server.requestsTo("/WorkV2/WorkData").empty());
    auto engine = engineOf(*preview);
    ASSERT_TRUE(engine);
    // Shows that the page's reply did arrive and was refused as a navigation. The editor was still
    // found on top, so the reply did not send the user back. The engine can still be asked because
    // the preview stays in the stack below the editor.
    EXPECT_TRUE(std::any_of(engine->navigations.begin(), engine->navigations.end(), [](const auto& n) { return n.URL == "folioapp://page/0" && !n.allowed; }));
    tabBar()->navigationController()->popToRootViewControllerAnimated(false);
    advance(8);

    // No stored copy: "/WorkV2/WorkData" fetches it; a malformed answer shows "出错啦" and stores nothing.
    ASSERT_TRUE(RZSqliteTool::deletePublishWithID(workID));
    preview = open();
    // The code says success, but the data is a string where an object is expected, so checking the
    // code alone would not be enough. The replaced answer is used once; the second edit below gets
    // the normal one.
    server.failNext("/WorkV2/WorkData", orchid::Fault::body(R"({"code":200,"message":"","data":"not a work"})"));
    preview->edit();
    ASSERT_TRUE(settle([&] { return server.requestsTo("/WorkV2/WorkData").size() == 1; }));
    ASSERT_TRUE(settle([&] { return toastsOn(preview->view()) == std::vector<std::string> { "出错啦" }; }));
    EXPECT_FALSE(RZSqliteTool::searchPublishWithID(workID));
    EXPECT_EQ(shownPreview(), preview) << "the screen stays";
    advance(1);
    // The same preview tries again: a failed fetch must leave it able to start another.
    preview->edit();
    ASSERT_TRUE(settle([&] { return std::dynamic_pointer_cast<RZFolioEditController>(tabBar()->navigationController()->topViewController()) != nullptr; }, 10));
    EXPECT_EQ(server.lastRequestTo("/WorkV2/WorkData")->json, (Json { { "workId", workID } }));
    // The fetched work is stored as well as opened, so a later edit can find its copy locally.
    auto stored = RZSqliteTool::searchPublishWithID(workID);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Pages.size(), 2u);
    tabBar()->navigationController()->popToRootViewControllerAnimated(false);
    advance(8);

    // The close button walks back in the page history, then leaves.
    preview = open();
    // This preview has loaded a single page, so there is no history to go back through and one
    // press leaves. The count of 1 afterwards is the root screen alone.
    preview->closeBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
    advance(1);
    EXPECT_EQ(tabBar()->navigationController()->viewControllers().size(), 1u);
}

TEST_F(PreviewFlowTest, AnEntryWithoutAnAddressIsPublishedFromThePreview)
{
    makeWork(2, false);
    auto work = RZSqliteTool::searchPublishWithID(workID);
    ASSERT_TRUE(work);
    // The entry has no Uri. That is what makes the preview publish the work instead of loading a
    // page.
    auto list = std::make_shared<RZWorkList>();
    list->ID = workID;
    list->Guid = work->Guid;
    list->Title = "发布的作品";
    list->Thumbnail = "http://img/cover.png";
    // The model and the entry are both set before the push, because publishing starts as the
    // screen opens: after 0.1 seconds the toast is already up.
    auto open = [&](std::shared_ptr<RZPublishModel> model) {
        auto preview = RZPreviewController::create();
        preview->pulishModel = model;
        preview->setList(list);
        tabBar()->navigationController()->pushViewController(preview, false);
        advance(0.1);
        return preview;
    };

    // No work, or a work without pages: only the toast.
    for (auto model : { std::shared_ptr<RZPublishModel>(), std::make_shared<RZPublishModel>() }) {
        auto preview = open(model);
        EXPECT_EQ(toastsOn(preview->view()), std::vector<std::string> { "作品页数是空哒~" });
        advance(1);
        EXPECT_TRUE(server.requestsTo("/Work/Publish").empty());
        tabBar()->navigationController()->popToRootViewControllerAnimated(false);
        advance(1);
    }

    // A failed publish stores no address, keeps the settings it stored, and the next opening tries again.
    server.failNext("/Work/Publish", orchid::Fault::code(500));
    auto preview = open(work);
    // The toast is up before the server has answered, so it is checked ahead of the wait for the
    // request.
    EXPECT_EQ(toastsOn(preview->view()), std::vector<std::string> { "上传中..." });
    ASSERT_TRUE(server.waitForRequests("/Work/Publish", 1, 5));
    // The condition is never true, so this simply lets 0.3 seconds of work go by. waitForRequests
    // returns when the server has the request, which is before the app has dealt with the answer.
    settle([] { return false; }, 0.3);
    EXPECT_FALSE(RZSqliteTool::searchListWithID(workID));
    auto settings = RZSqliteTool::searchMainsettingWithID(workID);
    // The record is written although publishing failed. Its values here are the defaults for a
    // work without settings, and the third opening changes this same record.
    ASSERT_TRUE(settings) << "a new record for the work";
    EXPECT_EQ(settings->backgroundColor, std::optional<std::string>("#FFFFFF"));
    EXPECT_EQ(settings->animation, std::optional<std::string>("push"));
    EXPECT_EQ(settings->mode, std::optional<std::string>("push"));
    // An absent value would turn into "x" and fail: the record must hold an empty string, not
    // nothing.
    EXPECT_EQ(settings->bgm.value_or("x"), "");
    // No request at all on the web view: without an address the preview loads nothing, not even an
    // empty page.
    EXPECT_FALSE(preview->webView.lock()->request());
    tabBar()->navigationController()->popToRootViewControllerAnimated(false);
    advance(1);

    // An answer whose data is no address (the entry, say) is no success either: nothing stored.
    server.failNext("/Work/Publish", orchid::Fault::body(R"({"code":200,"message":"","data":{"ID":1,"Url":"http://elsewhere/1"}})"));
    preview = open(work);
    // Requests are counted from the start of the test, so this second publish waits for 2 and the
    // next one for 3.
    ASSERT_TRUE(server.waitForRequests("/Work/Publish", 2, 5));
    settle([] { return false; }, 0.3);
    EXPECT_FALSE(RZSqliteTool::searchListWithID(workID));
    EXPECT_TRUE(server.requestsTo("/Work/Share").empty()) << "no share record without an address";
    tabBar()->navigationController()->popToRootViewControllerAnimated(false);
    advance(1);

    // With stored settings: copied into the work that goes out; the answer's address loads.
    settings->backgroundColor = "#112233";
    // These values differ from the defaults seen above, so each one can be followed into the
    // request: animation goes out as "Switch", mode as "Mode" and bgm as "BackgroundMusic". The
    // record has to be saved before the preview opens, because the preview reads it from the
    // database.
    settings->animation = "fade";
    settings->mode = "cover";
    settings->bgm = "http://music/a.mp3";
    ASSERT_TRUE(RZSqliteTool::saveMainSetting(*settings));
    preview = open(work);
    ASSERT_TRUE(server.waitForRequests("/Work/Publish", 3, 5));
    auto sent = server.lastRequestTo("/Work/Publish");
    // The default of 0 lets a missing ID fail as a plain mismatch instead of throwing.
    EXPECT_EQ(sent->json.value("ID", int64_t(0)), workID);
    EXPECT_EQ(sent->json.value("BackgroundColor", ""), "#112233");
    EXPECT_EQ(sent->json.value("Switch", ""), "fade");
    EXPECT_EQ(sent->json.value("Mode", ""), "cover");
    EXPECT_EQ(sent->json.value("BackgroundMusic", ""), "http://music/a.mp3");
    EXPECT_EQ(sent->json["Pages"].size(), 2u);
    // The answer lands on the main queue, then the share record goes out.
    ASSERT_TRUE(settle([&] { return server.requestsTo("/Work/Share").size() == 1; }));
    auto share = server.lastRequestTo("/Work/Share");
    // The title and the thumbnail come from the entry, not from the work. Width, height and
    // "canceled" travel as strings, so sending a number or a boolean would not match.
    EXPECT_EQ(share->json, (Json { { "Guid", *work->Guid }, { "Title", "发布的作品" }, { "Description", "" }, { "Width", "320" }, { "Height", "667" },
                               { "Thumbnail", "http://img/cover.png" }, { "canceled", "true" } }));
    auto entry = RZSqliteTool::searchListWithID(workID);
    ASSERT_TRUE(entry) << "the published list holds the entry";
    // The published list now holds the address from the server's answer. With it the next opening
    // would have a page to load.
    EXPECT_EQ(entry->Uri, std::optional<std::string>(workAddress()));
    ASSERT_TRUE(settle([&] { return pageRequests().size() == 1 && !preview->webView.lock()->isLoading(); }, 10));
    EXPECT_EQ(preview->webView.lock()->request()->absoluteString(), workAddress());
    // The host is the one that gets the cookie when the editor opens the preview; on the
    // publishing road the page is loaded without it. The count of 1 also shows that the failed
    // openings before it loaded nothing.
    EXPECT_EQ(pageRequests().front().headers.count("cookie"), 0u) << "loaded without setting the cookie";
    tabBar()->navigationController()->popToRootViewControllerAnimated(false);
    advance(1);
}

TEST_F(PreviewFlowTest, ThePreviewsButtonsAndTheMusicTip)
{
    makeWork(1, false);
    // The first two cases need the theme's real music to compare with, so the test stops here if
    // the catalogue has none.
    auto topic = RZSqliteTool::searchTopicWithID(3);
    ASSERT_TRUE(topic && topic->BgMusic && !topic->BgMusic->empty()) << "the catalogue's theme 3 has music";
    auto list = std::make_shared<RZWorkList>();
    list->ID = workID;
    list->ThemeId = 3;
    list->Uri = workAddress();
    struct Case {
        const char* name;
        bool musicFirst;
        std::optional<std::string> music;
        bool tip;
    };
    // The tip is decided at the moment the entry is set, by comparing the music held then with the
    // theme's. The first two rows use the same music in a different order: set afterwards, it no
    // longer brings the tip.
    const Case cases[] = {
        { "the theme's music set before the entry", true, *topic->BgMusic, true },
        { "the theme's music set after the entry", false, *topic->BgMusic, false },
        { "other music", true, std::string("http://music/other.mp3"), false },
        { "no music", true, std::nullopt, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto preview = RZPreviewController::create();
        if (c.musicFirst)
            preview->music = c.music;
        preview->setList(list);
        if (!c.musicFirst)
            preview->music = c.music;
        EXPECT_EQ(preview->showTips, c.tip);
        tabBar()->navigationController()->pushViewController(preview, false);
        advance(1);
        // A tip that was made but is not in a view counts as not showing.
        EXPECT_EQ(bool(preview->musicTipView && preview->musicTipView->superview()), c.tip);
        if (c.tip) {
            EXPECT_TRUE(preview->musicTipView->layer()->animationForKey("fadeinAnimation"));
            const double W = 375;
            // The tip scales from a 320-point design. At 375 it is about 54.5 wide and 19.9 high,
            // and starts at about 277.5, so its right edge meets the music button's left edge at
            // 332.
            EXPECT_EQ(preview->musicTipView->frame(), CGRectMake(W - 43 - W * 46.5 / 320, 5.5, W * 46.5 / 320, W * 17 / 320));
        }
        tabBar()->navigationController()->popToRootViewControllerAnimated(false);
        advance(1);
    }

    // The layout on the picture: the dark "返回编辑" strip, the red "完成" at the right.
    auto preview = RZPreviewController::create();
    preview->setList(list);
    tabBar()->navigationController()->pushViewController(preview, false);
    advance(1);
    // The two buttons share the bottom strip: 285 and 90 make the full 375. The strip starts at
    // 603, exactly where the web view ends, so neither covers the other.
    EXPECT_EQ(preview->editBtn->frame(), CGRectMake(0, 667 - 64, 375 - 90, 64));
    EXPECT_EQ(preview->doneBtn->frame(), CGRectMake(375 - 90, 667 - 64, 90, 64));
    EXPECT_EQ(preview->musicBtn->frame(), CGRectMake(375 - 43, 15, 33, 33));
    EXPECT_EQ(preview->closeBtn->frame(), CGRectMake(10, 10, 375 * 34 / 320.0, 375 * 34 / 320.0));
    EXPECT_EQ(preview->webView.lock()->frame(), CGRectMake(0, 0, 375, 667 - 64));
    auto screen = host->renderScreen();
    // Pixel positions are doubled points: (20, 1314) is 10 points from the left edge and 10 from
    // the bottom, inside the edit button and clear of its title.
    EXPECT_EQ(screen->pixelAt(20, (667 - 10) * 2) & 0xffffff, 0x191A1Cu);
    EXPECT_EQ(screen->pixelAt((375 - 10) * 2, (667 - 10) * 2) & 0xffffff, 0xEF2E59u);

    // "完成" presents the share page over the preview; its finished share pops to the root.
    bool shareBack = false;
    // The block holds a local by reference, so it must have run before the test ends; the share is
    // finished below, within this scope.
    preview->shareBackBlock = [&] { shareBack = true; };
    preview->doneBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
    advance(1);
    // The share page sits on a navigation stack of its own, presented over the preview. The
    // preview keeps a weak reference to it.
    auto nav = preview->sharePageStack.lock();
    ASSERT_TRUE(nav && nav->presentingViewController()) << "presented";
    auto share = std::dynamic_pointer_cast<RZShareMessageEditController>(nav->topViewController());
    ASSERT_TRUE(share) << "the real share page";
    ASSERT_TRUE(share->list());
    EXPECT_EQ(share->list()->ID, workID);
    // The share page needs to know the preview it came from, since finishing the share also has to
    // clear the preview's stack.
    EXPECT_EQ(share->precentVc.lock(), preview);
    // Publishing without a target: the page closes itself and the preview's stack returns to its root.
    share->titleTextField->setText("预览之后");
    share->shareBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
    advance(1);
    EXPECT_TRUE(shareBack);
    // After closing, the weak reference may be empty or the stack may still be alive but no longer
    // presented. Either one passes.
    EXPECT_FALSE(preview->sharePageStack.lock() && preview->sharePageStack.lock()->presentingViewController()) << "the share page closed";
    EXPECT_EQ(tabBar()->navigationController()->viewControllers().size(), 1u);
}

TEST_F(PreviewFlowTest, SigningOutDeletesTheCookieAndASignedOutPreviewSendsNone)
{
    makeWork(1, false);
    openEditor(false, true);
    storeDraft(workAddress());
    auto preview = previewFromEditor();
    ASSERT_TRUE(preview);
    // Counts the cookies instead of looking for one, so a second "_token" beside the first would
    // be noticed.
    auto tokenCookies = [] {
        size_t n = 0;
        for (const auto& c : NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookies())
            n += c->name() == "_token";
        return n;
    };
    EXPECT_EQ(tokenCookies(), 1u);
    tabBar()->navigationController()->popToRootViewControllerAnimated(false);
    advance(8);
    // The fixture holds a reference to the editor too. It is given up before signing out, so that
    // this reference does not keep the editor alive afterwards.
    editor.reset();
    RZChangeVCsTool::signOutLocally();
    advance(1);
    EXPECT_EQ(tokenCookies(), 0u);

    // Signed out, the page loads without a cookie.
    auto list = std::make_shared<RZWorkList>();
    list->ID = workID;
    list->Uri = workAddress();
    auto signedOut = RZPreviewController::create();
    signedOut->setList(list);
    tabBar()->navigationController()->pushViewController(signedOut, false);
    // The first request is the signed-in load from the start of the test, so the signed-out load
    // is the second and back() picks it.
    ASSERT_TRUE(settle([&] { return pageRequests().size() == 2; }, 10));
    // The host is the same one that received the cookie before. Its absence now comes from signing
    // out, not from the foreign-host rule.
    EXPECT_EQ(pageRequests().back().headers.count("cookie"), 0u);
    EXPECT_EQ(tokenCookies(), 0u);
}

// The whole road from the editor's preview through the real share page and visibility screens:
// "部分人" with a password, a title, Moments, "发布"; then a second publish as "仅自己可见".
TEST_F(PreviewFlowTest, PublishingFromThePreviewGoesThroughTheShareAndVisibilityScreens)
{
    // The WeChat state is static and shared between tests. It is reset first and then set up, or
    // requests from an earlier test would be counted below.
    WXApi::reset();
    WXApi::registerApp(RZAppKeys::weChatAppId());
    WXApi::setInstalled(true);
    makeWork(2, false);
    openEditor(false, true);
    const std::string cover = picture("cover.png", 0xff3366);
    // Written out instead of calling storeDraft, because this road also needs a cover and a Guid
    // for the share record.
    ASSERT_TRUE(RZSqliteTool::saveTrashList(
        Json { { "ID", workID }, { "Title", "测试作品" }, { "Url", workAddress() }, { "Public", 1 }, { "Thumbnail", cover }, { "Guid", "g-preview" } }));

    auto preview = previewFromEditor();
    ASSERT_TRUE(preview);
    // Two stacks are in play: this one holds the preview, and the one presented by the button
    // below holds the share and visibility screens. The end of the test checks both.
    auto stack = tabBar()->navigationController();
    preview->doneBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
    advance(1);
    auto nav = preview->sharePageStack.lock();
    ASSERT_TRUE(nav);
    auto page = std::dynamic_pointer_cast<RZShareMessageEditController>(nav->topViewController());
    ASSERT_TRUE(page);
    // The cover is loaded over the network. Publishing before it has arrived could leave the
    // message without the thumbnail that is checked below.
    ASSERT_TRUE(settle([&] { return page->thumbImageView->image() != nullptr; }, 10)) << "the cover arrives";

    page->titleTextField->setText("春天");
    page->click(page->weixinTimelineBtn.lock());
    EXPECT_EQ(page->selectedIndex, RZShareMessageEditController::WeixinTimeline);

    // The visibility row opens the real screens on the page's own stack.
    page->didSelectRowAtIndexPath(*page->tableView, NSIndexPath::indexPathForRow(1, 0));
    advance(1);
    auto privacy = std::dynamic_pointer_cast<RZPrivacyController>(nav->topViewController());
    ASSERT_TRUE(privacy) << "the visibility screen";
    // The same object, not an equal copy. A visibility stored by the privacy screens is therefore
    // seen by the share page without being handed back.
    EXPECT_EQ(privacy->list, page->list());
    privacy->didSelectRowAtIndexPath(*privacy->tableView, NSIndexPath::indexPathForRow(1, 0)); // 部分人
    advance(1);
    auto part = std::dynamic_pointer_cast<RZPrivacyPartController>(nav->topViewController());
    ASSERT_TRUE(part);
    part->didSelectRowAtIndexPath(*part->tableView, NSIndexPath::indexPathForRow(1, 0)); // 设置密码
    advance(1);
    auto password = std::dynamic_pointer_cast<RZPrivacyPWController>(nav->topViewController());
    ASSERT_TRUE(password);
    password->passWordTextField->setText(std::string("1234"));
    std::dynamic_pointer_cast<UIButton>(password->navigationItem()->rightBarButtonItem()->customView())->sendActionsForControlEvents(UIControlEventTouchUpInside);
    ASSERT_TRUE(server.waitForRequests("/WorkV2/VisibilityWork", 1, 5));
    // The request alone does not change the entry; Public becomes 4 when the answer has come back.
    // Publishing earlier would still go by the old visibility.
    ASSERT_TRUE(settle([&] { return page->list()->Public == 4; }, 10)) << "the answer stores the new visibility";
    advance(1);
    EXPECT_EQ(nav->topViewController(), page) << "back on the share page";
    auto visibility = server.lastRequestTo("/WorkV2/VisibilityWork")->json;
    EXPECT_EQ(visibility["Visibility"], 4);
    EXPECT_EQ(visibility["accessPwd"], "1234");
    EXPECT_EQ(page->list()->Public, 4);

    // Starts the log afresh, so the waits for one request below count this publish alone.
    server.clearRequests();
    page->shareBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
    ASSERT_TRUE(server.waitForRequests("/WorkV2/Setting", 1, 5));
    ASSERT_TRUE(server.waitForRequests("/Work/Share", 1, 5));
    advance(1);
    auto record = server.lastRequestTo("/Work/Share")->json;
    EXPECT_EQ(record["Title"], "春天");
    EXPECT_EQ(record["Width"], "320");
    EXPECT_EQ(record["Height"], "667");
    // Must stop the test on a mismatch, because the next line takes the first element.
    ASSERT_EQ(WXApi::sentRequests().size(), 1u);
    auto sent = WXApi::sentRequests()[0].message;
    ASSERT_TRUE(sent && sent->message);
    // Scene 1 is WeChat's value for Moments, matching the button chosen on the page.
    EXPECT_EQ(sent->scene, 1);
    // The thumbnail is decoded again from the bytes that were sent, so the check covers a readable
    // image as well as its width.
    auto thumb = CGImageCreateWithData(sent->message->thumbData);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(CGImageGetWidth(thumb), 100u);
    // Publishing moves the entry: it leaves the drafts and appears in the published list, so it is
    // not found in both.
    EXPECT_FALSE(RZSqliteTool::searchTrashWithID(workID)) << "no longer a draft";
    EXPECT_TRUE(RZSqliteTool::searchListWithID(workID)) << "published";
    EXPECT_FALSE(nav->presentingViewController()) << "the share page closed";
    EXPECT_EQ(stack->viewControllers().size(), 1u) << "the preview's stack is at its root";

    // "仅自己可见": the share page publishes to nobody.
    WXApi::reset();
    WXApi::registerApp(RZAppKeys::weChatAppId());
    WXApi::setInstalled(true);
    // The second round starts from the entry that the first publish stored, with its address, so
    // the preview loads the page instead of publishing the work.
    auto list = RZSqliteTool::searchListWithID(workID);
    ASSERT_TRUE(list);
    auto again = RZPreviewController::create();
    again->setList(list);
    stack->pushViewController(again, false);
    ASSERT_TRUE(settle([&] { return again->webView.lock() && !again->webView.lock()->isLoading(); }, 10));
    again->doneBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
    advance(1);
    auto page2 = std::dynamic_pointer_cast<RZShareMessageEditController>(again->sharePageStack.lock()->topViewController());
    ASSERT_TRUE(page2);
    page2->click(page2->weixinSessionBtn.lock());
    page2->didSelectRowAtIndexPath(*page2->tableView, NSIndexPath::indexPathForRow(1, 0));
    advance(1);
    auto privacy2 = std::dynamic_pointer_cast<RZPrivacyController>(page2->navigationController()->topViewController());
    ASSERT_TRUE(privacy2);
    privacy2->didSelectRowAtIndexPath(*privacy2->tableView, NSIndexPath::indexPathForRow(2, 0)); // 仅自己
    advance(1);
    // On this screen the choice goes out with the left bar button, on the way back. The password
    // screen used its right one.
    std::dynamic_pointer_cast<UIButton>(privacy2->navigationItem()->leftBarButtonItem()->customView())->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // The log was cleared after the password round, so a count of 1 here is the new visibility
    // request.
    ASSERT_TRUE(server.waitForRequests("/WorkV2/VisibilityWork", 1, 5));
    ASSERT_TRUE(settle([&] { return page2->list()->Public == 2; }, 10));
    server.clearRequests();
    page2->shareBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
    ASSERT_TRUE(server.waitForRequests("/WorkV2/Setting", 1, 5));
    // The settings still go to the service. The extra second gives a share record or a WeChat
    // message the time to turn up before the checks that there is none.
    advance(1);
    EXPECT_TRUE(server.requestsTo("/Work/Share").empty());
    EXPECT_TRUE(WXApi::sentRequests().empty());
}
