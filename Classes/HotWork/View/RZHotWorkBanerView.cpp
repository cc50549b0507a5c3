/*
 * Shows a header with a looping banner carousel, topic tiles, a strip of avatars and the titles
 * between them. setTopices removes the old subviews and builds new ones from items, Topices and
 * vips, so items and vips have to be in place before it is called. The carousel loops because
 * items carries a copy of the last banner in front and of the first behind. Timer ticks and drags
 * move it, scrollViewDidScroll derives page from the offset, and a copy is swapped for its
 * original without animation. Taps are passed on to the delegate.
 */
#include <HotWork/View/RZHotWorkBanerView.h>

#include <Foundation/Dispatch.h>
#include <Foundation/NSTimer.h>
#include <Foundation/RunLoop.h>
#include <Main/Category/UIView+GestureRecognizer.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Tools/RZServiceConfig.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIPageControl.h>
#include <UIKit/UIScreen.h>
#include <WebImage/UIImageViewWebCache.h>

#include <algorithm>
#include <cmath>

namespace {
CGFloat screenWidth() { return UIScreen::mainScreen()->bounds().size.width; }

// Dividing by 255.0 keeps the fractions; with a plain 255, integer division would turn any
// component below 255 into 0.
std::shared_ptr<UIColor> rgb(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }

std::shared_ptr<UILabel> titleLabel(const std::string& text, CGRect frame)
{
    auto label = UILabel::create(frame);
    label->setText(text);
    label->setFont(UIFont::fontWithName("FZLanTingHei-L-GBK", 15));
    label->setTextColor(rgb(25, 26, 27));
    return label;
}
} // namespace

std::shared_ptr<RZHotWorkBanerView> RZHotWorkBanerView::create(CGRect frame) { return makeObject<RZHotWorkBanerView>(frame); }

RZHotWorkBanerView::RZHotWorkBanerView(CGRect frame) : UICollectionReusableView(frame)
{
    setBackgroundColor(UIColor::whiteColor());
}

// The run loop holds the timers and this view has only weak links to them, so they are ended here
// rather than left to wait for their next firing.
RZHotWorkBanerView::~RZHotWorkBanerView()
{
    if (auto timer = myTimer.lock())
        timer->invalidate();
    if (auto start = m_startTimer.lock())
        start->invalidate();
}

// The height depends on the width alone and reserves room for two rows of topics. The fixed 100
// and the scaled 93 belong to the offsets used in stupSubViews, so a change to either needs the
// other checked.
CGFloat RZHotWorkBanerView::headerHeight(CGFloat W)
{
    const CGFloat s = W / 320;
    return bannerHeight(W) + 100 + 2 * topicSize(W).height + 93 * s;
}

void RZHotWorkBanerView::setItems(const std::optional<std::vector<std::shared_ptr<RZBanner>>>& banners)
{
    const size_t n = banners ? banners->size() : 0;
    // This hides the whole header, topics and people included, and not just the carousel.
    setAlpha(n > 0 ? 1 : 0);
    // An empty list has no first and last banner to copy: it counts as no list at all.
    if (n == 0) {
        items.reset();
        return;
    }
    // Banners A, B, C become C, A, B, C, A: real banners sit at 1 to n and the copies at 0 and n +
    // 1. A single banner A becomes A, A, A, so it slides too.
    std::vector<std::shared_ptr<RZBanner>> padded;
    padded.reserve(n + 2);
    padded.push_back(banners->back());
    padded.insert(padded.end(), banners->begin(), banners->end());
    padded.push_back(banners->front());
    items = std::move(padded);
}

void RZHotWorkBanerView::setTopices(std::vector<std::shared_ptr<RZHotworkTopic>> topics)
{
    Topices = std::move(topics);
    // views lists what the previous build added, the buttons from moreButton included; without
    // this step a second call would stack a new set over the old. The banner pictures are not
    // listed, as they leave with their scroll view.
    for (const auto& view : views)
        view->removeFromSuperview();
    views.clear();
    stupSubViews();
}

