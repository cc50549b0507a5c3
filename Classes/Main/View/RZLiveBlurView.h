#pragma once
// A view that shows a blurred, tinted copy of what lies behind it in its window. The picture is
// taken from the window's layer tree (this view and what it holds left out), cropped to the view's
// place and blurred on the main thread; with continuous updating on it is taken again on every frame
// in which what lies behind has changed (this view's own subtree, which is left out, may change
// freely), otherwise when the view enters a window and on updateBlur.
#include <UIKit/UIView.h>

#include <memory>
#include <vector>

class CADisplayLink;
class UIColor;
class UIImage;
class UIImageView;

class RZLiveBlurView : public UIView {
public:
    static std::shared_ptr<RZLiveBlurView> initWithFrame(CGRect frame);
    ~RZLiveBlurView() override;

    // The colour laid over the blur (at half its alpha, so black darkens and never blacks out).
    std::shared_ptr<UIColor> tintColor;
    double blurRadius = 20;
    bool isDynamic() const { return m_dynamic; }
    void setDynamic(bool dynamic);

    // Takes the picture behind the view again now.
    void updateBlur();
    // The last blurred picture (nullptr before the first one or outside a window).
    std::shared_ptr<UIImage> blurredImage() const;

    void layoutSubviews() override;
    void didMoveToWindow() override;

protected:
    explicit RZLiveBlurView(CGRect frame);
    void buildBlur();

private:
    // What the last picture was taken of: the window, the place and the look asked for, and the
    // generations of everything in the window outside this view. Empty when it cannot be told
    // (something there animates or waits to be drawn), so the next frame takes it again.
    std::vector<uint64_t> backdropKey() const;
    void updateBlurIfBackdropChanged();

    std::shared_ptr<UIImageView> m_backdrop;
    std::shared_ptr<CADisplayLink> m_link;
    bool m_dynamic = false;
    bool m_updating = false;
    std::vector<uint64_t> m_backdropKey;
};
