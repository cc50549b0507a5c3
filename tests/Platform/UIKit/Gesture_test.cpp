// Gesture recognisers driven by synthetic touches through a window: each kind's state machine,
// failure requirements, simultaneous pairs, delegate answers, and what the views get.
#include "support/FolioTest.h"

#include <UIKit/UILongPressGestureRecognizer.h>
#include <UIKit/UIPanGestureRecognizer.h>
#include <UIKit/UIPinchGestureRecognizer.h>
#include <UIKit/UIRotationGestureRecognizer.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UISwipeGestureRecognizer.h>
#include <UIKit/UITapGestureRecognizer.h>
#include <UIKit/UIWindow.h>

#include <cmath>

namespace {

// Touches with their own timeline, sent as the hosts send them.
class Fingers {
public:
    explicit Fingers(std::shared_ptr<UIWindow> w) : m_window(std::move(w)) {}
    // New fingers join those already down, and the event carries them all.
    void down(std::vector<CGPoint> points)
    {
        for (auto p : points) {
            auto t = UITouch::create(m_window, p, currentClock().now());
            t->setPhase(UITouchPhaseBegan, currentClock().now());
            m_touches.push_back(t);
        }
        send();
    }
    void move(std::vector<CGPoint> points)
    {
        // Points pair with fingers by index in the order they went down. Surplus points are
        // ignored, and a finger without a point stays stationary.
        for (size_t i = 0; i < points.size() && i < m_touches.size(); ++i)
            m_touches[i]->moveTo(points[i], currentClock().now());
        send();
    }
    void up()
    {
        for (auto& t : m_touches)
            t->setPhase(UITouchPhaseEnded, currentClock().now());
        send();
        // Cleared only after sending, so the event still holds the lifted touches and the next
        // down() starts a fresh sequence.
        m_touches.clear();
    }
    void cancel()
    {
        for (auto& t : m_touches)
            t->setPhase(UITouchPhaseCancelled, currentClock().now());
        send();
        m_touches.clear();
    }

private:
    void send()
    {
        m_window->sendEvent(UIEvent::create(m_touches, currentClock().now()));
        // Once delivered, a touch counts as resting, so the next event shows as moved or ended
        // only what was changed for it.
        for (auto& t : m_touches)
            t->setPhase(UITouchPhaseStationary, currentClock().now());
    }
    std::shared_ptr<UIWindow> m_window;
    UITouchSet m_touches;
};

// A view that logs the touches it is sent.
class TouchLog : public UIView {
public:
    static std::shared_ptr<TouchLog> create(CGRect f) { return makeObject<TouchLog>(f); }
    std::vector<std::string> log;
    void touchesBegan(const UITouchSet&, const std::shared_ptr<UIEvent>&) override { log.push_back("began"); }
    void touchesMoved(const UITouchSet&, const std::shared_ptr<UIEvent>&) override { log.push_back("moved"); }
    void touchesEnded(const UITouchSet&, const std::shared_ptr<UIEvent>&) override { log.push_back("ended"); }
    void touchesCancelled(const UITouchSet&, const std::shared_ptr<UIEvent>&) override { log.push_back("cancelled"); }

protected:
    using UIView::UIView;
};

// One object can serve several recognisers, and its answers can be changed between touches because
// each question reads the current field.
struct Delegate : UIGestureRecognizerDelegate {
    bool begin = true;
    bool receive = true;
    bool together = false;
    bool gestureRecognizerShouldBegin(UIGestureRecognizer&) override { return begin; }
    bool gestureRecognizerShouldReceiveTouch(UIGestureRecognizer&, UITouch&) override { return receive; }
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer&, UIGestureRecognizer&) override { return together; }
};

class GestureTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        UIScreen::resetToDefault();
        window = UIWindow::create(CGRectMake(0, 0, 320, 480));
        window->makeKeyAndVisible();
        // The view fills the window from the origin, so a point in the window has the same
        // coordinates in the view.
        view = TouchLog::create(CGRectMake(0, 0, 320, 480));
        window->addSubview(view);
    }

    // The states a recogniser's actions saw, in order.
    template<class G>
    std::shared_ptr<std::vector<UIGestureRecognizerState>> watch(const std::shared_ptr<G>& g)
    {
        // The list is shared between the test and the action, so it stays valid for whichever of
        // them lives longer.
        auto states = std::make_shared<std::vector<UIGestureRecognizerState>>();
        g->addTarget([states](UIGestureRecognizer& r) { states->push_back(r.state()); });
        return states;
    }

    // The finger rests for 0.05 s, well under the 0.15 s long presses used below. Time does not
    // move after the lift, so the caller decides how long a pending recogniser waits.
    void tapAt(CGPoint p)
    {
        Fingers f(window);
        f.down({ p });
        advance(0.05);
        f.up();
    }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<TouchLog> view;
};

using States = std::vector<UIGestureRecognizerState>;
constexpr auto Began = UIGestureRecognizerStateBegan;
constexpr auto Changed = UIGestureRecognizerStateChanged;
constexpr auto Ended = UIGestureRecognizerStateEnded;
constexpr auto Cancelled = UIGestureRecognizerStateCancelled;

} // namespace

TEST_F(GestureTest, TapRecognisesOnLiftAndFailsWhenTheFingerWanders)
{
    auto tap = UITapGestureRecognizer::create();
    auto states = watch(tap);
    view->addGestureRecognizer(tap);
    tapAt({ 100, 100 });
    // A tap has no running phase: its action fires once, with Ended.
    EXPECT_EQ(*states, States { Ended });
    EXPECT_EQ(tap->state(), UIGestureRecognizerStatePossible); // reset for the next one
    CGPoint where = tap->locationInView(view);
    EXPECT_EQ(where, CGPointMake(100, 100));
    Fingers f(window);
    f.down({ { 100, 100 } });
    // 30 points of travel is too far for a tap, so the lift that follows adds no second state.
    f.move({ { 130, 100 } });
    f.up();
    EXPECT_EQ(states->size(), 1u);
}

TEST_F(GestureTest, DoubleTapWithASingleTapThatWaitsForItsFailure)
{
    auto single = UITapGestureRecognizer::create();
    auto twice = UITapGestureRecognizer::create();
    twice->setNumberOfTapsRequired(2);
    // Without this the single tap would fire at the first lift, before a second tap could arrive.
    single->requireGestureRecognizerToFail(twice);
    auto singles = watch(single), doubles = watch(twice);
    view->addGestureRecognizer(single);
    view->addGestureRecognizer(twice);

    tapAt({ 50, 50 });
    EXPECT_TRUE(singles->empty()); // waits: a second tap may follow
    advance(0.4);                  // it does not: the double tap fails, the single tap goes
    EXPECT_EQ(*singles, States { Ended });
    EXPECT_TRUE(doubles->empty());

    tapAt({ 50, 50 });
    advance(0.1);
    // The second tap comes 0.1 s after the first lift, soon enough to complete the pair.
    tapAt({ 50, 50 });
    EXPECT_EQ(*doubles, States { Ended });
    // Long enough for a single tap that was still waiting to have fired.
    advance(1);
    EXPECT_EQ(singles->size(), 1u); // the single tap failed with the double's success
}

