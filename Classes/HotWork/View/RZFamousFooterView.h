#pragma once
// One centred grey line of text above a list of recommended people.
#include <UIKit/UICollectionReusableView.h>

#include <memory>
#include <optional>
#include <string>

class UILabel;

class RZFamousFooterView : public UICollectionReusableView {
public:
    static constexpr const char* reuseIdentifier = "RZFamousFooterView";
    static std::shared_ptr<RZFamousFooterView> create(CGRect frame = CGRectZero);

    std::shared_ptr<UILabel> titleLable;
    void setText(const std::optional<std::string>& text);
    void layoutSubviews() override;

protected:
    explicit RZFamousFooterView(CGRect frame) : UICollectionReusableView(frame) {}
    void build();
};
