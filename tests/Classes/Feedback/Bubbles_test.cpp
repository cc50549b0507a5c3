// The feedback bubbles: the layout record's frames for both sides, with and without a time line,
// short, long and empty texts, on two screen widths; the text measure and the stretchable picture;
// a reused row taking everything from its new record; and the bubbles as drawn on the conversation
// screen (own on the right in red, a reply on the left in gray, a long one stretched without a gap).
#include "FeedbackFixture.h"

#include <Main/Category/NSString+CZHelp.h>
#include <Main/Category/UIImage+CZHelp.h>
#include <Main/Controller/RZUMReturnControllerViewController.h>
#include <Main/Model/returnModel/CZMessageFrame.h>
#include <Main/View/returnView/CZMessageCell.h>
#include <UIKit/NSStringDrawing.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UITableView.h>

#include <cfloat>
#include <cmath>

namespace {

// Follows a chat bubble along its whole path: a CZMessage goes into a CZMessageFrame, which works
// out the rectangles, a CZMessageCell puts them on its views, and the conversation screen shows
// the cells. The earlier tests check records, pictures and a lone cell, and the last one pushes
// the real screen and reads pixels back. Expected sizes come from a separate text measurement plus
// the paddings, so the tests do not compare the record with itself. The host must have its final
// width before a record is measured, because the own side and the time line follow the screen
// width.
class BubblesTest : public FeedbackFixture {
protected:
    // The message is filled completely before it goes into the record, so the frames match these
    // values whether the record measures at that call or later.
    static std::shared_ptr<CZMessageFrame> frameOf(const std::string& text, int32_t type, bool hideTime, const std::string& time = "10:20")
    {
        auto m = std::make_shared<CZMessage>();
        m->text = text;
        m->type = type;
        m->hideTime = hideTime;
        m->time = time;
        auto f = std::make_shared<CZMessageFrame>();
        f->setMessage(m);
        return f;
    }
    static CGSize measured(const std::string& text)
    {
        NSAttributes a;
        a[NSFontAttributeName] = UIFont::systemFontOfSize(15);
        // FLT_MAX leaves the height open, so the text wraps at 150 points and grows downwards. The
        // line fragment option is what makes the measure cover several lines; without it the text
        // would be measured as a single line.
        return NSStringDrawing::boundingRectWithSize(text, CGSizeMake(150, double(FLT_MAX)), NSStringDrawingUsesLineFragmentOrigin, a).size;
    }
};

const std::string kLong = "这个应用很好用，但是我希望能够添加更多的模板和音乐，另外分享到朋友圈的时候封面有时候不显示，麻烦看一下，谢谢你们的辛苦工作！";

} // namespace

TEST_F(BubblesTest, FramesFollowTheSideTheTimeLineAndTheText)
{
    struct Case {
        double width;
        std::string text;
        int32_t type;
        bool hideTime;
    };
    // Type 0 is the user's own side. The types 7 and -1 are there to show that a value other than
    // 0 falls to the left side, not just 1.
    const Case cases[] = {
        { 375, "好", 0, false }, { 375, "好", 1, false }, { 375, "好", 0, true }, { 375, "好", 1, true },
        { 375, kLong, 0, false }, { 375, kLong, 1, true }, { 375, "", 0, false }, { 375, "", 1, true },
        { 375, "回复", 7, false }, { 375, "回复", -1, true },
        { 320, "好", 0, false }, { 320, kLong, 1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.width)) + " type " + std::to_string(c.type) + (c.hideTime ? " no time " : " time ") + c.text.substr(0, 12));
        // Replaces the 375-point host from SetUp. This has to come before frameOf, since the x of
        // an own bubble is counted from the right edge of the current screen.
        startHost(c.width);
        auto f = frameOf(c.text, c.type, c.hideTime);
        const CGSize text = measured(c.text);
        // A shown time line takes the first 30 points of the row. A hidden one gives them up, so
        // the bubble starts at 0.
        const double top = c.hideTime ? 0 : 30;
        EXPECT_EQ(f->timeF(), c.hideTime ? CGRectZero : CGRectMake(0, 0, c.width, 30));
        const bool own = c.type == 0;
        // The icon's rectangle has no size and only marks the margin: at 375 points an own message
        // has it at x 365, a reply at x 10.
        EXPECT_EQ(f->iconF(), CGRectMake(own ? c.width - 10 : 10, top, 0, 0));
        const CGRect bubble = f->textF();
        // The 40 points are 20 of padding on either side of the text, the same amount that the
        // cell sets as content insets.
        EXPECT_DOUBLE_EQ(bubble.size.width, text.width + 40);
        EXPECT_DOUBLE_EQ(bubble.size.height, text.height + 40);
        EXPECT_DOUBLE_EQ(bubble.origin.y, top);
        if (own) {
            EXPECT_DOUBLE_EQ(CGRectGetMaxX(bubble), c.width - 10) << "10 points from the right edge";
        } else {
            EXPECT_DOUBLE_EQ(bubble.origin.x, 10) << "10 points from the left edge";
        }
        // 10 points stay free below the bubble. An empty text under a time line gives 30 + 40 + 10
        // = 80.
        EXPECT_DOUBLE_EQ(f->cellHeight(), top + bubble.size.height + 10);
        // The upper limit is the 150 points of text plus 40 of padding.
        EXPECT_LE(bubble.size.width, 190);
        if (c.text.empty()) {
            EXPECT_EQ(bubble.size, CGSizeMake(40, 40)) << "the narrowest bubble";
        }
        if (c.text == kLong) {
            EXPECT_GT(bubble.size.height, 40 + 2 * UIFont::systemFontOfSize(15)->lineHeight()) << "wrapped onto several lines";
            // 180 less the padding is 140, so the widest line has to fill more than 140 of its 150
            // points. A text wrapped at a narrower limit would fail here.
            EXPECT_GT(bubble.size.width, 180) << "wrapped at 150 points of text";
        }
    }
}

