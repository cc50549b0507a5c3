/*
 * Loads, turns, scales, tints, blurs and draws pictures, each function returning a picture without
 * changing its input. Most drawing opens a UIKit image context, draws, and finishes in
 * imageFromContext, which must run once for each context opened. The orientation functions and
 * parts of the blur use Core Graphics bitmap contexts instead. Many results have scale 1, so their
 * size in points is their size in pixels. Null is the usual answer when there is no bitmap to work
 * on.
 */
#include <Main/Category/UIImage+Category.h>

#include <CoreGraphics/CGContext.h>
#include <Accelerate/vImage.h>
#include <CoreImage/CIContext.h>
#include <CoreImage/CIFilter.h>
#include <CoreImage/CIImage.h>
#include <Foundation/Device.h>
#include <Foundation/Log.h>
#include <Foundation/NSString.h>
#include <UIKit/NSAttributedString.h>
#include <UIKit/NSParagraphStyle.h>
#include <UIKit/NSStringDrawing.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace UIImageCategory {

namespace {

constexpr double kFloatEpsilon = 1.1920928955078125e-07; // FLT_EPSILON
constexpr const char* kAppFont = "FZLanTingHei-L-GBK";

// Gives the error logs of applyBlurWithCrop a short text with the picture's size and scale.
std::string describe(const UIImage& image)
{
    return NSString::format("<UIImage: %.2f x %.2f @%.0fx>", image.size().width, image.size().height, image.scale());
}

// Takes the picture before closing, since closing removes the context it is read from. The context
// is closed even when no picture comes back, which keeps the stack of contexts balanced for the
// caller.
std::shared_ptr<UIImage> imageFromContext()
{
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// Upright redraw of `bitmap` read as carrying `orientation`; w x h is the upright size in points
// (one pixel per point).
std::shared_ptr<UIImage> redrawUpright(const CGImageRef& bitmap, int64_t orientation, double w, double h)
{
    // Each call puts its step in front of the earlier ones, so the step added last acts on the
    // points first. For Down, a point (x, y) is rotated to (-x, -y) and then moved to (w - x, h -
    // y), back inside the canvas. For Left it goes to (-y, x) and then to (w - y, x).
    CGAffineTransform t = CGAffineTransformIdentity;
    switch (orientation) {
    case UIImageOrientationDown:
    case UIImageOrientationDownMirrored:
        t = CGAffineTransformTranslate(t, w, h);
        t = CGAffineTransformRotate(t, M_PI);
        break;
    case UIImageOrientationLeft:
    case UIImageOrientationLeftMirrored:
        t = CGAffineTransformTranslate(t, w, 0);
        t = CGAffineTransformRotate(t, M_PI_2);
        break;
    case UIImageOrientationRight:
    case UIImageOrientationRightMirrored:
        t = CGAffineTransformTranslate(t, 0, h);
        t = CGAffineTransformRotate(t, -M_PI_2);
        break;
    default:
        break;
    }
    // The mirrored orientations also need a flip, which acts before the rotation. It turns x into
    // w - x, or into h - x for the quarter turns, whose bitmap is h wide before it is rotated.
    switch (orientation) {
    case UIImageOrientationUpMirrored:
    case UIImageOrientationDownMirrored:
        t = CGAffineTransformTranslate(t, w, 0);
        t = CGAffineTransformScale(t, -1, 1);
        break;
    case UIImageOrientationLeftMirrored:
    case UIImageOrientationRightMirrored:
        t = CGAffineTransformTranslate(t, h, 0);
        t = CGAffineTransformScale(t, -1, 1);
        break;
    default:
        break;
    }
    const size_t pw = size_t(std::lround(w)), ph = size_t(std::lround(h));
    if (pw == 0 || ph == 0)
        return nullptr;
    // The new context copies the bitmap's own pixel format, and a row length of 0 lets Core
    // Graphics work it out. A format that cannot be drawn into gives no context, and the caller
    // gets null.
    auto ctx = CGBitmapContextCreate(nullptr, pw, ph, CGImageGetBitsPerComponent(bitmap), 0,
        CGImageGetColorSpace(bitmap), CGImageGetBitmapInfo(bitmap));
    if (!ctx)
        return nullptr;
    CGContextConcatCTM(ctx, t);
    // The transform turns the rectangle along with the picture, so a quarter turn draws into h x
    // w; w x h would distort the picture and miss the canvas.
    const bool quarter = orientation == UIImageOrientationLeft || orientation == UIImageOrientationLeftMirrored
        || orientation == UIImageOrientationRight || orientation == UIImageOrientationRightMirrored;
    CGContextDrawImage(ctx, quarter ? CGRectMake(0, 0, h, w) : CGRectMake(0, 0, w, h), bitmap);
    auto cg = CGBitmapContextCreateImage(ctx);
    return cg ? UIImage::imageWithCGImage(cg, 1.0, UIImageOrientationUp) : nullptr;
}

// The measured size of one entry of the text, in points.
struct LineBox {
    double width = 0;
    float height = 0;
};

// Returns one box per line in the same order, which drawLines relies on when it indexes both lists
// together. A line wider than 300 points wraps, and its box grows taller instead.
std::vector<LineBox> measureLines(const std::vector<std::string>& lines, const std::shared_ptr<UIFont>& font)
{
    std::vector<LineBox> boxes;
    const NSAttributes attributes { { NSFontAttributeName, font } };
    for (const auto& line : lines) {
        CGRect r = NSStringDrawing::boundingRectWithSize(line, CGSizeMake(300, 10000),
            NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingUsesFontLeading | NSStringDrawingTruncatesLastVisibleLine,
            attributes);
        boxes.push_back({ r.size.width, float(r.size.height) });
    }
    return boxes;
}

// The block the lines make: as wide as the widest, as tall as all of them.
CGSize blockSize(const std::vector<LineBox>& boxes)
{
    CGSize size = CGSizeZero;
    for (const auto& b : boxes) {
        size.width = std::max(size.width, b.width);
        size.height += b.height;
    }
    return size;
}

// The named font, else the system font at that size.
std::shared_ptr<UIFont> fontOrSystem(const std::string& name, double size)
{
    auto font = UIFont::fontWithName(name, size);
    return font ? font : UIFont::systemFontOfSize(size);
}

// Needs an open image context and a box for each line. The lines are centred in the given width,
// so shorter ones sit in the middle under the widest. A null colour is left out of the attributes.
void drawLines(const std::vector<std::string>& lines, const std::vector<LineBox>& boxes, const std::shared_ptr<UIFont>& font,
    const std::shared_ptr<UIColor>& color, double x, double y, double width)
{
    auto ctx = UIGraphicsGetCurrentContext();
    CGContextSetCharacterSpacing(ctx, 10);
    CGContextSetTextDrawingMode(ctx, kCGTextFill);
    if (color)
        color->set();
    auto paragraph = NSMutableParagraphStyle::create();
    paragraph->lineBreakMode = NSLineBreakByWordWrapping;
    paragraph->alignment = NSTextAlignmentCenter;
    NSAttributes attributes { { NSFontAttributeName, font }, { NSParagraphStyleAttributeName, paragraph } };
    if (color)
        attributes[NSForegroundColorAttributeName] = color;
    // Every caller passes one line; further lines follow each other downwards.
    double top = y;
    for (size_t i = 0; i < lines.size(); ++i) {
        const CGRect box = CGRectMake(x, top, width, boxes[i].height);
        NSStringDrawing::drawInRect(lines[i], box, attributes);
        top += boxes[i].height;
    }
}

} // namespace

// From system version 7 on, the "_os7" variant of a picture wins if the bundle has one; otherwise
// the plain name is used. The result is null when neither exists.
std::shared_ptr<UIImage> imageWithName(const std::string& name)
{
    std::shared_ptr<UIImage> image;
    if (Device::systemVersionNumber() >= 7.0)
        image = UIImage::imageNamed(name + "_os7");
    if (!image)
        image = UIImage::imageNamed(name);
    return image;
}

std::shared_ptr<UIImage> resizeImageWithName(const std::string& name)
{
    return resizeImageWithName(name, 0.5, 0.5);
}

std::shared_ptr<UIImage> resizeImageWithName(const std::string& name, double andleft, double andTop)
{
    auto image = imageWithName(name);
    if (!image)
        return nullptr;
    const double w = image->size().width * andleft;
    const double h = image->size().height * andTop;
    // The top and left caps are one point smaller than their opposites, which leaves something to
    // stretch at a fraction of 0.5. A picture 40 points wide gets caps of 19 and 20 with one point
    // between them.
    return image->resizableImageWithCapInsets(UIEdgeInsetsMake(h - 1, w - 1, h, w), UIImageResizingModeStretch);
}

std::shared_ptr<UIImage> fixOrientation(const std::shared_ptr<UIImage>& image)
{
    if (!image || image->imageOrientation() == UIImageOrientationUp)
        return image;
    if (!image->CGImage())
        return nullptr;
    // size() already takes the orientation into account, so it is the upright size that
    // redrawUpright expects.
    return redrawUpright(image->CGImage(), image->imageOrientation(), image->size().width, image->size().height);
}

// Treats the bitmap as having the orientation passed in and ignores the one the image carries.
// Passing Up returns the image untouched, its own orientation included.
std::shared_ptr<UIImage> fixOrientation(const std::shared_ptr<UIImage>& image, int64_t with)
{
    if (!image || with == UIImageOrientationUp)
        return image;
    auto bitmap = image->CGImage();
    if (!bitmap)
        return nullptr;
    const double bw = double(CGImageGetWidth(bitmap)), bh = double(CGImageGetHeight(bitmap));
    const bool quarter = with == UIImageOrientationLeft || with == UIImageOrientationLeftMirrored
        || with == UIImageOrientationRight || with == UIImageOrientationRightMirrored;
    // The bitmap's size is in stored pixels, before any turn, so a quarter turn swaps the sides:
    // 4000 x 3000 stored becomes 3000 x 4000 upright.
    return quarter ? redrawUpright(bitmap, with, bh, bw) : redrawUpright(bitmap, with, bw, bh);
}

// Stretches the picture to exactly this size. The proportions are not kept, so callers that care
// must work out a matching size first, as compressImage does.
std::shared_ptr<UIImage> scaledToSize(const UIImage& image, CGSize size)
{
    UIGraphicsBeginImageContextWithOptions(size, false, 1.0);
    image.drawInRect(CGRectMake(0, 0, size.width, size.height));
    return imageFromContext();
}

std::shared_ptr<UIImage> imageWithColor(const UIImage& image, const std::shared_ptr<UIColor>& color)
{
    const CGSize size = image.size();
    UIGraphicsBeginImageContextWithOptions(size, false, image.scale());
    auto ctx = UIGraphicsGetCurrentContext();
    // Core Graphics places the mask from the bottom left while this context counts from the top,
    // so the axis is flipped to keep the shape upright.
    CGContextTranslateCTM(ctx, 0, size.height);
    CGContextScaleCTM(ctx, 1.0, -1.0);
    CGContextSetBlendMode(ctx, kCGBlendModeNormal);
    const CGRect rect = CGRectMake(0, 0, size.width, size.height);
    // The clip has to be set before the fill: it lets the colour through where the picture is
    // opaque, which yields its silhouette in one colour. Without a bitmap the whole rectangle is
    // filled.
    if (image.CGImage())
        CGContextClipToMask(ctx, rect, image.CGImage());
    if (color)
        CGContextSetFillColorWithColor(ctx, color->CGColor());
    CGContextFillRect(ctx, rect);
    return imageFromContext();
}

// Converts a blur radius into the side of the box used by the three passes in applyBlurWithCrop.
// The side must be odd so that the box has a centre pixel. Radius 10 gives 19.3, cut to 19; radius
// 4 gives 8.02, cut to 8 and raised to 9.
uint32_t blurBoxSize(double radius)
{
    uint32_t box = uint32_t(std::floor(radius * 1 * 3 * std::sqrt(2 * M_PI) / 4 + 0.5));
    if (box % 2 == 0)
        box += 1;
    return box;
}

// Builds a 4 x 4 colour matrix in fixed point, where 256 stands for 1; the multiply calls pass 256
// as the divisor to undo it. A factor of 1 gives the identity. A factor of 0 gives the three
// colour channels the same weights of 18, 183 and 54, which makes grey. Alpha is untouched.
std::vector<int16_t> saturationMatrix(double s)
{
    const double m[16] = {
        0.0722 + 0.9278 * s, 0.0722 - 0.0722 * s, 0.0722 - 0.0722 * s, 0,
        0.7152 - 0.7152 * s, 0.7152 + 0.2848 * s, 0.7152 - 0.7152 * s, 0,
        0.2126 - 0.2126 * s, 0.2126 - 0.2126 * s, 0.2126 + 0.7873 * s, 0,
        0, 0, 0, 1,
    };
    std::vector<int16_t> out(16);
    for (int i = 0; i < 16; ++i)
        out[size_t(i)] = int16_t(std::lround(m[i] * 256));
    return out;
}

// Crops, shrinks, blurs, changes saturation and tints, in that order. The crop is in bitmap
// pixels. The result is a quarter of the requested size on each side: 320 x 200 gives 80 x 50. The
// blur runs on the shrunken picture, so a radius of 10 there spans about 40 pixels of the
// requested size.
std::shared_ptr<UIImage> applyBlurWithCrop(const UIImage& image, CGRect crop, CGSize resize, double blurRadius,
    const std::shared_ptr<UIColor>& tintColor, double saturationDeltaFactor, const std::shared_ptr<UIImage>& maskImage)
{
    const CGSize size = image.size();
    if (size.width < 1 || size.height < 1) {
        Log::error(NSString::format("*** error: invalid size: (%.2f x %.2f). Both dimensions must be >= 1: %s",
            size.width, size.height, describe(image).c_str()));
        return nullptr;
    }
    if (!image.CGImage()) {
        Log::error(NSString::format("*** error: image must be backed by a CGImage: %s", describe(image).c_str()));
        return nullptr;
    }
    if (maskImage && !maskImage->CGImage()) {
        Log::error(NSString::format("*** error: maskImage must be backed by a CGImage: %s", describe(*maskImage).c_str()));
        return nullptr;
    }

    // Crop to the requested pixel rectangle.
    auto cut = CGImageCreateWithImageInRect(image.CGImage(), crop);
    if (!cut)
        return nullptr;
    const size_t W = CGImageGetWidth(cut), H = CGImageGetHeight(cut);
    // A requested side under 4 becomes 0 after the division and ends in null below, before empty
    // buffers are made.
    const size_t w = size_t(std::floor(resize.width)) / 4, h = size_t(std::floor(resize.height)) / 4;
    if (W == 0 || H == 0 || w == 0 || h == 0)
        return nullptr;

    // Copy into premultiplied-first ARGB, 32-bit big-endian.
    auto colorSpace = CGColorSpaceCreateDeviceRGB();
    const CGBitmapInfo info = kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Big;
    std::vector<uint8_t> source(W * H * 4, 0);
    {
        // The context draws straight into the vector's memory. The inner block lets go of it
        // before the vector is emptied further down.
        auto ctx = CGBitmapContextCreate(source.data(), W, H, 8, W * 4, colorSpace, info);
        if (!ctx)
            return nullptr;
        CGContextDrawImage(ctx, CGRectMake(0, 0, double(W), double(H)), cut);
    }
    // Downscale to a quarter of the requested size.
    std::vector<uint8_t> target(w * h * 4, 0);
    vImage_Buffer src { source.data(), H, W, W * 4 };
    vImage_Buffer dst { target.data(), h, w, w * 4 };
    // Width and height are scaled separately, so a crop whose shape differs from the requested
    // size comes out stretched.
    vImageScale_ARGB8888(&src, &dst, nullptr, kvImageNoFlags);
    // Frees the full-size pixels before the effect buffers are allocated; clear() alone would keep
    // the memory.
    source.clear();
    source.shrink_to_fit();
    std::shared_ptr<UIImage> working;
    {
        auto ctx = CGBitmapContextCreate(target.data(), w, h, 8, w * 4, colorSpace, info);
        auto cg = ctx ? CGBitmapContextCreateImage(ctx) : nullptr;
        if (!cg)
            return nullptr;
        working = UIImage::imageWithCGImage(cg, 1.0, UIImageOrientationUp);
    }
    target.clear();

    const CGSize workSize = CGSizeMake(double(w), double(h));
    const CGRect whole = CGRectMake(0, 0, workSize.width, workSize.height);
    const bool hasBlur = blurRadius > kFloatEpsilon;
    // A factor of 1 means no change, so the matrix pass is skipped. With no blur either, the
    // shrunken picture goes straight to composing.
    const bool hasSaturationChange = std::fabs(saturationDeltaFactor - 1.0) > kFloatEpsilon;
    if (hasBlur || hasSaturationChange) {
        UIGraphicsBeginImageContextWithOptions(workSize, false, 1.0);
        auto effectIn = UIGraphicsGetCurrentContext();
        // UIKit contexts count from the top, and CGContextDrawImage would draw upside down in one.
        // These two steps turn y into height - y.
        CGContextScaleCTM(effectIn, 1.0, -1.0);
        CGContextTranslateCTM(effectIn, 0, -workSize.height);
        CGContextDrawImage(effectIn, whole, working->CGImage());
        // The buffers point into the memory of the two contexts, so both contexts must stay open
        // until the last vImage call.
        vImage_Buffer in { CGBitmapContextGetData(effectIn), CGBitmapContextGetHeight(effectIn),
            CGBitmapContextGetWidth(effectIn), CGBitmapContextGetBytesPerRow(effectIn) };

        UIGraphicsBeginImageContextWithOptions(workSize, false, 1.0);
        auto effectOut = UIGraphicsGetCurrentContext();
        vImage_Buffer out { CGBitmapContextGetData(effectOut), CGBitmapContextGetHeight(effectOut),
            CGBitmapContextGetWidth(effectOut), CGBitmapContextGetBytesPerRow(effectOut) };

        if (hasBlur) {
            const uint32_t box = blurBoxSize(blurRadius);
            // Three box passes come close to a Gaussian blur. They alternate between the buffers,
            // as source and target must differ, and leave the result in out. Extending the edges
            // repeats the border pixels, so the rim does not fade.
            vImageBoxConvolve_ARGB8888(&in, &out, nullptr, 0, 0, box, box, nullptr, kvImageEdgeExtend);
            vImageBoxConvolve_ARGB8888(&out, &in, nullptr, 0, 0, box, box, nullptr, kvImageEdgeExtend);
            vImageBoxConvolve_ARGB8888(&in, &out, nullptr, 0, 0, box, box, nullptr, kvImageEdgeExtend);
        }
        bool effectImageBuffersAreSwapped = false;
        if (hasSaturationChange) {
            const auto matrix = saturationMatrix(saturationDeltaFactor);
            // After a blur the picture is in out, so the matrix writes back to in and the flag
            // records that. Without a blur the picture is still in in, and the result lands in
            // out.
            if (hasBlur) {
                vImageMatrixMultiply_ARGB8888(&out, &in, matrix.data(), 256, nullptr, nullptr, kvImageNoFlags);
                effectImageBuffersAreSwapped = true;
            } else {
                vImageMatrixMultiply_ARGB8888(&in, &out, matrix.data(), 256, nullptr, nullptr, kvImageNoFlags);
            }
        }
        // The output context is current: take its picture, close it, then the input context's.
        auto outImage = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        auto inImage = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        working = effectImageBuffersAreSwapped ? inImage : outImage;
        if (!working)
            return nullptr;
    }

    // Compose: the working picture, again through the mask when blurred, then the tint.
    UIGraphicsBeginImageContextWithOptions(workSize, false, 1.0);
    auto out = UIGraphicsGetCurrentContext();
    CGContextScaleCTM(out, 1.0, -1.0);
    CGContextTranslateCTM(out, 0, -workSize.height);
    CGContextDrawImage(out, whole, working->CGImage());
    if (hasBlur) {
        // Saving and restoring the state keeps the mask's clip from limiting the tint drawn
        // afterwards.
        CGContextSaveGState(out);
        if (maskImage)
            CGContextClipToMask(out, whole, maskImage->CGImage());
        CGContextDrawImage(out, whole, working->CGImage());
        CGContextRestoreGState(out);
    }
    // The tint covers the whole picture, so an opaque colour would hide it; pass one with some
    // transparency.
    if (tintColor) {
        CGContextSaveGState(out);
        CGContextSetFillColorWithColor(out, tintColor->CGColor());
        CGContextFillRect(out, whole);
        CGContextRestoreGState(out);
    }
    return imageFromContext();
}

// Draws the lines on a canvas exactly as large as their block, at the screen's scale. withFont is
// the font size. An empty list measures 0 x 0 and gives null.
std::shared_ptr<UIImage> imageFromText(const std::vector<std::string>& lines, double withFont,
    const std::shared_ptr<UIColor>& withTextColor, const std::shared_ptr<UIImage>& withBgImage,
    const std::shared_ptr<UIColor>& withBgColor)
{
    auto font = fontOrSystem(kAppFont, withFont);
    const auto boxes = measureLines(lines, font);
    const CGSize block = blockSize(boxes);
    const double width = block.width, height = block.height;
    if (width <= 0 || height <= 0)
        return nullptr;
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(width, height), false, UIScreen::mainScreen()->scale());
    auto ctx = UIGraphicsGetCurrentContext();
    // The background goes down before the text, which would otherwise be covered. A picture takes
    // precedence over a colour, and with neither the background stays transparent.
    if (withBgImage) {
        auto stretched = withBgImage->stretchableImageWithLeftCapWidth(0, 0);
        stretched->drawInRect(CGRectMake(0, 0, width, height));
    } else if (withBgColor) {
        CGContextSetFillColorWithColor(ctx, withBgColor->CGColor());
        CGContextFillRect(ctx, CGRectMake(0, 0, width, height));
    }
    drawLines(lines, boxes, font, withTextColor, 0, 0, width);
    return imageFromContext();
}

