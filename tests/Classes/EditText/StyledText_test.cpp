// The styled text element on a real canvas in the page carousel: its picture at the first layout,
// editing through the text panel and the overlay, the style panel's font, colour, direction and
// alignment, a resize-handle drag, deletion, each ending in a page sync that leaves the per-user
// store and the stand-in holding the same media and the uploaded picture equal to the PNG written.
// Then the tables (refit, font choice, direction, finger paths) and the pixels of PNG and border.
#include "EditTextTestSupport.h"

#include <CoreGraphics/CGImage.h>
#include <Edit/View/EditCellViews/MVStickerView.h>
#include <Edit/View/EditCellViews/RZEditTextView.h>
#include <Edit/View/OtherViews/RZEditLabel.h>
#include <Edit/View/Panels/RZTextSettingViewCell.h>
#include <Foundation/NSString.h>
#include <Foundation/Sandbox.h>
#include <Host/AlertDriver.h>
#include <Host/TextInputDriver.h>
#include <Main/Model/RZTopic.h>
#include <Profile/View/RZTipsTextView.h>
#include <UIKit/NSStringDrawing.h>
#include <UIKit/UIAlertView.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIPlaceholderTextView.h>
#include <UIKit/UIScrollView.h>

#include <cmath>

using namespace edit_text_test;

namespace {

// The same colour as "#d82c33" in the layout and page below. The pixel count compares for exact
// equality, so all of them have to change together.
constexpr uint32_t kInk = 0xd82c33;

// MaxLength stands only in this slot and not in the page's media, so the limit of 30 that the text
// panel receives must come from here.
const char* kLayout = R"([{"Category":7,"X":40,"Y":60,"W":240,"H":50,"Size":30,"MaxLength":30,"Color":"#d82c33",
    "FontFamily":"FZLanTingHei-L-GBK","Type":1,"Guid":"slot-7"}])";
// LayoutID 3 has to match the number under which openText stores kLayout. ID 0 marks a media
// without a service ID, and the Guid "tpl-1" lets tests see that a commit has replaced it.
const char* kPage = R"({"ID":0,"LayoutID":3,"Medias":[{"ID":0,"Category":7,"Type":1,"Guid":"tpl-1","Text":"春风","X":40,"Y":60,"W":240,"H":50,
    "Size":30,"Color":"#d82c33","FontFamily":"FZLanTingHei-L-GBK"}]})";

// Holds one styled text and its frame view. The element and `sticker` are separate views that must
// keep the same frame, while the label that draws the text lives inside the sticker. Many tests
// therefore measure the sticker and then check that the element or the media agrees.
class StyledTextTest : public TextElementTest {
protected:
    // Stores the layout first, then opens the page and picks up the element it made. A test may
    // pass its own page, which must use LayoutID 3 and have a category 7 text at index 0. The
    // function returns void because GoogleTest's ASSERT macros need that.
    void openText(const char* page = kPage)
    {
        storeLayout(3, Json::parse(kLayout));
        openWork(Json::parse(page));
        text = element<RZEditTextView>(0);
        ASSERT_TRUE(text) << "category 7 makes a styled text";
        sticker = text->userResizableView;
        ASSERT_TRUE(sticker);
    }
    // Returns null both for an absent path and for a file that can't be read, so callers assert
    // the result before they use it. The image belongs to the caller, who ends with
    // CGImageRelease.
    CGImageRef pngAt(const std::optional<std::string>& path)
    {
        if (!path)
            return nullptr;
        auto bytes = NSData::dataWithContentsOfFile(*path);
        return bytes ? CGImageCreateWithData(*bytes) : nullptr;
    }
    // The practically unbounded box keeps the text from wrapping, so only its own newlines start a
    // new line. The label's present attributes are used, which means a font change must have been
    // applied before this is called. It needs `textLabel`, so it works for horizontal text only.
    CGSize measured(const std::string& t) const
    {
        return NSStringDrawing::boundingRectWithSize(t, CGSizeMake(3.4e38, 3.4e38), 0x03, text->textLabel->Attributed()).size;
    }
    // Taps the element and lets the overlay and the handles take their places. The element has to
    // be closed beforehand: while an edit is open it takes no touches itself.
    void startEditing()
    {
        ASSERT_TRUE(host->tap(text));
        window->layoutIfNeeded();
        ASSERT_TRUE(text->hasTipView());
    }
    // A collection view creates cells only during layout and returns none for an item that isn't
    // visible, hence the layout first. A page that is scrolled away must be brought in with
    // showStylePage, or the result may be null.
    std::shared_ptr<RZTextSettingViewCell> swatch(const std::shared_ptr<UICollectionView>& page, long i)
    {
        page->layoutIfNeeded();
        return std::dynamic_pointer_cast<RZTextSettingViewCell>(page->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(i, 0)));
    }
    // The panel's pages lie side by side, each kW wide, so page 2 starts at 2 * kW. The drain and
    // the layout let the panel react to the new offset before a test taps a swatch or button on
    // it.
    void showStylePage(int page)
    {
        editor->stylePanel->scrollView->setContentOffset(CGPointMake(page * kW, 0));
        host->drain();
        window->layoutIfNeeded();
    }
    // Both point at the objects of the current page. A reload builds new ones, so a test that goes
    // on after a reload has to fetch the element again.
    std::shared_ptr<RZEditTextView> text;
    std::shared_ptr<MVStickerView> sticker;
};

