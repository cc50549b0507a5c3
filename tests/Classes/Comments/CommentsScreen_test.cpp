// The comments screen through its real views against the stand-in: posting, answering and deleting,
// paging, and what bad answers and failed calls leave on screen.
#include "CommentsFixture.h"

#include <Host/AlertDriver.h>
#include <Main/Controller/RZPlaceholderController.h>
#include <Refresh/RefreshControl.h>
#include <Relationship/View/RZCommentNewHeader.h>
#include <UIKit/UIActivityIndicatorView.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UITextField.h>
#include <Profile/Controller/RZProfileController.h>

namespace {

class CommentsScreen : public CommentsFixture {
protected:
    // Types `text` into the input bar as a person does: a tap on the field, then the keys.
    void typeComment(const std::string& text)
    {
        // In reply mode the field already has the focus, so it is tapped only when it has not.
        if (!screen->textFiled->isFirstResponder())
            host->tap(screen->textFiled);
        advance(0.3);
        // A failed ASSERT leaves this helper alone; the calling test runs on with its next line.
        ASSERT_TRUE(screen->textFiled->isFirstResponder());
        ASSERT_TRUE(host->typeText(text));
    }
    // "发送" / "回复", then the answer.
    void send(size_t addsBefore)
    {
        ASSERT_TRUE(screen->doneBtn->isEnabled());
        ASSERT_TRUE(host->tap(screen->doneBtn));
        // The wait is for a running total, so the caller passes how many posts went out before: 0
        // waits for the first, 2 for the third.
        ASSERT_TRUE(answered("/API/comment/add", addsBefore + 1));
        advance(0.5);
    }
    // Chooses a row (its action sheet shows).
    void chooseRow(long row)
    {
        // Selecting a row from code does not tell the delegate, as in UIKit, so the delegate
        // method is called by hand right after it.
        screen->tableView->selectRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0), false, UITableViewScrollPositionNone);
        screen->didSelectRowAtIndexPath(*screen->tableView, NSIndexPath::indexPathForRow(row, 0));
        advance(0.5);
    }
    // Pulls the list up past its end, as a finger does at the bottom of the list.
    void pullUp()
    {
        auto table = screen->tableView;
        const CGRect f = table->frame();
        // The furthest the list can rest: content 1000 high in a frame of 500 without insets gives
        // 500. Content of 100 would give -400, so the top inset sets the lower bound and a short
        // list stays at its top.
        const double bottomOffset = std::max(-table->contentInset().top, table->contentSize().height - f.size.height + table->contentInset().bottom);
        table->setContentOffset(CGPointMake(0, bottomOffset));
        advance(0.2);
        const double x = f.size.width / 2, y = f.origin.y + f.size.height - 40;
        // The finger starts 40 points above the table's lower edge and moves up 250, which pulls a
        // list already at its end beyond it.
        host->pan(CGPointMake(x, y), CGPointMake(x, y - 250), 0.4, 12);
        advance(0.2);
    }
};

