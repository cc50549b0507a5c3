#pragma once
// The rows of the following feed. The Small row (RZHomePageSMCell) shows an item without preview
// pictures: cover, nickname, title, counters line and like button. The Large row (RZHomePageCMCell)
// shows three preview pictures, the author's avatar, nickname, title, counters line, like button, the
// likers (as many avatars as fit, then the like-count circle showing the last liker) and the latest
// comments with a link to all of them. Rows never talk to the service: taps go to their delegate.
//
// A row's look is filled from its item alone: a reused row clears every picture its new item does not
// load (pictures 2 and 3 after a short picture list, the circle of an item without likers), and drops
// the avatars and comment lines of the item before.
#include <Main/Model/RZFollowWork.h>
#include <UIKit/UITableViewCell.h>

#include <memory>
#include <vector>

class RZGoodBtn;
class RZHomePageCMCell;
class RZHomePageSMCell;
class UIActivityIndicatorView;
class UIButton;
class UIImageView;
class UILabel;

class RZHomePageSMCellDelegate {
public:
    virtual ~RZHomePageSMCellDelegate() = default;
    virtual void homePageSMCell(const std::shared_ptr<RZHomePageSMCell>& cell, const std::shared_ptr<RZFollowWork>& goodWorkWith) {}
};

class RZHomePageCMCellDelegate {
public:
    virtual ~RZHomePageCMCellDelegate() = default;
    virtual void homePageCMCell(const std::shared_ptr<RZHomePageCMCell>& cell, const std::shared_ptr<RZFollowWork>& goodWorkWith) {}
    virtual void homePageCMCellCommentWorkWith(const std::shared_ptr<RZHomePageCMCell>& cell, const std::shared_ptr<RZFollowWork>& work) {}
    virtual void homePageCMCellWatchUserWith(const std::shared_ptr<RZHomePageCMCell>& cell, const std::shared_ptr<RZUser>& user) {}
    virtual void homePageCMCellWatchGoodersWith(const std::shared_ptr<RZHomePageCMCell>& cell, const std::shared_ptr<RZFollowWork>& work) {}
};

// What both rows share: the item, the like button's state and its spinner.
class RZHomePageRow : public UITableViewCell {
public:
    std::shared_ptr<RZFollowWork> work() const { return m_work; }
    std::shared_ptr<UILabel> nameLabel, titleLabel, accessLabel;
    std::shared_ptr<UIView> pointView;
    // The spinner shown while a like runs; made on first use.
    std::shared_ptr<UIActivityIndicatorView> ac();
    std::shared_ptr<UIActivityIndicatorView> existingSpinner() const { return m_ac; }
    virtual std::shared_ptr<UIButton> likeButton() const = 0;
    // The like button's action: marks the item, shows the spinner, tells the delegate.
    void goodWork();

    void setSelected(bool, bool) override {}
    void setHighlighted(bool, bool) override {}

protected:
    using UITableViewCell::UITableViewCell;
    // Selected and closed when liked; spinner in its place while a like runs.
    void showLikeState();
    virtual void tellLike() = 0;
    std::shared_ptr<RZFollowWork> m_work;
    std::shared_ptr<UIActivityIndicatorView> m_ac;
};

class RZHomePageSMCell : public RZHomePageRow {
public:
    static std::shared_ptr<RZHomePageSMCell> create(UITableViewCellStyle style, const std::optional<std::string>& reuseIdentifier);
    std::weak_ptr<RZHomePageSMCellDelegate> delegate;
    void setDelegate(const std::shared_ptr<RZHomePageSMCellDelegate>& d) { delegate = d; }
    void setWork(const std::shared_ptr<RZFollowWork>& work);

    std::shared_ptr<UIImageView> thumbImageView;
    std::shared_ptr<RZGoodBtn> goodBtn;
    std::shared_ptr<UIButton> likeButton() const override;

protected:
    using RZHomePageRow::RZHomePageRow;
    void build();
    void tellLike() override;
};

class RZHomePageCMCell : public RZHomePageRow {
public:
    static std::shared_ptr<RZHomePageCMCell> create(UITableViewCellStyle style, const std::optional<std::string>& reuseIdentifier);
    std::weak_ptr<RZHomePageCMCellDelegate> delegate;
    void setDelegate(const std::shared_ptr<RZHomePageCMCellDelegate>& d) { delegate = d; }
    void setWork(const std::shared_ptr<RZFollowWork>& work);
    void setLikes(const std::vector<std::shared_ptr<RZFans>>& likes);
    void setComments(const std::vector<std::shared_ptr<RZComment>>& comments);

    std::shared_ptr<UIImageView> imaView1, imaView2, imaView3, iconView;
    std::shared_ptr<UIImageView> goodImageView;
    std::shared_ptr<UILabel> googCountLabel;
    std::shared_ptr<UIButton> goodBtn;
    std::shared_ptr<UILabel> commentBtn;
    std::vector<std::shared_ptr<RZFans>> likes;
    std::vector<std::shared_ptr<RZComment>> comments;
    std::vector<std::shared_ptr<UIImageView>> icons;
    std::vector<std::shared_ptr<UILabel>> labels;
    std::shared_ptr<UIButton> likeButton() const override { return goodBtn; }

    // Taps.
    void watchUser();
    void click(long tag);
    void watchGoods();
    void clickComment();

    void drawRect(CGRect rect) override;

protected:
    using RZHomePageRow::RZHomePageRow;
    void build();
    void tellLike() override;
};