TEST_F(StyledTextTest, ANewTextRendersItsPictureAtTheFirstLayout)
{
    openText();
    const auto& m = *text->media();
    ASSERT_TRUE(m.countImagePath) << "a text the service has not stored gets its picture when its page shows";
    // The folder is named after the work's ID and the file after the media's uploadImageGuid, so
    // different works keep their pictures apart and drawing the same media again reuses its file
    // name.
    const std::string expected = Sandbox::cachesDirectory() + "/" + std::to_string(editor->work->ID) + "/" + *m.uploadImageGuid + ".png";
    EXPECT_EQ(*m.countImagePath, expected);
    EXPECT_FALSE(text->isFirst);
    EXPECT_EQ(canvas()->textItems.size(), 1u);
    ASSERT_EQ(canvas()->mvViews.size(), 1u);
    EXPECT_EQ(canvas()->mvViews[0], sticker);
    // The frame lies above the element in the content view, its handles hidden, taking no touches.
    auto siblings = canvas()->contentView->subviews();
    // Position in the list of subviews, which UIKit draws from first to last. A greater index
    // means the view lies on top.
    auto at = [&](const std::shared_ptr<UIView>& v) { return std::find(siblings.begin(), siblings.end(), v) - siblings.begin(); };
    EXPECT_GT(at(sticker), at(text));
    EXPECT_FALSE(sticker->isUserInteractionEnabled());
    EXPECT_TRUE(sticker->resizingControl()->isHidden());
    EXPECT_EQ(sticker->frame(), text->frame());
    // Since the label is a child of the frame view, moving, scaling or turning the frame carries
    // the text with it.
    EXPECT_EQ(text->textLabel->superview(), sticker);

    // The picture: the label's size at three pixels per point, clear outside the ink.
    CGImageRef png = pngAt(m.countImagePath);
    ASSERT_TRUE(png);
    const CGSize label = text->textLabel->bounds().size;
    // Fractions are rounded up so that no edge of the text is cut: a label 60.4 points wide gives
    // 181.2 and so 182 pixels.
    EXPECT_EQ(CGImageGetWidth(png), size_t(std::ceil(label.width * 3)));
    EXPECT_EQ(CGImageGetHeight(png), size_t(std::ceil(label.height * 3)));
    int ink = 0, clear = 0, other = 0;
    for (size_t y = 0; y < CGImageGetHeight(png); ++y)
        for (size_t x = 0; x < CGImageGetWidth(png); ++x) {
            // The top byte is alpha and the lower three are the colour. Fully clear pixels and
            // fully opaque ones in the exact ink colour are counted apart; the rest are neither
            // and don't enter the checks.
            const uint32_t p = png->pixelAt(int(x), int(y));
            if ((p >> 24) == 0)
                ++clear;
            else if ((p >> 24) == 255 && (p & 0xffffff) == kInk)
                ++ink;
            else
                ++other; // the glyphs' antialiased edges
        }
    EXPECT_GT(ink, 500);
    // More clear pixels than ink shows that the background was left transparent and not filled.
    // The two corner pixels below confirm this at the edges.
    EXPECT_GT(clear, ink);
    EXPECT_EQ(png->pixelAt(0, 0) >> 24, 0u);
    EXPECT_EQ(png->pixelAt(int(CGImageGetWidth(png)) - 1, int(CGImageGetHeight(png)) - 1) >> 24, 0u);
    CGImageRelease(png);
}

TEST_F(StyledTextTest, AStoredTextKeepsItsPictureUntilItIsEdited)
{
    // This media carries a service ID, a hash and a Uri and has Type 2, so its picture already
    // exists on the service and the first layout has no reason to draw one.
    openText(R"({"ID":5,"LayoutID":3,"Medias":[{"ID":41,"Category":7,"Type":2,"Guid":"g-41","Text":"旧","X":40,"Y":60,"W":240,"H":50,
        "Size":30,"Color":"#d82c33","mediaHash":"abc","Uri":"http://p/old.png"}]})");
    EXPECT_FALSE(text->media()->countImagePath);
    // A layout switch marks it: the next page build renders it again.
    text->media()->isLayoutChange = 1;
    editor->carousel->reLoadViewAtIndex(0);
    host->advance(0.1);
    window->layoutIfNeeded();
    // The rebuild made a new element. The pointer from openText still refers to the old one and
    // would say nothing about the new page.
    text = element<RZEditTextView>(0);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->media()->countImagePath);
}

