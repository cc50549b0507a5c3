/*
 * Drives a strip of pages turned in 3-D as one cycle: a touch, a call or the frame clock changes
 * scrollOffset, and didScroll turns that position into loaded views, transforms and delegate
 * calls. The position, the motion flags and toggle are shared state that didPan and step write and
 * the transform code reads, though transformItemView may also rewrite toggle. A drag ends in
 * endDragging, which chooses between a deceleration and a settling scroll; a finished deceleration
 * also hands over to a settling scroll, and step drops the clock once nothing moves. Layout does
 * nothing until a data source is set, and reloadData has to read the item count before clamped
 * indices and offsets mean anything.
 */
#include <Edit/View/OtherViews/RZCarousel.h>

#include <Foundation/NSObjectPerform.h>
#include <Foundation/RunLoop.h>
#include <QuartzCore/CADisplayLink.h>
#include <QuartzCore/CAMediaTimingFunction.h>
#include <QuartzCore/CATransaction.h>
#include <UIKit/UIControl.h>
#include <UIKit/UIPanGestureRecognizer.h>
#include <UIKit/UISlider.h>
#include <UIKit/UISwitch.h>
#include <UIKit/UITableViewCell.h>
#include <UIKit/UITapGestureRecognizer.h>

#include <algorithm>
#include <cmath>

namespace {

// Single-precision constants of the motion, widened.
constexpr double kScrollDuration = double(0.4f);
constexpr double kFadeInDelay = double(0.3f);
constexpr double kFadeInDuration = double(0.1f);
constexpr double kToggleLength = double(0.2f);
// Fraction of an item width within which the strip counts as already on an item; it then settles
// in 0.01 s instead of the usual 0.4 s.
constexpr double kAtItem = double(0.01f);
// Fraction of an item width that a flick has to cover, or the strip has to be off its item, before
// velocity influences where it goes.
constexpr double kMinFraction = double(0.1f);
constexpr double kTilt = double(0.9f);
constexpr double kHalfPi = 1.5707963267948966;

// Halves away from zero.
int64_t nearest(double x) { return int64_t(std::llround(x)); }

} // namespace

RZCarousel::RZCarousel(CGRect frame)
    : UIView(frame)
{
}

// Setup is a second step because it passes self() to the recogniser, and a shared pointer to the
// object can only be had once construction has finished.
std::shared_ptr<RZCarousel> RZCarousel::initWithFrame(CGRect frame)
{
    auto c = makeObject<RZCarousel>(frame);
    c->setUp();
    return c;
}

RZCarousel::~RZCarousel()
{
    if (m_timer)
        m_timer->invalidate();
}

// contentView must exist before reloadData, which returns early without it. No data source can be
// set yet at this point, so this first reload lays nothing out.
void RZCarousel::setUp()
{
    contentView = UIView::create(bounds());
    m_pan = UIPanGestureRecognizer::create(self<RZCarousel>(), &RZCarousel::didPan);
    m_pan->setDelegate(std::static_pointer_cast<UIGestureRecognizerDelegate>(self<RZCarousel>()));
    contentView->addGestureRecognizer(m_pan);
    addSubview(contentView);
    reloadData();
}

// --- configuration ---

void RZCarousel::setDataSource(const std::shared_ptr<RZCarouselDataSource>& dataSource)
{
    if (dataSource != m_dataSource.lock())
        m_dataSource = dataSource;
}

void RZCarousel::setDelegate(const std::shared_ptr<RZCarouselDelegate>& delegate)
{
    if (delegate == m_delegate.lock())
        return;
    m_delegate = delegate;
    // The delegate supplies the item width, so a new one forces a fresh layout. Without a data
    // source there is nothing to lay out yet.
    if (delegate && m_dataSource.lock())
        layOutItemViews();
}

void RZCarousel::setType(int32_t type)
{
    if (type == m_type)
        return;
    m_type = type;
    layOutItemViews();
}

void RZCarousel::setScrollEnabled(bool enabled)
{
    // The flag is cleared before the drag is ended, so later pan callbacks return at the top of
    // didPan. Zero velocity rules out both the deceleration and the extra-item scroll in
    // endDragging, which leaves the plain settle.
    m_scrollEnabled = enabled;
    if (!enabled && dragging) {
        // The pan's own end is ignored from now on; end the drag here as a release at rest.
        startVelocity = 0;
        endDragging();
    }
}

// --- animation suppression ---

void RZCarousel::disableAnimation()
{
    // Calls nest: only the first disable and the matching last enable touch CATransaction. Each
    // call therefore needs its partner on every path, or layer actions stay off.
    if (++animationDisableCount == 1)
        CATransaction::setDisableActions(true);
}

void RZCarousel::enableAnimation()
{
    if (--animationDisableCount == 0)
        CATransaction::setDisableActions(false);
}

// --- index arithmetic ---

int64_t RZCarousel::clampedIndex(int64_t index) const { return std::min(std::max<int64_t>(0, index), numberOfItems - 1); }

// Limits a position to the span between the first and the last item. With 5 items of width 100 the
// range is 0 to 400. With no items the upper limit is -100 and wins, just as clampedIndex gives -1
// for an empty strip.
double RZCarousel::clampedOffset(double offset) const
{
    return std::min(std::max(0.0, offset), double(numberOfItems) * itemWidth - itemWidth);
}

