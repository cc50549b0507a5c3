// The feedback conversation "意见反馈" against the feedback service's stand-in: the first fetch
// shows the whole conversation; every reply of one poll interval shows, in order; a message sent
// here shows once, also after an empty first fetch; the 3.0 s poll stops however the screen leaves
// the stack; the contact goes with a message only; either field's return key sends; a failed fetch
// changes nothing; the input area rides with the keyboard; the bar and field sizes by device model.
#include "FeedbackFixture.h"

#include <Foundation/Device.h>
#include <Host/TextInputDriver.h>
#include <Main/Controller/RZUMReturnControllerViewController.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UINavigationBar.h>
#include <UIKit/UITextField.h>

namespace {

// Drives the conversation screen with taps, typed text and moved time, then compares what it shows
// with what the service received. A sent message appears as a bubble at once and also goes to the
// service, whose list comes back with each fetch; the screen's list of reply ids keeps an item
// from becoming a second bubble. What a test adds before open() comes with the first fetch, and
// what it adds later needs an advance over the next 3.0 s tick.
class FeedbackScreenTest : public FeedbackFixture {
protected:
    std::shared_ptr<UMFeedback> service() const { return UMFeedback::sharedInstance(); }
    // About 0.6 s have passed when this returns: 0.5 in push and 0.1 here. A following
    // advance(3.0) therefore spans exactly one tick of the poll.
    std::shared_ptr<RZUMReturnControllerViewController> open()
    {
        auto screen = push(RZUMReturnControllerViewController::create());
        advance(0.1); // the first fetch lands
        return screen;
    }
    // The bubbles as (type, text), oldest first.
    static std::vector<std::pair<int32_t, std::string>> bubbles(const RZUMReturnControllerViewController& screen)
    {
        // Side and text go into one list, so a single comparison covers the content, the order and
        // the absence of extra bubbles.
        std::vector<std::pair<int32_t, std::string>> out;
        for (const auto& f : screen.messageFrames)
            out.emplace_back(f->message()->type, f->message()->text);
        return out;
    }
    // A tap on the field, the keys, then the input area at rest above the keyboard (taps land where
    // the views are, not where they are sliding).
    void typeInto(const std::weak_ptr<UITextField>& field, const std::string& text)
    {
        host->tap(field.lock());
        host->typeText(text);
        advance(0.5);
    }
    // The items the service holds that the user wrote.
    int ownItems()
    {
        int n = 0;
        // Asks the service and not the screen, so a message that was shown but not posted would be
        // noticed. The result of get() arrives a moment later, hence the short advance before the
        // list is read.
        UMFeedback::sharedInstance()->get();
        advance(0.01);
        // The comparison adds 1 or 0; anything not marked as a developer's reply counts as the
        // user's.
        for (const auto& item : UMFeedback::sharedInstance()->topicAndReplies())
            n += JSON::stringOr(item, "type") != "dev_reply";
        return n;
    }
    using Bubbles = std::vector<std::pair<int32_t, std::string>>;
};

} // namespace

TEST_F(FeedbackScreenTest, TheFirstFetchShowsTheWholeConversationUnderOneTimeLine)
{
    service()->post(Json { { "content", "为什么不能加音乐" }, { "type", "user_reply" } });
    service()->addDeveloperReply("可以的，在编辑页的菜单里");
    service()->addDeveloperReply("还有问题随时说");
    // Lets the post land before the screen opens, so that the first fetch has all three items to
    // bring.
    advance(0.1);
    auto screen = open();
    EXPECT_EQ(screen->title().value_or(""), "意见反馈");
    EXPECT_EQ(bubbles(*screen), (Bubbles { { 0, "为什么不能加音乐" }, { 1, "可以的，在编辑页的菜单里" }, { 1, "还有问题随时说" } }));
    ASSERT_EQ(screen->messageFrames.size(), 3u);
    EXPECT_FALSE(screen->messageFrames[0]->message()->hideTime);
    // The three items carry the same minute, so one time line at the top serves them all, and the
    // later rows lose its 30 points.
    EXPECT_TRUE(screen->messageFrames[1]->message()->hideTime) << "the same minute";
    EXPECT_TRUE(screen->messageFrames[2]->message()->hideTime);
    EXPECT_NEAR(CGRectGetMaxX(screen->messageFrames[0]->textF()), W - 10, 1e-9) << "right";
    EXPECT_NEAR(screen->messageFrames[1]->textF().origin.x, 10, 1e-9) << "left";
    // The user's own item has its id recorded too, not just the replies.
    EXPECT_EQ(screen->umReplyIds.size(), 3u);
    EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 3);
    auto pages = UMAnalytics::openPages();
    // The page is logged under a different name than the title in the navigation bar, so the two
    // strings must not be merged.
    EXPECT_NE(std::find(pages.begin(), pages.end(), "问题反馈"), pages.end());
}

