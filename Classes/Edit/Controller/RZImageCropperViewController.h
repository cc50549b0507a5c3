#pragma once
// The crop screen: a picked picture behind a fixed crop rectangle that its caller chooses. The user
// zooms (pinch) and moves (pan) the picture anywhere on the screen; when a gesture ends the picture
// settles between its fit size and `limitRatio` times it and against the rectangle's edges. "确定"
// hands the part under the rectangle to the delegate, "取消" tells it nothing was chosen; the screen
// never closes itself. A picture over 640 x 1136 pixels is first redrawn to fit inside that size on
// the screen's own operation queue, under "处理中...".
//
// Normal mode tints the strips of the rectangle above and below the visible-area guide (the central
// 416/504 of its height) and shows the tips picture above the guide; thumbnail mode shows only the
// rectangle's outline.
#include <Edit/Controller/RZImageCropperDelegate.h>
#include <UIKit/UIViewController.h>

#include <cstdint>
#include <memory>

class NSOperationQueue;
class RZImageCropRealView;
class UIButton;
class UIImage;
class UIImageView;
class UIPanGestureRecognizer;
class UIPinchGestureRecognizer;
class UIView;

class RZImageCropperViewController : public UIViewController {
public:
    // A new screen: no delegate, normal mode, no picture, an empty crop rectangle.
    static std::shared_ptr<RZImageCropperViewController> imageCropper();

    // Width-to-height ratio of the 320 x 504 page: a picture at least this wide may fit by height.
    static constexpr double kPageRatio = 40.0 / 63.0;
    // The visible-area guide's share of the crop rectangle's height (416 of 504).
    static constexpr double kGuideShare = 416.0 / 504.0;
    // Pictures over this many pixels (640 x 1136) are redrawn before use.
    static constexpr double kLargePicture = 640.0 * 1136.0;

    bool isThumbImage = false;
    std::weak_ptr<RZImageCropperDelegate> delegate;
    std::shared_ptr<UIImage> originalImage;
    double limitRatio = 0;
    std::shared_ptr<UIImageView> showImgView;
    std::shared_ptr<UIView> overlayView;
    std::shared_ptr<RZImageCropRealView> ratioView;
    std::shared_ptr<RZImageCropRealView> realView;
    std::shared_ptr<UIImageView> tipsImageView;
    std::weak_ptr<UIView> botomView;
    CGSize originalImageSize = CGSizeZero;
    CGRect cropFrame = CGRectZero;
    CGRect oldFrame = CGRectZero;
    CGRect largeFrame = CGRectZero;
    CGRect latestFrame = CGRectZero;

    void setIsThumbImage(bool thumb) { isThumbImage = thumb; }
    void setDelegate(const std::shared_ptr<RZImageCropperDelegate>& d) { delegate = d; }
    // Stores the picture by the downscale rule; originalImageSize is set at once, the redraw of a
    // large picture arrives later.
    void setOriginalImage(const std::shared_ptr<UIImage>& image);
    // Stores the rectangle and, once the view exists, lays the screen out for it.
    void setCropFrame(CGRect frame);

    // The bottom bar's buttons (spelled as the screen's interface has them).
    void canceel(const std::shared_ptr<UIButton>& sender);
    void confirrm(const std::shared_ptr<UIButton>& sender);
    // The part of the picture under the crop rectangle; nullptr when it misses the picture.
    std::shared_ptr<UIImage> getSubImage();
    // The settling rules, applied to a candidate frame of the picture.
    CGRect handleScaleOverflow(CGRect newFrame) const;
    CGRect handleBorderOverflow(CGRect newFrame) const;
    // The dimming with its hole at the crop rectangle (and, in normal mode, the outline's own mask).
    void overlayClipping();

    void pinchView(UIPinchGestureRecognizer& pinch);
    void panView(UIPanGestureRecognizer& pan);

    // --- the rules, as values ---
    // The size a picture is used at: unchanged up to 640 x 1136 pixels, else scaled by the smaller
    // of 640 / w and 1136 / h so it fits inside.
    static CGSize downscaledSize(CGSize picture);
    // The picture's first on-screen rectangle in the crop rectangle.
    static CGRect fitFrame(CGSize picture, CGRect crop);
    // The visible-area guide: the central band of the crop rectangle, full width.
    static CGRect guideFrame(CGRect crop);
    // Between the fit size and the largest size, about the candidate's centre.
    static CGRect scaleLimit(CGRect candidate, CGSize smallest, CGSize largest);
    // Against the crop rectangle's edges; `current` is the picture's frame on the screen now.
    static CGRect borderRule(CGRect candidate, CGRect crop, CGRect current);
    // How far the picture follows a finger: 1 at the crop centre, 0 at the factor's distance.
    static CGPoint panFactors(CGRect picture, CGRect crop);
    // The cut in picture points for the picture's settled frame.
    static CGRect cutRect(CGRect latest, CGSize pictureSize, CGRect crop);

    // True while a large picture is being redrawn.
    bool isRedrawing() const { return m_redraws > 0; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool prefersStatusBarHidden() override { return true; }

    ~RZImageCropperViewController() override;

protected:
    RZImageCropperViewController() = default;

private:
    void initView();
    void initControlBtn();
    void addGestureRecognizers();
    void fit();
    void placeGuide();
    void settle(CGRect target);

    std::shared_ptr<NSOperationQueue> m_queue;
    // Counts pictures handed in, so a redraw that finishes after a newer picture is dropped.
    uint64_t m_generation = 0;
    int m_redraws = 0;
    std::shared_ptr<UIPinchGestureRecognizer> m_pinch;
    std::shared_ptr<UIPanGestureRecognizer> m_pan;
};
