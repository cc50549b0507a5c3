// The QR code panel: the picture of an address (read back with zbar), its transparent quiet zone
// and modules on the pixels, the panel's frames, saving to the photo album and closing.
#include "ShareFixture.h"
#include "support/QRCodeReader.h"

#include <CoreImage/QRCode.h>
#include <Share/View/RZQRCodeShowView.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIImagePickerController.h>
#include <UIKit/UIImageWriteToSavedPhotosAlbum.h>
#include <UIKit/UIScreen.h>

#include <Foundation/Device.h>

#include <filesystem>

namespace {

using folio_test::readQRCode;

// Checks the QR panel from the inside out: first the bare picture, compared pixel by pixel with
// the module grid from QRCodeEncode, then the layout of the panel's three views, then a full run
// in the launched app. That run goes from showCodeFor through the growth to a tap on save, a file
// in the album folder and a hidden panel. The last case takes the same save path with no picture
// set. Time moves through advance, so each animation has to be stepped past before its result is
// read.
class QRCodePanelTest : public ShareFixture {};

} // namespace

TEST_F(QRCodePanelTest, ThePictureReadsBackAsTheAddressWithATransparentQuietZone)
{
    // The second address holds percent escapes and a query, so the read-back also shows that the
    // text is encoded as given, with nothing unescaped.
    const std::vector<std::string> texts = { "http://127.0.0.1:47800/main/5001", "https://folio.orchid.example/w/%E4%BD%9C%E5%93%81?id=12&x=1" };
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        auto image = RZQRCodeShowView::qrImageForText(text);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->scale(), 1);
        auto cg = image->CGImage();
        ASSERT_EQ(CGImageGetWidth(cg), 444u);
        ASSERT_EQ(CGImageGetHeight(cg), 444u);
        EXPECT_EQ(readQRCode(cg), text);
        auto code = QRCodeEncode(text, QRCodeLevel::L);
        ASSERT_TRUE(code);
        // The picture spans the code plus three empty modules on each side, hence width + 6. A
        // code 25 modules wide gives z = 444 / 31 = 14.32 pixels, so the modules start at pixel
        // 42.97.
        const double z = 444.0 / (code->width + 6);
        // The quiet zone: three modules of transparency on every side.
        for (double at : { 1.0, 3 * z - 1, 444 - 3 * z + 1, 442.0 })
            for (double along : { 5.0, 222.0, 440.0 }) {
                // The samples sit one pixel inside the quiet zone's inner edge, so a fractional
                // module size cannot tip them into a module: with z = 14.32 they are at 1, 41, 402
                // and 442. Swapping the two coordinates covers the left and right edges as well as
                // top and bottom.
                EXPECT_EQ(cg->pixelAt(size_t(at), size_t(along)) >> 24, 0u);
                EXPECT_EQ(cg->pixelAt(size_t(along), size_t(at)) >> 24, 0u);
            }
        // Each module's centre: opaque black for a dark module, transparent for a light one.
        for (int r = 0; r < code->width; r += 3)
            for (int c = 0; c < code->width; c += 2) {
                // Three quiet modules plus half a module lead to the centre: column 0 with z =
                // 14.32 is read at pixel 50. Centres stay clear of the blended edges that a
                // fractional module size can leave.
                const uint32_t p = cg->pixelAt(size_t((c + 3.5) * z), size_t((r + 3.5) * z));
                if (code->dark(c, r))
                    EXPECT_EQ(p, 0xFF000000u) << r << "," << c;
                else
                    EXPECT_EQ(p >> 24, 0u) << r << "," << c;
            }
    }
    EXPECT_FALSE(RZQRCodeShowView::qrImageForText(""));
    // Text that fits no QR version gives a null picture, just as empty text does, so callers have
    // to test the result.
    EXPECT_FALSE(RZQRCodeShowView::qrImageForText(std::string(8000, 'x'))) << "too long for any version";
}

