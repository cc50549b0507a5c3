#pragma once
// The band at the top of the comments screen that tells which work the comments are on: its
// thumbnail, title, relative time and author's nickname on a light grey ground, with a hairline along
// the bottom edge. Filled from a feed item or a list entry; it keeps no reference to either.
#include <UIKit/UIView.h>

#include <memory>

class UIImageView;
class UILabel;
struct RZFollowWork;
struct RZWorkList;

class RZCommentNewHeader : public UIView {
public:
    static std::shared_ptr<RZCommentNewHeader> initWithFrame(CGRect frame);

    std::shared_ptr<UIImageView> iconView;
    std::shared_ptr<UILabel> titleLabel;
    std::shared_ptr<UILabel> timeLabel;
    std::shared_ptr<UILabel> nameLabel;

    // Thumbnail, title, time and nickname of a feed item; nil changes nothing.
    void setWork(const std::shared_ptr<RZFollowWork>& work);
    // The same from a list entry; nil changes nothing.
    void setList(const std::shared_ptr<RZWorkList>& list);

    void drawRect(CGRect rect) override;

protected:
    explicit RZCommentNewHeader(CGRect frame);
    void stupSubViews();
};
