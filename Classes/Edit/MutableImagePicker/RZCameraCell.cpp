/*
 * Fills a grid cell with a button whose tap is forwarded to the delegate.
 */
#include <Edit/MutableImagePicker/RZCameraCell.h>

#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImage.h>

std::shared_ptr<RZCameraCell> RZCameraCell::create(CGRect frame)
{
    auto cell = makeObject<RZCameraCell>(frame);
    cell->build();
    return cell;
}

void RZCameraCell::build()
{
    m_cameraBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    m_cameraBtn->setBackgroundColor(UIColor::colorWithRed(250 / 255.0, 97 / 255.0, 67 / 255.0, 1));
    m_cameraBtn->setImage(UIImage::imageNamed("carema_btn"), UIControlStateNormal);
    m_cameraBtn->addTarget(self<RZCameraCell>(), &RZCameraCell::selectCamera, UIControlEventTouchUpInside);
    contentView()->addSubview(m_cameraBtn);
}

void RZCameraCell::layoutSubviews()
{
    UICollectionViewCell::layoutSubviews();
    // build gives the button no frame, so its size comes from here and follows later changes of
    // the cell's bounds.
    m_cameraBtn->setFrame(bounds());
}

void RZCameraCell::selectCamera()
{
    // The delegate is held weakly; once it is gone, a tap does nothing.
    if (auto d = delegate.lock())
        d->cameraCellSelected();
}
