// The messages screen through its real views against the stand-in: the three kinds of message, what
// a tap on each opens, swipe deletion, the pull-down, the read marks and sign-in record on the way
// back, the notifications-off screen, the two tabs and their dots.
#include "MessagesFixture.h"

#include <Database/SQLiteDatabase.h>
#include <Foundation/NSKeyedArchiver.h>
#include <Main/Controller/RZTipsController.h>
#include <Main/Model/RZWorkList.h>
#include <Relationship/Controller/RZCommentController.h>
#include <Relationship/Controller/RZGoodViewController.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationItem.h>

namespace {

// popToMessages compares the top of the Profile stack with `screen`, which openMessages sets, so
// it has to be called after a successful openMessages. Its ASSERT ends the helper alone, and a
// test that calls it carries on with its next line.
class MessagesScreen : public MessagesFixture {
protected:
    // Goes back from a screen pushed over the messages.
    void popToMessages()
    {
        profileStack()->popViewControllerAnimated(true);
        advance(1);
        ASSERT_EQ(profileStack()->topViewController(), screen);
    }
};

} // namespace

TEST_F(MessagesScreen, TheThreeKindsNewestFirstWithAMinuteOldCommentJustNow)
{
    // start comes before storeThreeKinds because it signs the user in. It also lets the launch's
    // own fetch land, so the counts of /api/Comment requests taken later are not disturbed by it.
    start();
    storeThreeKinds();
    openMessages();
    EXPECT_EQ(frontName(), "RZMessageController");
    EXPECT_EQ(profileStack()->viewControllers().size(), 2u);
    // The items are stored as like, comment, reply, but their ages are 2 minutes, 1 minute and 24
    // hours. The expected order therefore follows the creation time, not the order of saving.
    EXPECT_EQ(titles(), std::vector<std::string>({ "小明  评论了", "兰兰  赞了", "阿花  回复了" }));
    auto shown = rows();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0]->timeLabel->text(), "刚刚");
    EXPECT_EQ(shown[0]->contentLabel->text(), "拍得真好!");
    EXPECT_FALSE(shown[0]->contentLabel->isHidden());
    // The item is sent as 11:58:00.5 UTC and the pinned now is 12:00:00. Cut to whole seconds it
    // is 120 seconds old, the first age worded in minutes. With the half second kept it would be
    // 119.5 seconds old and still read 刚刚.
    EXPECT_EQ(shown[1]->timeLabel->text(), "2分钟前");
    EXPECT_TRUE(shown[1]->contentLabel->isHidden());
    EXPECT_FALSE(shown[1]->goodView->isHidden());
    // 24 hours before the pinned now is 20:00 on 30 June in Shanghai, so the row gets the calendar
    // word for the day before instead of a number of hours.
    EXPECT_EQ(shown[2]->timeLabel->text(), "昨天");
    for (const auto& cell : shown)
        EXPECT_FALSE(cell->pointView->isHidden()) << "unread";
    // Rows are as tall as their texts: the like's empty text counts 15.
    EXPECT_NEAR(messagesTable()->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)).size.height, 77, 1e-6);
    // The header is the bar's title view; the pager sits on the messages.
    EXPECT_EQ(screen->navigationItem()->titleView(), screen->headerView);
    EXPECT_EQ(screen->headerView->tag(), 101);
    EXPECT_EQ(screen->contentView->tag(), 102);
    EXPECT_EQ(screen->contentView->scrollView->contentOffset().x, 0);
    EXPECT_FALSE(screen->pointView1->isHidden());
    EXPECT_FALSE(screen->pointView2->isHidden()) << "unread messages light the notices' dot too";
}

