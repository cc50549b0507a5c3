#pragma once
// Views: a tree of rectangles backed by layers. A view is its layer's delegate: its frame, bounds,
// centre, transform, alpha, hidden state and background colour are the layer's, its drawRect: fills
// the layer's contents, and inside an animation block its changes become layer animations.
//
// Subclasses override the hooks below (layoutSubviews, drawRect, sizeThatFits, hitTest,
// pointInside, the touches, the move notifications). Make views through create() or, in a
// subclass, makeObject<T>(frame) followed by the subclass's own setup; a constructor must not add
// subviews (the view is not yet owned by a shared_ptr there).
#include <CoreGraphics/CGContext.h>
#include <CoreGraphics/CGGeometry.h>
#include <QuartzCore/CALayer.h>
#include <UIKit/UIKitDefines.h>
#include <UIKit/UIResponder.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIColor;
class UIImage;
class UIWindow;
class UIGestureRecognizer;

class UIView : public UIResponder, public CALayerDelegate {
public:
    // initWithFrame:
    static std::shared_ptr<UIView> create(CGRect frame = CGRectZero);
    ~UIView() override;

    const std::shared_ptr<CALayer>& layer() const;

    // --- geometry (points, in the superview's coordinates unless said) ---
    CGRect frame() const { return layer()->frame(); }
    virtual void setFrame(CGRect frame);
    CGRect bounds() const { return layer()->bounds(); }
    virtual void setBounds(CGRect bounds);
    CGPoint center() const { return layer()->position(); }
    virtual void setCenter(CGPoint center);
    CGAffineTransform transform() const { return layer()->affineTransform(); }
    virtual void setTransform(CGAffineTransform t);
    CGFloat contentScaleFactor() const { return layer()->contentsScale(); }
    void setContentScaleFactor(CGFloat s) { layer()->setContentsScale(s); }

    // --- look ---
    CGFloat alpha() const { return layer()->opacity(); }
    virtual void setAlpha(CGFloat a);
    bool isHidden() const { return layer()->isHidden(); }
    virtual void setHidden(bool h);
    std::shared_ptr<UIColor> backgroundColor() const { return m_backgroundColor; }
    virtual void setBackgroundColor(const std::shared_ptr<UIColor>& color);
    bool clipsToBounds() const { return layer()->masksToBounds(); }
    void setClipsToBounds(bool c) { layer()->setMasksToBounds(c); }
    bool isOpaque() const { return layer()->isOpaque(); }
    void setOpaque(bool o) { layer()->setOpaque(o); }
    UIViewContentMode contentMode() const { return m_contentMode; }
    virtual void setContentMode(UIViewContentMode mode);
    std::shared_ptr<UIColor> tintColor() const;
    void setTintColor(const std::shared_ptr<UIColor>& c) { m_tintColor = c; }

    // --- events ---
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    virtual void setUserInteractionEnabled(bool e) { m_userInteractionEnabled = e; }
    bool isMultipleTouchEnabled() const { return m_multipleTouchEnabled; }
    void setMultipleTouchEnabled(bool e) { m_multipleTouchEnabled = e; }
    bool isExclusiveTouch() const { return m_exclusiveTouch; }
    void setExclusiveTouch(bool e) { m_exclusiveTouch = e; }
    // The deepest descendant (or this view) that takes a touch at `point` (this view's coordinates):
    // hidden views, views with alpha below 0.01, views with interaction off and views inside an
    // animation without AllowUserInteraction are skipped, and so is everything outside pointInside.
    virtual std::shared_ptr<UIView> hitTest(CGPoint point, const std::shared_ptr<UIEvent>& event);
    virtual bool pointInside(CGPoint point, const std::shared_ptr<UIEvent>& event);
    std::shared_ptr<UIResponder> nextResponder() const override;
    // The controller whose view this is: it becomes the next responder (set by view controllers).
    void setViewControllerResponder(const std::weak_ptr<UIResponder>& controller) { m_controller = controller; }
    std::shared_ptr<UIResponder> viewControllerResponder() const { return m_controller.lock(); }
    // Resigns the first responder if it is this view or inside it. Returns whether it did (or no
    // responder was inside).
    bool endEditing(bool force);

