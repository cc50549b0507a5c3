#pragma once
// The frame that lets the user move, pinch, rotate, resize and delete a styled text: it draws the
// selection border around its content, keeps a resize-and-rotate handle and a delete handle on the
// border's corners (in its superview, so they stay upright), flashes a red highlight on request and
// reports every gesture to its delegate. It knows nothing of media: the owner reads its geometry.
#include <UIKit/UIAlertView.h>
#include <UIKit/UIGestureRecognizer.h>
#include <UIKit/UIView.h>

#include <memory>

class UIButton;
class UIImageView;
class UIPanGestureRecognizer;
class UIPinchGestureRecognizer;
class UITapGestureRecognizer;
class UILongPressGestureRecognizer;
class MVStickerView;

// The frame's one red: (254, 36, 84).
std::shared_ptr<UIColor> MVStickerRed(double alpha = 1);

class MVStickerViewDelegate {
public:
    virtual ~MVStickerViewDelegate() = default;
    virtual void stickerViewDidBeginEditing(MVStickerView&) {}
    virtual void stickerViewEditing(MVStickerView&) {}
    virtual void stickerViewDidEndEditing(MVStickerView&) {}
    virtual void stickerViewDidCancelEditing(MVStickerView&) {}
    virtual void stickerViewDidClose(MVStickerView&) {}
    virtual void stickerViewTap(MVStickerView&) {}
    virtual void stickerViewDelete(MVStickerView&) {}
    virtual void stickerViewLong(MVStickerView&) {}
};

// The solid red border around the content while the handles show.
class MVGripViewBorderView : public UIView {
public:
    static std::shared_ptr<MVGripViewBorderView> initWithFrame(CGRect frame = CGRectZero);
    double borderWidth = 2;
    void setBorderWidth(double w) { borderWidth = w; setNeedsDisplay(); }
    void drawRect(CGRect rect) override;

protected:
    explicit MVGripViewBorderView(CGRect frame);
};

// The translucent red highlight with a dashed outline flashed over the content.
class RZTextColorView : public UIView {
public:
    static std::shared_ptr<RZTextColorView> initWithFrame(CGRect frame = CGRectZero);
    void drawRect(CGRect rect) override;

protected:
    explicit RZTextColorView(CGRect frame) : UIView(frame) {}
};

// The 2-point red rectangle around a tapped picture element.
class RZBorderViewNew : public UIView {
public:
    static std::shared_ptr<RZBorderViewNew> initWithFrame(CGRect frame = CGRectZero);
    void drawRect(CGRect rect) override;

protected:
    explicit RZBorderViewNew(CGRect frame);
};

// The full-page guide laid over a page while a text is edited.
class RZTextAssistView : public UIView {
public:
    static std::shared_ptr<RZTextAssistView> initWithFrame(CGRect frame = CGRectZero);
    std::shared_ptr<UIImageView> imageView;
    void setShowLine(bool show);
    void layoutSubviews() override;

protected:
    explicit RZTextAssistView(CGRect frame) : UIView(frame) {}
    void setUp();
};

class MVStickerView : public UIView, public UIGestureRecognizerDelegate, public UIAlertViewDelegate {
public:
    static std::shared_ptr<MVStickerView> initWithFrame(CGRect frame);

    std::shared_ptr<MVGripViewBorderView> borderView;
    CGRect initialBounds = CGRectZero;
    double initialDistance = 0;
    float deltaAngle = 0;
    std::weak_ptr<MVStickerViewDelegate> delegate;

    const std::shared_ptr<UIView>& mvContentView() const { return m_mvContentView; }
    void setMvContentView(const std::shared_ptr<UIView>& content);
    void setContentViewRect(CGRect rect);
    double realAngle() const { return m_realAngle; }
    const std::shared_ptr<UIButton>& resizingControl() const { return m_resizingControl; }
    const std::shared_ptr<UIButton>& deleteControl() const { return m_deleteControl; }
    const std::shared_ptr<RZTextColorView>& colorView() const { return m_colorView; }

    void setFrame(CGRect frame) override;
    void setTransform(CGAffineTransform t) override;
    void layoutSubviews() override;
    void resizeControlFrame();
    void showEditingHandles();
    void hideEditingHandles();
    void setShowTipColor(bool show);
    void deleteBtnClick();
    void clickedButtonAtIndex(UIAlertView& alert, long buttonIndex) override;

    // Recognizer actions.
    void resizeTranslate(UIGestureRecognizer& recognizer);
    void pinchView(UIGestureRecognizer& recognizer);
    void handlePan(UIGestureRecognizer& recognizer);
    void handleTap(UIGestureRecognizer& recognizer);
    void handleLong(UIGestureRecognizer& recognizer);
    // One step of the resize-and-rotate handle, the finger in the superview's coordinates. A step
    // that has no finite scale (a gesture begun on the centre, a side of 0) changes nothing.
    void resizeStep(UIGestureRecognizerState state, CGPoint finger);
    // One pinch step by `scale`; the shorter side does not go below 10 points.
    void pinchStep(double scale);

    void touchesBegan(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesEnded(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer&, UIGestureRecognizer&) override { return true; }

protected:
    explicit MVStickerView(CGRect frame) : UIView(frame) {}
    void setupDefaultAttributes();
    void addRecognizers();
    void refitBorder();
    template<class F>
    void tell(F f)
    {
        if (auto d = delegate.lock())
            f(*d);
    }

private:
    std::shared_ptr<UIView> m_mvContentView;
    double m_realAngle = 0;
    std::shared_ptr<UIButton> m_resizingControl;
    std::shared_ptr<UIButton> m_deleteControl;
    std::shared_ptr<RZTextColorView> m_colorView;
    // The resize step in progress is usable (its start gave a finite scale).
    bool m_resizeUsable = false;
};