// Draws the lines in the middle of a canvas of fixed size at scale 2. Of andRect, the size is used
// and the origin ignored. An empty list gives a blank picture here, not null.
std::shared_ptr<UIImage> imageFromText(const std::vector<std::string>& lines, double withFont,
    const std::string& andFontName, const std::shared_ptr<UIColor>& withTextColor, CGRect andRect)
{
    auto font = fontOrSystem(andFontName, withFont);
    const auto boxes = measureLines(lines, font);
    const CGSize block = blockSize(boxes);
    const double textWidth = block.width, textHeight = block.height;
    if (andRect.size.width <= 0 || andRect.size.height <= 0)
        return nullptr;
    UIGraphicsBeginImageContextWithOptions(andRect.size, false, 2.0);
    const double first = boxes.empty() ? 0 : boxes.front().height;
    // One line sits centred; a block of several is centred as a whole.
    const double blockHeight = boxes.size() > 1 ? textHeight : first;
    // A text block of 120 x 20 on a canvas of 200 x 100 starts at (40, 40). A block larger than
    // the canvas gets a negative start and is cut evenly on both sides.
    drawLines(lines, boxes, font, withTextColor, (andRect.size.width - textWidth) * 0.5,
        (andRect.size.height - blockHeight) * 0.5, textWidth);
    return imageFromContext();
}

