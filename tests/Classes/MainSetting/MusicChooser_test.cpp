// The music chooser from the real editor: the empty catalogue's no-music entry, the pull that
// fetches the service's catalogue, a tap that plays the tone and writes the work's settings, the
// search with "试听" and "确定", leaving back to the editor; and the faults mended: the settings of
// the opener's work whatever "SettingWorkID" says, only the latest search's answer listed, a refresh
// answer stored whole or not at all.
#include "MusicChooserFixture.h"

#include <UIKit/UIApplication.h>

using namespace music_test;

namespace {

class MusicChooserTest : public MusicChooserFixture {};

// Alpha, red, green and blue from the top byte down: 0xFA is 250, 0x61 is 97 and 0x43 is 67.
constexpr uint32_t kAccent = 0xFFFA6143;

// Compares red, green and blue one by one and leaves alpha out. At the default tolerance 250 and
// 242 match, 250 and 241 do not; one channel too far off is enough to fail.
bool near(uint32_t a, uint32_t b, int tolerance = 8)
{
    // Each channel is cast to int before the subtraction, because an unsigned difference below
    // zero would wrap to a huge number.
    for (int shift : { 16, 8, 0 })
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > tolerance)
            return false;
    return true;
}

} // namespace

TEST_F(MusicChooserTest, FromAnEmptyCatalogueToAPulledOnePickedPlayedAndStored)
{
    makeWork(1, false);
    // Must come after the fixture's wait for the launch sync, which would otherwise fill the table
    // again, and before the chooser opens, which is when the no-music entry is created.
    emptyMusicTable();
    openEditor();
    openChooser();
    EXPECT_EQ(chooser->title(), "音乐");
    EXPECT_FALSE(tabBar()->navigationController()->isNavigationBarHidden());
    EXPECT_EQ(chooser->searchView->frame(), CGRectMake(0, 64, 375, 44));
    // The list begins where the search bar ends, 64 + 44 = 108.
    EXPECT_EQ(chooser->tableView->frame(), CGRectMake(0, 108, 375, 667 - 44));
    EXPECT_EQ(chooser->searchView->placeholder(), "搜索更多音乐");
    ASSERT_TRUE(chooser->refreshHeader());
    EXPECT_TRUE(server.requestsTo("/Media/Musics").size() == 1) << "nothing fetched until the user pulls (the launch's sync only)";

    // One group, one stored row: the no-music entry.
    EXPECT_EQ(rows(), std::vector<std::string> { "无音乐/无音乐" });
    // The no-music row is really stored in the table just emptied, and not merely shown by the
    // screen.
    ASSERT_EQ(RZSqliteTool::bgmCount(), 1);
    auto none = RZSqliteTool::searchBgmWith("无音乐");
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0]->Id, 1);
    EXPECT_EQ(none[0]->Url(), "");
    // 32 hex digits and 4 hyphens make the 36 characters.
    EXPECT_EQ(none[0]->customBgm->size(), 36u) << "a GUID";

    // Pull: the service's entries under their categories; the header is gone.
    pullCatalogue();
    // The header goes away once a good answer is stored, so its absence serves as the sign that
    // the refresh has finished.
    ASSERT_TRUE(settle([&] { return !chooser->refreshHeader(); }));
    EXPECT_EQ(server.requestsTo("/Media/Musics").size(), 2u);
    EXPECT_EQ(rows(), (std::vector<std::string> { "无音乐/无音乐", "轻音乐/清晨", "自然/海浪" }));
    // The left side is read again after the refresh, while none was read before it. Settings that
    // point to this key therefore stay valid when the service's list is replaced.
    EXPECT_EQ(RZSqliteTool::searchBgmWith("无音乐")[0]->customBgm, none[0]->customBgm) << "the no-music entry keeps its key";
    EXPECT_EQ(chooser->tableView->contentInset().top, 0) << "the header's inset is given back";
    // With the header gone a second pull has nothing to trigger, so the count stays at the
    // launch's sync plus one refresh.
    pullCatalogue();
    advance(1);
    EXPECT_EQ(server.requestsTo("/Media/Musics").size(), 2u) << "once per visit";

    // Tap "清晨": it plays, and the work's settings hold the choice.
    auto row = catalogueRow("清晨");
    ASSERT_TRUE(row);
    host->tap(row);
    ASSERT_TRUE(previewLoaded());
    // previewLoaded also returns true for an item that failed, so readiness has to be checked
    // separately.
    EXPECT_EQ(chooser->currentPlayer()->currentItem()->status(), AVPlayerItemStatusReadyToPlay);
    advance(1.0);
    const auto* played = sink->recordFor(musicURL("morning.mp3"));
    ASSERT_TRUE(played);
    // 44100 frames are one second at 44.1 kHz; the 10 % tolerance accepts roughly 39690 to 48510.
    EXPECT_NEAR(double(played->frames), 44100, 44100 * 0.1) << "about one second of the tone";
    EXPECT_GT(played->peak, 2500);
    auto settings = RZSqliteTool::searchMainsettingWithID(workID);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->bgm, musicURL("morning.mp3"));
    // The no-music entry has Id 1 too. The index alone does not identify the choice; together with
    // customBgm, "网络" for the service's entries, it does.
    EXPECT_EQ(settings->bgmIndex, 1);
    EXPECT_EQ(settings->customBgm, "网络");
    EXPECT_EQ(chooser->selectedURL, musicURL("morning.mp3"));
    // The chosen row shows the accent colour and its tick on the screen.
    advance(0.5);
    // The row is looked up again because the list may have given this entry another cell since the
    // tap.
    row = catalogueRow("清晨");
    ASSERT_TRUE(row && row->showsChosen());
    EXPECT_FALSE(catalogueRow("无音乐")->showsChosen());
    auto screen = host->renderScreen();
    // A null target view converts to window coordinates, which are in points. The rendered picture
    // has two pixels to the point, hence the factor 2 below.
    const CGPoint tick = row->rightArrowView()->convertPointToView(CGPointMake(7.5, 6), nullptr);
    int accent = 0;
    // Half-point steps at two pixels a point visit neighbouring pixels: 13 rows of 17, 221 samples
    // around the middle of the tick. The wider tolerance of 30 also counts pixels softened at its
    // edges.
    for (int dy = -6; dy <= 6; ++dy)
        for (int dx = -8; dx <= 8; ++dx)
            if (near(screen->pixelAt(size_t((tick.x + dx * 0.5) * 2), size_t((tick.y + dy * 0.5) * 2)), kAccent, 30))
                ++accent;
    EXPECT_GT(accent, 10) << "the tick in (250, 97, 67)";

    // Search "海": one result; "试听" plays it; "确定" stores one online entry and chooses it.
    search("海");
    EXPECT_TRUE(tabBar()->navigationController()->isNavigationBarHidden()) << "the bar hides while searching";
    EXPECT_EQ(chooser->searchView->frame().origin.y, 20);
    ASSERT_EQ(chooser->webBgms().size(), 1u);
    EXPECT_EQ(chooser->webBgms()[0]->Title, "海浪");
    EXPECT_EQ(chooser->tipsView()->alpha(), 0);
    ASSERT_TRUE(chooser->existingWebBgmTableView());
    EXPECT_FALSE(chooser->existingWebBgmTableView()->isHidden());
    auto result = resultRow(0);
    ASSERT_TRUE(result);
    host->tap(result->listenBtn);
    ASSERT_TRUE(previewLoaded());
    advance(1.0);
    ASSERT_TRUE(sink->recordFor(musicURL("waves.mp3")));
    EXPECT_NEAR(double(sink->recordFor(musicURL("waves.mp3"))->frames), 44100, 44100 * 0.1);
    // Listening marks the result itself, so the button's selected state can be restored whenever
    // its cell is built again.
    EXPECT_EQ(chooser->webBgms()[0]->selectIndex, 100);
    result = resultRow(0);
    ASSERT_TRUE(result && result->listenBtn->isSelected());
    screen = host->renderScreen();
    // A point 4 in from the button's corner shows its background, clear of the label in the
    // middle.
    const CGPoint corner = result->listenBtn->convertPointToView(CGPointMake(4, 4), nullptr);
    EXPECT_TRUE(near(screen->pixelAt(size_t(corner.x * 2), size_t(corner.y * 2)), kAccent)) << "a listened result's 试听";

    host->tap(result->selectBtn);
    advance(1);
    auto online = RZSqliteTool::searchBgmWith("在线音乐");
    ASSERT_EQ(online.size(), 1u);
    EXPECT_EQ(online[0]->Name, "海浪");
    EXPECT_EQ(online[0]->Url(), musicURL("waves.mp3"));
    // Online music is stored with Id 0, apart from the service's entries, which start at 1 here.
    // It is told apart by its own customBgm key.
    EXPECT_EQ(online[0]->Id, 0);
    // Kept for the rest of the test: the settings must point to this key, and a second choice must
    // not change it.
    const std::string key = online[0]->customBgm.value_or("");
    EXPECT_EQ(chooser->selectedCustomBgm, key);
    EXPECT_EQ(chooser->selectedBgmID, 0);
    settings = RZSqliteTool::searchMainsettingWithID(workID);
    EXPECT_EQ(settings->bgm, musicURL("waves.mp3"));
    EXPECT_EQ(settings->customBgm, key);
    EXPECT_EQ(settings->bgmIndex, 0);
    // The online group goes right after the no-music group and before the service's categories,
    // which makes it section 1.
    EXPECT_EQ(rows(), (std::vector<std::string> { "无音乐/无音乐", "在线音乐/海浪", "轻音乐/清晨", "自然/海浪" }));
    // The search closed and the list shows row 0 of section 1 at its top, as far as it can scroll.
    EXPECT_FALSE(chooser->searchView->showsCancelButton());
    EXPECT_FALSE(chooser->existingWebBgmTableView());
    EXPECT_TRUE(chooser->webBgms().empty());
    EXPECT_EQ(chooser->searchView->frame().origin.y, 64);
    EXPECT_FALSE(tabBar()->navigationController()->isNavigationBarHidden());
    EXPECT_FALSE(chooser->currentPlayer()) << "the preview stopped";
    const double rowTop = chooser->tableView->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 1)).origin.y;
    // A short list cannot scroll far enough to bring the row to the top, so the smaller value
    // counts. With a row top of 100 and a largest offset of 40, the list stops at 40.
    EXPECT_DOUBLE_EQ(chooser->tableView->contentOffset().y, std::min(rowTop, chooser->tableView->maximumContentOffset().y));
    EXPECT_TRUE(catalogueRow("海浪") && catalogueRow("海浪")->showsChosen());

    // A second "确定" overwrites the online entry and keeps its key.
    search("清");
    ASSERT_EQ(chooser->webBgms().size(), 1u);
    host->tap(resultRow(0)->selectBtn);
    advance(1);
    online = RZSqliteTool::searchBgmWith("在线音乐");
    // Still one online entry after two choices: the second replaced the first in place and added
    // no row.
    ASSERT_EQ(online.size(), 1u);
    EXPECT_EQ(online[0]->customBgm, key);
    EXPECT_EQ(online[0]->Name, "清晨");
    EXPECT_EQ(online[0]->Url(), musicURL("morning.mp3"));

    // Back: the editor gets the choice and sends it.
    const size_t sent = server.requestsTo("/WorkV2/UptBgMusic").size();
    tapBack();
    EXPECT_EQ(tabBar()->navigationController()->topViewController(), editor);
    // Counted from before leaving, so an earlier upload by the editor cannot satisfy the wait.
    ASSERT_TRUE(settle([&] { return server.requestsTo("/WorkV2/UptBgMusic").size() > sent; }));
    EXPECT_EQ(server.lastRequestTo("/WorkV2/UptBgMusic")->json.value("musicUrl", std::string()), musicURL("morning.mp3"));
    EXPECT_EQ(server.lastRequestTo("/WorkV2/UptBgMusic")->json.value("workId", int64_t(0)), workID);
}

