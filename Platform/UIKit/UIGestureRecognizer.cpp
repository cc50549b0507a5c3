/*
 * Touches are hit-tested and linked to the recognisers on the hit view and its ancestors, which
 * see them before the view does. A recogniser asks for a state through setState; GestureDispatch
 * then grants it, parks it behind recognisers that must fail first, or fails it. View deliveries
 * that an undecided recogniser delays are held, and settle releases them and resets finished
 * recognisers. The active list, the held list and the depth counter are shared by all windows and
 * take no lock, so everything here has to run on one thread.
 */
#include <UIKit/UIGestureRecognizer.h>

#include <Foundation/Clock.h>
#include <UIKit/UIView.h>
#include <UIKit/UIWindow.h>

#include <algorithm>
#include <cmath>
#include <set>

// The arbitration between recognisers and the delivery of touches to views.
struct GestureDispatch {
    // Recognisers taking part in the current touch sequences.
    static std::vector<std::weak_ptr<UIGestureRecognizer>>& active()
    {
        // The links are weak, so taking part in a touch does not keep a recogniser alive.
        static std::vector<std::weak_ptr<UIGestureRecognizer>> a;
        return a;
    }
    // Touches whose delivery to their view waits for recognisers to decide.
    struct Held {
        std::shared_ptr<UITouch> touch;
        // Handed to the view on release. When the touch ends while its beginning is still held,
        // the ending event replaces this one, and both deliveries then use it.
        std::shared_ptr<UIEvent> event;
        bool began = false; // touchesBegan is held
        bool ended = false; // touchesEnded is held
    };
    static std::vector<Held>& held()
    {
        static std::vector<Held> h;
        return h;
    }
    static int& depth()
    {
        // Above zero while touches are being dispatched or settled. Nested calls to settle then
        // return at once and leave the work to the outer one.
        static int d = 0;
        return d;
    }

    static std::vector<std::shared_ptr<UIGestureRecognizer>> activeList()
    {
        std::vector<std::shared_ptr<UIGestureRecognizer>> out;
        auto& a = active();
        // Dead entries are pruned first. The result holds strong references in a separate vector,
        // so callers can loop over it while callbacks join or leave the active list.
        a.erase(std::remove_if(a.begin(), a.end(), [](auto& w) { return w.expired(); }), a.end());
        for (auto& w : a)
            if (auto g = w.lock())
                out.push_back(g);
        return out;
    }

    static void join(const std::shared_ptr<UIGestureRecognizer>& g)
    {
        for (auto& w : active())
            if (w.lock() == g)
                return;
        active().push_back(g);
    }

    static bool recognized(UIGestureRecognizerState s)
    {
        // Ended counts too, so a recogniser that has finished but is not yet reset still blocks
        // its rivals.
        return s == UIGestureRecognizerStateBegan || s == UIGestureRecognizerStateChanged || s == UIGestureRecognizerStateEnded;
    }

    static bool simultaneous(UIGestureRecognizer& a, UIGestureRecognizer& b)
    {
        // A yes from either delegate is enough. Each delegate is asked with its own recogniser as
        // the first argument.
        if (auto d = a.delegate(); d && d->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(a, b))
            return true;
        if (auto d = b.delegate(); d && d->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(b, a))
            return true;
        return false;
    }

    // The recognisers `g` waits for: its own requirements and those its delegates add.
    static std::vector<std::shared_ptr<UIGestureRecognizer>> requirements(UIGestureRecognizer& g)
    {
        std::vector<std::shared_ptr<UIGestureRecognizer>> out;
        for (auto& w : g.m_requiredToFail)
            if (auto o = w.lock())
                out.push_back(o);
        // Delegates are consulted only about recognisers active now, whereas explicit requirements
        // are listed whether active or not. Those already in the list are skipped, so none appears
        // twice.
        for (auto& o : activeList()) {
            if (o.get() == &g || std::find(out.begin(), out.end(), o) != out.end())
                continue;
            auto gd = g.delegate();
            auto od = o->delegate();
            if ((gd && gd->gestureRecognizerShouldRequireFailureOfGestureRecognizer(g, *o))
                || (od && od->gestureRecognizerShouldBeRequiredToFailByGestureRecognizer(*o, g)))
                out.push_back(o);
        }
        return out;
    }

