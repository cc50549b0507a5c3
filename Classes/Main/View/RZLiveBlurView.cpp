#include <Main/View/RZLiveBlurView.h>

#include <Foundation/RunLoop.h>
#include <Main/Category/UIImage+Category.h>
#include <QuartzCore/CADisplayLink.h>
#include <QuartzCore/CARenderer.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIWindow.h>

#include <bit>
#include <cstring>

RZLiveBlurView::RZLiveBlurView(CGRect frame)
    : UIView(frame)
{
}

RZLiveBlurView::~RZLiveBlurView()
{
    if (m_link)
        m_link->invalidate();
}

std::shared_ptr<RZLiveBlurView> RZLiveBlurView::initWithFrame(CGRect frame)
{
    auto view = makeObject<RZLiveBlurView>(frame);
    view->buildBlur();
    return view;
}

void RZLiveBlurView::buildBlur()
{
    setClipsToBounds(true);
    m_backdrop = UIImageView::create(bounds());
    m_backdrop->setUserInteractionEnabled(false);
    addSubview(m_backdrop);
}

std::shared_ptr<UIImage> RZLiveBlurView::blurredImage() const { return m_backdrop ? m_backdrop->image() : nullptr; }

void RZLiveBlurView::setDynamic(bool dynamic)
{
    if (dynamic == m_dynamic)
        return;
    m_dynamic = dynamic;
    if (!dynamic) {
        if (m_link)
            m_link->invalidate();
        m_link.reset();
        return;
    }
    std::weak_ptr<RZLiveBlurView> weak = self<RZLiveBlurView>();
    m_link = CADisplayLink::displayLinkWithBlock([weak](CADisplayLink&) {
        if (auto me = weak.lock())
            if (me->window())
                me->updateBlurIfBackdropChanged();
    });
    m_link->addToRunLoop(RunLoop::main(), NSRunLoopCommonModes);
    updateBlur();
}

void RZLiveBlurView::updateBlur()
{
    auto win = window();
    if (!win || m_updating || bounds().size.width < 1 || bounds().size.height < 1)
        return;
    // What lies behind: the window drawn with this view (and all it holds) left out. The whole
    // window is drawn and then cropped: drawn over the view's place alone, text and pictures under
    // it may land a level apart.
    m_updating = true;
    const bool wasHidden = layer()->isHidden();
    layer()->setHidden(true);
    auto snapshot = CARenderer::renderToImage(*win->layer(), 1);
    layer()->setHidden(wasHidden);
    m_updating = false;
    if (!snapshot)
        return;
    auto picture = UIImage::imageWithCGImage(snapshot, 1);
    const CGRect crop = convertRectToView(bounds(), win);
    std::shared_ptr<UIColor> tint;
    if (tintColor) {
        CGFloat r = 0, g = 0, b = 0, a = 0;
        tintColor->getRed(&r, &g, &b, &a);
        tint = UIColor::colorWithRed(r, g, b, a * 0.5);
    }
    auto blurred = UIImageCategory::applyBlurWithCrop(*picture, crop, bounds().size, blurRadius, tint, 1.0, nullptr);
    m_backdrop->setImage(blurred);
    m_backdropKey = backdropKey();
}

std::vector<uint64_t> RZLiveBlurView::backdropKey() const
{
    auto win = window();
    if (!win)
        return {};
    const CALayer* root = win->layer().get();
    // The path from this view's layer up to the window's.
    std::vector<const CALayer*> path { layer().get() };
    while (path.back() != root) {
        auto up = path.back()->superlayer();
        if (!up)
            return {};
        path.push_back(up.get());
    }
    const CGRect crop = convertRectToView(bounds(), win);
    const CGRect place = root->bounds();
    std::vector<uint64_t> key { uint64_t(reinterpret_cast<uintptr_t>(root)), std::bit_cast<uint64_t>(place.size.width), std::bit_cast<uint64_t>(place.size.height),
        std::bit_cast<uint64_t>(crop.origin.x), std::bit_cast<uint64_t>(crop.origin.y), std::bit_cast<uint64_t>(crop.size.width), std::bit_cast<uint64_t>(crop.size.height), std::bit_cast<uint64_t>(blurRadius) };
    CGFloat r = 0, g = 0, b = 0, a = 0;
    if (tintColor)
        tintColor->getRed(&r, &g, &b, &a);
    key.insert(key.end(), { tintColor ? 1u : 0u, std::bit_cast<uint64_t>(r), std::bit_cast<uint64_t>(g), std::bit_cast<uint64_t>(b), std::bit_cast<uint64_t>(a) });
    // Every layer on the path: its own look and arrangement; every subtree beside the path: all of
    // it. This view's subtree is left out, as it is from the picture.
    for (size_t i = path.size() - 1; i > 0; --i) {
        const CALayer& holder = *path[i];
        const CALayer* next = path[i - 1];
        if (holder.hasAnimations() || holder.needsDisplay() || holder.needsLayout())
            return {};
        key.push_back(holder.ownGeneration());
        if (auto m = holder.mask()) {
            if (!m->isSettled())
                return {};
            key.push_back(m->contentGeneration());
        }
        for (auto& s : holder.sublayers()) {
            if (s.get() == next)
                continue;
            if (!s->isSettled())
                return {};
            key.push_back(uint64_t(reinterpret_cast<uintptr_t>(s.get())));
            key.push_back(s->contentGeneration());
        }
    }
    return key;
}

void RZLiveBlurView::updateBlurIfBackdropChanged()
{
    // Laid out now, as a new picture would be: what the key reads is then what would be drawn.
    if (auto win = window())
        win->layer()->layoutIfNeeded();
    if (!m_backdropKey.empty() && m_backdropKey == backdropKey())
        return;
    updateBlur();
}

void RZLiveBlurView::layoutSubviews()
{
    UIView::layoutSubviews();
    m_backdrop->setFrame(bounds());
    if (subviews().empty() || subviews().front() != m_backdrop)
        insertSubviewAtIndex(m_backdrop, 0);
}

void RZLiveBlurView::didMoveToWindow()
{
    UIView::didMoveToWindow();
    if (window())
        updateBlur();
}
