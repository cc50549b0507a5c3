// The editor's tool bar (preview button, the bouncing hint above its last slot), the add menu
// ("文字" / "新页", the text button switched off) and the layout-switch strip's header tab.
#include "EditPanelsTestSupport.h"

#include <Edit/View/Panels/RZCollectionReusableHeaderView.h>
#include <Edit/View/Panels/RZEditAddView.h>
#include <Edit/View/Panels/RZEditTabarView.h>
#include <Foundation/NSUserDefaults.h>
#include <UIKit/UIButton.h>
#include <UIKit/UICollectionView.h>
#include <UIKit/UICollectionViewFlowLayout.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>

using namespace edit_panels_test;

namespace {

// Serves the tool bar, the add menu and the strip's header. Each test builds its own view in the
// window, so the fixture sets up nothing but the host.
class ToolBarTest : public PanelTest, public ::testing::WithParamInterface<double> {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        startHost(GetParam());
    }
    void TearDown() override
    {
        host->advance(7); // lets a running hint finish its bounces (they hold the hint until then)
        PanelTest::TearDown();
    }
    // The editor's way of making its bar.
    std::shared_ptr<RZEditTabarView> openBar()
    {
        // The bar is made without a frame and then placed on the bottom 65 points. The layout pass
        // has to come before frames are read.
        auto bar = RZEditTabarView::init();
        bar->setFrame(CGRectMake(0, H - 65, W, 65));
        window->addSubview(bar);
        window->layoutIfNeeded();
        return bar;
    }
};

TEST_P(ToolBarTest, PreviewButtonHoldsTheMiddleSlot)
{
    auto bar = openBar();
    // The bar is split into five equal slots and the button fills the third. At width 375 a slot
    // is 75, so it runs from 150 to 225.
    const double u = W / 5;
    EXPECT_EQ(bar->middleButton->frame(), CGRectMake(2 * u, 0, u, 65));
    if (W == 375) {
        EXPECT_EQ(bar->middleButton->frame().origin.x, 150);
        EXPECT_EQ(CGRectGetMaxX(bar->middleButton->frame()), 225);
    }
    // These compare the image objects themselves, so they rely on imageNamed giving the same
    // object for the same name.
    EXPECT_EQ(bar->middleButton->imageForState(UIControlStateNormal), UIImage::imageNamed("play_btn_nor"));
    EXPECT_EQ(bar->middleButton->imageForState(UIControlStateHighlighted), UIImage::imageNamed("play_btn_high"));
    EXPECT_EQ(bar->middleButton->imageForState(UIControlStateSelected), UIImage::imageNamed("preview_btn_disable"));
    EXPECT_TRUE(bar->isUserInteractionEnabled());
    EXPECT_EQ(bar->autoresizingMask(), UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);

    ASSERT_TRUE(host->tap(bar->middleButton)); // no block: nothing happens
    int previews = 0;
    // Set after the first tap, so the count of one below also shows that the earlier tap was not
    // kept for later.
    bar->setMiddleBlock([&] { ++previews; });
    int others = 0;
    bar->setRightBlock([&] { ++others; });
    bar->setEditBlock([&] { ++others; });
    ASSERT_TRUE(host->tap(bar->middleButton));
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(others, 0); // no control of the bar runs these
    bar->setCouldSetting(true);
    EXPECT_TRUE(bar->couldSetting());
}