    // A required recogniser that takes no part in the touches counts as failed.
    static bool stillUndecided(UIGestureRecognizer& o)
    {
        return o.m_participating && o.m_state == UIGestureRecognizerStatePossible;
    }

    static bool mayBegin(UIGestureRecognizer& g)
    {
        // The delegate and the view can each veto; a missing one has no say.
        if (auto d = g.delegate(); d && !d->gestureRecognizerShouldBegin(g))
            return false;
        if (auto v = g.view(); v && !v->gestureRecognizerShouldBegin(g))
            return false;
        return true;
    }

    // The central arbitration, run for Began from Possible, and for Ended when a recogniser
    // finishes without a Began. The order is: requirements, permission to begin, rivals that
    // already recognised, then the change itself. Only after that do weaker rivals fail and view
    // touches get cancelled.
    static void requestTransition(UIGestureRecognizer& g, UIGestureRecognizerState target)
    {
        auto keep = g.self<UIGestureRecognizer>();
        for (auto& o : requirements(g)) {
            // Something that had to fail has succeeded, so this recogniser can no longer win.
            if (recognized(o->m_state)) {
                g.m_pending.reset();
                fail(g);
                return;
            }
            if (stillUndecided(*o)) {
                // Parked until fail() on the other recogniser asks again. A single tap that
                // requires a double tap to fail waits here with Ended pending; when the double tap
                // fails, the tap is requested anew and its actions run.
                g.m_pending = target;
                return;
            }
        }
        g.m_pending.reset();
        if (!mayBegin(g)) {
            fail(g);
            return;
        }
        auto all = activeList();
        for (auto& o : all) {
            if (o.get() == &g || !recognized(o->m_state) || !o->m_participating)
                continue;
            // A rival blocks only when all three hold: no delegate allows both, the rival may
            // prevent this one, and this one lets itself be prevented.
            if (!simultaneous(g, *o) && o->canPreventGestureRecognizer(g) && g.canBePreventedByGestureRecognizer(*o)) {
                fail(g);
                return;
            }
        }
        // Runs the actions, which may change other recognisers, so the loop below reads each state
        // afresh from the earlier snapshot.
        g.commitTransition(target);
        // Those that cannot run with it fail now.
        for (auto& o : all) {
            if (o.get() == &g || o->m_state != UIGestureRecognizerStatePossible || !o->m_participating)
                continue;
            if (!simultaneous(g, *o) && g.canPreventGestureRecognizer(*o) && o->canBePreventedByGestureRecognizer(g))
                fail(*o);
        }
        if (g.m_cancelsTouchesInView)
            cancelViewTouches(g);
        settle();
    }

    static void fail(UIGestureRecognizer& g)
    {
        // Ends the recursion: failing one recogniser can wake others, which may in turn fail more.
        if (g.m_state == UIGestureRecognizerStateFailed)
            return;
        auto keep = g.self<UIGestureRecognizer>();
        g.m_pending.reset();
        g.cancelTimer();
        // Set before the waiting recognisers are woken, because they would otherwise still see
        // this one as undecided and park again.
        g.m_state = UIGestureRecognizerStateFailed;
        // Those waiting for this one may go on.
        for (auto& o : activeList())
            if (o->m_pending && o->m_state == UIGestureRecognizerStatePossible) {
                // Requirements are worked out afresh, as delegates can add to them, and only
                // recognisers that wait for this one are retried.
                auto reqs = requirements(*o);
                if (std::find(reqs.begin(), reqs.end(), keep) != reqs.end())
                    requestTransition(*o, *o->m_pending);
            }
        settle();
    }

