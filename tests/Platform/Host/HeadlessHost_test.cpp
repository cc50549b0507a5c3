// The headless host's driver: finding views, touches and gestures, typing, screenshots.
#include "support/FolioTest.h"

#include <Host/HeadlessHost.h>
#include <QuartzCore/CAAnimation.h>
#include <UIKit/UIColor.h>
#include <UIKit/UILongPressGestureRecognizer.h>
#include <UIKit/UIPanGestureRecognizer.h>
#include <UIKit/UIPinchGestureRecognizer.h>
#include <UIKit/UIRotationGestureRecognizer.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITapGestureRecognizer.h>

#include <fstream>
#include <sstream>

namespace {

// A view that offers its string as accessibility text, which gives the text search something to
// find.
class Caption : public UIView {
public:
    static std::shared_ptr<Caption> create(CGRect f, std::string text)
    {
        // The object is built from the frame alone and gets its text afterwards.
        auto c = makeObject<Caption>(f);
        c->m_text = std::move(text);
        return c;
    }
    std::optional<std::string> accessibilityText() const override { return m_text; }

protected:
    using UIView::UIView;

private:
    std::string m_text;
};

// The least a view needs to be typed into: it agrees to become first responder and keeps what it
// receives in a public string that the test reads.
class Input : public UIView {
public:
    static std::shared_ptr<Input> create(CGRect f) { return makeObject<Input>(f); }
    // As in UIKit, a plain view declines to be first responder, and becomeFirstResponder() would
    // then have no effect.
    bool canBecomeFirstResponder() const override { return true; }
    void insertText(const std::string& t) override { text += t; }
    void deleteBackward() override
    {
        // pop_back on an empty string is undefined, so deleting from an empty input does nothing.
        if (!text.empty())
            text.pop_back();
    }
    std::string text;

protected:
    using UIView::UIView;
};

class HeadlessHostTest : public FolioTest {
protected:
    // The host comes before the window, because the window takes its size from the main screen,
    // which is to be the host's 320x568 points.
    void SetUp() override
    {
        FolioTest::SetUp();
        host = std::make_unique<HeadlessHost>(HostOptions { { 320, 568 }, 2, false });
        window = UIWindow::create(UIScreen::mainScreen()->bounds());
        window->setBackgroundColor(UIColor::whiteColor());
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the window is hidden and released while the host still exists,
        // and then the screen goes back to its default for later tests.
        window->setHidden(true);
        window = nullptr;
        host = nullptr;
        UIScreen::resetToDefault();
        FolioTest::TearDown();
    }
    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<UIWindow> window;
};

} // namespace

TEST_F(HeadlessHostTest, FindsViewsByClassTagTextAndLabel)
{
    // Shares its text with the visible caption and is added first. The text search must pass over
    // it, while the class search must still return it.
    auto hidden = Caption::create(CGRectMake(0, 0, 10, 10), "完成");
    hidden->setHidden(true);
    auto caption = Caption::create(CGRectMake(0, 100, 100, 40), "完成");
    caption->setTag(12);
    auto button = UIView::create(CGRectMake(0, 200, 50, 50));
    button->setAccessibilityLabel("share");
    window->addSubview(hidden);
    window->addSubview(caption);
    window->addSubview(button);
    EXPECT_EQ(host->findByText("完成"), caption); // the visible one first
    EXPECT_EQ(host->findByTag(12), caption);
    EXPECT_EQ(host->findByAccessibilityLabel("share"), button);
    EXPECT_EQ(host->findByClass<Caption>(), hidden);
    // Hidden views count in the class search, so both captions are found.
    EXPECT_EQ(host->findAllByClass<Caption>().size(), 2u);
    EXPECT_EQ(host->findByText("missing"), nullptr);
    // The centre of the frame: (0 + 100/2, 100 + 40/2).
    EXPECT_EQ(host->screenPointOf(caption), CGPointMake(50, 120));
}

