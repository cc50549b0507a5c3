/*
 * Draws a centred row of dots and turns a tap on either half into a step of one page. Changes of
 * the page count and of the current page both end in setCurrentPage, which keeps the index in
 * range and asks for a redraw.
 */
#include <UIKit/UIPageControl.h>

#include <UIKit/UIColor.h>
#include <UIKit/UIGraphics.h>

#include <algorithm>

namespace {
constexpr CGFloat kDot = 7;
constexpr CGFloat kPitch = 16;
}

std::shared_ptr<UIPageControl> UIPageControl::create(CGRect frame)
{
    return makeObject<UIPageControl>(frame);
}

void UIPageControl::setNumberOfPages(long n)
{
    m_pages = std::max(0L, n);
    // Pins the old index to the new count: at index 4, a cut to 3 pages gives 2.
    setCurrentPage(m_current);
}

void UIPageControl::setCurrentPage(long page)
{
    // Without pages the upper bound would be -1, below the lower one, which std::clamp does not
    // allow.
    m_current = m_pages == 0 ? 0 : std::clamp(page, 0L, m_pages - 1);
    setNeedsDisplay();
}

CGSize UIPageControl::sizeForNumberOfPages(long pages) const
{
    // Three pages span 2 * 16 + 7 = 39 points.
    return CGSizeMake(pages <= 0 ? 0 : CGFloat(pages - 1) * kPitch + kDot, 37);
}

void UIPageControl::endTrackingWithTouch(CGPoint p)
{
    // A tap on one side of the current dot moves one page that way.
    CGFloat mid = bounds().size.width / 2;
    long before = m_current;
    setCurrentPage(m_current + (p.x < mid ? -1 : 1));
    if (m_current != before)
        sendActionsForControlEvents(UIControlEventValueChanged);
}

void UIPageControl::drawRect(CGRect)
{
    auto c = UIGraphicsGetCurrentContext();
    if (!c || m_pages == 0 || (hidesForSinglePage && m_pages == 1))
        return;
    CGRect b = bounds();
    CGFloat x = (b.size.width - sizeForNumberOfPages(m_pages).width) / 2;
    for (long i = 0; i < m_pages; ++i) {
        auto color = i == m_current ? (currentPageIndicatorTintColor ? currentPageIndicatorTintColor : UIColor::whiteColor())
                                    : (pageIndicatorTintColor ? pageIndicatorTintColor : UIColor::colorWithWhite(1, 0.2));
        color->setFill();
        CGContextFillEllipseInRect(c, CGRectMake(x + CGFloat(i) * kPitch, (b.size.height - kDot) / 2, kDot, kDot));
    }
}
