#pragma once
// One topic in the all-topics grid: its cover filling the cell under a 0.3 black shade, and its
// title (as RZHotworkTopic reads it, "#t#") in white, centred. The title's font follows the cell's
// size: wide cells (≥ 150 s) "FZLanTingHei-L-GBK" 25, tall ones (> 150 s) bold 20, else bold 17.
#include <UIKit/UICollectionViewCell.h>

#include <memory>
#include <optional>
#include <string>

class UIImageView;
class UILabel;

class RZHotWorkTopicCell : public UICollectionViewCell {
public:
    static std::shared_ptr<RZHotWorkTopicCell> create(CGRect frame = CGRectZero);
    static constexpr const char* reuseIdentifier = "RZHotWorkTopicCell";

    std::optional<std::string> title;
    std::shared_ptr<UIImageView> imageView;
    std::shared_ptr<UILabel> titleLabel;

    // Loads the cover (no placeholder; none after a failed load). The link itself is not kept.
    void setImgUrl(const std::optional<std::string>& link);
    void setTitle(const std::optional<std::string>& text);

    void layoutSubviews() override;

protected:
    explicit RZHotWorkTopicCell(CGRect frame) : UICollectionViewCell(frame) {}
    void stupSubViews();

private:
    std::shared_ptr<UIView> m_shade;
};
