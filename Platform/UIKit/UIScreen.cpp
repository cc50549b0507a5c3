/*
 * Holds the one screen object, made on first use, and derives the status bar and application
 * rectangles from its size and bar state. configure replaces a scale of zero or less with 1 before
 * sharing it with the graphics code.
 */
#include <UIKit/UIScreen.h>

#include <UIKit/UIGraphics.h>

std::shared_ptr<UIScreen> UIScreen::mainScreen()
{
    static std::shared_ptr<UIScreen> screen = makeObject<UIScreen>();
    return screen;
}

void UIScreen::configure(CGSize size, CGFloat scale)
{
    auto s = mainScreen();
    s->m_size = size;
    s->m_scale = scale > 0 ? scale : 1;
    UIGraphicsSetMainScreenScale(s->m_scale);
}

void UIScreen::resetToDefault()
{
    configure({ 375, 667 }, 2);
    mainScreen()->m_statusBarHidden = false;
    mainScreen()->m_statusBarStyle = UIStatusBarStyleDefault;
}

CGRect UIScreen::applicationFrame() const
{
    CGFloat bar = statusBarHeight();
    return CGRectMake(0, bar, m_size.width, m_size.height - bar);
}

CGRect UIScreen::statusBarFrame() const { return CGRectMake(0, 0, m_size.width, statusBarHeight()); }
