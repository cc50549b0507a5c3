/*
 * Paints a photo cell by hand in drawRect, so a change of content or selection has to ask for a
 * redraw. applyData stores the asset and its thumbnail, setSelected updates the flag in the base
 * class, and both call setNeedsDisplay. drawRect then composes the tile from image and
 * isSelected(). The spring works on the view's transform alone and leaves the drawn content as it
 * is.
 */
#include <Edit/MutableImagePicker/PicaAssetsViewCell.h>

#include <AssetsLibrary/ALAssetsLibrary.h>
#include <CoreGraphics/CGContext.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>

namespace {

struct Shared {
    std::shared_ptr<UIImage> checked, unchecked;
    std::shared_ptr<UIColor> veil;
};

// The function-local static is filled on the first call, so later cells reuse the same icons and
// colour instead of loading them again.
const Shared& shared()
{
    static const Shared s = [] {
        Shared out;
        out.checked = UIImage::imageNamed("PicaAssetPickerController.bundle/picaAP_ico_photo_thumb_check");
        out.unchecked = UIImage::imageNamed("PicaAssetPickerController.bundle/picaAP_ico_photo_thumb_uncheck");
        out.veil = UIColor::colorWithWhite(1.0, 0.3);
        return out;
    }();
    return s;
}

} // namespace

std::shared_ptr<PicaAssetsViewCell> PicaAssetsViewCell::create(CGRect frame)
{
    auto cell = makeObject<PicaAssetsViewCell>(frame);
    cell->setOpaque(true);
    return cell;
}

std::shared_ptr<UIImage> PicaAssetsViewCell::checkedIcon() { return shared().checked; }
std::shared_ptr<UIImage> PicaAssetsViewCell::uncheckedIcon() { return shared().unchecked; }

void PicaAssetsViewCell::applyData(const std::shared_ptr<ALAsset>& value)
{
    asset = value;
    CGImageRef thumb = value ? value->thumbnail() : CGImageRef {};
    // Without an asset or thumbnail the image becomes null, which drops the photo of a reused
    // cell; drawRect then paints no picture.
    image = thumb ? UIImage::imageWithCGImage(thumb, 1) : nullptr;
    setNeedsDisplay();
}

void PicaAssetsViewCell::prepareForReuse()
{
    UICollectionViewCell::prepareForReuse();
    // A cell recycled in mid-spring would otherwise show its next photo slightly scaled.
    setTransform(CGAffineTransformIdentity);
}

void PicaAssetsViewCell::setSelected(bool selected)
{
    UICollectionViewCell::setSelected(selected);
    setNeedsDisplay();
    const double scale = selected ? 0.97 : 1.03;
    std::weak_ptr<PicaAssetsViewCell> weak = self<PicaAssetsViewCell>();
    constexpr UIViewAnimationOptions options = UIViewAnimationOptionCurveEaseOut | UIViewAnimationOptionAllowUserInteraction;
    UIView::animateWithDuration(0.1, 0, options,
        [weak, scale] {
            if (auto me = weak.lock())
                me->setTransform(CGAffineTransformMakeScale(scale, scale));
        },
        [weak](bool) {
            UIView::animateWithDuration(0.1, 0, options,
                [weak] {
                    if (auto me = weak.lock())
                        me->setTransform(CGAffineTransformIdentity);
                },
                nullptr);
        });
}

void PicaAssetsViewCell::drawRect(CGRect rect)
{
    const CGRect b = bounds();
    if (image)
        image->drawInRect(b);
    const auto& s = shared();
    std::shared_ptr<UIImage> icon = s.unchecked;
    if (isSelected()) {
        CGContextRef c = UIGraphicsGetCurrentContext();
        if (c) {
            s.veil->setFill();
            CGContextFillRect(c, b);
        }
        icon = s.checked;
    }
    if (icon) {
        const CGSize size = icon->size();
        // In a cell 75 wide, a 20 by 20 icon gets x = 75 - 20 - 2 = 53 and y = 2.
        icon->drawInRect(CGRectMake(CGRectGetMaxX(b) - size.width - 2, CGRectGetMinY(b) + 2, size.width, size.height));
    }
}
