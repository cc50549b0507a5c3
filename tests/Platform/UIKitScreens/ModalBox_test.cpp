// What alerts and action sheets share, played the same way through each: the press sequence, the
// key window handed to the front box still shown and then back (also across the two kinds, and when
// a box behind goes first), and dismissAll keeping quiet and letting go of the views of a box whose
// leaving animation is still running.
#include "ScreensTest.h"

#include <UIKit/UIActionSheet.h>
#include <UIKit/UIAlertView.h>
#include <UIKit/UIButton.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

class Log : public UIAlertViewDelegate, public UIActionSheetDelegate {
public:
    void clickedButtonAtIndex(UIAlertView& a, long i) override { add("clicked", a.tag, i); }
    void willDismissWithButtonIndex(UIAlertView& a, long i) override
    {
        add("will dismiss", a.tag, i);
        if (onWillDismiss)
            onWillDismiss();
    }
    void didDismissWithButtonIndex(UIAlertView& a, long i) override { add("did dismiss", a.tag, i); }
    void clickedButtonAtIndex(UIActionSheet& s, long i) override { add("clicked", s.tag, i); }
    void willDismissWithButtonIndex(UIActionSheet& s, long i) override
    {
        add("will dismiss", s.tag, i);
        if (onWillDismiss)
            onWillDismiss();
    }
    void didDismissWithButtonIndex(UIActionSheet& s, long i) override { add("did dismiss", s.tag, i); }
    std::vector<std::string> events;
    std::function<void()> onWillDismiss;

private:
    void add(const std::string& what, long tag, long index) { events.push_back(what + " " + std::to_string(tag) + ":" + std::to_string(index)); }
};

struct AlertKind {
    using Box = UIAlertView;
    static std::shared_ptr<Box> make(const std::shared_ptr<Log>& log, long tag)
    {
        auto a = UIAlertView::initWithTitle(std::string("提示"), std::string("消息"), log, std::string("取消"), { "确定" });
        a->tag = tag;
        return a;
    }
    static void show(Box& a, const std::shared_ptr<UIView>&) { a.show(); }
    static size_t shown() { return UIAlertView::visibleAlerts().size(); }
};

struct SheetKind {
    using Box = UIActionSheet;
    static std::shared_ptr<Box> make(const std::shared_ptr<Log>& log, long tag)
    {
        auto s = UIActionSheet::initWithTitle(std::string("操作"), log, std::string("取消"), std::nullopt, { "确定" });
        s->tag = tag;
        return s;
    }
    static void show(Box& s, const std::shared_ptr<UIView>& view) { s.showInView(view); }
    static size_t shown() { return UIActionSheet::visibleSheets().size(); }
};

template <class Kind>
class ModalBoxTest : public ScreensTest {
protected:
    void TearDown() override
    {
        UIAlertView::dismissAll();
        UIActionSheet::dismissAll();
        ScreensTest::TearDown();
    }
    std::shared_ptr<Log> log = std::make_shared<Log>();
};

using Kinds = ::testing::Types<AlertKind, SheetKind>;
TYPED_TEST_SUITE(ModalBoxTest, Kinds);

TYPED_TEST(ModalBoxTest, APressTellsClickedAndWillDismissThenDidDismissOnceTheBoxHasLeft)
{
    auto box = TypeParam::make(this->log, 7);
    TypeParam::show(*box, this->window);
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(UIWindow::keyWindow()->windowLevel(), UIWindowLevelAlert);
    this->advance(0.3);
    for (long i = 0; i < box->numberOfButtons(); ++i) {
        ASSERT_NE(box->buttonViewAtIndex(i), nullptr);
        EXPECT_EQ(box->buttonViewAtIndex(i)->tag(), i);
        EXPECT_EQ(box->buttonViewAtIndex(i)->titleForState(UIControlStateNormal), box->buttonTitleAtIndex(i));
    }
    EXPECT_EQ(box->buttonViewAtIndex(box->numberOfButtons()), nullptr);

    box->pressButtonAtIndex(box->numberOfButtons());
    EXPECT_TRUE(this->log->events.empty()) << "no such button";
    long other = box->firstOtherButtonIndex();
    this->host->tap(box->buttonViewAtIndex(other));
    box->pressButtonAtIndex(other);
    std::string at = "7:" + std::to_string(other);
    EXPECT_EQ(this->log->events, (std::vector<std::string> { "clicked " + at, "will dismiss " + at })) << "one press while leaving";
    EXPECT_TRUE(box->isVisible());
    this->advance(0.3);
    EXPECT_EQ(this->log->events.back(), "did dismiss " + at);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(TypeParam::shown(), 0u);
    EXPECT_EQ(box->buttonViewAtIndex(other), nullptr) << "the button views go with the box";
    EXPECT_EQ(UIWindow::keyWindow(), this->window);
}

