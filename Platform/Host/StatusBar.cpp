/*
 * Gathers what the status bar should show and draws it into an image. current() fills a
 * StatusBarContent from the application, the device facts and the clock; render() turns that value
 * alone into a picture by building a throwaway view tree of labels and GlyphViews and rendering
 * its layer. Nothing is kept between calls, so a change shows up at the next current() and
 * render() pair.
 */
#include <Host/StatusBar.h>

#include <CoreGraphics/CGContext.h>
#include <Foundation/Device.h>
#include <Foundation/NSDate.h>
#include <QuartzCore/CARenderer.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIView.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr CGFloat kHeight = 20;
constexpr CGFloat kMargin = 6;

// The glyphs drawn in code: signal dots, the Wi-Fi fan, the battery.
class GlyphView : public UIView {
public:
    enum Kind { Signal, WiFi, Battery };
    static std::shared_ptr<GlyphView> create(Kind kind, CGRect frame, bool light, double level = 1)
    {
        // The kind, ink and level are set after construction, which is early enough because
        // drawRect reads them only when the layer is drawn. The level is clamped so the battery's
        // fill cannot leave its outline.
        auto v = makeObject<GlyphView>(frame);
        v->m_kind = kind;
        v->m_light = light;
        v->m_level = std::clamp(level, 0.0, 1.0);
        v->setBackgroundColor(UIColor::clearColor());
        return v;
    }
    void drawRect(CGRect) override
    {
        auto c = UIGraphicsGetCurrentContext();
        if (!c)
            return;
        const CGFloat ink = m_light ? 1 : 0;
        CGRect b = bounds();
        switch (m_kind) {
        case Signal:
            for (int i = 0; i < 5; ++i) {
                // Dots 5.5 wide at a pitch of 6.5 leave gaps of 1; the fifth runs from 26.5 to 32,
                // inside the 33 points that render() gives this glyph.
                CGRect dot = CGRectMake(i * 6.5 + 0.5, (b.size.height - 5.5) / 2, 5.5, 5.5);
                CGContextSetGrayFillColor(c, ink, 1);
                CGContextFillEllipseInRect(c, dot);
            }
            break;
        case WiFi: {
            // Three arcs and a dot, opening upwards from the bottom centre.
            const CGFloat cx = b.size.width / 2, cy = b.size.height - 1.5;
            CGContextSetGrayStrokeColor(c, ink, 1);
            CGContextSetLineWidth(c, 1.6);
            for (CGFloat r : { 4.0, 7.5, 11.0 }) {
                CGContextBeginPath(c);
                // y grows downwards, so the negative angles from -135 to -45 degrees sweep across
                // the top of the centre point.
                CGContextAddArc(c, cx, cy, r, -M_PI * 3 / 4, -M_PI / 4, 0);
                CGContextStrokePath(c);
            }
            CGContextSetGrayFillColor(c, ink, 1);
            CGContextFillEllipseInRect(c, CGRectMake(cx - 1.3, cy - 1.3, 2.6, 2.6));
            break;
        }
        case Battery: {
            // The half-point offsets put the one-point stroke of the left, top and bottom edges on
            // whole points. The 3.5 taken from the width leaves room for the terminal: at width 25
            // the body ends at 22 and the terminal covers 22.5 to 24.
            const CGRect body = CGRectMake(0.5, (b.size.height - 11) / 2, b.size.width - 3.5, 11);
            CGContextSetGrayStrokeColor(c, ink, 1);
            CGContextSetLineWidth(c, 1);
            CGContextStrokeRect(c, body);
            CGContextSetGrayFillColor(c, ink, 1);
            CGContextFillRect(c, CGRectMake(CGRectGetMaxX(body) + 0.5, CGRectGetMidY(body) - 2, 1.5, 4));
            // At width 25 the space inside the inset is 17.5 wide, so a level of 0.5 fills 8.75
            // points from the left.
            CGRect fill = CGRectInset(body, 2, 2);
            fill.size.width *= m_level;
            CGContextFillRect(c, fill);
            break;
        }
        }
    }

protected:
    using UIView::UIView;

private:
    Kind m_kind = Signal;
    bool m_light = false;
    double m_level = 1;
};

