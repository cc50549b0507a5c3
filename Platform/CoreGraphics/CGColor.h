#pragma once
// Colour spaces and colours. A colour is an immutable value held by shared pointer (CGColorRef);
// nullptr plays the platform's NULL colour. Components are kept as given (not clamped); drawing
// clamps them to 0...1.
#include <Foundation/NSObject.h>

#include <memory>
#include <vector>

enum CGColorSpaceModel { kCGColorSpaceModelMonochrome = 0, kCGColorSpaceModelRGB = 1 };

class CGColorSpace : public NSObject {
public:
    CGColorSpaceModel model() const { return m_model; }
    size_t numberOfComponents() const { return m_model == kCGColorSpaceModelRGB ? 3 : 1; }

    static std::shared_ptr<CGColorSpace> deviceRGB();
    static std::shared_ptr<CGColorSpace> deviceGray();

protected:
    explicit CGColorSpace(CGColorSpaceModel m) : m_model(m) { }

private:
    CGColorSpaceModel m_model;
};
using CGColorSpaceRef = std::shared_ptr<CGColorSpace>;

CGColorSpaceRef CGColorSpaceCreateDeviceRGB();
CGColorSpaceRef CGColorSpaceCreateDeviceGray();
inline void CGColorSpaceRelease(const CGColorSpaceRef&) { }
inline CGColorSpaceModel CGColorSpaceGetModel(const CGColorSpaceRef& s) { return s ? s->model() : kCGColorSpaceModelRGB; }

class CGColor : public NSObject {
public:
    // RGB: r, g, b, a. Monochrome: white, a.
    static std::shared_ptr<CGColor> create(CGColorSpaceModel model, std::vector<double> components);

    CGColorSpaceModel model() const { return m_model; }
    // The components including alpha (4 for RGB, 2 for monochrome).
    const std::vector<double>& components() const { return m_components; }
    double alpha() const { return m_components.back(); }
    // The colour as RGBA (a monochrome colour gives white, white, white, alpha).
    double red() const { return m_components[0]; }
    double green() const { return m_model == kCGColorSpaceModelRGB ? m_components[1] : m_components[0]; }
    double blue() const { return m_model == kCGColorSpaceModelRGB ? m_components[2] : m_components[0]; }

protected:
    CGColor(CGColorSpaceModel model, std::vector<double> c) : m_model(model), m_components(std::move(c)) { }

private:
    CGColorSpaceModel m_model;
    std::vector<double> m_components;
};
using CGColorRef = std::shared_ptr<const CGColor>;

CGColorRef CGColorCreateGenericRGB(double r, double g, double b, double a);
CGColorRef CGColorCreateGenericGray(double white, double a);
// `components` holds the space's components followed by alpha.
CGColorRef CGColorCreate(const CGColorSpaceRef& space, const double* components);
CGColorRef CGColorCreateCopyWithAlpha(const CGColorRef& c, double alpha);
inline void CGColorRelease(const CGColorRef&) { }
// Same space and same components; two nullptr colours are equal.
bool CGColorEqualToColor(const CGColorRef& a, const CGColorRef& b);
double CGColorGetAlpha(const CGColorRef& c);
size_t CGColorGetNumberOfComponents(const CGColorRef& c);
// nullptr for a nullptr colour.
const double* CGColorGetComponents(const CGColorRef& c);
