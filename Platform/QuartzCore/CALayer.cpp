/*
 * Keeps a tree of layers with their geometry, contents, layout asks and running animations.
 * Setters write the model values in m_p, stamp new generations up the tree and may start an
 * animation supplied by the delegate. Layout asks are queued, marked on the layers above, and
 * served by one run-loop callback that starts from the root of each tree concerned. Animations
 * leave m_p alone: presentationLayer() applies them to a fresh copy through the key-path
 * accessors. The queue, the marks and the generation counter are shared by all layers without
 * locking, so calls belong on the main thread.
 */
#include <QuartzCore/CALayer.h>

#include <CoreGraphics/CGContext.h>
#include <QuartzCore/CARenderer.h>
#include <QuartzCore/CATransaction.h>
#include <QuartzCore/PlaneMap.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

const std::string kCAGravityCenter = "center";
const std::string kCAGravityTop = "top";
const std::string kCAGravityBottom = "bottom";
const std::string kCAGravityLeft = "left";
const std::string kCAGravityRight = "right";
const std::string kCAGravityTopLeft = "topLeft";
const std::string kCAGravityTopRight = "topRight";
const std::string kCAGravityBottomLeft = "bottomLeft";
const std::string kCAGravityBottomRight = "bottomRight";
const std::string kCAGravityResize = "resize";
const std::string kCAGravityResizeAspect = "resizeAspect";
const std::string kCAGravityResizeAspectFill = "resizeAspectFill";

namespace {

// Layers that asked for layout since the last pass; one pass per run-loop turn lays them out.
std::vector<std::weak_ptr<CALayer>>& pendingLayout()
{
    static std::vector<std::weak_ptr<CALayer>> p;
    return p;
}
RunLoop::TimerID g_layoutTimer = 0;

// Layers with a layer below them that asked for layout and has not been laid out since. A pass
// enters only these and the layers that asked, so it walks the paths to what asked instead of the
// whole tree. Ordered by owner: an entry of a layer that is gone never stands for a later one at
// the same address. Main thread, like the rest of layout.
using LayerMarks = std::set<std::weak_ptr<CALayer>, std::owner_less<>>;
LayerMarks& askedBelow()
{
    static LayerMarks marks;
    return marks;
}
// Size of the mark set after its last sweep, at least 64. The next sweep waits for more than twice
// that: the first comes at 129 entries, and if 100 survive, the next comes at 201.
size_t g_marksSwept = 64;

// Marks `layer` and the layers above it, up to one already marked (whose own are then marked).
void markUpFrom(std::shared_ptr<CALayer> layer)
{
    auto& marks = askedBelow();
    for (; layer; layer = layer->superlayer())
        if (!marks.insert(layer).second)
            break;
    // Entries of layers that went away before a pass reached them.
    if (marks.size() > 2 * g_marksSwept) {
        std::erase_if(marks, [](const std::weak_ptr<CALayer>& w) { return w.expired(); });
        g_marksSwept = std::max<size_t>(64, marks.size());
    }
}

std::shared_ptr<CALayer> rootOf(std::shared_ptr<CALayer> l)
{
    while (auto s = l->superlayer())
        l = s;
    return l;
}

CARGBA rgba(const CGColorRef& c)
{
    if (!c)
        return {};
    return { c->red(), c->green(), c->blue(), c->alpha() };
}

CAValue colorValue(const CGColorRef& c) { return c ? CAValue(rgba(c)) : CAValue(); }

CGColorRef colorFrom(const CAValue& v)
{
    if (!v.isColor())
        return nullptr;
    CARGBA c = v.colorValue();
    return CGColorCreateGenericRGB(c.r, c.g, c.b, c.a);
}

// Parts of a transform as its sub-key paths name them.
struct TransformParts {
    double t[3] { 0, 0, 0 };
    double s[3] { 1, 1, 1 };
    double r[3] { 0, 0, 0 }; // about x, y, z
};

// Splits a matrix laid out for row vectors: the translation sits in the fourth row, each scale is
// the length of one of the first three rows, and the angles come from those rows once normalised.
// For a scale of 2 turned 90 degrees about z, the first row is (0, 2, 0): its length is 2, and
// atan2(1, 0) gives the 90 degrees.
TransformParts partsOf(const CATransform3D& m)
{
    TransformParts p;
    p.t[0] = m.m41, p.t[1] = m.m42, p.t[2] = m.m43;
    double rows[3][3] = { { m.m11, m.m12, m.m13 }, { m.m21, m.m22, m.m23 }, { m.m31, m.m32, m.m33 } };
    for (int i = 0; i < 3; ++i) {
        p.s[i] = std::sqrt(rows[i][0] * rows[i][0] + rows[i][1] * rows[i][1] + rows[i][2] * rows[i][2]);
        if (p.s[i] != 0)
            for (int j = 0; j < 3; ++j)
                rows[i][j] /= p.s[i];
    }
    // transformFrom() turns about x, then y, then z, which leaves -sin(y) in this element. The
    // clamp keeps a rounding excess such as 1.0000000002 from making asin return NaN.
    p.r[1] = std::asin(std::clamp(-rows[0][2], -1.0, 1.0));
    p.r[0] = std::atan2(rows[1][2], rows[2][2]);
    p.r[2] = std::atan2(rows[0][1], rows[0][0]);
    return p;
}

// Rebuilds the matrix in the order partsOf() assumes: scale, x, y, z, then translation. The two
// must stay in step, or setting one sub-key would disturb the others.
CATransform3D transformFrom(const TransformParts& p, const CATransform3D& original)
{
    CATransform3D m = CATransform3DMakeScale(p.s[0], p.s[1], p.s[2]);
    if (p.r[0] != 0)
        m = CATransform3DConcat(m, CATransform3DMakeRotation(p.r[0], 1, 0, 0));
    if (p.r[1] != 0)
        m = CATransform3DConcat(m, CATransform3DMakeRotation(p.r[1], 0, 1, 0));
    if (p.r[2] != 0)
        m = CATransform3DConcat(m, CATransform3DMakeRotation(p.r[2], 0, 0, 1));
    m.m41 = p.t[0], m.m42 = p.t[1], m.m43 = p.t[2];
    m.m14 = original.m14, m.m24 = original.m24, m.m34 = original.m34, m.m44 = original.m44;
    return m;
}




using PlaneMap::H3;

// Points through a map; a point sent to infinity keeps its unprojected place.
CGPoint apply(const H3& h, CGPoint p)
{
    double x = p.x * h.m[0][0] + p.y * h.m[1][0] + h.m[2][0];
    double y = p.x * h.m[0][1] + p.y * h.m[1][1] + h.m[2][1];
    double w = p.x * h.m[0][2] + p.y * h.m[1][2] + h.m[2][2];
    if (w == 0)
        return { x, y };
    return { x / w, y / w };
}

// Composes the flattened maps from `l` upwards, the child's applied first. Without `stop` the
// root's own placement is included, so the result is in the space that holds the root.
CATransform3D toRoot(const CALayer* l, const CALayer* stop = nullptr)
{
    CATransform3D m = CATransform3DIdentity;
    while (l && l != stop) {
        m = CATransform3DConcat(m, l->transformToSuperlayer());
        auto s = l->superlayer();
        l = s.get();
    }
    return m;
}

} // namespace

