#pragma once
// The tab at the start of the editor's layout-switch strip: "more_page" on red, 52 x 91, centred
// vertically in the header.
#include <UIKit/UICollectionReusableView.h>

#include <memory>

class UIImageView;

class RZCollectionReusableHeaderView : public UICollectionReusableView {
public:
    static std::shared_ptr<RZCollectionReusableHeaderView> create(CGRect frame = CGRectZero);
    static constexpr const char* reuseIdentifier = "HeaderView";
    std::shared_ptr<UIImageView> imageView;
    // The list sizes the header after making it, so the tab is centred on every layout pass.
    void layoutSubviews() override;

protected:
    explicit RZCollectionReusableHeaderView(CGRect frame) : UICollectionReusableView(frame) {}
    void build();
};
