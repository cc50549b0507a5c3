/*
 * Redraws a share cover as a small bitmap for sending and leaves the stored picture untouched.
 */
#include <Share/Model/RZShareMessage.h>

#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>

#include <cmath>

std::shared_ptr<UIImage> RZShareMessage::thumbImage() const
{
    if (!m_thumbImage)
        return nullptr;
    const CGSize size = m_thumbImage->size();
    if (!(size.width > 0) || !(size.height > 0))
        return nullptr;
    // A 300 by 400 cover gives 133; a very wide strip still gets one pixel of height.
    const CGFloat height = std::max<CGFloat>(1, std::round(size.height * 100 / size.width));
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(100, height), false, 1);
    m_thumbImage->drawInRect(CGRectMake(0, 0, 100, height));
    auto drawn = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return drawn;
}