TEST_F(MusicChooserTest, TheChoiceGoesToTheOpenersWorkWhateverSettingWorkIDSays)
{
    makeWork(1, false);
    openEditor();
    // Another screen moved the key on meanwhile.
    NSUserDefaults::standardUserDefaults()->setInteger(workID + 4242, "SettingWorkID");
    // The chooser opens after the key was changed. If it took its work from the user defaults, it
    // would get workID + 4242 and write the choice there.
    openChooser();
    EXPECT_EQ(chooser->settingWorkID, workID);
    auto row = catalogueRow("海浪");
    ASSERT_TRUE(row);
    host->tap(row);
    advance(0.5);
    auto settings = RZSqliteTool::searchMainsettingWithID(workID);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->bgm, musicURL("waves.mp3"));
    // The service's Id for "海浪", not its position within its group, where it is the first row.
    EXPECT_EQ(settings->bgmIndex, 2);
    EXPECT_FALSE(RZSqliteTool::searchMainsettingWithID(workID + 4242)) << "the other work is untouched";
    // The no-music entry stores an empty address with Id 1 and its own key.
    host->tap(catalogueRow("无音乐"));
    advance(0.5);
    settings = RZSqliteTool::searchMainsettingWithID(workID);
    EXPECT_EQ(settings->bgm, "");
    EXPECT_EQ(settings->bgmIndex, 1);
    // Needed next to the index, because "清晨" has Id 1 as well and the two choices would otherwise
    // look the same.
    EXPECT_EQ(settings->customBgm, RZSqliteTool::searchBgmWith("无音乐")[0]->customBgm);
    EXPECT_EQ(settings->backgroundColor, "#000000") << "a new record's defaults";
    EXPECT_EQ(settings->mode, "push");
    EXPECT_EQ(settings->animation, "push");
    // Reopened, the stored choice is shown.
    tapBack();
    openChooser();
    // The new chooser has to find the choice in the stored settings; it must mark this row and not
    // "清晨", which shares its Id.
    EXPECT_TRUE(catalogueRow("无音乐")->showsChosen());
    EXPECT_FALSE(catalogueRow("海浪")->showsChosen());
}

