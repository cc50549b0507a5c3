/*
 * Adapts a follow record to the shared person row. setFollow stores the record and refills the
 * row, and the overrides read the relation code and the user from it. With no record the code is 0
 * and the user null.
 */
#include <Relationship/View/RZFollowingCell.h>

#include <Main/Model/RZAttention.h>

RZFollowingCell::RZFollowingCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : RZPersonCell(style, std::move(reuseIdentifier))
{
}

std::shared_ptr<RZFollowingCell> RZFollowingCell::create(UITableViewCellStyle style, const std::optional<std::string>& reuseIdentifier)
{
    auto cell = makeObject<RZFollowingCell>(style, reuseIdentifier);
    cell->setup();
    cell->stupSubViews();
    return cell;
}

void RZFollowingCell::setFollow(const std::shared_ptr<RZAttention>& follow)
{
    m_follow = follow;
    fill();
}

int64_t RZFollowingCell::relationCode() const { return m_follow ? m_follow->Type : 0; }

std::function<void(int64_t)> RZFollowingCell::relationWriter() const
{
    // Capturing the record and not the cell keeps a late write on the right person when the row
    // has been reused meanwhile.
    auto follow = m_follow;
    return [follow](int64_t code) {
        if (follow)
            follow->Type = code;
    };
}

std::shared_ptr<RZUser> RZFollowingCell::rowUser() const { return m_follow ? m_follow->User : nullptr; }

void RZFollowingCell::reportUser(const std::shared_ptr<RZUser>& user)
{
    // The delegate is held weakly, so once it is gone the tap is dropped.
    if (auto d = delegate.lock())
        d->followingCell(self<RZFollowingCell>(), user);
}