// Pictures the key window at the screen's scale; other windows are not included. Without a key
// window the result is an opaque picture with nothing drawn on it.
std::shared_ptr<UIImage> cutOffScreenImage()
{
    auto screen = UIScreen::mainScreen();
    UIGraphicsBeginImageContextWithOptions(screen->bounds().size, true, screen->scale());
    if (auto window = UIApplication::sharedApplication()->keyWindow())
        window->layer()->renderInContext(UIGraphicsGetCurrentContext());
    return imageFromContext();
}

// Fills the target completely, keeping the proportions and cutting off what sticks out. For 400 x
// 200 into 100 x 100 the factors are 0.25 and 0.5. The larger one wins, the picture becomes 200 x
// 100 and x starts at -50, so 50 are lost on each side.
std::shared_ptr<UIImage> imageByScalingAndCroppingForSize(const UIImage& image, CGSize target)
{
    const CGSize size = image.size();
    double factor = 0, scaledWidth = target.width, scaledHeight = target.height;
    CGPoint origin = CGPointZero;
    // An image without area would divide by zero, and one already at the target size needs no
    // scaling; both keep the target's own size and the zero origin.
    if (size.width > 0 && size.height > 0 && !(size == target)) {
        const double wf = target.width / size.width, hf = target.height / size.height;
        factor = std::max(wf, hf);
        scaledWidth = size.width * factor;
        scaledHeight = size.height * factor;
        if (wf > hf)
            origin.y = (target.height - scaledHeight) * 0.5;
        else if (wf < hf)
            origin.x = (target.width - scaledWidth) * 0.5;
    }
    UIGraphicsBeginImageContextWithOptions(target, false, 1.0);
    image.drawInRect(CGRectMake(origin.x, origin.y, scaledWidth, scaledHeight));
    auto result = imageFromContext();
    if (!result)
        Log::error("could not scale image");
    return result;
}