    static void cancelViewTouches(UIGestureRecognizer& g)
    {
        for (auto& t : g.m_touches) {
            if (t->isCancelledForView())
                continue;
            // From here on dispatch skips the view for this touch, so later moves and the end no
            // longer reach it.
            t->setCancelledForView(true);
            auto& h = held();
            h.erase(std::remove_if(h.begin(), h.end(), [&](const Held& x) { return x.touch == t; }), h.end());
            // A view that never got touchesBegan hears nothing at all. Marking the end as seen
            // first prevents a second ending.
            if (t->viewSawBegan() && !t->viewSawEnd()) {
                t->setViewSawEnd(true);
                if (auto v = t->view()) {
                    UITouchSet set { t };
                    v->touchesCancelled(set, UIEvent::create(set, currentClock().now()));
                }
            }
        }
    }

    // Whether a recogniser of the touch might still take it.
    static bool undecidedFor(const UITouch& t, bool delaysBeganOnly)
    {
        for (auto& w : t.recognizerLinks())
            if (auto g = w.lock()) {
                // The flag picks which delay counts: true asks about recognisers that hold back
                // touchesBegan, false about those that hold back touchesEnded.
                if (delaysBeganOnly ? !g->m_delaysTouchesBegan : !g->m_delaysTouchesEnded)
                    continue;
                if (g->m_enabled && g->m_state == UIGestureRecognizerStatePossible && g->m_participating)
                    return true;
            }
        return false;
    }

    // Delivers held touches whose recognisers have decided, and resets finished recognisers.
    static void settle()
    {
        if (depth() > 0)
            return;
        ++depth();
        bool progress = true;
        while (progress) {
            progress = false;
            auto& h = held();
            for (size_t i = 0; i < h.size(); ++i) {
                // Worked on as a copy, because a view's handler may change the held list. For the
                // same reason each delivery leaves the loop and the scan starts again from the
                // front.
                Held x = h[i];
                if (x.touch->isCancelledForView()) {
                    h.erase(h.begin() + ptrdiff_t(i));
                    progress = true;
                    break;
                }
                // The beginning goes out first and the entry stays. With both held, one pass
                // delivers touchesBegan and a later one touchesEnded; with only the beginning
                // held, the next pass finds the entry empty and drops it.
                if (x.began && !undecidedFor(*x.touch, true)) {
                    h[i].began = false;
                    x.touch->setViewSawBegan(true);
                    if (auto v = x.touch->view())
                        v->touchesBegan(UITouchSet { x.touch }, x.event);
                    progress = true;
                    break;
                }
                if (!x.began && x.ended && !undecidedFor(*x.touch, false)) {
                    h.erase(h.begin() + ptrdiff_t(i));
                    x.touch->setViewSawEnd(true);
                    if (auto v = x.touch->view())
                        v->touchesEnded(UITouchSet { x.touch }, x.event);
                    progress = true;
                    break;
                }
                if (!x.began && !x.ended) {
                    h.erase(h.begin() + ptrdiff_t(i));
                    progress = true;
                    break;
                }
            }
        }
        for (auto& g : activeList()) {
            bool finished = g->m_state == UIGestureRecognizerStateEnded || g->m_state == UIGestureRecognizerStateCancelled
                || g->m_state == UIGestureRecognizerStateFailed;
            // A finished recogniser keeps its state while it still has touches, so it can't
            // recognise again until those fingers lift.
            if (finished && g->m_touches.empty()) {
                resetRecognizer(*g);
            } else if (g->m_state == UIGestureRecognizerStatePossible && g->m_touches.empty() && !g->m_pending && !g->m_timer
                && g->m_participating) {
                // Nothing left to wait for.
                resetRecognizer(*g);
            }
        }
        --depth();
    }