TEST_F(StyledTextTest, TapPanelNewTextAndOverlayTapCommitAndSync)
{
    openText();
    startEditing();
    // Compares the whole list, so it also shows that opening the page reported nothing to the
    // editor before the tap.
    EXPECT_EQ(editor->calls, std::vector<std::string> { "textTap" });
    EXPECT_FALSE(editor->carousel->scrollEnabled());
    EXPECT_FALSE(sticker->resizingControl()->isHidden());
    EXPECT_TRUE(sticker->isUserInteractionEnabled());
    // While the edit is open the touches belong to the frame and the overlay. If the element took
    // them as well, a tap inside the text could reach it instead of opening the panel.
    EXPECT_FALSE(text->isUserInteractionEnabled());
    EXPECT_EQ(text->tipView()->frame(), canvas()->contentView->bounds());

    // A tap on the frame opens the text panel with the element's text and limit.
    ASSERT_TRUE(host->tap(sticker));
    ASSERT_TRUE(editor->textPanel);
    EXPECT_EQ(editor->textPanelMaxlength, 30);
    EXPECT_EQ(editor->textPanelText, "春风");
    auto box = editor->textPanel->tipsTextView.lock();
    ASSERT_TRUE(box);
    ASSERT_TRUE(box->textView->becomeFirstResponder());
    UITextInputMode::setCurrentPrimaryLanguage("en-US");
    ASSERT_TRUE(TextInputDriver::type("又绿江南岸"));
    // Taken before the confirm, because the refit changes the frame at once and only its top-left
    // corner is meant to stay.
    const CGRect before = sticker->frame();
    ASSERT_TRUE(host->tap(editor->textPanel->returnBtn.lock()));
    window->layoutIfNeeded();

    // The new text: the frame fits it (1.1 times its height) from the same top-left corner.
    const auto& m = *text->media();
    EXPECT_EQ(m.Text, "春风又绿江南岸");
    // Measured with the attributes of the label as it stands after the refit, so both sides of the
    // comparison use the same font and size.
    const CGSize size = measured("春风又绿江南岸");
    EXPECT_NEAR(sticker->bounds().size.width, size.width, 1e-6);
    EXPECT_NEAR(sticker->bounds().size.height, size.height * 1.1, 1e-6);
    EXPECT_NEAR(sticker->frame().origin.x, before.origin.x, 1e-6);
    EXPECT_NEAR(sticker->frame().origin.y, before.origin.y, 1e-6);
    EXPECT_EQ(text->frame(), sticker->frame());
    EXPECT_FALSE(text->hasTipView());
    // The panel's confirm closed the edit: committed as the device's own media.
    EXPECT_TRUE(sticker->resizingControl()->isHidden());
    EXPECT_EQ(m.Type, 2);
    EXPECT_EQ(m.Guid, text->anewGuid());
    EXPECT_NE(m.Guid, "tpl-1");
    // Media values are in the layout's units and frames in screen points. Positions and heights
    // are divided by `prectent` and widths by `prectentW`, so a frame 300 wide with a `prectentW`
    // of 1.25 would be stored as 240.
    EXPECT_NEAR(m.X, sticker->frame().origin.x / text->prectent, 1e-9);
    EXPECT_NEAR(m.W, sticker->frame().size.width / text->prectentW, 1e-9);
    EXPECT_NEAR(m.H, sticker->frame().size.height / text->prectent, 1e-9);
    EXPECT_TRUE(editor->work->Pages[0]->CustomEnable);
    EXPECT_EQ(editor->work->Pages[0]->Medias[0], text->media());
    ASSERT_TRUE(m.countImagePath);
    CGImageRef png = pngAt(m.countImagePath);
    ASSERT_TRUE(png);
    EXPECT_EQ(CGImageGetWidth(png), size_t(std::ceil(sticker->bounds().size.width * 3)));
    CGImageRelease(png);
    // The store is read before any sync, so the new text must have been saved by the commit
    // itself.
    auto stored = RZSqliteTool::searchPublishWithID(editor->work->ID);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Pages[0]->Medias[0]->Text, "春风又绿江南岸");

    // A second edit ends with a tap on the overlay: committed again, the carousel free.
    startEditing();
    const int saves = editor->saves;
    const CGPoint corner = host->screenPointOf(canvas()->contentView);
    // The point taken from screenPointOf is the content's centre, so this tap lands 150 points
    // below the middle, away from the text near the top. It hits the overlay and not the frame,
    // which would open the panel again.
    host->tap(CGPointMake(corner.x, corner.y + 150));
    EXPECT_FALSE(text->hasTipView());
    EXPECT_TRUE(editor->carousel->scrollEnabled());
    EXPECT_TRUE(text->isUserInteractionEnabled());
    EXPECT_GT(editor->saves, saves);
    EXPECT_EQ(editor->calls.back(), "endSetting");

    syncPage();
    expectStoreAndServiceAgree();
    // After the sync the local picture path is gone, so the next sync has nothing to upload for
    // this media. Two commits drew pictures, yet only the one at the time of the sync was sent.
    EXPECT_FALSE(text->media()->countImagePath);
    EXPECT_EQ(uploaded.size(), 1u);
}

