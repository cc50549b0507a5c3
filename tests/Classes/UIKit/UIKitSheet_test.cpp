// The kit's screenshot sheet, rendered by the headless host: the navigation bars, the two action
// sheets, the loading badge, the buttons and a few filtered and clipped pictures. Every run keeps
// docs/ui-kit.png in step with it (written only when the picture changed).
#include "UIKitTestSupport.h"
#include "support/FolioTest.h"
#include "support/DocPicture.h"

#include <ChooseModel/View/RZChooseModelNavBar.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSData.h>
#include <Host/HeadlessHost.h>
#include <Main/Category/UIImage+Category.h>
#include <Main/Category/UIImage+Filters.h>
#include <Main/Category/UIView+Category.h>
#include <Main/View/RZActionSheet.h>
#include <Main/View/RZButton.h>
#include <Main/View/RZLineView.h>
#include <Main/View/RZLoadingView.h>
#include <Main/View/RZNavBar.h>
#include <Main/View/RZWhirlet.h>
#include <Relationship/View/RZGoodBtn.h>
#include <SDK/QQ/QQApiInterface.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

using namespace uikit_test;

namespace {

// A small landscape: sky gradient, a sun, hills.
std::shared_ptr<UIImage> samplePhoto()
{
    // The picture is computed pixel by pixel, so it needs no file and comes out the same in each
    // run.
    return makeImage(240, 160, [](size_t x, size_t y) {
        // fy goes from 0 to just under 1, so the sky runs from (70, 130, 230) at the top to (219,
        // 189, 150) in the last row.
        const double fy = double(y) / 160;
        uint32_t r = uint32_t(70 + 150 * fy), g = uint32_t(130 + 60 * fy), b = uint32_t(230 - 80 * fy);
        // The sun is a disc of radius 26 around (170, 55). Comparing squares avoids a root: (195,
        // 55) gives 625 < 676 and is inside, (196, 55) gives 676 and is not.
        const double sx = double(x) - 170, sy = double(y) - 55;
        if (sx * sx + sy * sy < 26 * 26) {
            r = 255;
            g = 205;
            b = 60;
        }
        // y grows downwards, so a larger y is below the ridge, which swings between 97 and 133.
        // The sun ends above 81, so the hills do not cut into it.
        const double hill = 115 + 18 * std::sin(double(x) / 26.0);
        if (double(y) > hill) {
            r = 60;
            g = uint32_t(140 + 40 * std::sin(double(x) / 9.0));
            b = 70;
        }
        return argb(255, r, g, b);
    });
}

// Lays the kit's views out on one tall sheet, renders it once and checks a few pixels before the
// picture is handed over for docs. Most views are built with their own size and then moved by the
// place helper, while y and ry hold the next free height in the left and right column.
class UIKitSheetTest : public FolioTest {};

TEST_F(UIKitSheetTest, RendersTheKitSheet)
{
    // Same size and scale as the screen is put back to after the 375-point sheet has been built.
    HeadlessHost host(HostOptions { CGSizeMake(320, 568), 2, false });
    QQApiInterface::reset();
    // Has to be set before the edit sheet is built further down, since its QQ buttons depend on
    // it. The state is static and is reset at the end.
    QQApiInterface::setInstalled(false); // shows the disabled QQ pair

    // A column is 340 wide, 320 for the views and 20 between them, so the sheet is 700 x 1010
    // points.
    const double W = 320, column = 340;
    auto sheet = UIView::create(CGRectMake(0, 0, 2 * column + 20, 1010));
    sheet->setBackgroundColor(UIColor::colorWithRed(236 / 255.0, 236 / 255.0, 236 / 255.0, 1));
    // Changes the origin and keeps the size, so a view must have its size before it is placed.
    // Later views lie over earlier ones.
    auto place = [&](const std::shared_ptr<UIView>& v, double x, double y) {
        CGRect f = v->frame();
        f.origin = CGPointMake(x, y);
        v->setFrame(f);
        sheet->addSubview(v);
    };

    // Left column: bars and buttons.
    double y = 10;
    sheet->addSubview(folio_test::sheetCaption("RZNavBar", CGRectMake(10, y, 300, 16)));
    auto bar = RZNavBar::create();
    bar->setTitle("我的作品");
    place(bar, 10, y + 18);
    y += 90;
    sheet->addSubview(folio_test::sheetCaption("RZChooseModelNavBar: back and 完成", CGRectMake(10, y, 300, 16)));
    auto choose = RZChooseModelNavBar::create();
    choose->setCouldBack(true);
    choose->setSelfTitle("背景音乐");
    choose->setCouldNext(true);
    // The bar is laid out by hand once its title and switches are set, so that the layout takes
    // them all into account.
    choose->layoutSubviews();
    place(choose, 10, y + 18);
    y += 90;
    sheet->addSubview(folio_test::sheetCaption("RZChooseModelNavBar: switch and custom next", CGRectMake(10, y, 300, 16)));
    auto switching = RZChooseModelNavBar::create();
    switching->setCouldBack(true);
    switching->setCouldSwitch(true);
    switching->changeCustomNextBtnTitle("", UIImage::imageNamed("down arrow"), nullptr);
    switching->layoutSubviews();
    place(switching, 10, y + 18);
    y += 90;

    sheet->addSubview(folio_test::sheetCaption("RZButton (haveLine), RZGoodBtn, RZLineView", CGRectMake(10, y, 300, 16)));
    y += 20;
    auto panel = UIView::create(CGRectMake(0, 0, W, 70));
    panel->setBackgroundColor(UIColor::whiteColor());
    const char* counts[] = { "12", "340", "5" };
    for (int i = 0; i < 3; ++i) {
        // The counters start at 10, 90 and 170 and end at 250, which leaves room for the like
        // button at 255.
        auto counter = RZButton::initWithFrame(CGRectMake(10 + 80.0 * i, 5, 80, 60));
        counter->setTitle(std::string(counts[i]), UIControlStateNormal);
        // RZButton puts a picture under its title, so the caption below the number is drawn into a
        // picture first.
        counter->setImage(UIImageCategory::imageFromText({ "作品" }, 11, UIColor::darkGrayColor(), nullptr, nullptr), UIControlStateNormal);
        // The divider sits on a button's right edge, so the last of the three goes without.
        counter->setHaveLine(i < 2);
        panel->addSubview(counter);
    }
    auto like = RZGoodBtn::initWithFrame(CGRectMake(255, 20, 60, 30));
    like->setImage(UIImage::imageNamed("likes_btn_nor"), UIControlStateNormal);
    like->titleLabel()->setFont(UIFont::fontWithName("FZLanTingHei-L-GBK", 10));
    like->setTitleColor(UIColor::grayColor(), UIControlStateNormal);
    // Setting the title also sets the button's width, so the title comes after the font that it is
    // measured with.
    like->setTitle(std::string("28"), UIControlStateNormal);
    panel->addSubview(like);
    place(panel, 10, y);
    y += 80;
    auto rules = RZLineView::initWithFrame(CGRectMake(0, 0, W, 100));
    rules->type = 2;
    rules->lineColor = UIColor::lightGrayColor();
    rules->setBackgroundColor(UIColor::whiteColor());
    place(rules, 10, y);
    auto dashed = RZLineView::initWithFrame(CGRectMake(0, 0, 80, 60));
    dashed->lineColor = UIColor::colorWithRed(250 / 255.0, 97 / 255.0, 67 / 255.0, 1);
    // The dashed frame lies over the rules view, and its clear background lets the rules show
    // through.
    dashed->setBackgroundColor(UIColor::clearColor());
    place(dashed, 230, y + 20);
    y += 110;

    sheet->addSubview(folio_test::sheetCaption("RZLoadingView, RZWhirlet", CGRectMake(10, y, 300, 16)));
    auto loadingHost = UIView::create(CGRectMake(0, 0, W, 60));
    loadingHost->setBackgroundColor(UIColor::whiteColor());
    place(loadingHost, 10, y + 18);
    auto loading = RZLoadingView::showFormView(loadingHost);
    // The new frame ends at 10 + 41 = 51 and so fits the 60-point strip.
    loading->setFrame(CGRectMake(60, 10, 55, 41));
    auto whirlet = RZWhirlet::initWithFrame(CGRectMake(200, 17, 25, 25));
    loadingHost->addSubview(whirlet);
    // A stopped whirlet is hidden, so it has to turn to appear in the picture.
    whirlet->startAnimating();
    y += 90;

    // Clipped pictures: the five shapes.
    sheet->addSubview(folio_test::sheetCaption("shapeWith: circle, hexagon, triangle, star, lines.data", CGRectMake(10, y, 330, 16)));
    y += 20;
    auto photo = samplePhoto();
    // Shapes are numbered from 1, hence the shape - 1 in the position. The last one starts at 10 +
    // 256 = 266 and ends at 326, still inside the column.
    for (int shape = 1; shape <= 5; ++shape) {
        auto clipped = UIViewCategory::shapeWith(*sheet, UIImageCategory::scaledToSize(*photo, CGSizeMake(60, 60)), shape);
        auto view = UIImageView::createWithImage(clipped);
        place(view, 10 + 64.0 * (shape - 1), y);
    }
    y += 70;
    sheet->addSubview(folio_test::sheetCaption("fixOrientation: right-tagged photo, upright", CGRectMake(10, y, 330, 16)));
    // The tag changes no pixels: they stay 240 x 160, but the picture counts as 160 x 240. That is
    // 2 to 3, hence the 60 x 90 target after the turn.
    auto tagged = UIImage::imageWithCGImage(photo->CGImage(), 1, UIImageOrientationRight);
    auto upright = UIImageView::createWithImage(UIImageCategory::scaledToSize(*UIImageCategory::fixOrientation(tagged), CGSizeMake(60, 90)));
    place(upright, 10, y + 18);
    auto blurred = UIImageCategory::applyBlurWithCrop(*photo, CGRectMake(0, 0, 240, 160), CGSizeMake(240, 160), 6,
        UIColor::colorWithRed(0, 0, 0, 0.5), double(1.8f), nullptr);
    // If no blurred picture comes back, it is left out with its caption; y moves on by the same
    // amount, so nothing below shifts.
    if (blurred) {
        auto view = UIImageView::create(CGRectMake(0, 0, 135, 90));
        view->setImage(blurred);
        place(view, 80, y + 18);
        sheet->addSubview(folio_test::sheetCaption("blur (light preset)", CGRectMake(220, y + 50, 110, 16)));
    }
    y += 120;

    // Filtered pictures.
    sheet->addSubview(folio_test::sheetCaption("filters: Original, CIPhotoEffectMono, addCIColorControls,", CGRectMake(10, y, 330, 16)));
    sheet->addSubview(folio_test::sheetCaption("addCIVignetteCivBrace, addCIColorMonochrome,", CGRectMake(10, y + 16, 330, 16)));
    sheet->addSubview(folio_test::sheetCaption("addCITemperatureAndTint", CGRectMake(10, y + 32, 330, 16)));
    y += 52;
    const char* filters[] = { "Original", "CIPhotoEffectMono", "addCIColorControls", "addCIVignetteCivBrace", "addCIColorMonochrome", "addCITemperatureAndTint" };
    // 96 x 64 keeps the photo's proportions of 3 to 2, and scaling once saves filtering the large
    // picture six times.
    auto small = UIImageCategory::scaledToSize(*photo, CGSizeMake(96, 64));
    for (int i = 0; i < 6; ++i) {
        auto filtered = UIImageFilters::filteredImage(small, filters[i], small);
        auto view = UIImageView::create(CGRectMake(0, 0, 96, 64));
        view->setImage(filtered);
        view->setBackgroundColor(UIColor::whiteColor());
        // Three to a row, by remainder and whole-number division: for i = 4 that is column 1, row
        // 1, so x = 114 and 72 below the first row.
        place(view, 10 + 104.0 * (i % 3), y + 72.0 * (i / 3));
    }

    // Right column: the two action sheets as they stand once shown.
    double ry = 10;
    sheet->addSubview(folio_test::sheetCaption("editActionSheet (QQ not installed)", CGRectMake(column + 10, ry, 300, 16)));
    auto edit = RZActionSheet::editActionSheet();
    place(edit, column + 10, ry + 18);
    // 18 of the 40 points are the caption's share above the sheet; the other 22 are the gap below
    // it.
    ry += edit->frame().size.height + 40;
    sheet->addSubview(folio_test::sheetCaption("previewActionSheet", CGRectMake(column + 10, ry, 300, 16)));
    auto preview = RZActionSheet::previewActionSheet();
    place(preview, column + 10, ry + 18);
    ry += preview->frame().size.height + 40;
    // The same sheet on a 375-point screen, for the wider grid.
    sheet->addSubview(folio_test::sheetCaption("previewActionSheet at 375 points", CGRectMake(column + 10, ry, 300, 16)));
    // The screen is widened just while this sheet is built, because the sheet takes its measures
    // from the screen, and is put back straight away.
    UIScreen::configure(CGSizeMake(375, 667), 2);
    auto wide = RZActionSheet::previewActionSheet();
    UIScreen::configure(CGSizeMake(320, 568), 2);
    // The sheet is shrunk by 320 / 375, about 0.85, to fit the column, so its height is reduced by
    // the same factor.
    auto frameView = UIView::create(CGRectMake(0, 0, 320, wide->frame().size.height * 320 / 375));
    frameView->setClipsToBounds(true);
    wide->setTransform(CGAffineTransformMakeScale(320.0 / 375, 320.0 / 375));
    // A transform scales about the centre, and a frame is not a reliable way to move a transformed
    // view. So the sheet is placed by its centre inside a plain view, and that view is what gets
    // placed.
    wide->setCenter(CGPointMake(160, frameView->frame().size.height / 2));
    frameView->addSubview(wide);
    place(frameView, column + 10, ry + 18);

    sheet->layoutIfNeeded();
    // A fixed step of the host's clock, after layout and before the single rendering.
    host.advance(0.3);
    auto picture = host.renderView(sheet);
    ASSERT_TRUE(picture);
    // 700 points at scale 2 make 1400 pixels.
    EXPECT_EQ(CGImageGetWidth(picture), size_t(sheet->frame().size.width * 2));

    // The bars' titles and the sheets' icons are really drawn: spot checks on the picture.
    auto at = [&](double x, double yy) { return picture->pixelAt(size_t(x * 2), size_t(yy * 2)); };
    // The first bar was placed at (10, 28), so this point lies just inside it, while (5, 5) is
    // bare margin.
    EXPECT_NE(at(10 + 2, 28 + 10), at(5, 5)); // the bar background differs from the sheet grey
    const CGRect wechat = edit->buttons[0]->frame();
    // The button's frame is relative to the edit sheet, so the sheet's own origin, (column + 10,
    // 28), is added. The sample is taken at the middle of the button's width, 8 points below its
    // top.
    const uint32_t icon = at(column + 10 + wechat.origin.x + wechat.size.width / 2, 28 + wechat.origin.y + 8);
    // In a grey or white pixel the channels are about equal, so a lead of 60 shows that a coloured
    // icon was drawn.
    EXPECT_GT(greenOf(icon), redOf(icon) + 60); // the WeChat icon is green

    // The sheet in docs/ follows the code: rewritten (atomically) whenever the drawing changed.
    folio_test::keepDocPictureInStep(picture, "ui-kit.png");
    QQApiInterface::reset();
}

} // namespace
