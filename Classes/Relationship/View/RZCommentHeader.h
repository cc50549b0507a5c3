#pragma once
// The likers row of the work player: the circular avatars of the people who liked the current
// work, as many as fit, packed against the row's right end in list order. A tap on an avatar
// tells the delegate who it was.
#include <Main/Model/RZFans.h>
#include <UIKit/UIView.h>

#include <memory>
#include <vector>

class UIImageView;
class UITapGestureRecognizer;
class RZCommentHeader;

class RZCommentHeaderDelegate {
public:
    virtual ~RZCommentHeaderDelegate() = default;
    virtual void commentHeader(RZCommentHeader& header, const std::shared_ptr<RZUser>& selectedUser) {}
};

class RZCommentHeader : public UIView {
public:
    static std::shared_ptr<RZCommentHeader> initWithFrame(CGRect frame);

    // Keeps the list and rebuilds the avatars: n = min(count, (width − 7) / (31 s)) rounded down,
    // avatar i (24 s square) at x = width − n · 31 s + i · 31 s, centred vertically.
    void setUsers(const std::vector<std::shared_ptr<RZFans>>& users);
    const std::vector<std::shared_ptr<RZFans>>& users() const { return m_users; }
    const std::vector<std::shared_ptr<UIImageView>>& icons() const { return m_icons; }

    // How many avatars a row of this width shows for `count` records on a screen `screenWidth`
    // points wide.
    static size_t fittingCount(CGFloat rowWidth, size_t count, CGFloat screenWidth);

    std::weak_ptr<RZCommentHeaderDelegate> delegate;

    // The avatars' tap action: reports the tapped avatar's record.
    void click(UITapGestureRecognizer& tap);

protected:
    explicit RZCommentHeader(CGRect frame);

private:
    std::vector<std::shared_ptr<RZFans>> m_users;
    std::vector<std::shared_ptr<UIImageView>> m_icons;
    CGFloat m_builtWidth = 0;
};
