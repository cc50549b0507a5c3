/*
 * Draws a custom horizontal scroll indicator from two one-point-high subviews, a translucent track
 * and a solid thumb. Being subviews, they travel with the content, so their x must be shifted by
 * the content offset whenever it changes. Enabling creates and attaches both views, then observes
 * content size and offset; each change leads through observeValueForKeyPath to
 * cr_refreshScrollIndicator. Views and observation ids live in a registry keyed by scroll view
 * address.
 */
#include <Main/Category/UIScrollView+CRScrollIndicator.h>

#include <UIKit/UIColor.h>
#include <UIKit/UIScrollView.h>

#include <algorithm>
#include <map>

namespace UIScrollViewCRScrollIndicator {

namespace {

// The views and observations attached to each scroll view (the platform's associated objects).
struct Attached {
    // Weak, so the registry does not keep a scroll view alive and can tell when it has gone.
    std::weak_ptr<UIScrollView> owner;
    std::shared_ptr<UIView> track;
    std::shared_ptr<UIView> thumb;
    bool observing = false;
    uint64_t offsetObservation = 0;
    uint64_t sizeObservation = 0;
};

std::map<const UIScrollView*, Attached>& registry()
{
    // Never destroyed: scroll views that live until the process exits (a screen still on the
    // stack) look their entry up while the statics go.
    static auto* const registered = new std::map<const UIScrollView*, Attached>();
    auto& attached = *registered;
    // Entries of scroll views that are gone are dropped as new ones come.
    for (auto it = attached.begin(); it != attached.end();) {
        // The sweep runs before every lookup, so a new scroll view at a reused address cannot
        // inherit the views of a dead one.
        if (it->second.owner.expired())
            it = attached.erase(it);
        else
            ++it;
    }
    return attached;
}

Attached& attachedTo(UIScrollView& scrollView)
{
    auto& entry = registry()[&scrollView];
    // A fresh entry has an empty owner, which counts as expired; without this line the next
    // registry() call would erase it.
    entry.owner = scrollView.self<UIScrollView>();
    return entry;
}

// Unlike attachedTo, a lookup here adds no entry for an unknown scroll view.
const Attached* findAttached(const UIScrollView& scrollView)
{
    auto& all = registry();
    auto it = all.find(&scrollView);
    return it == all.end() ? nullptr : &it->second;
}

} // namespace

void cr_enableScrollIndicator(UIScrollView& scrollView)
{
    scrollView.setShowsHorizontalScrollIndicator(false);
    const double W = scrollView.frame().size.width, H = scrollView.frame().size.height;
    const double C = scrollView.contentSize().width, X = scrollView.contentOffset().x;
    const double trackWidth = W - 32;

    // The track leaves 16 points on each side and sits 21 above the bottom. With W = 320 it is 288
    // wide and starts at X + 16, the same x a refresh gives it.
    auto track = UIView::create(CGRectMake(X + W / 2 - trackWidth / 2, H - 1 - 20, trackWidth, 1));
    track->setBackgroundColor(UIColor::colorWithWhite(1, 0.5));
    cr_setBackgroundViewForScrollIndicator(scrollView, track);
    scrollView.addSubview(track);

    // Without content width the thumb covers the track (everything is visible) instead of dividing by 0.
    const double t = std::max(C > 0 ? trackWidth * trackWidth / C : trackWidth, 20.0);
    auto thumb = UIView::create(CGRectMake(X + W / 2 - t / 2, H - 1 - 20, t, 1));
    thumb->setBackgroundColor(UIColor::colorWithWhite(1, 1));
    cr_setViewForScrollIndicator(scrollView, thumb);
    // Added after the track so that it is drawn on top of it.
    scrollView.addSubview(thumb);

    cr_setupObservers(scrollView);
}

void cr_disableScrollIndicator(UIScrollView& scrollView)
{
    // Only ends the tracking; the track and thumb stay attached.
    cr_unsetObservers(scrollView);
}

void cr_refreshScrollIndicator(UIScrollView& scrollView)
{
    const double C = scrollView.contentSize().width;
    // Guards the division by C below; written this way it also rejects NaN.
    if (!(C > 0))
        return;
    const double W = scrollView.bounds().size.width, X = scrollView.contentOffset().x;
    if (auto track = cr_getBackgroundViewForScrollIndicator(scrollView)) {
        CGRect f = track->frame();
        f.origin.x = X + 16;
        track->setFrame(f);
    }
    if (auto thumb = cr_getViewForScrollIndicator(scrollView)) {
        CGRect f = thumb->frame();
        // Leading X cancels the scrolling and the rest is the position on screen. With W = 320, C
        // = 640 and X = 320 that is 304 * 0.5 + 16 = 168, so x becomes 488. The width stays as set
        // on enabling.
        f.origin.x = X + (W - 16) * (X / C) + 16;
        thumb->setFrame(f);
    }
}

// The setters only store the pointer; adding the view to the scroll view is left to the caller.
void cr_setViewForScrollIndicator(UIScrollView& scrollView, const std::shared_ptr<UIView>& thumb) { attachedTo(scrollView).thumb = thumb; }
void cr_setBackgroundViewForScrollIndicator(UIScrollView& scrollView, const std::shared_ptr<UIView>& track) { attachedTo(scrollView).track = track; }

std::shared_ptr<UIView> cr_getViewForScrollIndicator(const UIScrollView& scrollView)
{
    const auto* a = findAttached(scrollView);
    return a ? a->thumb : nullptr;
}

std::shared_ptr<UIView> cr_getBackgroundViewForScrollIndicator(const UIScrollView& scrollView)
{
    const auto* a = findAttached(scrollView);
    return a ? a->track : nullptr;
}

void cr_setupObservers(UIScrollView& scrollView)
{
    auto& a = attachedTo(scrollView);
    // The callback holds a weak pointer so that observing does not keep the scroll view alive.
    std::weak_ptr<UIScrollView> weak = scrollView.self<UIScrollView>();
    auto refresh = [weak](const auto&, const auto&) {
        if (auto view = weak.lock())
            observeValueForKeyPath(*view);
    };
    a.sizeObservation = scrollView.contentSizeObservable().observe(refresh);
    a.offsetObservation = scrollView.contentOffsetObservable().observe(refresh);
    a.observing = true;
}

void cr_unsetObservers(UIScrollView& scrollView)
{
    auto& a = attachedTo(scrollView);
    // Makes a repeated disable, or one without a prior enable, do nothing.
    if (!a.observing)
        return; // not registered: nothing to remove
    scrollView.contentSizeObservable().removeObservation(a.sizeObservation);
    scrollView.contentOffsetObservable().removeObservation(a.offsetObservation);
    a.observing = false;
}

void observeValueForKeyPath(UIScrollView& scrollView)
{
    if (scrollView.contentSize().width > 0)
        cr_refreshScrollIndicator(scrollView);
}

} // namespace UIScrollViewCRScrollIndicator
