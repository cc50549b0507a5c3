/*
 * Supplies the shared person row with data from one of two records, with type choosing between
 * them at each read. The relation code, its writer, the user and the record key all follow that
 * same choice and must keep agreeing. Both setters refill the row at once, so type should be set
 * before them.
 */
#include <Relationship/View/RZFansCell.h>

#include <Main/Model/RZFans.h>

RZFansCell::RZFansCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : RZPersonCell(style, std::move(reuseIdentifier))
{
}

std::shared_ptr<RZFansCell> RZFansCell::create(UITableViewCellStyle style, const std::optional<std::string>& reuseIdentifier)
{
    auto cell = makeObject<RZFansCell>(style, reuseIdentifier);
    cell->setup();
    cell->stupSubViews();
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    return cell;
}

void RZFansCell::setFans(const std::shared_ptr<RZFans>& fans)
{
    m_fans = fans;
    fill();
}

void RZFansCell::setUser(const std::shared_ptr<RZUser>& user)
{
    m_user = user;
    fill();
}

int64_t RZFansCell::relationCode() const
{
    if (type == 1)
        return m_user ? m_user->Type : 0;
    return m_fans ? m_fans->Type : 0;
}

std::function<void(int64_t)> RZFansCell::relationWriter() const
{
    if (type == 1) {
        // The writer holds the record itself, not the cell, so it still changes the record it was
        // made for after the row has been given another one.
        auto user = m_user;
        return [user](int64_t code) {
            if (user)
                user->Type = code;
        };
    }
    auto fans = m_fans;
    return [fans](int64_t code) {
        if (fans)
            fans->Type = code;
    };
}

std::shared_ptr<RZUser> RZFansCell::rowUser() const { return type == 1 ? m_user : (m_fans ? m_fans->User : nullptr); }

const void* RZFansCell::recordKey() const { return type == 1 ? static_cast<const void*>(m_user.get()) : static_cast<const void*>(m_fans.get()); }

void RZFansCell::reportUser(const std::shared_ptr<RZUser>& user)
{
    if (auto d = delegate.lock())
        d->fansCell(self<RZFansCell>(), user);
}
