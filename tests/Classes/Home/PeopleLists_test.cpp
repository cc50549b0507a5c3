// The people lists against the stand-in: titles and empty texts by user ids, paging after the last
// row's cursor, the follow codes turned by one shared rule, signed-out follows that ask for sign-in
// and send nothing, the user search list's pages, the template banner's guarded copy, and the feed's
// relative times read as true instants.
#include "HomeFixture.h"

#include <Foundation/Device.h>
#include <Foundation/NSDate.h>
#include <Main/Category/NSDateQX.h>
#include <Main/Tools/RZSqliteTool.h>
#include <MainSetting/Model/RZMainSettingModel.h>
#include <Relationship/Controller/RZFansController.h>
#include <Relationship/Model/RZFollowRelation.h>
#include <Relationship/View/RZFansCell.h>
#include <UIKit/UIButton.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationController.h>

#include <Edit/Controller/RZFolioEditController.h>
#include <Edit/Model/RZPublishModel.h>

namespace {

// Tests here launch with openHome() first, because open() pushes onto the Home tab's navigation
// stack and uses home() without a null check.
class PeopleListsTest : public HomeFixture {
protected:
    // Pushes `screen` on the Home tab's stack and lets its first load answer.
    template<class T>
    std::shared_ptr<T> open(const std::shared_ptr<T>& screen)
    {
        auto h = home();
        screen->setHidesBottomBarWhenPushed(true);
        h->navigationController()->pushViewController(screen, false);
        advance(0.5);
        // A screen that has no pull header counts as loaded at once; otherwise the wait lasts
        // until the header stops refreshing. The pauses around it let the push start the load and
        // the rows lay out.
        settle([&] { return !screen->header() || !screen->header()->isRefreshing(); });
        advance(0.5);
        return screen;
    }
    // Finds a row by the user it shows, not by its position, so tests do not depend on the order
    // of the list. It searches visible cells, so a user scrolled out of view gives nullptr just
    // like one who is not listed.
    template<class Cell>
    std::shared_ptr<Cell> rowFor(UITableView& table, int64_t userId)
    {
        for (auto& c : table.visibleCells())
            if (auto cell = std::dynamic_pointer_cast<Cell>(c))
                if (cell->iconView && cell->nameLabel) {
                    // The cell classes expose their records through different accessors, so the
                    // choice is made at compile time; an ordinary if would not compile for both. A
                    // fans cell of type 1 carries a bare user, other types a fans record whose
                    // User may be null.
                    if constexpr (std::is_same_v<Cell, RZFansCell>) {
                        auto u = cell->type == 1 ? cell->user() : (cell->fans() ? cell->fans()->User : nullptr);
                        if (u && u->Id == userId)
                            return cell;
                    } else if (cell->follow() && cell->follow()->User->Id == userId) {
                        return cell;
                    }
                }
        return nullptr;
    }
};

} // namespace

// A tap switches between 0 and 1, or between 2 and 3. The higher pair is the one where the other
// person follows too, so cancelling a mutual follow (3) leaves 2, not 0. Codes outside 0 to 3 take
// the cancel path and come out as 1.
TEST(FollowRelation, CodesTurnByOneRule)
{
    struct Case {
        int64_t code;
        bool follows;
        int64_t after;
    } cases[] = { { 0, true, 1 }, { 1, false, 0 }, { 2, true, 3 }, { 3, false, 2 }, { -1, false, 1 }, { 5, false, 1 } };
    for (const auto& c : cases) {
        EXPECT_EQ(RZFollowRelation::tapFollows(c.code), c.follows) << c.code;
        EXPECT_EQ(RZFollowRelation::pathForTap(c.code), c.follows ? "/API/follow/add" : "/API/follow/cancel") << c.code;
        EXPECT_EQ(RZFollowRelation::codeAfterChange(c.code), c.after) << c.code;
    }
}

