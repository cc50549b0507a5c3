#pragma once
// Layers: the tree the renderer draws. A layer has a model (what its setters set, which takes
// effect at once) and a presentation (the model with the running animations applied at the
// current media time), which is what is drawn. Main thread only.
#include <CoreGraphics/CGColor.h>
#include <CoreGraphics/CGGeometry.h>
#include <CoreGraphics/CGImage.h>
#include <CoreGraphics/CGPath.h>
#include <Foundation/NSObject.h>
#include <Foundation/RunLoop.h>
#include <QuartzCore/CAAnimation.h>
#include <QuartzCore/CATransform3D.h>

#include <memory>
#include <string>
#include <vector>

class CALayer;
class CGContext;

extern const std::string kCAGravityCenter;
extern const std::string kCAGravityTop;
extern const std::string kCAGravityBottom;
extern const std::string kCAGravityLeft;
extern const std::string kCAGravityRight;
extern const std::string kCAGravityTopLeft;
extern const std::string kCAGravityTopRight;
extern const std::string kCAGravityBottomLeft;
extern const std::string kCAGravityBottomRight;
extern const std::string kCAGravityResize;
extern const std::string kCAGravityResizeAspect;
extern const std::string kCAGravityResizeAspectFill;

// What a layer asks of its delegate (a view is its layer's delegate). Held weakly.
class CALayerDelegate {
public:
    virtual ~CALayerDelegate() = default;
    // Makes the layer's contents itself; true when it did (the layer then draws no bitmap).
    virtual bool displayLayer(CALayer& layer) { return false; }
    // Draws the layer's content; the context is flipped (origin top left) in the layer's bounds.
    virtual void drawLayer(CALayer& layer, const std::shared_ptr<CGContext>& context) {}
    // Lays out the sublayers (called by layoutIfNeeded when the layer needs layout).
    virtual void layoutSublayersOfLayer(CALayer& layer) {}
    // The animation for a change of `key` about to be made, or nullptr (no action). The layer fills
    // the from-value and adds it under the key.
    virtual std::shared_ptr<CAAnimation> actionForLayer(CALayer& layer, const std::string& key) { return nullptr; }
};

class CALayer : public NSObject, public CAAnimatedProperties {
public:
    static std::shared_ptr<CALayer> layer();
    ~CALayer() override;

    // --- geometry ---
    CGRect bounds() const { return m_p.bounds; }
    void setBounds(CGRect b);
    CGPoint position() const { return m_p.position; }
    void setPosition(CGPoint p);
    CGFloat zPosition() const { return m_p.zPosition; }
    void setZPosition(CGFloat z);
    // In unit coordinates of the bounds; the point that sits at `position` and that the transform
    // turns about.
    CGPoint anchorPoint() const { return m_p.anchorPoint; }
    void setAnchorPoint(CGPoint a);
    const CATransform3D& transform() const { return m_p.transform; }
    void setTransform(const CATransform3D& t);
    CGAffineTransform affineTransform() const { return CATransform3DGetAffineTransform(m_p.transform); }
    void setAffineTransform(CGAffineTransform t) { setTransform(CATransform3DMakeAffineTransform(t)); }
    // The box of the transformed bounds in the superlayer's coordinates. Setting it with a non-
    // identity transform keeps the transform and centres the layer in the rectangle.
    CGRect frame() const;
    void setFrame(CGRect f);

