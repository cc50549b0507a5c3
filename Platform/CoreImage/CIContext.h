#pragma once
// Renders Core Image images into bitmaps (8-bit sRGB, premultiplied, the platform's native layout).
#include <CoreGraphics/CGImage.h>
#include <CoreImage/CIImage.h>
#include <Foundation/NSObject.h>

#include <map>
#include <memory>
#include <string>

extern const std::string kCIContextUseSoftwareRenderer;

class CIContext : public NSObject {
public:
    // Options are accepted and kept (every renderer here runs on the CPU).
    static std::shared_ptr<CIContext> contextWithOptions(const std::map<std::string, bool>& options = {});
    // The part of `image` inside `fromRect` (the image's coordinates: pixels, y up), rounded outward;
    // nullptr when it misses the image.
    CGImageRef createCGImage(const std::shared_ptr<CIImage>& image, CGRect fromRect) const;
    const std::map<std::string, bool>& options() const { return m_options; }

protected:
    CIContext() = default;

private:
    std::map<std::string, bool> m_options;
};
