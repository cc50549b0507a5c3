// The share page on the headless host against the stand-in: filling it from an entry, the target
// choice, publishing (store, share record, settings, the target's message), visibility answers, the
// cover rule and its pixels.
#include "ShareFixture.h"

#include <Host/TextInputDriver.h>
#include <Main/View/GlazeView.h>
#include <Main/View/RZImageView.h>
#include <Share/View/RZShareCell.h>
#include <UIKit/UIButton.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITableViewCell.h>

#include <Foundation/Device.h>

namespace {

// Drives the share page and looks for the outcome in the page's fields, the requests the test
// server recorded, the local store and the messages handed to WeChat. Most cases make a draft with
// draftWork, open the page over it and call the page's own methods. The store has two sides:
// searchTrashWithID finds drafts, cacheWorkLists published works, and publishing moves an entry
// from one to the other. Requests are cleared just before the action under test, so what is read
// afterwards belongs to that action.
class SharePageTest : public ShareFixture {
protected:
    // Finds a target by tag, not by position, since the row's order differs from the tag order.
    // Members that are not buttons are passed over, and an unknown tag gives null.
    std::shared_ptr<UIButton> targetButton(RZShareMessageEditController& page, int64_t tag)
    {
        for (const auto& v : page.btns())
            if (auto b = std::dynamic_pointer_cast<UIButton>(v); b && b->tag() == tag)
                return b;
        return nullptr;
    }
    // Looks through the published works alone, so null also means that the entry is still a draft.
    std::shared_ptr<RZWorkList> storedPublished(int64_t id)
    {
        for (const auto& e : RZSqliteTool::cacheWorkLists())
            if (e->ID == id)
                return e;
        return nullptr;
    }
    // Gives nullopt when the route has had no request. The callers dereference the result at once,
    // so they first wait for the request with waitForRequests.
    std::optional<Json> lastBody(const std::string& route)
    {
        auto r = server.lastRequestTo(route);
        if (!r)
            return std::nullopt;
        return r->json;
    }
};

} // namespace

// The cases fit a scan from the left in which two tags never share a '#'. "#一#中间#二#" holds the
// tags "#一#" and "#二#", and the last one becomes the topic. "#a#b#" holds "#a#" alone, because its
// second '#' is already used, so "b#" stays in the box. A '#' without a partner is plain text.
TEST_F(SharePageTest, TitleAndTopicAreSplitAsTheLastTagWins)
{
    struct Case {
        const char* title;
        const char* box;
        std::optional<std::string> topic;
    };
    const std::vector<Case> cases = {
        { "春游", "春游", std::nullopt },
        { "春游#踏青#", "春游", "#踏青#" },
        { "#踏青#春游", "春游", "#踏青#" },
        { "#一#中间#二#", "#一#中间", "#二#" },
        { "#a#b#", "b#", "#a#" },
        { "没有#结尾", "没有#结尾", std::nullopt },
        { "", "", std::nullopt },
    };
    launchToTabBar();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto page = RZShareMessageEditController::init();
        auto entry = std::make_shared<RZWorkList>();
        entry->ID = 1;
        entry->Title = std::string(c.title);
        // Setting the entry fills the box and the topic at once; the page need not be presented
        // for that.
        page->setList(entry);
        EXPECT_EQ(page->titleTextField->text(), c.box);
        EXPECT_EQ(page->topicTitle, c.topic);
        // The topic is joined on at the end wherever it stood before: "#踏青#春游" comes back as
        // "春游#踏青#".
        EXPECT_EQ(page->realTitle(), std::string(c.box) + c.topic.value_or(""));
    }
}

// Codes 3 and 4 share one text although 4 is the one that carries a password. Codes outside 1 to 4
// give an empty text, not an error.
TEST_F(SharePageTest, VisibilityTextsOfEveryCode)
{
    const std::vector<std::pair<int64_t, std::string>> cases = { { 0, "" }, { 1, "所有人" }, { 2, "仅自己可见" }, { 3, "部分人" }, { 4, "部分人" }, { 9, "" } };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(RZShareMessageEditController::getPrivaryStringWith(code), text) << code;
}