    // --- look ---
    bool isHidden() const { return m_p.hidden; }
    void setHidden(bool h);
    float opacity() const { return float(m_p.opacity); }
    void setOpacity(float o);
    bool masksToBounds() const { return m_p.masksToBounds; }
    void setMasksToBounds(bool m);
    CGFloat cornerRadius() const { return m_p.cornerRadius; }
    void setCornerRadius(CGFloat r);
    CGFloat borderWidth() const { return m_p.borderWidth; }
    void setBorderWidth(CGFloat w);
    CGColorRef borderColor() const { return m_p.borderColor; }
    void setBorderColor(CGColorRef c);
    CGColorRef backgroundColor() const { return m_p.backgroundColor; }
    void setBackgroundColor(CGColorRef c);
    CGColorRef shadowColor() const { return m_p.shadowColor; }
    void setShadowColor(CGColorRef c);
    float shadowOpacity() const { return float(m_p.shadowOpacity); }
    void setShadowOpacity(float o);
    CGSize shadowOffset() const { return m_p.shadowOffset; }
    void setShadowOffset(CGSize s);
    CGFloat shadowRadius() const { return m_p.shadowRadius; }
    void setShadowRadius(CGFloat r);
    const CGPathRef& shadowPath() const { return m_p.shadowPath; }
    void setShadowPath(CGPathRef p);
    // Back faces are drawn (mirrored) unless this is off.
    bool isDoubleSided() const { return m_p.doubleSided; }
    void setDoubleSided(bool d)
    {
        m_p.doubleSided = d;
        contentChanged();
    }
    // Kept for callers; the renderer draws the same picture either way.
    bool shouldRasterize() const { return m_shouldRasterize; }
    void setShouldRasterize(bool r) { m_shouldRasterize = r; }
    CGFloat rasterizationScale() const { return m_rasterizationScale; }
    void setRasterizationScale(CGFloat s) { m_rasterizationScale = s; }
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool o) { m_opaque = o; }

    // --- content ---
    const CGImageRef& contents() const { return m_p.contents; }
    void setContents(CGImageRef image);
    // The part of the contents shown, in unit coordinates of the image.
    CGRect contentsRect() const { return m_p.contentsRect; }
    void setContentsRect(CGRect r);
    const std::string& contentsGravity() const { return m_contentsGravity; }
    void setContentsGravity(const std::string& g);
    // Pixels per point of the contents (and of what display() draws).
    CGFloat contentsScale() const { return m_contentsScale; }
    void setContentsScale(CGFloat s);
    // Asks for display() before the next drawing.
    void setNeedsDisplay();
    bool needsDisplay() const { return m_needsDisplay; }
    bool needsDisplayOnBoundsChange() const { return m_needsDisplayOnBoundsChange; }
    void setNeedsDisplayOnBoundsChange(bool b) { m_needsDisplayOnBoundsChange = b; }
    void displayIfNeeded();
    // Makes the contents: a bitmap of the bounds drawn by drawInContext:.
    virtual void display();
    // Draws the layer's own content; the default asks the delegate.
    virtual void drawInContext(const std::shared_ptr<CGContext>& context);
    // Whether this layer has content of its own to display (a delegate that draws, or a subclass).
    bool drawsContent() const { return m_drawsContent; }
    void setDrawsContent(bool d) { m_drawsContent = d; }

    // --- tree ---
    std::shared_ptr<CALayer> superlayer() const { return m_superlayer.lock(); }
    const std::vector<std::shared_ptr<CALayer>>& sublayers() const { return m_sublayers; }
    void addSublayer(const std::shared_ptr<CALayer>& layer);
    // An index past the end appends.
    void insertSublayerAtIndex(const std::shared_ptr<CALayer>& layer, size_t index);
    // A sibling that is not a sublayer of this layer appends (below: inserts at 0).
    void insertSublayerBelow(const std::shared_ptr<CALayer>& layer, const std::shared_ptr<CALayer>& sibling);
    void insertSublayerAbove(const std::shared_ptr<CALayer>& layer, const std::shared_ptr<CALayer>& sibling);
    void replaceSublayer(const std::shared_ptr<CALayer>& old, const std::shared_ptr<CALayer>& replacement);
    void removeFromSuperlayer();
    // A layer whose alpha (its contents and sublayers) masks this layer's drawing; it is in this
    // layer's coordinates and belongs to no superlayer.
    const std::shared_ptr<CALayer>& mask() const { return m_mask; }
    void setMask(std::shared_ptr<CALayer> mask);
    const std::string& name() const { return m_name; }
    void setName(const std::string& n) { m_name = n; }

    std::weak_ptr<CALayerDelegate> delegate() const { return m_delegate; }
    void setDelegate(const std::weak_ptr<CALayerDelegate>& d) { m_delegate = d; }

    // --- layout ---
    void setNeedsLayout();
    bool needsLayout() const { return m_needsLayout; }
    // Lays out this layer (and, below it, every layer that needs it), top down.
    void layoutIfNeeded();
    virtual void layoutSublayers();

    // --- coordinates ---
    // Layer (bounds) coordinates to the superlayer's: a plane-to-plane map (3-D transforms are
    // flattened into the parent's plane, as drawn).
    CATransform3D transformToSuperlayer() const;
    // nullptr for `layer` means the root of this layer's tree.
    CGPoint convertPointToLayer(CGPoint p, const std::shared_ptr<const CALayer>& layer) const;
    CGPoint convertPointFromLayer(CGPoint p, const std::shared_ptr<const CALayer>& layer) const;
    CGRect convertRectToLayer(CGRect r, const std::shared_ptr<const CALayer>& layer) const;
    CGRect convertRectFromLayer(CGRect r, const std::shared_ptr<const CALayer>& layer) const;
    bool containsPoint(CGPoint p) const;
    // The deepest visible layer containing p (in the superlayer's coordinates), or nullptr.
    std::shared_ptr<CALayer> hitTest(CGPoint p);

    // --- animations ---
    // Copies the animation and adds it; one running under the same key is replaced (its stop
    // callback reports not finished). An empty key never replaces.
    void addAnimation(const std::shared_ptr<CAAnimation>& anim, const std::string& key);
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    // The animation (the copy) under key, or nullptr.
    std::shared_ptr<CAAnimation> animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    bool hasAnimations() const { return !m_animations.empty(); }
    // Whether a picture of the tree taken now stays current while its content generation stays:
    // nothing in it that shows animates, waits to be drawn or waits to be laid out. A hidden subtree
    // shows nothing (showing it moves its holder's generation); a layer without area is never
    // drawn, so its wish to be drawn does not count.
    bool isSettled() const;
    // A copy of the layer's properties (no sublayers) with the animations applied at the current
    // media time.
    std::shared_ptr<CALayer> presentationLayer() const;
    // The layer a presentation copy was made from (itself for a model layer).
    std::shared_ptr<const CALayer> modelLayer() const;
    // The running transition and its progress, for the renderer.
    std::shared_ptr<CATransition> activeTransition(double time, double* progress) const;
    // What this layer last looked like when drawn as the root of a picture (the transitions blend
    // from it): the picture and its pixels per point.
    void setLastRendering(CGImageRef image, CGFloat scale) { m_lastRendering = std::move(image); m_lastRenderingScale = scale; }
    const CGImageRef& lastRendering() const { return m_lastRendering; }
    CGFloat lastRenderingScale() const { return m_lastRenderingScale; }

    // Draws the layer and its sublayers into the context at the context's current user space (its
    // origin is the layer's bounds origin), with the presentation values.
    void renderInContext(const std::shared_ptr<CGContext>& context);

    // Changes whenever anything the layer's picture in its own plane depends on changes: its own
    // look, its sublayers (theirs too) and where they sit in it, its mask; not where the layer itself
    // sits. A renderer keys the pictures it keeps of a layer by it.
    uint64_t contentGeneration() const { return m_contentGeneration; }
    // Changes with the layer's own look and with which sublayers it holds and where they sit, not
    // with what happens inside them: with the sublayers' content generations it tells whether a
    // picture of the tree that leaves one subtree out is still current.
    uint64_t ownGeneration() const { return m_ownGeneration; }
    // The layer's own look changed (subclasses call it from their setters): its generation and its
    // ancestors' move on.
    void contentChanged();
    // Where the renderer keeps its picture of this layer; owned and read by the renderer only.
    std::shared_ptr<void>& rendererCache() const { return m_rendererCache; }
    // Where the renderer keeps what it worked out of the layer's contents picture (its drawn,
    // scaled and rounded copy; where it holds ink); owned and read by the renderer only.
    std::shared_ptr<void>& contentsRendererCache() const { return m_contentsRendererCache; }

    // Key-value access to the animatable properties ("position", "position.x", "bounds.size.width",
    // "transform.rotation.z", "transform.scale", "opacity", "backgroundColor", ...).
    CAValue valueForKeyPath(const std::string& keyPath) const override;
    // Sets without any action (animations never start from here).
    void setValueForKeyPath(const std::string& keyPath, const CAValue& value) override;