TEST_F(MusicChooserTest, OnlyTheLatestSearchFillsTheResults)
{
    makeWork(1, false);
    openEditor();
    openChooser();
    // The first search's answer comes late, after the second one's.
    server.failNext("/Media/Search", orchid::Fault::delay(1500));
    // Passing false returns without waiting, so both searches are under way together. The delay
    // applies to the next request, which is this one.
    search("清", false);
    search("海", false);
    // Both transfers must have ended before the results are read; otherwise the late first answer
    // could still arrive after the check and go unnoticed.
    ASSERT_TRUE(settle([&] { return server.requestsTo("/Media/Search").size() == 2 && HTTPClient::activeTransfers() == 0; }, 10));
    advance(0.3);
    // The first search would have listed "清晨", so its late answer neither replaced the list nor
    // added to it.
    ASSERT_EQ(chooser->webBgms().size(), 1u);
    EXPECT_EQ(chooser->webBgms()[0]->Title, "海浪");
    EXPECT_EQ(chooser->existingWebBgmTableView()->numberOfRowsInSection(0), 1);

    // An answer that comes after the search was closed adds nothing either.
    server.failNext("/Media/Search", orchid::Fault::delay(800));
    search("清", false);
    // The search is closed while its answer is still held back, by calling the delegate method the
    // cancel button leads to.
    chooser->searchBarCancelButtonClicked(*chooser->searchView);
    ASSERT_TRUE(settle([&] { return HTTPClient::activeTransfers() == 0; }, 10));
    advance(0.3);
    EXPECT_TRUE(chooser->webBgms().empty());
    EXPECT_FALSE(chooser->existingWebBgmTableView());
}