TEST_F(FeedbackScreenTest, EveryReplyOfOneIntervalShowsAndAMessageSentAfterAnEmptyFetchShowsOnce)
{
    auto screen = open();
    EXPECT_TRUE(screen->messageFrames.empty()) << "an empty conversation";
    typeInto(screen->textField, "分享的封面不显示");
    host->tap(std::static_pointer_cast<UIView>(screen->sendBtn));
    // No time has passed since the tap, so this bubble comes from the send itself and not from a
    // fetch.
    EXPECT_EQ(bubbles(*screen), (Bubbles { { 0, "分享的封面不显示" } })) << "at once";
    EXPECT_EQ(screen->textField.lock()->text(), "");
    // This fetch returns the message that is already on the screen. The screen has to recognise it
    // as its own instead of adding a second bubble.
    advance(3.0);
    EXPECT_EQ(bubbles(*screen), (Bubbles { { 0, "分享的封面不显示" } })) << "the next fetch lists it: still one bubble";

    // Two replies written between two ticks.
    service()->addDeveloperReply("收到，我们看一下");
    service()->addDeveloperReply("下个版本修好");
    advance(3.0);
    EXPECT_EQ(bubbles(*screen), (Bubbles { { 0, "分享的封面不显示" }, { 1, "收到，我们看一下" }, { 1, "下个版本修好" } }));
    // Two more ticks bring the same list again; the recorded ids have to keep it from showing
    // twice.
    advance(6.0);
    EXPECT_EQ(screen->messageFrames.size(), 3u) << "nothing twice";

    // The same text sent twice is two messages, each shown once.
    typeInto(screen->textField, "谢谢");
    host->tap(std::static_pointer_cast<UIView>(screen->sendBtn));
    typeInto(screen->textField, "谢谢");
    host->tap(std::static_pointer_cast<UIView>(screen->sendBtn));
    advance(3.0);
    // Five is the first message, two replies and twice the same thanks. Dropping repeats by text
    // would lose one of them and give four.
    EXPECT_EQ(screen->messageFrames.size(), 5u);
    EXPECT_EQ(ownItems(), 3);
}

TEST_F(FeedbackScreenTest, ThePollRunsEveryThreeSecondsWhileOnTheStackAndStopsHoweverTheScreenLeaves)
{
    struct Way {
        const char* name;
        std::function<void(RZUMReturnControllerViewController&)> leave;
    };
    const Way ways[] = {
        { "the back button", [this](RZUMReturnControllerViewController& s) { host->tap(s.navigationItem()->leftBarButtonItem()->customView()); } },
        { "a pop", [this](RZUMReturnControllerViewController&) { nav->popViewControllerAnimated(true); } },
        { "a pop to the root", [this](RZUMReturnControllerViewController&) { nav->popToRootViewControllerAnimated(false); } },
        { "the stack replaced", [this](RZUMReturnControllerViewController&) { nav->setViewControllers({ root }, false); } },
    };
    // Each pass pushes a new screen on the same stack, which is why a pass has to end with the
    // root on top.
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Declared outside the block below, so it can still be asked after the test's own strong
        // reference has gone.
        std::weak_ptr<RZUMReturnControllerViewController> gone;
        {
            auto screen = open();
            gone = screen;
            // Read after the first fetch, so the counts below contain ticks alone.
            const int first = service()->getCount();
            advance(3.0);
            EXPECT_EQ(service()->getCount(), first + 1);
            // Covered by another screen it is still on the stack, and still polls.
            push(UIViewController::create());
            advance(3.0);
            // 3.0 s, then 0.5 in push and 3.0 again make 6.5 s since the count was read: room for
            // two ticks but not for a third.
            EXPECT_EQ(service()->getCount(), first + 2);
            nav->popViewControllerAnimated(false);
            advance(0.5);
            // Makes sure that the poll is still running just before the screen leaves, so that its
            // end can be put down to the way of leaving.
            EXPECT_TRUE(screen->isPolling());
            way.leave(*screen);
            advance(0.5);
            EXPECT_FALSE(screen->isPolling());
        }
        const int after = service()->getCount();
        // Three full intervals; a poll that was still alive would be bound to raise the count.
        advance(9.0);
        EXPECT_EQ(service()->getCount(), after) << "no fetch once off the stack";
        // A timer with a strong reference to the screen would keep it alive after the pop, and
        // this check would fail.
        EXPECT_TRUE(gone.expired()) << "the poll does not hold the screen";
        EXPECT_EQ(nav->topViewController(), root);
    }
}