std::shared_ptr<UIView> RZHotWorkBanerView::moreButton(CGFloat centreY, void (RZHotWorkBanerView::*action)())
{
    const CGFloat W = screenWidth(), s = W / 320;
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(W - 55 * s, centreY - 14 * s, 55 * s, 28 * s));
    button->setTitle(std::string("全部"), UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::fontWithName("FZLanTingHei-L-GBK", 14));
    button->setTitleColor(rgb(142, 145, 147), UIControlStateNormal);
    button->setImage(UIImage::imageNamed("more_topic_right"), UIControlStateNormal);
    // The frames read below exist only after a layout pass, and the second pass is needed because
    // the title inset moves the title that arrowX is measured from.
    button->layoutIfNeeded();
    button->setTitleEdgeInsets(UIEdgeInsetsMake(0, -12, 0, 0));
    button->layoutIfNeeded();
    // The arrow goes 2 points after the title (left inset: the title's right edge + 2). Image and
    // title are laid out as one centred run in the inset area, so the right inset makes that area
    // exactly as wide as the run: the arrow then starts where the left inset puts it.
    const CGFloat arrowX = CGRectGetMaxX(button->titleLabel()->frame()) + 2;
    const CGFloat run = button->imageView()->frame().size.width + button->titleLabel()->frame().size.width;
    // For instance, with a width of 55, arrowX 35 and a run of 36, the right inset is -16, which
    // leaves an area of 55 - 35 + 16 = 36, just the run.
    button->setImageEdgeInsets(UIEdgeInsetsMake(0, arrowX, 0, button->bounds().size.width - arrowX - run));
    button->setUserInteractionEnabled(true);
    UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*button, self<RZHotWorkBanerView>(), action, 1);
    addSubview(button);
    views.push_back(button);
    return button;
}

