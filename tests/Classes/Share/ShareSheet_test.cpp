// The share sheet on its live blur: the host contract's frames, buttons lifted by 0.8 x the sheet's
// y and risen into place, the close button's late appearance, the targets from the host's share
// data, the QR panel over the host, and the stored Weibo token's rules; the sheet's pixels.
#include "ShareFixture.h"

#include <Main/Tools/WBAccent.h>
#include <Share/Model/RZShareTargets.h>
#include <Share/View/RZHotWorksShareView.h>
#include <Share/View/RZQRCodeShowView.h>
#include <UIKit/ScriptableWebEngine.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>

#include <QuartzCore/CALayer.h>

namespace {

// Puts the share sheet on a striped host view above the running app and checks its layout, its
// rise, its pixels and what its buttons send. SetUp builds the host, and showSheet adds a sheet
// with complete share data. The cases then advance past the rise and tap the buttons by their
// place in btns(). The Weibo cases depend on WBAccent, the stored token: it decides whether a tap
// posts at once or opens the sign-in page.
class ShareSheetTest : public ShareFixture {
protected:
    // The app has to be launched before the host view is added, since the window belongs to its
    // delegate. Added last, the host view lies above the app's own screens and receives the taps.
    void SetUp() override
    {
        ShareFixture::SetUp();
        launchToTabBar();
        hostView = UIView::create(UIScreen::mainScreen()->bounds());
        // Stripes behind the sheet, so the blur has something to blur.
        for (int i = 0; i < 12; ++i) {
            // Bands of 28 points every 56 points, blue for even and red for odd numbers, with the
            // white ground between them. Twelve of them reach past 667 points.
            auto stripe = UIView::create(CGRectMake(0, i * 56, 375, 28));
            stripe->setBackgroundColor(i % 2 ? UIColor::colorWithRed(0.9, 0.2, 0.2, 1) : UIColor::colorWithRed(0.2, 0.5, 0.9, 1));
            hostView->addSubview(stripe);
        }
        hostView->setBackgroundColor(UIColor::whiteColor());
        delegate->window->addSubview(hostView);
    }
    std::shared_ptr<RZHotWorksShareView> showSheet()
    {
        const CGRect b = hostView->bounds();
        // The sheet takes the bottom 40 percent, or 60 percent on a 480-point screen. At 667
        // points it is 266.8 high and starts at y 400.2.
        const double f = UIScreen::mainScreen()->bounds().size.height == 480 ? 0.6 : 0.4;
        auto sheet = RZHotWorksShareView::initWithFrame(CGRectMake(0, b.size.height - b.size.height * f, b.size.width, b.size.height * f));
        sheet->Title = std::string("春游");
        sheet->Description = std::string("一段描述");
        sheet->thumbnail = UIImage::imageWithData(pictureBytes(120, 80));
        sheet->url = server.baseURL() + "/main/5001";
        sheet->thumbnailURL = server.baseURL() + "/img/cover.png";
        sheet->Guid = std::string("work-5001");
        sheet->cancelBlock = [this] { ++cancels; };
        hostView->addSubview(sheet);
        // Switched on after the sheet is in its host, whose content is what gets blurred.
        sheet->setDynamic(true);
        return sheet;
    }
    std::shared_ptr<UIView> hostView;
    int cancels = 0;
};

} // namespace

