#pragma once
// The picture adjuster laid over a picture element: a clipping view whose `showImgView` shows the
// whole picture at its own size, centred. Its pinch zooms and its rotation turns the picture; a long
// press (0.15 s) and, while in-place editing allows it, a pan are handed to the editor, which drags
// the picture. When a gesture ends the adjuster writes the framing into the element's media and
// reports the media through the element's delegate. Every gesture also goes to its own delegate,
// the element (or the multi-picture element around it).
#include <Main/Controller/PicaAssetsPickerControllerDelegate.h>
#include <UIKit/UIGestureRecognizer.h>
#include <UIKit/UIImageView.h>

#include <memory>
#include <string>
#include <vector>

class RZChangeImageView;
class RZEditImageView;
class UIImage;
class UIViewController;
class UILongPressGestureRecognizer;
class UIPanGestureRecognizer;
class UIPinchGestureRecognizer;
class UIRotationGestureRecognizer;
class UITapGestureRecognizer;

class RZChangeImageViewDelegate {
public:
    using Surface = std::shared_ptr<RZChangeImageView>;
    using Gesture = std::shared_ptr<UIGestureRecognizer>;
    virtual ~RZChangeImageViewDelegate() = default;
    virtual void changeImageViewDelegateLong(const Surface&, const Gesture& andLongGesture) {}
    virtual void changeImageViewDelegatePinch(const Surface&, const Gesture& andPinchGesture) {}
    virtual void changeImageViewDelegateRotation(const Surface&, const Gesture& andLongGesture) {}
    virtual void changeImageViewDelegateTap(const Surface&, const Gesture& andTapGesture) {}
    virtual void changeImageViewDelegatePan(const Surface&, const Gesture& andTapGesture) {}
    virtual void changImageEnd() {}
};

class RZChangeImageView : public UIImageView, public UIGestureRecognizerDelegate, public PicaAssetsPickerControllerDelegate {
public:
    static std::shared_ptr<RZChangeImageView> initWithFrame(CGRect frame = CGRectZero);

    double pinch = 1;
    double as = 0;
    bool isChanged = false;
    bool panReturn = false;
    std::shared_ptr<UIImageView> showImgView;
    // The unfiltered picture the editor's filter strip works from.
    std::shared_ptr<UIImage> changeImage;
    std::weak_ptr<RZChangeImageViewDelegate> delegate;

    std::shared_ptr<UILongPressGestureRecognizer> longGestureRecognizer() const { return m_long; }
    std::shared_ptr<UIPanGestureRecognizer> changeViewPanGesture() const { return m_pan; }
    std::shared_ptr<UITapGestureRecognizer> tapGestureRecognizer() const { return m_tap; }
    std::shared_ptr<UIPinchGestureRecognizer> pinchGestureRecognizer() const { return m_pinch; }
    std::shared_ptr<UIRotationGestureRecognizer> rotationGestureRecognizer() const { return m_rotation; }

    // Gesture actions.
    void pinchView(UIPinchGestureRecognizer& g);
    void longPressView(UILongPressGestureRecognizer& g);
    void tapView(UITapGestureRecognizer& g);
    void rotationView(UIRotationGestureRecognizer& g);
    void panView(UIPanGestureRecognizer& g);

    // The photo picker's answer (change photo): only the first path is used. The new picture starts
    // afresh: the zoom and the turn the gestures accumulate go back to 1 and 0, so the next gesture
    // does not store the old picture's framing in the media.
    void PicaAssetsPickerControllerDidFinishWithImagePaths(const std::vector<std::string>& andImagePaths);
    // The same from the picker itself, which is then dismissed.
    void PicaAssetsPickerControllerDidFinish(const std::shared_ptr<UIViewController>& picker, const std::vector<std::string>& andImagePaths);

    // Puts a picture into a picture view at its own size, keeping the view's centre.
    static void showPicture(UIImageView& view, const std::shared_ptr<UIImage>& picture);

    // Recogniser rules: a pan only while panReturn; everything recognises together.
    bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer&, UIGestureRecognizer&) override { return true; }

protected:
    explicit RZChangeImageView(CGRect frame);
    void setUp();

private:
    std::shared_ptr<RZEditImageView> element() const;
    void show();
    void load();
    void handOver();
    void seedRotation();
    void seedZoom();
    void report();

    std::shared_ptr<UIPinchGestureRecognizer> m_pinch;
    std::shared_ptr<UILongPressGestureRecognizer> m_long;
    std::shared_ptr<UITapGestureRecognizer> m_tap;
    std::shared_ptr<UIRotationGestureRecognizer> m_rotation;
    std::shared_ptr<UIPanGestureRecognizer> m_pan;
};