TEST_F(SharePageTest, TheDefaultTitleOpensEmptyAndIsRefused)
{
    // This signs the user in, so it has to run before the token is read for the nickname.
    auto entry = draftWork("placeholder");
    auto user = RZUserInfoModel::takeUserToken();
    ASSERT_TRUE(user && user->nickname);
    // Changed on the entry in memory after the draft was saved. The nickname with this suffix
    // counts as no title, so the box opens empty and the user has to type one.
    entry->Title = *user->nickname + "的Folio";
    auto page = openSharePage(entry);
    EXPECT_EQ(page->titleTextField->text(), "");
    server.clearRequests();
    page->share();
    EXPECT_TRUE(toastShows("标题不能为空"));
    EXPECT_TRUE(presented(page)) << "the page stays";
    // The predicate is never true, so this is a plain wait that gives a wrongly sent request time
    // to arrive before its absence is checked.
    settle([] { return false; }, 0.3);
    EXPECT_TRUE(server.requestsTo("/WorkV2/Setting").empty());
    EXPECT_FALSE(storedPublished(entry->ID));
}

TEST_F(SharePageTest, RowsShowTopicAndVisibilityAndDrawTheirLines)
{
    auto entry = draftWork("春游#踏青#", 4);
    auto page = openSharePage(entry);
    auto& table = *page->tableView;
    ASSERT_EQ(table.numberOfRowsInSection(0), 2);
    // Reads a row as the table delivers it. ASSERT cannot be used in a lambda that returns a
    // value, so a missing cell is reported by EXPECT and answered with index -1, which matches no
    // row.
    auto texts = [&](long row) {
        auto cell = std::dynamic_pointer_cast<RZShareCell>(table.cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)));
        EXPECT_TRUE(cell);
        if (!cell)
            return std::make_tuple(std::string(), std::string(), int64_t(-1), std::string());
        return std::make_tuple(cell->textLabel()->text().value_or(""), cell->detailTextLabel()->text().value_or(""), cell->index(),
            cell->reuseIdentifier().value_or(""));
    };
    EXPECT_EQ(texts(0), std::make_tuple(std::string("参与话题"), std::string("#踏青#"), int64_t(0), std::string("RZShareCell")));
    EXPECT_EQ(texts(1), std::make_tuple(std::string("谁可以看"), std::string("部分人"), int64_t(1), std::string("RZShareCell")));
    // Dropping the topic has to reach the table as well: the row is read again and shows the text
    // for none.
    page->topicControllerChangeTopic(std::nullopt);
    EXPECT_EQ(std::get<1>(texts(0)), "无");
    // Separate cells are drawn alone, without the table or the backdrop, so any grey found is the
    // cell's own line. The first keeps the index it was built with, and the second is told that it
    // is row 1.
    auto row0 = RZShareCell::initWithStyle(UITableViewCellStyleValue1, std::string(RZShareCellID));
    auto row1 = RZShareCell::initWithStyle(UITableViewCellStyleValue1, std::string(RZShareCellID));
    row1->setIndex(1);

    // The lines on the picture: grey at the top and bottom of row 0 from x 16 to width - 15, only
    // the bottom one on row 1.
    for (const auto& [cell, top] : { std::make_pair(row0, true), std::make_pair(row1, false) }) {
        cell->setFrame(CGRectMake(0, 0, 200, 38.5));
        cell->layoutIfNeeded();
        auto pic = host->renderView(cell);
        ASSERT_TRUE(pic);
        const double k = UIScreen::mainScreen()->scale();
        // Grey here means visible alpha and a red value between 0x60 and 0xC0, which rules out
        // white, black and the transparent ground.
        auto grey = [&](double x, double y) {
            const uint32_t p = pic->pixelAt(size_t(x * k), size_t(y * k));
            return (p >> 24) > 0x20 && ((p >> 16) & 0xFF) > 0x60 && ((p >> 16) & 0xFF) < 0xC0;
        };
        EXPECT_EQ(grey(100, 0.1), top);
        // The cell is 38.5 points high. At scale 2 that is 77 pixel rows, and y 38.3 falls in the
        // last one, row 76.
        EXPECT_TRUE(grey(100, 38.3));
        EXPECT_FALSE(grey(8, 38.3)) << "lines start at x 16";
        // With a width of 200 the line ends at 185, so 195 lies beyond it.
        EXPECT_FALSE(grey(195, 38.3)) << "and end 15 points before the edge";
        EXPECT_FALSE(grey(100, 19));
    }
}