TEST_F(FeedbackScreenTest, TheContactGoesWithAMessageOnly)
{
    // The stored nickname is what later goes out as "plain" in the contact, so it has to be in
    // place before the message is sent.
    RZUserInfoModel::archiveUserIfo("token-1", Json { { "nickname", "小林" }, { "Id", 7 } }, std::string("wx"));
    auto screen = open();

    // A contact alone: the error toast; nothing sent; the contact stays.
    typeInto(screen->middleTextField, "12345678");
    host->tap(std::static_pointer_cast<UIView>(screen->sendBtn));
    EXPECT_TRUE(toastShows("亲，你还没有写东西啊"));
    EXPECT_TRUE(service()->lastUserInfo().is_null());
    // The contact stays in its field after the refusal, so the user only has to add a message.
    EXPECT_EQ(screen->middleTextField.lock()->text(), "12345678");
    EXPECT_TRUE(screen->messageFrames.empty());
    advance(2.0);

    // With a message: the contact is sent as the service expects, the success toast shows and the
    // field empties; the message is posted.
    typeInto(screen->textField, "希望多一些模板");
    host->tap(std::static_pointer_cast<UIView>(screen->sendBtn));
    // Only the "qq" value comes from the field and "plain" from the stored nickname; "email" and
    // "phone" go out as these fixed strings.
    EXPECT_EQ(service()->lastUserInfo(),
        (Json { { "contact", Json { { "qq", "12345678" }, { "email", "xx" }, { "phone", "xxxx" }, { "plain", "小林" } } } }));
    EXPECT_TRUE(toastShows("QQ或微信号已如实反馈，谢谢"));
    EXPECT_EQ(screen->middleTextField.lock()->text(), "");
    advance(0.1);
    service()->get();
    advance(0.1);
    const Json& items = service()->topicAndReplies();
    // One item in all: the earlier attempt with a contact alone has left nothing behind at the
    // service.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(JSON::stringOr(items[0], "content"), "希望多一些模板");
    EXPECT_EQ(JSON::stringOr(items[0], "gender"), "1");
    EXPECT_EQ(JSON::stringOr(items[0], "age_group"), "3");
    EXPECT_EQ(JSON::stringOr(items[0], "type"), "user_reply");

    // Nothing at all: the error toast.
    advance(2.0);
    host->tap(std::static_pointer_cast<UIView>(screen->sendBtn));
    EXPECT_TRUE(toastShows("亲，你还没有写东西啊"));
    EXPECT_EQ(ownItems(), 1);
}

TEST_F(FeedbackScreenTest, TheReturnKeyOfEitherFieldSendsLikeTheButton)
{
    auto screen = open();
    typeInto(screen->textField, "第一条");
    typeInto(screen->middleTextField, "wx_lin");
    // The contact field has the focus here, yet its return key has to send the waiting message
    // together with the contact.
    EXPECT_TRUE(TextInputDriver::pressReturn());
    EXPECT_EQ(JSON::stringOr(*JSON::dictionary(service()->lastUserInfo(), "contact"), "qq"), "wx_lin");
    typeInto(screen->textField, "第二条");
    EXPECT_TRUE(TextInputDriver::pressReturn());
    // The second message goes out from the message field itself, so between them the two presses
    // cover both fields.
    EXPECT_EQ(bubbles(*screen), (Bubbles { { 0, "第一条" }, { 0, "第二条" } }));
    EXPECT_EQ(ownItems(), 2);
}

TEST_F(FeedbackScreenTest, AFailedFetchChangesNothingAndTheNextTickTriesAgain)
{
    service()->addDeveloperReply("欢迎使用 Folio");
    // Set before the screen opens, so it is the first fetch that fails.
    service()->failNextGet("the network is down");
    auto screen = open();
    EXPECT_TRUE(screen->messageFrames.empty());
    // No id may be recorded for a fetch that failed, or the next tick would take the reply as
    // already shown and skip it.
    EXPECT_TRUE(screen->umReplyIds.empty());
    advance(3.0);
    EXPECT_EQ(bubbles(*screen), (Bubbles { { 1, "欢迎使用 Folio" } }));
}