// Signed distance of an item from the middle, counted in items. At scrollOffset 250 and width 100,
// item 3 is at 0.5 and item 2 at -0.5. A lone item reports 0 wherever the strip is, so it stays
// centred and upright even while being pulled.
double RZCarousel::offsetForItemAtIndex(int64_t index) const
{
    if (numberOfItems == 1)
        return 0;
    if (itemWidth == 0)
        return double(index);
    return double(index) - scrollOffset / itemWidth;
}

// Deliberately unclamped: during a bounce it can give -1 or numberOfItems. didScroll and the
// scroll distances work with this raw value, while currentItemIndex clamps it.
int64_t RZCarousel::nearestIndex() const { return itemWidth == 0 ? 0 : nearest(scrollOffset / itemWidth); }

// Gives -1 for an empty strip once a width is known, but 0 while the width is still zero, so
// callers cannot take the result for a loaded item without a lookup.
int64_t RZCarousel::currentItemIndex() const
{
    if (itemWidth == 0)
        return 0;
    return clampedIndex(nearestIndex());
}

std::shared_ptr<UIView> RZCarousel::itemViewAtIndex(int64_t index) const
{
    auto it = m_itemViews.find(index);
    return it == m_itemViews.end() ? nullptr : it->second;
}

std::vector<int64_t> RZCarousel::indexesForVisibleItems() const
{
    std::vector<int64_t> out;
    for (auto& [k, v] : m_itemViews)
        out.push_back(k);
    return out;
}

std::vector<std::shared_ptr<UIView>> RZCarousel::visibleItemViews() const
{
    std::vector<std::shared_ptr<UIView>> out;
    for (auto& [k, v] : m_itemViews)
        out.push_back(v);
    return out;
}

int64_t RZCarousel::indexOfItemView(const std::shared_ptr<UIView>& view) const
{
    if (!view)
        return NotFound;
    for (auto& [k, v] : m_itemViews)
        if (v == view)
            return k;
    return NotFound;
}

// --- loading ---

std::shared_ptr<UIView> RZCarousel::containView(const std::shared_ptr<UIView>& view)
{
    // The container takes over the view's frame and carries the tap, so the item view itself needs
    // no recogniser. From here on view->superview() is how the rest of the code reaches the
    // container.
    auto container = UIView::create(view->frame());
    auto tap = UITapGestureRecognizer::create(self<RZCarousel>(), &RZCarousel::didTap);
    tap->setDelegate(std::static_pointer_cast<UIGestureRecognizerDelegate>(self<RZCarousel>()));
    container->addGestureRecognizer(tap);
    container->addSubview(view);
    return container;
}

std::shared_ptr<UIView> RZCarousel::loadViewAtIndex(int64_t index)
{
    // Layer actions are off so that a page scrolling into the window appears in place instead of
    // animating there from an untransformed state.
    disableAnimation();
    std::shared_ptr<UIView> view;
    if (auto ds = m_dataSource.lock())
        view = ds->carouselViewForItemAtIndex(*this, uint64_t(index), nullptr);
    // The map must not hold a null view, because the unloading and sorting code calls superview()
    // on its entries unchecked.
    if (!view)
        view = UIView::create();
    m_itemViews[index] = view;
    contentView->addSubview(containView(view));
    // Has to follow containView: transformItemView does nothing for a view that has no superview.
    transformItemView(view, index);
    enableAnimation();
    return view;
}

void RZCarousel::queueItemView(const std::shared_ptr<UIView>& view)
{
    if (view)
        m_itemViewPool.insert(view);
}

void RZCarousel::reLoadViewAtIndex(int64_t index)
{
    // The old container goes first. loadViewAtIndex overwrites the map entry, after which the old
    // container could no longer be found through the map and would stay on screen.
    if (auto old = itemViewAtIndex(index))
        if (auto container = old->superview())
            container->removeFromSuperview();
    loadViewAtIndex(index);
}

void RZCarousel::reloadData()
{
    for (auto& [k, v] : m_itemViews)
        if (auto container = v->superview())
            container->removeFromSuperview();
    auto ds = m_dataSource.lock();
    if (!ds || !contentView)
        return;
    // The counts are read before any layout because clamping, the bounce limits and the load
    // window all depend on them.
    numberOfItems = int64_t(ds->numberOfItemsInCarousel(*this));
    if (auto p = ds->numberOfPlaceholdersInCarousel(*this))
        numberOfPlaceholders = int64_t(*p);
    numberOfVisibleItems = numberOfItems + numberOfPlaceholders;
    if (auto v = ds->numberOfVisibleItemsInCarousel(*this))
        numberOfVisibleItems = int64_t(*v);
    // Clearing the map makes loadUnloadViews ask the data source for every view in the window
    // again; the pool is released at the same time.
    m_itemViews.clear();
    m_itemViewPool.clear();

    disableAnimation();
    layOutItemViews();
    depthSortViews();
    enableAnimation();
    std::weak_ptr<RZCarousel> weak = self<RZCarousel>();
    // Sorts once more on a later run loop turn, when the current layout work is done. The weak
    // pointer keeps this callback's own capture from extending the carousel's life.
    NSObjectPerform::performAfterDelay(self<RZCarousel>(), "depthSortViews", 0, [weak] {
        if (auto c = weak.lock())
            c->depthSortViews();
    });

    // Removing the last item leaves the strip at index -1, which is a negative offset. When items
    // exist again, this brings it back to the first one.
    if (numberOfItems > 0 && scrollOffset < 0)
        scrollToItemAtIndex(0, numberOfPlaceholders > 0);
}