TEST(FeedTimes, ServiceTimesAreInstantsWordedInTheDeviceZone)
{
    // 2015-07-01 12:00:00 UTC, 20:00 in Shanghai.
    const NSDate now(1435752000.0);
    // Texts without a zone are read as UTC, and the /Date()/ form as milliseconds: 1435741200 is
    // 10800 seconds before now, hence three hours. Hours are cut, not rounded (19.5 gives 19).
    // Yesterday goes by the calendar day of the device zone: 10:00 UTC on 30 June is 18:00 that
    // day in Shanghai. Older dates show month and day, with a two-digit year in front when the
    // year differs.
    struct Case {
        const char* text;
        const char* zone;
        const char* expected;
    } cases[] = {
        { "2015-07-01T11:58:30", "Asia/Shanghai", "刚刚" },
        { "2015-07-01 11:55:00", "Asia/Shanghai", "5分钟前" },
        { "2015-07-01T09:00:00", "Asia/Shanghai", "3小时前" },
        { "/Date(1435741200000)/", "Asia/Shanghai", "3小时前" },
        { "/Date(1435751910000)/", "UTC", "刚刚" },
        { "2015-07-01T09:00:00", "UTC", "3小时前" },
        // 00:30 today in Shanghai is 16:30 UTC yesterday: still today there.
        { "2015-06-30T16:30:00", "Asia/Shanghai", "19小时前" },
        { "2015-06-30T10:00:00", "Asia/Shanghai", "昨天" },
        { "2015-05-02T10:00:00", "Asia/Shanghai", "05/02" },
        { "2014-05-02T10:00:00", "Asia/Shanghai", "14/05/02" },
    };
    for (const auto& c : cases) {
        // The zone is process-wide state, so it is set anew for each case and reset after the
        // loop. The checks inside are EXPECTs, which let a failing case still reach that reset.
        Device::update([&](DeviceFacts& f) { f.timeZone = c.zone; });
        RZFollowWork w;
        w._CreateAt = c.text;
        EXPECT_EQ(w.CreateAt(now), std::optional<std::string>(c.expected)) << c.text << " in " << c.zone;
    }
    Device::reset();
    // A work with no creation time gives no text at all, rather than a wording for some default
    // date.
    RZFollowWork none;
    EXPECT_FALSE(none.CreateAt(now));
}

