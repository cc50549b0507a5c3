/*
 * Drives a refresh header or footer from the scroll view it is added to. Moving into a scroll view
 * starts two observations: size changes place the control again, and offset changes run the state
 * machine from idle through pulling to refreshing. m_insetAdded records whether the control's
 * height is currently part of the scroll view's inset, so that it is added once and taken back
 * once. build must run before the first layout, because layoutSubviews uses the label and the
 * spinner view unchecked.
 */
#include <Refresh/RefreshControl.h>

#include <Foundation/Dispatch.h>
#include <UIKit/UIActivityIndicatorView.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScrollView.h>

#include <algorithm>

namespace {

// Shared by all controls and read in build, so a change does not reach controls already built.
// Empty means the platform indicator.
std::function<RefreshIndicator()>& indicatorMaker()
{
    static std::function<RefreshIndicator()> make;
    return make;
}

RefreshIndicator platformIndicator()
{
    auto view = UIActivityIndicatorView::create(UIActivityIndicatorViewStyleGray);
    view->setHidesWhenStopped(true);
    // The closure holds the view weakly, so a copy of it does not keep the indicator alive; once
    // the view is gone, calling it does nothing.
    std::weak_ptr<UIActivityIndicatorView> weak = view;
    return { view, CGSizeMake(20, 20), [weak](bool spinning) {
                if (auto v = weak.lock())
                    spinning ? v->startAnimating() : v->stopAnimating();
            } };
}

} // namespace

RefreshControl::RefreshControl(bool header) : UIView(CGRectMake(0, 0, 320, kHeight)), m_header(header) {}

void RefreshControl::setIndicatorMaker(std::function<RefreshIndicator()> make) { indicatorMaker() = std::move(make); }

void RefreshControl::build()
{
    setBackgroundColor(UIColor::clearColor());
    if (const auto& make = indicatorMaker())
        m_spinner = make();
    // A maker that returns no view is replaced whole, its size and spin function included.
    if (!m_spinner.view)
        m_spinner = platformIndicator();
    addSubview(m_spinner.view);
    m_label = UILabel::create(CGRectZero);
    m_label->setFont(UIFont::systemFontOfSize(13));
    m_label->setTextColor(UIColor::colorWithRed(136 / 255.0, 136 / 255.0, 136 / 255.0, 1));
    m_label->setTextAlignment(NSTextAlignmentCenter);
    m_label->setBackgroundColor(UIColor::clearColor());
    addSubview(m_label);
    // Comes after the label is made, since setState writes no text without one.
    setState(RefreshStateIdle);
}

std::shared_ptr<RefreshHeader> RefreshHeader::header()
{
    auto h = makeObject<RefreshHeader>();
    h->build();
    return h;
}

std::shared_ptr<RefreshHeader> RefreshHeader::addToScrollView(const std::shared_ptr<UIScrollView>& scrollView, std::function<void()> block)
{
    auto h = header();
    // Set before the control joins the scroll view, so the action is in place once offsets are
    // observed.
    h->refreshingBlock = std::move(block);
    scrollView->addSubview(h);
    return h;
}

std::shared_ptr<RefreshFooter> RefreshFooter::footer()
{
    auto f = makeObject<RefreshFooter>();
    f->build();
    return f;
}

std::shared_ptr<RefreshFooter> RefreshFooter::addToScrollView(const std::shared_ptr<UIScrollView>& scrollView, std::function<void()> block)
{
    auto f = footer();
    f->refreshingBlock = std::move(block);
    scrollView->addSubview(f);
    return f;
}

void RefreshControl::willMoveToSuperview(const std::shared_ptr<UIView>& newSuperview)
{
    UIView::willMoveToSuperview(newSuperview);
    // Must run while m_scrollView still names the old parent: it removes the observations and the
    // added inset there. A null or non-scrolling parent then leaves the control unattached.
    stopWatching();
    auto scroll = std::dynamic_pointer_cast<UIScrollView>(newSuperview);
    m_scrollView = scroll;
    if (!scroll)
        return;
    // Weak, so the scroll view's observers do not keep the control alive.
    std::weak_ptr<RefreshControl> weak = self<RefreshControl>();
    m_offsetObservation = scroll->contentOffsetObservable().observe([weak](const CGPoint& offset, const CGPoint&) {
        if (auto me = weak.lock())
            me->offsetChanged(offset);
    });
    m_sizeObservation = scroll->contentSizeObservable().observe([weak](const CGSize&, const CGSize&) {
        if (auto me = weak.lock())
            me->placeInScrollView();
    });
    m_watching = true;
    m_scrollView = scroll;
    placeInScrollView();
}