TEST_P(ToolBarTest, HintBouncesAboveTheLastSlotAtEveryOpening)
{
    const double u = W / 5;
    auto add = UIImage::imageNamed("add_btn_nor");
    // Its height is needed to work out where the hint belongs.
    ASSERT_TRUE(add);
    // The second round shows that having been seen once does not switch the hint off.
    for (int opening = 0; opening < 2; ++opening) {
        auto bar = openBar();
        ASSERT_TRUE(bar->tipImageView) << opening;
        EXPECT_EQ(bar->tipImageView->superview(), bar);
        EXPECT_EQ(bar->tipImageView->image(), UIImage::imageNamed("add format tip"));
        const CGRect f = bar->tipImageView->frame();
        EXPECT_EQ(f.size, CGSizeMake(91, 30));
        // 4.5 slots is the centre of the fifth and last one, 288 at width 320.
        EXPECT_DOUBLE_EQ(CGRectGetMidX(f), 4.5 * u);
        // The hint's lower edge is 5 points above the top of an add picture centred in the
        // 65-point bar. With a picture 45 high that is y = -30 + 10 - 5 = -25, so the hint rises
        // above the bar.
        EXPECT_DOUBLE_EQ(f.origin.y, -30 + (65 - add->size().height) / 2 - 5);

        host->advance(0.6); // faded in
        auto screen = shoot(std::string("tool-bar-hint-") + std::to_string(int(W)));
        // The hint's frame is relative to the bar, so the bar's top, H - 65, is added. The point
        // is 30 left of the hint's centre and 6 below its top.
        EXPECT_LE(colourDistance(at(screen, 4.5 * u - 30, H - 65 + f.origin.y + 6), 0xfa6143), 8);
        host->advance(6); // six bounces and the fade out
        // When the animation is over the hint is taken out of the bar, not just made transparent.
        EXPECT_FALSE(bar->tipImageView->superview());
        screen = host->renderScreen();
        EXPECT_LE(colourDistance(at(screen, 4.5 * u - 30, H - 65 + f.origin.y + 6), 0x808080), 2);
        // Keeps the first bar out of the second round's picture.
        bar->removeFromSuperview();
    }

    // This stored flag is what holds the hint back: a bar made afterwards has no hint view at all.
    // It comes last because the rounds above need the flag unset.
    NSUserDefaults::standardUserDefaults()->setObject(Json(true), "Addtip");
    EXPECT_FALSE(openBar()->tipImageView);
}

TEST_P(ToolBarTest, AddMenuReportsTagsAndSwitchesTheTextButton)
{
    struct Editor : RZEditAddViewDelegate {
        std::vector<int64_t> tags;
        void editAddView(RZEditAddView&, int64_t tag) override { tags.push_back(tag); }
    };
    auto menu = RZEditAddView::initWithFrame(CGRectMake(0, H - 100, W, 100));
    window->addSubview(menu);
    // Two 40-point buttons leave three equal spaces. At width 320 that is (320 - 80) / 3 = 80,
    // which puts the buttons at 80 and 200. At 375 the space is a fraction, hence the comparison
    // with rectNear.
    const double g = (W - 80) / 3;
    ASSERT_EQ(menu->items().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(rectNear(menu->items()[i]->frame(), CGRectMake(g + (g + 40) * double(i), 25, 40, 40)));
        // Tags count from 1, so the text button reports 1 and the new page button 2.
        EXPECT_EQ(menu->items()[i]->tag(), long(i) + 1);
        // The caption starts 6 points below its button, which ends at 25 + 40 = 65.
        EXPECT_TRUE(rectNear(menu->labels()[i]->frame(), CGRectMake(g + (g + 40) * double(i), 71, 40, 10)));
    }
    if (W == 320) {
        EXPECT_EQ(menu->items()[0]->frame().origin.x, 80);
        EXPECT_EQ(menu->items()[1]->frame().origin.x, 200);
    }
    EXPECT_EQ(menu->labels()[0]->text(), std::optional<std::string>("文字"));
    EXPECT_EQ(menu->labels()[1]->text(), std::optional<std::string>("新页"));

    // No delegate: taps do nothing.
    ASSERT_TRUE(host->tap(menu->items()[1]));
    auto editor = std::make_shared<Editor>();
    menu->setDelegate(editor);
    // The index is simply kept: the tags reported by the next taps stay 1 and 2.
    menu->setIndex(3);
    ASSERT_TRUE(host->tap(menu->items()[0]));
    ASSERT_TRUE(host->tap(menu->items()[1]));
    EXPECT_EQ(editor->tags, (std::vector<int64_t> { 1, 2 }));
    EXPECT_EQ(menu->index(), 3);

    auto screen = shoot(std::string("add-menu-") + std::to_string(int(W)));
    // y is the buttons' centre line on the screen: the menu's top plus 25 plus half of 40.
    const double textX = CGRectGetMidX(menu->items()[0]->frame()), y = H - 100 + 45;
    EXPECT_LE(colourDistance(at(screen, textX, y - 12), 0x508cd2), 8); // the blue text picture
    EXPECT_EQ(at(screen, 4, H - 100 + 40), 0xf6f5fau);                 // the menu's background
    EXPECT_LE(colourDistance(at(screen, 4, H - 100 + 1), 0xd2d2d2), 2);  // the top line

    menu->setAllowAddText(false);
    // The tap still lands, but the disabled button reports nothing. The one tag added to the list
    // comes from the second button.
    ASSERT_TRUE(host->tap(menu->items()[0]));
    ASSERT_TRUE(host->tap(menu->items()[1]));
    EXPECT_EQ(editor->tags, (std::vector<int64_t> { 1, 2, 2 }));
    EXPECT_EQ(menu->items()[0]->backgroundImageForState(UIControlStateDisabled), UIImage::imageNamed("text_disable_btn"));
    screen = shoot(std::string("add-menu-off-") + std::to_string(int(W)));
    // The point that was blue before is now 0xd5d5d5, which is 213 in each channel, the same grey
    // the caption takes.
    EXPECT_LE(colourDistance(at(screen, textX, y - 12), 0xd5d5d5), 8);
    EXPECT_TRUE(menu->labels()[0]->textColor()->isEqual(UIColor::colorWithRed(213 / 255.0, 213 / 255.0, 213 / 255.0, 1)));

    menu->setAllowAddText(true);
    ASSERT_TRUE(host->tap(menu->items()[0]));
    // The last tag before this tap was 2, so a 1 here can come from nothing but the button being
    // on again.
    EXPECT_EQ(editor->tags.back(), 1);
    EXPECT_TRUE(menu->labels()[0]->textColor()->isEqual(UIColor::colorWithRed(25 / 255.0, 26 / 255.0, 27 / 255.0, 1)));
}