TEST_F(MessagesScreen, ALikeOpensTheLikersAndACommentOrReplyTheComments)
{
    start();
    storeThreeKinds();
    openMessages();
    // Counted after openMessages, because opening the screen makes a fetch of its own. The
    // comparison at the end then covers the visits to the other screens alone.
    const size_t fetches = server.requestsTo("/api/Comment").size();

    ASSERT_TRUE(host->tap(rows().at(1)));
    advance(1);
    auto likers = std::dynamic_pointer_cast<RZGoodViewController>(profileStack()->topViewController());
    ASSERT_TRUE(likers);
    EXPECT_EQ(likers->workID, 3);
    // The id handed on is the signed-in user's. The one who sent the like has Id 902 here (900
    // plus the 2 minutes of its age), so mixing the two up would show.
    EXPECT_EQ(likers->userID, me);
    EXPECT_TRUE(likers->hidesBottomBarWhenPushed);
    popToMessages();

    struct Case {
        long row;
        int64_t work;
        const char* title;
    } cases[] = { { 0, 4, "我家的猫" }, { 2, 5, "周末的早餐" } };
    // Row 0 is the comment on work 4 and row 2 the reply on work 5. The like between them at row 1
    // was tapped above and leads to another controller.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(host->tap(rows().at(size_t(c.row))));
        advance(1);
        auto comments = std::dynamic_pointer_cast<RZCommentController>(profileStack()->topViewController());
        ASSERT_TRUE(comments);
        EXPECT_EQ(comments->workId, c.work);
        EXPECT_EQ(comments->userId, me);
        // The comments screen is given a work record filled from the message, so its ID and Title
        // must match the message's Work and not merely the bare workId.
        ASSERT_TRUE(comments->list);
        EXPECT_EQ(comments->list->ID, c.work);
        EXPECT_EQ(comments->list->Title, c.title);
        // The predicate never holds, so settle uses up its whole 0.3. That gives requests started
        // by the comments screen time to land before it is popped.
        settle([] { return false; }, 0.3);
        popToMessages();
    }
    // Coming back neither fetches again nor lists anything new.
    EXPECT_EQ(server.requestsTo("/api/Comment").size(), fetches);
    EXPECT_EQ(rows().size(), 3u);
}

