// The share page's text box, the WeChat content's thumbnail and the cover title bar, on the
// headless host with real typing; the dashed frames checked on the pictures.
#include "ShareFixture.h"

#include <Host/TextInputDriver.h>
#include <Share/Model/RZShareMessage.h>
#include <Share/View/RZShareTextView.h>
#include <Share/View/RZTextFiled.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIKeyboard.h>
#include <UIKit/UIPlaceholderTextView.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITextField.h>
#include <UIKit/UIWindow.h>

namespace {

// Keeps the reported texts in the order they arrive, so a test can compare the whole sequence and
// also see that an action reported nothing.
struct Reports : RZShareTextViewDelegate {
    std::vector<std::string> texts;
    void shareTextViewTextChange(const std::string& text) override { texts.push_back(text); }
};

struct DoneDelegate : RZTextFiledDelagate {
    std::vector<std::pair<std::string, std::string>> dones;
    void textFiled(RZTextFiled&, const std::string& title, const std::string& description) override { dones.emplace_back(title, description); }
};
// Overrides nothing, so a tap on done with this delegate runs the protocol's own default body.
struct SilentDelegate : RZTextFiledDelagate {};

class ShareViewsTest : public ShareFixture {
protected:
    // The base setup and the launch come first because the stage is added to delegate->window. The
    // stage is a plain dark surface that gives the pictures a known background.
    void SetUp() override
    {
        ShareFixture::SetUp();
        launchToTabBar();
        stage = UIView::create(CGRectMake(0, 0, 375, 300));
        stage->setBackgroundColor(UIColor::colorWithRed(0.1, 0.1, 0.2, 1));
        delegate->window->addSubview(stage);
    }
    std::shared_ptr<UIView> stage;
};

// White at 60 % over the stage's dark blue: a light pixel; the stage alone: dark.
bool light(uint32_t p) { return ((p >> 16) & 0xFF) > 0x70; }

} // namespace

// The delegate is set before the first setText, so the empty list afterwards shows that text set
// by code is not reported, while typed edits are.
TEST_F(ShareViewsTest, TextBoxReportsTheTextBeforeEachEditAndRefusesALoneReturn)
{
    auto box = RZShareTextView::initWithFrame(CGRectMake(20, 20, 218, 72));
    auto reports = std::make_shared<Reports>();
    box->delegate = reports;
    box->setText("春");
    stage->addSubview(box);
    advance(0.1);
    EXPECT_TRUE(reports->texts.empty()) << "setting the text reports nothing";
    box->setFont(UIFont::systemFontOfSize(17));
    box->setFontColor(UIColor::whiteColor());
    box->setPlaceHolder("点击修改标题");
    EXPECT_TRUE(reports->texts.empty());

    host->tap(box);
    advance(0.5);
    ASSERT_TRUE(box->textView->isFirstResponder());
    ASSERT_TRUE(TextInputDriver::type("游"));
    ASSERT_TRUE(TextInputDriver::type("了"));
    ASSERT_TRUE(TextInputDriver::backspace());
    // Each report holds the text as it stood before that edit: typing 游 reports 春, typing 了
    // reports 春游, and the backspace reports 春游了. The box itself is by then one step ahead of the
    // last report, at 春游.
    EXPECT_EQ(reports->texts, (std::vector<std::string> { "春", "春游", "春游了" }));
    EXPECT_EQ(box->text(), "春游");

    ASSERT_TRUE(TextInputDriver::pressReturn());
    EXPECT_EQ(box->text(), "春游") << "the return is refused";
    EXPECT_FALSE(box->textView->isFirstResponder()) << "and closes the keyboard";
    // Still the three reports from the typing: the refused return adds none, unlike an accepted
    // edit.
    EXPECT_EQ(reports->texts.size(), 3u);

    // A pasted text with line breaks is taken whole.
    EXPECT_TRUE(box->shouldChangeTextInRange(*box->textView, NSRange { 2, 0 }, "\n第二行"));
    // The question is asked directly, for an insertion at position 2, the end of 春游. The report is
    // again the text before the edit, so the pasted line is not in it.
    EXPECT_EQ(reports->texts.back(), "春游");
}

