// View geometry and the tree: frame, bounds, centre, transform, anchor point, autoresizing,
// conversions, the subview calls and the move notifications.
#include "support/FolioTest.h"

#include <UIKit/UIColor.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIView.h>
#include <UIKit/UIWindow.h>

#include <cmath>

namespace {

// Compares within 1e-9, because turns by M_PI leave rounding errors that an exact comparison would
// reject. A failure is reported at the lines of this helper and not at the caller's.
void expectRect(CGRect r, double x, double y, double w, double h)
{
    EXPECT_NEAR(r.origin.x, x, 1e-9);
    EXPECT_NEAR(r.origin.y, y, 1e-9);
    EXPECT_NEAR(r.size.width, w, 1e-9);
    EXPECT_NEAR(r.size.height, h, 1e-9);
}

// Puts the shared screen back to its default before each test, since some tests here read its size
// or configure it.
class ViewTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        UIScreen::resetToDefault();
    }
};

// Records the notifications a view receives.
class Probe : public UIView {
public:
    static std::shared_ptr<Probe> create(CGRect f = CGRectZero) { return makeObject<Probe>(f); }
    std::vector<std::string> log;
    int layouts = 0;
    // A missing superview or window is noted with ":nil". The did-move calls have no argument, so
    // their entries look the same for coming and going.
    void willMoveToSuperview(const std::shared_ptr<UIView>& s) override { log.push_back(s ? "willMoveToSuperview" : "willMoveToSuperview:nil"); }
    void didMoveToSuperview() override { log.push_back("didMoveToSuperview"); }
    void willMoveToWindow(const std::shared_ptr<UIWindow>& w) override { log.push_back(w ? "willMoveToWindow" : "willMoveToWindow:nil"); }
    void didMoveToWindow() override { log.push_back("didMoveToWindow"); }
    // Only counts, so a test can compare the number before and after a turn.
    void layoutSubviews() override { ++layouts; }
    // A fixed answer, whatever size is offered, for the sizeToFit() check.
    CGSize sizeThatFits(CGSize) override { return { 42, 17 }; }

protected:
    using UIView::UIView;
};

} // namespace

TEST_F(ViewTest, FrameBoundsAndCentreFollowEachOther)
{
    auto v = UIView::create(CGRectMake(10, 20, 100, 50));
    expectRect(v->bounds(), 0, 0, 100, 50);
    // Half the size added to the origin: 10 + 50 and 20 + 25.
    EXPECT_EQ(v->center(), CGPointMake(60, 45));
    v->setCenter({ 0, 0 });
    expectRect(v->frame(), -50, -25, 100, 50);
    // The origin of the bounds, (5, 5), does not show in the frame, which is the centre (0, 0)
    // less half of the new size.
    v->setBounds(CGRectMake(5, 5, 40, 40)); // keeps the centre
    expectRect(v->frame(), -20, -20, 40, 40);
    // A width of -30 from x 0 covers -30 to 0, and is stored as origin -30 with width 30.
    v->setFrame(CGRectMake(0, 0, -30, 10)); // standardised
    expectRect(v->frame(), -30, 0, 30, 10);
}

TEST_F(ViewTest, TransformScalesAndTurnsAboutTheCentreWithoutTouchingBounds)
{
    auto v = UIView::create(CGRectMake(0, 0, 100, 50));
    // The centre (50, 25) stays put, so twice the size gives 200 by 100 from (-50, -25).
    v->setTransform(CGAffineTransformMakeScale(2, 2));
    expectRect(v->frame(), -50, -25, 200, 100);
    expectRect(v->bounds(), 0, 0, 100, 50);
    // Replaces the scale and does not add to it: the frame is the original 100 by 50 with its
    // sides swapped, about the same centre.
    v->setTransform(CGAffineTransformMakeRotation(M_PI / 2));
    expectRect(v->frame(), 25, -25, 50, 100);
    EXPECT_EQ(v->center(), CGPointMake(50, 25));
    v->setTransform(CGAffineTransformIdentity);
    expectRect(v->frame(), 0, 0, 100, 50);
}