TEST_F(CommentsScreen, APostedCommentShowsAtTheTopCountsForTheOpenerAndDeletesWithItsServiceId)
{
    auto entry = signedInWork();
    const int64_t ming = otherUser("小明");
    ASSERT_GT(server.addComment(entry->ID, ming, "拍得真好!", "2015-07-01T11:30:00"), 0);
    entry->Total->Text = 1;
    openComments(entry);
    ASSERT_EQ(shownContents(), std::vector<std::string>({ "拍得真好!" }));
    EXPECT_FALSE(screen->headerView()->isHidden());
    EXPECT_EQ(screen->headerView()->titleLabel->text(), "海边的一天");
    EXPECT_TRUE(screen->tipLabel()->isHidden());
    EXPECT_FALSE(screen->doneBtn->isEnabled());

    typeComment("好看");
    EXPECT_TRUE(screen->doneBtn->isEnabled());
    send(0);
    auto add = server.lastRequestTo("/API/comment/add");
    ASSERT_TRUE(add);
    EXPECT_EQ(add->param("content"), "好看");
    EXPECT_EQ(add->param("type"), "0");
    EXPECT_EQ(add->param("relateId"), std::to_string(entry->ID));
    // A plain comment carries no reply id at all; this is what sets it apart from an answer, as
    // both are sent with type 0.
    EXPECT_FALSE(add->param("replyId"));

    ASSERT_EQ(shownContents(), std::vector<std::string>({ "好看", "拍得真好!" }));
    // The cell is kept in a variable because the fade is checked on it later, when its row is
    // being taken out of the list.
    auto top = rows().at(0);
    EXPECT_EQ(top->timeLabel->text(), "刚刚");
    EXPECT_EQ(top->nameLabel->text(), "folio");
    EXPECT_EQ(screen->textFiled->text(), "");
    EXPECT_FALSE(screen->doneBtn->isEnabled());
    EXPECT_FALSE(screen->doneBtn->isHidden());
    EXPECT_EQ(entry->Total->Text, 2);

    // The record took the service's id from the answer.
    const Json stored = storedComments(entry->ID);
    ASSERT_EQ(stored.size(), 2u);
    const std::string newId = std::to_string(JSON::integerOr(stored[1], "Id", 0));
    EXPECT_EQ(screen->comments[0]->Id, newId);

    // Own comment: "回复 folio", "删除", "取消"; "删除" sends that id.
    chooseRow(0);
    auto sheet = AlertDriver::frontSheet();
    ASSERT_TRUE(sheet);
    // The tag follows the kind of sheet: 1 for one's own comment, which has the delete button, and
    // 0 for somebody else's, which has not.
    EXPECT_EQ(sheet->tag, 1);
    ASSERT_EQ(sheet->numberOfButtons(), 3);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "回复 folio");
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), "删除");
    EXPECT_EQ(sheet->buttonTitleAtIndex(2), "取消");
    // The delay keeps the delete unanswered for a while, so that the spinner can be seen before
    // the row goes.
    server.failNext("/api/Comment/Delete", orchid::Fault::delay(300));
    ASSERT_TRUE(AlertDriver::tapSheetButton(*host, "删除"));
    advance(0.5);
    EXPECT_TRUE(spinnerOn(screen->view()));
    ASSERT_TRUE(answered("/api/Comment/Delete", 1));
    EXPECT_EQ(server.lastRequestTo("/api/Comment/Delete")->param("Id"), newId);
    // The row fades out; the count drops.
    auto fading = top;
    advance(0.1);
    // The fade may show in the view's own alpha or only in the running animation's opacity. The
    // product drops below 1 in either case.
    EXPECT_LT(fading->alpha() * fading->layer()->presentationLayer()->opacity(), 1.0);
    advance(1);
    EXPECT_EQ(shownContents(), std::vector<std::string>({ "拍得真好!" }));
    EXPECT_EQ(entry->Total->Text, 1);
    EXPECT_FALSE(spinnerOn(screen->view()));
    EXPECT_EQ(storedComments(entry->ID).size(), 1u);
}

