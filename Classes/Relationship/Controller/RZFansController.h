#pragma once
// The fans list (who follows `user`) and the following list (whom `user` follows). `type` 0 is the
// signed-in user's own list, 1 another user's; it picks the title only. The header refreshes (the
// rows are replaced), the footer continues after the last row's Id; the empty-list text follows the
// user ids, not `type`.
#include <Main/Model/RZAttention.h>
#include <Main/Model/RZFans.h>
#include <Relationship/Controller/RZPeopleListController.h>
#include <Relationship/View/RZFansCell.h>
#include <Relationship/View/RZFollowingCell.h>

#include <vector>

class UILabel;

class RZRelationListController : public RZPeopleListController {
public:
    std::shared_ptr<RZUser> user;
    int64_t type = 0;
    void setUser(const std::shared_ptr<RZUser>& u) { user = u; }
    void setType(int64_t t) { type = t; }

    // The empty-list label, made by the first successful refresh.
    std::shared_ptr<UILabel> noLabel();
    std::shared_ptr<UILabel> existingNoLabel() const { return m_noLabel; }

    void viewDidLoad() override;

protected:
    struct Texts {
        const char* path;
        const char* ownTitle;
        const char* otherTitle; // with the nickname
        const char* ownEmpty;
        const char* otherEmpty;
    };
    RZRelationListController(std::string pageName, Texts texts);
    // The listed user's id: its ID, or its Id when ID is 0.
    int64_t listedUserId() const;
    // Refresh (kind 0) or continue (kind 1); the answer's "data" becomes the rows through `apply`.
    void load(int kind);
    virtual size_t rowCount() const = 0;
    virtual std::optional<std::string> lastCursor() const = 0;
    virtual void apply(const Json& data, bool replace) = 0;

    Texts m_texts;
    std::shared_ptr<UILabel> m_noLabel;
};

class RZFansController : public RZRelationListController, public RZFansCellDelegate {
public:
    static std::shared_ptr<RZFansController> create();
    std::vector<std::shared_ptr<RZFans>>& fanses() { return m_fanses; }

    void loadFansList() { load(0); }
    void loadMoreFans() { load(1); }

    long numberOfRowsInSection(UITableView&, long) override { return long(m_fanses.size()); }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override;
    void fansCell(const std::shared_ptr<RZFansCell>&, const std::shared_ptr<RZUser>& selectedUser) override { openProfile(selectedUser); }

protected:
    RZFansController();
    void viewDidLoad() override;
    size_t rowCount() const override { return m_fanses.size(); }
    std::optional<std::string> lastCursor() const override;
    void apply(const Json& data, bool replace) override;

private:
    std::vector<std::shared_ptr<RZFans>> m_fanses;
};

class RZAttentionController : public RZRelationListController, public RZFollowingCellDelegate {
public:
    static std::shared_ptr<RZAttentionController> create();
    std::vector<std::shared_ptr<RZAttention>>& followings() { return m_followings; }

    void loadFllowingList() { load(0); }
    void loadMoreFollowing() { load(1); }

    long numberOfRowsInSection(UITableView&, long) override { return long(m_followings.size()); }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override;
    void followingCell(const std::shared_ptr<RZFollowingCell>&, const std::shared_ptr<RZUser>& selectedUser) override { openProfile(selectedUser); }

protected:
    RZAttentionController();
    void viewDidLoad() override;
    size_t rowCount() const override { return m_followings.size(); }
    std::optional<std::string> lastCursor() const override;
    void apply(const Json& data, bool replace) override;

private:
    std::vector<std::shared_ptr<RZAttention>> m_followings;
};