TEST_F(StyledTextTest, StylePanelFontColourDirectionAndAlignment)
{
    openText();
    host->longPress(host->screenPointOf(text), 0.5);
    ASSERT_EQ(editor->calls.back(), "stylePanel");
    auto panel = editor->stylePanel;
    ASSERT_TRUE(panel);
    window->layoutIfNeeded();

    // Font 6: the style's rule no longer applies, the frame fits the new font.
    ASSERT_TRUE(host->tap(swatch(panel->fontsCollectionView, 5)));
    // A reference to the element's media, not a copy, so the checks below see each later change
    // without fetching it again. `text` keeps it alive until the end of the test, even after the
    // page has been rebuilt.
    const auto& m = *text->media();
    EXPECT_EQ(m.FontFamily, "HYNanGongJ");
    EXPECT_TRUE(m.Customable);
    EXPECT_EQ(text->fontName, "HYNanGongJ");
    EXPECT_EQ(text->textLabel->fontName(), "HYNanGongJ");
    // The refit has to happen after the font change: `measured` now uses the new font, and a frame
    // still sized for the old one would differ.
    EXPECT_NEAR(sticker->bounds().size.height, measured("春风").height * 1.1, 1e-6);
    ASSERT_TRUE(m.countImagePath);

    // Two colours: the last one draws the picture.
    showStylePage(2);
    ASSERT_TRUE(host->tap(swatch(panel->colorsCollectionView, 4)));
    showStylePage(3);
    ASSERT_TRUE(host->tap(swatch(panel->colorsCollectionView2, 0)));
    EXPECT_EQ(m.Color, "#29b76d");
    EXPECT_EQ(text->textColor, "#29b76d");
    CGImageRef png = pngAt(m.countImagePath);
    ASSERT_TRUE(png);
    bool green = false;
    // Looks for one opaque pixel in exactly the second colour and stops at the first hit. Edge
    // pixels are blended and wouldn't match, so a hit means the glyphs were really drawn in it.
    for (size_t y = 0; y < CGImageGetHeight(png) && !green; ++y)
        for (size_t x = 0; x < CGImageGetWidth(png) && !green; ++x)
            green = png->pixelAt(int(x), int(y)) == 0xff29b76du;
    EXPECT_TRUE(green);
    CGImageRelease(png);

    // "竖向": columns, width and height swapped about the centre, the page built again.
    const double X = m.X, Y = m.Y, W = m.W, H = m.H;
    showStylePage(1);
    ASSERT_TRUE(host->tap(panel->verticalBtn));
    EXPECT_EQ(editor->calls.back(), "reload:0,0");
    // The direction switch replaces the element, so it is fetched anew. The ASSERT_NE below makes
    // sure that this is really another object and that the following checks don't look at the old
    // one.
    auto vertical = element<RZEditTextView>(0);
    ASSERT_TRUE(vertical);
    ASSERT_NE(vertical, text);
    EXPECT_TRUE(vertical->isVertical);
    ASSERT_TRUE(vertical->textLabels);
    // Vertical text is drawn by `textLabels`, one label per column, and the single `textLabel`
    // stays null. Code that handles both directions has to check `isVertical` first.
    EXPECT_FALSE(vertical->textLabel);
    const auto& v = *vertical->media();
    EXPECT_EQ(v.FontDirection, 2);
    // The box turns about its centre. For X 40, Y 60, W 240, H 50 the centre is (160, 85), so the
    // result would be W 50, H 240, X 135, Y -35; a negative position is a valid outcome.
    EXPECT_NEAR(v.W, H, 1e-9);
    EXPECT_NEAR(v.H, W, 1e-9);
    EXPECT_NEAR(v.X + v.W / 2, X + W / 2, 1e-9);
    EXPECT_NEAR(v.Y + v.H / 2, Y + H / 2, 1e-9);
    EXPECT_EQ(v.FontFamily, "HYNanGongJ");
    EXPECT_EQ(vertical->fontName, "HYNanGongJ") << "a chosen font outlives the rebuild";
    // "春风" contains no newline and so makes a single column.
    EXPECT_EQ(vertical->textLabels->lables().size(), 1u);

    // "竖向" again does nothing, not even a reload; then "居中" on the new element.
    host->longPress(host->screenPointOf(vertical), 0.5);
    // The same panel serves the old and the new element. If it kept the old delegate, its buttons
    // would act on an element that is no longer on the page.
    EXPECT_EQ(panel->delegate(), std::static_pointer_cast<RZTextSettingViewDelegate>(vertical));
    window->layoutIfNeeded();
    showStylePage(1);
    // Counts all calls to the editor, so an unchanged number rules out a reload as well as any
    // other report.
    const size_t reloads = editor->calls.size();
    ASSERT_TRUE(host->tap(panel->verticalBtn));
    EXPECT_EQ(editor->calls.size(), reloads);
    ASSERT_TRUE(host->tap(panel->textCenterBtn));
    EXPECT_EQ(editor->calls.back(), "reload:0,0");
    auto centred = element<RZEditTextView>(0);
    ASSERT_TRUE(centred);
    // Alignment and direction are separate values: centring must leave the text vertical.
    EXPECT_EQ(centred->media()->TextAlignment, 1);
    EXPECT_EQ(centred->media()->FontDirection, 2);

    auto stored = RZSqliteTool::searchPublishWithID(editor->work->ID);
    ASSERT_TRUE(stored);
    const auto& s = *stored->Pages[0]->Medias[0];
    EXPECT_EQ(s.FontFamily, "HYNanGongJ");
    EXPECT_EQ(s.Color, "#29b76d");
    EXPECT_EQ(s.FontDirection, 2);
    EXPECT_EQ(s.TextAlignment, 1);
    syncPage();
    expectStoreAndServiceAgree();
}

TEST_F(StyledTextTest, AResizeHandleDragScalesTheTextAndTheCloseStoresIt)
{
    openText();
    startEditing();
    auto handle = sticker->resizingControl();
    // The handle is a sibling of the frame and not its child, so it doesn't follow by itself. The
    // frame has to move it with each resize, as checked at the end of the drag.
    ASSERT_EQ(handle->superview(), canvas()->contentView);
    EXPECT_FALSE(handle->isHidden());
    const CGRect before = sticker->bounds();
    const CGPoint centre = host->screenPointOf(sticker);
    const CGPoint from = host->screenPointOf(handle);
    // Straight out along the corner's diagonal: uniform scale, no turn.
    const CGPoint to = CGPointMake(centre.x + (from.x - centre.x) * 1.6, centre.y + (from.y - centre.y) * 1.6);
    // Twelve steps over 0.4 seconds give the recogniser a sequence of moves instead of one jump,
    // so the scale is built up over several changes.
    host->pan(from, to, 0.4, 12);
    const CGRect after = sticker->bounds();
    // Only a lower bound, well under the 1.6 of the finger's path, because this drag runs through
    // the real gesture. Exact scales are checked in the finger path table, which calls the resize
    // steps directly.
    EXPECT_GT(after.size.width, before.size.width * 1.3);
    EXPECT_NEAR(after.size.width / after.size.height, before.size.width / before.size.height, 1e-6);
    EXPECT_FLOAT_EQ(float(sticker->realAngle()), -0.00001f);
    EXPECT_NEAR(text->textLabel->frame().size.width, sticker->bounds().size.width, 1e-9) << "the text fills the frame";
    EXPECT_NEAR(text->textLabel->frame().size.height, sticker->bounds().size.height, 1e-9);
    // The handle followed the corner.
    const CGPoint corner = sticker->convertPointToView(CGPointMake(CGRectGetMaxX(sticker->borderView->frame()), CGRectGetMaxY(sticker->borderView->frame())),
        canvas()->contentView);
    // The expected point is the border view's bottom-right corner, converted from the frame's
    // coordinates to the content view's, where the handle's centre is measured.
    EXPECT_NEAR(handle->center().x, corner.x, 1e-6);
    EXPECT_NEAR(handle->center().y, corner.y, 1e-6);

    canvas()->superClick();
    const auto& m = *text->media();
    EXPECT_FLOAT_EQ(float(m.R), -0.00001f) << "a snapped level is stored as -0.00001";
    // UIKit's `frame` is only meaningful with an identity transform; for a turned view it doesn't
    // give the view's own size. The rotation is therefore taken off for the comparison and put
    // back from the stored R before the sync.
    sticker->setTransform(CGAffineTransformIdentity);
    EXPECT_NEAR(m.W, sticker->frame().size.width / text->prectentW, 1e-9);
    EXPECT_NEAR(m.H, sticker->frame().size.height / text->prectent, 1e-9);
    EXPECT_NEAR(m.X, sticker->frame().origin.x / text->prectent, 1e-9);
    sticker->setTransform(CGAffineTransformMakeRotation(m.R));
    EXPECT_EQ(m.Type, 2);
    syncPage();
    expectStoreAndServiceAgree();
}

