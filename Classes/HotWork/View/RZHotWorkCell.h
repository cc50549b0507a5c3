#pragma once
// The tile of one work in the grids of works (discover, a topic's works, search results): the cover
// fills the tile, a dark strip ("hotwork_cell_back") covers its lowest 60 points and the title sits
// on it in white, one line. The tile lays itself out from its own size; taps are the grid owner's.
#include <Main/Model/RZWorkList.h>
#include <UIKit/UICollectionViewCell.h>

#include <memory>

class UIImageView;
class UILabel;

class RZHotWorkCell : public UICollectionViewCell {
public:
    static std::shared_ptr<RZHotWorkCell> create(CGRect frame = CGRectZero);
    static constexpr const char* reuseIdentifier = "RZHotWorkCell";

    std::shared_ptr<RZWorkList> list;
    std::shared_ptr<UIImageView> imageView;     // the cover
    std::shared_ptr<UIImageView> imageBackView; // the strip behind the title
    std::shared_ptr<UILabel> nameLabel;

    // Shows `work`: its cover (loaded without a placeholder, so the previous one goes at once) and
    // its title.
    void setList(const std::shared_ptr<RZWorkList>& work);

    void layoutSubviews() override;

protected:
    explicit RZHotWorkCell(CGRect frame) : UICollectionViewCell(frame) {}
    void stupSubViews();
};
