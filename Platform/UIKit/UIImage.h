#pragma once
// Pictures: a bitmap (CGImage) with a scale (pixels per point), an orientation (how the stored
// bitmap is turned for display), optional cap insets (stretching) and, for animated pictures, frames.
#include <CoreGraphics/CGContext.h>
#include <CoreGraphics/CGGeometry.h>
#include <CoreGraphics/CGImage.h>
#include <Foundation/NSObject.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The platform's orientation numbers (equal to the photo library's asset orientations).
enum UIImageOrientation {
    UIImageOrientationUp = 0,
    UIImageOrientationDown = 1,          // turned 180 degrees
    UIImageOrientationLeft = 2,          // shown turned 90 degrees counter-clockwise
    UIImageOrientationRight = 3,         // shown turned 90 degrees clockwise
    UIImageOrientationUpMirrored = 4,
    UIImageOrientationDownMirrored = 5,
    UIImageOrientationLeftMirrored = 6,
    UIImageOrientationRightMirrored = 7,
};
enum UIImageResizingMode { UIImageResizingModeTile = 0, UIImageResizingModeStretch = 1 };
enum UIImageRenderingMode { UIImageRenderingModeAutomatic = 0, UIImageRenderingModeAlwaysOriginal = 1, UIImageRenderingModeAlwaysTemplate = 2 };

class UIImage : public NSObject {
public:
    // A bundle picture by name ("icon", "icon.png", "X.bundle/icon"); "@2x"/"@3x" files are found
    // (the main screen's scale first) and give the picture that scale. nullptr for a missing or
    // unreadable picture or a name that leaves the bundle. Pictures are cached by file.
    static std::shared_ptr<UIImage> imageNamed(const std::string& name);
    // A picture file; an "@2x"/"@3x" name gives that scale. nullptr when missing or undecodable.
    static std::shared_ptr<UIImage> imageWithContentsOfFile(const std::string& path);
    // JPEG, PNG or GIF (first frame) bytes; a JPEG's EXIF orientation becomes the orientation.
    static std::shared_ptr<UIImage> imageWithData(std::string_view data, CGFloat scale = 1);
    static std::shared_ptr<UIImage> imageWithCGImage(const CGImageRef& image, CGFloat scale = 1, UIImageOrientation orientation = UIImageOrientationUp);
    // Every frame of a GIF, as an animated picture (the first frame's bitmap is its own).
    static std::shared_ptr<UIImage> animatedImageWithGIFData(std::string_view data, CGFloat scale = 1);
    static std::shared_ptr<UIImage> animatedImageWithImages(const std::vector<std::shared_ptr<UIImage>>& images, double duration);

    const CGImageRef& CGImage() const { return m_cg; }
    // In points, as displayed: a quarter-turn orientation swaps the bitmap's width and height.
    CGSize size() const;
    CGFloat scale() const { return m_scale; }
    UIImageOrientation imageOrientation() const { return m_orientation; }
    const std::vector<std::shared_ptr<UIImage>>& images() const { return m_images; }
    double duration() const { return m_duration; }

    // A copy that stretches: the caps (in points) are drawn at their size, the middle band stretched.
    std::shared_ptr<UIImage> resizableImageWithCapInsets(UIEdgeInsets capInsets, UIImageResizingMode mode = UIImageResizingModeTile) const;
    // Caps left and top; right = width - left - 1 and bottom = height - top - 1 (0 when left/top is 0),
    // so a band one point wide is stretched; both 0 stretches the whole picture.
    std::shared_ptr<UIImage> stretchableImageWithLeftCapWidth(long leftCapWidth, long topCapHeight) const;
    UIEdgeInsets capInsets() const { return m_capInsets; }
    UIImageResizingMode resizingMode() const { return m_resizingMode; }
    long leftCapWidth() const { return (long)m_capInsets.left; }
    long topCapHeight() const { return (long)m_capInsets.top; }
    std::shared_ptr<UIImage> imageWithRenderingMode(UIImageRenderingMode mode) const;
    UIImageRenderingMode renderingMode() const { return m_renderingMode; }

    // Draws upright into the current UIGraphics context (orientation and caps applied).
    void drawInRect(CGRect rect) const;
    void drawInRect(CGRect rect, CGBlendMode blendMode, CGFloat alpha) const;
    void drawAtPoint(CGPoint point) const;
    void drawAtPoint(CGPoint point, CGBlendMode blendMode, CGFloat alpha) const;
    // The same into any context in user space (a flipped, y-down space as UIKit draws).
    void drawInContext(const CGContextRef& context, CGRect rect, CGBlendMode blendMode = kCGBlendModeNormal, CGFloat alpha = 1) const;

    // The transform that maps the unit square of the stored bitmap (row 0 at the top, y down) to the
    // unit square of the upright picture: the drawing transform of each orientation.
    static CGAffineTransform orientationTransform(UIImageOrientation orientation);
    // This picture's pixels turned upright (the bitmap itself when already up).
    CGImageRef uprightCGImage() const;

protected:
    UIImage(CGImageRef cg, CGFloat scale, UIImageOrientation orientation);

private:
    void drawPreservingPath(const CGContextRef& c, CGRect rect, CGBlendMode blendMode, CGFloat alpha) const;
    void drawStretched(const CGContextRef& c, CGRect rect, double alpha) const;
    CGImageRef m_cg;
    CGFloat m_scale = 1;
    UIImageOrientation m_orientation = UIImageOrientationUp;
    UIEdgeInsets m_capInsets;
    UIImageResizingMode m_resizingMode = UIImageResizingModeTile;
    UIImageRenderingMode m_renderingMode = UIImageRenderingModeAutomatic;
    std::vector<std::shared_ptr<UIImage>> m_images;
    double m_duration = 0;
};

// JPEG bytes at quality 0...1 (clamped); nullopt for a nullptr picture. The orientation is applied
// (the bytes hold the upright picture).
std::optional<std::string> UIImageJPEGRepresentation(const std::shared_ptr<UIImage>& image, CGFloat compressionQuality);
// PNG bytes of the upright picture; nullopt for a nullptr picture.
std::optional<std::string> UIImagePNGRepresentation(const std::shared_ptr<UIImage>& image);