void RZCarousel::layOutItemViews()
{
    if (!m_dataSource.lock() || !contentView)
        return;
    const double oldWidth = itemWidth;
    auto d = m_delegate.lock();
    shouldWrap = false;
    numberOfPlaceholdersToShow = numberOfPlaceholders;
    if (d)
        if (auto w = d->carouselItemWidth(*this))
            itemWidth = *w;
    std::optional<double> multiplier = d ? d->carouselOffsetMultiplier(*this) : std::nullopt;
    offsetMultiplier = multiplier ? *multiplier : 2.0;
    // Rescales the position so that the same fraction of the same item stays in the middle: 250 at
    // width 100 is item 2.5, which becomes 300 at width 120. On the first layout there is no old
    // width, so the index is only recorded, and didScroll does not mistake the start for a page
    // change.
    if (oldWidth != 0)
        scrollOffset = itemWidth == 0 ? 0 : scrollOffset / oldWidth * itemWidth;
    else
        previousItemIndex = currentItemIndex();
    didScroll();
}

// Keeps a window of numberOfVisibleItems around the current item, pushed inwards at the ends so it
// stays full. With 10 items and 5 visible, current item 4 loads 2 to 6 and current item 9 loads 5
// to 9. With no items the window is empty and every view is unloaded.
void RZCarousel::loadUnloadViews()
{
    const int64_t n = numberOfItems;
    const int64_t count = std::max<int64_t>(0, std::min(numberOfVisibleItems, n));
    int64_t first = currentItemIndex() - numberOfVisibleItems / 2;
    first = std::max<int64_t>(0, std::min(n - count, first));
    const int64_t last = first + count; // one past

    for (auto it = m_itemViews.begin(); it != m_itemViews.end();) {
        if (it->first < first || it->first >= last) {
            // A retired view moves to the pool and its container is dropped. Coming back into the
            // window asks the data source for a view again, with no pooled one offered.
            queueItemView(it->second);
            if (auto container = it->second->superview())
                container->removeFromSuperview();
            it = m_itemViews.erase(it);
        } else {
            ++it;
        }
    }
    for (int64_t i = first; i < last; ++i)
        if (!m_itemViews.count(i))
            loadViewAtIndex(i);
}

// --- transforms ---

void RZCarousel::transformItemViews()
{
    // Walks a copy of the map, since each transform consults the delegate and a delegate that
    // changes the items would otherwise invalidate the loop. Only the current page accepts touches
    // of its own.
    const int64_t current = currentItemIndex();
    const auto views = m_itemViews; // ascending index order
    for (auto& [k, v] : views) {
        transformItemView(v, k);
        v->setUserInteractionEnabled(k == current);
    }
}

void RZCarousel::transformItemViewsfrist()
{
    // Places each view one index lower than its key, as insertItemAtIndex needs straight after
    // shifting the keys. The interaction flag uses the same shifted index.
    const int64_t current = currentItemIndex();
    const auto views = m_itemViews;
    for (auto& [k, v] : views) {
        transformItemView(v, k - 1);
        v->setUserInteractionEnabled(current == k - 1);
    }
}

void RZCarousel::transformItemView(const std::shared_ptr<UIView>& view, int64_t index)
{
    auto container = view ? view->superview() : nullptr;
    if (!container)
        return;
    const CGRect b = view->bounds();
    container->setBounds(b);
    // The item is centred in its container, and each container is centred in the carousel. The
    // sideways placement comes entirely from the layer transform, so changing these centres per
    // item would add to it.
    view->setCenter(CGPointMake(b.size.width / 2, b.size.height / 2));
    const double offset = offsetForItemAtIndex(index);
    const CGRect own = bounds();
    container->setCenter(CGPointMake(own.size.width / 2 + contentOffset.width, own.size.height / 2 + contentOffset.height));
    container->setAlpha(alphaForItemWithOffset(offset));

    // While the strip decelerates, scrolls without a preceding drag or is pulled past an end, page
    // turning follows the position instead of the timed flip. With the strip 0.3 past item 2, item
    // 2 has offset -0.3 and item 3 has 0.7, and both yield toggle 0.3. Views further out yield 0.
    // Each view uses the value it has just written.
    if (decelerating || (scrolling && !didDrag) || scrollOffset != clampedOffset(scrollOffset)) {
        const double c = std::min(1.0, std::max(-1.0, offset));
        if (offset > 0)
            toggle = offset <= 0.5 ? -c : 1 - c;
        else
            toggle = offset > -0.5 ? -c : -1 - c;
    }
    container->layer()->setTransform(transformForItemView(view, offset));
}

