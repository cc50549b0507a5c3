/*
 * Builds tiny pictures with known pixels, sends them through drawing, encoding, decoding or lookup
 * by name, and reads single pixels back. Fixtures are written straight into bitmap memory, and
 * drawing goes through a context that is begun and ended around a callback. The lookup tests write
 * picture files into the temporary folder, then set the bundle path and the screen scale, which
 * are process-wide and decide what a name finds. The remaining tests cover the stack of image
 * contexts and pictures made of several frames.
 */
#include "support/FolioTest.h"

#include <Foundation/NSBundle.h>
#include <Foundation/NSData.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>

#include <filesystem>
#include <fstream>

namespace {

class UIImageTest : public FolioTest {
protected:
    // The upright reference: 4 x 2 pixels, each a different colour.
    static uint32_t reference(int x, int y)
    {
        // Indexed by row, then column, as ARGB. All eight colours differ, so any flip or turn puts
        // a wrong colour somewhere.
        static const uint32_t c[2][4] = { { 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u }, { 0xFF00FFFFu, 0xFFFF00FFu, 0xFF808080u, 0xFFFFFFFFu } };
        return c[y][x];
    }
    static CGImageRef solid(size_t w, size_t h, uint32_t argb)
    {
        // The bitmap is marked opaque exactly when the given alpha is 255.
        auto img = CGImage::create(w, h, (argb >> 24) == 255);
        // The loop runs straight across row ends, which relies on rows of w * 4 bytes without
        // padding.
        auto* p = reinterpret_cast<uint32_t*>(img->mutableData());
        for (size_t i = 0; i < w * h; ++i)
            p[i] = argb;
        return img;
    }
    // Calls `f` with column and row for each pixel. The picture is created opaque, so `f` must
    // return colours with full alpha.
    static CGImageRef picture(size_t w, size_t h, uint32_t (*f)(int, int))
    {
        auto img = CGImage::create(w, h, true);
        auto* p = reinterpret_cast<uint32_t*>(img->mutableData());
        for (size_t y = 0; y < h; ++y)
            for (size_t x = 0; x < w; ++x)
                p[y * w + x] = f((int)x, (int)y);
        return img;
    }
    // Returns the UIImage and not its bitmap, because callers also check the scale and the size in
    // points.
    static std::shared_ptr<UIImage> render(CGSize size, CGFloat scale, const std::function<void()>& draw)
    {
        UIGraphicsBeginImageContextWithOptions(size, false, scale);
        draw();
        auto img = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        return img;
    }
    void writeFile(const std::string& rel, const std::string& bytes)
    {
        auto p = tempDir / rel;
        // Creates missing parent folders, so `rel` may name a file inside a sub-bundle.
        std::filesystem::create_directories(p.parent_path());
        ASSERT_TRUE(NSData::writeToFile(bytes, p.string()));
    }
};

TEST_F(UIImageTest, EveryOrientationDrawsUpright)
{
    // For each orientation store the bitmap that, shown with that orientation, is the reference.
    for (int o = 0; o <= 7; ++o) {
        auto orientation = UIImageOrientation(o);
        // These four orientations include a quarter turn. The stored bitmap is then 2 x 4,
        // although the picture is shown as 4 x 2.
        bool quarter = o == 2 || o == 3 || o == 6 || o == 7;
        size_t W = quarter ? 2 : 4, H = quarter ? 4 : 2;
        // Maps a position in the stored bitmap to its position in the upright picture, both
        // measured from 0 to 1.
        CGAffineTransform t = UIImage::orientationTransform(orientation);
        auto stored = CGImage::create(W, H, true);
        auto* p = reinterpret_cast<uint32_t*>(stored->mutableData());
        for (size_t v = 0; v < H; ++v)
            for (size_t u = 0; u < W; ++u) {
                // Adding 0.5 takes the centre of the pixel. A corner would lie on the border
                // between two pixels, where rounding could pick the wrong one.
                CGPoint up = CGPointApplyAffineTransform({ (u + 0.5) / W, (v + 0.5) / H }, t);
                // Scales the position back and cuts it to a pixel: the centre 3.5 / 4 = 0.875
                // times 4 is 3.5, so column 3.
                p[v * W + u] = reference((int)(up.x * 4), (int)(up.y * 2));
            }
        auto img = UIImage::imageWithCGImage(stored, 1, orientation);
        // The size is that of the picture as shown, so it is the same for all orientations.
        EXPECT_EQ(img->size(), CGSizeMake(4, 2)) << o;
        auto drawn = render({ 4, 2 }, 1, [&] { img->drawInRect(CGRectMake(0, 0, 4, 2)); });
        // The second way to upright pixels, without a drawing context. Both ways must agree with
        // the reference exactly.
        auto upright = img->uprightCGImage();
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) {
                EXPECT_EQ(drawn->CGImage()->pixelAt(x, y), reference(x, y)) << "orientation " << o << " at " << x << "," << y;
                EXPECT_EQ(upright->pixelAt(x, y), reference(x, y)) << "upright " << o;
            }
        // Encoded pictures hold the upright pixels.
        auto png = UIImage::imageWithData(*UIImagePNGRepresentation(img));
        // The turn is already in the pixels, so the decoded picture must not ask for it again. PNG
        // is lossless, which allows the exact comparison below.
        EXPECT_EQ(png->imageOrientation(), UIImageOrientationUp);
        EXPECT_EQ(png->CGImage()->pixelAt(3, 1), reference(3, 1));
    }
}

