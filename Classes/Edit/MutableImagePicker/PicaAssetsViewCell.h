#pragma once
// One photo of the picker's grid: its square thumbnail stretched over the cell and, when selected, a
// white veil (alpha 0.3) and the check icon 2 points inside the top-right corner (the empty check
// icon otherwise). Selecting springs the cell to 0.97 and back, deselecting to 1.03 and back
// (0.1 s each way, ease-out).
#include <UIKit/UICollectionViewCell.h>

#include <memory>

class ALAsset;
class UIImage;

class PicaAssetsViewCell : public UICollectionViewCell {
public:
    static std::shared_ptr<PicaAssetsViewCell> create(CGRect frame);
    static constexpr const char* reuseIdentifier = "AssetsViewCellIdentifier";

    std::shared_ptr<ALAsset> asset;
    std::shared_ptr<UIImage> image;

    void applyData(const std::shared_ptr<ALAsset>& asset);
    void setSelected(bool selected) override;
    void drawRect(CGRect rect) override;
    void prepareForReuse() override;

    // The shared icons and veil colour (made on first use).
    static std::shared_ptr<UIImage> checkedIcon();
    static std::shared_ptr<UIImage> uncheckedIcon();

protected:
    explicit PicaAssetsViewCell(CGRect frame) : UICollectionViewCell(frame) { }
};