TEST_F(GestureTest, PanTranslationVelocityAndReset)
{
    auto pan = UIPanGestureRecognizer::create();
    std::vector<CGPoint> translations;
    pan->addTarget([&](UIGestureRecognizer& r) { translations.push_back(static_cast<UIPanGestureRecognizer&>(r).translationInView(view)); });
    auto states = watch(pan);
    view->addGestureRecognizer(pan);
    Fingers f(window);
    f.down({ { 100, 100 } });
    advance(0.1);
    f.move({ { 105, 100 } }); // below the 10-point threshold
    EXPECT_TRUE(states->empty());
    advance(0.1);
    // 20 points from the touch-down passes the threshold. The first translation is the full 20,
    // including the 5 points that went unreported.
    f.move({ { 120, 100 } });
    advance(0.1);
    f.move({ { 140, 110 } });
    EXPECT_EQ(*states, (States { Began, Changed }));
    EXPECT_EQ(translations.front(), CGPointMake(20, 0)); // measured from the touch-down
    EXPECT_EQ(translations.back(), CGPointMake(40, 10));
    CGPoint v = pan->velocityInView(view);
    // The last step covers 20 points in 0.1 s, about 200 points per second, so the bound leaves
    // room for smoothing.
    EXPECT_GT(v.x, 100);
    // Makes the finger's present place the new origin: from x = 140, the move to 150 then reads as
    // 10 and not 50.
    pan->setTranslation(CGPointZero, view);
    EXPECT_EQ(pan->translationInView(view), CGPointZero);
    advance(0.1);
    f.move({ { 150, 110 } });
    EXPECT_EQ(translations.back(), CGPointMake(10, 0));
    f.up();
    EXPECT_EQ(states->back(), Ended);
    // In a turned view the translation turns with it.
    auto turned = UIView::create(CGRectMake(0, 0, 100, 100));
    // After a quarter turn the view's own y axis points along the window's negative x. A move of
    // +10 in window x is therefore (0, -10) in the view.
    turned->setTransform(CGAffineTransformMakeRotation(M_PI / 2));
    view->addSubview(turned);
    Fingers g(window);
    g.down({ { 50, 50 } });
    // Gets the pan going first, so that the reset below measures from x = 80 and the last move
    // contributes just 10.
    g.move({ { 80, 50 } });
    pan->setTranslation(CGPointZero, nullptr);
    g.move({ { 90, 50 } });
    CGPoint t = pan->translationInView(turned);
    // The cosine of a quarter turn is not exactly zero in floating point, hence the tolerance.
    EXPECT_NEAR(t.x, 0, 1e-9);
    EXPECT_NEAR(t.y, -10, 1e-9);
    g.up();
}

TEST_F(GestureTest, SwipeDirections)
{
    // Every case starts at (100, 100) and ends at "to" after "duration" seconds in all.
    struct Case {
        UISwipeGestureRecognizerDirection direction;
        CGPoint to;
        double duration;
        bool recognised;
    };
    const Case cases[] = {
        { UISwipeGestureRecognizerDirectionRight, { 200, 100 }, 0.2, true },
        { UISwipeGestureRecognizerDirectionLeft, { 200, 100 }, 0.2, false },
        { UISwipeGestureRecognizerDirectionLeft, { 20, 100 }, 0.2, true },
        { UISwipeGestureRecognizerDirectionRight, { 200, 100 }, 0.9, false }, // too slow
        { UISwipeGestureRecognizerDirectionUp, { 100, 20 }, 0.2, true },
        { UISwipeGestureRecognizerDirectionRight, { 200, 200 }, 0.2, false }, // diagonal
    };
    for (const auto& c : cases) {
        auto swipe = UISwipeGestureRecognizer::create();
        swipe->setDirection(c.direction);
        auto states = watch(swipe);
        view->addGestureRecognizer(swipe);
        Fingers f(window);
        f.down({ { 100, 100 } });
        // Five equal steps give the recogniser a path and not a jump. To x = 200 in 0.2 s that is
        // 20 points every 0.04 s; the slow case takes 0.18 s for each step.
        for (int i = 1; i <= 5; ++i) {
            advance(c.duration / 5);
            f.move({ { 100 + (c.to.x - 100) * i / 5, 100 + (c.to.y - 100) * i / 5 } });
        }
        f.up();
        EXPECT_EQ(!states->empty(), c.recognised) << "direction " << c.direction << " to " << c.to.x << "," << c.to.y;
        // Otherwise this recogniser would also take part in the next case's touches.
        view->removeGestureRecognizer(swipe);
    }
}