TEST_F(StyledTextTest, DeleteAsksAndOnlyYesDeletes)
{
    openText();
    syncPage(); // stored on the service, so the deletion has an ID to name
    // The ID must be read before the deletion, since the media is gone from the page afterwards.
    // Zero would mean that the service had never stored it, and there would be nothing to name.
    const int64_t id = text->media()->ID;
    ASSERT_NE(id, 0);
    startEditing();
    ASSERT_TRUE(host->tap(sticker->deleteControl()));
    auto alert = AlertDriver::frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "确认删除文字?");
    ASSERT_TRUE(AlertDriver::tapAlertButton(*host, "取消"));
    EXPECT_EQ(editor->work->Pages[0]->Medias.size(), 1u);
    // Cancelling leaves the edit open, so the delete control is still there for a second tap
    // without starting again.
    ASSERT_TRUE(host->tap(sticker->deleteControl()));
    ASSERT_TRUE(AlertDriver::tapAlertButton(*host, "确定"));
    EXPECT_EQ(editor->calls.back(), "delete:0,0");
    EXPECT_TRUE(editor->work->Pages[0]->Medias.empty());
    ASSERT_TRUE(editor->work->Pages[0]->deletaMediaIds);
    // Removing the media from the page isn't enough for the service to learn of it. The ID is kept
    // in this list, and the agreement after the sync shows that the deletion arrived.
    EXPECT_EQ(*editor->work->Pages[0]->deletaMediaIds, std::vector<int64_t> { id });
    ASSERT_TRUE(canvas());
    EXPECT_TRUE(canvas()->editViews.empty());
    syncPage();
    expectStoreAndServiceAgree();
}

TEST_F(StyledTextTest, ThePageClosesOnlyTheOpenTextsAndFlashesEveryFrame)
{
    // Categories 7 and 58 both make styled texts. Having two on one page shows whether closing
    // commits just the open one or every text it finds.
    storeLayout(4, Json::parse(R"([{"Category":7,"X":20,"Y":40,"W":200,"H":40,"Size":24,"Type":1},
        {"Category":58,"X":20,"Y":200,"W":200,"H":40,"Size":24,"Type":1}])"));
    openWork(Json::parse(R"({"ID":0,"LayoutID":4,"Medias":[{"ID":0,"Category":7,"Type":1,"Text":"上"},{"ID":0,"Category":58,"Type":1,"Text":"下"}]})"));
    auto upper = element<RZEditTextView>(0), lower = element<RZEditTextView>(1);
    ASSERT_TRUE(upper && lower);
    ASSERT_EQ(canvas()->mvViews.size(), 2u);
    ASSERT_TRUE(host->tap(lower));
    // Taken after the tap on the lower text, so the single save expected below belongs to
    // superClick alone.
    const int saves = editor->saves;
    canvas()->superClick();
    EXPECT_EQ(editor->saves, saves + 1) << "one commit: the open text's";
    EXPECT_EQ(lower->media()->Type, 2);
    EXPECT_EQ(upper->media()->Type, 1);
    EXPECT_EQ(editor->calls.back(), "select:0");
    // superClick from the editor leaves the overlay and the carousel lock to the overlay's tap.
    EXPECT_TRUE(lower->hasTipView());
    EXPECT_FALSE(editor->carousel->scrollEnabled());

    // The flash: up over 0.4 s, then back down.
    canvas()->setShowTipColor(true);
    host->advance(0.2);
    // Only half of the rise has passed, yet alpha already reads 1: UIKit sets a property to its
    // end value when the animation starts and animates just what is drawn.
    EXPECT_NEAR(upper->userResizableView->colorView()->alpha(), 1, 1e-6);
    EXPECT_NEAR(lower->userResizableView->colorView()->alpha(), 1, 1e-6);
    // Together with the first 0.2 seconds this makes one second, longer than the 0.4 up and 0.4
    // back down.
    host->advance(0.8);
    EXPECT_NEAR(upper->userResizableView->colorView()->alpha(), 0, 1e-6);
    canvas()->setShowTipColor(true);
    canvas()->setShowTipColor(false);
    // The clock hasn't moved since the flash was started again, so turning it off has to reset
    // alpha at once and not through another animation.
    EXPECT_EQ(lower->userResizableView->colorView()->alpha(), 0);
}

// --- Faults ---------------------------------------------------------------------------------------

