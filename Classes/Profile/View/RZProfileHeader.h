#pragma once
// The top block of the profile page, the grid's section header: the round avatar with its sex badge,
// the nickname and introduction, one action button ("编辑个人资料" on the own page, the follow button
// on another user's) and the counter tabs (works, drafts, fans, following; no drafts on another
// user's page) with a red bar under the selected one of works and drafts. It shows what the page
// sets at every dequeue; the tab selection and the bar are its own and survive that. Taps go to the
// delegate by tag (avatar 0, edit 1, works 2, drafts 3, fans 4, following 5); the follow button
// makes its call itself and reports the new relation.
#include <Main/Model/RZUser.h>
#include <UIKit/UICollectionReusableView.h>

#include <cstdint>
#include <memory>

class RZButton;
class RZProfileHeader;
class UIActivityIndicatorView;
class UIButton;
class UIGestureRecognizer;
class UIImage;
class UIImageView;
class UILabel;
class UIView;

class RZProfileHeaderDelegate {
public:
    virtual ~RZProfileHeaderDelegate() = default;
    virtual void profileHeaderSelectedWithIndex(const std::shared_ptr<RZProfileHeader>& header, int64_t selectedWithIndex) {}
    virtual void profileHeaderChangeRelationshipType(const std::shared_ptr<RZProfileHeader>& header, int64_t changeRelationshipType) {}
};

class RZProfileHeader : public UICollectionReusableView {
public:
    static std::shared_ptr<RZProfileHeader> create(CGRect frame = CGRectZero);
    static constexpr const char* reuseIdentifier = "RZProfileHeader";

    std::weak_ptr<RZProfileHeaderDelegate> delegate;
    void setDelegate(const std::shared_ptr<RZProfileHeaderDelegate>& d) { delegate = d; }
    int64_t type = 0;
    void setType(int64_t t);
    std::shared_ptr<RZUser> user;
    void setUser(const std::shared_ptr<RZUser>& u);
    // Display values: each sets a tab title and keeps no copy.
    void setWorkCount(int64_t count);
    void setTrashCount(int64_t count);
    void setFollowerCount(const std::optional<int64_t>& count);
    void setFollowingCount(const std::optional<int64_t>& count);
    int64_t relationshipType = 0;
    void setRelationshipType(int64_t code);
    // The bar goes back under the works tab and the drafts tab takes taps again (the value is not
    // looked at; which tab reports as selected stays).
    void setReSuiss(bool value);

    std::shared_ptr<UIImageView> iconImageView;
    std::shared_ptr<UILabel> nameLabel;
    std::shared_ptr<UILabel> noteLabel;
    std::shared_ptr<UIButton> editBtn;
    std::shared_ptr<UIButton> followingBtn;
    std::shared_ptr<RZButton> worksBtn;
    std::shared_ptr<RZButton> trashBtn;
    std::shared_ptr<RZButton> fansBtn;
    std::shared_ptr<RZButton> attentionBtn;
    std::shared_ptr<UIImageView> sexImageView;
    std::shared_ptr<UIView> sexShdowView;
    std::shared_ptr<UIImageView> arrowImageView;
    std::weak_ptr<RZButton> selectedBtn;
    std::shared_ptr<UIActivityIndicatorView> ac();

    // Actions.
    void workClick(const std::shared_ptr<RZButton>& sender);
    void click(const std::shared_ptr<UIButton>& sender);
    void clickLabel(UIGestureRecognizer& tap);
    void follow();

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

protected:
    explicit RZProfileHeader(CGRect frame) : UICollectionReusableView(frame) {}
    void stupSubViews();

private:
    void report(int64_t index);
    void layoutTabs();
    std::shared_ptr<UIActivityIndicatorView> m_ac;
    std::shared_ptr<UIImage> m_headPicture;
    std::shared_ptr<UIImage> m_malePicture;
    std::shared_ptr<UIImage> m_femalePicture;
};
