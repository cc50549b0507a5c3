#pragma once
// A cell of the editor's filter strip: the preview the editor hands in, the filter's title across
// its bottom quarter, and the selection overlay on the chosen filter.
#include <UIKit/UICollectionViewCell.h>

#include <memory>

class UIImageView;
class UILabel;

class RZFilterChoseCell : public UICollectionViewCell {
public:
    static std::shared_ptr<RZFilterChoseCell> create(CGRect frame = CGRectZero) { return initWithFrame(frame); }
    static std::shared_ptr<RZFilterChoseCell> initWithFrame(CGRect frame);

    std::shared_ptr<UIImageView> imageView() const { return m_imageView.lock(); }
    // Keeps the preview weakly (the content view holds it), fills the cell with it below the
    // overlay and puts the title on its bottom quarter.
    void setImageView(const std::shared_ptr<UIImageView>& preview);
    std::shared_ptr<UILabel> filterLabal;
    // Made on first use, hidden until the cell is selected.
    std::shared_ptr<UIImageView> selectView();
    // Shows the overlay exactly while selected.
    void setSelected(bool selected) override;

protected:
    explicit RZFilterChoseCell(CGRect frame) : UICollectionViewCell(frame) {}
    void setUp();

private:
    std::weak_ptr<UIImageView> m_imageView;
    std::shared_ptr<UIImageView> m_selectView;
};
