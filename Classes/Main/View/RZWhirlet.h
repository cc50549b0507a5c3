#pragma once
// The app's spinner: a coloured ring ("color_c") turning once every 0.8 s in front of a fixed
// backdrop ("color_o"). Visible only between startAnimating and stopAnimating.
#include <UIKit/UIView.h>

#include <memory>

class UIImageView;

class RZWhirlet : public UIView {
public:
    static std::shared_ptr<RZWhirlet> initWithFrame(CGRect frame);

    void startAnimating();
    void stopAnimating();
    // A keyframe turn of the whole spinner about the vertical axis.
    void rotate360WithDuration(double duration, double repeatCount);

    void layoutSubviews() override;

    // From now on the pull-to-refresh controls show a 25 × 25 spinner of this kind while they
    // refresh (the app sets this once at launch).
    static void useForRefreshControls();

    std::shared_ptr<UIImageView> imageView;
    std::shared_ptr<UIImageView> backImageView;

protected:
    explicit RZWhirlet(CGRect frame);
};
