/*
 * Keeps whether the keyboard is up, its configuration and one pending timer, and turns show and
 * hide into notifications. The will notifications go out at once, the did ones through later after
 * the animation duration, both with the same user info.
 */
#include <UIKit/UIKeyboard.h>

#include <Foundation/Clock.h>
#include <Foundation/NSNotificationCenter.h>
#include <Foundation/RunLoop.h>
#include <UIKit/UIScreen.h>

namespace {

UIKeyboard::Configuration& config()
{
    static UIKeyboard::Configuration c;
    return c;
}

bool g_visible = false;
RunLoop::TimerID g_pending = 0;

Json rectJson(CGRect r)
{
    return Json { { "x", r.origin.x }, { "y", r.origin.y }, { "width", r.size.width }, { "height", r.size.height } };
}

CGRect screenBounds()
{
    return UIScreen::mainScreen()->bounds();
}

void post(const std::string& name, const Json& info)
{
    NSNotificationCenter::defaultCenter()->postNotificationName(name, nullptr, info);
}

// Only one set of did notifications waits at a time: hiding during the slide up cancels the
// did-show that was still to come.
void later(std::function<void()> work)
{
    if (g_pending)
        RunLoop::main().cancel(g_pending);
    g_pending = RunLoop::main().schedule(currentClock().now() + config().animationDuration, 0, { NSRunLoopCommonModes }, [work] {
        // Cleared first, because work may reach an observer that calls show or hide; clearing
        // afterwards would lose the id of the timer that call scheduled.
        g_pending = 0;
        work();
    });
}

} // namespace

UIKeyboard::Configuration UIKeyboard::configuration()
{
    return config();
}

void UIKeyboard::setConfiguration(const Configuration& c)
{
    config() = c;
}

bool UIKeyboard::isVisible()
{
    return g_visible;
}

// On a 320x480 screen with height 216 this starts at y 264, and the hidden frame at y 480.
CGRect UIKeyboard::shownFrame()
{
    CGRect s = screenBounds();
    return CGRectMake(0, s.size.height - config().height, s.size.width, config().height);
}

CGRect UIKeyboard::hiddenFrame()
{
    CGRect s = screenBounds();
    return CGRectMake(0, s.size.height, s.size.width, config().height);
}

Json UIKeyboard::userInfo(CGRect begin, CGRect end)
{
    Json info = Json::object();
    info[UIKeyboardFrameBeginUserInfoKey] = rectJson(begin);
    info[UIKeyboardFrameEndUserInfoKey] = rectJson(end);
    info[UIKeyboardAnimationDurationUserInfoKey] = config().animationDuration;
    info[UIKeyboardAnimationCurveUserInfoKey] = config().animationCurve;
    return info;
}

void UIKeyboard::show()
{
    CGRect begin = g_visible ? shownFrame() : hiddenFrame();
    Json info = userInfo(begin, shownFrame());
    bool moving = !g_visible;
    // Set before posting, so an observer asking isVisible during will-show gets true.
    g_visible = true;
    if (moving)
        post(UIKeyboardWillChangeFrameNotification, info);
    post(UIKeyboardWillShowNotification, info);
    later([info, moving] {
        post(UIKeyboardDidShowNotification, info);
        if (moving)
            post(UIKeyboardDidChangeFrameNotification, info);
    });
}

void UIKeyboard::hide()
{
    // Hiding a keyboard that is already down sends nothing and leaves a pending did-hide to
    // arrive.
    if (!g_visible)
        return;
    g_visible = false;
    Json info = userInfo(shownFrame(), hiddenFrame());
    post(UIKeyboardWillChangeFrameNotification, info);
    post(UIKeyboardWillHideNotification, info);
    later([info] {
        post(UIKeyboardDidHideNotification, info);
        post(UIKeyboardDidChangeFrameNotification, info);
    });
}

// Sends no notifications; cancelling the timer keeps a late did notification from reaching the
// next test.
void UIKeyboard::reset()
{
    g_visible = false;
    if (g_pending)
        RunLoop::main().cancel(g_pending);
    g_pending = 0;
    config() = Configuration {};
}

CGRect UIKeyboardFrameFromUserInfo(const Json& info, const std::string& key)
{
    if (!info.is_object() || !info.contains(key) || !info[key].is_object())
        return CGRectZero;
    const Json& r = info[key];
    // A missing or non-numeric member reads as 0 by itself and leaves the others intact.
    auto num = [&](const char* k) { return r.contains(k) && r[k].is_number() ? r[k].get<double>() : 0.0; };
    return CGRectMake(num("x"), num("y"), num("width"), num("height"));
}