TEST_F(CommentsScreen, AnAnswerCarriesTheAnsweredCommentAndStaysAnAnswerAfterAReload)
{
    auto entry = signedInWork();
    const int64_t ming = otherUser("小明");
    // The returned id is kept because the answer must name this very comment in its replyId.
    const int64_t commentId = server.addComment(entry->ID, ming, "拍得真好!", "2015-07-01T11:30:00");
    openComments(entry);

    // Another user's comment: "回复 小明" and "取消" only.
    chooseRow(0);
    auto sheet = AlertDriver::frontSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->tag, 0);
    ASSERT_EQ(sheet->numberOfButtons(), 2);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "回复 小明");
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), "取消");
    ASSERT_TRUE(AlertDriver::tapSheetButton(*host, "回复 小明"));
    advance(0.5);
    EXPECT_TRUE(screen->isReport);
    EXPECT_EQ(screen->textFiled->placeholder(), "回复 小明:");
    EXPECT_EQ(screen->doneBtn->titleForState(UIControlStateNormal), "回复");
    EXPECT_TRUE(screen->textFiled->isFirstResponder());

    typeComment("谢谢");
    send(0);
    auto add = server.lastRequestTo("/API/comment/add");
    ASSERT_TRUE(add);
    // An answer names three things: the comment answered, that comment's author and the user
    // writing. Mixing up the two user ids would credit the answer to the wrong person.
    EXPECT_EQ(add->param("replyId"), std::to_string(commentId));
    EXPECT_EQ(add->param("replyUserId"), std::to_string(ming));
    EXPECT_EQ(add->param("userId"), std::to_string(me));
    EXPECT_EQ(add->param("content"), "谢谢");
    EXPECT_EQ(add->param("type"), "0");
    const Json stored = storedComments(entry->ID);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(JSON::integerOr(stored[1], "ReplyId", 0), commentId);

    // Reply mode ended with the send.
    EXPECT_FALSE(screen->isReport);
    EXPECT_EQ(screen->textFiled->placeholder(), "说点什么...");
    EXPECT_EQ(screen->doneBtn->titleForState(UIControlStateNormal), "发送");
    auto answer = rows().at(0);
    // The prefix with the name exists only on screen. The content sent above was the bare "谢谢", so
    // the label builds the rest from the answered user.
    EXPECT_EQ(answer->contentLabel->attributedText()->string(), "回复 小明: 谢谢");
    EXPECT_TRUE(answer->contentLabel->isUserInteractionEnabled());
    EXPECT_FALSE(rows().at(1)->contentLabel->isUserInteractionEnabled());

    // A fresh first page still shows it as an answer, with the service's id.
    screen->refreshHeader()->beginRefreshing();
    // Opening the screen made the first request to this route, so the pull-down is the second.
    ASSERT_TRUE(answered("/api/Comment/Index", 2));
    ASSERT_EQ(screen->comments.size(), 2u);
    // The list now comes from the service instead of from the local post, so the answered user has
    // to be read out of the page.
    ASSERT_TRUE(screen->comments[0]->ReplyUser);
    EXPECT_EQ(screen->comments[0]->ReplyUser->Nickname, "小明");
    EXPECT_EQ(screen->comments[0]->Id, std::to_string(JSON::integerOr(stored[1], "Id", 0)));
}

TEST_F(CommentsScreen, LeavingReplyModeDiscardsTheAnswerAndAnEmptyAnswerIsNotSent)
{
    auto entry = signedInWork();
    server.addComment(entry->ID, otherUser("小明"), "拍得真好!", "2015-07-01T11:30:00");
    openComments(entry);

    // A tap on the cover ends reply mode and empties the field.
    screen->commentCellReplyWithComment(*rows().at(0), screen->comments[0]);
    advance(0.5);
    typeComment("半句");
    // The tap below is aimed at a bare point of the screen, so the cover has to be up to receive
    // it.
    ASSERT_FALSE(screen->shadowView()->isHidden());
    host->tap(CGPointMake(100, 300));
    advance(0.5);
    EXPECT_FALSE(screen->isReport);
    EXPECT_EQ(screen->textFiled->text(), "");
    EXPECT_EQ(screen->textFiled->placeholder(), "说点什么...");
    EXPECT_TRUE(screen->shadowView()->isHidden());

    // A comment typed but not sent, then a reply chosen: the field empties, the button stays on,
    // and sending says "回复不能为空哦" without a request.
    typeComment("没发的评论");
    screen->commentCellReplyWithComment(*rows().at(0), screen->comments[0]);
    advance(0.3);
    EXPECT_EQ(screen->textFiled->text(), "");
    EXPECT_TRUE(screen->doneBtn->isEnabled());
    ASSERT_TRUE(host->tap(screen->doneBtn));
    // Only a short wait, so that the toast is still up when it is looked for.
    advance(0.1);
    EXPECT_TRUE(toastShows("回复不能为空哦"));
    EXPECT_TRUE(server.requestsTo("/API/comment/add").empty());

    // An unsent comment stays in the field when editing ends.
    advance(1);
    typeComment("留着");
    host->tap(CGPointMake(100, 300));
    advance(0.5);
    EXPECT_EQ(screen->textFiled->text(), "留着");
    EXPECT_TRUE(screen->doneBtn->isEnabled());
}

