// The sheet of the editor's small tool views in docs/editor-tools.png, rendered by the headless
// host: the tool bar with its hint, the add menu switched on and off, the layout strip's header,
// the section strip, a layout cell showing its placeholder and the editor navigation bar. Every
// run compares the sheet with the picture in docs/ and rewrites it when the pixels differ.
#include "EditPanelsTestSupport.h"
#include "support/DocPicture.h"

#include <Edit/View/Panels/RZCollectionReusableHeaderView.h>
#include <Edit/View/Panels/RZEditAddView.h>
#include <Edit/View/Panels/RZEditModelcell.h>
#include <Edit/View/Panels/RZEditNavBar.h>
#include <Edit/View/Panels/RZEditTabarView.h>
#include <Edit/View/Panels/RZTipChooseView.h>
#include <Foundation/NSBundle.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>

using namespace edit_panels_test;

namespace {

class EditorToolsSheetTest : public PanelTest {};

TEST_F(EditorToolsSheetTest, RendersTheEditorToolsSheet)
{
    startHost(320);
    const double column = 360;
    auto sheet = UIView::create(CGRectMake(0, 0, column + 200, 480));
    sheet->setBackgroundColor(UIColor::colorWithRed(236 / 255.0, 236 / 255.0, 236 / 255.0, 1));

    double y = 10;
    sheet->addSubview(folio_test::sheetCaption("RZEditTabarView", CGRectMake(10, y, 300, 16)));
    auto barBack = UIView::create(CGRectMake(10, y + 56, 320, 65));
    barBack->setBackgroundColor(UIColor::whiteColor());
    sheet->addSubview(barBack);
    auto bar = RZEditTabarView::init();
    bar->setFrame(CGRectMake(0, 0, 320, 65));
    barBack->addSubview(bar);
    y += 131;

    sheet->addSubview(folio_test::sheetCaption("RZEditAddView", CGRectMake(10, y, 300, 16)));
    auto menu = RZEditAddView::initWithFrame(CGRectMake(10, y + 20, 320, 100));
    sheet->addSubview(menu);
    auto menuOff = RZEditAddView::initWithFrame(CGRectMake(10, y + 126, 320, 100));
    menuOff->setAllowAddText(false);
    sheet->addSubview(menuOff);
    y += 236;

    sheet->addSubview(folio_test::sheetCaption("RZEditNavBar", CGRectMake(10, y, 300, 16)));
    auto nav = RZEditNavBar::init();
    nav->setTitle("选择按钮图片");
    nav->setTitleWidth(180);
    nav->setFrame(CGRectMake(10, y + 20, 320, 64));
    sheet->addSubview(nav);

    sheet->addSubview(folio_test::sheetCaption("Header", CGRectMake(column, 10, 60, 16)));
    sheet->addSubview(folio_test::sheetCaption("Strip", CGRectMake(column + 62, 10, 40, 16)));
    sheet->addSubview(folio_test::sheetCaption("RZEditModelcell", CGRectMake(column + 105, 10, 95, 16)));
    auto header = RZCollectionReusableHeaderView::create(CGRectZero);
    header->setFrame(CGRectMake(column, 30, 52, 121));
    sheet->addSubview(header);
    auto strip = RZTipChooseView::initWithFrame(CGRectMake(column + 70, 30, 20, 271));
    sheet->addSubview(strip);
    auto cell = RZEditModelcell::create(CGRectMake(column + 105, 30, 80, 142));
    cell->setImageurl(std::nullopt);
    sheet->addSubview(cell);

    window->addSubview(sheet);
    window->layoutIfNeeded();
    host->advance(0.6); // the hint has faded in
    auto picture = host->renderView(sheet);
    ASSERT_TRUE(picture);
    auto at = [&](double x, double yy) { return rgbOf(picture->pixelAt(size_t(x * 2), size_t(yy * 2))); };
    EXPECT_LE(colourDistance(at(10 + 4.5 * 64 - 30, 10 + 56 - 22.5 + 6), 0xfa6143), 8); // the hint
    EXPECT_EQ(at(column + 2, 30 + 16), 0xff0000u);                                      // the red tab
    EXPECT_EQ(at(10 + 4, 141 + 20 + 40), 0xf6f5fau);                                    // the menu

    folio_test::keepDocPictureInStep(picture, "editor-tools.png");
    host->advance(7); // lets the hint finish
}

} // namespace