TEST_F(MusicChooserTest, AFailedOrEmptySearchShowsTheNoResultsTipAndBadAddressesStaySilent)
{
    makeWork(1, false);
    openEditor();
    openChooser();
    host->tap(chooser->searchView->textField());
    advance(0.5);
    EXPECT_TRUE(chooser->searchView->showsCancelButton());
    // The same tip serves two states. Before a search it invites the user to look for more music;
    // after one without results it changes its text and shows its button.
    EXPECT_EQ(chooser->tipsView()->alpha(), 1);
    EXPECT_FALSE(chooser->tipsView()->haveResults());
    EXPECT_EQ(chooser->tipsView()->label1->text(), "搜索更多音乐");
    struct Case {
        const char* name;
        std::optional<orchid::Fault> fault;
        const char* text;
    };
    // An empty result, an error code and an unreadable body must all end in the same state, so the
    // user is not left with a spinner or an old list.
    const Case cases[] = { { "no result", std::nullopt, "不存在的歌" }, { "a failed call", orchid::Fault::code(500), "海" },
        { "an unreadable answer", orchid::Fault::malformed(), "海" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fault)
            server.failNext("/Media/Search", *c.fault);
        search(c.text);
        EXPECT_EQ(chooser->tipsView()->alpha(), 1);
        // True although nothing was found: before the first search it was false, and the tip's
        // second text goes with it.
        EXPECT_TRUE(chooser->tipsView()->haveResults());
        EXPECT_EQ(chooser->tipsView()->label1->text(), "没有你想要的结果?");
        EXPECT_FALSE(chooser->tipsView()->btn->isHidden());
        // The results list exists from the search on but stays hidden, so the tip is not covered.
        EXPECT_TRUE(chooser->existingWebBgmTableView()->isHidden());
        EXPECT_FALSE(chooser->ac()->isAnimating());
    }
    // An empty text only stops the preview.
    const size_t searches = server.requestsTo("/Media/Search").size();
    // No request is expected, so the helper must not wait for an answer; that wait would run out
    // and fail the test.
    search("", false);
    advance(0.5);
    EXPECT_EQ(server.requestsTo("/Media/Search").size(), searches);

    // A result whose address is no URL stays silent.
    server.setMusics(Json::parse(R"([{"Id":9,"Name":"坏地址","Url":"/music/bad name%.mp3","Category":"轻音乐"}])"));
    // The server searches the catalogue set just above, so the entry with a space and a bare
    // percent sign in its address comes back as a normal result.
    search("坏");
    ASSERT_EQ(chooser->webBgms().size(), 1u);
    host->tap(resultRow(0)->listenBtn);
    // True here because the item failed; the wait ends on either outcome.
    ASSERT_TRUE(previewLoaded());
    EXPECT_EQ(chooser->currentPlayer()->currentItem()->status(), AVPlayerItemStatusFailed);
    advance(1);
    // Not one frame reached the audio output, from this address or another.
    EXPECT_EQ(sink->totalFrames(), 0u);
    EXPECT_EQ(chooser->webBgms()[0]->selectIndex, 100);
}