TEST_F(CommentsScreen, PullingUpPagesAfterTheLastIdWithoutShowingARowTwice)
{
    // With 25 comments and 20 to a page, the first page runs from ids[24] down to ids[5] and the
    // second from ids[4] down to ids[0]. All carry the same time, so the order cannot come from
    // the time text.
    auto entry = signedInWork();
    const int64_t ming = otherUser("小明");
    std::vector<int64_t> ids;
    for (int i = 0; i < 25; ++i)
        ids.push_back(server.addComment(entry->ID, ming, "第" + std::to_string(i + 1) + "条", "2015-07-01T11:30:00"));
    openComments(entry);
    ASSERT_EQ(screen->comments.size(), 20u);
    EXPECT_EQ(screen->comments.front()->Content, "第25条");
    EXPECT_EQ(screen->comments.back()->Id, std::to_string(ids[5]));

    pullUp();
    ASSERT_TRUE(answered("/social/API/comment", 1));
    advance(0.5);
    auto next = server.lastRequestTo("/social/API/comment");
    // The next page is asked for by the id of the last row shown, not by a page number, so
    // comments posted meanwhile do not shift it.
    EXPECT_EQ(next->param("lastId"), std::to_string(ids[5]));
    EXPECT_EQ(next->param("relateId"), std::to_string(entry->ID));
    ASSERT_EQ(screen->comments.size(), 25u);
    EXPECT_EQ(screen->comments.back()->Content, "第1条");
    EXPECT_FALSE(screen->refreshFooter()->isRefreshing());

    // After the last page: another request, nothing added.
    pullUp();
    ASSERT_TRUE(answered("/social/API/comment", 2));
    advance(0.5);
    EXPECT_EQ(server.lastRequestTo("/social/API/comment")->param("lastId"), std::to_string(ids[0]));
    EXPECT_EQ(screen->comments.size(), 25u);

    // A page that repeats comments already shown adds only the new ones.
    server.failNext("/social/API/comment", orchid::Fault::body(Json { { "code", 200 }, { "data", Json::array({ Json { { "Id", ids[3] }, { "Content", "第4条" } }, Json { { "Id", 999 }, { "Content", "新的" } } }) } }.dump()));
    // The prepared page holds ids[3], which is on screen already, and 999, which is not, so 25
    // rows become 26.
    screen->refreshFooter()->beginRefreshing();
    ASSERT_TRUE(answered("/social/API/comment", 3));
    ASSERT_EQ(screen->comments.size(), 26u);
    EXPECT_EQ(screen->comments.back()->Content, "新的");
    std::set<std::string> seen;
    // Inserting an id a second time reports false, so a doubled row fails here and is named in the
    // message.
    for (const auto& c : screen->comments)
        EXPECT_TRUE(seen.insert(c->Id.value_or("")).second) << "twice: " << c->Id.value_or("");
}

TEST_F(CommentsScreen, PullingUpAnEmptyListSendsTheWorkAlone)
{
    auto entry = signedInWork();
    openComments(entry);
    screen->refreshFooter()->beginRefreshing();
    ASSERT_TRUE(answered("/social/API/comment", 1));
    auto next = server.lastRequestTo("/social/API/comment");
    // Without rows there is no id to continue from, and the parameter is left out altogether
    // rather than sent empty.
    EXPECT_FALSE(next->param("lastId"));
    EXPECT_EQ(next->param("relateId"), std::to_string(entry->ID));
}