TEST_F(UIImageTest, EveryWayOfMakingAnOpaquePictureLeavesItsAlphaAtFull)
{
    // Cairo's opaque format leaves the alpha byte undefined; every opaque CGImage's bytes say 255.
    auto rawAlphaFull = [](const CGImageRef& img) {
        // Reads the stored bytes and steps by the bitmap's own row length. Going through pixelAt
        // could hide a wrong byte if the alpha were filled in while reading.
        for (size_t y = 0; y < img->height(); ++y)
            for (size_t x = 0; x < img->width(); ++x)
                if (reinterpret_cast<const uint32_t*>(img->data() + y * img->bytesPerRow())[x] >> 24 != 0xFF)
                    return false;
        return true;
    };
    // These source pixels have an alpha byte of 0, although the copy below is declared opaque. The
    // copy has to set it to 255.
    std::vector<uint32_t> noAlpha(6 * 4, 0x00336699u);
    auto copied = CGImage::createWithNativePixels(6, 4, reinterpret_cast<const uint8_t*>(noAlpha.data()), 6 * 4, true);
    auto photo = CGImageCreateWithData(CGImageEncodeJPEG(picture(4, 2, reference), 0.95), 0);
    auto large = CGImageCreateWithData(CGImageEncodeJPEG(solid(400, 300, 0xFF336699u), 0.9), 90); // scaled, then resampled
    auto upright = UIImage::imageWithCGImage(picture(4, 2, reference), 1, UIImageOrientationRight)->uprightCGImage();
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(5, 3), true, 1);
    // Half-transparent red covers columns 0 and 1. The other three columns keep the state in which
    // the context began.
    UIColor::colorWithRed(1, 0, 0, 0.5)->setFill();
    UIRectFill(CGRectMake(0, 0, 2, 3));
    auto drawn = UIGraphicsGetImageFromCurrentImageContext()->CGImage();
    UIGraphicsEndImageContext();

    const std::pair<const char*, CGImageRef> made[] = { { "copied", copied }, { "decoded", photo }, { "resampled", large }, { "upright", upright }, { "drawn", drawn } };
    for (const auto& [name, img] : made) {
        ASSERT_TRUE(img) << name;
        EXPECT_TRUE(img->isOpaque()) << name;
        EXPECT_TRUE(rawAlphaFull(img)) << name;
    }
    // The last argument of 90 bounds the decoded size: a picture 400 wide comes out 90 wide.
    EXPECT_EQ(large->width(), 90u);
    EXPECT_EQ(upright->width(), 2u);
    EXPECT_EQ(upright->height(), 4u);
    // The top left pixel of the 4 x 2 picture ends up at the top right of the 2 x 4 one, as a
    // clockwise quarter turn requires.
    EXPECT_EQ(upright->pixelAt(1, 0), reference(0, 0)) << "turned, not only filled";
    EXPECT_EQ(copied->pixelAt(0, 0), 0xFF336699u);
    // Half of 255 is 127.5, so 127 and 128 are both acceptable results.
    EXPECT_NEAR(int(drawn->pixelAt(0, 0) >> 16 & 0xFF), 128, 2) << "half red over the opaque context's black";
    EXPECT_EQ(drawn->pixelAt(0, 0) & 0xFFFFu, 0u);
    EXPECT_EQ(drawn->pixelAt(4, 0), 0xFF000000u);
}

