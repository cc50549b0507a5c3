/*
 * Shows a page mask as a background colour with an optional picture over it, turned by the media's
 * angle, and clips other views by a mask picture. The setters act on the view at once; setUrl also
 * reads the media, so the media has to be in place before it is called. The static clipping
 * helpers touch no state of the element.
 */
#include <Edit/View/EditCellViews/RZEditMaskView.h>

#include <Foundation/NSString.h>
#include <QuartzCore/CALayer.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <WebImage/ImageManager.h>
#include <WebImage/UIImageViewWebCache.h>

bool RZEditMaskView::isSpecialMask(const Json& v)
{
    // The JSON types are reduced to one yes or no: null, false, 0, an empty text and an empty
    // array or object all mean an ordinary mask.
    if (v.is_null())
        return false;
    if (v.is_boolean())
        return v.get<bool>();
    if (v.is_number())
        return v.get<double>() != 0;
    if (v.is_string())
        return !v.get<std::string>().empty();
    return !v.empty();
}

std::shared_ptr<RZEditMaskView> RZEditMaskView::initWithFrame(CGRect frame) { return makeObject<RZEditMaskView>(frame); }

void RZEditMaskView::setColor(const std::shared_ptr<UIColor>& color)
{
    m_Color = color;
    setBackgroundColor(color ? color : UIColor::clearColor());
}

void RZEditMaskView::setViewAlpha(double alpha)
{
    m_viewAlpha = alpha;
    // Layouts store 0 for "not set": such a mask is shown fully opaque, not hidden.
    if (alpha != 0)
        setAlpha(alpha);
}

void RZEditMaskView::setUrl(const std::optional<std::string>& url)
{
    m_url = url;
    // The address is kept in m_url even when nothing is loaded; returning here also avoids making
    // the picture view, which imageView() creates on first use.
    if (!url || url->empty() || isSpecialMask(media()->SpecialMask))
        return;
    // A picture that never arrives leaves the colour alone showing.
    UIImageViewWebCache::setImageWithURL(imageView(), NSString::stringByAddingPercentEscapesForURL(*url));
}

std::shared_ptr<UIImageView> RZEditMaskView::imageView()
{
    if (!m_imageView) {
        m_imageView = UIImageView::create(bounds());
        m_imageView->setContentMode(UIViewContentModeScaleAspectFill);
        m_imageView->setClipsToBounds(true);
        addSubview(m_imageView);
    }
    return m_imageView;
}

void RZEditMaskView::layoutSubviews()
{
    RZEditBasicView::layoutSubviews();
    const auto& m = media();
    setTransform(CGAffineTransformMakeRotation(m->R));
    // A mask that came with a layout switch is sent at every page sync.
    if (m->isLayoutChange != 0)
        m->mediaHash.reset();
}

bool RZEditMaskView::installMask(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIImage>& picture)
{
    if (!view || !picture || !picture->CGImage() || picture->size().width <= 0 || picture->size().height <= 0)
        return false;
    auto mask = CALayer::layer();
    // The mask layer uses the view's own coordinates and does not follow a later resize, so the
    // view needs its final size first.
    mask->setFrame(view->bounds());
    mask->setContents(picture->CGImage());
    view->layer()->setMask(mask);
    return true;
}

void RZEditMaskView::clipViewWithMaskURL(const std::shared_ptr<UIView>& view, const std::string& url, std::function<void(bool)> done)
{
    // The load may outlast the view: the weak pointer lets the view go, and `done` is then still
    // called, with false.
    std::weak_ptr<UIView> weakView = view;
    ImageManager::loadImageWithURL(NSString::stringByAddingPercentEscapesForURL(url), {},
        [weakView, done = std::move(done)](const std::shared_ptr<UIImage>& image, const std::optional<NSError>&, bool) {
            auto view = weakView.lock();
            const bool installed = view && installMask(view, image);
            if (done)
                done(installed);
        });
}
