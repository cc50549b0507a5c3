#include <Main/View/RZLiveBlurView.h>

#include <Foundation/RunLoop.h>
#include <Main/Category/UIImage+Category.h>
#include <QuartzCore/CADisplayLink.h>
#include <QuartzCore/CARenderer.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIWindow.h>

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
                me->updateBlur();
    });
    m_link->addToRunLoop(RunLoop::main(), NSRunLoopCommonModes);
    updateBlur();
}

void RZLiveBlurView::updateBlur()
{
    auto win = window();
    if (!win || m_updating || bounds().size.width < 1 || bounds().size.height < 1)
        return;
    m_updating = true;
    // What lies behind: the window drawn with this view (and all it holds) left out.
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
