#pragma once
// A section header of the layout gallery: the category and its count ("单图(5)") in the app's font.
#include <UIKit/UICollectionReusableView.h>

#include <memory>
#include <optional>
#include <string>

class UILabel;

class RZChooseLayoutHeader : public UICollectionReusableView {
public:
    static std::shared_ptr<RZChooseLayoutHeader> create(CGRect frame = CGRectZero);
    static constexpr const char* reuseIdentifier = "RZChooseLayoutHeader";

    std::shared_ptr<UILabel> label;
    const std::optional<std::string>& title() const { return m_title; }
    void setTitle(const std::optional<std::string>& title);
    void layoutSubviews() override;

protected:
    explicit RZChooseLayoutHeader(CGRect frame) : UICollectionReusableView(frame) {}
    void build();

private:
    std::optional<std::string> m_title;
};