CATransform3D RZCarousel::transformForItemView(const std::shared_ptr<UIView>& view, double offset)
{
    CATransform3D t = CATransform3DIdentity;
    t.m34 = perspective;
    // The viewpoint shift is applied after perspective is set, so it moves the vanishing point
    // relative to the pages.
    t = CATransform3DTranslate(t, -viewpointOffset.width, -viewpointOffset.height, 0);

    double tilt = kTilt, spacing = 0.25;
    if (auto d = m_delegate.lock()) {
        if (auto v = d->carouselValueForTransformOption(*this, 4, kTilt))
            tilt = *v;
        if (auto v = d->carouselValueForTransformOption(*this, 5, 0.25))
            spacing = *v;
    }
    double c = std::min(1.0, std::max(-1.0, offset));
    // Here c is how far a page is turned, from -1 (left side) through 0 (upright) to 1 (right
    // side), and toggle blends the two pages being exchanged. When item 3 takes over from item 2,
    // toggle starts at -1: item 3 still gets c = 1 and item 2 gets -1 + 1 = 0, exactly as before
    // the change. As toggle eases to 0 they reach 0 and -1, so the turn starts without a jump.
    if (toggle >= 0) {
        if (offset <= -0.5)
            c = -1;
        else if (offset <= 0.5)
            c = -toggle;
        else if (offset <= 1.5)
            c = 1 - toggle;
    } else {
        if (offset > 0.5)
            c = 1;
        else if (offset > -0.5)
            c = -toggle;
        else if (offset > -1.5)
            c = -1 - toggle;
    }
    const double w = itemWidth;
    // With the default options and width 100, the right neighbour at offset 1 with c = 1 lands at
    // x = (0.45 + 0.25) * 100 = 70 and z = -50, turned by about -81 degrees. The next page out has
    // the same z and turn but x = 95, so turned pages are only a quarter of a width apart.
    const double x = (c * 0.5 * tilt + offset * spacing) * w;
    const double z = std::fabs(c) * (-w) * 0.5;
    t = CATransform3DTranslate(t, x, 0, z);
    // The rotation is concatenated last, so it acts on the page first: the page turns about its
    // own vertical axis and is then moved into place.
    return CATransform3DRotate(t, -c * kHalfPi * tilt, 0, 1, 0);
}

void RZCarousel::depthSortViews()
{
    // Orders the containers from back to front. The sums of matrix columns are the transformed z
    // and x of the point (1, 1, 1), which is enough to compare pages with each other.
    std::vector<std::shared_ptr<UIView>> views = visibleItemViews();
    double xc = 0;
    if (auto cur = currentItemView())
        if (auto container = cur->superview()) {
            const CATransform3D& t = container->layer()->transform();
            xc = t.m11 + t.m21 + t.m31 + t.m41;
        }
    auto transformOf = [](const std::shared_ptr<UIView>& v) {
        auto container = v->superview();
        return container ? container->layer()->transform() : CATransform3DIdentity;
    };
    std::stable_sort(views.begin(), views.end(), [&](const std::shared_ptr<UIView>& a, const std::shared_ptr<UIView>& b) {
        const CATransform3D ta = transformOf(a), tb = transformOf(b);
        double d = (ta.m13 + ta.m23 + ta.m33 + ta.m43) - (tb.m13 + tb.m23 + tb.m33 + tb.m43);
        if (d == 0) {
            const double xa = ta.m11 + ta.m21 + ta.m31 + ta.m41, xb = tb.m11 + tb.m21 + tb.m31 + tb.m41;
            // Fully turned pages share the same z, so ties are broken by horizontal distance from
            // the current page: the further one sorts earlier and ends up behind.
            d = std::fabs(xb - xc) - std::fabs(xa - xc);
        }
        return d < 0;
    });
    // Adding a subview that is already there moves it to the front, so re-adding in sorted order
    // sets the stacking. Containers that have already left contentView are skipped so they are not
    // brought back.
    for (auto& v : views)
        if (auto container = v->superview(); container && container->superview() == contentView)
            contentView->addSubview(container);
}

// --- the scroll update ---

void RZCarousel::didScroll()
{
    const double w = itemWidth;
    if (!bounces) {
        scrollOffset = clampedOffset(scrollOffset);
    } else {
        // With bouncing, the strip may run bounceDistance items past either end: 5 items of width
        // 100 allow -100 to 500. Hitting a limit also cancels the velocity, so a release there
        // does not flick further.
        const double lower = -bounceDistance * w;
        const double upper = (double(std::max<int64_t>(numberOfItems - 1, 0)) + bounceDistance) * w;
        if (scrollOffset < lower) {
            scrollOffset = lower;
            startVelocity = 0;
        } else if (scrollOffset > upper) {
            scrollOffset = upper;
            startVelocity = 0;
        }
    }
    const int64_t r = nearestIndex();
    const int64_t d = minScrollDistanceFromIndex(previousItemIndex, r);
    // Crossing the midpoint between two items starts a timed flip. Moving forward gives toggle -1
    // and moving back gives 1, however many items were crossed. It must be set before
    // transformItemViews, so that this same frame still shows the old pose.
    if (d != 0) {
        toggleTime = CACurrentMediaTime();
        toggle = double(std::max<int64_t>(-1, std::min<int64_t>(1, -d)));
        startAnimation();
    }
    loadUnloadViews();
    transformItemViews();
    auto del = m_delegate.lock();
    if (del)
        del->carouselDidScroll(*this);
    // Clamped indices are compared so that bouncing past an end is not reported as a page change.
    // The delegate is locked again because carouselDidScroll may have replaced or released it.
    if (clampedIndex(previousItemIndex) != currentItemIndex())
        if ((del = m_delegate.lock()))
            del->carouselCurrentItemIndexUpdated(*this);
    // Updated last, since both the flip test and the index notification compare against the old
    // value.
    previousItemIndex = r;
}