TEST_F(GestureTest, LongPressBeginsAfterItsDurationAndFollowsTheFinger)
{
    auto press = UILongPressGestureRecognizer::create();
    // The two waits of 0.1 s fall on either side of this: 0.1 s is too early, 0.2 s is enough.
    press->setMinimumPressDuration(0.15);
    auto states = watch(press);
    view->addGestureRecognizer(press);
    Fingers f(window);
    f.down({ { 100, 100 } });
    advance(0.1);
    EXPECT_TRUE(states->empty());
    advance(0.1);
    // No touch event was sent in between; the passing of time alone begins the press.
    EXPECT_EQ(*states, States { Began });
    // Travel that would have failed the press before its time only reports Changed once it has
    // begun.
    f.move({ { 150, 150 } });
    f.up();
    EXPECT_EQ(*states, (States { Began, Changed, Ended }));
    EXPECT_EQ(press->locationInView(view), CGPointMake(150, 150));
    // Lifted early, or moved too far before the time: no press.
    states->clear();
    // Lifts after 0.05 s, short of the 0.15 s needed.
    tapAt({ 10, 10 });
    Fingers g(window);
    g.down({ { 100, 100 } });
    g.move({ { 130, 100 } });
    // The wander has already failed the press, so holding on past the duration does not bring it
    // back.
    advance(0.5);
    g.up();
    EXPECT_TRUE(states->empty());
}

TEST_F(GestureTest, PinchScaleAndRotationAccumulateWithResets)
{
    auto pinch = UIPinchGestureRecognizer::create();
    auto rotation = UIRotationGestureRecognizer::create();
    auto d = std::make_shared<Delegate>();
    // With the default answer one of the two would shut the other out, as the next test shows.
    d->together = true;
    pinch->setDelegate(d);
    rotation->setDelegate(d);
    double zoom = 1, turn = 0;
    pinch->addTarget([&](UIGestureRecognizer& r) {
        auto& p = static_cast<UIPinchGestureRecognizer&>(r);
        if (p.state() == Changed) {
            // Each step multiplies in the growth since the last reset. Began is passed over
            // without a reset, so the first Changed also carries the spread made up to then and
            // nothing is lost.
            zoom *= p.scale();
            p.setScale(1);
        }
    });
    rotation->addTarget([&](UIGestureRecognizer& r) {
        auto& g = static_cast<UIRotationGestureRecognizer&>(r);
        if (g.state() == Changed) {
            // Angles add up where scales multiply, so the reset value is 0 and not 1.
            turn += g.rotation();
            g.setRotation(0);
        }
    });
    auto pinchStates = watch(pinch), rotationStates = watch(rotation);
    view->addGestureRecognizer(pinch);
    view->addGestureRecognizer(rotation);
    // Two fingers 100 apart about (160, 200): they spread to 200 and turn by 0.5 rad.
    auto at = [](double distance, double angle) {
        // Each finger sits half the distance from the centre: at(100, 0) gives (110, 200) and
        // (210, 200).
        double dx = std::cos(angle) * distance / 2, dy = std::sin(angle) * distance / 2;
        return std::vector<CGPoint> { { 160 - dx, 200 - dy }, { 160 + dx, 200 + dy } };
    };
    Fingers f(window);
    f.down(at(100, 0));
    for (int i = 1; i <= 10; ++i) {
        advance(0.02);
        // The last step, i = 10, is 200 points apart at 0.5 rad.
        f.move(at(100 + 10 * i, 0.05 * i));
    }
    f.up();
    EXPECT_EQ(pinchStates->front(), Began);
    EXPECT_EQ(pinchStates->back(), Ended);
    EXPECT_EQ(rotationStates->back(), Ended);
    // The steps multiply out as 110/100 * 120/110 * ... * 200/190 = 2, however many of them there
    // are.
    EXPECT_NEAR(zoom, 2.0, 1e-9);
    EXPECT_NEAR(turn, 0.5, 1e-9);
}