TEST_F(SharePageTest, TargetsStandInTheirOrderAndOneIsChosenAtATime)
{
    auto entry = draftWork("春游");
    auto page = openSharePage(entry);
    std::vector<int64_t> tags;
    std::vector<double> xs;
    for (const auto& v : page->btns())
        if (auto b = std::dynamic_pointer_cast<UIButton>(v)) {
            tags.push_back(b->tag());
            xs.push_back(b->frame().origin.x);
        }
    // Weibo, tag 5, stands third, so a tag must not be used as an index into the row.
    EXPECT_EQ(tags, (std::vector<int64_t> { 1, 2, 5, 3, 4 }));
    const double s = 375.0 / 320;
    // All places scale with the screen width, s = 375 / 320 = 1.171875. The first button is at
    // 11.72 and each next one 62 x s = 72.66 further, which puts the third at 157.03.
    for (size_t i = 0; i < xs.size(); ++i)
        EXPECT_NEAR(xs[i], 10 * s + double(i) * (47 + 15) * s, 1e-6);

    auto moments = targetButton(*page, 2), weibo = targetButton(*page, 5);
    page->click(moments);
    EXPECT_EQ(page->selectedIndex, 2);
    EXPECT_TRUE(moments->isSelected());
    page->click(weibo);
    EXPECT_EQ(page->selectedIndex, 5);
    EXPECT_FALSE(moments->isSelected());
    // A second click on the chosen target takes the choice back: the index returns to 0, which
    // stands for no target, and the weak reference to the button is emptied.
    page->click(weibo);
    EXPECT_EQ(page->selectedIndex, 0);
    EXPECT_FALSE(weibo->isSelected());
    EXPECT_FALSE(page->selectedBtn.lock());
}

TEST_F(SharePageTest, PublishingToMomentsStoresRecordsAndSendsTheMessage)
{
    // The fixture resets WeChat before each test, so the app has to be registered and marked as
    // installed here for a message to go out.
    WXApi::registerApp(RZAppKeys::weChatAppId());
    WXApi::setInstalled(true);
    auto entry = draftWork("春游#踏青#");
    auto page = openSharePage(entry);
    // Let the cover arrive from the stand-in.
    settle([&] { return page->thumbImageView->image() && page->thumbImageView->image()->size().width == 300; });
    page->click(targetButton(*page, 2));
    // Only the box is replaced. The topic taken from the old title stays and is joined on again,
    // which gives "秋游#踏青#" in all places checked below.
    page->titleTextField->setText("秋游");
    server.clearRequests();
    page->share();
    // Settings and share record are separate requests, so each is waited for; lastBody may be
    // dereferenced after that.
    ASSERT_TRUE(server.waitForRequests("/WorkV2/Setting", 1));
    ASSERT_TRUE(server.waitForRequests("/Work/Share", 1));
    auto shareRecord = *lastBody("/Work/Share");
    EXPECT_EQ(shareRecord["Id"], entry->ID);
    EXPECT_EQ(shareRecord["Title"], "秋游#踏青#");
    // Width and height travel as strings, while the ID is a number.
    EXPECT_EQ(shareRecord["Width"], "320");
    EXPECT_EQ(shareRecord["Height"], "667");
    EXPECT_EQ(shareRecord["Guid"], *entry->Guid);
    EXPECT_EQ(shareRecord["Thumbnail"], *entry->Thumbnail);
    auto setting = *lastBody("/WorkV2/Setting");
    EXPECT_EQ(setting["Id"], entry->ID);
    EXPECT_EQ(setting["Title"], "秋游#踏青#");
    EXPECT_EQ(setting["WorkVisibility"], 1);

    ASSERT_EQ(WXApi::sentRequests().size(), 1u);
    auto req = WXApi::sentRequests()[0].message;
    ASSERT_TRUE(req && req->message);
    // Scene 1 is WeChat's Moments timeline.
    EXPECT_EQ(req->scene, 1);
    EXPECT_FALSE(req->bText);
    EXPECT_EQ(req->message->title, "秋游#踏青#");
    EXPECT_EQ(req->message->description, "一段描述");
    ASSERT_TRUE(req->message->mediaObject);
    EXPECT_EQ(req->message->mediaObject->webpageUrl, *entry->Uri);
    auto thumb = CGImageCreateWithData(req->message->thumbData);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(CGImageGetWidth(thumb), 100u);
    // The 300 x 200 cover is scaled to a width of 100, and 200 / 3 = 66.7 rounds to 67.
    EXPECT_EQ(CGImageGetHeight(thumb), 67u) << "the cover's 3:2 kept";

    auto published = storedPublished(entry->ID);
    ASSERT_TRUE(published);
    EXPECT_EQ(published->Title.value_or(""), "秋游#踏青#");
    EXPECT_FALSE(published->thumbImage) << "no cover picked on the page";
    // Publishing moves the entry: it must not be left in both places.
    EXPECT_FALSE(RZSqliteTool::searchTrashWithID(entry->ID)) << "the draft left the drafts";
    EXPECT_EQ(shareBacks, 1);
    advance(1);
    EXPECT_FALSE(presented(page));
    // Closing the page also pops the screen that opened it, so the user lands on the tab bar.
    EXPECT_EQ(tabBar()->navigationController()->topViewController(), tabBar()) << "the opener's stack is at its root";
}