protected:
    CALayer();
    // Copies this layer's properties into a new, unattached layer of the same class.
    virtual std::shared_ptr<CALayer> makeCopy() const;
    void copyPropertiesTo(CALayer& other) const;
    // Subclass properties for key paths; return false when the key is not theirs.
    virtual bool subclassValue(const std::string& key, CAValue& out) const { return false; }
    virtual bool subclassSetValue(const std::string& key, const CAValue& v) { return false; }
    // Before a model change of an animatable property: asks the delegate for an action and
    // returns it with its from-value filled in.
    std::shared_ptr<CAAnimation> actionFor(const std::string& key);
    void runAction(const std::shared_ptr<CAAnimation>& action, const std::string& key);

private:
    struct Properties {
        CGRect bounds;
        CGPoint position;
        CGFloat zPosition = 0;
        CGPoint anchorPoint { 0.5, 0.5 };
        CATransform3D transform;
        bool hidden = false;
        double opacity = 1;
        bool masksToBounds = false;
        CGFloat cornerRadius = 0;
        CGFloat borderWidth = 0;
        CGColorRef borderColor;
        CGColorRef backgroundColor;
        CGColorRef shadowColor;
        double shadowOpacity = 0;
        CGSize shadowOffset { 0, -3 };
        CGFloat shadowRadius = 3;
        CGPathRef shadowPath;
        bool doubleSided = true;
        CGImageRef contents;
        CGRect contentsRect { { 0, 0 }, { 1, 1 } };
    };
    struct Running {
        std::string key;
        std::shared_ptr<CAAnimation> animation;
        RunLoop::TimerID startTimer = 0;
        RunLoop::TimerID endTimer = 0;
    };
    void detach(Running& r, bool finished);
    void animationEnded(const std::shared_ptr<CAAnimation>& anim);
    void insertAt(const std::shared_ptr<CALayer>& layer, size_t index);
    // The layer moved within its superlayer (or its mask owner): the one holding it changed.
    void placementChanged();
    void noteChange(const std::string& key);

    Properties m_p;
    uint64_t m_contentGeneration = 0;
    uint64_t m_ownGeneration = 0;
    mutable std::shared_ptr<void> m_rendererCache;
    mutable std::shared_ptr<void> m_contentsRendererCache;
    std::string m_contentsGravity;
    CGFloat m_contentsScale = 1;
    bool m_needsDisplay = false;
    bool m_needsDisplayOnBoundsChange = false;
    bool m_drawsContent = false;
    bool m_needsLayout = false;
    bool m_shouldRasterize = false;
    CGFloat m_rasterizationScale = 1;
    bool m_opaque = false;
    std::string m_name;
    std::weak_ptr<CALayer> m_superlayer;
    std::weak_ptr<CALayer> m_maskOwner;
    std::vector<std::shared_ptr<CALayer>> m_sublayers;
    std::shared_ptr<CALayer> m_mask;
    std::weak_ptr<CALayerDelegate> m_delegate;
    std::vector<Running> m_animations;
    std::weak_ptr<const CALayer> m_model; // set on presentation copies
    CGImageRef m_lastRendering;
    CGFloat m_lastRenderingScale = 1;
};
