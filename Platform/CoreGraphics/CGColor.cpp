/*
 * Makes colours and the two device colour spaces and answers questions about them. Each colour
 * made here passes through CGColor::create, which fixes the component count for its model so that
 * alpha is the last entry, and the accessors and the copy with a new alpha rely on that. The space
 * objects are made on first use and shared from then on.
 */
#include <CoreGraphics/CGColor.h>

std::shared_ptr<CGColorSpace> CGColorSpace::deviceRGB()
{
    static auto s = makeObject<CGColorSpace>(kCGColorSpaceModelRGB);
    return s;
}

std::shared_ptr<CGColorSpace> CGColorSpace::deviceGray()
{
    static auto s = makeObject<CGColorSpace>(kCGColorSpaceModelMonochrome);
    return s;
}

CGColorSpaceRef CGColorSpaceCreateDeviceRGB() { return CGColorSpace::deviceRGB(); }
CGColorSpaceRef CGColorSpaceCreateDeviceGray() { return CGColorSpace::deviceGray(); }

std::shared_ptr<CGColor> CGColor::create(CGColorSpaceModel model, std::vector<double> components)
{
    // Short input is padded with 1.0 and long input is cut, so RGB { 0.2, 0.4 } becomes 0.2, 0.4,
    // 1, 1 and a missing alpha means opaque.
    size_t want = model == kCGColorSpaceModelRGB ? 4 : 2;
    components.resize(want, 1.0);
    return makeObject<CGColor>(model, std::move(components));
}

CGColorRef CGColorCreateGenericRGB(double r, double g, double b, double a) { return CGColor::create(kCGColorSpaceModelRGB, { r, g, b, a }); }
CGColorRef CGColorCreateGenericGray(double w, double a) { return CGColor::create(kCGColorSpaceModelMonochrome, { w, a }); }

CGColorRef CGColorCreate(const CGColorSpaceRef& space, const double* c)
{
    if (!c)
        return nullptr;
    // Without a space the values are read as RGB, so c must then hold four of them.
    if (space && space->model() == kCGColorSpaceModelMonochrome)
        return CGColorCreateGenericGray(c[0], c[1]);
    return CGColorCreateGenericRGB(c[0], c[1], c[2], c[3]);
}

CGColorRef CGColorCreateCopyWithAlpha(const CGColorRef& c, double alpha)
{
    if (!c)
        return nullptr;
    auto comps = c->components();
    comps.back() = alpha;
    return CGColor::create(c->model(), comps);
}

bool CGColorEqualToColor(const CGColorRef& a, const CGColorRef& b)
{
    if (!a || !b)
        return !a && !b;
    return a->model() == b->model() && a->components() == b->components();
}

double CGColorGetAlpha(const CGColorRef& c) { return c ? c->alpha() : 0; }
size_t CGColorGetNumberOfComponents(const CGColorRef& c) { return c ? c->components().size() : 0; }
const double* CGColorGetComponents(const CGColorRef& c) { return c ? c->components().data() : nullptr; }