TEST_F(ViewTest, AnchorPointMovesTheFrameAroundThePosition)
{
    auto v = UIView::create(CGRectMake(0, 0, 100, 100));
    // The layer's position is (50, 50), until now the middle of the view. With the anchor at (0,
    // 0) the top left corner sits there.
    v->layer()->setAnchorPoint({ 0, 0 });
    expectRect(v->frame(), 50, 50, 100, 100); // the position stays, the frame moves
    // The quarter turn takes the x axis to y and the y axis to -x, so the view now lies from -50
    // to 50 across and from 50 to 150 down.
    v->setTransform(CGAffineTransformMakeRotation(M_PI / 2)); // turns about the top left corner
    expectRect(v->frame(), -50, 50, 100, 100);
}

TEST_F(ViewTest, AutoresizingSharesTheChangeAmongFlexibleParts)
{
    // Growth on an axis goes to its flexible parts in proportion to their old sizes. With width 80
    // and right margin 10 flexible, the width gets 80/90 of the 100 added points: 80 + 88.89 =
    // 168.89. Two flexible margins of 10 share alike, so the left one becomes 60, and on the
    // vertical axis, which grows by 50, the top one becomes 35.
    struct Case {
        UIViewAutoresizing mask;
        CGRect expected;
    };
    // Child (10, 10, 80, 30) in a 100 x 50 parent that grows to 200 x 100.
    const Case cases[] = {
        { UIViewAutoresizingNone, CGRectMake(10, 10, 80, 30) },
        { UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight, CGRectMake(10, 10, 180, 80) },
        { UIViewAutoresizingFlexibleLeftMargin, CGRectMake(110, 10, 80, 30) },
        { UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin, CGRectMake(60, 10, 80, 30) },
        { UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleRightMargin, CGRectMake(10, 10, 168.88888888888889, 30) },
        { UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin, CGRectMake(10, 35, 80, 30) },
    };
    for (const auto& c : cases) {
        // New views for each mask, as the parent has to grow from its old size every time.
        auto parent = UIView::create(CGRectMake(0, 0, 100, 50));
        auto child = UIView::create(CGRectMake(10, 10, 80, 30));
        child->setAutoresizingMask(c.mask);
        // The child must be in place before the parent grows, because the mask acts on a change of
        // the parent's size.
        parent->addSubview(child);
        parent->setFrame(CGRectMake(0, 0, 200, 100));
        CGRect f = child->frame();
        EXPECT_NEAR(f.origin.x, c.expected.origin.x, 1e-6) << "mask " << c.mask;
        EXPECT_NEAR(f.origin.y, c.expected.origin.y, 1e-6) << "mask " << c.mask;
        EXPECT_NEAR(f.size.width, c.expected.size.width, 1e-6) << "mask " << c.mask;
        EXPECT_NEAR(f.size.height, c.expected.size.height, 1e-6) << "mask " << c.mask;
    }
    auto parent = UIView::create(CGRectMake(0, 0, 100, 50));
    auto child = UIView::create(CGRectMake(0, 0, 100, 50));
    child->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    // Switched off on the parent, this overrides the child's flexible width, which stays at 100.
    parent->setAutoresizesSubviews(false);
    parent->addSubview(child);
    parent->setBounds(CGRectMake(0, 0, 300, 50));
    EXPECT_EQ(child->frame().size.width, 100);
}

