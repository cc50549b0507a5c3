/*
 * Judges a stroke by how far and how fast the fingers' centroid has moved from where it started.
 * touchesBegan() records the start, touchesMoved() recognises or fails the stroke, and
 * touchesEnded() fails one that is still undecided. reset() clears the started flag, so moves are
 * ignored until the next touchesBegan().
 */
#include <UIKit/UISwipeGestureRecognizer.h>

#include <Foundation/Clock.h>

#include <cmath>

namespace {
constexpr double kMinimumDistance = 50;
constexpr double kMaximumDuration = 0.5;
}

void UISwipeGestureRecognizer::touchesBegan(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event)
{
    // Too many fingers fail at once; with fewer, each new finger restarts the position and the
    // time.
    if (trackedTouches().size() > m_touchesRequired) {
        setState(UIGestureRecognizerStateFailed);
        return;
    }
    m_start = centroidInWindow();
    m_startTime = event ? event->timestamp() : currentClock().now();
    m_started = true;
}

void UISwipeGestureRecognizer::touchesMoved(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event)
{
    if (!m_started || trackedTouches().size() != m_touchesRequired)
        return;
    double now = event ? event->timestamp() : currentClock().now();
    CGPoint p = centroidInWindow();
    double dx = p.x - m_start.x, dy = p.y - m_start.y;
    auto allowed = [&](UISwipeGestureRecognizerDirection d) { return (m_direction & d) != 0; };
    // An exact diagonal counts as horizontal.
    bool horizontal = std::fabs(dx) >= std::fabs(dy);
    double along = horizontal ? std::fabs(dx) : std::fabs(dy);
    double across = horizontal ? std::fabs(dy) : std::fabs(dx);
    UISwipeGestureRecognizerDirection dir = horizontal ? (dx > 0 ? UISwipeGestureRecognizerDirectionRight : UISwipeGestureRecognizerDirectionLeft)
                                                       : (dy > 0 ? UISwipeGestureRecognizerDirectionDown : UISwipeGestureRecognizerDirectionUp);
    if (along >= kMinimumDistance) {
        // 60 points right and 20 down within 0.3 s is a right swipe; 60 right and 40 down fails,
        // as 40 is more than half of 60.
        if (allowed(dir) && across <= along * 0.5 && now - m_startTime <= kMaximumDuration)
            setState(UIGestureRecognizerStateRecognized);
        else
            setState(UIGestureRecognizerStateFailed);
        return;
    }
    // A slow stroke fails on its first move past the limit, without waiting for the finger to
    // lift.
    if (now - m_startTime > kMaximumDuration)
        setState(UIGestureRecognizerStateFailed);
}

void UISwipeGestureRecognizer::touchesEnded(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event)
{
    // The check keeps a swipe already recognised from being turned into a failure.
    if (state() == UIGestureRecognizerStatePossible)
        setState(UIGestureRecognizerStateFailed);
}

void UISwipeGestureRecognizer::reset() { m_started = false; }