TEST_F(ShareSheetTest, ButtonsEndAtTheirFramesLiftedByTheSheetsPlace)
{
    auto sheet = showSheet();
    sheet->layoutIfNeeded();
    // The table holds screen positions for a width of 320. They are scaled by s and moved up by
    // 0.8 of the sheet's y: the first button comes to 287 x 1.171875 - 0.8 x 400.2 = 16.17 within
    // the sheet.
    const double s = 375.0 / 320, lift = 0.8 * sheet->frame().origin.y;
    const std::vector<CGRect> want = { { { 45, 287 }, { 60, 60 } }, { { 130, 287 }, { 60, 60 } }, { { 215, 287 }, { 60, 60 } },
        { { 45, 367 }, { 60, 60 } }, { { 130, 367 }, { 60, 60 } }, { { 215, 367 }, { 60, 60 } } };
    ASSERT_EQ(sheet->btns().size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        const CGRect f = sheet->btns()[i]->frame();
        EXPECT_NEAR(f.origin.x, want[i].origin.x * s, 1e-6) << i;
        EXPECT_NEAR(f.origin.y, want[i].origin.y * s - lift, 1e-6) << i;
        EXPECT_NEAR(f.size.width, 60 * s, 1e-6);
    }
    auto close = sheet->cancelBtn.lock();
    ASSERT_TRUE(close);
    EXPECT_NEAR(close->frame().origin.y, 453 * s - lift, 1e-6);
    EXPECT_TRUE(close->isHidden());
    // The two steps close in on the moment from both sides: still hidden at 0.39 s, shown at 0.41
    // s.
    advance(0.39);
    EXPECT_TRUE(close->isHidden());
    advance(0.02);
    EXPECT_FALSE(close->isHidden()) << "shown 0.4 s after the layout pass";
    advance(1);
    for (const auto& b : sheet->btns()) {
        // The presentation layer holds what is on screen during an animation. When it equals the
        // view's own centre and no animation key is left, the button has really come to rest.
        auto shown = b->layer()->presentationLayer();
        EXPECT_EQ(shown->position(), b->center());
        EXPECT_EQ(shown->opacity(), 1);
        EXPECT_TRUE(b->layer()->animationKeys().empty()) << "the rise has ended";
    }
}

// With the sheet at y 0 the lift is 0, so the first button stays at 287 x 1.171875 = 336.33.
TEST_F(ShareSheetTest, AtTheTopOfItsHostTheScreenPositionsStand)
{
    auto sheet = RZHotWorksShareView::initWithFrame(CGRectMake(0, 0, 375, 400));
    hostView->addSubview(sheet);
    sheet->layoutIfNeeded();
    EXPECT_NEAR(sheet->btns()[0]->frame().origin.y, 287 * 375.0 / 320, 1e-6);
    UIScreen::configure(CGSizeMake(320, 480), 2);
    // The sheet's frame does not change with the screen, so a new layout has to be asked for. The
    // sheet is still 375 wide, which shows that the scale comes from the screen.
    sheet->setNeedsLayout();
    sheet->layoutIfNeeded();
    EXPECT_EQ(sheet->btns()[3]->frame(), CGRectMake(45, 272, 60, 60)) << "unscaled on a 480-point screen";
    UIScreen::resetToDefault();
}

TEST_F(ShareSheetTest, TheSheetAfterItsRiseShowsItsButtonsOverTheBlur)
{
    auto sheet = showSheet();
    // Waits out the rise, so the sampled points lie on buttons at rest.
    advance(1.2);
    auto shot = host->renderScreen();
    const double k = UIScreen::mainScreen()->scale();
    auto at = [&](const CGPoint p) { return shot->pixelAt(size_t(p.x * k), size_t(p.y * k)); };
    // Button frames are relative to the sheet, so they are converted to the window before pixels
    // are read. dx and dy are fractions of the button's size: 0.5 and 0.3 mean the middle across
    // and just above the middle down.
    auto inWindow = [&](const std::shared_ptr<UIView>& v, double dx, double dy) {
        const CGRect f = v->convertRectToView(v->bounds(), delegate->window);
        return CGPointMake(f.origin.x + dx * f.size.width, f.origin.y + dy * f.size.height);
    };
    // WeChat's green disc and Weibo's red one, where the buttons came to rest.
    const uint32_t wechat = at(inWindow(sheet->btns()[0], 0.5, 0.3));
    EXPECT_GT((wechat >> 8) & 0xFF, 150u);
    EXPECT_LT((wechat >> 16) & 0xFF, 100u);
    const uint32_t weibo = at(inWindow(sheet->btns()[2], 0.5, 0.3));
    EXPECT_GT((weibo >> 16) & 0xFF, 180u);
    EXPECT_LT((weibo >> 8) & 0xFF, 90u);
    // Between the buttons: the stripes blurred and darkened, never their pure colours.
    ASSERT_TRUE(sheet->blurredImage());
    const CGPoint between = CGPointMake(sheet->frame().size.width / 2, sheet->frame().origin.y + 20);
    const uint32_t blur = at(between);
    const uint32_t behind = 0xFF000000u | (uint32_t(0.9 * 255) << 16);
    EXPECT_NE(blur, behind);
    EXPECT_LT((blur >> 16) & 0xFF, 200u) << "darkened";
    // Above the sheet the host shows as it is.
    const uint32_t above = at(CGPointMake(100, 24));
    // Point (100, 24) lies in the first, blue band: 0.2 x 255 = 51 for red and 0.9 x 255 = 229.5
    // for blue, with 2 steps of room for rounding.
    EXPECT_NEAR(double((above >> 16) & 0xFF), 51, 2);
    EXPECT_NEAR(double(above & 0xFF), 230, 2);
}

