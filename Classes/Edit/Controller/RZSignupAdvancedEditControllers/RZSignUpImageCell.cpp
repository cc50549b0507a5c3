/*
 * Lays a 68 point selection mark over a 62 point picture; the mark is built on first need, and
 * setSelected shows or hides it and lifts it above the picture.
 */
#include <Edit/Controller/RZSignupAdvancedEditControllers/RZSignUpImageCell.h>

#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>

RZSignUpImageCell::RZSignUpImageCell(CGRect frame)
    : UICollectionViewCell(frame)
{
}

std::shared_ptr<RZSignUpImageCell> RZSignUpImageCell::create(CGRect frame)
{
    auto cell = makeObject<RZSignUpImageCell>(frame);
    // The picture covers x 0 to 62 and y 6 to 68, leaving a six point strip at the top and right
    // that only the mark covers.
    cell->coImageView = UIImageView::create(CGRectMake(0, 6, 62, 62));
    cell->addSubview(cell->coImageView);
    return cell;
}

std::shared_ptr<UIImageView> RZSignUpImageCell::selectedView()
{
    if (!m_selectedView) {
        m_selectedView = UIImageView::create(CGRectMake(0, 0, 68, 68));
        m_selectedView->setImage(UIImage::imageNamed("selected"));
        m_selectedView->setHidden(true);
        addSubview(m_selectedView);
    }
    return m_selectedView;
}

void RZSignUpImageCell::setImage(const std::shared_ptr<UIImage>& image) { coImageView->setImage(image); }

void RZSignUpImageCell::setSelected(bool selected)
{
    UICollectionViewCell::setSelected(selected);
    selectedView()->setHidden(!selected);
    bringSubviewToFront(selectedView());
}
