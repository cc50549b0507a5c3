#pragma once
// The collection cell in which the multi-picture element shows each of its picture views, on a random
// background colour.
#include <UIKit/UICollectionViewCell.h>

#include <cstdint>
#include <functional>
#include <memory>

struct RZPublishMedias;

class RZControlbuteCell : public UICollectionViewCell {
public:
    static std::shared_ptr<RZControlbuteCell> initWithFrame(CGRect frame);
    // Draws each of the background's four components, a whole number from 0 to 254: at random
    // unless replaced (the headless main job draws a fixed sequence, so that its screenshots of the
    // element's edge, where the colour shows through the picture's smoothed border, repeat).
    static std::function<int()>& componentDraw();

    std::shared_ptr<RZPublishMedias> richViewCellMedia;
    int64_t richViewVellID = 0;

    // The picture element view shown in the cell (an RZEditImageView).
    std::shared_ptr<UIView> imageView() const { return m_imageView; }
    // Fills the cell with the view, added to the cell itself; an earlier view stays underneath.
    void setImageView(const std::shared_ptr<UIView>& view);

protected:
    explicit RZControlbuteCell(CGRect frame);

private:
    std::shared_ptr<UIView> m_imageView;
};