TEST_F(MessagesScreen, ASwipeDeletesTheMessageAndItStaysDeleted)
{
    start();
    storeThreeKinds();
    openMessages();
    swipeLeft(rows().at(1));
    EXPECT_EQ(titles(), std::vector<std::string>({ "小明  评论了", "阿花  回复了" }));
    // titles() reads the cells and storedTexts() reads the database afresh, so together they show
    // that the swipe removed the row from the table and from the store.
    EXPECT_EQ(storedTexts(), std::vector<std::string>({ "拍得真好!", "谢谢你" }));
    // Both swipes aim at row 0, because the first deletion moves the remaining message up into
    // that place.
    swipeLeft(rows().at(0));
    swipeLeft(rows().at(0));
    EXPECT_EQ(messagesTable()->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(storedTexts().empty());
    screen->back();
    advance(1);
    // A new opening reads the store again and fetches again, so a message that had merely been
    // hidden in the old table, or was handed out a second time, would come back here.
    openMessages();
    EXPECT_TRUE(rows().empty());
}

TEST_F(MessagesScreen, APullShowsTheNewMessagesAndLightsTheDots)
{
    start();
    storeThreeKinds();
    openMessages();
    // What the service hands out next; one item names a stored row and claims to be read.
    const std::string stored = *RZSqliteTool::cacheMessage().at(0)->selfId;
    Json forged = item(2, "坏人", "改掉你", 0, 4);
    forged["selfId"] = stored;
    forged["readed"] = true;
    // Both items are waiting at the service before the pull, and the pull's single fetch is
    // expected to bring them together.
    server.queueMessages(me, Json::array({ item(2, "新来的", "第一次来", 0, 4), forged }));
    // The new-message flag is cleared first, or finding it set after the pull would prove nothing.
    // archiveUserModel updates the process-wide record along with the file, which the assertion
    // below it confirms.
    auto record = RZUserInfoModel::takeUserToken();
    record->haveNewMessage = false;
    RZUserInfoModel::archiveUserModel(record);
    ASSERT_FALSE(RZUserInfoModel::shareUserinfoModel()->haveNewMessage.get());

    const size_t fetches = server.requestsTo("/api/Comment").size();
    pullDown();
    EXPECT_TRUE(screen->contentView->refreshHeader()->isRefreshing());
    // The request reaching the server does not mean its answer has been handled, so the test waits
    // first for the request and then for the refresh control to stop.
    ASSERT_TRUE(settle([&] { return server.requestsTo("/api/Comment").size() > fetches; }));
    settle([&] { return !screen->contentView->refreshHeader()->isRefreshing(); });
    advance(0.5);
    EXPECT_FALSE(screen->contentView->refreshHeader()->isRefreshing());
    const auto shown = titles();
    ASSERT_EQ(shown.size(), 5u);
    // Both new items carry the same creation time, so the test counts each title instead of fixing
    // which of the two comes first.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "新来的  评论了"), 1);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "坏人  评论了"), 1);
    for (const auto& cell : rows())
        EXPECT_FALSE(cell->pointView->isHidden());
    // The row the forged item named kept its text.
    for (const auto& m : RZSqliteTool::cacheMessage()) {
        if (m->selfId == stored) {
            EXPECT_EQ(m->Comment->Content, "拍得真好!");
        }
    }
    // The unread state is checked in four places: the message store, the sign-in file, the
    // process-wide record and the tab bar's dot.
    EXPECT_TRUE(RZSqliteTool::haveNotReadMeeeage());
    EXPECT_TRUE(RZUserInfoModel::takeUserToken()->haveNewMessage.get());
    EXPECT_TRUE(RZUserInfoModel::shareUserinfoModel()->haveNewMessage.get());
    EXPECT_TRUE(tabBar()->isRedDotShown());

    // A pull that brings nothing keeps the list.
    pullDown();
    // The first pull raised the count to fetches + 1, so waiting for more than that waits for the
    // second pull's own request. The stopped refresh control alone could be seen before the second
    // fetch had begun.
    settle([&] { return server.requestsTo("/api/Comment").size() > fetches + 1; });
    settle([&] { return !screen->contentView->refreshHeader()->isRefreshing(); });
    EXPECT_EQ(titles(), shown);
}

TEST_F(MessagesScreen, AFailedPullEndsTheRefreshAndKeepsTheList)
{
    start();
    storeThreeKinds();
    openMessages();
    const auto before = titles();
    // Set after openMessages, since the opening's own fetch goes to the same path and would use up
    // the fault before the pull.
    server.failNext("/api/Comment", orchid::Fault::status(500));
    pullDown();
    settle([&] { return !screen->contentView->refreshHeader()->isRefreshing(); });
    advance(0.5);
    EXPECT_FALSE(screen->contentView->refreshHeader()->isRefreshing());
    EXPECT_EQ(titles(), before);
}

TEST_F(MessagesScreen, BackStoresReadMarksAndLeavesTheSignInRecordAsTheFileHasIt)
{
    start();
    storeThreeKinds();
    openMessages();
    // While the screen shows, the sign-in file gets a new nickname behind the process-wide record's
    // back (written by another road), and a push stores one more message that the list does not show.
    Json push = { { "msgType", 1 }, { "content-available", 1 }, { "msgBody", Json::array({ item(2, "路人", "路过", 0, 4) }) } };
    // Nothing refreshes the open list after this push: the screen still lists three messages while
    // the store holds four. Going back must mark those three and leave the fourth alone.
    app->hostReceiveRemoteNotification(push, {});
    auto fresh = RZUserInfoModel::takeUserToken();
    ASSERT_TRUE(fresh);
    fresh->nickname = "新名字";
    // A complete record (the own page under the messages fetches the summary while `sex` is 0,
    // which would bring the service's nickname back).
    fresh->sex = 1;
    // Writing the archive directly, not through archiveUserModel, leaves the process-wide record
    // with the old nickname. The next assertion makes sure the two really differ before the back
    // button is pressed.
    ASSERT_TRUE(NSKeyedArchiver::archiveRootObject(*fresh, RZUserInfoModel::archivePath()));
    ASSERT_NE(RZUserInfoModel::shareUserinfoModel()->nickname, "新名字");
    ASSERT_EQ(RZSqliteTool::cacheMessage().size(), 4u);

    ASSERT_TRUE(host->tap(screen->backButton()));
    advance(1);
    EXPECT_EQ(profileStack()->viewControllers().size(), 1u);
    std::vector<std::string> unread;
    for (const auto& m : RZSqliteTool::cacheMessage())
        if (!m->readed)
            unread.push_back(m->Comment->Content.value_or(""));
    EXPECT_EQ(unread, std::vector<std::string>({ "路过" })) << "what arrived during the visit stays unread";
    auto record = RZUserInfoModel::takeUserToken();
    ASSERT_TRUE(record);
    // The flag goes out although one stored message is still unread: leaving the screen clears the
    // flag, while the read marks depend on which messages were listed.
    EXPECT_FALSE(record->haveNewMessage.get());
    // Clearing the flag must start from the record in the file. Writing the process-wide copy back
    // would replace the new nickname with the old one, and the process-wide record has to take
    // over the file's name as well.
    EXPECT_EQ(record->nickname, "新名字");
    EXPECT_EQ(record->ID, me);
    EXPECT_TRUE(record->isSignedIn());
    EXPECT_FALSE(RZUserInfoModel::shareUserinfoModel()->haveNewMessage.get());
    EXPECT_EQ(RZUserInfoModel::shareUserinfoModel()->nickname, "新名字");

    // The stored read form reads back with the same heights and texts.
    openMessages();
    auto again = rows();
    ASSERT_EQ(again.size(), 4u);
    // The pushed message is the newest, so it comes first and keeps its unread point. Rows 1 to 3
    // are the ones listed during the earlier visit.
    EXPECT_FALSE(again[0]->pointView->isHidden());
    for (size_t i = 1; i < again.size(); ++i)
        EXPECT_TRUE(again[i]->pointView->isHidden()) << i;
    EXPECT_EQ(again[1]->contentLabel->text(), "拍得真好!");
    EXPECT_EQ(again[1]->timeLabel->text(), "刚刚");
}

TEST_F(MessagesScreen, WithPushesOffEveryOpeningPresentsTheNoticeOnce)
{
    start();
    storeThreeKinds();
    // Pushes are turned off before the screen opens, because the check belongs to the opening.
    // openMessages still finds its screen, as it looks at the top of the Profile stack and not at
    // the frontmost controller, which is now the notice.
    app->unregisterForRemoteNotifications();
    ASSERT_FALSE(RZChangeVCsTool::isOpenNotification());
    openMessages();
    EXPECT_EQ(frontName(), "RZNoMessageController");
    auto off = std::dynamic_pointer_cast<RZNoMessageController>(front());
    ASSERT_TRUE(off);
    EXPECT_EQ(off->title(), "通知未打开");
    ASSERT_TRUE(off->navigationController());
    // A presenting controller shows that the notice's stack was presented over the app and not
    // pushed on the Profile stack, so closing it uncovers the messages screen.
    EXPECT_EQ(off->navigationController()->presentingViewController() != nullptr, true);

    // "如何开启" shows the tip picture inside the presented stack; back returns here.
    ASSERT_TRUE(host->tap(off->tipButton()));
    advance(1);
    auto tips = std::dynamic_pointer_cast<RZTipsController>(front());
    ASSERT_TRUE(tips);
    EXPECT_EQ(tips->title(), "如何开启");
    EXPECT_EQ(tips->imageName, "homessage.jpg");
    ASSERT_TRUE(tips->imageView && tips->imageView->image());
    tips->back();
    advance(1);
    // The very same notice object must be in front again: going back from the tip pops within the
    // presented stack and does not close it.
    EXPECT_EQ(front(), off);

    // "关闭" closes the stack and shows the messages; a pushed screen and back present nothing.
    ASSERT_TRUE(host->tap(off->closeButton()));
    advance(1);
    EXPECT_EQ(front(), screen);
    ASSERT_TRUE(host->tap(rows().at(1)));
    advance(1);
    popToMessages();
    EXPECT_EQ(front(), screen);
    EXPECT_FALSE(RZChangeVCsTool::isOpenNotification()) << "closing changes no setting";

    // The next opening presents it again.
    screen->back();
    advance(1);
    openMessages();
    EXPECT_EQ(frontName(), "RZNoMessageController");

    // With notifications on, nothing is presented.
    std::dynamic_pointer_cast<RZNoMessageController>(front())->back();
    advance(1);
    screen->back();
    advance(1);
    app->registerForRemoteNotifications();
    openMessages();
    EXPECT_EQ(front(), screen);
}

TEST_F(MessagesScreen, TheTabsPageTheContentAndTheDotsFollowTheUnreadState)
{
    start();
    // The expected dots follow one rule. dot1 is the flag or an unread stored message; dot2 is
    // dot1 or a system value of "1". For "new notices alone" that gives false and true. A missing
    // default counts like "0".
    struct Case {
        const char* name;
        bool flag;          // the sign-in record's new-message flag
        bool unreadStored;  // a stored message not yet read
        const char* system; // "haveNewsystemMessage"
        bool dot1, dot2;
    } cases[] = {
        { "nothing new", false, false, "0", false, false },
        { "the flag alone", true, false, "0", true, true },
        { "an unread message alone", false, true, "0", true, true },
        { "new notices alone", false, false, "1", false, true },
        { "no notices default", false, false, nullptr, false, false },
        { "everything", true, true, "1", true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages stored for an earlier case stay in the database, so they are deleted before the
        // next case sets up its own unread state.
        for (const auto& m : RZSqliteTool::cacheMessage())
            ASSERT_TRUE(RZSqliteTool::deleteMessageWith(*m->selfId));
        if (c.unreadStored) {
            ASSERT_EQ(RZSqliteTool::saveReceivedMessages(Json::array({ item(2, "小明", "在吗", 5) })), 1);
        }
        auto defaults = NSUserDefaults::standardUserDefaults();
        if (c.system)
            defaults->setObject(Json(c.system), "haveNewsystemMessage");
        else
            defaults->removeObjectForKey("haveNewsystemMessage");
        // The opening's own fetch brings nothing; the flag is set after it, as a push would.
        openMessages();
        auto record = RZUserInfoModel::takeUserToken();
        record->haveNewMessage = c.flag;
        RZUserInfoModel::archiveUserModel(record);
        // The dots are worked out when the screen is about to appear, and the flag was changed
        // after that, so the appearance is run again by hand.
        screen->viewWillAppear(false);
        EXPECT_EQ(!screen->pointView1->isHidden(), c.dot1);
        EXPECT_EQ(!screen->pointView2->isHidden(), c.dot2);
        screen->back();
        advance(1);
    }

    // "通知" pages to the notices and clears the notices' mark; its dot stays until the next showing.
    NSUserDefaults::standardUserDefaults()->setObject(Json("1"), "haveNewsystemMessage");
    // The default is set to "1" before this opening, because a change made while the screen shows
    // would not light the dot.
    openMessages();
    const double W = screen->view()->bounds().size.width;
    ASSERT_FALSE(screen->pointView2->isHidden());
    ASSERT_TRUE(host->tap(screen->headerView->btns().back()));
    advance(1);
    // The pager is one view width per page, so an offset of W is the second page, the notices, and
    // an offset of 0 is the messages.
    EXPECT_NEAR(screen->contentView->scrollView->contentOffset().x, W, 1e-6);
    EXPECT_EQ(screen->headerView->index(), 1);
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("haveNewsystemMessage"), "0");
    EXPECT_FALSE(screen->pointView2->isHidden());
    ASSERT_TRUE(host->tap(screen->headerView->btns().front()));
    advance(1);
    EXPECT_NEAR(screen->contentView->scrollView->contentOffset().x, 0, 1e-6);
    EXPECT_EQ(screen->headerView->index(), 0);

    // A finger dragging sideways changes no page.
    host->pan(CGPointMake(300, 400), CGPointMake(40, 400), 0.3, 10);
    advance(1);
    // The drag ran 260 points to the left from the first page, the direction in which the notices
    // lie. A pager that followed the finger would have moved.
    EXPECT_NEAR(screen->contentView->scrollView->contentOffset().x, 0, 1e-6);
    EXPECT_EQ(screen->headerView->index(), 0);
}

TEST_F(MessagesScreen, TheNoticesTabListsTheStoredNoticesNewestFirst)
{
    start();
    // The notice dictionaries carry no time, as saving stamps them with the current moment. The
    // clock is set back three hours for the first notice and pinned again before the second, which
    // gives 17:00 and 20:00 in Shanghai.
    NSDate::setFixedNow(NSDate::date().timeIntervalSince1970 - 3 * 3600);
    ASSERT_TRUE(RZSqliteTool::saveSystemNotification({ { "ID", 1 }, { "Title", "旧" }, { "Content", "欢迎来到Folio" }, { "Thumbnail", nullptr }, { "Url", "" } }));
    pinNow();
    ASSERT_TRUE(RZSqliteTool::saveSystemNotification({ { "ID", 2 }, { "Title", "新" },
        { "Content", "新版本上线了：作品可以设置仅自己可见，也可以只给好友看，快去试试吧。新版本上线了：作品可以设置仅自己可见。" }, { "Thumbnail", "" }, { "Url", "" } }));
    openMessages();
    ASSERT_TRUE(host->tap(screen->headerView->btns().back()));
    advance(1);
    auto table = noticesTable();
    ASSERT_EQ(table->numberOfRowsInSection(0), 2);
    auto first = std::dynamic_pointer_cast<RZMessageCell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
    auto second = std::dynamic_pointer_cast<RZMessageCell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->timeLabel->text(), "刚刚");
    EXPECT_EQ(second->timeLabel->text(), "3小时前");
    EXPECT_EQ(second->deLabel->text(), "欢迎来到Folio");
    // Each row holds its text.
    const CGRect row = table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0));
    // The first notice's long text wraps over several lines, so a row height measured with another
    // font or column width would let the label run out of the row.
    EXPECT_LE(CGRectGetMaxY(first->deLabel->frame()), row.size.height);
    // Here 77 is what the row needs besides its text. The 77 of the like's row in the messages
    // table is a whole row, with the 15 of its empty text included.
    EXPECT_NEAR(row.size.height, first->systemmessage->textHeight() + 77, 1e-6);
    // A tap on a notice opens nothing.
    ASSERT_TRUE(host->tap(first));
    advance(1);
    EXPECT_EQ(profileStack()->topViewController(), screen);
}