TEST_F(ViewTest, ConvertingPointsAndRectsThroughTransformedViews)
{
    auto window = UIWindow::create(CGRectMake(0, 0, 320, 568));
    auto outer = UIView::create(CGRectMake(100, 100, 100, 100));
    auto inner = UIView::create(CGRectMake(10, 10, 20, 20));
    window->addSubview(outer);
    outer->addSubview(inner);
    // A null view stands for the window. The origins add up: 100 + 10.
    EXPECT_EQ(inner->convertPointToView({ 0, 0 }, nullptr), CGPointMake(110, 110));
    EXPECT_EQ(inner->convertPointToView({ 5, 5 }, outer), CGPointMake(15, 15));
    EXPECT_EQ(outer->convertPointFromView({ 110, 110 }, window), CGPointMake(10, 10));
    outer->setTransform(CGAffineTransformMakeRotation(M_PI)); // upside down about (150, 150)
    // Half a turn about (150, 150) takes (110, 110) to (190, 190).
    CGPoint p = inner->convertPointToView({ 0, 0 }, nullptr);
    EXPECT_NEAR(p.x, 190, 1e-9);
    EXPECT_NEAR(p.y, 190, 1e-9);
    // The way back applies the inverse transform and must return to the starting point.
    CGPoint back = inner->convertPointFromView(p, nullptr);
    EXPECT_NEAR(back.x, 0, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
    // The corners at 110 and 130 land on 190 and 170. The result is again a rect with its origin
    // at the smaller corner, 170.
    CGRect r = inner->convertRectToView(inner->bounds(), window);
    expectRect(r, 170, 170, 20, 20);
    // Scrolled bounds shift what the subviews are drawn at.
    auto scroller = UIView::create(CGRectMake(0, 0, 100, 100));
    auto content = UIView::create(CGRectMake(0, 200, 10, 10));
    scroller->addSubview(content);
    // In the scroller's own coordinates the content stays at 200. Seen from outside it is at 200 -
    // 150 = 50, and with no window above, a null view means the top of the tree.
    scroller->setBounds(CGRectMake(0, 150, 100, 100));
    EXPECT_EQ(content->convertPointToView({ 0, 0 }, scroller), CGPointMake(0, 200));
    EXPECT_EQ(scroller->convertPointToView({ 0, 200 }, nullptr), CGPointMake(0, 50));
}

TEST_F(ViewTest, SubviewOrderCalls)
{
    auto p = UIView::create();
    auto a = UIView::create(), b = UIView::create(), c = UIView::create(), d = UIView::create();
    p->addSubview(a);
    p->addSubview(b);
    p->insertSubviewAtIndex(c, 0);            // c a b
    p->insertSubviewAboveSubview(d, c);       // c d a b
    EXPECT_EQ(p->subviews(), (std::vector<std::shared_ptr<UIView>> { c, d, a, b }));
    p->bringSubviewToFront(c);                // d a b c
    p->sendSubviewToBack(b);                  // b d a c
    p->insertSubviewBelowSubview(c, d);       // b c d a
    EXPECT_EQ(p->subviews(), (std::vector<std::shared_ptr<UIView>> { b, c, d, a }));
    p->exchangeSubviewAtIndex(0, 3);          // a c d b
    EXPECT_EQ(p->subviews(), (std::vector<std::shared_ptr<UIView>> { a, c, d, b }));
    // The layers follow the same order.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(p->layer()->sublayers()[i], p->subviews()[i]->layer());
    // An index past the end is brought down to the end, and a view that is already a subview is
    // moved, not added twice.
    p->insertSubviewAtIndex(a, 99);           // moved to the end
    EXPECT_EQ(p->subviews().back(), a);
    d->removeFromSuperview();
    EXPECT_EQ(p->subviews().size(), 3u);
    EXPECT_EQ(d->superview(), nullptr);
    EXPECT_EQ(d->layer()->superlayer(), nullptr);
    // A view cannot go into its own subtree.
    a->addSubview(p);
    // The call is ignored: `a` sits inside `p`, and accepting it would close the tree into a loop.
    EXPECT_EQ(p->superview(), nullptr);
    // Adding to another parent takes it from the first.
    auto q = UIView::create();
    q->addSubview(b);
    EXPECT_EQ(b->superview(), q);
    // Three were left after `d` went, and `b` has now moved to `q`.
    EXPECT_EQ(p->subviews().size(), 2u);
}

TEST_F(ViewTest, ViewWithTagSearchesDepthFirstIncludingItself)
{
    auto root = UIView::create();
    auto a = UIView::create(), b = UIView::create(), deep = UIView::create();
    a->setTag(7);
    deep->setTag(7);
    b->addSubview(deep);
    root->addSubview(b);
    root->addSubview(a);
    // Both views carry tag 7. The search goes down through `b` to `deep` before it reaches its
    // sibling `a`.
    EXPECT_EQ(root->viewWithTag(7), deep);
    // The tag is 0 unless set, and the view asked is the first one examined.
    EXPECT_EQ(root->viewWithTag(0), root);
    EXPECT_EQ(root->viewWithTag(99), nullptr);
}

TEST_F(ViewTest, MoveNotificationsComeInOrderAndReachTheWholeSubtree)
{
    auto window = UIWindow::create(CGRectMake(0, 0, 100, 100));
    auto parent = Probe::create();
    auto child = Probe::create();
    parent->addSubview(child);
    // The parent is in no window yet, so only the superview calls arrive.
    EXPECT_EQ(child->log, (std::vector<std::string> { "willMoveToSuperview", "didMoveToSuperview" }));
    child->log.clear();
    window->addSubview(parent);
    // The window calls are nested inside the superview calls. The child gets only the window pair,
    // as its own superview has not changed.
    EXPECT_EQ(parent->log, (std::vector<std::string> { "willMoveToSuperview", "willMoveToWindow", "didMoveToWindow", "didMoveToSuperview" }));
    EXPECT_EQ(child->log, (std::vector<std::string> { "willMoveToWindow", "didMoveToWindow" }));
    EXPECT_EQ(child->window(), window);
    parent->log.clear();
    parent->removeFromSuperview();
    EXPECT_EQ(parent->log, (std::vector<std::string> { "willMoveToSuperview:nil", "willMoveToWindow:nil", "didMoveToWindow", "didMoveToSuperview" }));
    EXPECT_EQ(child->window(), nullptr);
}

TEST_F(ViewTest, LayoutRunsAtTheEndOfTheTurnOrOnLayoutIfNeeded)
{
    auto v = Probe::create(CGRectMake(0, 0, 10, 10));
    // Runs the layout that a new view asks for, so that the count below starts from a settled
    // state.
    advance(0);
    int before = v->layouts;
    v->setNeedsLayout();
    v->setNeedsLayout();
    EXPECT_EQ(v->layouts, before);
    // No time passes, but the turn of the run loop ends, and that is when layout happens.
    advance(0);
    EXPECT_EQ(v->layouts, before + 1); // once for both requests
    v->setFrame(CGRectMake(0, 0, 20, 10)); // a new size asks for layout
    v->layoutIfNeeded();
    EXPECT_EQ(v->layouts, before + 2);
    v->setCenter({ 100, 100 }); // moving does not
    v->layoutIfNeeded();
    EXPECT_EQ(v->layouts, before + 2);
    v->sizeToFit();
    EXPECT_EQ(v->frame().size, CGSizeMake(42, 17));
    // The new size keeps the origin and not the centre: a view of 20 by 10 about (100, 100) starts
    // at (90, 95).
    EXPECT_EQ(v->frame().origin, CGPointMake(90, 95));
}

// The layout pass of a turn: every view that asked, in any of several trees, is laid out once,
// however many of its tree asked; one that asks again during the pass is laid out in the same turn.
TEST_F(ViewTest, OneLayoutPassLaysOutEveryAskingViewOfEveryTreeOnce)
{
    // Clears any layout still waiting before the two trees are built.
    advance(0);
    std::vector<std::shared_ptr<Probe>> roots, children;
    for (int t = 0; t < 2; ++t) {
        roots.push_back(Probe::create(CGRectMake(0, 0, 100, 100)));
        for (int i = 0; i < 20; ++i) {
            auto child = Probe::create(CGRectMake(0, 0, 10, 10));
            roots.back()->addSubview(child);
            children.push_back(child);
        }
    }
    // Spends the first layout of the new views, so `before` holds settled counts.
    advance(0);
    std::vector<int> before;
    for (const auto& c : children)
        before.push_back(c->layouts);
    for (const auto& c : children)
        c->setNeedsLayout();
    advance(0);
    for (size_t i = 0; i < children.size(); ++i)
        EXPECT_EQ(children[i]->layouts, before[i] + 1) << i;

    // A child asking while its tree is being laid out.
    struct Asker : Probe {
        std::shared_ptr<Probe> other;
        void layoutSubviews() override
        {
            Probe::layoutSubviews();
            // Null while the asker is first created and added, so it can be laid out before
            // `other` is set.
            if (other)
                other->setNeedsLayout();
        }
        using Probe::Probe;
    };
    auto asker = makeObject<Asker>(CGRectMake(0, 0, 10, 10));
    roots[0]->addSubview(asker);
    asker->other = children[0];
    advance(0);
    // Counted after the turn in which the asker was first laid out, which already asked for this
    // child.
    const int first = children[0]->layouts;
    asker->other = children[0];
    asker->setNeedsLayout();
    // Only the asker is marked when the turn begins. It marks the child during the pass, and the
    // child's count must rise by exactly one before the turn ends.
    advance(0);
    EXPECT_EQ(children[0]->layouts, first + 1);
}

TEST_F(ViewTest, ScreenDefaultsAndConfiguration)
{
    auto s = UIScreen::mainScreen();
    expectRect(s->bounds(), 0, 0, 375, 667);
    EXPECT_EQ(s->scale(), 2);
    // The status bar takes 20 points from the top: 667 - 20 = 647.
    expectRect(s->applicationFrame(), 0, 20, 375, 647);
    UIScreen::configure({ 320, 568 }, 2);
    expectRect(UIScreen::mainScreen()->bounds(), 0, 0, 320, 568);
    EXPECT_EQ(UIView::create()->contentScaleFactor(), 2);
    // Uses the pointer fetched before configure(), and the width of 320 below shows that it sees
    // the new configuration.
    s->setStatusBarHidden(true);
    expectRect(s->statusBarFrame(), 0, 0, 320, 0);
    // Restores the shared screen for tests that come later and do not reset it themselves.
    UIScreen::resetToDefault();
}

TEST_F(ViewTest, WindowsKeyLevelAndRootController)
{
    auto a = UIWindow::create(UIScreen::mainScreen()->bounds());
    auto alert = UIWindow::create(UIScreen::mainScreen()->bounds());
    EXPECT_TRUE(a->isHidden());
    alert->setWindowLevel(UIWindowLevelAlert);
    // Shown first and without becoming key, so the order checked below comes from the level and
    // not from the order of showing.
    alert->setHidden(false);
    a->makeKeyAndVisible();
    EXPECT_TRUE(a->isKeyWindow());
    EXPECT_EQ(UIWindow::keyWindow(), a);
    auto visible = UIWindow::visibleWindows();
    ASSERT_EQ(visible.size(), 2u);
    EXPECT_EQ(visible.front(), a); // lower level first
    EXPECT_EQ(visible.back(), alert);
    alert->makeKeyWindow();
    // Only one window is key at a time, so making the alert key takes it from the other.
    EXPECT_FALSE(a->isKeyWindow());

    struct Controller : UIResponder {
        std::shared_ptr<UIView> view = UIView::create();
    };
    auto controller = std::shared_ptr<Controller>(new Controller);
    // The window knows its controller only as a UIResponder and asks this hook for the view. The
    // static cast is sound because the only responder passed here is a Controller.
    UIWindow::rootViewForController = [](const std::shared_ptr<UIResponder>& c) { return std::static_pointer_cast<Controller>(c)->view; };
    a->setRootViewController(controller);
    EXPECT_EQ(controller->view->superview(), a);
    // The controller's view is stretched to the window's bounds.
    expectRect(controller->view->frame(), 0, 0, 375, 667);
    // The chain goes from the view to its controller first, and not straight to the window.
    EXPECT_EQ(controller->view->nextResponder(), controller);
    a->setRootViewController(nullptr);
    EXPECT_EQ(controller->view->superview(), nullptr);
    // The hook is shared by all windows, so it is cleared for the tests that follow.
    UIWindow::rootViewForController = nullptr;
}
