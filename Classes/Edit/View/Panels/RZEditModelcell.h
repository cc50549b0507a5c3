#pragma once
// A cell of the layout chooser's grid: the layout's thumbnail, loaded from the web ("folio.jpg"
// until it arrives, and when there is no address or the load fails), with a soft shadow.
#include <UIKit/UICollectionViewCell.h>

#include <memory>
#include <optional>
#include <string>

class UIImageView;

class RZEditModelcell : public UICollectionViewCell {
public:
    static std::shared_ptr<RZEditModelcell> create(CGRect frame = CGRectZero);

    const std::optional<std::string>& imageurl() const { return m_imageurl; }
    // Keeps the address and loads it; certificates are always verified.
    void setImageurl(const std::optional<std::string>& url);
    const std::optional<std::string>& Name() const { return m_name; }
    void setName(const std::optional<std::string>& name) { m_name = name; }

    std::shared_ptr<UIImageView> coruntImageView;
    void layoutSubviews() override;

protected:
    explicit RZEditModelcell(CGRect frame);
    void build();

private:
    std::optional<std::string> m_imageurl;
    std::optional<std::string> m_name;
};
