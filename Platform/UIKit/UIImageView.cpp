/*
 * Draws one picture at a time into the view's bounds: drawRect asks displayedImage which picture
 * counts now and UIViewContentModeRect where it goes. Setters of the still pictures store them and
 * ask for a redraw. An animation runs on a repeating main-loop timer whose id doubles as the
 * animating flag. Each tick works out the frame from the start time, so late ticks skip frames
 * instead of slowing the cycle.
 */
#include <UIKit/UIImageView.h>

#include <Foundation/Clock.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>

#include <algorithm>
#include <cmath>

// With a 200x100 picture in 100x100 bounds the scales are 0.5 and 1: aspect fit takes 0.5 and
// gives 100x50 at y 25, aspect fill takes 1 and gives 200x100 at x -50, reaching past both sides.
// The placing modes keep the picture's own size.
CGRect UIViewContentModeRect(long mode, CGSize img, CGRect b)
{
    // An empty picture would make the scales below divide by zero.
    if (img.width <= 0 || img.height <= 0)
        return b;
    auto at = [&](CGFloat x, CGFloat y) { return CGRectMake(x, y, img.width, img.height); };
    switch (mode) {
    case UIViewContentModeScaleToFill:
    case UIViewContentModeRedraw:
        return b;
    case UIViewContentModeScaleAspectFit:
    case UIViewContentModeScaleAspectFill: {
        CGFloat sx = b.size.width / img.width, sy = b.size.height / img.height;
        CGFloat s = mode == UIViewContentModeScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        CGSize size { img.width * s, img.height * s };
        return CGRectMake(b.origin.x + (b.size.width - size.width) / 2, b.origin.y + (b.size.height - size.height) / 2, size.width, size.height);
    }
    case UIViewContentModeCenter: return at(CGRectGetMidX(b) - img.width / 2, CGRectGetMidY(b) - img.height / 2);
    case UIViewContentModeTop: return at(CGRectGetMidX(b) - img.width / 2, b.origin.y);
    case UIViewContentModeBottom: return at(CGRectGetMidX(b) - img.width / 2, CGRectGetMaxY(b) - img.height);
    case UIViewContentModeLeft: return at(b.origin.x, CGRectGetMidY(b) - img.height / 2);
    case UIViewContentModeRight: return at(CGRectGetMaxX(b) - img.width, CGRectGetMidY(b) - img.height / 2);
    case UIViewContentModeTopLeft: return at(b.origin.x, b.origin.y);
    case UIViewContentModeTopRight: return at(CGRectGetMaxX(b) - img.width, b.origin.y);
    case UIViewContentModeBottomLeft: return at(b.origin.x, CGRectGetMaxY(b) - img.height);
    case UIViewContentModeBottomRight: return at(CGRectGetMaxX(b) - img.width, CGRectGetMaxY(b) - img.height);
    default: return b;
    }
}

std::shared_ptr<UIImageView> UIImageView::create(CGRect frame)
{
    return makeObject<UIImageView>(frame);
}

std::shared_ptr<UIImageView> UIImageView::createWithImage(const std::shared_ptr<UIImage>& image)
{
    CGSize size = image ? image->size() : CGSizeZero;
    auto view = makeObject<UIImageView>(CGRectMake(0, 0, size.width, size.height));
    view->setImage(image);
    return view;
}

UIImageView::UIImageView(CGRect frame)
    : UIView(frame)
{
    setUserInteractionEnabled(false);
    setContentMode(UIViewContentModeScaleToFill);
}

UIImageView::~UIImageView()
{
    // The timer's callback holds the view only weakly; cancelling here stops the loop from ticking
    // for a view that is gone.
    if (m_animationTimer)
        RunLoop::main().cancel(m_animationTimer);
}

void UIImageView::setImage(const std::shared_ptr<UIImage>& image)
{
    // Compares pointers, not pixels: setting the same object again costs no redraw.
    if (image == m_image)
        return;
    m_image = image;
    setNeedsDisplay();
}

void UIImageView::setHighlightedImage(const std::shared_ptr<UIImage>& image)
{
    m_highlightedImage = image;
    if (m_highlighted)
        setNeedsDisplay();
}

void UIImageView::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    setNeedsDisplay();
}

void UIImageView::setAnimationImages(const std::vector<std::shared_ptr<UIImage>>& images)
{
    m_animationImages = images;
    if (images.empty())
        stopAnimating();
}

std::shared_ptr<UIImage> UIImageView::displayedImage() const
{
    // The animation wins over the highlighted picture, which wins over the plain one. The modulo
    // keeps the index in range when a shorter list was set since the last tick.
    if (isAnimating() && !m_animationImages.empty())
        return m_animationImages[m_frame % m_animationImages.size()];
    if (m_highlighted && m_highlightedImage)
        return m_highlightedImage;
    return m_image;
}

void UIImageView::startAnimating()
{
    if (m_animationImages.empty() || isAnimating())
        return;
    double perFrame = animationDuration > 0 ? animationDuration / double(m_animationImages.size()) : 1.0 / 30.0;
    m_animationStart = currentClock().now();
    m_frame = 0;
    std::weak_ptr<UIImageView> weak = self<UIImageView>();
    m_animationTimer = RunLoop::main().schedule(m_animationStart + perFrame, perFrame, { NSRunLoopCommonModes }, [weak] {
        if (auto strong = weak.lock())
            strong->showFrame();
    });
    setNeedsDisplay();
}

void UIImageView::showFrame()
{
    size_t count = m_animationImages.size();
    if (count == 0) {
        stopAnimating();
        return;
    }
    double perFrame = animationDuration > 0 ? animationDuration / double(count) : 1.0 / 30.0;
    // With four pictures over 1 s, 0.5 s after the start gives 2, the third picture. The small
    // addend makes up for rounding: 0.3 / 0.1 comes out just under 3 and would floor to 2.
    size_t elapsed = size_t(std::floor((currentClock().now() - m_animationStart) / perFrame + 1e-9));
    // The count runs on over all cycles, so four pictures repeated twice stop at 8.
    if (animationRepeatCount > 0 && elapsed >= count * size_t(animationRepeatCount)) {
        stopAnimating();
        return;
    }
    m_frame = elapsed % count;
    setNeedsDisplay();
}

void UIImageView::stopAnimating()
{
    // Zeroing the id makes isAnimating false, so the redraw shows the still picture and
    // startAnimating can begin again.
    if (m_animationTimer) {
        RunLoop::main().cancel(m_animationTimer);
        m_animationTimer = 0;
    }
    setNeedsDisplay();
}

CGSize UIImageView::sizeThatFits(CGSize)
{
    auto image = displayedImage();
    return image ? image->size() : CGSizeZero;
}

void UIImageView::drawRect(CGRect)
{
    auto image = displayedImage();
    if (!image)
        return;
    image->drawInRect(UIViewContentModeRect(contentMode(), image->size(), bounds()));
}