TEST_F(MessagesScreen, ABrokenStoredRowIsLeftOutAndTheOthersShow)
{
    start();
    storeThreeKinds();
    {
        // The inserted row holds JSON cut off in the middle, and its time of 11:59:30 is later
        // than the three others. If it were listed it would come first. The inner scope lets go of
        // this database handle before the screen opens.
        auto db = RZSqliteTool::userDatabase();
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->executeUpdate("INSERT INTO t_message (userId, selfId, createat, message, haveread) VALUES (?, 'cut', '2015-07-01T11:59:30', '{\"Comment\":{\"Cont', 0);",
            { sqlInt(me) }));
    }
    openMessages();
    EXPECT_EQ(titles(), std::vector<std::string>({ "小明  评论了", "兰兰  赞了", "阿花  回复了" }));
    screen->back();
    advance(1);
    // The broken row is still there, untouched.
    auto db = RZSqliteTool::userDatabase();
    // Going back has just rewritten the listed messages in their read form. The broken row was not
    // listed, so its text must be exactly what was inserted.
    auto rs = db->executeQuery("SELECT message FROM t_message WHERE selfId = 'cut';", {});
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->stringForColumn(0), "{\"Comment\":{\"Cont");
}

TEST_F(MessagesScreen, AnotherUsersLikeReachesTheAuthorAsALikeMessage)
{
    start();
    Json made;
    bool done = false;
    // The callbacks write to locals by reference, so the test must not go on until one of them has
    // run. Both set `done`, which lets a failed call end the wait too.
    RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + "/WorkV2/Create", Json { { "Title", "海边的一天" }, { "themeId", 1 } },
        [&](const Json& a) { made = a; done = true; }, [&](const RZFailure&) { done = true; });
    ASSERT_TRUE(settle([&] { return done; }));
    // A missing ID becomes 0, and the assertion that follows stops the test before a like is sent
    // for a work that does not exist.
    const int64_t work = JSON::integerOr(made.value("data", Json::object()), "ID", 0);
    ASSERT_GT(work, 0);
    const int64_t ming = server.addUser("xiaoming", "xiaoming123", "小明");
    const std::string token = server.issueToken(ming);
    EXPECT_EQ(JSON::integerOr(callAs(token, "POST", "/social/API/comment/add", { { "relateId", work }, { "type", 1 } }), "code", 0), 200);
    // A second like of the same work tells nobody again.
    EXPECT_EQ(JSON::integerOr(callAs(token, "POST", "/social/API/comment/add", { { "relateId", work }, { "type", 1 } }), "code", 0), 200);
    // The screen opens after both likes were answered, so its first fetch has to bring the
    // message. Both calls return 200, and the single title is what shows that the second one made
    // no message.
    openMessages();
    ASSERT_EQ(titles(), std::vector<std::string>({ "小明  赞了" }));
    auto like = RZSqliteTool::cacheMessage().at(0);
    EXPECT_EQ(like->Comment->Type, 1);
    EXPECT_EQ(like->Work->Id, work);
    EXPECT_EQ(like->Work->Title, "海边的一天");
    EXPECT_EQ(like->Commenter->Id, ming);
    // Stamped by the stand-in's own clock, in the service's form.
    EXPECT_EQ(like->Comment->CreateAt().value_or("").size(), 19u);
    // The author's own like is no message.
    EXPECT_EQ(JSON::integerOr(callAs(server.issueToken(me), "POST", "/social/API/comment/add", { { "relateId", work }, { "type", 1 } }), "code", 0), 200);
    // callAs returns after the server has answered, so a message made from the author's own like
    // would already be waiting for this pull.
    pullDown();
    settle([&] { return !screen->contentView->refreshHeader()->isRefreshing(); });
    EXPECT_EQ(rows().size(), 1u);
}

