#pragma once
// One picture of the sign-up button chooser's grid (68 x 68) with its selection mark "selected".
#include <UIKit/UICollectionViewCell.h>

#include <memory>

class UIImage;
class UIImageView;

class RZSignUpImageCell : public UICollectionViewCell {
public:
    static std::shared_ptr<RZSignUpImageCell> create(CGRect frame);

    std::shared_ptr<UIImageView> coImageView;
    std::shared_ptr<UIImageView> selectedView();
    void setImage(const std::shared_ptr<UIImage>& image);
    // YES shows the mark, NO hides it.
    void setSelected(bool selected) override;

protected:
    explicit RZSignUpImageCell(CGRect frame);

private:
    std::shared_ptr<UIImageView> m_selectedView;
};