TEST_F(SharePageTest, OnlyMeSendsNoTargetAndNoShareRecord)
{
    WXApi::registerApp(RZAppKeys::weChatAppId());
    WXApi::setInstalled(true);
    auto entry = draftWork("春游");
    auto page = openSharePage(entry);
    // A target is chosen first on purpose. Without it, the missing message further down would
    // prove nothing about visibility.
    page->click(targetButton(*page, 1));
    server.clearRequests();
    // Row 1 stands for code 2, visible to the author alone.
    page->settingWorkVisibilityWith(NSIndexPath::indexPathForRow(1, 0), page->list());
    ASSERT_TRUE(server.waitForRequests("/WorkV2/VisibilityWork", 1));
    // The request reaching the server is not enough: the code changes when the answer has been
    // handled, so the entry itself is waited for.
    ASSERT_TRUE(settle([&] { return page->list()->Public == 2; }));
    for (const auto& member : page->btns())
        EXPECT_TRUE(member->isHidden());
    // The index survives while the buttons are hidden, so share has to look at the visibility and
    // cannot rely on the index alone.
    EXPECT_EQ(page->selectedIndex, 1) << "the choice itself stays";
    EXPECT_EQ(page->tableView->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0))->detailTextLabel()->text().value_or(""), "仅自己可见");

    page->share();
    ASSERT_TRUE(server.waitForRequests("/WorkV2/Setting", 1));
    // Leaves time for a stray share record or message before both are checked to be absent.
    settle([] { return false; }, 0.3);
    EXPECT_TRUE(WXApi::sentRequests().empty());
    EXPECT_TRUE(server.requestsTo("/Work/Share").empty());
    EXPECT_EQ(lastBody("/WorkV2/Setting")->value("WorkVisibility", 0), 2);
    advance(1);
    EXPECT_FALSE(presented(page)) << "the page closes as for no target";
}