TYPED_TEST(ModalBoxTest, TheKeyGoesToTheFrontBoxStillShownThenBackToTheAppWindow)
{
    auto first = TypeParam::make(this->log, 1);
    TypeParam::show(*first, this->window);
    auto firstWindow = UIWindow::keyWindow();
    ASSERT_NE(firstWindow, this->window);
    auto second = TypeParam::make(this->log, 2);
    TypeParam::show(*second, this->window);
    ASSERT_NE(UIWindow::keyWindow(), firstWindow);
    EXPECT_EQ(TypeParam::shown(), 2u);

    second->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(UIWindow::keyWindow(), firstWindow);
    EXPECT_EQ(this->log->events.back(), "did dismiss 2:0");
    first->dismissWithClickedButtonIndex(0, true);
    this->advance(0.3);
    EXPECT_EQ(UIWindow::keyWindow(), this->window);
    EXPECT_EQ(this->log->events.back(), "did dismiss 1:0");

    // The one behind leaving first leaves the key with the one in front.
    TypeParam::show(*first, this->window);
    TypeParam::show(*second, this->window);
    auto front = UIWindow::keyWindow();
    first->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(UIWindow::keyWindow(), front);
    EXPECT_TRUE(second->isVisible());
}

// The box behind going first (at once or with its animation) must not leave the key on its window
// once the front one goes too.
TYPED_TEST(ModalBoxTest, TheBoxBehindGoingFirstLeavesTheKeyWithTheFrontOneThenTheAppWindow)
{
    for (bool animated : { false, true }) {
        SCOPED_TRACE(animated ? "behind leaves animated" : "behind leaves at once");
        auto behind = TypeParam::make(this->log, 1);
        TypeParam::show(*behind, this->window);
        auto front = TypeParam::make(this->log, 2);
        TypeParam::show(*front, this->window);
        auto frontWindow = UIWindow::keyWindow();
        ASSERT_NE(frontWindow, this->window);

        behind->dismissWithClickedButtonIndex(0, animated);
        EXPECT_EQ(UIWindow::keyWindow(), frontWindow);
        this->advance(0.3);
        EXPECT_FALSE(behind->isVisible());
        EXPECT_EQ(UIWindow::keyWindow(), frontWindow);
        EXPECT_EQ(TypeParam::shown(), 1u);

        front->dismissWithClickedButtonIndex(0, true);
        EXPECT_EQ(UIWindow::keyWindow(), frontWindow) << "key while it leaves";
        this->advance(0.3);
        EXPECT_EQ(UIWindow::keyWindow(), this->window);
        EXPECT_FALSE(frontWindow->isKeyWindow());
        EXPECT_EQ(this->log->events.back(), "did dismiss 2:0");
    }
}

// dismissAll promises no delegate calls: a leaving box heard clicked and will dismiss, and hears
// nothing more. Its views go at once, so the leaving animation stops with them instead of holding
// the box (and through it its owner) to its end.
TYPED_TEST(ModalBoxTest, DismissAllKeepsQuietAndLetsGoOfABoxWhoseLeavingIsStillRunning)
{
    auto box = TypeParam::make(this->log, 3);
    TypeParam::show(*box, this->window);
    this->advance(0.3);
    box->pressButtonAtIndex(0);
    this->advance(0.1);
    ASSERT_TRUE(box->isVisible());
    const auto heard = this->log->events;
    ASSERT_EQ(heard, (std::vector<std::string> { "clicked 3:0", "will dismiss 3:0" }));

    TypeParam::Box::dismissAll();
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(TypeParam::shown(), 0u);
    EXPECT_EQ(box->buttonViewAtIndex(0), nullptr);
    EXPECT_EQ(UIWindow::keyWindow(), this->window);
    std::weak_ptr<typename TypeParam::Box> weak = box;
    box.reset();
    this->advance(0.01);
    EXPECT_TRUE(weak.expired()) << "nothing holds the box once its views are gone";
    this->advance(1);
    EXPECT_EQ(this->log->events, heard) << "no did-dismiss after dismissAll";
    EXPECT_EQ(UIWindow::keyWindow(), this->window);

    // dismissAll from the delegate's will-dismiss: the box goes there and then, quietly.
    auto asked = TypeParam::make(this->log, 5);
    TypeParam::show(*asked, this->window);
    this->advance(0.3);
    this->log->onWillDismiss = [] { TypeParam::Box::dismissAll(); };
    asked->pressButtonAtIndex(0);
    this->log->onWillDismiss = nullptr;
    EXPECT_FALSE(asked->isVisible());
    EXPECT_EQ(UIWindow::keyWindow(), this->window);
    this->advance(1);
    EXPECT_EQ(this->log->events.back(), "will dismiss 5:0");

    // A box shown again after dismissAll answers as usual.
    auto again = TypeParam::make(this->log, 4);
    TypeParam::show(*again, this->window);
    this->advance(0.3);
    again->pressButtonAtIndex(0);
    this->advance(0.3);
    EXPECT_EQ(this->log->events.back(), "did dismiss 4:0");
}