TEST_F(MusicChooserTest, ARefreshAnswerIsStoredWholeOrNotAtAll)
{
    makeWork(1, false);
    openEditor();
    openChooser();
    const auto before = rows();
    // A case brings a fault, a catalogue or both. Null musics leaves the server's catalogue as it
    // is.
    struct Case {
        const char* name;
        std::optional<orchid::Fault> fault;
        Json musics;
    };
    const Case cases[] = {
        { "a failed call", orchid::Fault::code(500), nullptr },
        { "a broken answer", orchid::Fault::truncated(), nullptr },
        { "no list", orchid::Fault::body(R"({"code":200,"data":{"Id":5}})"), nullptr },
        // The first entry is fine, the second is no entry: neither is stored.
        { "an entry that cannot be read", std::nullopt, Json::parse(R"([{"Id":5,"Name":"新歌","Url":"/music/morning.m4a","Category":"新"},7])") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fault)
            server.failNext("/Media/Musics", *c.fault);
        if (!c.musics.is_null())
            server.setMusics(c.musics);
        // Counted for each case, so the wait below ends on this case's own request and not on one
        // from an earlier case.
        const size_t calls = server.requestsTo("/Media/Musics").size();
        pullCatalogue();
        ASSERT_TRUE(settle([&] { return server.requestsTo("/Media/Musics").size() > calls && HTTPClient::activeTransfers() == 0; }));
        advance(1);
        // A failed refresh does not use up the visit's one fetch. The next case depends on this,
        // since it pulls the same header again.
        ASSERT_TRUE(chooser->refreshHeader()) << "the header stays to pull again";
        EXPECT_FALSE(chooser->refreshHeader()->isRefreshing());
        EXPECT_EQ(chooser->tableView->contentInset().top, 0);
        // Two of the cases carry an Id of 5. Finding it would mean that part of a rejected answer
        // had been stored.
        EXPECT_FALSE(RZSqliteTool::searchBgmWithID(5));
        EXPECT_EQ(rows(), before);
    }
    // A good answer after them is stored, entries with the same Id in one row.
    server.setMusics(Json::parse(R"([{"Id":5,"Name":"新歌","Url":"/music/morning.m4a","Category":"新"},{"Id":5,"Name":"新歌二","Url":"/music/waves.m4a","Category":"新","customBgm":"own"}])"));
    pullCatalogue();
    ASSERT_TRUE(settle([&] { return !chooser->refreshHeader(); }));
    auto stored = RZSqliteTool::searchBgmWithID(5);
    ASSERT_TRUE(stored);
    // Of two entries with the same Id, the later one in the answer wins.
    EXPECT_EQ(stored->Name, "新歌二");
    // The "own" sent by the service is replaced: its entries are stored under "网络", the key by
    // which a choice is matched to its row.
    EXPECT_EQ(stored->customBgm, "网络");
    EXPECT_EQ(RZSqliteTool::searchBgmWith("新").size(), 1u);
    EXPECT_EQ(rows().back(), "新/新歌二");
}