TEST_F(SharePageTest, VisibilityAndPasswordAnswersReachTheServiceAndTheStore)
{
    auto entry = draftWork("春游");
    auto page = openSharePage(entry);
    struct Step {
        std::function<void()> answer;
        int64_t code;
        std::optional<std::string> password;
    };
    // Rows map to codes as 2 to 3 and 0 to 1, while a password gives 4. The order matters:
    // returning to 1 after the password shows that accessPwd is no longer sent, and it leaves 1 as
    // the known value for the refused change below.
    const std::vector<Step> steps = {
        { [&] { page->settingWorkVisibilityWith(NSIndexPath::indexPathForRow(2, 0), page->list()); }, 3, std::nullopt },
        { [&] { page->settingWorkPassWordWith("1234", page->list()); }, 4, "1234" },
        { [&] { page->settingWorkVisibilityWith(NSIndexPath::indexPathForRow(0, 0), page->list()); }, 1, std::nullopt },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.code);
        server.clearRequests();
        step.answer();
        ASSERT_TRUE(server.waitForRequests("/WorkV2/VisibilityWork", 1));
        ASSERT_TRUE(settle([&] { return page->list()->Public == step.code; }));
        auto body = *lastBody("/WorkV2/VisibilityWork");
        EXPECT_EQ(body["workId"], entry->ID);
        EXPECT_EQ(body["Visibility"], step.code);
        // For a code without a password the key has to be missing altogether; an empty value would
        // fail here.
        EXPECT_EQ(body.contains("accessPwd"), step.password.has_value());
        if (step.password) {
            EXPECT_EQ(body["accessPwd"], *step.password);
        }
        // Changing the visibility saves the entry but does not publish it, so it stays on the
        // draft side.
        auto draft = RZSqliteTool::searchTrashWithID(entry->ID);
        ASSERT_TRUE(draft) << "a draft is stored as a draft";
        EXPECT_EQ(draft->Public, step.code);
        EXPECT_FALSE(storedPublished(entry->ID));
        EXPECT_EQ(server.state()["works"][std::to_string(entry->ID)]["Visibility"], step.code);
    }
    // A refused change leaves the code, the row and the store.
    server.failNext("/WorkV2/VisibilityWork", orchid::Fault::code(500));
    // Asks for code 2 while the stored code is 1, so a change applied before the server's answer
    // and not undone would show in the entry, the draft or the row.
    page->settingWorkVisibilityWith(NSIndexPath::indexPathForRow(1, 0), page->list());
    ASSERT_TRUE(server.waitForRequests("/WorkV2/VisibilityWork", 1));
    settle([] { return false; }, 0.3);
    EXPECT_EQ(page->list()->Public, 1);
    EXPECT_EQ(RZSqliteTool::searchTrashWithID(entry->ID)->Public, 1);
    EXPECT_EQ(page->tableView->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0))->detailTextLabel()->text().value_or(""), "所有人");
}

// Splitting and joining "#a#b#" would give "b##a#". The page therefore has to send the title it
// received as long as neither box nor topic was changed.
TEST_F(SharePageTest, AnUntouchedTitleGoesOutAsItCame)
{
    auto entry = draftWork("#a#b#");
    auto page = openSharePage(entry);
    EXPECT_EQ(page->titleTextField->text(), "b#");
    server.clearRequests();
    page->share();
    ASSERT_TRUE(server.waitForRequests("/WorkV2/Setting", 1));
    EXPECT_EQ(lastBody("/WorkV2/Setting")->value("Title", ""), "#a#b#");
    EXPECT_EQ(storedPublished(entry->ID)->Title.value_or(""), "#a#b#");
}

TEST_F(SharePageTest, TypedTitleAndChosenTopicAreJoined)
{
    auto entry = draftWork("春游");
    auto page = openSharePage(entry);
    page->topicControllerChangeTopic(std::string("#话题#"));
    // The tap puts the focus in the box, which the typed text needs. The character lands after the
    // existing title.
    host->tap(page->titleTextField);
    advance(0.5);
    ASSERT_TRUE(TextInputDriver::type("了"));
    EXPECT_EQ(page->realTitle(), "春游了#话题#");
    server.clearRequests();
    page->share();
    ASSERT_TRUE(server.waitForRequests("/WorkV2/Setting", 1));
    EXPECT_EQ(lastBody("/WorkV2/Setting")->value("Title", ""), "春游了#话题#");
}

