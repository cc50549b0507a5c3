// Liking on the player and the more menu's actions against the stand-in: the like's request, the
// heart, badge and likers row at once and after the answer, failed and late answers, the likers
// fetched once per work; copying, the QR panel over the tab bar, WeChat (one message, a thumbnail
// WeChat accepts), QQ's hand-off, Weibo's web road and the report screen.
#include "PlayerFixture.h"

#include <Relationship/Controller/RZReportController.h>

#include <Main/View/RZActionSheet.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <Share/Model/RZShareTargets.h>
#include <Share/View/RZQRCodeShowView.h>
#include <UIKit/UIPasteboard.h>
#include <UIKit/UITabBar.h>

namespace {

class PlayerActionsTest : public PlayerFixture {
protected:
    // Opens the more menu with the more button and taps the entry with `tag`.
    void chooseFromMore(long tag)
    {
        // A fatal assertion ends only this helper, not the test that called it, so the caller's
        // own checks still run after a failed choice.
        ASSERT_TRUE(host->tap(player->moreBtn));
        advance(0.4);
        auto sheet = host->findByClass<RZActionSheet>();
        ASSERT_TRUE(sheet);
        std::shared_ptr<UIButton> entry;
        // Buttons are matched by tag and not by title or position; if two shared a tag, the last
        // would be tapped.
        for (const auto& b : sheet->buttons)
            if (b->tag() == tag)
                entry = b;
        ASSERT_TRUE(entry) << tag;
        ASSERT_TRUE(host->tap(entry));
        // The wait comes after the tap, so an effect due within 0.4 seconds has already happened
        // when this returns. The copy test taps by itself for that reason.
        advance(0.4);
    }
    uint32_t heartPixel()
    {
        // Each call renders a fresh picture, so the result shows the heart as it is now and not at
        // an earlier check.
        auto screen = host->renderScreen();
        return pixelAt(screen, centreOf(player->goodBtn));
    }
    // Accepts a small spread around (254, 36, 84), since rendering and blending can shift a
    // channel: red from 247, green 27 to 45, blue 75 to 93.
    static bool isBadgeRed(uint32_t p) { return std::abs(red(p) - 254) < 8 && std::abs(green(p) - 36) < 10 && std::abs(blue(p) - 84) < 10; }
};

} // namespace

