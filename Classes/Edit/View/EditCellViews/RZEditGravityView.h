#pragma once
// The motion panorama element (category 100): a picture shown at the element's full height in a
// strip that turning the phone pans between the picture's two edges, driven by the gyroscope. A tap
// goes to the canvas.
//
// The shown width W' = H / h x w stays through every layout pass; the offsets run from
// -trunc((W' - W) / 2) to +trunc((W' - W) / 2) (0 to 0 when the picture is not wider), and each
// gyroscope update of at least 0.1 rad/s moves the strip by -rate x motionRate, clamped, in a 0.5 s
// ease-out animation from the state shown. The updates hold the element weakly and run only while
// it is in a window: leaving the page stops them, coming back starts them again. A picture that does
// not load starts nothing.
#include <Edit/View/EditCellViews/RZEditBasicView.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class CMMotionManager;
class UIGestureRecognizer;
class UIImage;
class UIImageView;
class UIScrollView;

class RZEditGravityView : public RZEditBasicView {
public:
    static std::shared_ptr<RZEditGravityView> initWithFrame(CGRect frame = CGRectZero);
    ~RZEditGravityView() override;

    std::optional<std::string> contount;
    std::shared_ptr<UIScrollView> scrollView;
    std::shared_ptr<UIImageView> imageView;
    std::weak_ptr<UIImageView> showImgView;
    std::shared_ptr<CMMotionManager> motionManager;
    double motionRate = 0;
    int64_t minimumXOffset = 0;
    int64_t maximumXOffset = 0;

    // The picture's address: an address with a scheme is downloaded (and becomes the media's Uri);
    // anything else is a local file, read only inside the app's home.
    void setContount(const std::optional<std::string>& t);
    // Lays a picture out and starts the gyroscope (nothing for a missing or empty picture).
    void initImage(const std::shared_ptr<UIImage>& p);
    void startMonitoring();
    void stopMonitoring();
    void tapImageView(UIGestureRecognizer& tap);
    // The width the picture is shown at (0 before one is laid out).
    double shownWidth() const { return m_shownWidth; }

    void layoutSubviews() override;
    void didMoveToWindow() override;

protected:
    explicit RZEditGravityView(CGRect frame);
    void setUpSubViews();

private:
    void placePicture();
    CGSize m_pictureSize {};
    double m_shownWidth = 0;
    bool m_laidOut = false;
};
