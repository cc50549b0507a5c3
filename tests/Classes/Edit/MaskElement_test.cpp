// The mask element as the canvas makes it (colour, opacity, picture, no touches), its change
// tracking, and the clipping of a view by a mask picture served over loopback, checked on the
// rendered pictures. Set FOLIO_CANVAS_SHOTS to a folder to keep the pictures.
#include "CanvasTestSupport.h"

#include <CoreGraphics/CGImage.h>
#include <Edit/View/EditCellViews/RZEditMaskView.h>
#include <Foundation/NSData.h>
#include <Host/HeadlessHost.h>
#include <OrchidLocal.h>
#include <QuartzCore/CALayer.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIWindow.h>
#include <WebImage/ImageCache.h>
#include <WebImage/ImageManager.h>

#include "../UIKit/UIKitTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

using namespace canvas_test;
using namespace uikit_test;

namespace {

// Checks mask elements on two levels: the properties and media they have after being built, and
// the pixels they give when a window is rendered. Pixels are compared per colour channel within a
// tolerance, with alpha left out. Tests that load pictures start the local server first, since the
// addresses come from it, then run the loop until the load has been answered, and render after
// that. The rendering host has scale 2, so a position in points is doubled to find its pixel. The
// picture cache is set globally, and the fixture replaces it around each test.
bool near(uint32_t p, int r, int g, int b, int tolerance = 4)
{
    // The channels become signed before the subtraction, so one below its target gives a small
    // difference: 126 against 128 is 2.
    return std::abs(int(redOf(p)) - r) <= tolerance && std::abs(int(greenOf(p)) - g) <= tolerance && std::abs(int(blueOf(p)) - b) <= tolerance;
}

class MaskElementTest : public CanvasTest {
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        editor = std::make_shared<RecordingEditor>();
        // A cache folder inside the test's own temporary folder keeps pictures loaded by another
        // test from answering here.
        ImageManager::setImageCache(ImageCache::createWithDirectory((tempDir / "images").string()));
    }
    void TearDown() override
    {
        // Runs the loop for 0.05 seconds so that late picture callbacks finish while the server
        // and the cache are still in place.
        runUntil([] { return false; }, 0.05);
        server.stop();
        // Taken out before the base tear-down, because the cache's folder lies in the base's
        // temporary folder.
        ImageManager::setImageCache(nullptr);
        CanvasTest::TearDown();
    }
    // Not part of SetUp, as several tests need no server. A failed ASSERT returns from this helper
    // and not from the test that called it.
    void startServer() { ASSERT_GT(server.start(), 0); }
    // A 40 x 40 PNG: the left half opaque blue, the right half fully transparent.
    std::string halfMaskURL()
    {
        auto png = CGImageEncodePNG(makeBitmap(40, 40, [](size_t x, size_t) { return x < 20 ? argb(255, 0, 0, 255) : argb(0, 0, 0, 0); }));
        // The address belongs to the running server, so startServer has to come before this.
        return server.storePicture("half-mask.png", png);
    }
    void keep(CGImageRef picture, const std::string& name)
    {
        const char* dir = std::getenv("FOLIO_CANVAS_SHOTS");
        // An unset or empty variable both fall back to the temporary folder.
        const std::filesystem::path out = (dir && *dir ? std::filesystem::path(dir) : tempDir) / name;
        std::filesystem::create_directories(out.parent_path());
        ASSERT_TRUE(NSData::writeToFile(CGImageEncodePNG(picture), out.string()));
    }
    // Gives null for an index past the end as well as for an element of another class, so one
    // ASSERT in the caller covers both.
    static std::shared_ptr<RZEditMaskView> maskAt(const std::shared_ptr<RZEditMainView>& canvas, size_t i)
    {
        return i < canvas->editViews.size() ? std::dynamic_pointer_cast<RZEditMaskView>(canvas->editViews[i]) : nullptr;
    }
    std::shared_ptr<RecordingEditor> editor;
    orchid::OrchidLocal server;
};