void flushPendingLayerLayout()
{
    // Taken out of the queue first, so asks made during the pass land in the fresh list and not in
    // the one being walked.
    auto pending = std::move(pendingLayout());
    pendingLayout().clear();
    // One pass per tree: a pass from the root lays out every layer of it that asked, so a tree
    // whose twenty cells each asked is walked once, not twenty times. A layer that asks during the
    // pass is queued again and laid out by the next one.
    std::vector<std::shared_ptr<CALayer>> roots;
    for (auto& w : pending)
        if (auto l = w.lock()) {
            auto root = rootOf(l);
            if (std::find(roots.begin(), roots.end(), root) == roots.end())
                roots.push_back(std::move(root));
        }
    for (auto& root : roots)
        root->layoutIfNeeded();
}

CALayer::CALayer() = default;

// Animations still held are reported as not finished. The posted block holds the animation, not
// the layer, which no longer exists when the block runs.
CALayer::~CALayer()
{
    for (auto& r : m_animations) {
        RunLoop::main().cancel(r.startTimer);
        RunLoop::main().cancel(r.endTimer);
        auto anim = r.animation;
        RunLoop::main().post([anim] { anim->notifyStop(false); });
    }
}

std::shared_ptr<CALayer> CALayer::layer() { return makeObject<CALayer>(); }

// ---------- actions ----------

std::shared_ptr<CAAnimation> CALayer::actionFor(const std::string& key)
{
    if (CATransaction::disableActions())
        return nullptr;
    auto d = m_delegate.lock();
    if (!d)
        return nullptr;
    return d->actionForLayer(*this, key);
}

void CALayer::runAction(const std::shared_ptr<CAAnimation>& action, const std::string& key)
{
    if (action)
        addAnimation(action, key);
}

// Shared setter body. An equal value returns from the setter itself, so code placed after the
// macro would be skipped. The delegate is asked for its action while the old value is still in
// place, and the animation is added once the new one is stored. VALUE is evaluated twice, so it
// must have no side effects.
#define FOLIO_SET(KEY, FIELD, VALUE)           \
    do {                                       \
        if (m_p.FIELD == (VALUE))              \
            return;                            \
        auto action__ = actionFor(KEY);        \
        m_p.FIELD = (VALUE);                   \
        noteChange(KEY);                       \
        runAction(action__, KEY);              \
    } while (0)

// Only a new size asks for layout, and for redrawing when m_needsDisplayOnBoundsChange is set;
// moving the origin alone, as scrolling does, merely marks the picture as changed.
void CALayer::setBounds(CGRect b)
{
    if (m_p.bounds == b)
        return;
    bool resized = m_p.bounds.size != b.size;
    auto action = actionFor("bounds");
    m_p.bounds = b;
    contentChanged();
    runAction(action, "bounds");
    if (resized) {
        setNeedsLayout();
        if (m_needsDisplayOnBoundsChange)
            setNeedsDisplay();
    }
}