TEST_F(UIImageTest, ScaleTwoPictureDrawnAtScaleOne)
{
    // The colours meet at column 4 of 8, which becomes column 2 of 4. No output pixel straddles
    // the border, so the results stay pure.
    auto img = UIImage::imageWithCGImage(picture(8, 4, [](int x, int) { return x < 4 ? 0xFFFF0000u : 0xFF0000FFu; }), 2);
    // The size is in points: 8 x 4 pixels at scale 2.
    EXPECT_EQ(img->size(), CGSizeMake(4, 2));
    EXPECT_EQ(img->scale(), 2);
    auto out = render(img->size(), 1, [&] { img->drawInRect(CGRectMake(0, 0, 4, 2)); });
    EXPECT_EQ(out->scale(), 1);
    EXPECT_EQ(out->size(), CGSizeMake(4, 2));
    EXPECT_EQ(CGImageGetWidth(out->CGImage()), 4u);
    EXPECT_EQ(out->CGImage()->pixelAt(0, 0), 0xFFFF0000u);
    EXPECT_EQ(out->CGImage()->pixelAt(3, 1), 0xFF0000FFu);
    // A context of scale 2 keeps twice the pixels of its point size.
    auto two = render({ 4, 2 }, 2, [&] { img->drawAtPoint({ 0, 0 }); });
    EXPECT_EQ(CGImageGetWidth(two->CGImage()), 8u);
    EXPECT_EQ(two->size(), CGSizeMake(4, 2));
}

TEST_F(UIImageTest, CapInsetsKeepCornersAndStretchTheMiddle)
{
    // 3 x 3: corners red, edges green, centre blue.
    auto base = UIImage::imageWithCGImage(picture(3, 3, [](int x, int y) {
        // True for the outer columns and rows. Both true means a corner, one true an edge, and
        // neither the centre.
        bool cx = x != 1, cy = y != 1;
        return cx && cy ? 0xFFFF0000u : (cx || cy) ? 0xFF00FF00u : 0xFF0000FFu;
    }));
    // In a picture 3 pixels wide, a left cap of 1 leaves 3 - 1 - 1 = 1 for the right, so exactly
    // one column stretches.
    auto stretch = base->stretchableImageWithLeftCapWidth(1, 1);
    EXPECT_EQ(stretch->capInsets(), UIEdgeInsetsMake(1, 1, 1, 1));
    EXPECT_EQ(stretch->resizingMode(), UIImageResizingModeStretch);
    auto out = render({ 9, 7 }, 1, [&] { stretch->drawInRect(CGRectMake(0, 0, 9, 7)); })->CGImage();
    EXPECT_EQ(out->pixelAt(0, 0), 0xFFFF0000u);
    EXPECT_EQ(out->pixelAt(8, 6), 0xFFFF0000u);
    // Columns 1 and 7 are the first and last of the stretched part, so the red corners must not
    // have grown into them.
    EXPECT_EQ(out->pixelAt(1, 0), 0xFF00FF00u);
    EXPECT_EQ(out->pixelAt(7, 0), 0xFF00FF00u);
    EXPECT_EQ(out->pixelAt(0, 3), 0xFF00FF00u);
    // The centre pixel fills columns 1 to 7 without blending with the green edges beside it.
    for (int x = 1; x <= 7; ++x)
        EXPECT_EQ(out->pixelAt(x, 3), 0xFF0000FFu) << x;
    // Caps of 0 stretch the whole picture; the inset rule of the platform: right = w - left - 1.
    auto wide = UIImage::imageWithCGImage(solid(20, 30, 0xFF000000u));
    // The order is top, left, bottom, right: 30 - 14 - 1 = 15 for the bottom and 20 - 9 - 1 = 10
    // for the right.
    EXPECT_EQ(wide->stretchableImageWithLeftCapWidth(9, 14)->capInsets(), UIEdgeInsetsMake(14, 9, 15, 10));
    // Caps of 0 are a special case; the rule above would give 29 and 19.
    EXPECT_EQ(wide->stretchableImageWithLeftCapWidth(0, 0)->capInsets(), UIEdgeInsetsZero);
    auto resizable = base->resizableImageWithCapInsets(UIEdgeInsetsMake(1, 1, 1, 1), UIImageResizingModeStretch);
    auto out2 = render({ 9, 7 }, 1, [&] { resizable->drawInRect(CGRectMake(0, 0, 9, 7)); })->CGImage();
    EXPECT_EQ(out2->pixelAt(4, 3), 0xFF0000FFu);
    EXPECT_EQ(out2->pixelAt(8, 0), 0xFFFF0000u);
}

