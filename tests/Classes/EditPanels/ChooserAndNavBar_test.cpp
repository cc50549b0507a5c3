// The layout chooser's thumbnail cell (a picture from the stand-in's image host, "folio.jpg"
// without an address or on a failed load), the gallery's section strip, and the editor
// navigation bar with its order button.
#include "EditPanelsTestSupport.h"

#include <ChooseModel/View/RZNarBackButton.h>
#include <Edit/View/Panels/RZEditModelcell.h>
#include <Edit/View/Panels/RZEditNavBar.h>
#include <Edit/View/Panels/RZTipChooseView.h>
#include <OrchidLocal.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <WebImage/ImageManager.h>

#include <cmath>

using namespace edit_panels_test;

namespace {

// Runs each test at every width listed at the end, on a headless host with one key window. The
// tests put a view into that window, then check it through its frames, through taps sent to the
// host and through rendered pixels. SetUp has to come first: it sets W, host and window, which the
// test bodies use straight away, and the inherited TearDown drops the window before the host.
class ChooserTest : public PanelTest, public ::testing::WithParamInterface<double> {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        startHost(GetParam());
    }
};

// The thumbnail's colour in the middle of the cell.
uint32_t middleOf(HeadlessHost& host, const std::shared_ptr<UIView>& cell)
{
    // The picture is measured in pixels, so halving its own width and height finds the middle at
    // any render scale.
    auto picture = host.renderView(cell);
    return rgbOf(picture->pixelAt(CGImageGetWidth(picture) / 2, CGImageGetHeight(picture) / 2));
}

TEST_P(ChooserTest, ModelCellShowsTheThumbnailOrThePlaceholder)
{
    orchid::OrchidLocal server;
    ASSERT_GT(server.start(), 0);
    // The cache directory lies in this test's tempDir. The cache is global to ImageManager, so the
    // end of the test sets it back to null.
    ImageManager::setImageCache(ImageCache::createWithDirectory((tempDir / "images").string()));
    auto green = UIImage::imageWithCGImage(CGImage::createWithNativePixels(8, 12, std::vector<uint8_t>(8 * 12 * 4, 0).data(), 32, true), 1, UIImageOrientationUp);
    {
        // A green thumbnail of 8 x 12 pixels.
        std::vector<uint8_t> px(8 * 12 * 4);
        for (size_t i = 0; i < 8 * 12; ++i) {
            // The bytes run blue, green, red, alpha: 60, 180, 40 is 0x3c, 0xb4, 0x28, which reads
            // as 0x28b43c in the check below.
            px[i * 4 + 0] = 60;
            px[i * 4 + 1] = 180;
            px[i * 4 + 2] = 40;
            px[i * 4 + 3] = 255;
        }
        green = UIImage::imageWithCGImage(CGImage::createWithNativePixels(8, 12, px.data(), 32, true), 1, UIImageOrientationUp);
    }
    const std::string thumbnail = server.storePicture("layout-1.png", *UIImagePNGRepresentation(green));

    auto placeholder = UIImage::imageNamed("folio.jpg");
    ASSERT_TRUE(placeholder);
    // Aspect fill keeps the picture's centre in the centre of the cell, so this source pixel can
    // be compared with the rendered cell, within a tolerance for scaling.
    const uint32_t middle = rgbOf(placeholder->CGImage()->pixelAt(CGImageGetWidth(placeholder->CGImage()) / 2, CGImageGetHeight(placeholder->CGImage()) / 2));

    auto cell = RZEditModelcell::create(CGRectMake(20, 80, 90, 144));
    window->addSubview(cell);
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->coruntImageView->frame(), CGRectMake(0, 0, 90, 144));
    EXPECT_TRUE(cell->coruntImageView->clipsToBounds());
    EXPECT_EQ(cell->coruntImageView->contentMode(), UIViewContentModeScaleAspectFill);
    EXPECT_EQ(cell->layer()->shadowOpacity(), 0.2f);
    EXPECT_EQ(cell->layer()->shadowOffset(), CGSizeMake(0, 2));

    struct Case {
        std::optional<std::string> url;
        bool loads;
    };
    // The green picture loads first, so the later cases also prove that a reused cell drops its
    // old thumbnail. They cover no address, an empty one and a failed load.
    const Case cases[] = { { thumbnail, true }, { std::nullopt, false }, { std::string(), false }, { server.baseURL() + "/img/missing.png", false } };
    for (const Case& c : cases) {
        cell->setImageurl(c.url);
        cell->setName(std::string("单图"));
        // This compares pointers, so the cell has to show the very object that imageNamed returned
        // here.
        EXPECT_EQ(cell->coruntImageView->image(), placeholder) << "placeholder at once";
        // Ends on a new picture or once no load is pending; the second condition lets the cases
        // that keep the placeholder finish early.
        runUntil([&] { return cell->coruntImageView->image() != placeholder || ImageManager::pendingLoads() == 0; }, 10);
        // The condition is never true, so the full 0.05 passes and a late change of picture would
        // still be caught below.
        runUntil([] { return false; }, 0.05);
        if (c.loads) {
            EXPECT_NE(cell->coruntImageView->image(), placeholder);
            EXPECT_LE(colourDistance(middleOf(*host, cell), 0x28b43c), 3) << *c.url;
        } else {
            EXPECT_EQ(cell->coruntImageView->image(), placeholder) << c.url.value_or("none");
            EXPECT_LE(colourDistance(middleOf(*host, cell), middle), 12);
        }
    }
    EXPECT_EQ(cell->Name(), std::optional<std::string>("单图"));
    shoot(std::string("model-cell-") + std::to_string(int(W)));
    ImageManager::setImageCache(nullptr);
    server.stop();
}