TEST_F(ShareSheetTest, TargetsSendTheHostsShareData)
{
    WXApi::registerApp(RZAppKeys::weChatAppId());
    WXApi::setInstalled(true);
    QQApiInterface::setInstalled(true);
    auto sheet = showSheet();
    // The buttons move while they rise, so the taps wait until they have arrived.
    advance(1);
    host->tap(sheet->btns()[1]);
    ASSERT_EQ(WXApi::sentRequests().size(), 1u);
    auto wx = WXApi::sentRequests()[0].message;
    EXPECT_EQ(wx->scene, 1);
    EXPECT_EQ(wx->message->title, "春游");
    EXPECT_EQ(wx->message->description, "一段描述");
    auto thumb = CGImageCreateWithData(wx->message->thumbData);
    ASSERT_TRUE(thumb);
    // The share page shrinks its cover to a width of 100, but the sheet hands on the picture it
    // was given, 120 wide.
    EXPECT_EQ(CGImageGetWidth(thumb), 120u) << "the sheet's picture goes unchanged";
    host->tap(sheet->btns()[4]);
    ASSERT_EQ(QQApiInterface::sentRequests().size(), 1u);
    EXPECT_EQ(QQApiInterface::sentRequests()[0].target, QQApiInterface::Target::QZone);
    auto news = std::dynamic_pointer_cast<QQApiNewsObject>(QQApiInterface::sentRequests()[0].request->message);
    ASSERT_TRUE(news);
    EXPECT_EQ(news->url, *sheet->url);
    EXPECT_EQ(news->description, "一段描述");
    EXPECT_EQ(news->previewImageURL, *sheet->thumbnailURL);

    host->tap(sheet->btns()[5]);
    ASSERT_TRUE(sheet->qrshowView);
    // The panel is added to the sheet's host and not to the sheet, which covers just the lower
    // part of the screen.
    EXPECT_EQ(sheet->qrshowView->superview(), hostView);
    EXPECT_EQ(sheet->qrshowView->frame(), hostView->bounds());
    advance(0.3);
    EXPECT_TRUE(sheet->qrshowView->qrImageView->image());

    // The panel covers the sheet's close button too, so it has to be closed before that button can
    // be tapped.
    host->tap(sheet->qrshowView->cancelBtn);
    advance(0.3);
    EXPECT_TRUE(sheet->qrshowView->isHidden());
    host->tap(sheet->cancelBtn.lock());
    // Unlike the QR panel, which is hidden and kept, the sheet leaves its host, and the cancel
    // block runs once.
    EXPECT_FALSE(sheet->superview());
    EXPECT_EQ(cancels, 1);
}