TEST_F(PlayerActionsTest, AHeartTapLikesAtOnceAndTheAnswerAddsTheUserFirst)
{
    openPlayer();
    // The demo data's own comments and likes went through the same path: only this like counts.
    server.clearRequests();
    auto& total = works[1]->Total;
    ASSERT_FALSE(total->IsLike);
    // Taken before the tap, so the later checks compare with the demo data's count whatever it is.
    const int64_t likes = total->Like;
    EXPECT_FALSE(isBadgeRed(heartPixel())) << "the plain heart";
    // The answer is held back so that the next two checks see the state between tap and answer;
    // without the delay it could arrive first.
    server.failNext("/api/comment/add", orchid::Fault::delay(300));
    ASSERT_TRUE(host->tap(player->goodBtn));
    EXPECT_TRUE(player->goodBtn->isSelected()) << "selected at once";
    // With interaction off, a second tap cannot send a second like while the first is under way.
    EXPECT_FALSE(player->goodBtn->isUserInteractionEnabled());
    ASSERT_TRUE(server.waitForRequests("/api/comment/add", 1));
    auto like = *server.lastRequestTo("/api/comment/add");
    // The whole body is compared, so an extra key would fail as surely as a wrong value.
    EXPECT_EQ(like.json, (Json { { "relateId", works[1]->RelateId }, { "type", 1 } }));
    // The count rises only with the answer, so it serves as the signal that the answer has been
    // handled.
    ASSERT_TRUE(settle([&] { return total->Like == likes + 1; }));
    EXPECT_TRUE(total->IsLike);
    advance(0.6);
    EXPECT_FALSE(player->goodBackView->isHidden());
    EXPECT_EQ(player->goodView->text(), std::to_string(likes + 1));
    EXPECT_FALSE(player->goodViews->isHidden());
    ASSERT_FALSE(player->goodViews->users().empty());
    // The user's own entry has to come first, and its photo must equal the one in the stored
    // sign-in record, which signInAs set.
    auto first = player->goodViews->users().front();
    EXPECT_EQ(first->Type, -1);
    EXPECT_EQ(first->User->HeadPhoto, RZUserInfoModel::takeUserToken()->headimgurl);
    EXPECT_TRUE(player->goodBtn->isSelected());
    EXPECT_FALSE(player->goodBtn->isUserInteractionEnabled()) << "no unlike";

    // Pixels: the liked heart's red, the like badge's red, a circular avatar in the likers row.
    settle([&] { return ImageManager::pendingLoads() == 0; });
    // Avatars load asynchronously; the screen is drawn only after the pending loads end and a
    // little more time has passed, or the row could be sampled without its picture.
    advance(0.1);
    auto screen = host->renderScreen();
    EXPECT_TRUE(isBadgeRed(pixelAt(screen, centreOf(player->goodBtn)))) << std::hex << pixelAt(screen, centreOf(player->goodBtn));
    const CGPoint badge = centreOf(player->goodBackView);
    // The layout is measured for a width of 320 and scaled to this 375-point screen, so 8 units
    // become 9.375 points left of the badge's centre.
    const double k = 375.0 / 320;
    EXPECT_TRUE(isBadgeRed(pixelAt(screen, CGPointMake(badge.x - 8 * k, badge.y)))) << "the like badge";
    ASSERT_FALSE(player->goodViews->icons().empty());
    auto avatar = player->goodViews->icons().front();
    const CGPoint c = centreOf(avatar);
    const double r = avatar->bounds().size.width / 2;
    // One point inside the corner of the avatar's square. With a side of 28.125, r is 14.06 and
    // the sample lies 13.06 × 1.414 = 18.5 from the centre, outside the circle but inside the
    // square.
    const uint32_t inside = pixelAt(screen, c), corner = pixelAt(screen, CGPointMake(c.x - r + 1, c.y - r + 1));
    EXPECT_NE(inside, corner) << "the corner lies outside the circle";
    EXPECT_LE(CGRectGetMaxX(avatar->frame()), player->goodViews->bounds().size.width) << "packed inside the row's right end";
    // Both frames are read in their parent's coordinates, so the row's right edge can be compared
    // directly with the badge's left edge.
    EXPECT_NEAR(CGRectGetMaxX(player->goodViews->frame()), player->goodBackView->frame().origin.x, 1e-9) << "the row ends at the badge";
}

TEST_F(PlayerActionsTest, AFailedLikeShowsTheWorksRealStateAtOnce)
{
    openPlayer();
    const int64_t likes = works[1]->Total->Like;
    // Only the next like request fails, so demo data requests made while opening are not affected.
    server.failNext("/api/comment/add", orchid::Fault::code(500));
    // (The answer may land during the tap itself on a busy machine: "selected at once" is the
    // first like test's, with a held answer.)
    host->tap(player->goodBtn);
    ASSERT_TRUE(server.waitForRequests("/api/comment/add", 1));
    // A deselected heart is the sign that the failure was handled; the checks after it would
    // otherwise race the answer.
    ASSERT_TRUE(settle([&] { return !player->goodBtn->isSelected(); }));
    EXPECT_TRUE(player->goodBtn->isUserInteractionEnabled()) << "the heart can be tapped again";
    // The model must be as before the tap: the early selection belongs to the button alone, and
    // neither the count nor IsLike may keep a trace of it.
    EXPECT_EQ(works[1]->Total->Like, likes);
    EXPECT_FALSE(works[1]->Total->IsLike);
}