TEST_F(MaskElementTest, TheCanvasMakesMasksWithColourOpacityAndNoDelegate)
{
    // No stored layout: the page is built from its own media.
    auto page = pageFrom(Json::parse(R"({"LayoutID":0,"AllowCustom":true,"Medias":[
        {"Category":57,"X":0,"Y":0,"W":100,"H":100,"Color":"#FF0000","Alpha":0},
        {"Category":60,"X":0,"Y":0,"W":100,"H":100,"Color":"#00FF00","Alpha":0.5,"BorderRadius":6},
        {"Category":57,"X":0,"Y":0,"W":100,"H":100,"Alpha":1},
        {"Category":60,"X":0,"Y":0,"W":100,"H":100,"Color":"#0000FF","SpecialMask":true,"Uri":"http://127.0.0.1:1/mask.png","MediaGroup":3}]})"));
    // Four rows mixing the categories 57 and 60, which both have to come out as the mask class,
    // with the last one marked as a special mask.
    auto canvas = makeCanvas(canvasFrame(), editor, 0, page);
    ASSERT_EQ(canvas->editViews.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        auto mask = maskAt(canvas, i);
        ASSERT_TRUE(mask) << "row " << i << " makes the mask class";
        EXPECT_FALSE(mask->isUserInteractionEnabled());
        // The delegate is a weak reference that was never set, or whose target is gone; either way
        // the mask reports to nobody.
        EXPECT_TRUE(mask->delegate.expired());
        EXPECT_EQ(mask->index, int64_t(i));
    }
    // Alpha 0 is "not set": the mask is opaque, not hidden.
    EXPECT_EQ(maskAt(canvas, 0)->alpha(), 1.0);
    // The stored 0 stays readable here although the view itself is drawn with alpha 1, so the
    // media's value is not lost by the substitution.
    EXPECT_EQ(maskAt(canvas, 0)->viewAlpha(), 0.0);
    EXPECT_EQ(maskAt(canvas, 1)->alpha(), 0.5);
    EXPECT_EQ(maskAt(canvas, 1)->layer()->cornerRadius(), 6);
    // Colours from the media's texts; none gives a clear background.
    auto rgba = [](const std::shared_ptr<UIView>& v) {
        // No colour at all gives an empty list, while a clear colour gives four numbers ending in
        // 0. That is why the size is asserted before element 3 is read below.
        const auto c = v->backgroundColor() ? v->backgroundColor()->CGColor() : CGColorRef {};
        return c ? std::vector<double> { c->red(), c->green(), c->blue(), c->alpha() } : std::vector<double> {};
    };
    EXPECT_EQ(rgba(maskAt(canvas, 0)), (std::vector<double> { 1, 0, 0, 1 }));
    ASSERT_EQ(rgba(maskAt(canvas, 2)).size(), 4u);
    EXPECT_EQ(rgba(maskAt(canvas, 2))[3], 0.0);
    // Masks without a picture address make no picture view; a special mask loads none of its own
    // and lends its address to the pictures of its group.
    EXPECT_FALSE(maskAt(canvas, 0)->hasImageView());
    auto special = maskAt(canvas, 3);
    EXPECT_EQ(special->url(), "http://127.0.0.1:1/mask.png");
    EXPECT_FALSE(special->hasImageView());
    // A load started for the special mask's address would still be counted here, as no loop has
    // run since the canvas was built.
    EXPECT_EQ(ImageManager::pendingLoads(), 0u);
    // Of the four masks the special one alone is collected, ready for the pictures of its group.
    EXPECT_EQ(canvas->maskArray.size(), 1u);
}

TEST_F(MaskElementTest, ALayoutPassTurnsTheMaskAndDropsTheHashOfALayoutSwitch)
{
    struct Case {
        int64_t isLayoutChange;
        // The expected outcome: whether the media still has a non-empty hash after the layout
        // pass.
        bool hashKept;
    };
    // The two cases differ in isLayoutChange alone, so a difference in the hash can come from
    // nothing else.
    for (const Case c : { Case { 0, true }, Case { 1, false } }) {
        auto slot = NSObjectDictAndModel::modelWithKeyValues<RZModelMedia>(
            Json { { "Category", 57 }, { "X", 10 }, { "Y", 20 }, { "W", 100 }, { "H", 50 }, { "R", 0.5 }, { "isLayoutChange", c.isLayoutChange } });
        ASSERT_TRUE(slot);
        auto mask = RZEditMaskView::initWithFrame();
        mask->setModelMedia(slot);
        // The binding fills the hash ...
        ASSERT_TRUE(mask->media()->mediaHash);
        EXPECT_FALSE(mask->media()->mediaHash->empty());
        // Marks the view first, since layoutIfNeeded does nothing on a view that is not waiting
        // for layout.
        mask->setNeedsLayout();
        mask->layoutIfNeeded();
        // ... and a layout pass clears it while the media came from a layout switch.
        EXPECT_EQ(mask->media()->mediaHash.has_value() && !mask->media()->mediaHash->empty(), c.hashKept) << c.isLayoutChange;
        const CGAffineTransform t = mask->transform();
        // For a turn by r the transform has a = cos r and b = sin r, so atan2(b, a) gives r back.
        // The expected 0.5 is the media's R unchanged, which makes R an angle in radians.
        EXPECT_NEAR(std::atan2(t.b, t.a), 0.5, 1e-9);
    }
}