TEST_F(PeopleListsTest, FansAndFollowingShowTheirTitlesEmptyTextsAndPagesAfterTheLastRow)
{
    const int64_t meId = signIn("folio", "folio123");
    auto h = openHome();
    ASSERT_TRUE(h);
    // A token of its own for the signed-in user, so that follow() can act for them directly at the
    // service without going through the app.
    Person me { meId, server.issueToken(meId) };
    Person xiaoming = person("xiaoming", "小明");
    std::vector<Person> fans;
    for (int i = 0; i < 12; ++i) {
        fans.push_back(person("fan" + std::to_string(i), "粉丝" + std::to_string(i)));
        follow(fans.back(), meId);
    }
    follow(me, fans[0].id);
    // The setup has just sent 13 follow requests. Clearing them lets the later check for exactly
    // one add request count the app's own.
    server.clearRequests();

    auto own = RZFansController::create();
    // The own list takes the user's ID with type 0; the lists of other people further down take Id
    // with type 1. These are two separate fields, and the title and empty text follow from this
    // choice.
    own->setUser(std::make_shared<RZUser>());
    own->user->ID = meId;
    own->setType(0);
    open(own);
    EXPECT_EQ(own->title(), std::optional<std::string>("我的粉丝"));
    ASSERT_EQ(own->fanses().size(), 10u) << "ten a page";
    ASSERT_TRUE(own->existingNoLabel());
    EXPECT_TRUE(own->existingNoLabel()->isHidden());
    own->footer()->beginRefreshing();
    ASSERT_TRUE(settle([&] { return own->fanses().size() == 12; }));
    // The cursor is the Id of the fans record in the tenth row, not the Id of its user. New rows
    // are appended, so index 9 is still the last row of the first page after the second has
    // arrived.
    EXPECT_EQ(server.lastRequestTo("/API/follower/index")->param("lastId"), own->fanses()[9]->Id);
    EXPECT_EQ(server.lastRequestTo("/API/follower/index")->param("userId"), std::to_string(meId));
    advance(0.5);
    // fans[0] follows me and I follow back: mutual. A tap cancels at the service: "关注" (2).
    auto row = rowFor<RZFansCell>(*own->tableView, fans[0].id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->attentionBtn->titleForState(UIControlStateNormal), std::optional<std::string>("互相关注"));
    ASSERT_TRUE(host->tap(row->attentionBtn));
    ASSERT_TRUE(settle([&] { return !row->isRequestRunning(); }));
    advance(0.2);
    EXPECT_EQ(server.lastRequestTo("/API/follow/cancel")->json["userid"], fans[0].id);
    // The row is looked up again after the change, so the check holds whichever cell shows this
    // fan by now.
    row = rowFor<RZFansCell>(*own->tableView, fans[0].id);
    EXPECT_EQ(row->attentionBtn->titleForState(UIControlStateNormal), std::optional<std::string>("关注"));
    // The second tap starts from code 2, so it must send an add and end at 3, mutual again.
    // Waiting for the request and for the row to be idle makes sure the answer has been applied.
    ASSERT_TRUE(host->tap(row->attentionBtn));
    ASSERT_TRUE(settle([&] { return server.requestsTo("/API/follow/add").size() == 1 && !row->isRequestRunning(); }));
    advance(0.2);
    EXPECT_EQ(rowFor<RZFansCell>(*own->tableView, fans[0].id)->attentionBtn->titleForState(UIControlStateNormal), std::optional<std::string>("互相关注"));
    h->navigationController()->popViewControllerAnimated(false);
    advance(0.5);

    // xiaoming's lists: nobody follows him, he follows nobody.
    struct Case {
        std::shared_ptr<RZRelationListController> screen;
        const char* title;
        const char* empty;
    } cases[] = {
        { RZFansController::create(), "小明的粉丝", "TA还没有被关注，快来抢沙发啦^" },
        { RZAttentionController::create(), "小明的关注", "这个页猫有点懒，都木有关注别人~" },
    };
    for (auto& c : cases) {
        // The nickname is needed here because the title is built from it, while the request goes
        // by Id.
        auto user = std::make_shared<RZUser>();
        user->Id = xiaoming.id;
        user->Nickname = "小明";
        c.screen->setUser(user);
        c.screen->setType(1);
        open(c.screen);
        EXPECT_EQ(c.screen->title(), std::optional<std::string>(c.title));
        ASSERT_TRUE(c.screen->existingNoLabel());
        EXPECT_FALSE(c.screen->existingNoLabel()->isHidden());
        EXPECT_EQ(c.screen->existingNoLabel()->text(), std::optional<std::string>(c.empty));
        EXPECT_DOUBLE_EQ(c.screen->existingNoLabel()->center().y, 0.3 * c.screen->view()->bounds().size.height);
        h->navigationController()->popViewControllerAnimated(false);
        advance(0.5);
    }

    // My following list: the own text once it is empty.
    auto following = RZAttentionController::create();
    following->setUser(std::make_shared<RZUser>());
    following->user->ID = meId;
    open(following);
    EXPECT_EQ(following->title(), std::optional<std::string>("我的关注"));
    // The single entry is fans[0]: followed in the setup, then cancelled and followed again by the
    // two taps. As fans[0] follows back, the code is 3 here too.
    ASSERT_EQ(following->followings().size(), 1u);
    EXPECT_EQ(following->followings()[0]->Type, 3);
}