// --- re-keying ---

void RZCarousel::insertView(const std::shared_ptr<UIView>& view, int64_t index)
{
    // Entries at or above index move up by one: keys 2, 3, 4 with an insertion at 3 become 2, 4,
    // 5. A null view leaves the gap open for loadViewAtIndex to fill.
    std::map<int64_t, std::shared_ptr<UIView>> moved;
    for (auto& [k, v] : m_itemViews)
        moved[k < index ? k : k + 1] = v;
    if (view)
        moved[index] = view;
    m_itemViews = std::move(moved);
}

void RZCarousel::removeViewAtIndex(int64_t index)
{
    // The entry at index is dropped and the higher ones close up: removing 3 from keys 2, 3, 4
    // leaves 2, 3. The map is only re-keyed; detaching the view is left to the caller.
    std::map<int64_t, std::shared_ptr<UIView>> moved;
    for (auto& [k, v] : m_itemViews) {
        if (k < index)
            moved[k] = v;
        else if (k > index)
            moved[k - 1] = v;
    }
    m_itemViews = std::move(moved);
}

// --- touches ---

int64_t RZCarousel::viewOrSuperviewIndex(const std::shared_ptr<UIView>& view) const
{
    // Climbs from the touched view to the item view that holds it and stops at contentView. A
    // touch on a container outside its item view gives NotFound.
    for (auto v = view; v && v != contentView; v = v->superview()) {
        const int64_t i = indexOfItemView(v);
        if (i != NotFound)
            return i;
    }
    return NotFound;
}

template<class T>
bool RZCarousel::viewOrSuperviewIsKindOf(const std::shared_ptr<UIView>& view) const
{
    for (auto v = view; v && v != contentView; v = v->superview())
        if (std::dynamic_pointer_cast<T>(v))
            return true;
    return false;
}

void RZCarousel::touchesBegan(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event)
{
    endEditing(true);
}

bool RZCarousel::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer)
{
    if (auto pan = dynamic_cast<UIPanGestureRecognizer*>(&recognizer); pan && ignorePerpendicularSwipes) {
        const CGPoint t = pan->translationInView(self<RZCarousel>());
        // A mostly vertical pan is refused so that vertical scrolling inside a page can have it;
        // an exact diagonal still counts as horizontal.
        return std::fabs(t.x) >= std::fabs(t.y);
    }
    return true;
}

bool RZCarousel::gestureRecognizerShouldReceiveTouch(UIGestureRecognizer& recognizer, UITouch& touch)
{
    const auto touched = touch.view();
    if (dynamic_cast<UIPanGestureRecognizer*>(&recognizer)) {
        if (!m_scrollEnabled)
            return false;
        // Sliders and switches need the horizontal drag themselves, so the strip does not compete
        // for touches that start in them.
        return !viewOrSuperviewIsKindOf<UISlider>(touched) && !viewOrSuperviewIsKindOf<UISwitch>(touched);
    }
    if (dynamic_cast<UITapGestureRecognizer*>(&recognizer)) {
        const int64_t i = viewOrSuperviewIndex(touched);
        // Pages beside the current one have interaction switched off, so a touch on them lands on
        // the container and matches no item here. It still has to be accepted, because didTap
        // finds the item through the container.
        if (i == NotFound)
            return true;
        if (auto d = m_delegate.lock())
            if (auto allowed = d->carouselShouldSelectItemAtIndex(*this, i); allowed && !*allowed)
                return false;
        return !viewOrSuperviewIsKindOf<UIControl>(touched) && !viewOrSuperviewIsKindOf<UITableViewCell>(touched);
    }
    return true;
}

void RZCarousel::didTap(UITapGestureRecognizer& tap)
{
    auto container = tap.view();
    if (!container || container->subviews().empty())
        return; // a container whose page is being removed
    const int64_t i = indexOfItemView(container->subviews().back());
    if (i == NotFound)
        return;
    if (centerItemWhenSelected && i != currentItemIndex())
        scrollToItemAtIndex(i, true);
    if (auto d = m_delegate.lock())
        d->carouselDidSelectItemAtIndex(*this, i);
}

// --- platform hooks ---

void RZCarousel::layoutSubviews()
{
    contentView->setFrame(bounds());
    layOutItemViews();
}

void RZCarousel::resizeSubviewsWithOldSize(CGSize)
{
    // Suppresses layer actions so that pages take their new size and place at once rather than
    // drifting there during a resize.
    disableAnimation();
    layoutSubviews();
    enableAnimation();
}

void RZCarousel::didMoveToSuperview()
{
    // CADisplayLink retains its target until it is invalidated, so the clock is stopped when the
    // view leaves its superview; a running clock would keep the carousel alive. On entry it
    // starts, and step stops it again if nothing is moving.
    if (superview()) {
        reloadData();
        startAnimation();
    } else {
        stopAnimation();
    }
}

// ===================== motion =====================

