#pragma once
// A row of page dots, the current one highlighted; the current page is kept inside 0 ... n - 1.
#include <UIKit/UIControl.h>

class UIColor;

class UIPageControl : public UIControl {
public:
    static std::shared_ptr<UIPageControl> create(CGRect frame = CGRectZero);
    long numberOfPages() const { return m_pages; }
    void setNumberOfPages(long n);
    long currentPage() const { return m_current; }
    // A value outside the pages is pinned to the nearest end.
    void setCurrentPage(long page);
    bool hidesForSinglePage = false;
    std::shared_ptr<UIColor> pageIndicatorTintColor;
    std::shared_ptr<UIColor> currentPageIndicatorTintColor;
    void setPageIndicatorTintColor(const std::shared_ptr<UIColor>& c) { pageIndicatorTintColor = c; setNeedsDisplay(); }
    void setCurrentPageIndicatorTintColor(const std::shared_ptr<UIColor>& c) { currentPageIndicatorTintColor = c; setNeedsDisplay(); }
    CGSize sizeForNumberOfPages(long pages) const;
    void endTrackingWithTouch(CGPoint location) override;
    void drawRect(CGRect rect) override;
    CGSize sizeThatFits(CGSize) override { return sizeForNumberOfPages(m_pages); }

protected:
    explicit UIPageControl(CGRect frame) : UIControl(frame) {}

private:
    long m_pages = 0;
    long m_current = 0;
};