std::shared_ptr<UILabel> label(const std::string& text, const std::shared_ptr<UIFont>& font, bool light)
{
    auto l = UILabel::create(CGRectZero);
    l->setText(text);
    l->setFont(font);
    l->setTextColor(light ? UIColor::whiteColor() : UIColor::blackColor());
    l->setBackgroundColor(UIColor::clearColor());
    // The size depends on the text and the font, so this comes after both; render() places the
    // label by the resulting frame.
    l->sizeToFit();
    return l;
}

} // namespace

namespace StatusBar {

std::string timeText(double secondsSince1970)
{
    // The time zone is asked for on each call, so a changed zone shows in the next text.
    return NSDateFormatter("H:mm", NSTimeZone::systemTimeZone()).stringFromDate(NSDate::dateWithTimeIntervalSince1970(secondsSince1970));
}

StatusBarContent current()
{
    // Without an application the defaults stand: visible, in the default style. The battery level
    // is not read here and stays at 1, a full battery.
    StatusBarContent content;
    if (auto app = UIApplication::sharedApplication()) {
        app->updateStatusBarAppearance();
        content.hidden = app->isStatusBarHidden();
        content.style = app->statusBarStyle();
    }
    const DeviceFacts facts = Device::current();
    content.carrier = facts.carrier;
    content.networkType = facts.networkType;
    content.time = timeText(NSDate::date().timeIntervalSince1970);
    return content;
}

CGImageRef render(const StatusBarContent& content, CGFloat width, CGFloat scale)
{
    if (content.hidden)
        return nullptr;
    const bool light = content.style == UIStatusBarStyleLightContent;
    auto bar = UIView::create(CGRectMake(0, 0, width, kHeight));
    bar->setBackgroundColor(UIColor::clearColor());
    // Despite its name it also sets the left edge. Both are rounded to keep text on whole points:
    // a label 15 high gets y = round(2.5) = 3.
    auto centreY = [](const std::shared_ptr<UIView>& v, CGFloat x) {
        CGRect f = v->frame();
        f.origin = CGPointMake(std::round(x), std::round((kHeight - f.size.height) / 2));
        v->setFrame(f);
    };

    // x is the running left edge. With a carrier the dots start at 6 and the name at 43; a name 40
    // wide puts the network type at 88. Without a carrier the network type moves up to 6.
    CGFloat x = kMargin;
    if (!content.carrier.empty()) {
        auto signal = GlyphView::create(GlyphView::Signal, CGRectMake(x, 0, 33, kHeight), light);
        bar->addSubview(signal);
        x += 33 + 4;
        auto carrier = label(content.carrier, UIFont::systemFontOfSize(12), light);
        centreY(carrier, x);
        bar->addSubview(carrier);
        x += carrier->frame().size.width + 5;
    }
    if (content.networkType == "WIFI") {
        bar->addSubview(GlyphView::create(GlyphView::WiFi, CGRectMake(x, 3, 15, 13), light));
    } else if (!content.networkType.empty() && content.networkType != "notReachable") {
        auto type = label(content.networkType, UIFont::systemFontOfSize(12), light);
        centreY(type, x);
        bar->addSubview(type);
    }

    auto time = label(content.time, UIFont::boldSystemFontOfSize(12), light);
    // Centred on the whole bar, whatever the left side takes up: at width 375 a text 31 wide
    // starts at 172.
    centreY(time, (width - time->frame().size.width) / 2);
    bar->addSubview(time);

    const CGFloat batteryWidth = 25;
    bar->addSubview(GlyphView::create(GlyphView::Battery, CGRectMake(width - kMargin - batteryWidth, 0, batteryWidth, kHeight), light, content.batteryLevel));

    // The bar is in no window, so layout is forced here before its layer is rendered.
    bar->layoutIfNeeded();
    return CARenderer::renderToImage(*bar->layer(), scale);
}

} // namespace StatusBar