TEST_F(MaskElementTest, TouchesOnAMaskReachTheElementBelow)
{
    auto page = pageFrom(Json::parse(R"({"LayoutID":0,"AllowCustom":true,"Medias":[
        {"Category":1,"Text":"下面","X":0,"Y":0,"W":200,"H":100},
        {"Category":57,"X":0,"Y":0,"W":200,"H":100,"Color":"#FF0000"}]})"));
    auto canvas = makeCanvas(canvasFrame(), editor, 0, page);
    ASSERT_EQ(canvas->editViews.size(), 2u);
    auto below = canvas->editViews[0];
    const CGPoint p = CGPointMake(50, 40);
    // The mask comes later in the list and covers the same area, so it would win the hit test. It
    // is passed over because its user interaction is off.
    EXPECT_EQ(canvas->contentView->hitTest(p, nullptr), below);
}

TEST_F(MaskElementTest, AMaskPictureWithAlphaShowsTheColourThroughItsClearParts)
{
    startServer();
    const std::string url = halfMaskURL();
    HeadlessHost host(HostOptions { CGSizeMake(375, 667), 2, false });
    // Two masks side by side over a white page: opaque (Alpha 0) and half transparent.
    auto window = UIWindow::create(CGRectMake(0, 0, 375, 667));
    window->setBackgroundColor(UIColor::whiteColor());
    Json medias = Json::parse(R"([
        {"Category":57,"X":0,"Y":0,"W":100,"H":100,"Color":"#FF0000","Alpha":0},
        {"Category":60,"X":150,"Y":0,"W":100,"H":100,"Color":"#FF0000","Alpha":0.5}])");
    // Filled in at run time, as the address is not known before the server has started.
    for (auto& m : medias)
        m["Uri"] = url;
    Json pageJson = Json::parse(R"({"LayoutID":0,"AllowCustom":true})");
    pageJson["Medias"] = medias;
    auto page = pageFrom(pageJson);
    auto canvas = makeCanvas(canvasFrame(), editor, 0, page);
    // The page's own picture is removed and its ground made white, so that the blended values
    // below have a known base.
    canvas->contentView->setImage(nullptr);
    canvas->contentView->setBackgroundColor(UIColor::whiteColor());
    window->addSubview(canvas);
    window->makeKeyAndVisible();
    auto opaque = maskAt(canvas, 0), translucent = maskAt(canvas, 1);
    ASSERT_TRUE(opaque && translucent);
    // Both pictures must have arrived before rendering; otherwise the plain colour would stand
    // where blue is expected.
    ASSERT_TRUE(runUntil([&] { return opaque->imageView()->image() && translucent->imageView()->image(); }, 10));
    host.advance(0.1);

    auto picture = host.renderView(window);
    ASSERT_TRUE(picture);
    keep(picture, "mask-elements.png");
    // Takes a position as a fraction of the mask's frame, so the samples do not depend on how the
    // canvas scales X, Y, W and H. The factor 2 is the host's scale.
    auto at = [&](const std::shared_ptr<RZEditMaskView>& m, double fx, double fy) {
        const CGRect f = m->frame();
        return picture->pixelAt(size_t((f.origin.x + f.size.width * fx) * 2), size_t((f.origin.y + f.size.height * fy) * 2));
    };
    // Opaque: the picture's blue half, the colour through the clear half.
    EXPECT_TRUE(near(at(opaque, 0.25, 0.5), 0, 0, 255)) << std::hex << at(opaque, 0.25, 0.5);
    EXPECT_TRUE(near(at(opaque, 0.75, 0.5), 255, 0, 0)) << std::hex << at(opaque, 0.75, 0.5);
    // Half transparent over white: both parts at half strength.
    EXPECT_TRUE(near(at(translucent, 0.25, 0.5), 128, 128, 255, 6)) << std::hex << at(translucent, 0.25, 0.5);
    EXPECT_TRUE(near(at(translucent, 0.75, 0.5), 255, 128, 128, 6)) << std::hex << at(translucent, 0.75, 0.5);
    // Outside the masks the page is untouched.
    const CGRect f = opaque->frame();
    // Ten points to the right of the first mask, in the gap before the second one, which starts at
    // X 150.
    EXPECT_TRUE(near(picture->pixelAt(size_t((CGRectGetMaxX(f) + 10) * 2), size_t(f.size.height / 2 * 2)), 255, 255, 255));
}

