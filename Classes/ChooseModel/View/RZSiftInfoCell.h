#pragma once
// A category cell with a centred title: grey, the bar's accent colour while selected. Declared with
// the category views; no screen makes one.
#include <UIKit/UICollectionViewCell.h>

#include <memory>
#include <optional>
#include <string>

class UILabel;

class RZSiftInfoCell : public UICollectionViewCell {
public:
    static std::shared_ptr<RZSiftInfoCell> create(CGRect frame = CGRectZero);

    std::shared_ptr<UILabel> titleLabel;
    const std::optional<std::string>& title() const { return m_title; }
    void setTitle(const std::optional<std::string>& title);
    void setSelected(bool selected) override;
    void layoutSubviews() override;

protected:
    explicit RZSiftInfoCell(CGRect frame) : UICollectionViewCell(frame) {}
    void build();

private:
    std::optional<std::string> m_title;
};