// The picked file and the uploaded address must go together. If the file were kept after a failed
// upload, the store would show one cover and the service another.
TEST_F(SharePageTest, ACoverWhoseUploadFailedIsNotTheEntrysCover)
{
    auto entry = draftWork("春游");
    auto page = openSharePage(entry);
    // A picture accepted on the page whose upload failed: the file exists, the address is the old one.
    page->thumbImageView->countent = Sandbox::cachesDirectory() + "/new-cover.jpg";
    ASSERT_TRUE(NSData::writeToFile(pictureBytes(40, 40), *page->thumbImageView->countent));
    // The picture is accepted with 0 and its upload then reported as failed with 3. The url field
    // is left alone, as no new address came.
    page->thumbImageView->block(0);
    page->thumbImageView->block(3);
    EXPECT_TRUE(toastShows("上传失败请检查网络"));
    EXPECT_FALSE(page->tipsImageView()->isHidden()) << "the upload badge stays";
    page->share();
    // Read straight after share with no wait, so the entry has to be stored before the network
    // answers.
    auto published = storedPublished(entry->ID);
    ASSERT_TRUE(published);
    EXPECT_FALSE(published->thumbImage);
    EXPECT_EQ(published->Thumbnail, entry->Thumbnail);

    // After a successful upload the file is the cover.
    auto entry2 = draftWork("夏游");
    auto page2 = openSharePage(entry2);
    page2->thumbImageView->countent = Sandbox::cachesDirectory() + "/newer-cover.jpg";
    page2->thumbImageView->block(0);
    // The new address has to be in place before success is reported with 1, the order in which the
    // page is fed here.
    page2->thumbImageView->url = server.baseURL() + "/img/new.png";
    page2->thumbImageView->block(1);
    EXPECT_TRUE(page2->tipsImageView()->isHidden());
    page2->share();
    auto published2 = storedPublished(entry2->ID);
    ASSERT_TRUE(published2);
    // The path is compared, not the picture, so the file need not exist for this half.
    EXPECT_EQ(published2->thumbImage, page2->thumbImageView->countent);
    EXPECT_EQ(published2->Thumbnail.value_or(""), server.baseURL() + "/img/new.png");
}

TEST_F(SharePageTest, TheBackButtonClosesWithoutPublishing)
{
    auto entry = draftWork("春游");
    auto page = openSharePage(entry);
    server.clearRequests();
    host->tap(page->backBtn);
    advance(1);
    EXPECT_FALSE(presented(page));
    EXPECT_TRUE(server.requestsTo("/WorkV2/Setting").empty());
    // Leaving must cost nothing: the draft is still there to be opened again.
    EXPECT_TRUE(RZSqliteTool::searchTrashWithID(entry->ID));
}

TEST_F(SharePageTest, QQTargetsHideWithoutQQAndShowAgainOnAppearance)
{
    // Set before the page is built, because the hidden state is read straight after init.
    QQApiInterface::setInstalled(false);
    auto entry = draftWork("春游");
    auto page = RZShareMessageEditController::init();
    EXPECT_TRUE(targetButton(*page, 3)->isHidden());
    EXPECT_TRUE(targetButton(*page, 4)->isHidden());
    page->setList(entry);
    // The entry has visibility 1, so filling the page shows the whole group and overrides the
    // hiding done at construction, even with QQ absent.
    EXPECT_FALSE(targetButton(*page, 3)->isHidden()) << "the group rule shows them unless only the author sees the work";
}

TEST_F(SharePageTest, TheBackdropIsTheScreenBehindBlurredAndDarkened)
{
    auto entry = draftWork("春游");
    auto page = openSharePage(entry);
    // The blur is finished through the main queue, so the run loop has to turn for real; advancing
    // the animations alone would not deliver the picture.
    runUntil([] { return false; }, 0.5);
    advance(0.5);
    auto glaze = std::dynamic_pointer_cast<GlazeView>(page->view());
    ASSERT_TRUE(glaze);
    ASSERT_TRUE(settle([&] { return glaze->backgroundImageView->image() != nullptr; })) << "the blurred picture arrives";
    advance(0.5);
    auto shot = host->renderScreen();
    const double k = UIScreen::mainScreen()->scale();
    // An empty place of the page (between the rows and the targets): the screen behind, darkened,
    // never the light page colour under the backdrop; the white captions stay readable on it.
    const uint32_t p = shot->pixelAt(size_t(300 * k), size_t(230 * k));
    // Upper limits on red and blue are enough to tell a darkened backdrop from a light page
    // colour, whose channels would lie far above them.
    EXPECT_LT((p >> 16) & 0xFF, 150u);
    EXPECT_LT(p & 0xFF, 160u);
}