    // Returns the recogniser to Possible without running actions. Participation is cleared as
    // well, so others no longer wait for it, and the reset hook runs once the base state is ready.
    static void resetRecognizer(UIGestureRecognizer& g)
    {
        auto keep = g.self<UIGestureRecognizer>();
        g.cancelTimer();
        g.m_pending.reset();
        g.m_participating = false;
        g.m_state = UIGestureRecognizerStatePossible;
        g.reset();
        auto& a = active();
        a.erase(std::remove_if(a.begin(), a.end(), [&](auto& w) { auto s = w.lock(); return !s || s == keep; }), a.end());
    }

    static void dispatch(const std::shared_ptr<UIWindow>& window, const std::shared_ptr<UIEvent>& event)
    {
        // Holds back settle while recognisers and views are being called, so held touches are
        // released only when every recogniser has seen the event.
        ++depth();
        // New touches: hit test and the recognisers that may see them.
        for (auto& t : event->allTouches()) {
            if (t->phase() != UITouchPhaseBegan)
                continue;
            auto hit = window->hitTest(t->windowLocation(), event);
            t->setView(hit);
            std::vector<std::weak_ptr<UIGestureRecognizer>> links;
            for (auto v = hit; v; v = v->superview()) {
                for (auto& g : v->gestureRecognizers()) {
                    if (!g->m_enabled)
                        continue;
                    // Finished recognisers take no new touches until they are reset.
                    if (g->m_state == UIGestureRecognizerStateFailed || g->m_state == UIGestureRecognizerStateEnded
                        || g->m_state == UIGestureRecognizerStateCancelled)
                        continue;
                    bool allowed = true;
                    // Every view from the hit view up to, but not including, the recogniser's own
                    // view may refuse. A recogniser on the hit view itself is therefore not
                    // questioned.
                    for (auto w = hit; w && w != v; w = w->superview())
                        if (!w->allowsGestureRecognizerOfAncestor(*g)) {
                            allowed = false;
                            break;
                        }
                    if (!allowed)
                        continue;
                    if (auto d = g->delegate(); d && !d->gestureRecognizerShouldReceiveTouch(*g, *t))
                        continue;
                    links.push_back(g);
                    g->m_touches.push_back(t);
                    // Marks it as one that others must wait for; without this it counts as having
                    // failed.
                    g->m_participating = true;
                    join(g);
                }
            }
            t->setGestureRecognizers(std::move(links));
        }
        // The recognisers first.
        std::vector<std::shared_ptr<UIGestureRecognizer>> involved;
        // Each recogniser is collected once with a strong reference, so it is called once per
        // phase for the whole event and survives its own callbacks.
        for (auto& t : event->allTouches())
            for (auto& w : t->recognizerLinks())
                if (auto g = w.lock(); g && std::find(involved.begin(), involved.end(), g) == involved.end())
                    involved.push_back(g);
        for (auto& g : involved) {
            // Asked again because an earlier recogniser's callback may have disabled this one.
            if (!g->m_enabled)
                continue;
            UITouchSet began, moved, ended, cancelled;
            for (auto& t : event->allTouches()) {
                if (!g->m_touches.containsObject(t))
                    continue;
                switch (t->phase()) {
                case UITouchPhaseBegan: began.push_back(t); break;
                case UITouchPhaseMoved: moved.push_back(t); break;
                case UITouchPhaseEnded: ended.push_back(t); break;
                case UITouchPhaseCancelled: cancelled.push_back(t); break;
                default: break;
                }
            }
            // Worked out anew before each phase, since the previous handler may have ended or
            // failed the recogniser.
            bool live = g->m_state == UIGestureRecognizerStatePossible || g->m_state == UIGestureRecognizerStateBegan
                || g->m_state == UIGestureRecognizerStateChanged;
            if (live && !began.empty())
                g->touchesBegan(began, event);
            live = g->m_state == UIGestureRecognizerStatePossible || g->m_state == UIGestureRecognizerStateBegan
                || g->m_state == UIGestureRecognizerStateChanged;
            if (live && !moved.empty())
                g->touchesMoved(moved, event);
            live = g->m_state == UIGestureRecognizerStatePossible || g->m_state == UIGestureRecognizerStateBegan
                || g->m_state == UIGestureRecognizerStateChanged;
            if (live && !ended.empty())
                g->touchesEnded(ended, event);
            live = g->m_state == UIGestureRecognizerStatePossible || g->m_state == UIGestureRecognizerStateBegan
                || g->m_state == UIGestureRecognizerStateChanged;
            if (live && !cancelled.empty())
                g->touchesCancelled(cancelled, event);
            // Saved while the lifting fingers still count, so a location asked for later, for
            // example from a timer, still has a value.
            if (!g->m_touches.empty())
                g->m_lastCentroid = g->centroidInWindow();
            auto& tt = g->m_touches;
            // Ended touches are dropped only after the handlers ran; the default touchesEnded
            // compares its set with the full list.
            tt.erase(std::remove_if(tt.begin(), tt.end(), [](auto& t) { return t->phase() == UITouchPhaseEnded || t->phase() == UITouchPhaseCancelled; }), tt.end());
        }
        // Then the views.
        for (auto& t : event->allTouches()) {
            auto v = t->view();
            if (!v || t->isCancelledForView())
                continue;
            UITouchSet set { t };
            switch (t->phase()) {
            case UITouchPhaseBegan:
                if (undecidedFor(*t, true)) {
                    held().push_back({ t, event, true, false });
                } else {
                    t->setViewSawBegan(true);
                    v->touchesBegan(set, event);
                }
                break;
            case UITouchPhaseStationary:
                break;
            case UITouchPhaseMoved:
                // Moves are not queued: while the beginning is held, the view misses them.
                if (t->viewSawBegan() && !t->viewSawEnd())
                    v->touchesMoved(set, event);
                break;
            case UITouchPhaseEnded: {
                auto& h = held();
                // Three cases: an entry already held gets the end added to it; a view that saw the
                // beginning has its end held if a recogniser delays it; otherwise the end is
                // delivered now.
                auto it = std::find_if(h.begin(), h.end(), [&](const Held& x) { return x.touch == t; });
                if (it != h.end()) {
                    it->ended = true;
                    it->event = event;
                } else if (t->viewSawBegan() && undecidedFor(*t, false)) {
                    h.push_back({ t, event, false, true });
                } else if (t->viewSawBegan() && !t->viewSawEnd()) {
                    t->setViewSawEnd(true);
                    v->touchesEnded(set, event);
                }
                break;
            }
            case UITouchPhaseCancelled: {
                auto& h = held();
                // A held beginning is thrown away, and a view that never saw it gets no
                // cancellation.
                h.erase(std::remove_if(h.begin(), h.end(), [&](const Held& x) { return x.touch == t; }), h.end());
                if (t->viewSawBegan() && !t->viewSawEnd()) {
                    t->setViewSawEnd(true);
                    v->touchesCancelled(set, event);
                }
                break;
            }
            }
        }
        // Lowered before the call, as settle does nothing while the depth is above zero.
        --depth();
        settle();
    }
};