void CALayer::setPosition(CGPoint p) { FOLIO_SET("position", position, p); }
void CALayer::setZPosition(CGFloat z) { FOLIO_SET("zPosition", zPosition, z); }
void CALayer::setAnchorPoint(CGPoint a) { FOLIO_SET("anchorPoint", anchorPoint, a); }
void CALayer::setTransform(const CATransform3D& t) { FOLIO_SET("transform", transform, t); }
void CALayer::setHidden(bool h)
{
    if (m_p.hidden == h)
        return;
    m_p.hidden = h;
    contentChanged();
}
void CALayer::setOpacity(float o) { FOLIO_SET("opacity", opacity, double(o)); }
void CALayer::setMasksToBounds(bool m)
{
    if (m_p.masksToBounds == m)
        return;
    m_p.masksToBounds = m;
    contentChanged();
}
void CALayer::setCornerRadius(CGFloat r) { FOLIO_SET("cornerRadius", cornerRadius, r); }
void CALayer::setBorderWidth(CGFloat w) { FOLIO_SET("borderWidth", borderWidth, w); }
void CALayer::setShadowOpacity(float o) { FOLIO_SET("shadowOpacity", shadowOpacity, double(o)); }
void CALayer::setShadowOffset(CGSize s) { FOLIO_SET("shadowOffset", shadowOffset, s); }
void CALayer::setShadowRadius(CGFloat r) { FOLIO_SET("shadowRadius", shadowRadius, r); }
void CALayer::setShadowPath(CGPathRef p)
{
    m_p.shadowPath = std::move(p);
    contentChanged();
}
void CALayer::setContentsRect(CGRect r) { FOLIO_SET("contentsRect", contentsRect, r); }
void CALayer::setContentsGravity(const std::string& g)
{
    m_contentsGravity = g;
    contentChanged();
}
// Zero and negative scales are ignored. A layer that draws its own content must be redrawn, since
// its image was made at the old scale.
void CALayer::setContentsScale(CGFloat s)
{
    if (s <= 0 || s == m_contentsScale)
        return;
    m_contentsScale = s;
    contentChanged();
    if (m_drawsContent)
        setNeedsDisplay();
}

void CALayer::setBorderColor(CGColorRef c)
{
    if (CGColorEqualToColor(m_p.borderColor, c))
        return;
    auto action = actionFor("borderColor");
    m_p.borderColor = std::move(c);
    contentChanged();
    runAction(action, "borderColor");
}

void CALayer::setBackgroundColor(CGColorRef c)
{
    if (CGColorEqualToColor(m_p.backgroundColor, c))
        return;
    auto action = actionFor("backgroundColor");
    m_p.backgroundColor = std::move(c);
    contentChanged();
    runAction(action, "backgroundColor");
}

void CALayer::setShadowColor(CGColorRef c)
{
    m_p.shadowColor = std::move(c);
    contentChanged();
}

void CALayer::setContents(CGImageRef image)
{
    m_p.contents = std::move(image);
    contentChanged();
}

namespace {
// One counter for every layer, so a generation never comes back after the layer changed twice.
uint64_t g_generation = 0;
}

// Stamps this layer and its holders, crossing from a mask to the layer it masks. With the counter
// at 41, the layer gets 42 for both generations, its parent 43 and its grandparent 44 as content
// generation. A change further down raises only the content generation of the layers above it, so
// the two numbers tell a layer's own change from one below.
void CALayer::contentChanged()
{
    m_ownGeneration = g_generation + 1;
    std::shared_ptr<CALayer> hold;
    for (CALayer* l = this; l;) {
        l->m_contentGeneration = ++g_generation;
        auto up = l->m_superlayer.lock();
        if (!up)
            up = l->m_maskOwner.lock();
        hold = std::move(up);
        l = hold.get();
    }
}

// Starts at the holder, so this layer's own generations stay as they were. A layer with neither
// superlayer nor mask owner stamps nothing.
void CALayer::placementChanged()
{
    if (auto up = m_superlayer.lock())
        up->contentChanged();
    else if (auto owner = m_maskOwner.lock())
        owner->contentChanged();
}

void CALayer::noteChange(const std::string& key)
{
    // Moving a layer changes the picture of what holds it, not its own.
    if (key.rfind("position", 0) == 0 || key.rfind("anchorPoint", 0) == 0 || key.rfind("transform", 0) == 0 || key == "zPosition")
        placementChanged();
    else
        contentChanged();
}

// ---------- geometry ----------