TEST_F(PlayerActionsTest, ALateLikeAnswerLandsOnItsWorkAndLeavesTheCurrentHeartAlone)
{
    openPlayer();
    const int64_t likes = works[1]->Total->Like;
    // Half a second leaves room for both page commands to run while the like is still unanswered.
    server.failNext("/api/comment/add", orchid::Fault::delay(500));
    host->tap(player->goodBtn);
    // The page moves on before the answer.
    clickPageLink("folioapp:switchWorkStart");
    // The page reports the end of a switch by navigating to a command address; the number after
    // the last colon is the new index, here 0.
    engine()->navigate("folioapp:switchWorkEnd:0");
    EXPECT_EQ(player->index, 0);
    EXPECT_FALSE(player->goodBtn->isSelected()) << "work 0 is not liked";
    // The answer has to find the work that was liked, not the one at the player's current index,
    // so works[1] changes while work 0 is on screen.
    ASSERT_TRUE(settle([&] { return works[1]->Total->IsLike; }));
    EXPECT_EQ(works[1]->Total->Like, likes + 1);
    // The row's data on the hidden work gets the user as well, as its single entry.
    EXPECT_EQ(works[1]->Likes.size(), 1u);
    EXPECT_FALSE(player->goodBtn->isSelected()) << "the heart shows work 0";
    EXPECT_TRUE(player->goodBtn->isUserInteractionEnabled());
    EXPECT_EQ(player->titleLabel->text(), works[0]->Title);
    // Going back must draw the heart from the work's own state, which the late answer changed
    // while another work was showing.
    engine()->navigate("folioapp:switchWorkEnd:1");
    EXPECT_TRUE(player->goodBtn->isSelected());
}

TEST_F(PlayerActionsTest, TheLikersOfAWorkAreAskedForOnceWhileThePlayerShows)
{
    openPlayer();
    // Liked by some, yet the service lists nobody: one fetch, however often the overlay refreshes.
    works[2]->Total->Like = 5;
    // Five likes with no known likers is the state in which the player has a reason to ask.
    works[2]->Likes.clear();
    engine()->navigate("folioapp:switchWorkEnd:2");
    // The service answers with an empty list, so the likers stay empty after the fetch. A guard
    // that only looked at the list would ask again on each of these reloads. A condition that is
    // never true makes settle simply run for its time limit.
    for (int i = 0; i < 4; ++i) {
        player->reloadMessage();
        settle([] { return false; }, 0.1);
    }
    size_t asked = 0;
    // Requests for other works are in the same log, so only those carrying this work's id are
    // counted.
    for (const auto& r : server.requestsTo("/api/comment/like"))
        asked += r.param("relateId") == std::to_string(works[2]->RelateId);
    EXPECT_EQ(asked, 1u);
    // A work never liked is never asked about.
    works[0]->Total->Like = 0;
    // The zero count is set before the switch, since the decision to ask depends on it when the
    // work comes up.
    engine()->navigate("folioapp:switchWorkEnd:0");
    settle([] { return false; }, 0.2);
    for (const auto& r : server.requestsTo("/api/comment/like"))
        EXPECT_NE(r.param("relateId"), std::to_string(works[0]->RelateId));
}

TEST_F(PlayerActionsTest, ABadLikersAnswerChangesNothingShown)
{
    openPlayer();
    auto liker = std::make_shared<RZFans>();
    liker->User = std::make_shared<RZUser>();
    works[2]->Total->Like = 5;
    // The answer reports success by its code but carries null where the list belongs, so the code
    // alone is not enough to accept it.
    server.failNext("/api/comment/like", orchid::Fault::body(R"({"code":200,"data":null})"));
    engine()->navigate("folioapp:switchWorkEnd:2");
    ASSERT_TRUE(server.waitForRequests("/api/comment/like", 1));
    // Nothing visible marks the end of handling a bad answer, so the test waits a fixed time
    // before checking that nothing changed.
    settle([] { return false; }, 0.2);
    EXPECT_TRUE(works[2]->Likes.empty());
    // The two views follow different data: the row needs likers and stays hidden without them,
    // while the badge needs only the count, which is 5.
    EXPECT_TRUE(player->goodViews->isHidden());
    EXPECT_FALSE(player->goodBackView->isHidden());
}

