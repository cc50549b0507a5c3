#pragma once
// A cell of the editor's layout switch strip: the layout's thumbnail, and the selection picture
// over it while the cell is selected.
#include <UIKit/UICollectionViewCell.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class UIImageView;

class RZEditViewVcCell : public UICollectionViewCell {
public:
    static std::shared_ptr<RZEditViewVcCell> create(CGRect frame = CGRectZero) { return initWithFrame(frame); }
    static std::shared_ptr<RZEditViewVcCell> initWithFrame(CGRect frame);

    int64_t index = 0;
    std::shared_ptr<UIImageView> imageView;
    std::shared_ptr<UIImageView> selectedImageView;

    void setIndex(int64_t i) { index = i; }
    // Loads the thumbnail at the text as it is (no escaping), "folio.jpg" until it arrives.
    void setUrl(const std::optional<std::string>& url);
    void setSelected(bool selected) override;
    void layoutSubviews() override;

protected:
    explicit RZEditViewVcCell(CGRect frame) : UICollectionViewCell(frame) {}
    void setUp();
};