TEST_F(BubblesTest, ARecordMeasuresOnlyOnceItsMessageIsSet)
{
    CZMessageFrame f;
    EXPECT_EQ(f.textF(), CGRectZero);
    EXPECT_EQ(f.cellHeight(), 0);
    // Takes the message out of a throwaway record, so f has to measure it itself and cannot
    // inherit finished frames.
    f.setMessage(frameOf("好", 0, false)->message());
    EXPECT_GT(f.cellHeight(), 0);
    // Clearing the message must also clear the rectangles; otherwise a record without a message
    // would still claim room for the old bubble.
    f.setMessage(nullptr);
    EXPECT_EQ(f.textF(), CGRectZero) << "no message, no frames";
}

TEST_F(BubblesTest, TheTextMeasureIsTheBoundingRectangleUnrounded)
{
    auto font = UIFont::systemFontOfSize(15);
    for (const std::string& text : { std::string("好"), std::string("fill"), kLong }) {
        const CGSize got = NSStringCZHelp::sizeWithFont(text, font, CGSizeMake(150, double(FLT_MAX)));
        // The comparison is exact, with no tolerance, because both sides measure with the same
        // font and limits. Rounding on either side would show up here.
        EXPECT_EQ(got, measured(text)) << text;
    }
    // Unrounded: a Latin word is not a whole number of points wide.
    const CGSize word = NSStringCZHelp::sizeWithFont("fill", font, CGSizeMake(150, double(FLT_MAX)));
    EXPECT_NE(word.width, std::floor(word.width));
    EXPECT_LE(NSStringCZHelp::sizeWithFont(kLong, font, CGSizeMake(150, double(FLT_MAX))).width, 150);
}

TEST_F(BubblesTest, TheBubblePictureStretchesOnlyItsMiddleLine)
{
    for (const std::string& name : { std::string("chat_send_red_nor"), std::string("chat_send_gray_nor") }) {
        SCOPED_TRACE(name);
        auto plain = UIImage::imageNamed(name);
        ASSERT_TRUE(plain);
        auto image = UIImageCZHelp::resizableImageWithImage(name);
        ASSERT_TRUE(image);
        // One pixel expressed in points, 0.5 at a scale of 2. A picture 40 points high would then
        // have top and bottom caps of (40 - 0.5) / 2 = 19.75 points, leaving a single pixel row to
        // stretch.
        const double px = 1 / image->scale();
        const UIEdgeInsets caps = image->capInsets();
        EXPECT_DOUBLE_EQ(caps.top, (plain->size().height - px) / 2);
        EXPECT_DOUBLE_EQ(caps.bottom, caps.top);
        EXPECT_DOUBLE_EQ(caps.left, (plain->size().width - px) / 2);
        EXPECT_DOUBLE_EQ(caps.right, caps.left);
        EXPECT_DOUBLE_EQ(plain->size().width - caps.left - caps.right, px) << "one pixel line in the middle";
        EXPECT_EQ(image->resizingMode(), UIImageResizingModeStretch);
    }
    // An unknown name gives null, so a caller has to be ready for a missing picture.
    EXPECT_EQ(UIImageCZHelp::resizableImageWithImage("no such picture"), nullptr);
}