TEST_F(StyledTextTest, APictureThatCannotBeWrittenLeavesNoPathToUpload)
{
    openText();
    const std::string folder = Sandbox::cachesDirectory() + "/" + std::to_string(editor->work->ID);
    std::filesystem::remove_all(folder);
    // A plain file now has the name the picture's folder needs, so the folder can't be created and
    // the write must fail.
    ASSERT_TRUE(NSData::writeToFile(std::string("not a folder"), folder, true));
    EXPECT_FALSE(text->getTexttoImage());
    // The first layout had set a path. It must be cleared on failure, because it names a picture
    // that was deleted together with the folder.
    EXPECT_FALSE(text->media()->countImagePath);
    // Closing commits all the same, and the sync then uploads nothing missing.
    canvas()->superClick(); // nothing is open: no commit
    startEditing();
    canvas()->superClick();
    EXPECT_EQ(text->media()->Type, 2);
    EXPECT_FALSE(text->media()->countImagePath);
    // With the plain file out of the way the next call has to create the folder again by itself,
    // since nothing in the test does so.
    std::filesystem::remove(folder);
    EXPECT_TRUE(text->getTexttoImage());
    ASSERT_TRUE(text->media()->countImagePath);
    EXPECT_TRUE(std::filesystem::exists(*text->media()->countImagePath));
}

TEST_F(StyledTextTest, RenderingAgainReplacesThePictureUnderTheSameName)
{
    openText();
    const std::string first = *text->media()->countImagePath;
    const auto before = NSData::dataWithContentsOfFile(first);
    // Calls the delegate method directly with a panel made just for this call. The panel is only
    // the sender here; the colour comes in as the second argument.
    text->textSettingViewDidSelectedColorWhitColorString(*RZTextSettingView::initWithFrame(CGRectMake(0, 0, kW, 100)), "#000000");
    ASSERT_TRUE(text->media()->countImagePath);
    EXPECT_EQ(*text->media()->countImagePath, first);
    // The bytes are compared because the path can't show a change: the name stays the same and
    // only the content is replaced.
    EXPECT_NE(NSData::dataWithContentsOfFile(first), before);

    // The font already in use changes nothing but draws the picture again.
    std::filesystem::remove(first);
    // The file has been removed first, so its return proves that the picture was drawn again.
    // Customable must not change, or picking the present font would turn off the style's font rule
    // for this text.
    const bool customable = text->media()->Customable;
    text->textSettingViewDidSelectedFontWhitFontName(*RZTextSettingView::initWithFrame(CGRectMake(0, 0, kW, 100)), text->fontName);
    EXPECT_EQ(text->media()->Customable, customable);
    EXPECT_TRUE(std::filesystem::exists(first));
}

// --- Tables ---------------------------------------------------------------------------------------

TEST_F(StyledTextTest, TheRefitFollowsTheTextAndTheAlignment)
{
    openText();
    struct Case {
        const char* text;
        int64_t alignment;
    };
    for (const Case& c : { Case { "一", 0 }, Case { "更长的一行文字", 0 }, Case { "居中的一行", 1 }, Case { "右边", 2 }, Case { "两行\n文字", 0 } }) {
        // refit reads the alignment from the media, so it is set before the call. The cases run on
        // one element, and each starts from the frame that the previous one left.
        text->media()->TextAlignment = c.alignment;
        sticker->setTransform(CGAffineTransformIdentity);
        const CGRect before = sticker->frame();
        text->refit(c.text);
        const CGSize size = measured(c.text);
        const CGRect after = sticker->frame();
        EXPECT_NEAR(after.size.width, size.width, 1e-6) << c.text;
        EXPECT_NEAR(after.size.height, size.height * 1.1, 1e-6) << c.text;
        // Alignment 1 keeps the centre, while 0 and 2 keep the top-left corner. Take a frame at
        // (40, 60) of 100 by 50 and a text measuring 60 by 40: the new size is 60 by 44, the
        // origin stays (40, 60) for 0 and 2, and becomes (60, 63) for 1, around the centre (90,
        // 85).
        if (c.alignment == 1) {
            EXPECT_NEAR(CGRectGetMidX(after), CGRectGetMidX(before), 1e-6) << c.text;
            EXPECT_NEAR(CGRectGetMidY(after), CGRectGetMidY(before), 1e-6) << c.text;
        } else {
            EXPECT_NEAR(after.origin.x, before.origin.x, 1e-6) << c.text;
            EXPECT_NEAR(after.origin.y, before.origin.y, 1e-6) << c.text;
        }
        EXPECT_EQ(text->frame(), after);
        EXPECT_EQ(text->textLabel->selfText(), std::optional<std::string>(c.text));
    }
}

TEST_F(StyledTextTest, AVerticalRefitIsLinesWideAndTheLongestLineTall)
{
    openText(R"({"ID":0,"LayoutID":3,"Medias":[{"ID":0,"Category":7,"Type":1,"Text":"一二\n三四五","FontDirection":2,"X":40,"Y":60,"W":120,"H":200,
        "Size":30,"Color":"#d82c33","LineHeight":4}]})");
    ASSERT_TRUE(text->isVertical);
    ASSERT_TRUE(text->textLabels);
    // Three lines make three columns. The second is the longest, and its space tests that blanks
    // take up no room in a column.
    const std::string t = "春 眠\n不觉晓 啊\n处处";
    text->refit(t);
    const auto& labels = *text->textLabels;
    // One character's cell is as high as a single measured line, and the same length is used as
    // the column's width. All sizes below are multiples of it.
    const double h = RZEditLabelMeasure("不觉晓 啊", labels.Attributed()).height;
    const CGRect f = sticker->frame();
    // Three columns have two gaps between them. With h = 36 and LineHeight = 4 the frame would be
    // 36 * 3 + 4 * 2 = 116 wide and 36 * 4 = 144 tall.
    EXPECT_NEAR(f.size.width, h * 3 + double(labels.LineHeight) * 2, 1e-6);
    EXPECT_NEAR(f.size.height, h * 4, 1e-6) << "five characters less the space... four here";
    EXPECT_EQ(labels.lables().size(), 3u);
}