// Rows are reused, so a cell may show another record before the answer to its tap arrives. The
// test forces this with a single cell outside a table: tap, swap the record, then let the delayed
// answer come in.
TEST_F(PeopleListsTest, AnAnswerLandsInTheRecordTappedEvenWhenTheRowShowsAnotherByThen)
{
    signIn("folio", "folio123");
    Person xiaoming = person("xiaoming", "小明");
    auto h = openHome();
    ASSERT_TRUE(h);
    auto tapped = std::make_shared<RZFans>();
    tapped->User = std::make_shared<RZUser>();
    tapped->User->Id = xiaoming.id;
    tapped->Type = 0;
    auto other = std::make_shared<RZFans>();
    other->User = std::make_shared<RZUser>();
    other->User->Id = 424242;
    other->Type = 0;
    auto cell = RZFansCell::create(UITableViewCellStyleDefault, std::string("RZFansCell"));
    cell->setFrame(CGRectMake(0, 100, 375, 53));
    h->view()->addSubview(cell);
    // The record starts at code 0, so the tap is a follow and success must turn it into 1. Layout
    // runs before the tap so that the button has its place on screen.
    cell->setFans(tapped);
    cell->layoutIfNeeded();
    server.failNext("/API/follow/add", orchid::Fault::delay(500));
    ASSERT_TRUE(host->tap(cell->attentionBtn));
    cell->setFans(other);
    EXPECT_TRUE(cell->attentionBtn->isEnabled()) << "the other record has no request under way";
    // The wait watches the tapped record itself, since the cell no longer shows it.
    ASSERT_TRUE(settle([&] { return tapped->Type != 0; }));
    EXPECT_EQ(tapped->Type, 1);
    EXPECT_EQ(other->Type, 0) << "the row's new record keeps its code";
}

TEST_F(PeopleListsTest, SignedOutAFollowTapAsksForSignInAndSendsNothing)
{
    Person xiaoming = person("xiaoming", "小明");
    Person lanlan = person("lanlan", "兰兰");
    follow(lanlan, xiaoming.id);
    // The follow made for the setup went to the same path that must stay unused below, so it is
    // cleared first.
    server.clearRequests();
    auto h = openHome();
    ASSERT_TRUE(h);
    auto list = RZFansController::create();
    auto user = std::make_shared<RZUser>();
    user->Id = xiaoming.id;
    list->setUser(user);
    list->setType(1);
    open(list);
    ASSERT_EQ(list->fanses().size(), 1u) << "the lists load signed out too";
    auto row = rowFor<RZFansCell>(*list->tableView, lanlan.id);
    ASSERT_TRUE(row);
    ASSERT_TRUE(host->tap(row->attentionBtn));
    // Leaves time for the sign-in screen to appear and for a stray request to show up, which gives
    // the two empty checks their meaning.
    advance(1);
    EXPECT_EQ(frontName(), "RZLoginController");
    EXPECT_TRUE(server.requestsTo("/API/follow/add").empty());
    EXPECT_TRUE(server.requestsTo("/API/follow/cancel").empty());
}

TEST_F(PeopleListsTest, AUserSearchListHandedUsersStartsAtPageOneWithItsOwnKey)
{
    signIn("folio", "folio123");
    // More than the service's page of ten people, so that page 2 holds some.
    for (int i = 0; i < 12; ++i)
        person("cat" + std::to_string(i), "猫&咪 " + std::to_string(i));
    auto h = openHome();
    ASSERT_TRUE(h);
    auto list = RZGoodViewController::create();
    list->setType(1);
    // The ampersand separates parameters in a query string, so the key must be percent-encoded
    // when sent; unescaped, the service would read just the part before it.
    list->setTextKey(std::string("猫&咪"));
    auto handed = std::make_shared<RZGoodViewController::Users>();
    handed->push_back(std::make_shared<RZUser>());
    handed->back()->Id = 1;
    handed->back()->Nickname = "先来的";
    // A list handed over counts as page 1, so opening the screen loads nothing and the first pull
    // of the footer asks for page 2. Twelve matches at ten a page leave two people there.
    list->setGoods(handed);
    open(list);
    EXPECT_EQ(list->page, 1);
    EXPECT_TRUE(server.requestsTo("/Workv2/Search").empty()) << "nothing until the footer is pulled";
    list->footer()->beginRefreshing();
    // Reads the test's own pointer, so it passes just when new users are appended to the shared
    // list in place; replacing the list inside the screen would leave this size at 1.
    ASSERT_TRUE(settle([&] { return handed->size() > 1; }));
    auto sent = server.lastRequestTo("/Workv2/Search");
    EXPECT_EQ(sent->param("page"), "2");
    EXPECT_EQ(sent->param("type"), "1");
    EXPECT_EQ(sent->param("key"), "猫&咪") << "the key reaches the service as typed";
    EXPECT_EQ(list->goodUsers(), handed) << "the opener's list itself grows";
}

