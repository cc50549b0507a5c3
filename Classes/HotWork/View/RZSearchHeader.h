#pragma once
// The header over search's works: "相关的人" with "全部", up to seven round avatars of the people
// found, a separator band and "相关作品". It is a + 107 high (a = (W − 68) / 7, the avatar side).
#include <Main/Model/RZUser.h>
#include <UIKit/UICollectionReusableView.h>

#include <memory>
#include <vector>

class RZSearchHeader;
class UIButton;
class UIImageView;
class UILabel;

class RZSearchHeaderDelegate {
public:
    virtual ~RZSearchHeaderDelegate() = default;
    virtual void searchHeaderDidSelectedwithUser(RZSearchHeader&, const std::shared_ptr<RZUser>& user) {}
    virtual void searchHeaderDidSelectedwithUsers(RZSearchHeader&, const std::vector<std::shared_ptr<RZUser>>& users) {}
};

class RZSearchHeader : public UICollectionReusableView {
public:
    static constexpr const char* reuseIdentifier = "RZSearchHeader";
    static std::shared_ptr<RZSearchHeader> create(CGRect frame = CGRectZero);
    // The avatar side and the header's height on this screen.
    static CGFloat avatarSide();
    static CGFloat height();

    const std::vector<std::shared_ptr<RZUser>>& relatedUsers() const { return m_users; }
    void setRelatedUsers(const std::vector<std::shared_ptr<RZUser>>& users);
    std::weak_ptr<RZSearchHeaderDelegate> delegate;
    void setDelegate(const std::shared_ptr<RZSearchHeaderDelegate>& d) { delegate = d; }
    std::vector<std::shared_ptr<UIImageView>>& iconViews() { return m_iconViews; }
    std::shared_ptr<UILabel> peopleTitle, worksTitle;
    std::shared_ptr<UIButton> moreButton;
    std::shared_ptr<UIView> band;

    void selectedUser(long tag);
    void morePerson();

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

protected:
    explicit RZSearchHeader(CGRect frame) : UICollectionReusableView(frame) {}
    void build();

private:
    std::vector<std::shared_ptr<RZUser>> m_users;
    std::vector<std::shared_ptr<UIImageView>> m_iconViews;
};
