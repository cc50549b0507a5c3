/*
 * Animates a filled sine curve by redrawing it on a repeating timer. setPause starts or ends the
 * timer, tick changes amplitude and phase and asks for a redraw, and drawRect traces the curve
 * from waterYAt. The floating picture takes its height from the same function, so it stays in step
 * with the surface.
 */
#include <Main/View/RZWaterView.h>

#include <CoreGraphics/CGContext.h>
#include <Foundation/NSTimer.h>
#include <Foundation/RunLoop.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIScreen.h>

#include <cmath>

RZWaterView::RZWaterView(CGRect frame)
    : UIView(frame)
{
}

std::shared_ptr<RZWaterView> RZWaterView::initWithFrame(CGRect frame)
{
    auto view = makeObject<RZWaterView>(frame);
    view->setBackgroundColor(UIColor::clearColor());
    // The rest level scales with the screen: 180 points at a width of 320, about 211 at 375.
    view->m_baseline = 180 * UIScreen::mainScreen()->bounds().size.width / 320.0;
    return view;
}

// One wave is 360 points long and swings 5 to 7.5 points about the baseline. A tick adds 0.1 to
// the phase, which is 4 * 0.1 / pi = 0.127 rad, so the wave moves about 7.3 points to the left.
double RZWaterView::waterYAt(double x) const
{
    return m_amplitude * std::sin(x / 180 * M_PI + 4 * m_phase / M_PI) * 5 + m_baseline;
}

void RZWaterView::setPause(bool pause)
{
    // The old timer ends in either case, so a repeated setPause(false) does not leave two running.
    if (m_timer) {
        m_timer->invalidate();
        m_timer = nullptr;
    }
    if (pause)
        return;
    std::weak_ptr<RZWaterView> weak = self<RZWaterView>();
    // Common modes: the surface keeps moving while a scroll view is tracked.
    m_timer = NSTimer::timerWithTimeInterval(0.03, true, [weak](NSTimer& timer) {
        if (auto view = weak.lock())
            view->tick();
        else
            timer.invalidate();
    });
    RunLoop::main().addTimer(m_timer, NSRunLoopCommonModes);
}

void RZWaterView::tick()
{
    m_amplitude += m_rising ? 0.01 : -0.01;
    // Clamping at both ends turns the direction round; a sweep between 1.5 and 1 takes about 50
    // ticks, or 1.5 s.
    if (m_amplitude <= 1.0) {
        m_amplitude = 1.0;
        m_rising = true;
    } else if (m_amplitude >= 1.5) {
        m_amplitude = 1.5;
        m_rising = false;
    }
    m_phase += 0.1;
    if (m_duck) {
        CGRect f = m_duck->frame();
        f.origin.y = waterYAt(f.origin.x + f.size.width / 2) + 20;
        m_duck->setFrame(f);
    }
    setNeedsDisplay();
}

void RZWaterView::setHaveDuck(bool haveDuck)
{
    if (!haveDuck) {
        if (m_duck)
            m_duck->removeFromSuperview();
        m_duck = nullptr;
        return;
    }
    if (m_duck)
        return;
    const double W = UIScreen::mainScreen()->bounds().size.width;
    m_duck = UIImageView::create(CGRectMake(0.3 * W, m_baseline + 20, 80, 20));
    m_duck->setImage(UIImage::imageNamed("work_pic.jpg"));
    addSubview(m_duck);
}

void RZWaterView::drawRect(CGRect rect)
{
    // The base class draws nothing of its own (its look comes from subviews and the layer); calling
    // it would mark this view as one that draws nothing.
    auto ctx = UIGraphicsGetCurrentContext();
    const double W = UIScreen::mainScreen()->bounds().size.width;
    const double bottom = frame().size.height;
    CGContextMoveToPoint(ctx, 0, waterYAt(0));
    for (double x = 1; x <= W; x += 1)
        CGContextAddLineToPoint(ctx, x, waterYAt(x));
    CGContextAddLineToPoint(ctx, W, bottom);
    CGContextAddLineToPoint(ctx, 0, bottom);
    CGContextClosePath(ctx);
    if (waterColor)
        CGContextSetFillColorWithColor(ctx, waterColor->CGColor());
    CGContextFillPath(ctx);
}
