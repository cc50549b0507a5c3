#pragma once
// A work in a grid of works shown by its title on a light tile, until the grids show the work's cover.
#include <Main/Model/RZWorkList.h>
#include <UIKit/UICollectionViewCell.h>

#include <memory>

class UILabel;

class RZWorkTitleTile : public UICollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "RZWorkTitleTile";
    static std::shared_ptr<RZWorkTitleTile> create(CGRect frame = CGRectZero);

    std::shared_ptr<RZWorkList> list;
    std::shared_ptr<UILabel> nameLabel;
    void setList(const std::shared_ptr<RZWorkList>& work);
    void layoutSubviews() override;

protected:
    explicit RZWorkTitleTile(CGRect frame) : UICollectionViewCell(frame) {}
    void build();
};
