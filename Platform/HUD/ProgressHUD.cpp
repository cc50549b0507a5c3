/*
 * Drives a single app-wide HUD through static calls. Each show call goes through ensure(), which
 * reuses the HUD on screen or puts a new one on the container the host's provider returns, and
 * then sets its mode and text. The state is shared and has no lock, so calls must all come from
 * one thread. Until a provider is set and returns a view, the show calls do nothing.
 */
#include <HUD/ProgressHUD.h>

namespace {

struct State {
    std::function<std::shared_ptr<UIView>()> provider;
    // Weak, because the container owns the HUD as its subview; once removed and released, it
    // simply stops being found here.
    std::weak_ptr<HUDView> hud;
};

State& state()
{
    static State s;
    return s;
}

// The HUD on the container, made when none shows.
std::shared_ptr<HUDView> ensure()
{
    auto hud = state().hud.lock();
    // A HUD that is fading out, or was taken off its container, isn't reused; a fresh one is made
    // instead.
    if (hud && hud->isShowing() && hud->superview())
        return hud;
    // Asked each time a HUD is made, so a new one lands on the container current at that moment.
    std::shared_ptr<UIView> container = state().provider ? state().provider() : nullptr;
    if (!container)
        return nullptr;
    hud = HUDView::initWithView(container);
    container->addSubview(hud);
    hud->show(true);
    state().hud = hud;
    return hud;
}

} // namespace

void ProgressHUD::setContainerProvider(std::function<std::shared_ptr<UIView>()> provider) { state().provider = std::move(provider); }

void ProgressHUD::showProgress(float p, const std::optional<std::string>& st)
{
    if (auto hud = ensure()) {
        hud->setMode(HUDMode::Determinate);
        hud->setProgress(p);
        hud->setLabelText(st);
    }
}

void ProgressHUD::showWithStatus(const std::optional<std::string>& st)
{
    if (auto hud = ensure()) {
        hud->setMode(HUDMode::Indeterminate);
        hud->setLabelText(st);
    }
}

static void showGlyph(HUDGlyph glyph, const std::string& st)
{
    if (auto hud = ensure()) {
        hud->setMode(HUDMode::CustomView);
        // A custom image takes precedence over the glyph when drawn, so it must be cleared.
        hud->setCustomImage(nullptr);
        hud->setGlyph(glyph);
        hud->setLabelText(st);
        // The fade starts after 1.5 seconds, and with the default fade of 0.3 the HUD is gone
        // after about 1.8.
        hud->hide(true, ProgressHUD::errorSeconds);
    }
}

void ProgressHUD::showErrorWithStatus(const std::string& st) { showGlyph(HUDGlyph::Error, st); }

void ProgressHUD::showSuccessWithStatus(const std::string& st) { showGlyph(HUDGlyph::Success, st); }

void ProgressHUD::dismiss()
{
    if (auto hud = state().hud.lock())
        hud->hide(true);
}

bool ProgressHUD::isVisible()
{
    auto hud = state().hud.lock();
    return hud && hud->isShowing() && hud->superview();
}

std::optional<std::string> ProgressHUD::status()
{
    auto hud = state().hud.lock();
    return isVisible() ? hud->labelText() : std::nullopt;
}

float ProgressHUD::progress()
{
    auto hud = state().hud.lock();
    return isVisible() ? hud->progress() : 0;
}

HUDMode ProgressHUD::mode()
{
    auto hud = state().hud.lock();
    // Unlike progress() and status(), this still answers for a HUD that is fading out.
    return hud ? hud->mode() : HUDMode::Indeterminate;
}

std::shared_ptr<HUDView> ProgressHUD::view() { return isVisible() ? state().hud.lock() : nullptr; }