TEST_F(PlayerActionsTest, CopyingPutsTheAddressOnThePasteboardAndSaysSoAFifthOfASecondLater)
{
    openPlayer();
    // A known earlier text proves that the tap wrote the address, and that it was not left there
    // by something else.
    UIPasteboard::generalPasteboard()->setString(std::string("before"));
    ASSERT_TRUE(host->tap(player->moreBtn));
    advance(0.4);
    auto sheet = host->findByClass<RZActionSheet>();
    ASSERT_TRUE(sheet);
    // The entry is tapped without chooseFromMore, whose closing wait of 0.4 seconds would run past
    // the moment the toast appears.
    for (const auto& b : sheet->buttons)
        if (b->tag() == 5)
            host->tap(b);
    EXPECT_EQ(UIPasteboard::generalPasteboard()->string(), pageAddress(1));
    // The steps straddle the 0.2 second mark: at 0.15 the toast must be absent, at 0.25 present.
    advance(0.15);
    EXPECT_FALSE(toastShows("复制好了~")) << "not yet";
    advance(0.1);
    EXPECT_TRUE(toastShows("复制好了~"));
    EXPECT_TRUE(server.requestsTo("/Work/Share").empty()) << "copying records no share";
}

TEST_F(PlayerActionsTest, TheQRPanelCoversTheWindowAndItsPictureReadsBackAsTheAddress)
{
    openPlayer();
    chooseFromMore(9);
    auto panel = player->qrshowView();
    // As a child of the player's view the panel would lie beneath the tab bar; this parent lets it
    // cover both.
    EXPECT_EQ(panel->superview(), tabBar()->view()) << "over the tab bar controller's view";
    EXPECT_FALSE(panel->isHidden());
    ASSERT_TRUE(panel->qrImageView->image());
    // The picture is decoded by itself first, so a failure here is told apart from one in drawing
    // it on the screen below.
    EXPECT_EQ(readQRCode(panel->qrImageView->image()->CGImage()), pageAddress(1));
    // On the screen: the panel's black over everything, the code readable from the screen itself.
    auto screen = host->renderScreen();
    // A point near the left edge, away from the code. The three channels together must stay below
    // 30 of 765, which is as good as black.
    const uint32_t top = pixelAt(screen, CGPointMake(20, 300));
    EXPECT_LT(red(top) + green(top) + blue(top), 30) << "the black panel covers the player";
    EXPECT_EQ(readQRCode(screen), pageAddress(1));
    // Cancelling hides the panel over a short time and does not have to destroy it, so the pointer
    // taken above is still used for the check.
    panel->cancel();
    advance(0.6);
    EXPECT_TRUE(panel->isHidden());
}

TEST_F(PlayerActionsTest, WeChatGetsOneMessageWithAThumbnailItAccepts)
{
    openPlayer();
    // A cover that does not compress: above 32 KB even at quality 0.3.
    std::string noise;
    {
        auto picture = CGImage::create(800, 800, true);
        // A fixed seed gives the same noise on each run. The product wraps modulo 2^32, which
        // unsigned arithmetic defines.
        uint32_t seed = 1;
        for (size_t y = 0; y < 800; ++y)
            for (size_t x = 0; x < 800; ++x) {
                seed = seed * 1664525u + 1013904223u;
                // Shifting by 8 drops the generator's low bits, which vary least, and leaves 24
                // bits of colour under a full alpha. Rows are stepped by bytesPerRow because a row
                // may be longer than its pixels.
                reinterpret_cast<uint32_t*>(picture->mutableData() + y * picture->bytesPerRow())[x] = 0xFF000000 | (seed >> 8);
            }
        noise = CGImageEncodePNG(picture);
    }
    // The address must be replaced before the entry is chosen, as the share reads the cover from
    // the work.
    works[1]->ThumbnailUrl = server.storePicture("noise.png", noise);
    chooseFromMore(0);
    // Waiting for either outcome lets a refusal fail at the next check with a clear cause, not as
    // a timeout.
    ASSERT_TRUE(settle([&] { return WXApi::sentRequests().size() + WXApi::refusedRequests().size() >= 1; }));
    EXPECT_TRUE(WXApi::refusedRequests().empty());
    ASSERT_EQ(WXApi::sentRequests().size(), 1u);
    auto req = WXApi::sentRequests()[0].message;
    ASSERT_TRUE(req);
    EXPECT_EQ(req->scene, 0);
    EXPECT_FALSE(req->bText);
    EXPECT_EQ(req->message->title, *works[1]->Title);
    EXPECT_EQ(req->message->description, "");
    EXPECT_EQ(req->message->mediaObject->webpageUrl, pageAddress(1));
    EXPECT_FALSE(req->message->thumbData.empty());
    // The limit includes its last byte: exactly 32768 bytes still pass.
    EXPECT_LE(req->message->thumbData.size(), 32u * 1024);
    // Cutting the data to length would satisfy the size check, so it must also decode.
    EXPECT_TRUE(CGImageCreateWithData(req->message->thumbData)) << "a picture";
    ASSERT_TRUE(server.waitForRequests("/Work/Share", 1));
    auto record = server.lastRequestTo("/Work/Share")->json;
    EXPECT_EQ(record["Id"], works[1]->RelateId);
    EXPECT_FALSE(record.contains("Guid")) << "a feed item has none";
    // Width is the constant 320 even though this screen is 375 wide, while height is the screen's
    // own; both travel as strings.
    EXPECT_EQ(record["Width"], "320");
    EXPECT_EQ(record["Height"], "667");
    EXPECT_TRUE(RZAppDelegate::shared()->backBlock) << "WeChat's answer closes what the player presented";
    auto events = UMAnalytics::calls();
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const auto& c) { return c.kind == "event" && c.name == "Share"; }));
}