    // --- gesture recognisers ---
    const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const { return m_gestureRecognizers; }
    void addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    // Asked before a recogniser attached to this view begins; false makes it fail.
    virtual bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) { return true; }
    // Asked of the touched view (and the views between it and the recogniser's view) for each
    // recogniser of an ancestor; false keeps that recogniser from the touch. Controls answer false
    // for an ancestor's single taps and swipes, so their own actions win.
    virtual bool allowsGestureRecognizerOfAncestor(UIGestureRecognizer& recognizer) { return true; }

    // --- tree ---
    std::shared_ptr<UIView> superview() const { return m_superview.lock(); }
    const std::vector<std::shared_ptr<UIView>>& subviews() const { return m_subviews; }
    virtual std::shared_ptr<UIWindow> window() const;
    void addSubview(const std::shared_ptr<UIView>& view);
    // An index past the end appends.
    void insertSubviewAtIndex(const std::shared_ptr<UIView>& view, long index);
    // A sibling that is not a subview appends (below: at the back).
    void insertSubviewBelowSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling);
    void insertSubviewAboveSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling);
    void exchangeSubviewAtIndex(long index1, long withSubviewAtIndex);
    void bringSubviewToFront(const std::shared_ptr<UIView>& view);
    void sendSubviewToBack(const std::shared_ptr<UIView>& view);
    void removeFromSuperview();
    bool isDescendantOfView(const std::shared_ptr<const UIView>& view) const;
    // This view or the first descendant (depth first, in subview order) with the tag.
    std::shared_ptr<UIView> viewWithTag(long tag);
    long tag() const { return m_tag; }
    void setTag(long t) { m_tag = t; }

    // Tree notifications (the default bodies do nothing).
    virtual void willMoveToSuperview(const std::shared_ptr<UIView>& newSuperview) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(const std::shared_ptr<UIWindow>& newWindow) {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(const std::shared_ptr<UIView>& subview) {}
    virtual void willRemoveSubview(const std::shared_ptr<UIView>& subview) {}

    // --- layout ---
    UIViewAutoresizing autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(UIViewAutoresizing m) { m_autoresizingMask = m; }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool a) { m_autoresizesSubviews = a; }
    // Runs after a change of the bounds size (and from layoutIfNeeded); the default does nothing.
    virtual void layoutSubviews() {}
    // Marks the view for layout in the pass at the end of this run-loop turn.
    void setNeedsLayout();
    // Lays out now whatever is pending in this view's tree.
    void layoutIfNeeded();
    // Called with the old size when the bounds size changed (and autoresizesSubviews is on); the
    // default applies each subview's autoresizing mask.
    virtual void resizeSubviewsWithOldSize(CGSize oldSize);
    // The size that fits: the default is the current bounds size.
    virtual CGSize sizeThatFits(CGSize size);
    // Resizes to sizeThatFits: of the current size, keeping the origin.
    void sizeToFit();

    // --- drawing ---
    // Draws the view's content into UIGraphicsGetCurrentContext() (flipped, in bounds coordinates).
    // Views that draw override it (and do not call this default).
    virtual void drawRect(CGRect rect);
    void setNeedsDisplay();
    void setNeedsDisplayInRect(CGRect rect) { setNeedsDisplay(); }

    // --- coordinates; a nullptr view means the window ---
    CGPoint convertPointToView(CGPoint point, const std::shared_ptr<const UIView>& view) const;
    CGPoint convertPointFromView(CGPoint point, const std::shared_ptr<const UIView>& view) const;
    CGRect convertRectToView(CGRect rect, const std::shared_ptr<const UIView>& view) const;
    CGRect convertRectFromView(CGRect rect, const std::shared_ptr<const UIView>& view) const;

    // --- copies ---
    // A view that shows a picture of this view as it is now.
    std::shared_ptr<UIView> snapshotViewAfterScreenUpdates(bool afterUpdates);
    // Draws the view's tree into the current UIGraphics context, scaled into `rect`.
    bool drawViewHierarchyInRect(CGRect rect, bool afterScreenUpdates);

    // --- accessibility and the test driver ---
    const std::optional<std::string>& accessibilityLabel() const { return m_accessibilityLabel; }
    void setAccessibilityLabel(std::optional<std::string> l) { m_accessibilityLabel = std::move(l); }
    // The text this view shows, for finding it by text (labels, buttons and text views answer).
    virtual std::optional<std::string> accessibilityText() const { return std::nullopt; }

    // --- block animations (main thread) ---
    static void animateWithDuration(double duration, std::function<void()> animations);
    static void animateWithDuration(double duration, std::function<void()> animations, std::function<void(bool finished)> completion);
    static void animateWithDuration(double duration, double delay, UIViewAnimationOptions options, std::function<void()> animations,
        std::function<void(bool finished)> completion);
    // Spring: damping ratio 1 settles without overshoot; the velocity is in whole distances per second.
    static void animateWithDuration(double duration, double delay, double usingSpringWithDamping, double initialSpringVelocity,
        UIViewAnimationOptions options, std::function<void()> animations, std::function<void(bool finished)> completion);
    // Cross-dissolve and the like: the view's changes blend from its previous picture.
    static void transitionWithView(const std::shared_ptr<UIView>& view, double duration, UIViewAnimationOptions options,
        std::function<void()> animations, std::function<void(bool finished)> completion);
    static void performWithoutAnimation(const std::function<void()>& actions);
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();

    // Animation sections (beginAnimations:context: ... commitAnimations). The section's duration
    // defaults to 0.2 s. The did-stop selector runs on the delegate (held weakly) when every
    // animation of the section has stopped.
    static void beginAnimations(const std::string& animationID = {}, std::shared_ptr<void> context = nullptr);
    static void commitAnimations();
    static void setAnimationDuration(double duration);
    static void setAnimationDelay(double delay);
    static void setAnimationCurve(UIViewAnimationCurve curve);
    static void setAnimationRepeatCount(float count);
    static void setAnimationRepeatAutoreverses(bool autoreverses);
    static void setAnimationBeginsFromCurrentState(bool fromCurrent);
    static void setAnimationDelegate(const std::shared_ptr<NSObject>& delegate);
    // The selector as a member of the delegate's class: no arguments, or (animationID, finished).
    template<class T>
    static void setAnimationDidStopSelector(void (T::*selector)())
    {
        setAnimationDidStopCallback([selector](NSObject& d, const std::string&, bool) {
            if (auto t = dynamic_cast<T*>(&d))
                (t->*selector)();
        });
    }
    template<class T>
    static void setAnimationDidStopSelector(void (T::*selector)(const std::string& animationID, bool finished))
    {
        setAnimationDidStopCallback([selector](NSObject& d, const std::string& id, bool finished) {
            if (auto t = dynamic_cast<T*>(&d))
                (t->*selector)(id, finished);
        });
    }
    static void setAnimationDidStopCallback(std::function<void(NSObject& delegate, const std::string& animationID, bool finished)> callback);
    template<class T>
    static void setAnimationWillStartSelector(void (T::*selector)())
    {
        setAnimationWillStartCallback([selector](NSObject& d, const std::string&) {
            if (auto t = dynamic_cast<T*>(&d))
                (t->*selector)();
        });
    }
    static void setAnimationWillStartCallback(std::function<void(NSObject& delegate, const std::string& animationID)> callback);

    // --- CALayerDelegate ---
    std::shared_ptr<CAAnimation> actionForLayer(CALayer& layer, const std::string& key) override;
    void layoutSublayersOfLayer(CALayer& layer) override;
    bool displayLayer(CALayer& layer) override;