// ---------- UIGestureRecognizer ----------

std::shared_ptr<UIGestureRecognizer> UIGestureRecognizer::create() { return makeObject<UIGestureRecognizer>(); }

UIGestureRecognizer::~UIGestureRecognizer()
{
    if (m_timer)
        RunLoop::main().cancel(m_timer);
}

void UIGestureRecognizer::addAction(const void* target, Action action)
{
    // An empty function is ignored, so fireActions can call every entry without a test.
    if (action)
        m_actions.push_back({ target, std::move(action) });
}

void UIGestureRecognizer::removeTarget(const void* target)
{
    m_actions.erase(std::remove_if(m_actions.begin(), m_actions.end(), [&](const ActionEntry& a) { return !target || a.target == target; }),
        m_actions.end());
}

void UIGestureRecognizer::fireActions()
{
    auto keep = self<UIGestureRecognizer>();
    // Runs on a copy with the recogniser kept alive, since an action may remove actions or drop
    // the last outside reference.
    auto actions = m_actions;
    for (auto& a : actions)
        a.action(*this);
}

void UIGestureRecognizer::commitTransition(UIGestureRecognizerState target)
{
    // The state changes first so that actions read the new one.
    m_state = target;
    fireActions();
}

// The gate for state changes: a request that does not fit the current state is silently ignored,
// such as Changed before Began. Leaving Possible goes through arbitration, while moves from Began
// or Changed commit directly.
void UIGestureRecognizer::setState(UIGestureRecognizerState s)
{
    auto keep = self<UIGestureRecognizer>();
    switch (s) {
    case UIGestureRecognizerStatePossible:
        m_state = s;
        return;
    case UIGestureRecognizerStateFailed:
        if (m_state == UIGestureRecognizerStatePossible)
            GestureDispatch::fail(*this);
        return;
    case UIGestureRecognizerStateBegan:
        if (m_state == UIGestureRecognizerStatePossible)
            GestureDispatch::requestTransition(*this, s);
        return;
    case UIGestureRecognizerStateChanged:
        if (m_state == UIGestureRecognizerStateBegan || m_state == UIGestureRecognizerStateChanged)
            commitTransition(s);
        return;
    case UIGestureRecognizerStateEnded:
        if (m_state == UIGestureRecognizerStatePossible)
            GestureDispatch::requestTransition(*this, s);
        else if (m_state == UIGestureRecognizerStateBegan || m_state == UIGestureRecognizerStateChanged) {
            commitTransition(s);
            // Direct commits bypass requestTransition, which otherwise settles, so it is done
            // here.
            GestureDispatch::settle();
        }
        return;
    case UIGestureRecognizerStateCancelled:
        if (m_state == UIGestureRecognizerStateBegan || m_state == UIGestureRecognizerStateChanged) {
            commitTransition(s);
            GestureDispatch::settle();
        } else if (m_state == UIGestureRecognizerStatePossible) {
            // Nothing was reported yet, so there is nothing to cancel: it fails without running
            // actions.
            GestureDispatch::fail(*this);
        }
        return;
    }
}