TEST_F(MaskElementTest, AMissingMaskPictureLeavesTheColourAlone)
{
    startServer();
    HeadlessHost host(HostOptions { CGSizeMake(375, 667), 2, false });
    auto window = UIWindow::create(CGRectMake(0, 0, 375, 667));
    window->setBackgroundColor(UIColor::whiteColor());
    auto mask = RZEditMaskView::initWithFrame();
    mask->setModelMedia(NSObjectDictAndModel::modelWithKeyValues<RZModelMedia>(Json { { "Category", 57 }, { "X", 0 }, { "Y", 0 }, { "W", 100 }, { "H", 100 } }));
    mask->setColor(UIColor::colorWithRed(0, 1, 0, 1));
    mask->setUrl(server.baseURL() + "/img/no-such-mask.png");
    window->addSubview(mask);
    window->makeKeyAndVisible();
    // No picture will ever arrive, so the test waits for the load to end instead of waiting for an
    // image.
    ASSERT_TRUE(runUntil([] { return ImageManager::pendingLoads() == 0; }, 10));
    host.advance(0.1);
    // The picture view exists because an address was set, but it stays empty and lets the
    // background colour show.
    EXPECT_FALSE(mask->imageView()->image());
    auto picture = host.renderView(window);
    ASSERT_TRUE(picture);
    keep(picture, "mask-without-picture.png");
    // The size in points used directly as pixels at scale 2 is the centre of the mask: 100 pixels
    // are 50 of its 100 points.
    EXPECT_TRUE(near(picture->pixelAt(size_t(mask->frame().size.width), size_t(mask->frame().size.height)), 0, 255, 0));
}

// The clipping the picture element of a mask's group gets: a view of a solid green picture.
TEST_F(MaskElementTest, AMaskPictureClipsAViewAndAFailedOneLeavesItWhole)
{
    startServer();
    const std::string good = halfMaskURL();
    const std::string notAPicture = server.storePicture("broken.png", "this is not a picture", "image/png");
    struct Case {
        const char* name;
        std::string url;
        // Expected both as the callback's answer and as the presence of a mask on the layer.
        bool installed;
    };
    // The two failures differ in kind: one address has no file behind it, the other answers as
    // image/png with bytes that do not decode.
    const Case cases[] = {
        { "clipped", good, true },
        { "missing", server.baseURL() + "/img/nothing-here.png", false },
        { "undecodable", notAPicture, false },
    };
    for (const auto& c : cases) {
        HeadlessHost host(HostOptions { CGSizeMake(375, 667), 2, false });
        auto window = UIWindow::create(CGRectMake(0, 0, 375, 667));
        window->setBackgroundColor(UIColor::whiteColor());
        auto photo = UIImageView::create(CGRectMake(20, 20, 120, 80));
        photo->setImage(solidImage(12, 8, argb(255, 0, 200, 0)));
        window->addSubview(photo);
        window->makeKeyAndVisible();
        // An optional separates "not answered yet" from "answered with false". A plain bool could
        // not tell when a failed load is over.
        std::optional<bool> installed;
        RZEditMaskView::clipViewWithMaskURL(photo, c.url, [&](bool ok) { installed = ok; });
        ASSERT_TRUE(runUntil([&] { return installed.has_value(); }, 10)) << c.name;
        EXPECT_EQ(*installed, c.installed) << c.name;
        EXPECT_EQ(photo->layer()->mask() != nullptr, c.installed) << c.name;
        host.advance(0.1);
        auto picture = host.renderView(window);
        ASSERT_TRUE(picture);
        keep(picture, std::string("mask-clip-") + c.name + ".png");
        // Coordinates are relative to the photo, which sits at (20, 20): at(30, 40) reads pixel
        // (100, 120).
        auto at = [&](double x, double y) { return picture->pixelAt(size_t((20 + x) * 2), size_t((20 + y) * 2)); };
        // The mask picture is stretched over the photo's 120 points, so its opaque half covers x
        // from 0 to 60. Hence x = 30 stays green in each case, and x = 90 tells a clipped photo
        // from a whole one.
        EXPECT_TRUE(near(at(30, 40), 0, 200, 0)) << c.name << std::hex << " " << at(30, 40);
        if (c.installed)
            EXPECT_TRUE(near(at(90, 40), 255, 255, 255)) << c.name << " the clear half of the mask hides the picture";
        else
            EXPECT_TRUE(near(at(90, 40), 0, 200, 0)) << c.name << " no mask: the picture is shown whole";
    }
    // A view gone before the picture arrives is left alone.
    std::optional<bool> late;
    {
        // The inner block holds the sole reference. The view is gone at its end, before the loop
        // runs and the answer can be delivered; the callback still comes, with false.
        auto gone = UIView::create(CGRectMake(0, 0, 10, 10));
        // The query makes this address differ from the one loaded above, so the picture stored for
        // that one does not answer for it.
        RZEditMaskView::clipViewWithMaskURL(gone, server.baseURL() + "/img/half-mask.png?again", [&](bool ok) { late = ok; });
    }
    ASSERT_TRUE(runUntil([&] { return late.has_value(); }, 10));
    EXPECT_FALSE(*late);
    // No picture at all installs nothing.
    auto plain = UIView::create(CGRectMake(0, 0, 10, 10));
    // Called directly, without a load: a null picture is refused through the return value and the
    // layer stays as it was.
    EXPECT_FALSE(RZEditMaskView::installMask(plain, nullptr));
    EXPECT_FALSE(plain->layer()->mask());
}

} // namespace