TEST_F(BubblesTest, AReusedRowTakesEverythingFromItsNewRecord)
{
    auto table = UITableView::create(CGRectMake(0, 0, W, H));
    // The new table has no row waiting for reuse, so this call has to supply a fresh cell that
    // carries the reuse identifier.
    auto cell = CZMessageCell::cellWithTableView(*table);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier().value_or(""), "message");
    auto own = frameOf(kLong, 0, false, "09:41");
    cell->setMessageFrame(own);
    auto reply = frameOf("收到", 1, true, "09:42");
    // The second record differs from the first in side, length and time line. A property that
    // setMessageFrame left alone would still hold the long red bubble's value in the checks below.
    cell->setMessageFrame(reply);

    // The cell exposes its views as weak pointers; locking them keeps the views alive for the rest
    // of the test.
    auto time = cell->timeView.lock();
    auto icon = cell->iconView.lock();
    auto text = cell->textView.lock();
    ASSERT_TRUE(time && icon && text);
    EXPECT_EQ(cell->messageFrame(), reply);
    EXPECT_EQ(time->text().value_or(""), "09:42") << "a hidden time line keeps its text";
    // The time line disappears through an empty rectangle, not through a cleared text.
    EXPECT_EQ(time->frame(), CGRectZero);
    EXPECT_EQ(icon->frame(), reply->iconF());
    EXPECT_EQ(icon->image(), UIImage::imageNamed("other"));
    EXPECT_EQ(text->frame(), reply->textF());
    EXPECT_EQ(text->titleForState(UIControlStateNormal).value_or(""), "收到");
    EXPECT_TRUE(text->titleColorForState(UIControlStateNormal)->isEqual(UIColor::colorWithRed(0x3D / 255.0, 0x42 / 255.0, 0x45 / 255.0, 1)));
    auto background = text->backgroundImageForState(UIControlStateNormal);
    ASSERT_TRUE(background);
    // The stretchable picture is a separate UIImage, so the two are compared by the bitmap they
    // share and not as objects.
    EXPECT_EQ(background->CGImage(), UIImage::imageNamed("chat_send_gray_nor")->CGImage());
    // These insets have to match the 40 points that the record adds to the text size. If one
    // changed alone, the text would get a different width than the one it was measured with and
    // could wrap differently.
    EXPECT_EQ(text->contentEdgeInsets, UIEdgeInsetsMake(20, 20, 20, 20));
    // Zero means no limit on the number of lines; a limit of 1 would cut a long message short.
    EXPECT_EQ(text->titleLabel()->numberOfLines(), 0);

    // Going back to the first record shows that the change works both ways: the time line gets its
    // rectangle back after having been empty.
    cell->setMessageFrame(own);
    EXPECT_EQ(time->frame(), CGRectMake(0, 0, W, 30));
    EXPECT_EQ(icon->image(), UIImage::imageNamed("me"));
    EXPECT_TRUE(text->titleColorForState(UIControlStateNormal)->isEqual(UIColor::whiteColor()));
    EXPECT_EQ(text->backgroundImageForState(UIControlStateNormal)->CGImage(), UIImage::imageNamed("chat_send_red_nor")->CGImage());
}