void UIGestureRecognizer::setEnabled(bool e)
{
    if (e == m_enabled)
        return;
    if (!e) {
        if (m_state == UIGestureRecognizerStateBegan || m_state == UIGestureRecognizerStateChanged)
            setState(UIGestureRecognizerStateCancelled);
        else if (m_state == UIGestureRecognizerStatePossible && m_participating)
            GestureDispatch::fail(*this);
        // Cleared after the cancel or failure, so actions can still read locations. With no
        // touches left, settle can reset the recogniser, or an enclosing dispatch does so when it
        // finishes.
        m_touches.clear();
        GestureDispatch::settle();
    }
    m_enabled = e;
}

void UIGestureRecognizer::setView(const std::shared_ptr<UIView>& view)
{
    if (!view && (m_state == UIGestureRecognizerStateBegan || m_state == UIGestureRecognizerStateChanged))
        setState(UIGestureRecognizerStateCancelled);
    if (!view) {
        m_touches.clear();
        // Done directly rather than through settle, so it also takes effect during a dispatch.
        GestureDispatch::resetRecognizer(*this);
    }
    m_view = view;
}

void UIGestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<UIGestureRecognizer>& other)
{
    if (!other || other.get() == this)
        return;
    for (auto& w : m_requiredToFail)
        if (w.lock() == other)
            return;
    m_requiredToFail.push_back(other);
}