void RZHotWorkBanerView::stupSubViews()
{
    const CGFloat W = screenWidth(), s = W / 320;
    const CGFloat B = bannerHeight(W);
    const CGFloat T = topicSize(W).width, H = topicSize(W).height, A = avatarSize(W);
    const long N = paddedCount();
    auto me = self<RZHotWorkBanerView>();

    // 1-3. The carousel on the first real banner.
    scrollView = UIScrollView::create(CGRectMake(0, 0, W, B));
    scrollView->setDelegate(std::static_pointer_cast<UIScrollViewDelegate>(me));
    scrollView->setPagingEnabled(true);
    scrollView->showsHorizontalScrollIndicator = false;
    scrollView->setBounces(false);
    // Zero content height rules out vertical scrolling, so the carousel moves sideways only.
    scrollView->setContentSize(CGSizeMake(W * N, 0));
    addSubview(scrollView);
    views.push_back(scrollView);
    for (long k = 0; k < N; ++k) {
        auto picture = UIImageView::create(CGRectMake(k * W, 0, W, B));
        // Image views ignore touches by default, so without this the tap recogniser would not
        // fire.
        picture->setUserInteractionEnabled(true);
        // The tag is the index in the padded list, so a tap on a copy finds the same banner as a
        // tap on its original.
        picture->setTag(k);
        UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*picture, me, &RZHotWorkBanerView::click, 1);
        UIImageViewWebCache::setImageWithURL(picture, (*items)[static_cast<size_t>(k)]->Thumbnail);
        scrollView->addSubview(picture);
    }
    page = 0;
    // Offset W is index 1, the first real banner; index 0 holds the copy of the last.
    if (N > 0)
        scrollView->setContentOffset(CGPointMake(W, 0));

    // 4. The indicator: sized for the padded count, showing a dot per real banner.
    pageControl = UIPageControl::create();
    const CGSize indicator = pageControl->sizeForNumberOfPages(N);
    // The two copies get no dot: five padded entries give three dots, and an empty list gives 0
    // instead of -2.
    pageControl->setNumberOfPages(std::max<long>(N - 2, 0));
    pageControl->setFrame(CGRectMake(bounds().size.width - indicator.width - 10, B - indicator.height + 8, indicator.width, indicator.height));
    pageControl->setCurrentPageIndicatorTintColor(rgb(250, 97, 67));
    // The upper bound is kept at 0 or more because std::clamp is undefined when its low bound
    // exceeds its high one, as N - 3 would make it for an empty list.
    pageControl->setCurrentPage(std::clamp<long>(page - 1, 0, std::max<long>(N - 3, 0)));
    addSubview(pageControl);
    views.push_back(pageControl);
    bringSubviewToFront(pageControl);

    // 5-6. "话题" and its "全部".
    auto topicTitle = titleLabel("话题", CGRectMake(10, B + 20, 100, 15));
    auto peopleTitle = titleLabel("达人推荐", CGRectMake(10, B + 75 + 2 * H, 100, 15));
    addSubview(topicTitle);
    addSubview(peopleTitle);
    views.push_back(topicTitle);
    views.push_back(peopleTitle);
    moreButton(topicTitle->center().y, &RZHotWorkBanerView::moreTopic);

    // 7. The topic strip, two to a row; more than four run on at the same pitch.
    for (size_t i = 0; i < Topices.size(); ++i) {
        // Topic 3 gets column 1 and row 1, hence x = 10 + T + 4 and y = B + 51 + H + 4.
        const CGFloat c = static_cast<CGFloat>(i % 2), r = static_cast<CGFloat>(i / 2);
        const CGRect frame = CGRectMake(10 + c * (T + 4), B + 51 + r * (H + 4), T, H);
        auto tile = UIImageView::create(frame);
        tile->setUserInteractionEnabled(true);
        tile->setTag(static_cast<long>(i));
        UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*tile, me, &RZHotWorkBanerView::selectTopic, 1);
        UIImageViewWebCache::setImageWithURL(tile, Topices[i]->ThumbnailUrl);
        // The shade lies over the tile as a sibling, so it must refuse touches for the tap to
        // reach the tile. The loop below adds tile, shade and label in that order, from back to
        // front.
        auto shade = UIView::create(frame);
        shade->setBackgroundColor(UIColor::colorWithWhite(0, 0.3));
        shade->setUserInteractionEnabled(false);
        auto label = UILabel::create(CGRectMake(0, 0, T, T * 78 / 148));
        label->setCenter(CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame)));
        label->setFont(UIFont::fontWithName("FZLanTingHei-L-GBK", 17));
        label->setTextColor(UIColor::whiteColor());
        label->setTextAlignment(NSTextAlignmentCenter);
        label->setText(Topices[i]->Title());
        for (const auto& view : { std::static_pointer_cast<UIView>(tile), shade, std::static_pointer_cast<UIView>(label) }) {
            addSubview(view);
            views.push_back(view);
        }
    }

    // 8-9. "全部" of the people row and the people strip: every tap on it asks for more people.
    moreButton(peopleTitle->center().y, &RZHotWorkBanerView::morePop);
    // The strip's top edge is also the height of the second line in drawRect, so the two have to
    // move together.
    auto strip = UIView::create(CGRectMake(0, B + 99 + 2 * H, W, 70 * s));
    strip->setUserInteractionEnabled(true);
    UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*strip, me, &RZHotWorkBanerView::morePop, 1);
    addSubview(strip);
    views.push_back(strip);
    for (size_t i = 0; i < vips.size(); ++i) {
        auto avatar = UIImageView::create(CGRectMake(18 + static_cast<CGFloat>(i) * (A + 12), 10 * s, A, A));
        // Half the side as radius makes the square picture a circle, and clipping cuts the image
        // to it. The avatars take no touches themselves, so a tap on one reaches the strip.
        avatar->layer()->setCornerRadius(A / 2);
        avatar->setClipsToBounds(true);
        UIImageViewWebCache::setImageWithURL(avatar, vips[i]);
        strip->addSubview(avatar);
        views.push_back(avatar);
    }

    // 10. "今日热门" over the works.
    auto hot = titleLabel("今日热门", CGRectMake(10, B + 75 + 2 * H + 96 * s, 100, 15));
    addSubview(hot);
    views.push_back(hot);
    setNeedsDisplay();

    // 11. The first advance comes 3.0 s after the timer starts, 6.0 s after this build. Without
    // banners nothing is scheduled: there is nothing to advance.
    if (N > 0)
        scheduleStart();
    else
        stopTimers();
}