// The second case separates the two inputs: a 400 x 700 panel on a 480-point screen is centred by
// its own width, (400 - 222) / 2 = 89, yet keeps the short screen's fixed y of 53. At 667 points
// the y values are fractions of the height, about 113.9, 458.0 and 537.8.
TEST_F(QRCodePanelTest, FramesFollowThePanelOrTheShortScreen)
{
    struct Case {
        CGSize screen;
        CGSize panel;
        CGRect qr, save, cancel;
    };
    const std::vector<Case> cases = {
        { { 320, 480 }, { 320, 480 }, { { 49, 53 }, { 222, 222 } }, { { 60, 346 }, { 200, 39 } }, { { 60, 413 }, { 200, 39 } } },
        { { 320, 480 }, { 400, 700 }, { { 89, 53 }, { 222, 222 } }, { { 100, 346 }, { 200, 39 } }, { { 100, 413 }, { 200, 39 } } },
        { { 375, 667 }, { 375, 667 }, { { 76.5, 667 * 0.17077464788732394 }, { 222, 222 } }, { { 87.5, 667 * 0.6866197183098591 }, { 200, 39 } },
            { { 87.5, 667 * 0.8063380281690141 }, { 200, 39 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen.height);
        // The screen is set before the panel is built, so both construction and layout see the
        // size under test.
        UIScreen::configure(c.screen, 2);
        auto panel = RZQRCodeShowView::init();
        panel->setFrame(CGRectMake(0, 0, c.panel.width, c.panel.height));
        panel->layoutIfNeeded();
        // The casts give the three pairs one common type, which the braced list needs. Origins are
        // compared with a tolerance because they come from multiplied fractions, the fixed sizes
        // exactly.
        for (const auto& [view, want] : { std::make_pair(std::static_pointer_cast<UIView>(panel->qrImageView), c.qr),
                 std::make_pair(std::static_pointer_cast<UIView>(panel->saveBtn), c.save), std::make_pair(std::static_pointer_cast<UIView>(panel->cancelBtn), c.cancel) }) {
            const CGRect f = view->frame();
            EXPECT_NEAR(f.origin.x, want.origin.x, 1e-6);
            EXPECT_NEAR(f.origin.y, want.origin.y, 1e-6);
            EXPECT_EQ(f.size.width, want.size.width);
            EXPECT_EQ(f.size.height, want.size.height);
        }
    }
    // The loop uses EXPECT alone, so a failed check still gets here and the changed screen does
    // not leak into later tests.
    UIScreen::resetToDefault();
}

TEST_F(QRCodePanelTest, ShownGrowsThenSavesAndCloses)
{
    launchToTabBar();
    auto hostView = tabBar()->view();
    auto panel = RZQRCodeShowView::init();
    panel->setBackgroundColor(UIColor::blackColor());
    panel->setFrame(hostView->bounds());
    hostView->addSubview(panel);
    const std::string address = server.baseURL() + "/main/5001";
    panel->showCodeFor(address);
    EXPECT_FALSE(panel->qrImageView->image()) << "the code comes when the growth ends";
    advance(0.3);
    ASSERT_TRUE(panel->qrImageView->image());

    // On the screen: white behind the code's quiet zone, black modules, the black panel around.
    auto shot = host->renderScreen();
    const double k = UIScreen::mainScreen()->scale();
    const CGRect f = panel->qrImageView->frame();
    // Takes points, reads pixels and drops the alpha. The image view's frame serves as a screen
    // position because the panel fills the host view from its origin.
    auto at = [&](double x, double y) { return shot->pixelAt(size_t(x * k), size_t(y * k)) & 0xFFFFFF; };
    // The picture is transparent here, so the white has to come from the view behind it.
    EXPECT_EQ(at(f.origin.x + 2, f.origin.y + 2), 0xFFFFFFu);
    EXPECT_EQ(at(f.origin.x - 5, f.origin.y + 100), 0u);
    auto code = QRCodeEncode(address);
    const double z = 222.0 / (code->width + 6);
    EXPECT_EQ(at(f.origin.x + 3.5 * z, f.origin.y + 3.5 * z), 0u) << "the finder pattern's corner module";

    const std::string folder = UIImageSavedPhotosAlbumDirectory();
    // Hidden files are skipped, and the error_code overloads make an absent folder count as 0
    // instead of throwing.
    auto count = [&] {
        size_t n = 0;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().filename().string()[0] != '.')
                ++n;
        return n;
    };
    // Counted before the tap, so pictures already in the folder do not disturb the check for one
    // more.
    const size_t before = count();
    host->tap(panel->saveBtn);
    ASSERT_TRUE(settle([&] { return toastShows("保存成功"); }));
    EXPECT_EQ(count(), before + 1);
    // The album keeps the code itself: a PNG of 444 pixels, transparent around the modules.
    std::string saved;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".PNG")
            saved = it->path().string();
    ASSERT_FALSE(saved.empty());
    auto kept = CGImageCreateWithData(*NSData::dataWithContentsOfFile(saved));
    ASSERT_TRUE(kept);
    EXPECT_EQ(CGImageGetWidth(kept), 444u);
    // Zero alpha at the corner tells the stored code apart from a rendering of the white-backed
    // view.
    EXPECT_EQ(kept->pixelAt(2, 2) >> 24, 0u);
    EXPECT_EQ(readQRCode(kept), address);
    // The delay and the closing animation take 0.25 + 0.25 = 0.5 s, so 0.6 s passes both.
    advance(0.6);
    EXPECT_TRUE(panel->isHidden()) << "closed 0.25 s after the save, in 0.25 s";
    EXPECT_EQ(panel->superview(), hostView) << "it stays for the next use";
    EXPECT_TRUE(panel->qrImageView->image());
}

TEST_F(QRCodePanelTest, SavingWithoutAPictureDoesNothing)
{
    launchToTabBar();
    auto panel = RZQRCodeShowView::init();
    panel->setFrame(tabBar()->view()->bounds());
    tabBar()->view()->addSubview(panel);
    panel->setQrImage(RZQRCodeShowView::qrImageForText(""));
    // Called directly, with a null picture in place. The waits after it outlast the 0.5 s a
    // successful save needs to close the panel, so a late toast or a late close would be caught.
    panel->save();
    settle([] { return false; }, 0.3);
    advance(0.6);
    EXPECT_TRUE(toasts().empty());
    EXPECT_FALSE(panel->isHidden());
    // The refused save must leave the panel usable: cancel still closes it.
    host->tap(panel->cancelBtn);
    advance(0.3);
    EXPECT_TRUE(panel->isHidden());
}