TEST_F(PlayerActionsTest, WeChatsStandInRefusesAThumbnailAboveThirtyTwoKilobytes)
{
    WXApi::registerApp(RZAppKeys::weChatAppId());
    WXApi::setInstalled(true);
    // The two sizes on either side of the limit: 32768 is accepted, 32769 refused. The bytes are
    // no picture, so the decision rests on size alone.
    for (size_t bytes : { size_t(32768), size_t(32769) }) {
        auto media = WXMediaMessage::message();
        media->setThumbData(std::string(bytes, 'x'));
        auto req = SendMessageToWXReq::create();
        req->message = media;
        EXPECT_EQ(WXApi::sendReq(req), bytes <= 32768) << bytes;
    }
    EXPECT_EQ(WXApi::sentRequests().size(), 1u);
    ASSERT_EQ(WXApi::refusedRequests().size(), 1u);
    EXPECT_EQ(WXApi::refusedRequests()[0].message->message->thumbData.size(), 32769u);
}

TEST_F(PlayerActionsTest, QQTargetsLeaveNoBlockForALaterWeChatAnswer)
{
    QQApiInterface::setInstalled(true);
    openPlayer();
    int ran = 0;
    // Stands for a block left from an earlier WeChat share; counting its runs shows whether it was
    // dropped or called.
    RZAppDelegate::shared()->setBackBlock([&] { ++ran; });
    for (long tag : { 3L, 4L }) {
        SCOPED_TRACE(tag);
        chooseFromMore(tag);
        // Checked in each round. The first tag has to clear the block set above, and the second
        // must not set a new one.
        EXPECT_FALSE(RZAppDelegate::shared()->backBlock);
    }
    EXPECT_EQ(QQApiInterface::sentRequests().size(), 2u);
    // Clearing must not run the block: a QQ share is not the WeChat answer it was waiting for.
    EXPECT_EQ(ran, 0);
    ASSERT_TRUE(server.waitForRequests("/Work/Share", 2));
}

