#pragma once
// The carousel on the headless host: a window, a strip of plain coloured pages (each with a button
// in its corner), a data source and delegate that record every notification in order, and helpers
// that drive it with real touches on the manual clock.
#include "support/FolioTest.h"

#include <Edit/View/OtherViews/RZCarousel.h>
#include <Host/HeadlessHost.h>
#include <QuartzCore/CALayer.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIWindow.h>

#include <memory>
#include <string>
#include <vector>

namespace carousel_test {

constexpr double kPageW = 250, kPageH = 400;
constexpr CGRect kCarouselFrame { { 0, 100 }, { 375, 480 } };

inline uint32_t pageColour(int i)
{
    static const uint32_t colours[] = { 0xFFD83A3A, 0xFF2F9E44, 0xFF2D6CDF, 0xFFF0A020, 0xFF8E44AD, 0xFF17A2B8, 0xFF6D4C41 };
    return colours[i % 7];
}

inline std::shared_ptr<UIColor> uiColour(uint32_t argb)
{
    return UIColor::colorWithRed(((argb >> 16) & 0xff) / 255.0, ((argb >> 8) & 0xff) / 255.0, (argb & 0xff) / 255.0, 1);
}

class Pages : public RZCarouselDataSource, public RZCarouselDelegate {
public:
    std::vector<int> pages;           // one colour number per item
    std::vector<std::string> events;  // notifications in order
    std::vector<int> buttonTaps;      // pages whose button was tapped
    double width = kPageW;
    uint64_t visible = 21;
    bool answerViews = true;
    int made = 0;

    uint64_t numberOfItemsInCarousel(RZCarousel&) override { return pages.size(); }
    std::shared_ptr<UIView> carouselViewForItemAtIndex(RZCarousel&, uint64_t index, const std::shared_ptr<UIView>&) override
    {
        if (!answerViews)
            return nullptr;
        ++made;
        const int colour = pages.at(index);
        auto page = UIView::create(CGRectMake(0, 0, kPageW, kPageH));
        page->setBackgroundColor(uiColour(pageColour(colour)));
        page->setTag(100 + colour);
        auto button = UIButton::create(CGRectMake(10, 10, 60, 40));
        button->setBackgroundColor(UIColor::whiteColor());
        button->setTag(200 + colour);
        button->addAction([this, colour](UIControl&) { buttonTaps.push_back(colour); }, UIControlEventTouchUpInside);
        page->addSubview(button);
        return page;
    }
    std::optional<uint64_t> numberOfPlaceholdersInCarousel(RZCarousel&) override { return 0; }
    std::optional<uint64_t> numberOfVisibleItemsInCarousel(RZCarousel&) override { return visible; }

    std::optional<double> carouselItemWidth(RZCarousel&) override { return width; }
    std::optional<bool> carouselShouldWrap(RZCarousel&) override { return false; }

    void carouselWillBeginScrollingAnimation(RZCarousel&) override { events.push_back("willBeginScrolling"); }
    void carouselDidEndScrollingAnimation(RZCarousel&) override { events.push_back("didEndScrolling"); }
    void carouselDidScroll(RZCarousel&) override { events.push_back("didScroll"); }
    void carouselCurrentItemIndexUpdated(RZCarousel& c) override { events.push_back("current " + std::to_string(c.currentItemIndex())); }
    void carouselWillBeginDragging(RZCarousel&) override { events.push_back("willBeginDragging"); }
    void carouselDidEndDragging(RZCarousel&, bool decelerate) override { events.push_back(decelerate ? "didEndDragging decelerate" : "didEndDragging"); }
    void carouselWillBeginDecelerating(RZCarousel&) override { events.push_back("willBeginDecelerating"); }
    void carouselDidEndDecelerating(RZCarousel&) override { events.push_back("didEndDecelerating"); }
    void carouselWillBeginInert(RZCarousel&) override { events.push_back("willBeginInert"); }
    void carouselDidInert(RZCarousel&) override { events.push_back("didInert"); }
    void carouselDidSelectItemAtIndex(RZCarousel&, int64_t index) override { events.push_back("select " + std::to_string(index)); }

    // The events other than didScroll (layout passes scroll-update too).
    std::vector<std::string> notifications() const
    {
        std::vector<std::string> out;
        for (auto& e : events)
            if (e != "didScroll")
                out.push_back(e);
        return out;
    }
    // The events with each run of didScroll folded into one.
    std::vector<std::string> folded() const
    {
        std::vector<std::string> out;
        for (auto& e : events)
            if (!(e == "didScroll" && !out.empty() && out.back() == "didScroll"))
                out.push_back(e);
        return out;
    }
};

class CarouselFixture : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        HostOptions options;
        options.statusBar = false;
        host = std::make_unique<HeadlessHost>(options);
        window = UIWindow::create(CGRectMake(0, 0, 375, 667));
        window->setBackgroundColor(UIColor::whiteColor());
        window->makeKeyAndVisible();
        pages = std::make_shared<Pages>();
    }
    void TearDown() override
    {
        if (carousel)
            carousel->removeFromSuperview();
        carousel.reset();
        window->setHidden(true);
        window.reset();
        host.reset();
        FolioTest::TearDown();
    }

    // The editor's set-up: data source and delegate, rate 0.5, layout 8, then on screen.
    void show(int count)
    {
        pages->pages.clear();
        for (int i = 0; i < count; ++i)
            pages->pages.push_back(i);
        carousel = RZCarousel::initWithFrame(kCarouselFrame);
        carousel->setDataSource(pages);
        carousel->setDelegate(pages);
        carousel->setDecelerationRate(0.5);
        carousel->setType(8);
        window->addSubview(carousel);
        // The first layout pass runs before any item is counted, so the first page flips in once.
        advance(0.5);
        pages->events.clear();
    }

    std::shared_ptr<UIView> containerOf(int64_t index) const
    {
        auto v = carousel->itemViewAtIndex(index);
        return v ? v->superview() : nullptr;
    }
    // Where the centre of an item's container lands on the screen at rest.
    CGPoint screenCentreOf(int64_t index) const
    {
        auto c = containerOf(index);
        const CGPoint p = CATransform3DProjectPoint(c->layer()->transform(), CGPointMake(0, 0));
        return CGPointMake(kCarouselFrame.origin.x + kCarouselFrame.size.width / 2 + p.x, kCarouselFrame.origin.y + kCarouselFrame.size.height / 2 + p.y);
    }

    // A finger moving horizontally by `dx` in `steps` events over `seconds`, then lifted (or not).
    int drag(CGPoint from, double dx, double seconds, int steps, bool lift = true, double dy = 0)
    {
        const int f = host->touchDown(from);
        for (int i = 1; i <= steps; ++i) {
            host->advance(seconds / steps);
            host->touchMove(f, CGPointMake(from.x + dx * i / steps, from.y + dy * i / steps));
        }
        if (lift)
            host->touchUp(f);
        return f;
    }

    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<Pages> pages;
    std::shared_ptr<RZCarousel> carousel;
};

} // namespace carousel_test