TEST_F(PeopleListsTest, ATemplateBannerOpensTheEditorOnANewDraftWhoseSettingsAreStoredUnderItsID)
{
    const int64_t meId = signIn("folio", "folio123");
    Person author = person("author", "作者");
    const int64_t templ = publish(author, "模板", { picture("t.jpg", 0.5, 0.5, 0.5) });
    auto h = openHome();
    ASSERT_TRUE(h);
    // Counted after the template was published, so the one extra work found later is the copy.
    const size_t before = server.state()["works"].size();
    h->openTemplate(server.baseURL() + "/main/Banner/Work", templ);
    // The editor is pushed once the copy has been answered, so the test waits for the top
    // controller to become one before it reads the new ID from its model.
    ASSERT_TRUE(settle([&] { return std::dynamic_pointer_cast<RZFolioEditController>(h->navigationController()->topViewController()) != nullptr; }));
    auto editor = std::dynamic_pointer_cast<RZFolioEditController>(h->navigationController()->topViewController());
    ASSERT_TRUE(editor->publishModel);
    const int64_t copy = editor->publishModel->ID;
    EXPECT_NE(copy, templ);
    EXPECT_EQ(server.state()["works"].size(), before + 1);
    EXPECT_EQ(server.state()["works"][std::to_string(copy)]["UserId"], meId) << "a draft of the signed-in user";
    EXPECT_EQ(server.lastRequestTo("/Banner/Work")->json["workid"], templ);
    auto setting = RZSqliteTool::searchMainsettingWithID(copy);
    ASSERT_TRUE(setting) << "the settings row under the copy's ID";
    EXPECT_EQ(setting->backgroundColor, std::optional<std::string>("#FFFFFF"));
    // A row under 0 would mean that the settings were stored before the copy's ID was known.
    EXPECT_FALSE(RZSqliteTool::searchMainsettingWithID(0)) << "nothing under work 0";
}

TEST_F(PeopleListsTest, ATemplateAddressOffTheMainBaseOrAnAnswerWithoutAWorkOpensNothing)
{
    signIn("folio", "folio123");
    auto h = openHome();
    ASSERT_TRUE(h);
    const std::string main = server.baseURL() + "/main";
    // Being under the base takes more than a shared prefix: after the base the address must end or
    // go on at a path boundary, which rules out "mainevil" and "main@…". Dot segments may not
    // climb out, the host must match, and the scheme is compared without regard to case. A query
    // does not matter.
    struct Case {
        std::string url;
        bool under;
    } cases[] = {
        { main + "/Banner/Work", true },
        { main + "/Banner/Work?x=1", true },
        { main, true },
        { server.baseURL() + "/social/Banner/Work", false },
        { main + "/../social/x", false },
        { main + "evil/Banner/Work", false },
        { main + "@evil.example/Banner/Work", false },
        { "http://evil.example/main/Banner/Work", false },
        { "HTTP://127.0.0.1:" + std::to_string(server.port()) + "/main/Banner/Work", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(RZHomePageController::isUnderMainBase(c.url), c.under) << c.url;

    // The address is on the right server but under another base, so it is refused before a request
    // is made; the pause gives a wrongly sent one time to arrive.
    h->openTemplate(server.baseURL() + "/social/Banner/Work", 1);
    advance(1);
    EXPECT_TRUE(server.requestsTo("/Banner/Work").empty()) << "the token goes to no other address";

    // An answer whose "data" is no work with an ID: an error toast, no editor, nothing stored.
    server.failNext("/Banner/Work", orchid::Fault::body("{\"code\":200,\"data\":{\"Guid\":\"x\"}}"));
    h->openTemplate(server.baseURL() + "/main/Banner/Work", 1);
    ASSERT_TRUE(settle([&] { return server.requestsTo("/Banner/Work").size() == 1; }));
    // The wait above ends as soon as the request is recorded, which can be before the app has
    // handled the answer. The condition here is never true, so the full 0.3 seconds pass and an
    // editor opened by mistake would be seen.
    runUntil([] { return false; }, 0.3);
    EXPECT_EQ(h->navigationController()->topViewController(), h);
    EXPECT_FALSE(RZSqliteTool::searchMainsettingWithID(0));
}
