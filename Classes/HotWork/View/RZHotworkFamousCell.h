#pragma once
// A recommended person: round avatar, nickname, self-introduction, a follow button and up to four of
// the person's works. The cell follows and unfollows by itself; taps on the person or a work go to
// its delegate, and so does a follow tap while nobody is signed in.
#include <HotWork/Model/RZHotworkFamous.h>
#include <UIKit/UICollectionViewCell.h>

#include <cstdint>
#include <memory>
#include <vector>

class RZHotworkFamousCell;
class UIButton;
class UIImageView;
class UILabel;

class RZHotworkFamousCellDelegate {
public:
    virtual ~RZHotworkFamousCellDelegate() = default;
    // A thumbnail (0 to 3) was tapped; `works` is the person's whole list.
    virtual void hotworkFamousCell(RZHotworkFamousCell&, int64_t didSelectedAtIndex, const std::vector<std::shared_ptr<RZWorkList>>& andWorks) {}
    // The avatar was tapped, or the follow button while signed out.
    virtual void hotworkFamousCellDidSelectedTopicWithUser(RZHotworkFamousCell&, const std::shared_ptr<RZUser>& user) {}
};

class RZHotworkFamousCell : public UICollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "RZHotworkFamousCell";
    static std::shared_ptr<RZHotworkFamousCell> create(CGRect frame = CGRectZero);

    const std::shared_ptr<RZHotworkFamous>& famous() const { return m_famous; }
    void setFamous(const std::shared_ptr<RZHotworkFamous>& famous);
    std::weak_ptr<RZHotworkFamousCellDelegate> delegate;

    std::shared_ptr<UIImageView> iconImageView;
    std::shared_ptr<UILabel> nameLabel;
    std::shared_ptr<UILabel> descriptionLabel;
    std::shared_ptr<UIButton> followBtn;
    const std::vector<std::shared_ptr<RZWorkList>>& works() const { return m_works; }
    void setWorks(const std::vector<std::shared_ptr<RZWorkList>>& works);
    std::vector<std::shared_ptr<UIImageView>>& imageViews() { return m_imageViews; }
    int64_t isFollow() const { return m_isFollow; }
    void setIsFollow(int64_t code);
    // True while the follow or unfollow request of the person shown is on its way (the button takes
    // no taps meanwhile, in whichever row shows that person).
    bool isFollowing() const;

    void watchUser();
    void click(int64_t tag);
    void followPerson();

    void layoutSubviews() override;

protected:
    explicit RZHotworkFamousCell(CGRect frame) : UICollectionViewCell(frame) {}
    void build();

private:
    std::shared_ptr<RZHotworkFamous> m_famous;
    std::vector<std::shared_ptr<RZWorkList>> m_works;
    std::vector<std::shared_ptr<UIImageView>> m_imageViews;
    int64_t m_isFollow = 0;
};
