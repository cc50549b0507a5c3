/*
 * Runs the app's main loop on the chosen clock, composes its visible windows into pictures, and
 * turns gestures, text and rotation into calls on the app. Gestures are built from touchesDown,
 * touchesMove and touchesUp, which update the touches in m_fingers and then call send to deliver
 * them, free ended fingers and drain the loop. A finger's number is its index in m_fingers and is
 * reused later, so it is valid only until that finger is lifted or cancelled. Clock, screen setup,
 * run loop and motion source are reached through global calls, not owned by the host.
 */
#include <Host/HeadlessHost.h>

#include <Host/StatusBar.h>

#include <Foundation/Clock.h>
#include <Foundation/RunLoop.h>
#include <QuartzCore/CARenderer.h>
#include <UIKit/UIScreen.h>

#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

constexpr double kTapHold = 0.05;

// Adds a view before its subviews, so a search through the list meets a container ahead of its
// content.
void collect(const std::shared_ptr<UIView>& v, std::vector<std::shared_ptr<UIView>>& out)
{
    out.push_back(v);
    for (auto& s : v->subviews())
        collect(s, out);
}

// Tests the view and each ancestor on its own. Alphas are not multiplied: a view at 0.05 inside
// another at 0.05 still counts as visible. Position and covering views are not considered.
bool visibleOnScreen(const std::shared_ptr<UIView>& v)
{
    for (auto p = v; p; p = p->superview())
        if (p->isHidden() || p->alpha() < 0.01)
            return false;
    return true;
}

} // namespace

HeadlessHost::HeadlessHost(HostOptions options)
    : m_options(options)
{
    UIScreen::configure(options.screenSize, options.scale);
    // A manual clock that is already current is kept, so its time carries on from an earlier host
    // instead of starting over.
    if (options.realClock)
        setCurrentClock(std::make_shared<RealClock>());
    else if (!currentClock().isManual())
        setCurrentClock(std::make_shared<ManualClock>());
    RunLoop::main();
    CMMotionSource::reset();
}

HeadlessHost::~HeadlessHost() { CMMotionSource::reset(); }

void HeadlessHost::rotateDevice(double rate, double seconds) { rotateDevice(CMRotationRate { 0, rate, 0 }, seconds); }

// The rate is set before the clock moves, so that samples taken during the advance see it, and is
// put back to zero afterwards.
void HeadlessHost::rotateDevice(CMRotationRate rate, double seconds)
{
    CMMotionSource::setRotationRate(rate);
    advance(seconds);
    CMMotionSource::setRotationRate({});
    // What the last samples queued is handed over before the phone is still.
    drain();
}

void HeadlessHost::advance(double seconds) { RunLoop::main().advance(seconds); }
void HeadlessHost::drain() { RunLoop::main().drain(); }

