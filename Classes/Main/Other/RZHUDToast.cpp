/*
 * Puts spinners and short messages on a view, falling back to the last window when none is given.
 * The toast methods differ only in icon, glyph and duration and share one helper, which schedules
 * the hiding itself. Spinners come from showMessage() and have to be hidden by the caller, through
 * hideHUD(), hideHUDForView() or the returned HUD.
 */
#include <Main/Other/RZHUDToast.h>

#include <HUD/HUDView.h>
#include <HUD/ProgressHUD.h>
#include <Main/Other/RZLastWindow.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIWindow.h>

namespace {

// May still be nullptr when there is no window either; callers check and show nothing.
std::shared_ptr<UIView> hostOf(const std::shared_ptr<UIView>& view)
{
    return view ? view : RZLastWindow::lastWindow();
}

// The HUD bundle's picture of that name ("error.png", "100"), or nullptr.
std::shared_ptr<UIImage> bundleIcon(const std::string& name)
{
    if (name.empty())
        return nullptr;
    return UIImage::imageNamed("HUD.bundle/" + name);
}

// Chooses the look in order: the bundle picture, then the drawn glyph, then text alone. For
// example, showError() without "error.png" in the bundle shows the Error glyph, while
// showLoadMessage() with an unknown icon name passes None and shows only the text.
void toast(const std::optional<std::string>& text, const std::optional<std::string>& icon, HUDGlyph glyph,
    const std::shared_ptr<UIView>& view, double seconds)
{
    auto host = hostOf(view);
    if (!host)
        return;
    auto hud = HUDView::showHUDAddedTo(host, true);
    auto picture = icon ? bundleIcon(*icon) : nullptr;
    if (picture) {
        hud->setMode(HUDMode::CustomView);
        hud->setCustomImage(picture);
    } else if (glyph != HUDGlyph::None) {
        hud->setMode(HUDMode::CustomView);
        hud->setGlyph(glyph);
    } else {
        hud->setMode(HUDMode::Text);
    }
    hud->setLabelText(text);
    // Without this each toast would leave a hidden HUD behind in its host view.
    hud->removeFromSuperViewOnHide = true;
    hud->hide(true, seconds);
}

} // namespace

std::shared_ptr<HUDView> RZHUDToast::showMessage(const std::optional<std::string>& message, const std::shared_ptr<UIView>& toView)
{
    auto host = hostOf(toView);
    if (!host)
        return nullptr;
    auto hud = HUDView::showHUDAddedTo(host, true);
    hud->setMode(HUDMode::Indeterminate);
    hud->setLabelText(message);
    hud->removeFromSuperViewOnHide = true;
    hud->dimBackground = false;
    return hud;
}

std::shared_ptr<HUDView> RZHUDToast::showMessage(const std::optional<std::string>& message) { return showMessage(message, nullptr); }

void RZHUDToast::hideHUD()
{
    // Looks the window up again, so it acts on the window that is last now, which need not be the
    // one last when the HUD was shown.
    if (auto window = RZLastWindow::lastWindow())
        HUDView::hideHUDForView(window, true);
}

void RZHUDToast::hideHUDForView(const std::shared_ptr<UIView>& view)
{
    // A null view does nothing here, unlike in showMessage(): a spinner shown without a view is
    // hidden with hideHUD().
    if (view)
        HUDView::hideHUDForView(view, true);
}

void RZHUDToast::showLoadMessage(const std::optional<std::string>& message, const std::optional<std::string>& andIcon, const std::shared_ptr<UIView>& toView)
{
    toast(message, andIcon, HUDGlyph::None, toView, shortToastSeconds);
}

void RZHUDToast::showMessageAndIcon(const std::optional<std::string>& message, const std::optional<std::string>& andIcon, const std::shared_ptr<UIView>& toView)
{
    toast(message, andIcon, HUDGlyph::None, toView, longToastSeconds);
}

void RZHUDToast::showError(const std::optional<std::string>& error, const std::shared_ptr<UIView>& toView)
{
    toast(error, std::string("error.png"), HUDGlyph::Error, toView, shortToastSeconds);
}

void RZHUDToast::showError(const std::optional<std::string>& error) { showError(error, nullptr); }

void RZHUDToast::showSuccess(const std::optional<std::string>& success)
{
    toast(success, std::string("success.png"), HUDGlyph::Success, nullptr, shortToastSeconds);
}

void RZHUDToast::showSuccess(const std::optional<std::string>& success, const std::shared_ptr<UIView>& toView)
{
    toast(success, std::string("success.png"), HUDGlyph::Success, toView, shortToastSeconds);
}