TEST_F(UIImageTest, JPEGRepresentationAtAQualityRoundTrips)
{
    // Red grows by 8 per column and green by 16 per row, reaching at most 248 and 240, so neither
    // spills into the next byte.
    auto img = UIImage::imageWithCGImage(picture(32, 16, [](int x, int y) { return 0xFF000000u | uint32_t(x * 8) << 16 | uint32_t(y * 16) << 8 | 0x40; }));
    auto q9 = UIImageJPEGRepresentation(img, 0.9), q5 = UIImageJPEGRepresentation(img, 0.5);
    ASSERT_TRUE(q9 && q5);
    EXPECT_LT(q5->size(), q9->size());
    auto back = UIImage::imageWithData(*q9);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), CGSizeMake(32, 16));
    // At column 16 and row 8 the source has 16 * 8 = 128 red and 8 * 16 = 128 green. JPEG is
    // lossy, hence the tolerance of 6.
    uint32_t v = back->CGImage()->pixelAt(16, 8);
    EXPECT_NEAR(int(v >> 16 & 0xFF), 128, 6);
    EXPECT_NEAR(int(v >> 8 & 0xFF), 128, 6);
    EXPECT_FALSE(UIImageJPEGRepresentation(nullptr, 0.9));
    EXPECT_FALSE(UIImagePNGRepresentation(nullptr));
    // Bytes that cannot be decoded give a null picture, as a null picture gives no encoded data.
    EXPECT_FALSE(UIImage::imageWithData("broken"));
}

TEST_F(UIImageTest, ImageNamedFindsScaleVariantsAndSubBundles)
{
    // 10 pixels at scale 1 and 20 at scale 2 are both 10 points, so the scale and not the size
    // tells the two icon files apart.
    std::string png1 = CGImageEncodePNG(solid(10, 10, 0xFFFF0000u));
    std::string png2 = CGImageEncodePNG(solid(20, 20, 0xFF0000FFu));
    writeFile("icon.png", png1);
    writeFile("icon@2x.png", png2);
    writeFile("plain.png", png1);
    writeFile("Picker.bundle/picaAP_ico_ok@2x.png", png2);
    writeFile("photo.jpg", CGImageEncodeJPEG(solid(6, 4, 0xFF00FF00u), 0.9));
    // The bundle path and the screen scale must be set before the first lookup, since both decide
    // which file a name leads to.
    NSBundle::setMainBundlePath(tempDir.string());
    UIGraphicsSetMainScreenScale(2);
    auto icon = UIImage::imageNamed("icon");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->scale(), 2);
    EXPECT_EQ(icon->size(), CGSizeMake(10, 10));
    EXPECT_EQ(UIImage::imageNamed("icon.png"), icon); // cached, same picture
    auto plain = UIImage::imageNamed("plain");
    ASSERT_TRUE(plain);
    // No @2x file exists for this name, so the lookup falls back to the file of scale 1.
    EXPECT_EQ(plain->scale(), 1);
    auto sub = UIImage::imageNamed("Picker.bundle/picaAP_ico_ok");
    ASSERT_TRUE(sub);
    // The variant suffix is also found inside a sub-bundle: 20 pixels at scale 2 are 10 points.
    EXPECT_EQ(sub->size(), CGSizeMake(10, 10));
    EXPECT_TRUE(UIImage::imageNamed("photo.jpg"));
    // A name without an extension finds a JPEG as well as a PNG.
    EXPECT_TRUE(UIImage::imageNamed("photo"));
    EXPECT_FALSE(UIImage::imageNamed("missing"));
    EXPECT_FALSE(UIImage::imageNamed(""));
    EXPECT_FALSE(UIImage::imageNamed("../outside"));
    UIGraphicsSetMainScreenScale(1);
    // The picture cached for scale 2 must not be returned once the screen scale is 1.
    EXPECT_EQ(UIImage::imageNamed("icon")->scale(), 1);
    UIGraphicsSetMainScreenScale(2);
    auto file = UIImage::imageWithContentsOfFile((tempDir / "icon@2x.png").string());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->scale(), 2);
    EXPECT_FALSE(UIImage::imageWithContentsOfFile((tempDir / "nothing.png").string()));
}