// A small data source with three plain cells, there so that the strip asks for its section header.
struct Strip : UICollectionViewDataSource {
    long numberOfItemsInSection(UICollectionView&, long) override { return 3; }
    std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView& v, const NSIndexPath& ip) override
    {
        return v.dequeueReusableCellWithReuseIdentifier("cell", ip);
    }
    std::shared_ptr<UICollectionReusableView> viewForSupplementaryElementOfKind(UICollectionView& v, const std::string& kind, const NSIndexPath& ip) override
    {
        // The identifier has to equal the "HeaderView" the test registers, since a collection view
        // cannot dequeue a view that was never registered under that name.
        return v.dequeueReusableSupplementaryViewOfKind(kind, RZCollectionReusableHeaderView::reuseIdentifier, ip);
    }
};

TEST_P(ToolBarTest, HeaderTabOfTheLayoutStrip)
{
    auto layout = UICollectionViewFlowLayout::create();
    layout->scrollDirection = UICollectionViewScrollDirectionHorizontal;
    // In a strip that scrolls sideways the flow layout uses the header's width and stretches its
    // height to the strip.
    layout->setHeaderReferenceSize(CGSizeMake(52, 91));
    layout->setItemSize(CGSizeMake(60, 91));
    auto strip = UICollectionView::create(CGRectMake(0, 100, W, 121), layout);
    strip->setBackgroundColor(UIColor::whiteColor());
    // Both classes are registered before the data source is set, because the layout pass dequeues
    // them.
    strip->registerClassForCellWithReuseIdentifier<UICollectionViewCell>("cell");
    strip->registerClassForSupplementaryViewOfKind<RZCollectionReusableHeaderView>(UICollectionElementKindSectionHeader, "HeaderView");
    auto source = std::make_shared<Strip>();
    strip->setDataSource(source);
    window->addSubview(strip);
    window->layoutIfNeeded();
    auto header = std::dynamic_pointer_cast<RZCollectionReusableHeaderView>(
        strip->supplementaryViewForElementKind(UICollectionElementKindSectionHeader, NSIndexPath::indexPathForItem(0, 0)));
    ASSERT_TRUE(header);
    header->layoutIfNeeded();
    // The art keeps its 52 by 91 size and is centred vertically. In a header as high as the strip,
    // 121, it starts at 15.
    EXPECT_EQ(header->imageView->frame(), CGRectMake(0, (header->bounds().size.height - 91) / 2, 52, 91));
    EXPECT_EQ(header->imageView->image(), UIImage::imageNamed("more_page"));

    auto picture = host->renderView(header);
    const auto dir = std::filesystem::current_path() / "edit-panels-png";
    std::filesystem::create_directories(dir);
    // The file is for looking at; the checks below read the rendered picture in memory.
    NSData::writeToFile(CGImageEncodePNG(picture), (dir / "header.png").string());
    const double top = header->imageView->frame().origin.y;
    // The picture has two pixels per point, so y is doubled. The x values are already pixels: 4 is
    // 2 points from the left edge, 59 is 29.5.
    EXPECT_EQ(rgbOf(picture->pixelAt(4, size_t((top + 4) * 2))), 0xff0000u);   // red around the tab's art
    EXPECT_EQ(rgbOf(picture->pixelAt(59, size_t((top + 45.5) * 2))), 0xffffffu); // the white chevron
}

// Tests that do not depend on the width, such as the stored hint flag, also run three times.
INSTANTIATE_TEST_SUITE_P(Widths, ToolBarTest, ::testing::Values(320.0, 375.0, 414.0));

} // namespace