TEST_F(MusicChooserTest, LeavingWithoutAChoiceAnswersTheOpenerAndTheFooterOpensTheMusicSite)
{
    makeWork(1, false);
    openEditor();
    openChooser();
    EXPECT_EQ(chooser->selectedURL, serviceWork().value("BackgroundMusic", std::string())) << "the work's music when no settings are stored";
    EXPECT_EQ(chooser->footerButton()->frame().size, CGSizeMake(375, 100));
    // Sending the action directly works even when the footer is scrolled out of sight.
    chooser->footerButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    ASSERT_EQ(UIApplication::sharedApplication()->openedURLs().size(), 1u);
    EXPECT_EQ(UIApplication::sharedApplication()->openedURLs()[0], "https://music.folio.example/?utm_source=folio");
    EXPECT_EQ(RZBGMSettingController::musicSiteAddress(), "https://music.folio.example/?utm_source=folio");
    const size_t sent = server.requestsTo("/WorkV2/UptBgMusic").size();
    tapBack();
    EXPECT_EQ(tabBar()->navigationController()->topViewController(), editor);
    ASSERT_TRUE(settle([&] { return server.requestsTo("/WorkV2/UptBgMusic").size() > sent; }));
    // Leaving reports the current choice even when nothing was tapped, so the editor sends the
    // work's own music back unchanged.
    EXPECT_EQ(server.lastRequestTo("/WorkV2/UptBgMusic")->json.value("musicUrl", std::string()), serviceWork().value("BackgroundMusic", std::string()));
    EXPECT_FALSE(RZSqliteTool::searchMainsettingWithID(workID)) << "nothing chosen, nothing written";
}