void RefreshControl::stopWatching()
{
    auto scroll = m_scrollView.lock();
    if (scroll && m_watching) {
        scroll->contentOffsetObservable().removeObservation(m_offsetObservation);
        scroll->contentSizeObservable().removeObservation(m_sizeObservation);
        // Removal in the middle of a refresh: the height is taken out of the inset here, as
        // endRefreshing will find the state idle and return at once.
        if (m_insetAdded) {
            UIEdgeInsets inset = scroll->contentInset();
            (m_header ? inset.top : inset.bottom) -= kHeight;
            m_insetAdded = false;
            scroll->setContentInset(inset);
        }
    }
    m_watching = false;
    m_state = RefreshStateIdle;
    if (m_spinning)
        spin(false);
}

void RefreshControl::placeInScrollView()
{
    auto scroll = m_scrollView.lock();
    if (!scroll)
        return;
    const CGFloat w = scroll->bounds().size.width;
    // The footer sits at the content's end, or at the bottom of the visible area if the content is
    // shorter. Its own added inset is cancelled out so it does not jump when refreshing starts:
    // with bounds 600, top inset 64 and content 300, y is 536 before, and 600 - 64 - 54 + 54 = 536
    // during.
    const CGFloat y = m_header ? -kHeight : std::max(scroll->contentSize().height, scroll->bounds().size.height - scroll->contentInset().top - scroll->contentInset().bottom + (m_insetAdded ? kHeight : 0));
    setFrame(CGRectMake(0, y, w, kHeight));
    setNeedsLayout();
    fadeWithPull();
}

void RefreshControl::fadeWithPull()
{
    // A header at rest lies under a translucent bar; it shows as it is pulled into view, so its
    // text does not show through the bar.
    auto scroll = m_scrollView.lock();
    if (!m_header || !scroll)
        return;
    CGFloat shown = 1;
    // The shown fraction of the header: with a top inset of 64, an offset of -91 gives 27 / 54 =
    // 0.5.
    if (m_state != RefreshStateRefreshing)
        shown = std::clamp((-(scroll->contentOffset().y + scroll->contentInset().top)) / kHeight, CGFloat(0), CGFloat(1));
    if (alpha() != shown)
        setAlpha(shown);
}

// Zero is the point where the whole control is in view. Header with top inset 64: reached at
// offset -118. Footer with content 1000, bounds 600 and no bottom inset: the end is 400, so it is
// reached at 454.
CGFloat RefreshControl::pulledDistance(CGPoint offset) const
{
    auto scroll = m_scrollView.lock();
    if (!scroll)
        return 0;
    const UIEdgeInsets inset = scroll->contentInset();
    if (m_header)
        return -(offset.y + inset.top) - kHeight;
    // Past the content's end (or past the top edge when the content is shorter than the view).
    const CGFloat end = std::max(scroll->contentSize().height + inset.bottom - scroll->bounds().size.height, -inset.top);
    return offset.y - end - kHeight;
}

void RefreshControl::offsetChanged(CGPoint offset)
{
    auto scroll = m_scrollView.lock();
    fadeWithPull();
    // While refreshing, the inset already includes this control's height, so pulledDistance would
    // measure from the wrong edge.
    if (!scroll || m_state == RefreshStateRefreshing)
        return;
    if (scroll->isDragging()) {
        setState(pulledDistance(offset) >= 0 ? RefreshStatePulling : RefreshStateIdle);
        return;
    }
    // There is no release event: the first offset change with the finger up, while still pulling,
    // counts as the release.
    if (m_state == RefreshStatePulling)
        beginRefreshing();
}