CGImageRef HeadlessHost::renderScreen()
{
    drain();
    CGFloat scale = m_options.scale;
    CGSize size = m_options.screenSize;
    // Rounds up so a fractional size keeps its last partial pixel: 375 points at scale 1.5 are
    // 562.5, hence 563 pixels.
    size_t w = size_t(std::ceil(size.width * scale)), h = size_t(std::ceil(size.height * scale));
    auto image = CGImage::create(w, h, true);
    if (!image)
        return nullptr;
    // The surface draws straight into the image's memory and does not own it, so the image must
    // outlive the surface.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(image->mutableData(), CAIRO_FORMAT_ARGB32, int(w), int(h), int(image->bytesPerRow()));
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    // Later windows are painted over earlier ones, which matches windowAt and allViews treating
    // the last window as the front one.
    for (auto& window : UIWindow::visibleWindows()) {
        auto picture = CARenderer::renderToImage(*window->layer(), scale, false, true);
        if (!picture)
            continue;
        CGRect f = window->frame();
        cairo_save(cr);
        // Frames are in points and the surface in pixels: a window at y 20 starts 40 pixels down
        // at scale 2. The save and restore keep the shift from adding up over the windows.
        cairo_translate(cr, f.origin.x * scale, f.origin.y * scale);
        cairo_set_source_surface(cr, picture->surface(), 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    // The status bar is the top layer, above every window (alerts included), as on the phone.
    if (m_options.statusBar)
        if (auto bar = StatusBar::render(StatusBar::current(), size.width, scale)) {
            cairo_set_source_surface(cr, bar->surface(), 0, 0);
            cairo_paint(cr);
        }
    cairo_destroy(cr);
    // Flushing completes any pending drawing before the image's bytes are read by the caller.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    return image;
}

// Writes to a temporary file beside the target and renames it, so a failed write never leaves a
// partial picture under the requested name.
bool HeadlessHost::screenshot(const std::string& path)
{
    auto image = renderScreen();
    if (!image)
        return false;
    std::string png = CGImageEncodePNG(image);
    if (png.empty())
        return false;
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    // A bare file name such as "a.png" has no parent, and there is then no directory to create. A
    // failure to create one is not checked here; it shows when the file cannot be opened.
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);
    std::string tmp = path + ".tmp";
    {
        // The enclosing block closes the stream, and so writes out its buffer, before the rename.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(png.data(), std::streamsize(png.size()));
        if (!out)
            return false;
    }
    // The rename sets ec anew, so the result does not depend on an error left by creating the
    // directories.
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

CGImageRef HeadlessHost::renderView(const std::shared_ptr<UIView>& view)
{
    if (!view)
        return nullptr;
    drain();
    return CARenderer::renderToImage(*view->layer(), m_options.scale);
}

std::vector<std::shared_ptr<UIView>> HeadlessHost::allViews() const
{
    std::vector<std::shared_ptr<UIView>> out;
    auto windows = UIWindow::visibleWindows();
    // Windows are walked from the front, but inside each window the subviews keep their own order.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        collect(*it, out);
    return out;
}

std::shared_ptr<UIView> HeadlessHost::findByTag(long tag) const
{
    for (auto& v : allViews())
        if (v->tag() == tag)
            return v;
    return nullptr;
}

// Returns the first visible match at once. A hidden match is only remembered, and the first of
// them is returned when the search ends without a visible one.
std::shared_ptr<UIView> HeadlessHost::findByText(const std::string& text) const
{
    std::shared_ptr<UIView> hidden;
    for (auto& v : allViews())
        if (auto t = v->accessibilityText(); t && *t == text) {
            if (visibleOnScreen(v))
                return v;
            if (!hidden)
                hidden = v;
        }
    return hidden;
}

std::shared_ptr<UIView> HeadlessHost::findByAccessibilityLabel(const std::string& label) const
{
    for (auto& v : allViews())
        if (v->accessibilityLabel() && *v->accessibilityLabel() == label)
            return v;
    return nullptr;
}

// Converting to a null view gives window coordinates, to which the window's origin is added: a
// centre at (50, 30) in a window at (0, 20) is (50, 50) on the screen. The view must not be null.
CGPoint HeadlessHost::screenPointOf(const std::shared_ptr<UIView>& view) const
{
    CGRect b = view->bounds();
    CGPoint inWindow = view->convertPointToView({ CGRectGetMidX(b), CGRectGetMidY(b) }, nullptr);
    if (auto w = view->window()) {
        CGRect f = w->frame();
        return { inWindow.x + f.origin.x, inWindow.y + f.origin.y };
    }
    return inWindow;
}

// The frontmost window whose hit test finds a view takes the touch. If none does, the front window
// gets it, and the result is null only when no window is visible.
std::shared_ptr<UIWindow> HeadlessHost::windowAt(CGPoint p) const
{
    auto windows = UIWindow::visibleWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        CGRect f = (*it)->frame();
        CGPoint local { p.x - f.origin.x, p.y - f.origin.y };
        if ((*it)->hitTest(local, nullptr))
            return *it;
    }
    return windows.empty() ? nullptr : windows.back();
}

// Delivers the touches whose phases the caller has just set. Numbers out of range or of fingers no
// longer down are skipped, so stale ones do no harm here.
void HeadlessHost::send(const std::vector<int>& fingers)
{
    if (fingers.empty())
        return;
    // One event per window.
    std::vector<std::shared_ptr<UIWindow>> windows;
    for (int f : fingers)
        if (f >= 0 && size_t(f) < m_fingers.size() && m_fingers[size_t(f)] && std::find(windows.begin(), windows.end(), m_fingers[size_t(f)]->window) == windows.end())
            windows.push_back(m_fingers[size_t(f)]->window);
    // An event carries every finger held in its window, not just the changed ones; the others are
    // there as stationary touches. A finger that landed on no window gets no event but is still
    // updated below.
    for (auto& w : windows) {
        UITouchSet touches;
        for (auto& finger : m_fingers)
            if (finger && finger->window == w)
                touches.push_back(finger->touch);
        if (w)
            w->sendEvent(UIEvent::create(touches, currentClock().now()));
    }
    // Slots are freed only after delivery, because the event must still contain the touches in
    // their ended or cancelled phase.
    for (int f : fingers) {
        if (f < 0 || size_t(f) >= m_fingers.size())
            continue;
        auto& finger = m_fingers[size_t(f)];
        if (finger && (finger->touch->phase() == UITouchPhaseEnded || finger->touch->phase() == UITouchPhaseCancelled))
            finger.reset();
    }
    // Others keep still while these move.
    for (auto& finger : m_fingers)
        if (finger)
            finger->touch->setPhase(UITouchPhaseStationary, currentClock().now());
    drain();
}

// All fingers are placed before the single send, so those landing in one window begin in the same
// event.
std::vector<int> HeadlessHost::touchesDown(const std::vector<CGPoint>& points)
{
    std::vector<int> ids;
    for (auto p : points) {
        auto w = windowAt(p);
        CGRect f = w ? w->frame() : CGRectZero;
        auto touch = UITouch::create(w, { p.x - f.origin.x, p.y - f.origin.y }, currentClock().now());
        touch->setPhase(UITouchPhaseBegan, currentClock().now());
        int id = -1;
        // Takes the lowest free slot: with fingers 0 and 1 down and 0 then lifted, the next finger
        // is 0 again. The list grows only when no slot is free.
        for (size_t i = 0; i < m_fingers.size(); ++i)
            if (!m_fingers[i]) {
                id = int(i);
                break;
            }
        if (id < 0) {
            id = int(m_fingers.size());
            m_fingers.emplace_back();
        }
        m_fingers[size_t(id)] = Finger { touch, w };
        ids.push_back(id);
    }
    send(ids);
    return ids;
}

void HeadlessHost::touchesMove(const std::vector<int>& fingers, const std::vector<CGPoint>& points)
{
    // Surplus entries in the longer list are ignored.
    for (size_t i = 0; i < fingers.size() && i < points.size(); ++i) {
        if (fingers[i] < 0 || size_t(fingers[i]) >= m_fingers.size())
            continue; // not a finger that is down
        auto& f = m_fingers[size_t(fingers[i])];
        if (!f)
            continue;
        // Positions are relative to the window chosen at the press. A finger dragged over another
        // window stays with the first one.
        CGRect fr = f->window ? f->window->frame() : CGRectZero;
        f->touch->moveTo({ points[i].x - fr.origin.x, points[i].y - fr.origin.y }, currentClock().now());
    }
    send(fingers);
}

void HeadlessHost::touchesUp(const std::vector<int>& fingers)
{
    for (int id : fingers)
        if (id >= 0 && size_t(id) < m_fingers.size())
            if (auto& f = m_fingers[size_t(id)])
                f->touch->setPhase(UITouchPhaseEnded, currentClock().now());
    send(fingers);
}

// One point always yields one number, so front() has an element.
int HeadlessHost::touchDown(CGPoint point) { return touchesDown({ point }).front(); }
void HeadlessHost::touchMove(int finger, CGPoint point) { touchesMove({ finger }, { point }); }
void HeadlessHost::touchUp(int finger) { touchesUp({ finger }); }

void HeadlessHost::touchCancel(int finger)
{
    if (finger >= 0 && size_t(finger) < m_fingers.size())
        if (auto& f = m_fingers[size_t(finger)])
            f->touch->setPhase(UITouchPhaseCancelled, currentClock().now());
    send({ finger });
}

void HeadlessHost::tap(CGPoint point, int taps)
{
    for (int i = 0; i < taps; ++i) {
        int f = touchDown(point);
        // The finger is still in its slot, since send frees only ended or cancelled ones. The
        // count is set once the press has been delivered, and is 1 for the first tap, 2 for the
        // second.
        m_fingers[size_t(f)]->touch->setTapCount(unsigned(i + 1));
        advance(kTapHold);
        touchUp(f);
        // The pause falls only between taps: a double tap takes 0.05 + 0.1 + 0.05 = 0.2 seconds.
        if (i + 1 < taps)
            advance(0.1);
    }
}

// True means that a touch was sent at the view's centre, not that the view received it: a window
// or view in front may take it instead.
bool HeadlessHost::tap(const std::shared_ptr<UIView>& view, int taps)
{
    if (!view || !view->window())
        return false;
    tap(screenPointOf(view), taps);
    return true;
}

void HeadlessHost::longPress(CGPoint point, double duration)
{
    int f = touchDown(point);
    advance(duration);
    touchUp(f);
}

void HeadlessHost::pan(CGPoint from, CGPoint to, double duration, int steps)
{
    // At least one step, which also keeps the divisions below from dividing by zero.
    steps = std::max(1, steps);
    int f = touchDown(from);
    for (int i = 1; i <= steps; ++i) {
        // Time passes before each move, so the moves are spread over the duration. By default they
        // come 0.03 seconds apart, and a pan from x 0 to 100 goes to 10, 20 and so on up to 100.
        advance(duration / steps);
        double k = double(i) / steps;
        touchMove(f, { from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k });
    }
    touchUp(f);
}

void HeadlessHost::pinch(CGPoint c, double fromDistance, double toDistance, double duration, int steps)
{
    steps = std::max(1, steps);
    // The fingers lie on a horizontal line, each half the distance from the centre: 100 apart
    // about x 200 puts them at 150 and 250.
    auto points = [&](double d) {
        return std::vector<CGPoint> { { c.x - d / 2, c.y }, { c.x + d / 2, c.y } };
    };
    auto ids = touchesDown(points(fromDistance));
    for (int i = 1; i <= steps; ++i) {
        advance(duration / steps);
        touchesMove(ids, points(fromDistance + (toDistance - fromDistance) * double(i) / steps));
    }
    touchesUp(ids);
}

void HeadlessHost::rotate(CGPoint c, double distance, double angle, double duration, int steps)
{
    steps = std::max(1, steps);
    // Screen y grows downwards, so a growing angle turns clockwise: with a distance of 100, a
    // quarter turn takes the second finger from 50 right of the centre to 50 below it.
    auto points = [&](double a) {
        double dx = std::cos(a) * distance / 2, dy = std::sin(a) * distance / 2;
        return std::vector<CGPoint> { { c.x - dx, c.y - dy }, { c.x + dx, c.y + dy } };
    };
    auto ids = touchesDown(points(0));
    for (int i = 1; i <= steps; ++i) {
        advance(duration / steps);
        touchesMove(ids, points(angle * double(i) / steps));
    }
    touchesUp(ids);
}

// The text goes straight to the first responder as one insertion, without key events, and the
// drain lets the app react before this returns.
bool HeadlessHost::typeText(const std::string& text)
{
    auto r = UIResponder::currentFirstResponder();
    if (!r)
        return false;
    r->insertText(text);
    drain();
    return true;
}

bool HeadlessHost::deleteBackward()
{
    auto r = UIResponder::currentFirstResponder();
    if (!r)
        return false;
    r->deleteBackward();
    drain();
    return true;
}