CGRect CALayer::frame() const
{
    const CGRect& b = m_p.bounds;
    // Without a transform the frame follows from position, anchor and size: position (100, 50),
    // anchor (0.5, 0.5) and size 40 x 20 give (80, 40, 40, 20). The bounds origin plays no part.
    if (CATransform3DIsIdentity(m_p.transform))
        return CGRectMake(m_p.position.x - m_p.anchorPoint.x * b.size.width, m_p.position.y - m_p.anchorPoint.y * b.size.height,
            b.size.width, b.size.height);
    // Otherwise the frame is the upright box around the four projected corners; a 40 x 20 layer
    // turned by 90 degrees reports 20 x 40.
    CATransform3D m = transformToSuperlayer();
    CGPoint corners[4] = { { b.origin.x, b.origin.y }, { CGRectGetMaxX(b), b.origin.y }, { b.origin.x, CGRectGetMaxY(b) },
        { CGRectGetMaxX(b), CGRectGetMaxY(b) } };
    double minX = std::numeric_limits<double>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
    for (auto c : corners) {
        CGPoint p = CATransform3DProjectPoint(m, c);
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

// Stores no frame: the rectangle is turned into position and bounds size, each through its setter,
// so each can bring its own action. The frame (80, 40, 40, 20) with a centred anchor gives
// position (100, 50).
void CALayer::setFrame(CGRect f)
{
    f = CGRectStandardize(f);
    if (CATransform3DIsIdentity(m_p.transform)) {
        setPosition({ f.origin.x + m_p.anchorPoint.x * f.size.width, f.origin.y + m_p.anchorPoint.y * f.size.height });
        setBounds({ m_p.bounds.origin, f.size });
        return;
    }
    // With a transform the size is the model's own; only the placement follows the rectangle.
    CGRect current = frame();
    // Position is the last translation applied, so adding the difference of the centres moves the
    // box by exactly that much.
    setPosition({ m_p.position.x + CGRectGetMidX(f) - CGRectGetMidX(current), m_p.position.y + CGRectGetMidY(f) - CGRectGetMidY(current) });
}

// Puts the anchor point at the origin, applies the transform there, then moves the anchor to
// `position`; hence rotation and scale pivot on the anchor. With bounds (0, 30, 100, 100), a
// centred anchor, no transform and position (50, 50), the anchor is (50, 80), so local (0, 30)
// lands on (0, 0).
CATransform3D CALayer::transformToSuperlayer() const
{
    const CGRect& b = m_p.bounds;
    CGPoint a { b.origin.x + m_p.anchorPoint.x * b.size.width, b.origin.y + m_p.anchorPoint.y * b.size.height };
    CATransform3D m = CATransform3DMakeTranslation(-a.x, -a.y, 0);
    if (!CATransform3DIsIdentity(m_p.transform))
        m = CATransform3DConcat(m, m_p.transform);
    m = CATransform3DConcat(m, CATransform3DMakeTranslation(m_p.position.x, m_p.position.y, 0));
    return CATransform3DFlatten(m);
}

// Goes through the space that holds the root. A null `layer` means that space; a target whose map
// cannot be inverted, such as one scaled to zero, also gets the point in it.
CGPoint CALayer::convertPointToLayer(CGPoint p, const std::shared_ptr<const CALayer>& layer) const
{
    CGPoint inRoot = apply(PlaneMap::fromTransform(toRoot(this)), p);
    if (!layer)
        return inRoot;
    H3 inv;
    if (!PlaneMap::invert(PlaneMap::fromTransform(toRoot(layer.get())), inv, 1e-15))
        return inRoot;
    return apply(inv, inRoot);
}

CGPoint CALayer::convertPointFromLayer(CGPoint p, const std::shared_ptr<const CALayer>& layer) const
{
    CGPoint inRoot = layer ? apply(PlaneMap::fromTransform(toRoot(layer.get())), p) : p;
    H3 inv;
    if (!PlaneMap::invert(PlaneMap::fromTransform(toRoot(this)), inv, 1e-15))
        return inRoot;
    return apply(inv, inRoot);
}

static CGRect boxOf(const CGPoint (&c)[4])
{
    double minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (auto& p : c) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

// All four corners are mapped because a rotation or perspective can make any of them the
// outermost; the result can therefore cover more than the converted shape.
CGRect CALayer::convertRectToLayer(CGRect r, const std::shared_ptr<const CALayer>& layer) const
{
    r = CGRectStandardize(r);
    CGPoint c[4] = { convertPointToLayer(r.origin, layer), convertPointToLayer({ CGRectGetMaxX(r), r.origin.y }, layer),
        convertPointToLayer({ r.origin.x, CGRectGetMaxY(r) }, layer), convertPointToLayer({ CGRectGetMaxX(r), CGRectGetMaxY(r) }, layer) };
    return boxOf(c);
}

CGRect CALayer::convertRectFromLayer(CGRect r, const std::shared_ptr<const CALayer>& layer) const
{
    r = CGRectStandardize(r);
    CGPoint c[4] = { convertPointFromLayer(r.origin, layer), convertPointFromLayer({ CGRectGetMaxX(r), r.origin.y }, layer),
        convertPointFromLayer({ r.origin.x, CGRectGetMaxY(r) }, layer), convertPointFromLayer({ CGRectGetMaxX(r), CGRectGetMaxY(r) }, layer) };
    return boxOf(c);
}

bool CALayer::containsPoint(CGPoint p) const { return CGRectContainsPoint(m_p.bounds, p); }

std::shared_ptr<CALayer> CALayer::hitTest(CGPoint p)
{
    if (m_p.hidden || m_p.opacity <= 0)
        return nullptr;
    // A layer squashed to a line or point has no inverse and cannot be hit, nor can its sublayers.
    H3 inv;
    if (!PlaneMap::invert(PlaneMap::fromTransform(transformToSuperlayer()), inv, 1e-15))
        return nullptr;
    CGPoint local = apply(inv, p);
    // Without masksToBounds the sublayers are still searched, since they may lie outside these
    // bounds.
    if (m_p.masksToBounds && !containsPoint(local))
        return nullptr;
    // Last sublayer first, so where siblings overlap, the later one in the list wins.
    for (auto it = m_sublayers.rbegin(); it != m_sublayers.rend(); ++it)
        if (auto hit = (*it)->hitTest(local))
            return hit;
    return containsPoint(local) ? self<CALayer>() : nullptr;
}

// ---------- tree ----------

void CALayer::insertAt(const std::shared_ptr<CALayer>& layer, size_t index)
{
    if (!layer || layer.get() == this)
        return;
    // A layer cannot go below itself: the tree would become a cycle.
    for (auto a = superlayer(); a; a = a->superlayer())
        if (a == layer)
            return;
    if (auto old = layer->superlayer()) {
        old->contentChanged();
        auto& subs = old->m_sublayers;
        auto it = std::find(subs.begin(), subs.end(), layer);
        if (it != subs.end()) {
            // Taking the layer out from before the target shifts the target down by one: moving A
            // to index 2 in [A, B, C] becomes index 1 of [B, C] and gives [B, A, C].
            if (old.get() == this && size_t(it - subs.begin()) < index)
                --index;
            subs.erase(it);
        }
    }
    index = std::min(index, m_sublayers.size());
    m_sublayers.insert(m_sublayers.begin() + ptrdiff_t(index), layer);
    layer->m_superlayer = weakSelf<CALayer>();
    contentChanged();
    setNeedsLayout();
    // A layer that asked for layout (or holds one that did) brings that ask into its new tree.
    if (layer->m_needsLayout || askedBelow().count(layer))
        markUpFrom(self<CALayer>());
}

void CALayer::addSublayer(const std::shared_ptr<CALayer>& layer) { insertAt(layer, m_sublayers.size() + 1); }
void CALayer::insertSublayerAtIndex(const std::shared_ptr<CALayer>& layer, size_t index) { insertAt(layer, index); }

void CALayer::insertSublayerBelow(const std::shared_ptr<CALayer>& layer, const std::shared_ptr<CALayer>& sibling)
{
    auto it = std::find(m_sublayers.begin(), m_sublayers.end(), sibling);
    insertAt(layer, it == m_sublayers.end() ? 0 : size_t(it - m_sublayers.begin()));
}

void CALayer::insertSublayerAbove(const std::shared_ptr<CALayer>& layer, const std::shared_ptr<CALayer>& sibling)
{
    auto it = std::find(m_sublayers.begin(), m_sublayers.end(), sibling);
    insertAt(layer, it == m_sublayers.end() ? m_sublayers.size() : size_t(it - m_sublayers.begin()) + 1);
}

void CALayer::replaceSublayer(const std::shared_ptr<CALayer>& old, const std::shared_ptr<CALayer>& replacement)
{
    auto it = std::find(m_sublayers.begin(), m_sublayers.end(), old);
    if (it == m_sublayers.end() || !replacement)
        return;
    // Taken before the removal; the gap `old` leaves is where the replacement goes. When the
    // replacement already stands earlier in the same list, insertAt() corrects the index.
    size_t index = size_t(it - m_sublayers.begin());
    old->removeFromSuperlayer();
    insertAt(replacement, index);
}

void CALayer::removeFromSuperlayer()
{
    // The superlayer's list may hold the last reference, and members are still used after the
    // erase.
    auto keep = shared_from_this();
    if (auto s = superlayer()) {
        auto& subs = s->m_sublayers;
        subs.erase(std::remove(subs.begin(), subs.end(), keep), subs.end());
        s->contentChanged();
        s->setNeedsLayout();
    }
    m_superlayer.reset();
}

// The new mask is taken out of its superlayer because contentChanged() follows a superlayer before
// a mask owner, and the mask's changes would otherwise climb there instead of to this layer.
void CALayer::setMask(std::shared_ptr<CALayer> mask)
{
    if (m_mask)
        m_mask->m_maskOwner.reset();
    m_mask = std::move(mask);
    if (m_mask) {
        m_mask->removeFromSuperlayer();
        m_mask->m_maskOwner = weakSelf<CALayer>();
    }
    contentChanged();
}

// ---------- layout and display ----------

void CALayer::setNeedsLayout()
{
    if (m_needsLayout)
        return;
    m_needsLayout = true;
    markUpFrom(superlayer());
    pendingLayout().push_back(weakSelf<CALayer>());
    // Due at once and not repeated. Later asks share this timer while it is scheduled, so many
    // asks lead to one pass.
    if (!g_layoutTimer || !RunLoop::main().isScheduled(g_layoutTimer))
        g_layoutTimer = RunLoop::main().schedule(0, 0, { NSRunLoopCommonModes }, [] { flushPendingLayerLayout(); });
}

bool CALayer::isSettled() const
{
    // A hidden layer counts as settled whatever its sublayers still await, since none of it shows.
    if (isHidden())
        return true;
    // A display request on an empty layer is not waited for: there is no area to draw.
    const bool wantsDrawing = needsDisplay() && m_p.bounds.size.width > 0 && m_p.bounds.size.height > 0;
    if (hasAnimations() || wantsDrawing || needsLayout())
        return false;
    if (auto m = mask(); m && !m->isSettled())
        return false;
    for (auto& s : sublayers())
        if (!s->isSettled())
            return false;
    return true;
}

// Lays out this layer, then descends only along marked paths. A parent comes before its sublayers,
// as its layout may resize them and make them ask in turn.
void CALayer::layoutIfNeeded()
{
    auto keep = shared_from_this();
    auto& marks = askedBelow();
    auto mark = marks.find(keep);
    // The mark is dropped before any layout runs, so one set again by a layout callback is not
    // lost.
    const bool below = mark != marks.end();
    if (below)
        marks.erase(mark);
    if (m_needsLayout) {
        // Cleared first: an ask made inside layoutSublayers() is then queued anew instead of being
        // swallowed.
        m_needsLayout = false;
        layoutSublayers();
    }
    // Only sublayers that asked or hold one that did; a layout above may have added some, so the
    // marks are read as each sublayer comes. The list is read in place, not copied.
    if (!below && marks.empty())
        return;
    for (size_t i = 0; i < m_sublayers.size();) {
        if (!m_sublayers[i]->m_needsLayout && !marks.count(m_sublayers[i])) {
            ++i;
            continue;
        }
        auto hold = m_sublayers[i];
        hold->layoutIfNeeded();
        // A layout may have changed the list: go on after the layer just laid out, wherever it
        // stands now (at the same place when it left).
        if (i < m_sublayers.size() && m_sublayers[i] == hold) {
            ++i;
            continue;
        }
        // If laying out B in [A, B, C] removes A, B is found at 0 and the walk goes on with C at
        // 1. If B removes itself, `i` stays 1, where C now is.
        auto it = std::find(m_sublayers.begin(), m_sublayers.end(), hold);
        if (it != m_sublayers.end())
            i = size_t(it - m_sublayers.begin()) + 1;
    }
}

void CALayer::layoutSublayers()
{
    if (auto d = m_delegate.lock())
        d->layoutSublayersOfLayer(*this);
}

void CALayer::setNeedsDisplay() { m_needsDisplay = true; }

void CALayer::displayIfNeeded()
{
    if (!m_needsDisplay)
        return;
    // Cleared before drawing, so a request made while drawing stays for the next call.
    m_needsDisplay = false;
    display();
}

// The delegate comes first and can take over the display by returning true. Otherwise
// drawInContext() draws into a bitmap of the bounds size at m_contentsScale, which becomes the
// contents.
void CALayer::display()
{
    if (auto d = m_delegate.lock())
        if (d->displayLayer(*this))
            return;
    CGSize size = m_p.bounds.size;
    if (size.width <= 0 || size.height <= 0) {
        setContents(nullptr);
        return;
    }
    auto ctx = CGContext::createImageContext(size, m_opaque, m_contentsScale);
    if (!ctx) {
        setContents(nullptr);
        return;
    }
    // Lets drawing code use the layer's own coordinates: with a bounds origin of (0, 30), a point
    // drawn at y = 30 lands at y = 0 of the image.
    CGContextTranslateCTM(ctx, -m_p.bounds.origin.x, -m_p.bounds.origin.y);
    drawInContext(ctx);
    setContents(ctx->makeImage());
}

void CALayer::drawInContext(const std::shared_ptr<CGContext>& context)
{
    if (auto d = m_delegate.lock())
        d->drawLayer(*this, context);
}

// ---------- animations ----------

void CALayer::addAnimation(const std::shared_ptr<CAAnimation>& anim, const std::string& key)
{
    if (!anim)
        return;
    // Timing is set on the layer's own copy, so the caller's object keeps its begin time and can
    // be added again.
    auto copy = anim->copy();
    double now = CACurrentMediaTime();
    if (copy->beginTime() == 0)
        copy->setBeginTime(now);
    std::vector<std::shared_ptr<CAAnimation>> replaced;
    // An animation without a key replaces nothing, so several can run side by side.
    if (!key.empty()) {
        for (auto it = m_animations.begin(); it != m_animations.end();) {
            if (it->key == key) {
                RunLoop::main().cancel(it->startTimer);
                RunLoop::main().cancel(it->endTimer);
                replaced.push_back(it->animation);
                it = m_animations.erase(it);
            } else {
                ++it;
            }
        }
    }
    Running r { key, copy };
    std::weak_ptr<CAAnimation> weakAnim = copy;
    // A begin time already past starts at once. The weak reference keeps the timer from prolonging
    // the life of a removed animation.
    r.startTimer = RunLoop::main().schedule(std::max(now, copy->beginTime()), 0, { NSRunLoopCommonModes }, [weakAnim] {
        if (auto a = weakAnim.lock())
            a->notifyStart();
    });
    double end = copy->endTime();
    // An endlessly repeating animation has an infinite end and gets no end timer; it stays until
    // it is removed or replaced.
    if (std::isfinite(end)) {
        std::weak_ptr<CALayer> weakLayer = weakSelf<CALayer>();
        r.endTimer = RunLoop::main().schedule(end, 0, { NSRunLoopCommonModes }, [weakLayer, weakAnim] {
            auto layer = weakLayer.lock();
            auto a = weakAnim.lock();
            if (layer && a)
                layer->animationEnded(a);
        });
    }
    m_animations.push_back(std::move(r));
    // Posted rather than called, so the delegate is told outside this method, with the list
    // already complete.
    for (auto& old : replaced)
        RunLoop::main().post([old] { old->notifyStop(false); });
}

void CALayer::animationEnded(const std::shared_ptr<CAAnimation>& anim)
{
    auto keep = shared_from_this();
    auto it = std::find_if(m_animations.begin(), m_animations.end(), [&](const Running& r) { return r.animation == anim; });
    if (it == m_animations.end())
        return;
    it->endTimer = 0;
    // Otherwise the entry stays, and the fill mode can go on holding a value in
    // presentationLayer().
    if (anim->isRemovedOnCompletion()) {
        RunLoop::main().cancel(it->startTimer);
        m_animations.erase(it);
    }
    // The list is settled before the callbacks run, as they may change it and invalidate `it`.
    // Start is notified here too, so that it comes before the stop when the start timer has not
    // run yet.
    anim->notifyStart();
    anim->notifyStop(true);
}

// Leaves the entry in the list; the callers take it out. The posted block owns the animation,
// which may have no other owner by then.
void CALayer::detach(Running& r, bool finished)
{
    RunLoop::main().cancel(r.startTimer);
    RunLoop::main().cancel(r.endTimer);
    auto anim = r.animation;
    RunLoop::main().post([anim, finished] { anim->notifyStop(finished); });
}

void CALayer::removeAnimationForKey(const std::string& key)
{
    for (auto it = m_animations.begin(); it != m_animations.end();) {
        if (it->key == key) {
            detach(*it, false);
            it = m_animations.erase(it);
        } else {
            ++it;
        }
    }
}

void CALayer::removeAllAnimations()
{
    auto all = std::move(m_animations);
    m_animations.clear();
    for (auto& r : all)
        detach(r, false);
}

// Returns the layer's own copy, not the object given to addAnimation(); an empty key finds
// nothing.
std::shared_ptr<CAAnimation> CALayer::animationForKey(const std::string& key) const
{
    for (auto& r : m_animations)
        if (!key.empty() && r.key == key)
            return r.animation;
    return nullptr;
}

std::vector<std::string> CALayer::animationKeys() const
{
    std::vector<std::string> keys;
    for (auto& r : m_animations)
        if (!r.key.empty())
            keys.push_back(r.key);
    return keys;
}

// Carries values only: sublayers, mask, delegate and animations stay behind, so the copy stands
// alone.
void CALayer::copyPropertiesTo(CALayer& o) const
{
    o.m_p = m_p;
    o.m_contentsGravity = m_contentsGravity;
    o.m_contentsScale = m_contentsScale;
    o.m_shouldRasterize = m_shouldRasterize;
    o.m_rasterizationScale = m_rasterizationScale;
    o.m_opaque = m_opaque;
    o.m_name = m_name;
    o.m_drawsContent = m_drawsContent;
}

std::shared_ptr<CALayer> CALayer::makeCopy() const
{
    auto c = makeObject<CALayer>();
    copyPropertiesTo(*c);
    return c;
}

// Builds a new snapshot on each call. Animations are applied in the order they were added, so a
// later one works on what the earlier ones wrote. The copy gets no superlayer here, so the
// key-path writes do not stamp the real tree.
std::shared_ptr<CALayer> CALayer::presentationLayer() const
{
    auto c = makeCopy();
    c->m_model = std::static_pointer_cast<const CALayer>(shared_from_this());
    double now = CACurrentMediaTime();
    for (auto& r : m_animations)
        r.animation->apply(*c, now);
    return c;
}

// A model layer, or a snapshot whose model is gone, returns itself.
std::shared_ptr<const CALayer> CALayer::modelLayer() const
{
    if (auto m = m_model.lock())
        return m;
    return std::static_pointer_cast<const CALayer>(shared_from_this());
}

// Searches from the newest; the first transition in effect at `time` wins. `progress` may be null
// and is written only on success.
std::shared_ptr<CATransition> CALayer::activeTransition(double time, double* progress) const
{
    for (auto it = m_animations.rbegin(); it != m_animations.rend(); ++it) {
        auto t = std::dynamic_pointer_cast<CATransition>(it->animation);
        if (!t)
            continue;
        if (auto p = t->transitionProgressAt(time)) {
            if (progress)
                *progress = *p;
            return t;
        }
    }
    return nullptr;
}

void CALayer::renderInContext(const std::shared_ptr<CGContext>& context)
{
    if (!context)
        return;
    CARenderer::renderLayer(*this, context->cairo(), context->scale());
}

// ---------- key paths ----------

CAValue CALayer::valueForKeyPath(const std::string& k) const
{
    const auto& p = m_p;
    if (k == "position") return p.position;
    if (k == "position.x") return p.position.x;
    if (k == "position.y") return p.position.y;
    if (k == "bounds") return p.bounds;
    if (k == "bounds.origin") return p.bounds.origin;
    if (k == "bounds.origin.x") return p.bounds.origin.x;
    if (k == "bounds.origin.y") return p.bounds.origin.y;
    if (k == "bounds.size") return p.bounds.size;
    if (k == "bounds.size.width") return p.bounds.size.width;
    if (k == "bounds.size.height") return p.bounds.size.height;
    if (k == "anchorPoint") return p.anchorPoint;
    if (k == "anchorPoint.x") return p.anchorPoint.x;
    if (k == "anchorPoint.y") return p.anchorPoint.y;
    if (k == "zPosition") return p.zPosition;
    if (k == "opacity") return p.opacity;
    if (k == "hidden") return p.hidden ? 1.0 : 0.0;
    if (k == "masksToBounds") return p.masksToBounds ? 1.0 : 0.0;
    if (k == "cornerRadius") return p.cornerRadius;
    if (k == "borderWidth") return p.borderWidth;
    if (k == "shadowOpacity") return p.shadowOpacity;
    if (k == "shadowRadius") return p.shadowRadius;
    if (k == "shadowOffset") return p.shadowOffset;
    if (k == "shadowOffset.width") return p.shadowOffset.width;
    if (k == "shadowOffset.height") return p.shadowOffset.height;
    if (k == "contentsRect") return p.contentsRect;
    if (k == "backgroundColor") return colorValue(p.backgroundColor);
    if (k == "borderColor") return colorValue(p.borderColor);
    if (k == "shadowColor") return colorValue(p.shadowColor);
    if (k == "transform") return p.transform;
    if (k.rfind("transform.", 0) == 0) {
        TransformParts t = partsOf(p.transform);
        std::string sub = k.substr(10);
        if (sub == "rotation" || sub == "rotation.z") return t.r[2];
        if (sub == "rotation.x") return t.r[0];
        if (sub == "rotation.y") return t.r[1];
        // The mean of the three axes: scales of 2, 2 and 1 read as 5 / 3, about 1.67, while
        // writing "transform.scale" sets all three alike.
        if (sub == "scale") return (t.s[0] + t.s[1] + t.s[2]) / 3;
        if (sub == "scale.x") return t.s[0];
        if (sub == "scale.y") return t.s[1];
        if (sub == "scale.z") return t.s[2];
        if (sub == "translation") return CGSize { t.t[0], t.t[1] };
        if (sub == "translation.x") return t.t[0];
        if (sub == "translation.y") return t.t[1];
        if (sub == "translation.z") return t.t[2];
        // An unknown transform sub-key ends here and is not offered to subclassValue().
        return CAValue();
    }
    CAValue out;
    if (subclassValue(k, out))
        return out;
    return CAValue();
}

// Writes straight into m_p, without the setters' equality test, action or layout request.
// Animations can therefore write to a presentation copy without starting further animations.
void CALayer::setValueForKeyPath(const std::string& k, const CAValue& v)
{
    auto& p = m_p;
    if (k == "position") p.position = v.CGPointValue();
    else if (k == "position.x") p.position.x = v.doubleValue();
    else if (k == "position.y") p.position.y = v.doubleValue();
    else if (k == "bounds") p.bounds = v.CGRectValue();
    else if (k == "bounds.origin") p.bounds.origin = v.CGPointValue();
    else if (k == "bounds.origin.x") p.bounds.origin.x = v.doubleValue();
    else if (k == "bounds.origin.y") p.bounds.origin.y = v.doubleValue();
    else if (k == "bounds.size") p.bounds.size = v.CGSizeValue();
    else if (k == "bounds.size.width") p.bounds.size.width = v.doubleValue();
    else if (k == "bounds.size.height") p.bounds.size.height = v.doubleValue();
    else if (k == "anchorPoint") p.anchorPoint = v.CGPointValue();
    else if (k == "anchorPoint.x") p.anchorPoint.x = v.doubleValue();
    else if (k == "anchorPoint.y") p.anchorPoint.y = v.doubleValue();
    else if (k == "zPosition") p.zPosition = v.doubleValue();
    else if (k == "opacity") p.opacity = v.doubleValue();
    else if (k == "hidden") p.hidden = v.doubleValue() != 0;
    else if (k == "masksToBounds") p.masksToBounds = v.doubleValue() != 0;
    else if (k == "cornerRadius") p.cornerRadius = v.doubleValue();
    else if (k == "borderWidth") p.borderWidth = v.doubleValue();
    else if (k == "shadowOpacity") p.shadowOpacity = v.doubleValue();
    else if (k == "shadowRadius") p.shadowRadius = v.doubleValue();
    else if (k == "shadowOffset") p.shadowOffset = v.CGSizeValue();
    else if (k == "shadowOffset.width") p.shadowOffset.width = v.doubleValue();
    else if (k == "shadowOffset.height") p.shadowOffset.height = v.doubleValue();
    else if (k == "contentsRect") p.contentsRect = v.CGRectValue();
    else if (k == "backgroundColor") p.backgroundColor = colorFrom(v);
    else if (k == "borderColor") p.borderColor = colorFrom(v);
    else if (k == "shadowColor") p.shadowColor = colorFrom(v);
    else if (k == "transform") p.transform = v.CATransform3DValue();
    else if (k.rfind("transform.", 0) == 0) {
        // The matrix is taken apart, one part replaced and the whole put together again, so
        // setting "transform.rotation" keeps the scale and the translation.
        TransformParts t = partsOf(p.transform);
        std::string sub = k.substr(10);
        double d = v.doubleValue();
        if (sub == "rotation" || sub == "rotation.z") t.r[2] = d;
        else if (sub == "rotation.x") t.r[0] = d;
        else if (sub == "rotation.y") t.r[1] = d;
        else if (sub == "scale") t.s[0] = t.s[1] = t.s[2] = d;
        else if (sub == "scale.x") t.s[0] = d;
        else if (sub == "scale.y") t.s[1] = d;
        else if (sub == "scale.z") t.s[2] = d;
        else if (sub == "translation") t.t[0] = v.CGSizeValue().width, t.t[1] = v.CGSizeValue().height;
        else if (sub == "translation.x") t.t[0] = d;
        else if (sub == "translation.y") t.t[1] = d;
        else if (sub == "translation.z") t.t[2] = d;
        else return;
        p.transform = transformFrom(t, p.transform);
    } else {
        subclassSetValue(k, v);
    }
    // An unknown transform sub-key has already returned, so it stamps nothing.
    noteChange(k);
}