void RefreshControl::beginRefreshing()
{
    if (m_state == RefreshStateRefreshing)
        return;
    // The state changes before the inset does, so offset changes that follow are ignored by
    // offsetChanged instead of starting a second refresh.
    setState(RefreshStateRefreshing);
    if (auto scroll = m_scrollView.lock(); scroll && !m_insetAdded) {
        UIEdgeInsets inset = scroll->contentInset();
        (m_header ? inset.top : inset.bottom) += kHeight;
        m_insetAdded = true;
        scroll->setContentInset(inset);
        if (m_header) {
            // The content glides to rest with the header in view (after the scroll view's own
            // motion of this moment, which aimed at the old inset).
            std::weak_ptr<UIScrollView> weakScroll = scroll;
            std::weak_ptr<RefreshControl> weakMe = self<RefreshControl>();
            dispatch_async(dispatch_get_main_queue(), [weakScroll, weakMe] {
                auto s = weakScroll.lock();
                auto me = weakMe.lock();
                // Checked again because the refresh may have ended, or a new drag begun, before
                // this block runs. The inset read here includes the header: 64 + 54 puts the
                // offset at -118.
                if (s && me && me->isRefreshing() && !s->isDragging())
                    s->setContentOffset(CGPointMake(s->contentOffset().x, -s->contentInset().top), true);
            });
        }
    }
    // The action may remove this control: keep it until the call returns.
    auto keep = self<RefreshControl>();
    // A copy is called, so the action may replace refreshingBlock while it runs. It runs even
    // without a scroll view.
    if (auto block = refreshingBlock)
        block();
}

void RefreshControl::endRefreshing()
{
    if (m_state != RefreshStateRefreshing)
        return;
    setState(RefreshStateIdle);
    if (auto scroll = m_scrollView.lock(); scroll && m_insetAdded) {
        // Subtracts from the current inset instead of restoring a saved one, which keeps changes
        // others made during the refresh.
        UIEdgeInsets inset = scroll->contentInset();
        (m_header ? inset.top : inset.bottom) -= kHeight;
        m_insetAdded = false;
        scroll->setContentInset(inset);
        // Ended while the content still glided to the header's resting place: it glides back to
        // the top instead of stopping with the header in view.
        if (m_header && !scroll->isDragging() && scroll->contentOffset().y < -inset.top - 0.5)
            scroll->setContentOffset(CGPointMake(scroll->contentOffset().x, -inset.top), true);
    }
    // setState computed the fade against the enlarged inset. At offset -118 that gave 0 with top
    // 118; with top 64 it gives 1, so the header stays visible while it glides away.
    fadeWithPull();
}

void RefreshControl::setState(RefreshState state)
{
    m_state = state;
    fadeWithPull();
    if (!m_label)
        return;
    switch (state) {
    case RefreshStateIdle:
        m_label->setText(std::string(m_header ? "下拉可以刷新" : "上拉可以加载更多"));
        // offsetChanged calls setState on every drag step, so an indicator's spin function must
        // tolerate repeated false.
        spin(false);
        break;
    case RefreshStatePulling:
        m_label->setText(std::string(m_header ? "松开立即刷新" : "松开立即加载更多"));
        break;
    case RefreshStateRefreshing:
        m_label->setText(std::string(m_header ? "正在刷新数据中..." : "正在加载更多的数据..."));
        spin(true);
        break;
    }
    setNeedsLayout();
}

void RefreshControl::spin(bool on)
{
    m_spinning = on;
    if (m_spinner.spin)
        m_spinner.spin(on);
}

void RefreshControl::setSpinnerOffset(CGFloat down)
{
    if (m_spinnerOffset == down)
        return;
    m_spinnerOffset = down;
    setNeedsLayout();
}

void RefreshControl::layoutSubviews()
{
    UIView::layoutSubviews();
    const CGRect b = bounds();
    m_label->setFrame(CGRectMake(0, 0, b.size.width, b.size.height));
    const CGFloat textWidth = std::min<CGFloat>(b.size.width, 140);
    const CGSize size = m_spinner.size;
    // The text is taken to be at most 140 wide and centred; the spinner's centre lies 20 left of
    // it. At width 320 with a 20-point spinner, x is 160 - 70 - 20 - 10 = 60.
    m_spinner.view->setFrame(CGRectMake(b.size.width / 2 - textWidth / 2 - 20 - size.width / 2, (b.size.height - size.height) / 2 + m_spinnerOffset,
        size.width, size.height));
}
