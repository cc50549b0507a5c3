#pragma once
// The header of a topic page: the topic's picture, a shade along its lower edge, the title
// ("#topic#") and the description. It follows the grid's scrolling: scrolled up the picture lags
// behind (parallax); pulled down it stretches into the gap while the texts fade out.
#include <HotWork/Model/RZHotworkTopic.h>
#include <UIKit/UICollectionReusableView.h>

#include <memory>
#include <optional>
#include <string>

class UIImageView;
class UILabel;

class RZTopicHeader : public UICollectionReusableView {
public:
    static constexpr const char* reuseIdentifier = "RZTopicHeader";
    static constexpr CGFloat kParallaxDeltaFactor = 0.2;
    static constexpr CGFloat kMaxTitleAlphaOffset = 100;
    static std::shared_ptr<RZTopicHeader> create(CGRect frame = CGRectZero);

    std::shared_ptr<UIImageView> imageView;
    std::shared_ptr<UIImageView> shdowView;
    std::shared_ptr<UILabel> label;
    std::shared_ptr<UILabel> titleLabel;

    void setTopic(const std::shared_ptr<RZHotworkTopic>& topic);
    // The picture's address: the topic's own when it parses as an address, else that text escaped.
    static std::optional<std::string> pictureAddress(const std::optional<std::string>& thumbnailUrl);
    // Follows the grid's content offset (its vertical part).
    void layoutHeaderViewForScrollViewOffset(CGPoint offset);

    void layoutSubviews() override;

protected:
    explicit RZTopicHeader(CGRect frame) : UICollectionReusableView(frame) {}
    void build();

private:
    CGFloat m_offsetY = 0;
};
