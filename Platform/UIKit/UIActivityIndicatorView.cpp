/*
 * Draws a spinner of twelve fading spokes and turns it with a repeating timer on the main run
 * loop, which moves a phase counter on and asks for a redraw. The timer id doubles as the
 * animating flag: starting sets it, stopping cancels and clears it, and visibility follows it
 * unless hiding is switched off.
 */
#include <UIKit/UIActivityIndicatorView.h>

#include <Foundation/Clock.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIGraphics.h>

#include <cmath>

std::shared_ptr<UIActivityIndicatorView> UIActivityIndicatorView::create(UIActivityIndicatorViewStyle style)
{
    auto v = makeObject<UIActivityIndicatorView>(style);
    v->setHidden(true);
    return v;
}

UIActivityIndicatorView::UIActivityIndicatorView(UIActivityIndicatorViewStyle style)
    : UIView(CGRectMake(0, 0, style == UIActivityIndicatorViewStyleWhiteLarge ? 37 : 20, style == UIActivityIndicatorViewStyleWhiteLarge ? 37 : 20))
    , m_style(style)
{
    setUserInteractionEnabled(false);
}

UIActivityIndicatorView::~UIActivityIndicatorView()
{
    if (m_timer)
        RunLoop::main().cancel(m_timer);
}

void UIActivityIndicatorView::setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle s)
{
    m_style = s;
    setNeedsDisplay();
}

void UIActivityIndicatorView::setHidesWhenStopped(bool h)
{
    m_hidesWhenStopped = h;
    // While the timer runs the view stays visible and the new value waits for stopAnimating;
    // otherwise it applies at once.
    if (!isAnimating())
        setHidden(h);
}

CGSize UIActivityIndicatorView::sizeThatFits(CGSize)
{
    CGFloat s = m_style == UIActivityIndicatorViewStyleWhiteLarge ? 37 : 20;
    return CGSizeMake(s, s);
}

void UIActivityIndicatorView::startAnimating()
{
    setHidden(false);
    // A second start must not schedule again: it would overwrite the only copy of the first
    // timer's id, which could then no longer be cancelled.
    if (m_timer)
        return;
    // The timer holds the view weakly, so a running spinner can still be destroyed; its destructor
    // then cancels the timer.
    std::weak_ptr<UIActivityIndicatorView> weak = weakSelf<UIActivityIndicatorView>();
    m_timer = RunLoop::main().schedule(currentClock().now() + 1.0 / 12, 1.0 / 12, { NSRunLoopCommonModes }, [weak] {
        if (auto strong = weak.lock()) {
            strong->m_phase = (strong->m_phase + 1) % 12;
            strong->setNeedsDisplay();
        }
    });
}

void UIActivityIndicatorView::stopAnimating()
{
    if (m_timer)
        RunLoop::main().cancel(m_timer);
    m_timer = 0;
    if (m_hidesWhenStopped)
        setHidden(true);
}

void UIActivityIndicatorView::drawRect(CGRect)
{
    auto c = UIGraphicsGetCurrentContext();
    if (!c)
        return;
    CGRect b = bounds();
    auto base = color ? color : (m_style == UIActivityIndicatorViewStyleGray ? UIColor::grayColor() : UIColor::whiteColor());
    CGFloat cx = b.size.width / 2, cy = b.size.height / 2, r = std::min(cx, cy);
    CGContextSetLineWidth(c, r / 5);
    CGContextSetLineCap(c, kCGLineCapRound);
    for (int i = 0; i < 12; ++i) {
        double a = i * M_PI / 6 - M_PI / 2;
        // Steps since spoke i was the brightest; adding 12 keeps the value from going negative. At
        // phase 3, spoke 3 has age 0 and alpha 1, spoke 2 has age 1 and alpha 0.93, and spoke 4
        // has age 11 and alpha 0.21.
        int age = (m_phase - i + 12) % 12;
        base->colorWithAlphaComponent(1.0 - age / 14.0)->setStroke();
        CGContextMoveToPoint(c, cx + std::cos(a) * r * 0.5, cy + std::sin(a) * r * 0.5);
        CGContextAddLineToPoint(c, cx + std::cos(a) * r * 0.95, cy + std::sin(a) * r * 0.95);
        CGContextStrokePath(c);
    }
}