void UIGestureRecognizer::touchesEnded(const UITouchSet& touches, const std::shared_ptr<UIEvent>&)
{
    // The touches that are ending are still in the list here. With two fingers down, lifting one
    // compares 1 with 2 and changes nothing; lifting the other compares 1 with 1 and fails the
    // recogniser.
    if (m_state == UIGestureRecognizerStatePossible && touches.size() >= m_touches.size())
        setState(UIGestureRecognizerStateFailed);
}

void UIGestureRecognizer::touchesCancelled(const UITouchSet& touches, const std::shared_ptr<UIEvent>&)
{
    if (m_state == UIGestureRecognizerStateBegan || m_state == UIGestureRecognizerStateChanged)
        setState(UIGestureRecognizerStateCancelled);
    else
        setState(UIGestureRecognizerStateFailed);
}

CGPoint UIGestureRecognizer::centroidInWindow() const
{
    // With no finger down, the last saved centre is used. Otherwise it is the plain mean: (10, 20)
    // and (30, 40) give (20, 30).
    if (m_touches.empty())
        return m_lastCentroid;
    double x = 0, y = 0;
    for (auto& t : m_touches) {
        CGPoint p = t->windowLocation();
        x += p.x, y += p.y;
    }
    return { x / double(m_touches.size()), y / double(m_touches.size()) };
}

CGPoint UIGestureRecognizer::locationInView(const std::shared_ptr<UIView>& view) const
{
    CGPoint p = centroidInWindow();
    if (!view)
        return p;
    std::shared_ptr<UIWindow> window;
    if (!m_touches.empty())
        window = m_touches.front()->window();
    // Once the touches are gone, the window comes from the recogniser's own view.
    if (!window)
        if (auto v = this->view())
            window = v->window();
    return view->convertPointFromView(p, window);
}

CGPoint UIGestureRecognizer::locationOfTouch(size_t index, const std::shared_ptr<UIView>& view) const
{
    // An index past the end gives the common centre instead of failing.
    if (index >= m_touches.size())
        return locationInView(view);
    return m_touches[index]->locationInView(view);
}

CGVector UIGestureRecognizer::vectorInView(CGVector v, CGPoint origin, const std::shared_ptr<UIView>& view) const
{
    if (!view)
        return v;
    std::shared_ptr<UIWindow> window = view->window();
    // Both ends are converted and subtracted, so the view's position cancels out. In an unscaled
    // view at (100, 50), origin (110, 60) with vector (5, 0) becomes (10, 10) and (15, 10), which
    // leaves (5, 0).
    CGPoint a = view->convertPointFromView(origin, window);
    CGPoint b = view->convertPointFromView({ origin.x + v.dx, origin.y + v.dy }, window);
    return { b.x - a.x, b.y - a.y };
}

void UIGestureRecognizer::scheduleTimer(double delay, std::function<void()> fn)
{
    // There is one timer for each recogniser, so a new one replaces the old. While it is set,
    // settle does not reset a recogniser that is Possible without touches, which lets it wait
    // between taps.
    cancelTimer();
    std::weak_ptr<UIGestureRecognizer> weak = self<UIGestureRecognizer>();
    m_timer = RunLoop::main().schedule(currentClock().now() + delay, 0, { NSRunLoopCommonModes }, [weak, fn] {
        auto g = weak.lock();
        if (!g)
            return;
        // Cleared before the callback so the callback can schedule another timer, and so settle no
        // longer sees one pending.
        g->m_timer = 0;
        fn();
        GestureDispatch::settle();
    });
}

void UIGestureRecognizer::cancelTimer()
{
    if (m_timer)
        RunLoop::main().cancel(m_timer);
    m_timer = 0;
}

void UIGestureRecognizer::dispatchTouchEvent(const std::shared_ptr<UIWindow>& window, const std::shared_ptr<UIEvent>& event)
{
    if (!window || !event)
        return;
    GestureDispatch::dispatch(window, event);
}