void RZHotWorkBanerView::scheduleStart()
{
    // Only the latest build's start counts, so every build gets its full 6.0 s.
    if (auto start = m_startTimer.lock())
        start->invalidate();
    std::weak_ptr<RZHotWorkBanerView> weak = self<RZHotWorkBanerView>();
    m_startTimer = NSTimer::scheduledTimerWithTimeInterval(3.0, false, [weak](NSTimer&) {
        if (auto me = weak.lock())
            me->updateScrollView();
    });
}

void RZHotWorkBanerView::stopTimers()
{
    if (auto timer = myTimer.lock())
        timer->invalidate();
    // Invalidating alone is not enough: didMoveToWindow takes a link that still locks for a
    // running timer and would then not start a new one.
    myTimer.reset();
    if (auto start = m_startTimer.lock())
        start->invalidate();
    m_startTimer.reset();
}

void RZHotWorkBanerView::updateScrollView()
{
    if (auto timer = myTimer.lock())
        timer->invalidate();
    myTimer.reset();
    if (auto start = m_startTimer.lock())
        start->invalidate();
    m_startTimer.reset();
    // Both timers are already cleared at this point, so an empty list leaves none running.
    if (paddedCount() == 0)
        return;
    // The run loop keeps the timer; it calls back through a weak link, so a header that goes ends it.
    auto timer = NSTimer::timerWithTimeInterval(3.0, self<RZHotWorkBanerView>(), &RZHotWorkBanerView::handleMaxShowTimer, true);
    timer->addToRunLoop(NSDefaultRunLoopMode);
    // The default mode pauses while a scroll view is being tracked; the second mode keeps the
    // ticks coming while the user scrolls something other than the carousel.
    timer->addToRunLoop(UITrackingRunLoopMode);
    myTimer = timer;
}

void RZHotWorkBanerView::handleMaxShowTimer(NSTimer& timer)
{
    const long N = paddedCount();
    if (N == 0 || !scrollView || !window()) {
        // Nothing to show, or nobody sees it: stop, and start again on coming back into a window.
        timer.invalidate();
        myTimer.reset();
        return;
    }
    const CGFloat W = screenWidth();
    // Resting on a copy, this tick only jumps to the original, which shows the same picture; the
    // next tick slides on.
    if (page == 0) {
        scrollView->setContentOffset(CGPointMake((N - 2) * W, 0));
    } else if (page == N - 1) {
        scrollView->setContentOffset(CGPointMake(W, 0));
    } else if (page == N - 2) {
        // From the last real banner the carousel slides on to the copy of the first, then jumps
        // back to the original. With three banners and W = 320 that is offset 960 to 1280, then
        // 320.
        scrollView->setContentOffset(CGPointMake((N - 1) * W, 0), true);
        std::weak_ptr<UIScrollView> carousel = scrollView;
        // The block holds the carousel it was started for, weakly, so a rebuild in the meantime
        // does not get its new carousel moved.
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(0.28 * 1e9)), dispatch_get_main_queue(), [carousel, W] {
            if (auto view = carousel.lock())
                view->setContentOffset(CGPointMake(W, 0));
        });
    } else {
        scrollView->setContentOffset(CGPointMake((page + 1) * W, 0), true);
    }
}

void RZHotWorkBanerView::scrollViewDidScroll(UIScrollView& carousel)
{
    // A carousel replaced by a rebuild may still report; its offset must not change page.
    if (&carousel != scrollView.get())
        return;
    // Only the user's drag stops the ticks; moves made by the timer also arrive here and must
    // leave it running. scrollViewDidEndDecelerating starts it again.
    if (carousel.isDragging()) {
        if (auto timer = myTimer.lock())
            timer->invalidate();
        myTimer.reset();
    }
    const CGFloat W = screenWidth();
    // Rounds to the nearest page: with W = 320, offset 479 gives 1 and 480 gives 2. floor matters
    // below W / 2, where offset 0 gives -1 + 1 = 0, while a plain cast would give 1.
    page = static_cast<long>(std::floor((carousel.contentOffset().x - W / 2) / W)) + 1;
    if (pageControl) {
        const long dots = pageControl->numberOfPages();
        pageControl->setCurrentPage(dots > 0 ? std::clamp<long>(page - 1, 0, dots - 1) : 0);
    }
}

