#pragma once
// Class-level toasts and the spinner HUD every screen uses. "The last window" is the application's
// last window. Toasts hide themselves on the clock (0.7 s, or 1.5 s for showMessageAndIcon); the
// spinner stays until hideHUD / hideHUDForView. The background is never dimmed. Icons come from the
// HUD's own picture bundle (HUD.bundle): "error.png", "success.png" and any other name given.
#include <memory>
#include <optional>
#include <string>

class UIView;
class HUDView;

class RZHUDToast {
public:
    // A spinner with `message` as its label (none when nullopt) on `toView` (nullptr: the last
    // window), animated in; stays until hidden; removed from the view when it hides. Returns the HUD
    // (nullptr when there is no view and no window).
    static std::shared_ptr<HUDView> showMessage(const std::optional<std::string>& message, const std::shared_ptr<UIView>& toView);
    // The same on the last window.
    static std::shared_ptr<HUDView> showMessage(const std::optional<std::string>& message);
    // Hides, animated, the topmost HUD on the last window; nothing when there is none.
    static void hideHUD();
    // Hides, animated, the HUD shown on `view`.
    static void hideHUDForView(const std::shared_ptr<UIView>& view);

    // A toast with the text and, when `andIcon` names a picture of the HUD bundle, that icon; on
    // `toView` or the last window; hidden after 0.7 s.
    static void showLoadMessage(const std::optional<std::string>& message, const std::optional<std::string>& andIcon, const std::shared_ptr<UIView>& toView);
    // The same toast, hidden after 1.5 s.
    static void showMessageAndIcon(const std::optional<std::string>& message, const std::optional<std::string>& andIcon, const std::shared_ptr<UIView>& toView);
    // A toast with the error icon ("error.png") and the text (the icon alone for nullopt), 0.7 s.
    static void showError(const std::optional<std::string>& error, const std::shared_ptr<UIView>& toView);
    static void showError(const std::optional<std::string>& error);
    // A toast with the success icon ("success.png"), 0.7 s, on the last window.
    static void showSuccess(const std::optional<std::string>& success);
    // The same on a given view (nil: the last window).
    static void showSuccess(const std::optional<std::string>& success, const std::shared_ptr<UIView>& toView);

    // How long the toasts stay.
    static constexpr double shortToastSeconds = 0.7;
    static constexpr double longToastSeconds = 1.5;
};