TEST_F(StyledTextTest, TheFontComesFromTheMediaOrTheStylesRule)
{
    openText();
    auto topic = std::make_shared<RZTopic>();
    // The three shapes a rule entry can take here: a font name that applies directly, an object
    // that names fonts by text type, and a number, which is neither and must be ignored.
    topic->Rule = Json::parse(R"({"FontFamilyRules":{"Title":"HYPPTiJ","Body":{"正文":"FZJDJW"},"Odd":7}})");
    struct Case {
        std::optional<std::string> fontType;
        bool customable;
        std::optional<std::string> textType;
        std::string expected;
    };
    // A font chosen by the user wins over the rule. An entry that is missing or of the wrong kind
    // falls back to the media's font, but an object without the given text type yields an empty
    // name. The last two cases also show that this empty name doesn't stick.
    const std::vector<Case> cases = {
        { std::nullopt, false, std::nullopt, "FZLanTingHei-L-GBK" }, // the media's own
        { "Title", true, std::nullopt, "FZLanTingHei-L-GBK" },       // chosen by the user
        { "Title", false, std::nullopt, "HYPPTiJ" },
        { "Body", false, std::string("正文"), "FZJDJW" },
        { "Body", false, std::string("标题"), "" },                   // the rule names no font for it
        { "Odd", false, std::nullopt, "FZLanTingHei-L-GBK" },
        { "Missing", false, std::nullopt, "FZLanTingHei-L-GBK" },
    };
    text->theme = topic;
    for (const auto& c : cases) {
        text->fontType = c.fontType;
        text->media()->Customable = c.customable;
        text->media()->TextType = c.textType;
        // The result is left in `fontName`. Since all cases share one element, the call must
        // overwrite the name each time.
        text->getFontName();
        EXPECT_EQ(text->fontName, c.expected) << c.fontType.value_or("-") << " " << c.textType.value_or("-");
    }
}

TEST_F(StyledTextTest, DirectionAndAlignmentButtons)
{
    openText();
    auto panel = RZTextSettingView::initWithFrame(CGRectMake(0, 0, kW, 100));
    struct Case {
        int64_t direction;
        int64_t tag;
        int64_t direction2;
        int64_t alignment;
        bool swapped, reload;
    };
    // Each row gives the direction before, the button's tag, the direction and alignment after,
    // and whether the box is swapped and the page reloaded. Tags 1 and 2 do nothing when the text
    // already has that direction; tags from 3 on reload in every row here, even when no value
    // changes, as for 9.
    const std::vector<Case> cases = {
        { 0, 1, 0, 0, false, false },   // "横向" on horizontal text: nothing
        { 2, 2, 2, 0, false, false },   // "竖向" on vertical text: nothing
        { 2, 1, 1236, 0, true, true },  // back to horizontal is stored as 1236
        { 1, 2, 2, 0, true, true },
        { 0, 3, 0, 0, false, true },
        { 0, 4, 0, 1, false, true },
        { 0, 5, 0, 2, false, true },
        { 0, 9, 0, 0, false, true },
    };
    for (const auto& c : cases) {
        auto& m = *text->media();
        m.FontDirection = c.direction;
        m.TextAlignment = 0;
        // The centre of this box is (60, 40). Swapped about it, the size becomes 40 by 100 and the
        // origin (60 - 20, 40 - 50) = (40, -10), the values expected below.
        m.X = 10, m.Y = 20, m.W = 100, m.H = 40;
        const size_t calls = editor->calls.size();
        text->textSettingViewSettingTextWith(*panel, c.tag);
        EXPECT_EQ(m.FontDirection, c.direction2) << c.tag;
        EXPECT_EQ(m.TextAlignment, c.alignment) << c.tag;
        if (c.swapped) {
            EXPECT_EQ(m.W, 40) << c.tag;
            EXPECT_EQ(m.H, 100) << c.tag;
            EXPECT_EQ(m.X, 40) << c.tag;
            EXPECT_EQ(m.Y, -10) << c.tag;
        } else {
            EXPECT_EQ(m.W, 100) << c.tag;
        }
        EXPECT_EQ(editor->calls.size(), calls + (c.reload ? 1 : 0)) << c.tag;
        // A case may have rebuilt the page. The short wait and the new lookup make sure that the
        // next case works on the element now shown and not on a replaced one.
        host->advance(0.05);
        text = element<RZEditTextView>(0);
        sticker = text->userResizableView;
    }
}