// Answers that are no list of comments and failed pages leave the list as it was.
TEST_F(CommentsScreen, BadOrFailedPagesChangeNothingShown)
{
    auto entry = signedInWork();
    const int64_t ming = otherUser("小明");
    server.addComment(entry->ID, ming, "一", "2015-07-01T11:30:00");
    server.addComment(entry->ID, ming, "二", "2015-07-01T11:31:00");
    openComments(entry);
    const auto before = shownContents();
    ASSERT_EQ(before.size(), 2u);

    struct Case {
        const char* what;
        orchid::Fault fault;
    };
    // The cases cover valid JSON with the wrong kind of data, text that does not parse, an error
    // code in the body and an error status of HTTP itself. The text "[]" looks like an empty list
    // but is a string, so it must not clear the rows.
    const Case cases[] = {
        { "data null", orchid::Fault::body(R"({"code":200,"data":null})") },
        { "data an object", orchid::Fault::body(R"({"code":200,"data":{"Id":5,"Content":"x"}})") },
        { "data a text", orchid::Fault::body(R"({"code":200,"data":"[]"})") },
        { "no data", orchid::Fault::body(R"({"code":200})") },
        { "not JSON", orchid::Fault::malformed() },
        { "cut short", orchid::Fault::truncated() },
        { "code 500", orchid::Fault::code(500) },
        { "HTTP 502", orchid::Fault::status(502) },
    };
    // The opening page counts as one first page, and no next page has been asked for yet. Eight
    // cases later the counters stand at 9 and 8, so the last reload below waits for the tenth.
    size_t firsts = 1, nexts = 0;
    for (const auto& c : cases) {
        server.failNext("/api/Comment/Index", c.fault);
        screen->refreshHeader()->beginRefreshing();
        ASSERT_TRUE(answered("/api/Comment/Index", ++firsts)) << c.what;
        EXPECT_EQ(shownContents(), before) << c.what;
        EXPECT_FALSE(screen->refreshHeader()->isRefreshing()) << c.what;
        // The note for an empty list must stay away, as the two old rows are still there.
        EXPECT_TRUE(screen->tipLabel()->isHidden()) << c.what;

        server.failNext("/social/API/comment", c.fault);
        screen->refreshFooter()->beginRefreshing();
        ASSERT_TRUE(answered("/social/API/comment", ++nexts)) << c.what;
        EXPECT_EQ(shownContents(), before) << c.what;
        EXPECT_FALSE(screen->refreshFooter()->isRefreshing()) << c.what;
    }
    // Elements that are no comment are skipped; the rest show.
    server.failNext("/api/Comment/Index", orchid::Fault::body(R"({"code":200,"data":[7,null,{"Id":3,"Content":"三","CreateAt":"2015-07"}]})"));
    screen->refreshHeader()->beginRefreshing();
    ASSERT_TRUE(answered("/api/Comment/Index", ++firsts));
    // Of the three elements only the object becomes a row. It also replaces the two earlier
    // comments, since a first page takes the place of the list instead of adding to it.
    EXPECT_EQ(shownContents(), std::vector<std::string>({ "三" }));
    // Its short time text is shown as it stands.
    EXPECT_EQ(rows().at(0)->timeLabel->text(), "2015-07");
}

TEST_F(CommentsScreen, AFailedPostKeepsTheTypedComment)
{
    auto entry = signedInWork();
    openComments(entry);
    for (auto fault : { orchid::Fault::code(500), orchid::Fault::status(500), orchid::Fault::drop() }) {
        server.failNext("/API/comment/add", fault);
        // The text of the round before is still in the field, as this test demands. Without
        // clearing it the new keys would be added to it.
        screen->textFiled->setText(std::string());
        typeComment("好看");
        const size_t adds = server.requestsTo("/API/comment/add").size();
        send(adds);
        EXPECT_EQ(screen->textFiled->text(), "好看");
        EXPECT_TRUE(screen->doneBtn->isEnabled());
        EXPECT_FALSE(screen->doneBtn->isHidden());
        EXPECT_FALSE(screen->ac()->isAnimating());
        // Nothing of a failed post may be left behind: no row, no raised counter, and the note for
        // an empty list still showing.
        EXPECT_TRUE(screen->comments.empty());
        EXPECT_EQ(entry->Total->Text, 0);
        EXPECT_FALSE(screen->tipLabel()->isHidden());
    }
    // The dropped answer's comment was stored by the service all the same; the screen cannot know.
    EXPECT_EQ(storedComments(entry->ID).size(), 1u);
}

TEST_F(CommentsScreen, ADeleteAnsweredAfterAReloadDeletesNoOtherRow)
{
    auto entry = signedInWork();
    const int64_t ming = otherUser("小明");
    server.addComment(entry->ID, ming, "别人的", "2015-07-01T11:30:00");
    // The signed-in user's id is known only after signedInWork, so this comment has to be added
    // after it.
    const int64_t mine = server.addComment(entry->ID, me, "我的", "2015-07-01T11:31:00");
    entry->Total->Text = 2;
    openComments(entry);
    ASSERT_EQ(shownContents(), std::vector<std::string>({ "我的", "别人的" }));

    // The delete is held back while a pull-down replaces the list.
    server.failNext("/api/Comment/Delete", orchid::Fault::delay(600));
    screen->deleteWith(screen->comments[0]);
    // The reload swaps the records while the delete is still waiting, so its answer comes back to
    // a list that no longer holds the record it was started with.
    screen->refreshHeader()->beginRefreshing();
    ASSERT_TRUE(answered("/api/Comment/Index", 2));
    ASSERT_EQ(shownContents(), std::vector<std::string>({ "我的", "别人的" }));
    ASSERT_TRUE(answered("/api/Comment/Delete", 1));
    EXPECT_EQ(server.lastRequestTo("/api/Comment/Delete")->param("Id"), std::to_string(mine));
    // No row went; the count stays; a fresh page shows what the service holds now.
    EXPECT_EQ(entry->Total->Text, 2);
    // The test sets off two first pages, the opening and the pull-down. The third is the screen's
    // own request.
    ASSERT_TRUE(answered("/api/Comment/Index", 3));
    advance(1);
    EXPECT_EQ(shownContents(), std::vector<std::string>({ "别人的" }));
    EXPECT_FALSE(spinnerOn(screen->view()));
}

