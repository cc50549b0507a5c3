#pragma once
// One entry of the profile page's grid, in one of two looks. A published work (own page or another
// user's) is a full-width row: the day column, the cover, the title, two counter lines and the more
// button, which opens a white band with edit, privacy and delete over the row's right part. A draft
// is a tile: the cover under a dark edit cover, with "彻底删除" and "发布" along its bottom. Buttons
// report to the delegate with the cell; the page reads the entry from the cell's place in the grid.
// Each setList closes the band, so a reused cell never carries another entry's overlay.
#include <Main/Model/RZWorkList.h>
#include <UIKit/UICollectionViewCell.h>

#include <memory>
#include <optional>
#include <string>

class RZProfileCell;
class UIButton;
class UIGestureRecognizer;
class UIImage;
class UIImageView;
class UILabel;
class UIView;

class RZProfileCellDelegate {
public:
    virtual ~RZProfileCellDelegate() = default;
    virtual void editProfileWorkWithProfileCell(const std::shared_ptr<RZProfileCell>&) {}
    virtual void privacyProfileWorkWithProfileCell(const std::shared_ptr<RZProfileCell>&) {}
    virtual void deleteProfileWorkWithProfileCell(const std::shared_ptr<RZProfileCell>&) {}
    virtual void issueProfileWorkWithProfileCell(const std::shared_ptr<RZProfileCell>&) {}
};

class RZProfileCell : public UICollectionViewCell {
public:
    static std::shared_ptr<RZProfileCell> create(CGRect frame = CGRectZero);
    static constexpr const char* reuseIdentifier = "RZProfileCell";

    // Set before list (setList reads them); the delegate after it.
    bool isTrash = false;
    void setIsTrash(bool v) { isTrash = v; }
    bool isOther = false;
    void setIsOther(bool v);
    bool isDay = false;
    void setIsDay(bool v) { isDay = v; }
    std::shared_ptr<RZWorkList> list;
    void setList(const std::shared_ptr<RZWorkList>& entry);
    std::weak_ptr<RZProfileCellDelegate> delegate;
    void setDelegate(const std::shared_ptr<RZProfileCellDelegate>& d) { delegate = d; }

    std::shared_ptr<UIImageView> imageView;
    std::shared_ptr<UIImageView> imageBackView;
    std::shared_ptr<UILabel> nameLabel;
    std::shared_ptr<UILabel> timeLabel1; // day
    std::shared_ptr<UILabel> timeLabel2; // month
    std::shared_ptr<UIView> pointView;
    std::shared_ptr<UILabel> accessLabel1; // likes and comments
    std::shared_ptr<UILabel> accessLabel2; // visits and shares
    std::shared_ptr<UIButton> moreBtn;
    std::shared_ptr<UIButton> editBtn;
    std::shared_ptr<UIButton> neweditBtn;
    std::shared_ptr<UIButton> deleteBtn;
    std::shared_ptr<UIButton> privacyBtn;
    std::shared_ptr<UIButton> destoryBtn;
    std::shared_ptr<UIButton> issueBtn;
    std::shared_ptr<UIImageView> privacyImageView;
    // The overlay band, made on first use below editBtn.
    std::shared_ptr<UIView> shdowView();
    bool hasShdowView() const { return m_shdowView != nullptr; }

    void more();
    void tap(UIGestureRecognizer&);
    void editWork();
    void privacyWork();
    void deleteWork();
    void issueWork();

    void layoutSubviews() override;

protected:
    explicit RZProfileCell(CGRect frame) : UICollectionViewCell(frame) {}
    void stupSubViews();

private:
    void layoutRow();
    void layoutTile();
    void closeOverlay();
    // The title label's height for `title` at `width`, measured again only when either changed.
    CGFloat titleHeight(const std::string& title, CGFloat width);
    std::shared_ptr<UIView> m_shdowView;
    std::shared_ptr<UIImage> m_placeholder;
    std::shared_ptr<UIImage> m_onlySelf;
    std::shared_ptr<UIImage> m_onlyFriends;
    std::optional<std::string> m_measuredTitle;
    CGFloat m_measuredWidth = 0;
    CGFloat m_measuredHeight = 0;
};