TEST_F(GestureTest, WithoutSimultaneousRecognitionTheFirstToBeginWins)
{
    auto pinch = UIPinchGestureRecognizer::create();
    auto rotation = UIRotationGestureRecognizer::create();
    auto pinchStates = watch(pinch), rotationStates = watch(rotation);
    view->addGestureRecognizer(pinch);
    view->addGestureRecognizer(rotation);
    Fingers f(window);
    f.down({ { 110, 200 }, { 210, 200 } });
    // The distance goes from 100 to 120 at an unchanged angle, which gives the rotation nothing to
    // act on.
    f.move({ { 100, 200 }, { 220, 200 } }); // spreads: the pinch begins
    // The line between the fingers now leans by about 40 degrees, plenty for a rotation that was
    // still free to begin.
    f.move({ { 100, 150 }, { 220, 250 } }); // then turns: too late for the rotation
    f.up();
    EXPECT_FALSE(pinchStates->empty());
    EXPECT_TRUE(rotationStates->empty());
}

TEST_F(GestureTest, TapWaitingForFourOthersOfWhichLongPressWins)
{
    // The picture adjuster's arrangement: every pair may run together, the tap waits for all.
    auto d = std::make_shared<Delegate>();
    d->together = true;
    auto tap = UITapGestureRecognizer::create();
    auto pan = UIPanGestureRecognizer::create();
    auto press = UILongPressGestureRecognizer::create();
    press->setMinimumPressDuration(0.15);
    auto pinch = UIPinchGestureRecognizer::create();
    auto rotation = UIRotationGestureRecognizer::create();
    // The list's element type is the base pointer, which lets one loop set up five different
    // kinds.
    for (auto g : std::initializer_list<std::shared_ptr<UIGestureRecognizer>> { pinch, press, tap, rotation, pan }) {
        g->setDelegate(d);
        view->addGestureRecognizer(g);
    }
    tap->requireGestureRecognizerToFail(pan);
    tap->requireGestureRecognizerToFail(press);
    tap->requireGestureRecognizerToFail(pinch);
    tap->requireGestureRecognizerToFail(rotation);
    auto taps = watch(tap), presses = watch(press);
    tapAt({ 50, 50 });
    EXPECT_EQ(*taps, States { Ended }); // everything else failed at the lift
    Fingers f(window);
    f.down({ { 50, 50 } });
    // Past the press's 0.15 s, so the press begins; the tap needed it to fail and is not
    // recognised at the lift.
    advance(0.2);
    f.up();
    EXPECT_EQ(taps->size(), 1u);
    // The finger never moved, so there is no Changed between the two.
    EXPECT_EQ(*presses, (States { Began, Ended }));
    // The pan may not begin while its delegate says no; the tap is still not taken by it.
    d->begin = false;
    Fingers g(window);
    g.down({ { 50, 50 } });
    // 40 points would be ample for the pan, which leaves the delegate's refusal as what holds it
    // back.
    g.move({ { 90, 50 } });
    g.up();
    EXPECT_EQ(pan->state(), UIGestureRecognizerStatePossible);
    EXPECT_EQ(taps->size(), 1u);
}

TEST_F(GestureTest, DelegateCanKeepTouchesAway)
{
    auto tap = UITapGestureRecognizer::create();
    auto d = std::make_shared<Delegate>();
    // The recogniser never gets the touch, so it has no claim on it and the view sees the whole
    // sequence without a cancel.
    d->receive = false;
    tap->setDelegate(d);
    auto states = watch(tap);
    view->addGestureRecognizer(tap);
    tapAt({ 20, 20 });
    EXPECT_TRUE(states->empty());
    EXPECT_EQ(view->log, (std::vector<std::string> { "began", "ended" }));
}

