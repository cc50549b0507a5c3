#pragma once
// "The last window" of the toasts and HUDs: the application's last window.
#include <memory>

class UIWindow;

namespace RZLastWindow {
std::shared_ptr<UIWindow> lastWindow();
} // namespace RZLastWindow