TEST_F(PlayerActionsTest, WeiboWithoutItsAppSignsInOnThePageAndPostsTheStatus)
{
    openPlayer();
    WeiboSDK::registerApp(RZAppKeys::weiboAppKey());
    // The installed flag picks the road: without the app, the same menu entry opens a sign-in page
    // inside the player.
    WeiboSDK::setInstalled(false);
    chooseFromMore(2);
    ASSERT_TRUE(player->webView);
    // This is the sign-in page's own engine, separate from the one engine() returns for the works'
    // page.
    auto weibo = std::dynamic_pointer_cast<ScriptableWebEngine>(player->webView->engine());
    ASSERT_TRUE(settle([&] { return weibo && !weibo->links().empty(); }));
    std::string redirect;
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    for (const auto& l : weibo->links())
        if (l.rfind(RZAppKeys::weiboRedirectURI(), 0) == 0)
            redirect = l;
    ASSERT_FALSE(redirect.empty());
    // An address merely holding "code=" is no redirect.
    EXPECT_TRUE(weibo->navigate(server.baseURL() + "/weibo/oauth2/authorize?next=code=abc"));
    settle([] { return false; }, 0.2);
    EXPECT_TRUE(server.requestsTo("/oauth2/access_token").empty());
    // The redirect hands over its "code" value alone, and is not loaded.
    EXPECT_FALSE(weibo->navigate(redirect + "&state=1"));
    ASSERT_TRUE(server.waitForRequests("/oauth2/access_token", 1));
    // Skips the five characters of "code=" and takes the rest, which works because the state
    // parameter was added only to the navigated address and not to this string.
    const std::string code = redirect.substr(redirect.find("code=") + 5);
    // The closing ampersand matters: had the player passed on everything after "code=", the state
    // parameter would follow the value in another form.
    EXPECT_NE(server.lastRequestTo("/oauth2/access_token")->body.find("code=" + code + "&"), std::string::npos);
    EXPECT_NE(server.lastRequestTo("/oauth2/access_token")->body.find("client_secret=" + RZAppKeys::weiboAppSecret()), std::string::npos);
    // The token answer is kept in dict, and the upload depends on it, so it is awaited before the
    // upload.
    ASSERT_TRUE(settle([&] { return player->dict.is_object() && player->dict.contains("access_token"); }));
    advance(0.3);
    ASSERT_TRUE(settle([&] { return !server.requestsTo("/2/statuses/upload.json").empty(); }));
    ASSERT_TRUE(settle([&] { return toastShows("分享成功"); }));
    auto posts = server.state()["weibo"]["posts"];
    ASSERT_EQ(posts.size(), 1u);
    // The server's own record of the post is read, which shows the text survived encoding and
    // decoding on the way.
    EXPECT_EQ(posts[0]["text"], RZShareTargets::weiboText(*works[1]->Title, pageAddress(1)));
    EXPECT_FALSE(player->webView) << "the sign-in page is gone";
    // The secret has to be sent in the token request, but no log line may repeat it.
    for (const auto& line : logs())
        EXPECT_EQ(line.find(RZAppKeys::weiboAppSecret()), std::string::npos) << line;
}

TEST_F(PlayerActionsTest, AWeiboTokenAnswerWithoutATokenKeepsTheSignInOpen)
{
    openPlayer();
    WeiboSDK::registerApp(RZAppKeys::weiboAppKey());
    WeiboSDK::setInstalled(false);
    chooseFromMore(2);
    ASSERT_TRUE(player->webView);
    auto weibo = std::dynamic_pointer_cast<ScriptableWebEngine>(player->webView->engine());
    ASSERT_TRUE(settle([&] { return weibo && !weibo->links().empty(); }));
    std::string redirect;
    for (const auto& l : weibo->links())
        if (l.rfind(RZAppKeys::weiboRedirectURI(), 0) == 0)
            redirect = l;
    // Queued before the redirect is followed, because that navigation sends the token request at
    // once.
    server.failNext("/oauth2/access_token", orchid::Fault::body(R"({"error":"invalid_grant"})"));
    weibo->navigate(redirect);
    ASSERT_TRUE(settle([&] { return toastShows("出错啦!"); }));
    advance(0.3);
    // With the page still there the user can try again or close it; success in the test above
    // removes it.
    EXPECT_TRUE(player->webView) << "the sign-in stays open";
    EXPECT_TRUE(server.requestsTo("/2/statuses/upload.json").empty());
    // Its close button shares nothing.
    advance(1);
    std::shared_ptr<UIView> close;
    // The button is found by its accessibility label, which is optional, so the comparison also
    // handles views that have none.
    for (const auto& v : player->webView->subviews())
        if (v->accessibilityLabel() == std::optional<std::string>("关闭"))
            close = v;
    ASSERT_TRUE(close);
    EXPECT_TRUE(host->tap(close));
    advance(0.4);
    EXPECT_FALSE(player->webView);
    // Gives a wrongly started upload time to reach the server before its absence is checked.
    settle([] { return false; }, 0.2);
    EXPECT_TRUE(server.requestsTo("/2/statuses/upload.json").empty());
}