double RZCarousel::easeInOut(double t)
{
    // Cubic easing from 0 to 1 with a symmetric middle: 0.25 gives 0.0625, 0.5 gives 0.5 and 0.75
    // gives 0.9375. It returns exactly 1 at the end, which step relies on for toggle to reach
    // exactly 0.
    return t < 0.5 ? 0.5 * std::pow(2 * t, 3) : 0.5 * std::pow(2 * t - 2, 3) + 1;
}

void RZCarousel::startAnimation()
{
    if (m_timer)
        return;
    m_timer = CADisplayLink::displayLinkWithTarget(self<RZCarousel>(), &RZCarousel::stepLink);
    // The common modes keep the clock firing while the run loop is tracking touches.
    m_timer->addToRunLoop(RunLoop::main(), NSRunLoopCommonModes);
}

void RZCarousel::stopAnimation()
{
    if (!m_timer)
        return;
    // The member is emptied before invalidating, so isAnimating is already false and a new clock
    // can be started, while the local pointer keeps the link alive for the call.
    auto timer = std::move(m_timer);
    timer->invalidate();
}

void RZCarousel::step()
{
    auto keep = self<RZCarousel>(); // the clock may be dropped from inside
    disableAnimation();
    const double now = CACurrentMediaTime();
    const double w = itemWidth;

    if (toggle != 0) {
        // A faster strip flips its pages faster. At rest the flip lasts 0.4 s; at width 100 and
        // velocity 400 the ratio is 0.25 and it lasts 0.25 s, and it never falls below 0.2 s.
        const double ratio = startVelocity == 0 ? 1.0 : std::min(1.0, std::max(0.0, w / std::fabs(startVelocity)));
        const double length = kToggleLength + kToggleLength * ratio;
        const double t = std::min(1.0, (now - toggleTime) / length);
        const double e = easeInOut(t);
        toggle = toggle < 0 ? e - 1 : 1 - e;
        didScroll();
    }

    if (scrolling) {
        const double t = std::min(1.0, (now - startTime) / scrollDuration);
        scrollOffset = startOffset + (endOffset - startOffset) * easeInOut(t);
        didScroll();
        if (t == 1) {
            // Cleared before the delegate is told, so a new scroll started from that callback is
            // not wiped out.
            scrolling = false;
            // Whatever pan this scroll settled is over; later programmatic scrolls flip pages again.
            didDrag = false;
            depthSortViews();
            if (auto d = m_delegate.lock())
                d->carouselDidEndScrollingAnimation(*this);
        }
    } else if (decelerating) {
        const double time = std::min(scrollDuration, now - startTime);
        // Constant braking that reaches zero speed at scrollDuration. With velocity 400 over 0.5 s
        // the strip covers 200 - 100 = 100 points, the distance startDecelerating planned.
        const double a = -startVelocity / scrollDuration;
        scrollOffset = startOffset + startVelocity * time + 0.5 * a * time * time;
        didScroll();
        if (time == scrollDuration) {
            decelerating = false;
            if (auto d = m_delegate.lock())
                d->carouselDidEndDecelerating(*this);
            // The deceleration may stop in the bounce area, so the clamped current item is the
            // target, which pulls the strip back to the nearest end.
            const double off = w == 0 ? 0 : std::fabs(scrollOffset / w - double(currentItemIndex()));
            if (off < kAtItem)
                scrollToItemAtIndexDuration(currentItemIndex(), 0.01);
            else
                scrollToItemAtIndex(currentItemIndex(), true);
        }
    } else if (toggle == 0) {
        stopAnimation();
    }
    enableAnimation();
}

void RZCarousel::scrollToItemAtIndex(int64_t index, bool animated) { scrollToItemAtIndexDuration(index, animated ? kScrollDuration : 0); }

void RZCarousel::scrollToIndex(int64_t index, bool animated)
{
    scrollToItemAtIndexDuration(index, animated ? double(durationWith(index)) : 0);
}

int64_t RZCarousel::durationWith(int64_t index) const
{
    // The cut to whole seconds means that scrollToIndex jumps without animation for fewer than ten
    // items, while 25 items take 2 seconds.
    const int64_t d = std::llabs(index - currentItemIndex());
    const float seconds = 0.1f * float(d);
    return int64_t(seconds);
}

void RZCarousel::scrollToItemAtIndexDuration(int64_t index, double duration)
{
    scrollByNumberOfItems(minScrollDistanceFromIndex(nearestIndex(), index), duration);
}

void RZCarousel::scrollByNumberOfItems(int64_t count, double duration)
{
    const double w = itemWidth;
    if (duration > 0) {
        scrolling = true;
        // A deceleration left running would fight the scroll once it ends.
        decelerating = false;
        startTime = CACurrentMediaTime();
        startOffset = scrollOffset;
        scrollDuration = duration;
        previousItemIndex = nearestIndex();
        // Forward counts start from the item boundary at or below the position, backward counts
        // from the one at or above it. At 230 with width 100, +1 ends at 300 and -1 at 200, while
        // 0 goes to the nearest item, also 200. The result is clamped, so a programmatic scroll
        // never aims past an end.
        if (w == 0)
            endOffset = 0;
        else if (count > 0)
            endOffset = (std::floor(startOffset / w) + double(count)) * w;
        else if (count < 0)
            endOffset = (std::ceil(startOffset / w) + double(count)) * w;
        else
            endOffset = double(nearest(startOffset / w)) * w;
        endOffset = clampedOffset(endOffset);
        if (auto d = m_delegate.lock())
            d->carouselWillBeginScrollingAnimation(*this);
        startAnimation();
        return;
    }
    if (auto d = m_delegate.lock())
        d->carouselWillBeginInert(*this);
    scrolling = false;
    decelerating = false;
    disableAnimation();
    scrollOffset = w * double(clampedIndex(previousItemIndex + count));
    // Set ahead of didScroll so that a jump to an existing item looks like no index change there,
    // and no page flip starts.
    previousItemIndex = previousItemIndex + count;
    didScroll();
    depthSortViews();
    enableAnimation();
    if (auto d = m_delegate.lock())
        d->carouselDidInert(*this);
}

