#pragma once
// The tip picture "videoTips" under the video address box: a tap zooms it to 288 x 288 points in
// the middle of the screen (running `block` first, which closes the keyboard), the next tap puts it
// back at its resting place. Taps during the 0.3 s animation are not taken.
#include <UIKit/UIImageView.h>

#include <functional>
#include <memory>

class RZVideoTipImageView : public UIImageView {
public:
    static std::shared_ptr<RZVideoTipImageView> init();

    std::function<void()> block;
    void setBlock(std::function<void()> b) { block = std::move(b); }
    // YES while zoomed in; flips when an animation completes.
    bool isSelected = false;
    // The left edge of the resting frame, in the owner's view (its width less 47.3).
    double restingX() const;

    void click();

    static constexpr double kScaleX = 7.72117962466488;  // 2880 / 373
    static constexpr double kScaleY = 7.977839335180055; // 2880 / 361

protected:
    RZVideoTipImageView();
};
