#pragma once
// Colours: RGBA or white-and-alpha, components kept as given (drawing clamps them to 0...1).
#include <CoreGraphics/CGColor.h>
#include <CoreGraphics/CGGeometry.h>
#include <Foundation/NSObject.h>

#include <memory>

class UIColor : public NSObject {
public:
    static std::shared_ptr<UIColor> colorWithRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
    static std::shared_ptr<UIColor> colorWithWhite(CGFloat white, CGFloat alpha);
    // nullptr for a nullptr colour.
    static std::shared_ptr<UIColor> colorWithCGColor(const CGColorRef& color);

    // The platform's named colours (white-and-alpha for the greys, RGB for the others).
    static std::shared_ptr<UIColor> clearColor();
    static std::shared_ptr<UIColor> blackColor();
    static std::shared_ptr<UIColor> darkGrayColor();
    static std::shared_ptr<UIColor> lightGrayColor();
    static std::shared_ptr<UIColor> whiteColor();
    static std::shared_ptr<UIColor> grayColor();
    static std::shared_ptr<UIColor> redColor();
    static std::shared_ptr<UIColor> greenColor();
    static std::shared_ptr<UIColor> blueColor();
    static std::shared_ptr<UIColor> cyanColor();
    static std::shared_ptr<UIColor> yellowColor();
    static std::shared_ptr<UIColor> magentaColor();
    static std::shared_ptr<UIColor> orangeColor();
    static std::shared_ptr<UIColor> purpleColor();
    static std::shared_ptr<UIColor> brownColor();

    std::shared_ptr<UIColor> colorWithAlphaComponent(CGFloat alpha) const;
    // RGB components (a white colour gives white three times). Always true here.
    bool getRed(CGFloat* red, CGFloat* green, CGFloat* blue, CGFloat* alpha) const;
    // Only white-and-alpha colours answer; false for RGB colours.
    bool getWhite(CGFloat* white, CGFloat* alpha) const;
    CGColorRef CGColor() const { return m_cg; }
    bool isWhiteColorSpace() const { return m_cg->model() == kCGColorSpaceModelMonochrome; }
    CGFloat alpha() const { return m_cg->alpha(); }
    // Same colour space and same components.
    bool isEqual(const std::shared_ptr<UIColor>& other) const;

    // Make this the fill / stroke (set: both) colour of the current UIGraphics context.
    void setFill() const;
    void setStroke() const;
    void set() const;

protected:
    explicit UIColor(CGColorRef cg) : m_cg(std::move(cg)) { }

private:
    CGColorRef m_cg;
};