// Alerts and sheets share one list of shown boxes: the key goes to the front box of either kind.
class MixedModalBoxTest : public ScreensTest {
protected:
    void TearDown() override
    {
        UIAlertView::dismissAll();
        UIActionSheet::dismissAll();
        ScreensTest::TearDown();
    }
    std::shared_ptr<Log> log = std::make_shared<Log>();
};

TEST_F(MixedModalBoxTest, TheKeyGoesToTheFrontBoxOfEitherKindAndNeverToAGoneWindow)
{
    auto alert = AlertKind::make(log, 1);
    auto sheet = SheetKind::make(log, 2);
    auto second = AlertKind::make(log, 3);
    std::shared_ptr<UIWindow> alertWindow, sheetWindow, secondWindow;
    struct Step {
        const char* what;
        std::function<void()> run;
        std::function<std::shared_ptr<UIWindow>()> key;
    } steps[] = {
        { "an alert", [&] { alert->show(); alertWindow = UIWindow::keyWindow(); }, [&] { return alertWindow; } },
        { "a sheet over it", [&] { sheet->showInView(window); sheetWindow = UIWindow::keyWindow(); }, [&] { return sheetWindow; } },
        { "the alert behind goes at once", [&] { alert->dismissWithClickedButtonIndex(0, false); }, [&] { return sheetWindow; } },
        { "another alert", [&] { second->show(); secondWindow = UIWindow::keyWindow(); }, [&] { return secondWindow; } },
        { "it is answered", [&] { second->pressButtonAtIndex(0); }, [&] { return secondWindow; } },
        { "and has gone", [&] { advance(0.3); }, [&] { return sheetWindow; } },
        { "the alert again, over the sheet", [&] { alert->show(); alertWindow = UIWindow::keyWindow(); }, [&] { return alertWindow; } },
        { "alerts dismissed all at once", [&] { UIAlertView::dismissAll(); }, [&] { return sheetWindow; } },
        { "the sheet slides away", [&] { sheet->dismissWithClickedButtonIndex(0, true); advance(0.3); }, [&] { return window; } },
    };
    for (const auto& step : steps) {
        step.run();
        EXPECT_EQ(UIWindow::keyWindow(), step.key()) << step.what;
        EXPECT_FALSE(UIWindow::keyWindow()->isHidden()) << step.what;
    }
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    EXPECT_TRUE(UIActionSheet::visibleSheets().empty());
    for (auto* w : { &alertWindow, &sheetWindow, &secondWindow })
        EXPECT_NE(*w, window);
}

// The app window that was key may be hidden while a box shows: the key then goes to the window the
// app shows in front, or to none, never to a hidden one.
TEST_F(MixedModalBoxTest, AnAppWindowHiddenMeanwhileDoesNotGetTheKeyBack)
{
    auto other = UIWindow::create(UIScreen::mainScreen()->bounds());
    other->setHidden(false);
    auto alert = AlertKind::make(log, 1);
    alert->show();
    window->setHidden(true);
    alert->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(UIWindow::keyWindow(), other);

    other->makeKeyWindow();
    alert->show();
    other->setHidden(true);
    alert->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(UIWindow::keyWindow(), nullptr) << "no window is shown";
    window->setHidden(false);
}

} // namespace