// Mirrors the stored pixels left to right: the CTM turns x into pw - x, so the first column lands
// at the right edge. The result is marked as upright.
std::shared_ptr<UIImage> fixOrientationLeftToRight(const UIImage& image)
{
    auto bitmap = image.CGImage();
    if (!bitmap)
        return nullptr;
    const size_t pw = CGImageGetWidth(bitmap), ph = CGImageGetHeight(bitmap);
    auto ctx = CGBitmapContextCreate(nullptr, pw, ph, CGImageGetBitsPerComponent(bitmap), 0,
        CGImageGetColorSpace(bitmap), CGImageGetBitmapInfo(bitmap));
    if (!ctx)
        return nullptr;
    CGContextTranslateCTM(ctx, double(pw), 1);
    CGContextScaleCTM(ctx, -1, 1);
    const auto o = image.imageOrientation();
    const bool quarter = o == UIImageOrientationLeft || o == UIImageOrientationLeftMirrored
        || o == UIImageOrientationRight || o == UIImageOrientationRightMirrored;
    CGContextDrawImage(ctx, quarter ? CGRectMake(0, 0, double(ph), double(pw)) : CGRectMake(0, 0, double(pw), double(ph)), bitmap);
    auto cg = CGBitmapContextCreateImage(ctx);
    return cg ? UIImage::imageWithCGImage(cg, 1.0, UIImageOrientationUp) : nullptr;
}

