#pragma once
// One-call visual effects any view runs on itself. Layer effects add a Core Animation animation to
// the view's own layer under a fixed key (an effect with the same key replaces a running one); the
// view-animation effects chain block animations and change the view's real alpha, hidden state and
// frame. Main thread only. Names used below: cx, cy the view's centre at the call; w, h its size;
// W, H its superview's size (0 without one).
#include <functional>
#include <memory>
#include <vector>

class UIView;
class CAAnimationDelegate;

namespace UIViewAnimation {

// --- the effects screens run -------------------------------------------------------------------
// Raises each item from below its superview, 0.05 s apart; sets each item's layer opacity to 0 for
// the delegate to restore when the item's animation starts ("RiseAnimationID" carries its index).
void riseAnimationWithItems(UIView& view, const std::vector<std::shared_ptr<UIView>>& items,
    const std::shared_ptr<CAAnimationDelegate>& andDelegate);
// Pops the view in (0.5 -> 1.2 -> 0.7 -> 1.1 -> 1.0 over 0.6 s), anchor point moved to the centre.
void elasticitySamalltoBig(UIView& view);
// Opacity pulse 1 -> 0.3 -> 1 every 2 s without end (key "fadeinAnimation").
void leftRightShake(UIView& view);
// Fades in, bobs six times, fades out and removes the view from its superview (6.1 s).
void brounce(UIView& view);
// alpha 0 -> 1 over 2 s.
void fadein(UIView& view);

// --- the rest of the table -------------------------------------------------------------------------
void starFlashWithItems(UIView& view, const std::vector<std::shared_ptr<UIView>>& items);
void revolveAnimation(UIView& view);
void shakeAnimationDuration(UIView& view, int64_t duration, double repeatCount, bool autoreverses);
void flyIntoLeftAnimation(UIView& view);
void flyIntoRightAnimation(UIView& view);
void flyIntoTopAnimation(UIView& view);
void flyIntoBottomAnimation(UIView& view);
void emrgeLeftAnimation(UIView& view);
void emrgeRightAnimation(UIView& view);
void emrgeTopAnimation(UIView& view);
void emrgeBottomAnimation(UIView& view);
void scaleSmalltoBigAnimation(UIView& view);
void scaleSmallEightToBigAnimation(UIView& view);
void fadeinAnimation(UIView& view);
void circleRoundAnimation(UIView& view);
void roundfromfarandnearAnimation(UIView& view);
void curveupAnimation(UIView& view);
void shrinkAnimation(UIView& view);
void falldownandshakeAnimation(UIView& view);
void flashAnimation(UIView& view);
void shakeAnimation(UIView& view);
void wobbleAnimation(UIView& view);
void tadaAnimation(UIView& view);
void bounceinAnimation(UIView& view);
void bounceindownAnimation(UIView& view);
void bounceinupAnimation(UIView& view);
void bounceinleftAnimation(UIView& view);
void bounceinrightAnimation(UIView& view);
void swingAnimation(UIView& view);
void rubberbandAnimation(UIView& view);
void breath(UIView& view);
void breathFiveTimesWithCompletion(UIView& view, std::function<void(bool finished)> completion);
void breathFiveTimesBitch(UIView& view);
void fadeOutWithDelegate(UIView& view, const std::shared_ptr<CAAnimationDelegate>& delegate);
void fadeOutAndBigWithDelegate(UIView& view, const std::shared_ptr<CAAnimationDelegate>& delegate);

} // namespace UIViewAnimation