TEST_F(ShareSheetTest, AStoredTokenSkipsTheSignInAndARefusedOneIsDeleted)
{
    // Without the Weibo app the share goes over the web, where the stored token counts.
    WeiboSDK::setInstalled(false);
    // A token the stand-in issued, stored as a successful post stores it.
    Json issued;
    {
        bool done = false;
        // Asking for authorisation makes the server issue a code. The answer itself is not used:
        // either callback ends the wait, and the code is read from the server's state.
        RZNetWorkTool::getWithURL(server.baseURL() + "/weibo/oauth2/authorize", Json { { "client_id", RZAppKeys::weiboAppKey() }, { "redirect_uri", RZAppKeys::weiboRedirectURI() } },
            [&](const Json&) { done = true; }, [&](const RZFailure&) { done = true; });
        settle([&] { return done; });
    }
    const Json codes = server.state()["weibo"]["codes"];
    ASSERT_FALSE(codes.empty());
    {
        bool done = false;
        // The codes are keyed by their own text, so the first key is exchanged for a token. It has
        // to be one the server issued, because the post below is made with it.
        RZNetWorkTool::postWithURL(server.baseURL() + "/weibo/oauth2/access_token", RZShareTargets::weiboTokenFields(codes.begin().key()),
            [&](const Json& a) { issued = a; done = true; }, [&](const RZFailure&) { done = true; });
        ASSERT_TRUE(settle([&] { return done; }));
    }
    ASSERT_TRUE(issued.contains("access_token")) << issued.dump();
    ASSERT_TRUE(WBAccent::accentWithDictionary(issued));

    auto sheet = showSheet();
    advance(1);
    server.clearRequests();
    host->tap(sheet->btns()[2]);
    EXPECT_FALSE(sheet->webView) << "no sign-in with a stored token";
    ASSERT_TRUE(server.waitForRequests("/2/statuses/upload.json", 1));
    ASSERT_TRUE(settle([&] { return toastShows("分享成功"); }));
    EXPECT_EQ(server.state()["weibo"]["posts"][0]["text"], "春游 点击链接播放超酷H5大片>> " + *sheet->url + "  (通过 #Folio# 制作) @热门Folio");
    // A successful post keeps the token for the next share.
    EXPECT_TRUE(WBAccent::accent());

    // Weibo refuses it now: the stored token goes, and the next share signs in.
    server.failNext("/2/statuses/upload.json", orchid::Fault::body(R"({"error_code":21332,"error":"invalid_access_token"})"));
    advance(1);
    host->tap(sheet->btns()[2]);
    ASSERT_TRUE(server.waitForRequests("/2/statuses/upload.json", 1));
    ASSERT_TRUE(settle([&] { return toastShows("出错啦!"); }));
    // The refusal deletes the token at once, but the sign-in page waits for the next tap and does
    // not open by itself.
    EXPECT_FALSE(WBAccent::accent());
    advance(1);
    host->tap(sheet->btns()[2]);
    EXPECT_TRUE(sheet->webView) << "signs in again";
    advance(0.3);
    // Cancelling lets go of the web view after a short animation, so the sheet is ready for
    // another try.
    sheet->cancelWeibo();
    advance(0.3);
    EXPECT_FALSE(sheet->webView);
}

TEST_F(ShareSheetTest, ATokenPastItsExpiryIsNotUsed)
{
    WeiboSDK::setInstalled(false);
    ASSERT_TRUE(WBAccent::accentWithDictionary(Json { { "access_token", "2.00old" }, { "uid", "1" }, { "remind_in", "10" }, { "expires_in", "10" } }));
    // The token lasts 10 s from the time it was stored. Moving the clock on by 3600 s after that
    // puts it well past its end without any waiting.
    pinNow(NSDate::date().timeIntervalSince1970 + 3600);
    auto sheet = showSheet();
    advance(1);
    server.clearRequests();
    host->tap(sheet->btns()[2]);
    EXPECT_TRUE(sheet->webView) << "an expired token means a new sign-in";
    // Gives a wrong post made with the old token time to reach the server before its absence is
    // checked.
    settle([] { return false; }, 0.2);
    EXPECT_TRUE(server.requestsTo("/2/statuses/upload.json").empty());
}