double RZCarousel::decelerationDistance() const
{
    // Braking distance with the sign of the velocity. At the default rate of about 0.95 it comes
    // to a third of the velocity, so 600 points per second travel about 200 points. A rate of 1
    // gives zero braking, which is reported as 0 instead of being divided by.
    const double a = -startVelocity * 30 * (1 - decelerationRate);
    return a == 0 ? 0 : -(startVelocity * startVelocity) / (2 * a);
}

bool RZCarousel::shouldDecelerate() const
{
    // A flick has to be faster than two item widths per second and carry the strip more than a
    // tenth of an item. For a non-negative width this also guarantees the nonzero velocity that
    // startDecelerating divides by.
    return std::fabs(startVelocity) > 2 * itemWidth && std::fabs(decelerationDistance()) > kMinFraction * itemWidth;
}

bool RZCarousel::shouldScroll() const
{
    const double off = itemWidth == 0 ? 0 : std::fabs(scrollOffset / itemWidth - double(currentItemIndex()));
    return std::fabs(startVelocity) > 2 * itemWidth && off > kMinFraction;
}

void RZCarousel::startDecelerating()
{
    const double w = itemWidth;
    double distance = decelerationDistance();
    startOffset = scrollOffset;
    endOffset = startOffset + distance;
    if (w == 0)
        endOffset = 0;
    else
        endOffset = distance > 0 ? std::ceil(endOffset / w) * w : std::floor(endOffset / w) * w;
    if (bounces)
        endOffset = std::max(-w * bounceDistance, std::min((double(numberOfItems) - 1 + bounceDistance) * w, endOffset));
    else
        endOffset = clampedOffset(endOffset);
    distance = endOffset - startOffset;
    startTime = CACurrentMediaTime();
    // Under constant braking the average speed is half the start speed, so 170 points at velocity
    // 300 take 170 / 150, about 1.13 s.
    scrollDuration = std::fabs(distance) / std::fabs(0.5 * startVelocity);
    // If the limits leave no distance, decelerating stays false and endDragging falls through to a
    // settling scroll.
    if (distance != 0) {
        decelerating = true;
        startAnimation();
    }
}

void RZCarousel::endDragging()
{
    dragging = false;
    // With didDrag set, transformItemView leaves toggle alone during the settling scroll, so pages
    // keep turning with the timed flip as they did under the finger.
    didDrag = true;
    if (shouldDecelerate()) {
        didDrag = false;
        startDecelerating();
    }
    if (auto d = m_delegate.lock())
        d->carouselDidEndDragging(*this, decelerating);
    if (!decelerating) {
        const int64_t current = currentItemIndex();
        const double off = itemWidth == 0 ? 0 : std::fabs(scrollOffset / itemWidth - double(current));
        if (off < kAtItem) {
            scrollToItemAtIndexDuration(current, 0.01);
        } else if (shouldScroll()) {
            // shouldScroll has already required a nonzero velocity, so this division yields 1 or
            // -1.
            const int64_t direction = int64_t(startVelocity / std::fabs(startVelocity));
            scrollToItemAtIndex(current + direction, true);
        } else {
            scrollToItemAtIndex(current, true);
        }
    } else if (auto d = m_delegate.lock()) {
        d->carouselWillBeginDecelerating(*this);
    }
}

void RZCarousel::didPan(UIPanGestureRecognizer& pan)
{
    if (!m_scrollEnabled)
        return;
    const auto me = self<RZCarousel>();
    switch (pan.state()) {
    case UIGestureRecognizerStateBegan:
        dragging = true;
        // Touching a moving strip stops it where it is. All motion flags are reset so that the
        // next frame does not pull it away from the finger.
        scrolling = false;
        decelerating = false;
        didDrag = false;
        previousTranslation = pan.translationInView(me).x;
        if (auto d = m_delegate.lock())
            d->carouselWillBeginDragging(*this);
        break;
    case UIGestureRecognizerStateEnded:
    case UIGestureRecognizerStateCancelled:
        // A pan whose drag was already ended (scrolling switched off under it) has nothing to end.
        if (dragging)
            endDragging();
        break;
    default: {
        if (!dragging)
            return; // the rest of a pan that was ended early, or one that began while scrolling was off
        const double t = pan.translationInView(me).x;
        const double delta = t - previousTranslation;
        double factor = 1;
        // Resistance grows with the distance pulled past an end. With width 100 and bounceDistance
        // 1, being 50 points out halves the movement and 100 points out stops it.
        if (bounces && itemWidth != 0)
            factor = 1 - std::min(std::fabs(scrollOffset - clampedOffset(scrollOffset)) / itemWidth, bounceDistance) / bounceDistance;
        previousTranslation = t;
        // Finger and strip run in opposite directions: a finger moving left raises scrollOffset.
        // With the default multiplier of 2, ten points of finger travel move the strip twenty.
        startVelocity = -pan.velocityInView(me).x * factor * scrollSpeed;
        scrollOffset -= delta * factor * offsetMultiplier;
        didScroll();
        break;
    }
    }
}