TEST_F(CommentsScreen, AWorkWithoutCommentsSaysSoUntilOneIsPosted)
{
    auto entry = signedInWork();
    openComments(entry);
    auto tip = screen->tipLabel();
    EXPECT_FALSE(tip->isHidden());
    EXPECT_EQ(tip->text(), "然而并没有评论");
    // The note is centred at 70 percent of the table's height: a table 500 high puts it at 350.
    EXPECT_DOUBLE_EQ(tip->center().y, screen->tableView->frame().size.height * 0.7);
    EXPECT_FALSE(screen->headerView()->isHidden());

    typeComment("第一条");
    send(0);
    EXPECT_TRUE(tip->isHidden());
    EXPECT_EQ(entry->Total->Text, 1);
    chooseRow(0);
    ASSERT_TRUE(AlertDriver::tapSheetButton(*host, "删除"));
    ASSERT_TRUE(answered("/api/Comment/Delete", 1));
    advance(1);
    // Deleting the only comment takes the counter from 1 to 0 and has to bring the note back.
    EXPECT_FALSE(tip->isHidden());
    EXPECT_EQ(entry->Total->Text, 0);
}

TEST_F(CommentsScreen, AnotherUsersAvatarOpensTheirProfileAndOnesOwnDoesNothing)
{
    auto entry = signedInWork();
    const int64_t ming = otherUser("小明");
    server.addComment(entry->ID, ming, "别人的", "2015-07-01T11:30:00");
    server.addComment(entry->ID, me, "我的", "2015-07-01T11:31:00");
    openComments(entry);
    auto stack = homeStack();
    // Taken with the comments screen already on the stack, so one more means exactly the profile
    // page.
    const size_t depth = stack->viewControllers().size();

    // The newest comment comes first, so row 0 is one's own. It is tapped before the other because
    // the profile page would cover the rows.
    ASSERT_TRUE(host->tap(rows().at(0)->iconView));
    advance(1);
    EXPECT_EQ(stack->viewControllers().size(), depth);

    ASSERT_TRUE(host->tap(rows().at(1)->iconView));
    advance(1);
    ASSERT_EQ(stack->viewControllers().size(), depth + 1);
    auto profile = std::dynamic_pointer_cast<RZProfileController>(stack->topViewController());
    ASSERT_TRUE(profile) << "the profile page";
    EXPECT_EQ(profile->type, 1);
    ASSERT_TRUE(profile->user);
    EXPECT_EQ(profile->user->Id, ming);
}

TEST_F(CommentsScreen, TheInputBarRidesOnTheKeyboardAndTheScreenLeavesByItsBackButton)
{
    auto entry = signedInWork();
    openComments(entry);
    const double H = screen->view()->bounds().size.height;
    EXPECT_EQ(screen->bottomView->frame().origin.y, H - 55);
    // The tab bar may be hidden or taken out of the window; either counts as gone.
    EXPECT_TRUE(tabBar()->tabBar()->isHidden() || !tabBar()->tabBar()->window());

    host->tap(screen->textFiled);
    advance(0.5);
    const CGRect keyboard = UIKeyboard::shownFrame();
    // The bar's lower edge rests at the view's bottom, so it must move by the keyboard's top minus
    // the view's height. With a height of 568 and a keyboard top of 315 that is -253, which puts
    // the lower edge at 315.
    EXPECT_NEAR(screen->bottomView->transform().ty, keyboard.origin.y - H, 1e-9);
    EXPECT_NEAR(CGRectGetMaxY(screen->bottomView->frame()), keyboard.origin.y, 1e-9);

    screen->click();
    advance(0.5);
    EXPECT_EQ(screen->bottomView->transform().ty, 0);

    auto stack = homeStack();
    screen->back();
    advance(1);
    EXPECT_NE(stack->topViewController(), screen);
}

} // namespace