TEST_F(MusicChooserTest, ALocalEditKeepsTheOpenersChoiceAndWritesNoSettings)
{
    // Records each answer as one JSON value with null for an absent key or address, so a single
    // comparison checks all three parts and a missing value differs from an empty one.
    struct Opener : RZBGMSettingControllerDelegate {
        std::vector<Json> answers;
        void bgmSettingController(const std::shared_ptr<UIViewController>&, const std::optional<std::string>& key, int64_t id, const std::optional<std::string>& url) override
        {
            answers.push_back(Json { { "key", key ? Json(*key) : Json() }, { "id", id }, { "url", url ? Json(*url) : Json() } });
        }
    };
    makeWork(1, false);
    // Stored settings that a local edit must neither read nor change.
    RZMainSettingModel stored;
    stored.ID = workID;
    stored.bgm = "http://elsewhere/a.mp3";
    stored.bgmIndex = 2;
    stored.customBgm = "网络";
    // Saved before the chooser exists, so a chooser that read settings in a local edit would find
    // Id 2 and mark "海浪" as chosen.
    ASSERT_TRUE(RZSqliteTool::saveMainSetting(stored));
    auto opener = std::make_shared<Opener>();
    // Built by hand because the editor's menu opens it for a stored work. The flag, the choice and
    // the callbacks are set before the push, which is what brings the screen up.
    chooser = RZBGMSettingController::create();
    chooser->isLocalEdit = true;
    chooser->settingWorkID = workID;
    chooser->selectedCustomBgm = "网络";
    chooser->selectedBgmID = 1;
    // This address belongs to no row, so marking "清晨" as chosen has to come from the key and the
    // Id.
    chooser->selectedURL = "http://theme/music.mp3";
    chooser->delegate = opener;
    int backs = 0;
    // The block holds a reference to a local variable, so it may run only while this test's body
    // is still active.
    chooser->backBlock = [&] { ++backs; };
    tabBar()->navigationController()->pushViewController(chooser, true);
    advance(1);
    // Still the opener's 1 and not the stored 2, so the settings were not read.
    EXPECT_EQ(chooser->selectedBgmID, 1);
    ASSERT_TRUE(catalogueRow("清晨"));
    EXPECT_TRUE(catalogueRow("清晨")->showsChosen()) << "the opener's choice";
    EXPECT_FALSE(catalogueRow("海浪")->showsChosen());
    host->tap(catalogueRow("海浪"));
    ASSERT_TRUE(previewLoaded());
    advance(0.5);
    EXPECT_TRUE(sink->recordFor(musicURL("waves.mp3")));
    EXPECT_EQ(chooser->selectedURL, musicURL("waves.mp3"));
    auto settings = RZSqliteTool::searchMainsettingWithID(workID);
    // The tap changed the chooser's own selection and started the preview, yet the stored record
    // keeps its old address and index.
    EXPECT_EQ(settings->bgm, "http://elsewhere/a.mp3");
    EXPECT_EQ(settings->bgmIndex, 2);
    tapBack();
    EXPECT_EQ(backs, 1);
    // One answer for the whole visit, given on leaving with the final choice; the tap itself did
    // not notify the opener.
    ASSERT_EQ(opener->answers.size(), 1u);
    EXPECT_EQ(opener->answers[0], (Json { { "key", "网络" }, { "id", 2 }, { "url", musicURL("waves.mp3") } }));
    EXPECT_FALSE(chooser->currentPlayer()) << "leaving stops the preview";
}