TEST_F(BubblesTest, OwnBubblesAreRedOnTheRightRepliesGrayOnTheLeftStretchedWithoutAGap)
{
    auto fb = UMFeedback::sharedInstance();
    // Added before the screen exists, so the first fetch brings it and it becomes row 0. The
    // message typed below then becomes row 1.
    fb->addDeveloperReply(kLong);
    auto screen = push(RZUMReturnControllerViewController::create());
    advance(0.5);
    ASSERT_EQ(screen->messageFrames.size(), 1u);
    host->tap(screen->textField.lock());
    host->typeText("好");
    screen->sendTarget();
    // Puts the keyboard away, which brings the table back from its raised position. The second
    // that follows lets the slide end, so the rectangles and the rendered picture agree.
    screen->tapClick();
    advance(1);
    ASSERT_EQ(screen->messageFrames.size(), 2u);

    auto picture = host->renderScreen();
    // Gives the bubble's rectangle in window coordinates, which is what screenAt expects; a null
    // target view stands for the window. The check inside is an EXPECT because the bare return of
    // an ASSERT does not fit a lambda that returns a value.
    auto bubbleOnScreen = [&](size_t row) {
        auto cell = std::dynamic_pointer_cast<CZMessageCell>(screen->tableView->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(long(row), 0)));
        EXPECT_TRUE(cell);
        auto button = cell ? cell->textView.lock() : nullptr;
        return button ? button->convertRectToView(button->bounds(), nullptr) : CGRectZero;
    };
    const CGRect reply = bubbleOnScreen(0), own = bubbleOnScreen(1);
    // The long reply's text wraps inside its bubble, 20 points in from every side.
    {
        auto cell = std::dynamic_pointer_cast<CZMessageCell>(screen->tableView->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
        auto button = cell->textView.lock();
        // Brings the label's frame up to date before it is read.
        button->layoutIfNeeded();
        const CGRect label = button->titleLabel()->frame();
        EXPECT_GE(label.origin.x, 20 - 1e-9);
        EXPECT_LE(CGRectGetMaxX(label), button->bounds().size.width - 20 + 1e-9);
        EXPECT_GT(label.size.height, 3 * UIFont::systemFontOfSize(15)->lineHeight()) << "several lines, not one cut short";
        // Measured and laid out text have to agree: the label is as high as the bubble less its
        // two 20-point paddings, give or take a point.
        EXPECT_NEAR(label.size.height, reply.size.height - 40, 1.0);
    }
    EXPECT_NEAR(reply.origin.x, 10, 0.01);
    EXPECT_NEAR(CGRectGetMaxX(own), W - 10, 0.01);
    // Taken 5 points below the last bubble, inside the 10 points that the row keeps free, so this
    // is the colour behind the bubbles.
    const uint32_t background = screenAt(picture, W / 2, CGRectGetMaxY(own) + 5);

    // The user's bubble: red in its body, the table's colour beside it.
    const uint32_t ownBody = screenAt(picture, own.origin.x + 6, own.origin.y + own.size.height / 2);
    EXPECT_NEAR(int(redOf(ownBody)), 254, 6);
    EXPECT_NEAR(int(greenOf(ownBody)), 36, 10);
    EXPECT_NEAR(int(blueOf(ownBody)), 84, 10);
    EXPECT_EQ(screenAt(picture, own.origin.x - 4, own.origin.y + own.size.height / 2), background);
    // Red from top to bottom beside the text: no seam where the stretched line meets the caps (the
    // bubble's edges fall between pixels).
    for (double y = own.origin.y + 3; y < CGRectGetMaxY(own) - 3; y += 0.5) {
        // Red is left out because white has nearly the same red value (255 against 254); a light
        // gap shows in green and blue. The step of 0.5 points visits each pixel row at scale 2,
        // and ASSERT stops at the first bad one.
        const uint32_t p = screenAt(picture, own.origin.x + 10, y);
        ASSERT_LE(std::abs(int(greenOf(p)) - 36), 3) << "y " << y - own.origin.y;
        ASSERT_LE(std::abs(int(blueOf(p)) - 84), 3) << "y " << y - own.origin.y;
    }
    // Its text is white on the red.
    bool white = false;
    for (double x = own.origin.x + 20; x < CGRectGetMaxX(own) - 20 && !white; x += 0.5)
        for (double y = own.origin.y + 20; y < CGRectGetMaxY(own) - 20 && !white; y += 0.5) {
            const uint32_t p = screenAt(picture, x, y);
            white = redOf(p) > 240 && greenOf(p) > 240 && blueOf(p) > 240;
        }
    EXPECT_TRUE(white) << "the text";

    // The reply: a long bubble, gray along a row above its text and a column beside it from end to
    // end (the stretched middle line leaves no gap), its rounded corner showing the table.
    const double midY = reply.origin.y + reply.size.height / 2;
    auto gray = [](uint32_t p) { return std::abs(int(redOf(p)) - 226) < 8 && std::abs(int(greenOf(p)) - 228) < 8 && std::abs(int(blueOf(p)) - 231) < 8; };
    // The bubble has to be large in both directions, or the scans below would not cross a
    // stretched middle line.
    ASSERT_GT(reply.size.height, 100);
    ASSERT_GT(reply.size.width, 180);
    for (double x = reply.origin.x + 10; x < CGRectGetMaxX(reply) - 10; x += 0.5)
        ASSERT_TRUE(gray(screenAt(picture, x, reply.origin.y + 10))) << "row above the text at x " << x - reply.origin.x;
    for (double y = reply.origin.y + 10; y < CGRectGetMaxY(reply) - 10; y += 0.5)
        ASSERT_TRUE(gray(screenAt(picture, reply.origin.x + 10, y))) << "column beside the text at y " << y - reply.origin.y;
    // This point is inside the bubble's rectangle but outside its rounded outline, so the table
    // has to show through.
    EXPECT_EQ(screenAt(picture, reply.origin.x + 3.5, reply.origin.y + 0.5), background) << "the rounded corner";
    EXPECT_EQ(screenAt(picture, reply.origin.x - 4, midY), background);
}