TEST_F(PlayerActionsTest, TheReportEntryPresentsTheReportScreenForTheWork)
{
    openPlayer();
    chooseFromMore(8);
    advance(0.5);
    // The cast gives null if another screen is in front, so the next assertion also covers a
    // report screen that was never presented.
    auto report = std::dynamic_pointer_cast<RZReportController>(front());
    ASSERT_TRUE(report) << "the report screen";
    EXPECT_EQ(report->workID, works[1]->RelateId);
    EXPECT_TRUE(report->navigationController()) << "in a stack of its own";
    // Presented over the current screen inside its own navigation controller, not pushed on the
    // player's stack.
    EXPECT_TRUE(report->navigationController()->presentingViewController());
}

TEST_F(PlayerActionsTest, TagsSixSevenAndAboveNineDoNothing)
{
    openPlayer();
    const size_t screens = home()->viewControllers().size();
    // The method is called directly because these tags are not to be had from a menu tap; the
    // index is valid, so only the tag can stop the action.
    for (long tag : { 6L, 7L, 10L, 99L, -1L })
        player->activeWithIndex(player->index, tag);
    // The opposite case: tag 0 is a real target, but there are only three works, so index 7 has to
    // be rejected before the list is read.
    player->activeWithIndex(7, 0); // a position outside the list
    advance(0.6);
    EXPECT_EQ(home()->viewControllers().size(), screens);
    EXPECT_TRUE(server.requestsTo("/Work/Share").empty());
    EXPECT_TRUE(WXApi::sentRequests().empty());
    EXPECT_EQ(front(), std::static_pointer_cast<UIViewController>(player));
}

TEST_F(PlayerActionsTest, AWeiboStatusAnswerCarryingAnErrorCodeIsAFailure)
{
    openPlayer();
    WeiboSDK::registerApp(RZAppKeys::weiboAppKey());
    WeiboSDK::setInstalled(false);
    chooseFromMore(2);
    ASSERT_TRUE(player->webView);
    auto weibo = std::dynamic_pointer_cast<ScriptableWebEngine>(player->webView->engine());
    ASSERT_TRUE(settle([&] { return weibo && !weibo->links().empty(); }));
    for (const auto& l : weibo->links())
        if (l.rfind(RZAppKeys::weiboRedirectURI(), 0) == 0)
            weibo->navigate(l);
    ASSERT_TRUE(settle([&] { return player->dict.is_object() && player->dict.contains("access_token"); }));
    // Queued once the token is in and before time moves on, so it meets the status upload that
    // follows.
    server.failNext("/2/statuses/upload.json", orchid::Fault::body(R"({"error":"expired_token","error_code":21327})"));
    advance(0.3);
    ASSERT_TRUE(settle([&] { return !server.requestsTo("/2/statuses/upload.json").empty(); }));
    // The error code in the body decides: an answer that arrives and parses is still a failure
    // when it carries one.
    ASSERT_TRUE(settle([&] { return toastShows("出错啦!"); }));
    EXPECT_FALSE(toastShows("分享成功"));
}

TEST_F(PlayerActionsTest, TheWeiboAppGetsTheTextAndTheCoverFetchedThroughTheImageClient)
{
    openPlayer();
    WeiboSDK::registerApp(RZAppKeys::weiboAppKey());
    // With the app installed the share becomes a request object to the SDK, and no sign-in takes
    // place.
    WeiboSDK::setInstalled(true);
    chooseFromMore(2);
    // The cover has to be fetched before the message can go out, so the request is awaited and not
    // expected at once.
    ASSERT_TRUE(settle([&] { return !WeiboSDK::sentRequests().empty(); }));
    auto request = std::dynamic_pointer_cast<WBSendMessageToWeiboRequest>(WeiboSDK::sentRequests()[0]);
    ASSERT_TRUE(request);
    auto message = request->message;
    ASSERT_TRUE(message);
    // The same text as on the web road, so both roads must build it from the same title and
    // address.
    EXPECT_EQ(message->text, RZShareTargets::weiboText(*works[1]->Title, pageAddress(1)));
    ASSERT_TRUE(message->imageObject);
    EXPECT_TRUE(CGImageCreateWithData(message->imageObject->imageData)) << "the cover's picture";
    EXPECT_FALSE(player->webView) << "no sign-in page with the app";
}
