/*
 * Takes the last of UIWindow's visible windows, or nullptr when there are none.
 */
#include <Main/Other/RZLastWindow.h>

#include <UIKit/UIWindow.h>

namespace RZLastWindow {

std::shared_ptr<UIWindow> lastWindow()
{
    auto windows = UIWindow::visibleWindows();
    return windows.empty() ? nullptr : windows.back();
}

} // namespace RZLastWindow
