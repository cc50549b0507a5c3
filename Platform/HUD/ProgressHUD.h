#pragma once
// The progress HUD that uploads and the editor use: one for the whole app, shown over the
// container its host names (the app's last window): at a progress with a status text, updated as
// the work goes on, indeterminate with a status, or as an error or success that hides itself.
#include <HUD/HUDView.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class ProgressHUD {
public:
    // Where it shows (the app shell gives the last window).
    static void setContainerProvider(std::function<std::shared_ptr<UIView>()> provider);

    // Shows (or updates) the HUD at `progress` (0 to 1) with the status text.
    static void showProgress(float progress, const std::optional<std::string>& status);
    // Shows (or turns into) the spinner with the status text.
    static void showWithStatus(const std::optional<std::string>& status);
    // An error / success picture with the text, hidden after `errorSeconds`.
    static void showErrorWithStatus(const std::string& status);
    static void showSuccessWithStatus(const std::string& status);
    static void dismiss();

    static bool isVisible();
    static std::optional<std::string> status();
    static float progress();
    static HUDMode mode();
    // The view while one shows, or nullptr.
    static std::shared_ptr<HUDView> view();

    static constexpr double errorSeconds = 1.5;
};