TEST_F(FeedbackScreenTest, OddItemsAreSkippedAndTheRestShowOnce)
{
    service()->addItem("not an item");
    service()->addItem(Json { { "type", "dev_reply" }, { "content", "没有编号" } });
    service()->addItem(Json { { "reply_id", "" }, { "type", "dev_reply" }, { "content", "空编号" } });
    // A numeric id is accepted and kept as the text "42", whereas a missing or empty id drops the
    // item.
    service()->addItem(Json { { "reply_id", 42 }, { "type", "dev_reply" }, { "content", "数字编号" } });
    service()->addItem(Json { { "reply_id", "x1" }, { "type", "dev_reply" } });
    service()->addDeveloperReply("正常的回复");
    auto screen = open();
    EXPECT_EQ(bubbles(*screen), (Bubbles { { 1, "数字编号" }, { 1, "正常的回复" } }));
    advance(6.0);
    EXPECT_EQ(screen->messageFrames.size(), 2u) << "each shown once";
    // "x1" is recorded although it has no content and no bubble, so the list of ids can be longer
    // than the list of bubbles. "r1" is the id that the service gave to the ordinary reply.
    EXPECT_EQ(screen->umReplyIds, (std::vector<std::string> { "42", "x1", "r1" }));
}

TEST_F(FeedbackScreenTest, TheInputAreaRidesWithTheKeyboard)
{
    auto screen = open();
    auto bar = screen->bottomView.lock();
    auto contact = screen->middleTextField.lock();
    ASSERT_TRUE(bar && contact);
    host->tap(screen->textField.lock());
    advance(0.5);
    // Taken from the keyboard itself, so the test holds for whatever height is configured.
    const double h = UIKeyboard::configuration().height;
    // The three views are raised by a transform, which leaves their layout untouched. The casts
    // give the braced list one common element type, without which it could not be looped over.
    for (const auto& view : { std::static_pointer_cast<UIView>(bar), std::static_pointer_cast<UIView>(contact), std::static_pointer_cast<UIView>(screen->tableView) })
        EXPECT_NEAR(view->transform().ty, -h, 1e-9);
    screen->tapClick();
    advance(0.5);
    // Checked exactly, since a leftover shift would add up or leave a gap the next time the
    // keyboard comes.
    for (const auto& view : { std::static_pointer_cast<UIView>(bar), std::static_pointer_cast<UIView>(contact), std::static_pointer_cast<UIView>(screen->tableView) })
        EXPECT_EQ(view->transform(), CGAffineTransformIdentity);
}

TEST_F(FeedbackScreenTest, TheBarAndTheFieldFollowTheDeviceModel)
{
    struct Case {
        const char* model;
        double barHeight, fieldWidth;
    };
    for (const Case& c : { Case { "iPhone7,1", 76, 335 }, Case { "iPhone7,2", 46, 298 }, Case { "iPhone6,2", 46, 243 } }) {
        SCOPED_TRACE(c.model);
        // The model has to be set before the screen is opened, as the sizes are checked on a
        // screen built for it.
        Device::update([&](DeviceFacts& d) { d.model = c.model; });
        auto screen = open();
        auto bar = screen->bottomView.lock();
        auto field = screen->textField.lock();
        ASSERT_TRUE(bar && field);
        EXPECT_EQ(bar->frame().size.height, c.barHeight);
        // The top edge does not depend on the bar's height. At 667 points it is 621, so the
        // 76-point bar reaches to 697, 30 points past the lower edge.
        EXPECT_EQ(bar->frame().origin.y, H - 46);
        EXPECT_EQ(field->frame().size.width, c.fieldWidth);
        // On the same screen the contact field starts at 667 - 46 - 39 = 582 and ends at 621,
        // where the bar begins.
        EXPECT_EQ(screen->middleTextField.lock()->frame(), CGRectMake(0, H - 46 - 39, W, 39)) << "right above the bar";
        EXPECT_NEAR(screen->sendBtn->frame().origin.x, CGRectGetMaxX(field->frame()) + 8, 1e-9);
        EXPECT_NEAR(screen->sendBtn->center().y, field->center().y, 1e-9);
        // Takes the screen off the stack, so the next model starts from the root again.
        screen->back();
        advance(0.5);
    }
}
