/*
 * Declares the row and the delegate that hears which user was picked on it. The base class does
 * the shared row work and gets its data through the protected overrides, which all read the single
 * record stored by setFollow.
 */
#pragma once
// A person row of the following list: an RZAttention, whose own Type is the relation code.
#include <Relationship/View/RZPersonCell.h>

struct RZAttention;
class RZFollowingCell;

class RZFollowingCellDelegate {
public:
    virtual ~RZFollowingCellDelegate() = default;
    // The empty body lets a delegate ignore the event.
    virtual void followingCell(const std::shared_ptr<RZFollowingCell>& cell, const std::shared_ptr<RZUser>& selectedUser) {}
};

class RZFollowingCell : public RZPersonCell {
public:
    static std::shared_ptr<RZFollowingCell> create(UITableViewCellStyle style, const std::optional<std::string>& reuseIdentifier);

    // Weak, so a screen that owns its rows and is also their delegate forms no ownership cycle.
    std::weak_ptr<RZFollowingCellDelegate> delegate;
    std::shared_ptr<RZAttention> follow() const { return m_follow; }
    void setFollow(const std::shared_ptr<RZAttention>& follow);
    void setDelegate(const std::shared_ptr<RZFollowingCellDelegate>& d) { delegate = d; }

protected:
    RZFollowingCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    int64_t relationCode() const override;
    std::function<void(int64_t)> relationWriter() const override;
    std::shared_ptr<RZUser> rowUser() const override;
    // The record's address serves as its identity, so two records with equal contents still
    // differ; it is null when the row has no record.
    const void* recordKey() const override { return m_follow.get(); }
    void reportUser(const std::shared_ptr<RZUser>& user) override;

private:
    std::shared_ptr<RZAttention> m_follow;
};