TEST_P(ChooserTest, SectionStripMarksTheTappedButton)
{
    auto strip = RZTipChooseView::initWithFrame(CGRectMake(W - 20, 100, 20, 271));
    window->addSubview(strip);
    std::vector<long> chosen;
    strip->setTipChoose([&](const std::shared_ptr<UIButton>& b) { chosen.push_back(b->tag()); });
    std::vector<std::shared_ptr<UIButton>> buttons;
    for (auto& v : strip->subviews())
        if (auto b = std::dynamic_pointer_cast<UIButton>(v))
            buttons.push_back(b);
    ASSERT_EQ(buttons.size(), 4u);
    for (long i = 0; i < 4; ++i) {
        // The tops are 0, 67, 134 and 201, so the buttons end at 268 of the strip's 271 points.
        EXPECT_EQ(buttons[size_t(i)]->frame(), CGRectMake(0, 67 * double(i), 20, 67));
        EXPECT_EQ(buttons[size_t(i)]->tag(), i);
        EXPECT_EQ(buttons[size_t(i)]->titleForState(UIControlStateNormal), std::optional<std::string>(std::to_string(i)));
    }
    // The first button starts out selected without a callback: the list checked after the taps
    // holds just 2 and 0.
    EXPECT_EQ(strip->selectedBtn(), buttons[0]);
    EXPECT_EQ(strip->layer()->cornerRadius(), 10);
    auto red = UIColor::redColor(), white = UIColor::whiteColor();
    EXPECT_TRUE(buttons[0]->titleColorForState(UIControlStateNormal)->isEqual(red));

    ASSERT_TRUE(host->tap(buttons[2]));
    ASSERT_TRUE(host->tap(buttons[0]));
    EXPECT_EQ(chosen, (std::vector<long> { 2, 0 }));
    EXPECT_TRUE(buttons[0]->titleColorForState(UIControlStateNormal)->isEqual(red));
    EXPECT_TRUE(buttons[2]->titleColorForState(UIControlStateNormal)->isEqual(white));
    // Tapping the selected button again still reports, and it stays red instead of toggling off.
    ASSERT_TRUE(host->tap(buttons[0]));
    EXPECT_EQ(chosen.size(), 3u);
    EXPECT_TRUE(buttons[0]->titleColorForState(UIControlStateNormal)->isEqual(red));

    auto screen = shoot(std::string("section-strip-") + std::to_string(int(W)));
    // Black at 0.6 over the grey window.
    EXPECT_LE(colourDistance(at(screen, W - 10, 100 + 67 + 5), 0x333333), 2);
}

TEST_P(ChooserTest, NavigationBarButtonsAndCallbacks)
{
    auto bar = RZEditNavBar::init();
    window->addSubview(bar);
    // No frame is passed in, so the bar takes its width from the screen that startHost set up.
    EXPECT_EQ(bar->frame(), CGRectMake(0, 0, W, 64));
    EXPECT_EQ(bar->nextBtn->frame(), CGRectMake(W - 49, 0, 49, 64));
    if (W == 320) {
        EXPECT_EQ(bar->nextBtn->frame().origin.x, 271);
    }
    EXPECT_EQ(bar->backBtn->frame(), CGRectMake(0, 0, 64, 64));
    EXPECT_EQ(bar->backBtn->titleForState(UIControlStateNormal), std::optional<std::string>("我的Folio"));
    EXPECT_EQ(bar->nextBtn->imageForState(UIControlStateNormal), UIImage::imageNamed("order_btn_normal"));
    EXPECT_EQ(bar->nextBtn->imageForState(UIControlStateHighlighted), UIImage::imageNamed("order_btn_highlighted"));

    int backs = 0, orders = 0;
    host->tap(CGPointMake(W - 20, 40)); // no callbacks set: nothing
    bar->setLeftBlock([&] { ++backs; });
    bar->setRightBlock([&] { ++orders; });
    // x = W - 20 falls inside the order button, which spans W - 49 to W; x = 20 falls inside the
    // 64-point back button.
    host->tap(CGPointMake(W - 20, 40));
    host->tap(CGPointMake(20, 40));
    EXPECT_EQ(orders, 1);
    EXPECT_EQ(backs, 1);
    shoot(std::string("nav-bar-") + std::to_string(int(W)));

    bar->setRightBtnHidden(true);
    EXPECT_TRUE(bar->rightBtnHidden());
    // The callback is still set, so the unchanged count shows that hiding the button is what stops
    // the tap.
    host->tap(CGPointMake(W - 20, 40));
    EXPECT_EQ(orders, 1);
    bar->setRightBtnHidden(false);
    // Showing the button again is enough; the callback set earlier survived the hiding.
    host->tap(CGPointMake(W - 20, 40));
    EXPECT_EQ(orders, 2);
}

// startHost pairs 320 with a height of 568 and 375 with 667; 414, like any other width added here,
// gets 736.
INSTANTIATE_TEST_SUITE_P(Widths, ChooserTest, ::testing::Values(320.0, 375.0, 414.0));

} // namespace