TEST_F(MessagesScreen, APushNeitherPicksAStoredRowNorMarksItselfRead)
{
    start();
    storeThreeKinds();
    // These records are read before the push and serve as the reference: before[0] is the newest
    // message, the one the forged item will name.
    const auto before = RZSqliteTool::cacheMessage();
    ASSERT_EQ(before.size(), 3u);
    const std::string named = *before[0]->selfId;
    Json forged = item(2, "坏人", "改掉你", 0, 4);
    forged["selfId"] = named;
    forged["readed"] = true;
    std::optional<UIBackgroundFetchResult> result;
    app->hostReceiveRemoteNotification({ { "msgType", 1 }, { "content-available", 1 }, { "msgBody", Json::array({ forged }) } },
        [&](UIBackgroundFetchResult r) { result = r; });
    // There is no wait between the push and this check, so the completion handler must have run
    // before hostReceiveRemoteNotification returned. Had it not run, `result` would be empty and
    // unequal to the expected value.
    EXPECT_EQ(result, UIBackgroundFetchResultNewData);
    const auto after = RZSqliteTool::cacheMessage();
    // Four rows mean the forged item was added beside the three. An item that had taken over the
    // named row would leave the count at three.
    ASSERT_EQ(after.size(), 4u);
    for (const auto& m : after) {
        if (m->selfId == named) {
            EXPECT_EQ(m->Comment->Content, before[0]->Comment->Content);
        }
        // The new row is found by its text, since its selfId is given when it is stored and cannot
        // be known beforehand. It must be unread in spite of the item's "readed": true.
        if (m->Comment->Content == std::optional<std::string>("改掉你")) {
            EXPECT_FALSE(m->readed);
            EXPECT_NE(m->selfId, named);
        }
    }
}