protected:
    explicit UIView(CGRect frame = CGRectZero);
    // A view backed by a layer of another class (a shape layer, ...).
    UIView(CGRect frame, std::shared_ptr<CALayer> layer);

private:
    void ensureLayerLinked() const;
    void setWindowForTree(const std::shared_ptr<UIWindow>& oldWindow, const std::shared_ptr<UIWindow>& newWindow);
    void insertSubviewAt(const std::shared_ptr<UIView>& view, size_t index);
    void sizeChanged(CGSize oldSize);
    bool blockedByAnimation() const;
    friend class UIWindow;

    std::shared_ptr<CALayer> m_layer;
    mutable bool m_layerLinked = false;
    std::weak_ptr<UIView> m_superview;
    std::vector<std::shared_ptr<UIView>> m_subviews;
    std::weak_ptr<UIResponder> m_controller;
    std::vector<std::shared_ptr<UIGestureRecognizer>> m_gestureRecognizers;
    std::shared_ptr<UIColor> m_backgroundColor;
    std::shared_ptr<UIColor> m_tintColor;
    UIViewContentMode m_contentMode = UIViewContentModeScaleToFill;
    UIViewAutoresizing m_autoresizingMask = UIViewAutoresizingNone;
    bool m_autoresizesSubviews = true;
    bool m_userInteractionEnabled = true;
    bool m_multipleTouchEnabled = false;
    bool m_exclusiveTouch = false;
    long m_tag = 0;
    std::optional<std::string> m_accessibilityLabel;
    // drawRect: probing: the default body ran, so the view draws nothing of its own.
    bool m_defaultDrawRectRan = false;
    bool m_contentsFromDrawRect = false;
    // True when nothing was drawn in `context` (every byte of its pixels zero).
    static bool isBlank(const std::shared_ptr<CGContext>& context);
};