// --- insertion and removal ---

void RZCarousel::insertItemAtIndex(int64_t index, bool animated)
{
    // The count grows before clamping so that an append is possible: with 3 items, index 3 stays 3
    // instead of being cut to 2.
    numberOfItems += 1;
    index = clampedIndex(index);
    // Shifting the keys first frees the slot; loading directly would overwrite the view that was
    // at this index and leave its container behind.
    insertView(nullptr, index);
    auto view = loadViewAtIndex(index);
    view->superview()->layer()->setOpacity(0);
    if (itemWidth == 0)
        if (auto d = m_delegate.lock())
            if (auto w = d->carouselItemWidth(*this))
                itemWidth = *w;
    if (animated) {
        UIView::beginAnimations();
        UIView::setAnimationDuration(kScrollDuration);
        UIView::setAnimationDelegate(self<RZCarousel>());
        // Views pushed out of the window by the insertion stay loaded while they animate and are
        // unloaded when the animation stops.
        UIView::setAnimationDidStopSelector(&RZCarousel::loadUnloadViews);
        transformItemViewsfrist();
        UIView::commitAnimations();
        std::weak_ptr<UIView> weakView = view;
        std::weak_ptr<RZCarousel> weak = self<RZCarousel>();
        NSObjectPerform::performAfterDelay(self<RZCarousel>(), "fadeInItemView", kFadeInDelay, [weak, weakView] {
            auto c = weak.lock();
            auto v = weakView.lock();
            if (c && v)
                c->fadeInItemView(v);
        });
    } else {
        disableAnimation();
        transformItemViewsfrist();
        enableAnimation();
        view->superview()->layer()->setOpacity(1.0f);
    }
    // Without placeholders this is an immediate jump, whose didScroll transforms the views again
    // at their real indices.
    scrollToItemAtIndex(index, animated && numberOfPlaceholders > 0);
}

void RZCarousel::fadeInItemView(const std::shared_ptr<UIView>& view)
{
    // Runs after a delay, so the view is looked up again: it may have been unloaded or moved to
    // another index since then.
    const int64_t i = indexOfItemView(view);
    auto container = view->superview();
    if (i == NotFound || !container)
        return;
    const double alpha = alphaForItemWithOffset(offsetForItemAtIndex(i));
    UIView::beginAnimations();
    UIView::setAnimationDuration(kFadeInDuration);
    // From what is shown, so the fade the insertion started does not jump back.
    UIView::setAnimationBeginsFromCurrentState(true);
    container->layer()->setOpacity(float(alpha));
    UIView::commitAnimations();
}

void RZCarousel::removeItemAtIndex(int64_t index, bool animated)
{
    if (numberOfItems <= 0)
        return; // nothing left to remove: the count never goes below zero
    index = clampedIndex(index);
    auto view = itemViewAtIndex(index);
    auto container = view ? view->superview() : nullptr;
    if (animated) {
        UIView::beginAnimations();
        UIView::setAnimationDuration(0.1);
        if (container) {
            UIView::setAnimationDelegate(container);
            UIView::setAnimationDidStopSelector(&UIView::removeFromSuperview);
            std::weak_ptr<RZCarousel> weak = self<RZCarousel>();
            // The callback holds the view strongly, because it leaves both the map and its
            // container below and has to survive until it reaches the pool.
            NSObjectPerform::performAfterDelay(self<RZCarousel>(), "queueItemView", 0.1, [weak, view] {
                if (auto c = weak.lock())
                    c->queueItemView(view);
            });
            container->layer()->setOpacity(0);
        }
        UIView::commitAnimations();

        UIView::beginAnimations();
        UIView::setAnimationDuration(kScrollDuration);
        UIView::setAnimationDelegate(self<RZCarousel>());
        UIView::setAnimationDidStopSelector(&RZCarousel::depthSortViews);
        removeViewAtIndex(index);
        // Emptying the container right away makes didTap ignore taps on it while it is still on
        // screen.
        if (view)
            view->removeFromSuperview();
        numberOfItems -= 1;
        // Computed after the count has dropped, so it moves onto an item that still exists. With 5
        // items of width 100 at offset 400, a removal leaves 4 items, current index 3 and offset
        // 300.
        scrollOffset = itemWidth * double(currentItemIndex());
        didScroll();
        UIView::commitAnimations();
        return;
    }
    disableAnimation();
    if (container)
        container->removeFromSuperview();
    // The container has to be found and detached before this, since afterwards the map no longer
    // leads to the removed view.
    removeViewAtIndex(index);
    numberOfItems -= 1;
    scrollOffset = itemWidth * double(currentItemIndex());
    didScroll();
    depthSortViews();
    enableAnimation();
}