TEST_F(StyledTextTest, FingerPathsOfTheResizeHandleGiveBoundsAndAngle)
{
    openText();
    sticker->setTransform(CGAffineTransformIdentity);
    const CGRect b = sticker->bounds();
    const CGPoint c = sticker->center();
    const CGPoint corner = CGPointMake(c.x + b.size.width / 2, c.y + b.size.height / 2);
    // The smaller side may not go below 10 points, and both sides share one scale. A frame of 60
    // by 40 would stop at 10 / 40 = 0.25 and so at 15 by 10.
    const double shortSide = std::min(b.size.width, b.size.height);
    // The corner's own direction seen from the centre. The finger starts there, so a turn is the
    // difference between its later direction and this angle.
    const double deltaAngle = std::atan2(b.size.height / 2, b.size.width / 2);
    struct Case {
        const char* name;
        double scale;  // of the corner's distance from the centre
        double turn;   // radians, about the centre
        double expectedScale;
        double expectedAngle;
    };
    // The expected angles are worked out in float and then widened. Written out, the difference is
    // just the turn: about +1.5708 for the quarter turn and -0.7 for the last case. The small turn
    // of 0.04 radians is pulled back to level, which is -0.00001 and not 0.
    const std::vector<Case> cases = {
        { "out along the diagonal", 2, 0, 2, double(-0.00001f) },
        { "in along the diagonal", 0.5, 0, 0.5, double(-0.00001f) },
        { "towards the centre stops at 10 points", 0.01, 0, 10 / shortSide, double(-0.00001f) },
        { "a small turn snaps to level", 1, 0.04, 1, double(-0.00001f) },
        { "a quarter turn follows the finger", 1, M_PI / 2, 1, double(-(float(deltaAngle) - float(deltaAngle + M_PI / 2))) },
        { "half a turn, larger", 1.5, -0.7, 1.5, double(-(float(deltaAngle) - float(deltaAngle - 0.7))) },
    };
    for (const auto& k : cases) {
        // Each case starts from the original size, place and level angle; otherwise the scales and
        // turns of earlier cases would add up. The transform goes first, so that the frame is
        // level when bounds and centre are set.
        sticker->setTransform(CGAffineTransformIdentity);
        sticker->setBounds(b);
        sticker->setCenter(c);
        // Feeds the steps in directly, without a gesture, so the finger's positions are exact and
        // the results can be held to 1e-6.
        sticker->resizeStep(UIGestureRecognizerStateBegan, corner);
        const double a = deltaAngle + k.turn;
        const double d = std::hypot(corner.x - c.x, corner.y - c.y) * k.scale;
        sticker->resizeStep(UIGestureRecognizerStateChanged, CGPointMake(c.x + d * std::cos(a), c.y + d * std::sin(a)));
        // The end of the drag passes the point zero. The size and angle checked below must still
        // be those of the last change, so the final position may not be used for another resize.
        sticker->resizeStep(UIGestureRecognizerStateEnded, CGPointZero);
        EXPECT_NEAR(sticker->bounds().size.width, b.size.width * k.expectedScale, 1e-6) << k.name;
        EXPECT_NEAR(sticker->bounds().size.height, b.size.height * k.expectedScale, 1e-6) << k.name;
        EXPECT_NEAR(sticker->realAngle(), k.expectedAngle, 1e-6) << k.name;
        // The text inside follows: the label fills the frame and was laid out at the new size.
        EXPECT_NEAR(text->textLabel->frame().size.width, sticker->bounds().size.width, 1e-9) << k.name;
        EXPECT_NEAR(text->textLabel->frame().size.height, sticker->bounds().size.height, 1e-9) << k.name;
        EXPECT_EQ(text->textLabel->selfText(), text->media()->Text) << k.name;
        // The close turns it into media values.
        text->keepData();
        EXPECT_NEAR(text->media()->R, k.expectedAngle, 1e-6) << k.name;
        // The stored size is that of the level frame, even when the text is turned. A width taken
        // from the turned frame's bounding box would fail in the two cases with a real turn.
        EXPECT_NEAR(text->media()->W, b.size.width * k.expectedScale / text->prectentW, 1e-6) << k.name;
        EXPECT_NEAR(text->media()->H, b.size.height * k.expectedScale / text->prectent, 1e-6) << k.name;
    }
    // A drag begun on the centre gives no scale: the frame stays as it is.
    sticker->setTransform(CGAffineTransformIdentity);
    sticker->setBounds(b);
    sticker->resizeStep(UIGestureRecognizerStateBegan, c);
    // The drag began at distance zero from the centre, and a scale is the new distance over the
    // old one. The step has to leave the bounds alone, as dividing by zero would give an infinite
    // size that could end up in the media.
    sticker->resizeStep(UIGestureRecognizerStateChanged, corner);
    EXPECT_EQ(sticker->bounds(), b);
    EXPECT_TRUE(std::isfinite(text->media()->W));
}

// --- Pixels ---------------------------------------------------------------------------------------

TEST_F(StyledTextTest, TheBorderShowsInFrameRedWhileEditing)
{
    openText();
    // Rendered before the edit starts, as the comparison that shows the red comes from editing and
    // isn't part of the page.
    auto quiet = host->renderView(canvas()->contentView);
    startEditing();
    window->layoutIfNeeded();
    auto editing = host->renderView(canvas()->contentView);
    ASSERT_TRUE(quiet && editing);
    // The border view's frame is given in the sticker's coordinates, while the image shows the
    // content view, so it has to be converted before its edges can be looked up.
    const CGRect border = sticker->convertRectToView(sticker->borderView->frame(), canvas()->contentView);
    // Accepts each channel within 3 of (254, 36, 84), which leaves room for rounding when the line
    // is blended. Points are doubled because the image has two pixels per point.
    auto red = [](CGImageRef image, double x, double y) {
        const uint32_t p = image->pixelAt(int(x * 2), int(y * 2)) & 0xffffff;
        return std::abs(int(p >> 16) - 254) <= 3 && std::abs(int((p >> 8) & 0xff) - 36) <= 3 && std::abs(int(p & 0xff) - 84) <= 3;
    };
    int onBorder = 0, before = 0;
    // Leaves out 10 points at each end to stay clear of the corners, where the handles sit. A
    // sample counts only if the top and the bottom line are both red there, so one line alone
    // isn't enough.
    for (double x = border.origin.x + 10; x < CGRectGetMaxX(border) - 10; x += 2) {
        onBorder += red(editing, x, border.origin.y + 0.5) && red(editing, x, CGRectGetMaxY(border) - 0.5);
        before += red(quiet, x, border.origin.y + 0.5);
    }
    EXPECT_GT(onBorder, 10);
    EXPECT_EQ(before, 0);
    CGImageRelease(quiet);
    CGImageRelease(editing);
}

} // namespace