TEST_F(ShareViewsTest, ABoxWithoutDelegateTakesEditsSilentlyAndBothDrawTheDashedFrame)
{
    auto box = RZShareTextView::initWithFrame(CGRectMake(20, 20, 200, 60));
    stage->addSubview(box);
    advance(0.1);
    host->tap(box);
    advance(0.5);
    ASSERT_TRUE(TextInputDriver::type("描述"));
    EXPECT_EQ(box->text(), "描述");
    // Editing ends before the picture is taken, and the half second lets the keyboard leave.
    box->textView->resignFirstResponder();
    advance(0.5);

    auto pic = host->renderView(stage);
    const double k = UIScreen::mainScreen()->scale();
    // Turns points into pixels by the screen scale and cuts off the fraction: at a scale of 2,
    // (21.5, 20.2) reads pixel (43, 40).
    auto px = [&](double x, double y) { return pic->pixelAt(size_t(x * k), size_t(y * k)); };
    // The top edge: dashes of 4 points with gaps of 2.5, from the corner.
    EXPECT_TRUE(light(px(21.5, 20.2)));
    EXPECT_TRUE(light(px(23.5, 20.2)));
    // With the corner at x = 20 the first dash covers 20 to 24, the gap 24 to 26.5 and the second
    // dash 26.5 to 30.5. The samples at 21.5 and 23.5 fall in the first dash, 25.2 in the gap and
    // 27 in the second.
    EXPECT_FALSE(light(px(25.2, 20.2))) << "the first gap";
    EXPECT_TRUE(light(px(27.0, 20.2))) << "the second dash";
    // The right and bottom edges and the box's inside.
    EXPECT_TRUE(light(px(219.8, 22.5)));
    // The box spans 20 to 220 across and 20 to 80 down, so 219.8 and 79.8 lie just inside its
    // right and bottom edges.
    EXPECT_TRUE(light(px(22, 79.8)));
    EXPECT_FALSE(light(px(120, 60)));
}

TEST_F(ShareViewsTest, TheThumbnailIsRedrawnAHundredPixelsWide)
{
    struct Case {
        size_t w, h;
        size_t thumbH;
    };
    // The height follows from 100 * h / w: 300 x 200 gives 66.7 and so 67, 640 x 1136 gives 177.5
    // and so 178. The 50 x 50 picture is enlarged to 100 x 100, so small covers are not left at
    // their size.
    for (const Case& c : { Case { 300, 200, 67 }, Case { 640, 1136, 178 }, Case { 50, 50, 100 } }) {
        SCOPED_TRACE(c.w);
        auto message = RZShareMessage::create();
        message->setThumbImage(UIImage::imageWithData(pictureBytes(c.w, c.h)));
        auto thumb = message->thumbImage();
        ASSERT_TRUE(thumb);
        EXPECT_EQ(CGImageGetWidth(thumb->CGImage()), 100u);
        EXPECT_EQ(CGImageGetHeight(thumb->CGImage()), c.thumbH);
        // One sample near the top and one near the bottom, with different colours: a thumbnail
        // drawn upside down would have the right size but fail here.
        EXPECT_EQ(thumb->CGImage()->pixelAt(50, 2), 0xFF2080E0u);
        EXPECT_EQ(thumb->CGImage()->pixelAt(50, c.thumbH - 2), 0xFFE0A020u);
    }
    auto empty = RZShareMessage::create();
    EXPECT_FALSE(empty->thumbImage());
    auto zero = RZShareMessage::create();
    // A width of 0 leaves no ratio to scale by, so the setter has to end without an image instead
    // of dividing.
    zero->setThumbImage(UIImage::imageWithCGImage(CGImage::create(0, 10, true)));
    EXPECT_FALSE(zero->thumbImage()) << "a cover of no width has no thumbnail";
}

// Follows the same widthless cover through the share page: the missing thumbnail must not stop the
// message, which still carries its link.
TEST_F(ShareViewsTest, ZeroWidthCoverSendsTheMessageWithoutThumbnail)
{
    WXApi::registerApp(RZAppKeys::weChatAppId());
    WXApi::setInstalled(true);
    auto page = RZShareMessageEditController::init();
    auto entry = std::make_shared<RZWorkList>();
    entry->ID = 3;
    entry->Title = std::string("春游");
    entry->Uri = std::string("http://example.invalid/w/3");
    page->setList(entry);
    page->thumbImageView->setImage(UIImage::imageWithCGImage(CGImage::create(0, 10, true)));
    page->shareWeixinSession();
    ASSERT_EQ(WXApi::sentRequests().size(), 1u);
    auto req = WXApi::sentRequests()[0].message;
    // Scene 0 is WeChat's chat session, as opposed to the timeline.
    EXPECT_EQ(req->scene, 0);
    EXPECT_TRUE(req->message->thumbData.empty());
    EXPECT_EQ(req->message->mediaObject->webpageUrl, "http://example.invalid/w/3");
}