// Blurs the second argument; the unnamed first one is not used.
std::shared_ptr<UIImage> FilterWith(const UIImage&, const std::shared_ptr<UIImage>& image)
{
    if (!image || !image->CGImage())
        return nullptr;
    auto input = CIImage::imageWithCGImage(image->CGImage());
    auto filter = CIFilter::filterWithName("CIGaussianBlur");
    if (!filter)
        return nullptr;
    filter->setValue(input, kCIInputImageKey);
    filter->setValue(2.0, "inputRadius");
    auto output = filter->outputImage();
    if (!output)
        return nullptr;
    auto context = CIContext::contextWithOptions({ { kCIContextUseSoftwareRenderer, false } });
    // A Gaussian blur spreads past the borders, and the output's extent includes that margin, so
    // the result is somewhat larger than the input.
    auto cg = context->createCGImage(output, output->extent());
    return cg ? UIImage::imageWithCGImage(cg, 1.0, UIImageOrientationUp) : nullptr;
}

std::shared_ptr<UIImage> compressImage(const std::shared_ptr<UIImage>& image)
{
    if (!image)
        return nullptr;
    auto screen = UIScreen::mainScreen()->bounds().size;
    const double maxW = screen.width * 2, maxH = (screen.height - 64) * 2;
    const CGSize size = image->size();
    // The areas are compared, not the sides. On a 375 x 667 screen the limit is 750 x 1206, or
    // 904500, so a 3000 x 200 picture is returned unchanged although it is wider.
    if (size.width * size.height <= maxW * maxH)
        return image;
    // An area over the limit means that at least one side is over too, so the ratio exceeds 1 and
    // the picture is not enlarged. On that screen 1500 x 1206 has ratios 2 and 1 and becomes 750 x
    // 603.
    const double ratio = std::max(size.width / maxW, size.height / maxH);
    return scaledToSize(*image, CGSizeMake(size.width / ratio, size.height / ratio));
}

std::shared_ptr<UIImage> scaleImage(const std::shared_ptr<UIImage>& image, double scaleFactor)
{
    if (!image)
        return nullptr;
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(image->size().width * scaleFactor, image->size().height * scaleFactor), false, 1.0);
    // The canvas is already scaled, so the drawing is scaled by the same factor to fill it: 300 x
    // 200 at 0.5 fills 150 x 100.
    CGContextScaleCTM(UIGraphicsGetCurrentContext(), scaleFactor, scaleFactor);
    image->drawAtPoint(CGPointZero);
    return imageFromContext();
}

} // namespace UIImageCategory
