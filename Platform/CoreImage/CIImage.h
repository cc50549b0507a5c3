#pragma once
// Core Image values. A CIImage holds its pixels in the working space: linear-light (sRGB primaries),
// premultiplied RGBA floats, row 0 at the top of its extent. Coordinates are the platform's: pixels,
// origin at the bottom left of the extent, y up. Colours are given in sRGB and linearised when used.
#include <CoreGraphics/CGColor.h>
#include <CoreGraphics/CGGeometry.h>
#include <CoreGraphics/CGImage.h>
#include <Foundation/NSObject.h>

#include <memory>
#include <vector>

class CIImage : public NSObject {
public:
    // The stored pixels of the bitmap (no orientation is applied); extent (0, 0, width, height).
    static std::shared_ptr<CIImage> imageWithCGImage(const CGImageRef& image);
    // `pixels` holds extent width x height x 4 floats (premultiplied linear RGBA).
    static std::shared_ptr<CIImage> create(CGRect extent, std::vector<float> pixels, bool opaque = false);

    CGRect extent() const { return m_extent; }
    size_t width() const { return m_w; }
    size_t height() const { return m_h; }
    bool isOpaque() const { return m_opaque; }
    const std::vector<float>& pixels() const { return m_pixels; }
    // The pixel at column x, row y from the top of the extent.
    const float* pixel(size_t x, size_t y) const { return &m_pixels[(y * m_w + x) * 4]; }

protected:
    CIImage(CGRect extent, std::vector<float> pixels, bool opaque);

private:
    CGRect m_extent;
    size_t m_w = 0, m_h = 0;
    std::vector<float> m_pixels;
    bool m_opaque = false;
};

class CIColor : public NSObject {
public:
    static std::shared_ptr<CIColor> colorWithRed(double r, double g, double b, double a = 1);
    // nullptr for a nullptr colour.
    static std::shared_ptr<CIColor> colorWithCGColor(const CGColorRef& color);
    double red() const { return m_c[0]; }
    double green() const { return m_c[1]; }
    double blue() const { return m_c[2]; }
    double alpha() const { return m_c[3]; }

protected:
    CIColor(double r, double g, double b, double a) : m_c { r, g, b, a } { }

private:
    double m_c[4];
};

class CIVector : public NSObject {
public:
    static std::shared_ptr<CIVector> vectorWithX(double x);
    static std::shared_ptr<CIVector> vectorWithX(double x, double y);
    static std::shared_ptr<CIVector> vectorWithX(double x, double y, double z, double w);
    static std::shared_ptr<CIVector> vectorWithValues(const std::vector<double>& values);
    size_t count() const { return m_v.size(); }
    // 0 past the end, as on the platform.
    double valueAtIndex(size_t i) const { return i < m_v.size() ? m_v[i] : 0; }
    double X() const { return valueAtIndex(0); }
    double Y() const { return valueAtIndex(1); }
    double Z() const { return valueAtIndex(2); }
    double W() const { return valueAtIndex(3); }

protected:
    explicit CIVector(std::vector<double> v) : m_v(std::move(v)) { }

private:
    std::vector<double> m_v;
};

// sRGB transfer functions of the working space.
float CISRGBToLinear(float v);
float CILinearToSRGB(float v);
