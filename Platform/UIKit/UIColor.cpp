/*
 * Factories wrap a CoreGraphics colour in a shared UIColor, and the named colours all go through
 * the RGB or the white-and-alpha factory. That choice decides which colour model the object has,
 * and so whether getWhite answers later. No method here changes an existing colour: a new alpha
 * gives a new object. setFill and setStroke pass the wrapped colour to whichever UIGraphics
 * context is current at the time of the call.
 */
#include <UIKit/UIColor.h>
#include <UIKit/UIGraphics.h>

std::shared_ptr<UIColor> UIColor::colorWithRed(CGFloat r, CGFloat g, CGFloat b, CGFloat a) { return makeObject<UIColor>(CGColorCreateGenericRGB(r, g, b, a)); }
std::shared_ptr<UIColor> UIColor::colorWithWhite(CGFloat w, CGFloat a) { return makeObject<UIColor>(CGColorCreateGenericGray(w, a)); }
// The null check matters because the accessors dereference the wrapped colour without testing it.
std::shared_ptr<UIColor> UIColor::colorWithCGColor(const CGColorRef& c) { return c ? makeObject<UIColor>(c) : nullptr; }

// Built as white 0 with alpha 0, so getWhite succeeds on it and reports 0 and 0.
std::shared_ptr<UIColor> UIColor::clearColor() { return colorWithWhite(0, 0); }
std::shared_ptr<UIColor> UIColor::blackColor() { return colorWithWhite(0, 1); }
std::shared_ptr<UIColor> UIColor::darkGrayColor() { return colorWithWhite(1.0 / 3, 1); }
std::shared_ptr<UIColor> UIColor::lightGrayColor() { return colorWithWhite(2.0 / 3, 1); }
std::shared_ptr<UIColor> UIColor::whiteColor() { return colorWithWhite(1, 1); }
std::shared_ptr<UIColor> UIColor::grayColor() { return colorWithWhite(0.5, 1); }
std::shared_ptr<UIColor> UIColor::redColor() { return colorWithRed(1, 0, 0, 1); }
std::shared_ptr<UIColor> UIColor::greenColor() { return colorWithRed(0, 1, 0, 1); }
std::shared_ptr<UIColor> UIColor::blueColor() { return colorWithRed(0, 0, 1, 1); }
std::shared_ptr<UIColor> UIColor::cyanColor() { return colorWithRed(0, 1, 1, 1); }
std::shared_ptr<UIColor> UIColor::yellowColor() { return colorWithRed(1, 1, 0, 1); }
std::shared_ptr<UIColor> UIColor::magentaColor() { return colorWithRed(1, 0, 1, 1); }
std::shared_ptr<UIColor> UIColor::orangeColor() { return colorWithRed(1, 0.5, 0, 1); }
std::shared_ptr<UIColor> UIColor::purpleColor() { return colorWithRed(0.5, 0, 0.5, 1); }
std::shared_ptr<UIColor> UIColor::brownColor() { return colorWithRed(0.6, 0.4, 0.2, 1); }

std::shared_ptr<UIColor> UIColor::colorWithAlphaComponent(CGFloat alpha) const { return makeObject<UIColor>(CGColorCreateCopyWithAlpha(m_cg, alpha)); }

// Each output pointer may be null when the caller doesn't want that component.
bool UIColor::getRed(CGFloat* r, CGFloat* g, CGFloat* b, CGFloat* a) const
{
    if (r)
        *r = m_cg->red();
    if (g)
        *g = m_cg->green();
    if (b)
        *b = m_cg->blue();
    if (a)
        *a = m_cg->alpha();
    return true;
}

bool UIColor::getWhite(CGFloat* w, CGFloat* a) const
{
    // An RGB colour leaves both outputs untouched, even a neutral one such as 0.5, 0.5, 0.5.
    if (!isWhiteColorSpace())
        return false;
    // For a monochrome colour the red accessor yields the white value.
    if (w)
        *w = m_cg->red();
    if (a)
        *a = m_cg->alpha();
    return true;
}

// A null argument compares unequal instead of being dereferenced.
bool UIColor::isEqual(const std::shared_ptr<UIColor>& other) const { return other && CGColorEqualToColor(m_cg, other->m_cg); }

void UIColor::setFill() const { CGContextSetFillColorWithColor(UIGraphicsGetCurrentContext(), m_cg); }
void UIColor::setStroke() const { CGContextSetStrokeColorWithColor(UIGraphicsGetCurrentContext(), m_cg); }
void UIColor::set() const
{
    setFill();
    setStroke();
}
