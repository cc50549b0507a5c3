#pragma once
// The small HUD: a dark rounded box in the middle of the view it covers, holding a spinner, an icon
// or nothing, with a label and an optional detail text under it. It covers its view to keep touches
// off what is below, but never dims it. Shown and hidden with a short fade; hidden HUDs leave their
// view (removeFromSuperViewOnHide). Timed hides run on the host's clock.
#include <UIKit/UIView.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIImage;

// A picture the HUD draws itself when no custom image is given.
enum class HUDGlyph { None, Success, Error };

enum class HUDMode {
    Indeterminate, // the spinner
    Determinate,   // a pie of `progress`
    CustomView,    // `customImage`, or `glyph` when there is none
    Text,          // the label alone
};

class HUDView : public UIView {
public:
    // A HUD covering `view` (not yet added).
    static std::shared_ptr<HUDView> initWithView(const std::shared_ptr<UIView>& view);
    // A new HUD added to `view` and shown.
    static std::shared_ptr<HUDView> showHUDAddedTo(const std::shared_ptr<UIView>& view, bool animated);
    // Hides the topmost HUD of `view`; false when it has none.
    static bool hideHUDForView(const std::shared_ptr<UIView>& view, bool animated);
    // Hides every HUD of `view`; how many.
    static size_t hideAllHUDsForView(const std::shared_ptr<UIView>& view, bool animated);
    // The topmost HUD of `view` that is not on its way out, or nullptr.
    static std::shared_ptr<HUDView> HUDForView(const std::shared_ptr<UIView>& view);
    static std::vector<std::shared_ptr<HUDView>> allHUDsForView(const std::shared_ptr<UIView>& view);

    HUDMode mode() const { return m_mode; }
    void setMode(HUDMode m);
    const std::optional<std::string>& labelText() const { return m_labelText; }
    void setLabelText(std::optional<std::string> text);
    const std::optional<std::string>& detailsLabelText() const { return m_detailsText; }
    void setDetailsLabelText(std::optional<std::string> text);
    const std::shared_ptr<UIImage>& customImage() const { return m_customImage; }
    void setCustomImage(std::shared_ptr<UIImage> image);
    HUDGlyph glyph() const { return m_glyph; }
    void setGlyph(HUDGlyph g);
    float progress() const { return m_progress; }
    void setProgress(float p);
    bool dimBackground = false;
    bool removeFromSuperViewOnHide = true;
    // Seconds of the fade in and out.
    double fadeDuration = 0.3;
    // Runs once the HUD is hidden.
    std::function<void()> completionBlock;

    void show(bool animated);
    void hide(bool animated);
    // Hides after `delay` seconds of the clock.
    void hide(bool animated, double afterDelay);
    // Shown and not hidden or hiding.
    bool isShowing() const { return m_showing; }
    // The box in the HUD's coordinates.
    CGRect boxFrame() const;

    void drawRect(CGRect rect) override;
    void layoutSubviews() override;

protected:
    explicit HUDView(CGRect frame);

private:
    void finishHide(uint64_t generation);
    CGSize boxSize() const;
    CGSize indicatorSize() const;
    HUDMode m_mode = HUDMode::Indeterminate;
    std::optional<std::string> m_labelText;
    std::optional<std::string> m_detailsText;
    std::shared_ptr<UIImage> m_customImage;
    HUDGlyph m_glyph = HUDGlyph::None;
    float m_progress = 0;
    bool m_showing = false;
    uint64_t m_generation = 0; // a show after a hide cancels that hide's pending end
};