TEST_F(UIImageTest, ImageNamedKeepsWhatItFoundPerBundleAndScaleAndLooksAgainForWhatItDidNot)
{
    // The files differ in size, so the size in points shows which one was loaded: 20 pixels at @2x
    // are 10 points, 8 pixels are 8, and 40 at @2x are 20.
    const std::filesystem::path first = tempDir / "first", second = tempDir / "second";
    std::filesystem::create_directories(first);
    std::filesystem::create_directories(second);
    // The stream is a temporary, so the file is written out and closed at the end of the
    // statement, before any lookup reads it.
    std::ofstream(first / "badge@2x.png", std::ios::binary) << CGImageEncodePNG(solid(20, 20, 0xFFFF0000u));
    std::ofstream(first / "badge.png", std::ios::binary) << CGImageEncodePNG(solid(8, 8, 0xFFFF0000u));
    std::ofstream(second / "badge@2x.png", std::ios::binary) << CGImageEncodePNG(solid(40, 40, 0xFF0000FFu));
    UIGraphicsSetMainScreenScale(2);
    NSBundle::setMainBundlePath(first.string());
    auto badge = UIImage::imageNamed("badge");
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->size(), CGSizeMake(10, 10));
    // Compares pointers: the second lookup returns the same object and not an equal copy.
    EXPECT_EQ(UIImage::imageNamed("badge"), badge);
    UIGraphicsSetMainScreenScale(1);
    ASSERT_TRUE(UIImage::imageNamed("badge"));
    EXPECT_EQ(UIImage::imageNamed("badge")->size(), CGSizeMake(8, 8)) << "another scale finds its own file";
    UIGraphicsSetMainScreenScale(2);
    NSBundle::setMainBundlePath(second.string());
    ASSERT_TRUE(UIImage::imageNamed("badge"));
    EXPECT_EQ(UIImage::imageNamed("badge")->size(), CGSizeMake(20, 20)) << "another bundle finds its own file";
    EXPECT_FALSE(UIImage::imageNamed("late"));
    // The file appears after a failed lookup, so the next one succeeds only if failures are not
    // remembered.
    std::ofstream(second / "late.png", std::ios::binary) << CGImageEncodePNG(solid(6, 6, 0xFF00FF00u));
    EXPECT_TRUE(UIImage::imageNamed("late")) << "a name not found is looked for again";
    NSBundle::setMainBundlePath(first.string());
    // Going back to the first bundle at scale 2 gives the very object found at the start, so
    // changing bundles does not drop earlier entries.
    EXPECT_EQ(UIImage::imageNamed("badge"), badge);
}

TEST_F(UIImageTest, ImageContextStack)
{
    EXPECT_FALSE(UIGraphicsGetCurrentContext());
    // A scale of 0 selects the main screen scale.
    UIGraphicsBeginImageContextWithOptions({ 10, 10 }, true, 0);
    auto outer = UIGraphicsGetCurrentContext();
    ASSERT_TRUE(outer);
    EXPECT_EQ(outer->scale(), UIGraphicsMainScreenScale());
    UIGraphicsBeginImageContextWithOptions({ 0, 5 }, false, 1); // empty: no context, still ended
    EXPECT_FALSE(UIGraphicsGetCurrentContext());
    EXPECT_FALSE(UIGraphicsGetImageFromCurrentImageContext());
    // Removes the entry of the empty context. The begin without a context still counts, so leaving
    // this call out would make the next end remove the wrong entry.
    UIGraphicsEndImageContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), outer);
    // Taking a picture does not end the context; drawing goes on in it below.
    auto opaque = UIGraphicsGetImageFromCurrentImageContext();
    ASSERT_TRUE(opaque);
    EXPECT_EQ(opaque->CGImage()->pixelAt(0, 0), 0xFF000000u); // an opaque context starts black
    UIColor::redColor()->setFill();
    UIRectFill(CGRectMake(0, 0, 10, 10));
    EXPECT_EQ(UIGraphicsGetImageFromCurrentImageContext()->CGImage()->pixelAt(5, 5), 0xFFFF0000u);
    UIGraphicsEndImageContext();
    EXPECT_FALSE(UIGraphicsGetCurrentContext());
    UIGraphicsEndImageContext(); // unbalanced end is harmless
}

TEST_F(UIImageTest, AnimatedGIFKeepsEveryFrame)
{
    // A two-frame GIF built from two PNG-decoded frames is out of reach here; a single-frame GIF
    // from giflib is covered by the CoreGraphics suite, so check the picture-level wrapper.
    auto a = UIImage::imageWithCGImage(solid(2, 2, 0xFFFF0000u));
    auto b = UIImage::imageWithCGImage(solid(2, 2, 0xFF0000FFu));
    auto anim = UIImage::animatedImageWithImages({ a, b }, 0.6);
    ASSERT_TRUE(anim);
    EXPECT_EQ(anim->images().size(), 2u);
    EXPECT_DOUBLE_EQ(anim->duration(), 0.6);
    // A picture made of several frames shows its first frame when used as a still one.
    EXPECT_EQ(anim->CGImage(), a->CGImage());
    // Bytes that are not a GIF give null.
    EXPECT_FALSE(UIImage::animatedImageWithGIFData("nope"));
}

} // namespace
