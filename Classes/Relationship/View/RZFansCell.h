#pragma once
// A person row of the fans, likers and user search lists: `type` 1 shows an RZUser (its own Type is
// the relation code), any other type an RZFans (the row's own Type, not its user's).
#include <Relationship/View/RZPersonCell.h>

struct RZFans;
class RZFansCell;

class RZFansCellDelegate {
public:
    virtual ~RZFansCellDelegate() = default;
    virtual void fansCell(const std::shared_ptr<RZFansCell>& cell, const std::shared_ptr<RZUser>& selectedUser) {}
};

class RZFansCell : public RZPersonCell {
public:
    static std::shared_ptr<RZFansCell> create(UITableViewCellStyle style, const std::optional<std::string>& reuseIdentifier);

    int64_t type = 0;
    std::weak_ptr<RZFansCellDelegate> delegate;
    std::shared_ptr<RZFans> fans() const { return m_fans; }
    std::shared_ptr<RZUser> user() const { return m_user; }
    void setFans(const std::shared_ptr<RZFans>& fans);
    void setUser(const std::shared_ptr<RZUser>& user);
    void setDelegate(const std::shared_ptr<RZFansCellDelegate>& d) { delegate = d; }

protected:
    RZFansCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    int64_t relationCode() const override;
    std::function<void(int64_t)> relationWriter() const override;
    std::shared_ptr<RZUser> rowUser() const override;
    const void* recordKey() const override;
    void reportUser(const std::shared_ptr<RZUser>& user) override;

private:
    std::shared_ptr<RZFans> m_fans;
    std::shared_ptr<RZUser> m_user;
};
