#pragma once
// A theme tile of a theme strip: the theme's picture (loaded from its address) over its name; while
// selected the name turns pink and a frame shows around the picture.
#include <Main/Model/RZTopic.h>
#include <UIKit/UICollectionViewCell.h>

#include <cstdint>
#include <memory>

class UIImageView;
class UILabel;
class UIView;

class RZMutableImageStyleCell : public UICollectionViewCell {
public:
    static std::shared_ptr<RZMutableImageStyleCell> create(CGRect frame = CGRectZero);
    static constexpr const char* reuseIdentifier = "mutableStyleCell";

    std::shared_ptr<UIImageView> imageView;
    std::shared_ptr<UILabel> nameLabel;
    std::shared_ptr<UIView> selectedFrame;

    int64_t index() const { return m_index; }
    void setIndex(int64_t index) { m_index = index; }
    const std::shared_ptr<RZTopic>& topic() const { return m_topic; }
    void setTopic(const std::shared_ptr<RZTopic>& topic);
    void setSelected(bool selected) override;

    void layoutSubviews() override;

protected:
    explicit RZMutableImageStyleCell(CGRect frame) : UICollectionViewCell(frame) {}
    void build();

private:
    int64_t m_index = 0;
    std::shared_ptr<RZTopic> m_topic;
};