void RZHotWorkBanerView::scrollViewDidEndDecelerating(UIScrollView& carousel)
{
    if (&carousel != scrollView.get())
        return;
    // Starting the timer afresh gives the banner the user stopped at a full 3.0 s before the next
    // slide.
    updateScrollView();
    const long N = paddedCount();
    const CGFloat W = screenWidth();
    if (N == 0)
        return;
    // A drag can end on a copy; moving to the original at once leaves a page on both sides for the
    // next drag.
    if (page == 0)
        carousel.setContentOffset(CGPointMake((N - 2) * W, 0));
    if (page == N - 1)
        carousel.setContentOffset(CGPointMake(W, 0));
}

void RZHotWorkBanerView::didMoveToWindow()
{
    UICollectionReusableView::didMoveToWindow();
    // Leaving the window ends a pending start as well as the repeating timer, so nothing ticks for
    // a header that is not shown.
    if (!window()) {
        stopTimers();
        return;
    }
    // Back on screen (the grid showed the header again, a covering screen went): the carousel
    // resumes 3.0 s later.
    if (paddedCount() > 0 && !myTimer.lock() && !m_startTimer.lock())
        scheduleStart();
}

void RZHotWorkBanerView::click(UIGestureRecognizer& tap)
{
    auto view = tap.view();
    if (!view || !items)
        return;
    const long k = view->tag();
    // setItems can swap the list before setTopices rebuilds the pictures, so an old tag may lie
    // past the new end: tag 6 from five banners is ignored once three give only 0 to 4.
    if (k < 0 || k >= paddedCount())
        return;
    if (auto d = delegate.lock())
        d->hotWorkViewSubViewSelectedWithBanner(self<RZHotWorkBanerView>(), (*items)[static_cast<size_t>(k)]);
}

void RZHotWorkBanerView::selectTopic(UIGestureRecognizer& tap)
{
    auto view = tap.view();
    if (!view)
        return;
    const long i = view->tag();
    if (i < 0 || static_cast<size_t>(i) >= Topices.size())
        return;
    // The tile's tag is its index in Topices, and the topic's page is opened with the works list
    // address built here.
    auto prame = RZHotworkTopic::topicPagePrame(*Topices[static_cast<size_t>(i)], RZServiceConfig::mainBase() + "/dataflow/topicWorks");
    if (auto d = delegate.lock())
        d->hotWorkViewSubViewSelectedWithPrame(self<RZHotWorkBanerView>(), prame);
}

void RZHotWorkBanerView::moreTopic()
{
    if (auto d = delegate.lock())
        d->moreTopics();
}

void RZHotWorkBanerView::morePop()
{
    if (auto d = delegate.lock())
        d->morePople();
}

void RZHotWorkBanerView::drawRect(CGRect)
{
    auto c = UIGraphicsGetCurrentContext();
    if (!c)
        return;
    const CGFloat W = screenWidth();
    const CGFloat B = bannerHeight(W), H = topicSize(W).height;
    const CGFloat w = bounds().size.width, h = bounds().size.height;
    CGContextSetLineWidth(c, 0.5);
    CGContextSetLineCap(c, kCGLineCapButt);
    CGContextSetStrokeColorWithColor(c, rgb(210, 210, 210)->CGColor());
    // The lines run under the topic title, along the top of the people strip and at the bottom
    // edge, where 0.5 up keeps the whole stroke inside the bounds. The first two repeat offsets
    // from stupSubViews.
    for (CGFloat y : { B + 44, B + 99 + 2 * H, h - 0.5 }) {
        CGContextMoveToPoint(c, 10, y);
        CGContextAddLineToPoint(c, w - 10, y);
    }
    CGContextStrokePath(c);
}