TEST_F(GestureTest, RecognisedGestureCancelsTheViewsTouchesUnlessToldNotTo)
{
    auto pan = UIPanGestureRecognizer::create();
    view->addGestureRecognizer(pan);
    Fingers f(window);
    f.down({ { 100, 100 } });
    // Under the pan's threshold, so the view still gets this move.
    f.move({ { 105, 100 } });
    // The pan begins here. The view is sent a cancel in place of the move, and neither the next
    // move nor the lift reaches it.
    f.move({ { 140, 100 } });
    f.move({ { 150, 100 } });
    f.up();
    EXPECT_EQ(view->log, (std::vector<std::string> { "began", "moved", "cancelled" }));
    view->log.clear();
    // The pan still recognises, but the view now keeps its touch through to the end.
    pan->setCancelsTouchesInView(false);
    Fingers g(window);
    g.down({ { 100, 100 } });
    g.move({ { 140, 100 } });
    g.up();
    EXPECT_EQ(view->log, (std::vector<std::string> { "began", "moved", "ended" }));
}

TEST_F(GestureTest, DelaysTouchesBeganHoldsThemUntilTheRecogniserFails)
{
    auto press = UILongPressGestureRecognizer::create();
    // Holds back the first touch until the recogniser has decided; by default the view would hear
    // of it at once.
    press->setDelaysTouchesBegan(true);
    view->addGestureRecognizer(press);
    Fingers f(window);
    f.down({ { 100, 100 } });
    EXPECT_TRUE(view->log.empty());
    f.up(); // the press fails: the view gets both now
    EXPECT_EQ(view->log, (std::vector<std::string> { "began", "ended" }));
    view->log.clear();
    Fingers g(window);
    g.down({ { 100, 100 } });
    // The press has no duration of its own set; 0.6 s is enough for the default to run out.
    advance(0.6); // the press begins: the view never hears of the touch
    g.up();
    EXPECT_TRUE(view->log.empty());
}

TEST_F(GestureTest, TouchesEndedWaitForAPendingTap)
{
    // A view's touchesEnded waits while a double tap may still come, then is cancelled by it.
    auto twice = UITapGestureRecognizer::create();
    twice->setNumberOfTapsRequired(2);
    view->addGestureRecognizer(twice);
    tapAt({ 10, 10 });
    // The lift has happened but is held back, because a second tap could still claim the touch.
    EXPECT_EQ(view->log, (std::vector<std::string> { "began" }));
    // No second tap comes in this time, so the double tap fails and releases the held lift.
    advance(0.5);
    EXPECT_EQ(view->log, (std::vector<std::string> { "began", "ended" }));
}

TEST_F(GestureTest, RecognisersOfAncestorsAndDisabledOnes)
{
    // The tap at (60, 60) lands at (10, 10) inside this child, which makes the child the touched
    // view.
    auto child = TouchLog::create(CGRectMake(50, 50, 100, 100));
    view->addSubview(child);
    auto tap = UITapGestureRecognizer::create();
    auto states = watch(tap);
    view->addGestureRecognizer(tap);
    tapAt({ 60, 60 }); // on the child: the parent's recogniser still sees it
    EXPECT_EQ(*states, States { Ended });
    // The parent's tap recognises at the lift, so the child gets a cancel where its end would have
    // been.
    EXPECT_EQ(child->log, (std::vector<std::string> { "began", "cancelled" }));
    // It stays attached but takes no further touches, so the count below does not grow.
    tap->setEnabled(false);
    tapAt({ 60, 60 });
    EXPECT_EQ(states->size(), 1u);
    // A long press that is taken away mid-way is cancelled.
    auto press = UILongPressGestureRecognizer::create();
    auto pressStates = watch(press);
    child->addGestureRecognizer(press);
    Fingers f(window);
    f.down({ { 60, 60 } });
    advance(0.6);
    // The press has already begun, so its target must hear that it is over. Cancelled is reported
    // on removal, and the lift afterwards adds nothing.
    child->removeGestureRecognizer(press);
    f.up();
    EXPECT_EQ(*pressStates, (States { Began, Cancelled }));
}