TEST_F(HeadlessHostTest, GesturesReachTheirRecognisers)
{
    auto target = UIView::create(CGRectMake(0, 0, 320, 400));
    window->addSubview(target);
    int taps = 0, doubleTaps = 0, presses = 0;
    CGPoint moved {};
    double zoom = 0, turn = 0;
    auto tap = UITapGestureRecognizer::create([&](UIGestureRecognizer&) { ++taps; });
    auto twice = UITapGestureRecognizer::create([&](UIGestureRecognizer&) { ++doubleTaps; });
    twice->setNumberOfTapsRequired(2);
    // A single tap is held back until the double tap can no longer happen, which is why the test
    // advances 0.5 s before it counts.
    tap->requireGestureRecognizerToFail(twice);
    auto press = UILongPressGestureRecognizer::create([&](UIGestureRecognizer& g) {
        // The handler runs for several states of one press; counting the beginning alone gives one
        // per press.
        if (g.state() == UIGestureRecognizerStateBegan)
            ++presses;
    });
    auto pan = UIPanGestureRecognizer::create([&](UIGestureRecognizer& g) { moved = static_cast<UIPanGestureRecognizer&>(g).translationInView(target); });
    // With a limit of one finger, the two-finger pinch and rotation are not taken for a pan.
    pan->setMaximumNumberOfTouches(1);
    auto pinch = UIPinchGestureRecognizer::create([&](UIGestureRecognizer& g) { zoom = static_cast<UIPinchGestureRecognizer&>(g).scale(); });
    auto rotation = UIRotationGestureRecognizer::create([&](UIGestureRecognizer& g) { turn = static_cast<UIRotationGestureRecognizer&>(g).rotation(); });
    // The rotation recogniser is left out here and replaces the pinch later, so the two-finger
    // recognisers do not compete for the same touches.
    for (auto g : std::initializer_list<std::shared_ptr<UIGestureRecognizer>> { tap, twice, press, pan, pinch })
        target->addGestureRecognizer(g);
    host->tap({ 100, 100 });
    host->advance(0.5);
    EXPECT_EQ(taps, 1);
    host->tap({ 100, 100 }, 2);
    EXPECT_EQ(doubleTaps, 1);
    host->longPress({ 100, 100 });
    EXPECT_EQ(presses, 1);
    host->pan({ 100, 100 }, { 160, 130 });
    // The last translation reported is the whole way, (160 - 100, 130 - 100), with nothing lost to
    // the distance a pan needs before it starts.
    EXPECT_EQ(moved, CGPointMake(60, 30));
    host->pinch({ 160, 200 }, 100, 150);
    // The fingers go from 100 to 150 points apart: 150 / 100 = 1.5.
    EXPECT_NEAR(zoom, 1.5, 1e-9);
    target->removeGestureRecognizer(pinch);
    target->addGestureRecognizer(rotation);
    host->rotate({ 160, 200 }, 100, 0.4);
    EXPECT_NEAR(turn, 0.4, 1e-9);
    // Still the one tap from the start: neither the double tap nor the later gestures counted as a
    // single one.
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(host->tap(target));
    host->advance(0.5);
    EXPECT_EQ(taps, 2);
    // Fingers that are not down are ignored.
    host->touchMove(7, { 1, 1 });
    host->touchUp(-1);
    // A view that is in no window has no place on the screen, so the tap is refused with false.
    EXPECT_FALSE(host->tap(UIView::create()));
}

TEST_F(HeadlessHostTest, TypesIntoTheFirstResponder)
{
    // Nothing is first responder yet, so the text has no receiver and the call says so.
    EXPECT_FALSE(host->typeText("x"));
    auto input = Input::create(CGRectMake(0, 0, 100, 30));
    window->addSubview(input);
    input->becomeFirstResponder();
    EXPECT_TRUE(host->typeText("作品"));
    EXPECT_TRUE(host->typeText("1"));
    // Takes back the "1", leaving the two characters typed before it.
    EXPECT_TRUE(host->deleteBackward());
    EXPECT_EQ(input->text, "作品");
}

TEST_F(HeadlessHostTest, ScreenshotsAreThePicturesOfTheVisibleWindows)
{
    auto box = UIView::create(CGRectMake(10, 10, 100, 50));
    box->setBackgroundColor(UIColor::redColor());
    window->addSubview(box);
    auto alert = UIWindow::create(CGRectMake(0, 300, 320, 100));
    alert->setWindowLevel(UIWindowLevelAlert);
    alert->setBackgroundColor(UIColor::blueColor());
    alert->setHidden(false);
    std::string path = (tempDir / "shots" / "screen.png").string();
    ASSERT_TRUE(host->screenshot(path));
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // Decodes the file that was written, so the checks cover the PNG on disk and not just the
    // picture in memory.
    auto image = CGImageCreateWithData(bytes.str());
    ASSERT_TRUE(image);
    // 320x568 points at scale 2.
    EXPECT_EQ(image->width(), 640u);
    EXPECT_EQ(image->height(), 1136u);
    // Pixel (40, 40) is point (20, 20), inside the red box; (300, 300) is point (150, 150), on the
    // bare white window.
    EXPECT_EQ(image->pixelAt(40, 40), 0xffff0000u);
    EXPECT_EQ(image->pixelAt(300, 300), 0xffffffffu);
    // Point (150, 350) lies in the alert window, which covers 300 to 400 points down.
    EXPECT_EQ(image->pixelAt(300, 700), 0xff0000ffu); // the alert window above, at its place
    alert->setHidden(true);
    // A path ending in ".." names a directory, so no picture file can be written there and the
    // call must return false.
    EXPECT_FALSE(host->screenshot((tempDir / "missing-dir-file" / "..").string()));
}

TEST_F(HeadlessHostTest, WindowFadeBlendsTheOldScreenIntoTheNew)
{
    host->renderScreen(); // what the screen shows: white
    window->setBackgroundColor(UIColor::blackColor());
    auto fade = CATransition::animation();
    fade->setType(kCATransitionFade);
    fade->setSubtype(kCATransitionFromTop);
    fade->setDuration(0.2);
    UIWindow::keyWindow()->layer()->addAnimation(fade, "");
    // Halfway through the 0.2 s fade, white over black is about 255 / 2 = 127.5; the margin of 3
    // allows for rounding.
    host->advance(0.1);
    uint32_t mid = host->renderScreen()->pixelAt(100, 100);
    EXPECT_NEAR(int((mid >> 16) & 0xff), 128, 3);
    // The time is now 0.25 s, past the end of the fade, so none of the old white may remain.
    host->advance(0.15);
    EXPECT_EQ(host->renderScreen()->pixelAt(100, 100), 0xff000000u);
}