TEST_F(ShareViewsTest, CoverTitleBarEnablesDoneByTheTitleAndAlternatesOnReturn)
{
    auto bar = RZTextFiled::initWithFrame(CGRectMake(0, 40, 375, 160));
    auto done = std::make_shared<DoneDelegate>();
    bar->delegate = done;
    stage->addSubview(bar);
    EXPECT_FALSE(bar->doneBtn->isEnabled());
    // The text fields scale with the bar's width against a 320-point design: s is 1.171875, so the
    // title starts at about 52.7 and the description at about 99.6. Their side margins stay at
    // 12.5 (375 - 2 * 12.5 = 350), and the 25-point done button sits unscaled in the bottom right
    // corner (375 - 25, 160 - 25).
    const double s = 375.0 / 320;
    EXPECT_EQ(bar->textFiled1->frame(), CGRectMake(12.5, s * 45, 350, s * 25));
    EXPECT_EQ(bar->textFiled2->frame(), CGRectMake(12.5, s * 85, 350, s * 20));
    EXPECT_EQ(bar->doneBtn->frame(), CGRectMake(350, 135, 25, 25));

    // Starting the edit focuses the title. From there every return moves the focus to the other
    // field, and the typing below goes to whichever field has it.
    bar->setStartEdit(true);
    advance(0.5);
    ASSERT_TRUE(bar->textFiled1->isFirstResponder());
    ASSERT_TRUE(TextInputDriver::pressReturn());
    EXPECT_TRUE(bar->textFiled2->isFirstResponder());
    ASSERT_TRUE(TextInputDriver::type("一行描述"));
    EXPECT_FALSE(bar->doneBtn->isEnabled()) << "the description never enables done";
    ASSERT_TRUE(TextInputDriver::pressReturn());
    EXPECT_TRUE(bar->textFiled1->isFirstResponder());
    EXPECT_TRUE(UIKeyboard::isVisible()) << "return never closes the keyboard";
    ASSERT_TRUE(TextInputDriver::type("封"));
    EXPECT_TRUE(bar->doneBtn->isEnabled());
    ASSERT_TRUE(TextInputDriver::backspace());
    EXPECT_FALSE(bar->doneBtn->isEnabled()) << "an emptied title disables done again";
    ASSERT_TRUE(TextInputDriver::type("封面"));
    host->tap(bar->doneBtn);
    EXPECT_EQ(done->dones, (std::vector<std::pair<std::string, std::string>> { { "封面", "一行描述" } }));
    EXPECT_EQ(bar->textFiled1->text(), "封面") << "the bar clears nothing itself";

    auto silent = std::make_shared<SilentDelegate>();
    bar->delegate = silent;
    // The title still holds text, so done is still enabled and the tap reaches the silent
    // delegate. The first delegate's count stays at one because it was replaced.
    host->tap(bar->doneBtn);
    EXPECT_EQ(done->dones.size(), 1u);

    // The dashed frame 12.5 points inside the bar's edges.
    bar->textFiled1->resignFirstResponder();
    advance(0.5);
    // The bar is drawn by itself, so the points below are in its own space and its offset of 40 on
    // the stage does not count.
    auto pic = host->renderView(bar);
    const double k = UIScreen::mainScreen()->scale();
    auto px = [&](double x, double y) { return pic->pixelAt(size_t(x * k), size_t(y * k)); };
    EXPECT_TRUE(light(px(13.5, 12.5)));
    EXPECT_FALSE(light(px(13.5, 10.5)));
    // The frame starts at 12.5, so its first dash ends at 16.5 and 18.2 lies in the gap. The right
    // side stands at 375 - 12.5 = 362.5.
    EXPECT_FALSE(light(px(18.2, 12.5))) << "a gap after the first 4-point dash";
    EXPECT_TRUE(light(px(362.5, 30)));
}
