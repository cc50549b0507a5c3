#pragma once
// The likers of a work (`type` 0) or the users matching a search (`type` 1, continued from search).
//
// Likers: header and footer both ask for the rows after the last one ("lastid", lower case) and
// append, so the list never starts over while open; it loads whenever it is about to show with no
// rows. A list handed over with setGoods is used itself: rows loaded later land in the opener's list.
// User search: pages by number; a list handed users starts at page 1; only the footer loads, with
// the search text it was opened with.
#include <Main/Model/RZFans.h>
#include <Relationship/Controller/RZPeopleListController.h>
#include <Relationship/View/RZFansCell.h>

#include <vector>

class RZGoodViewController : public RZPeopleListController, public RZFansCellDelegate {
public:
    using Likers = std::vector<std::shared_ptr<RZFans>>;
    using Users = std::vector<std::shared_ptr<RZUser>>;

    static std::shared_ptr<RZGoodViewController> create();

    int64_t type = 0;
    int64_t workID = 0;
    int64_t userID = 0;
    std::optional<std::string> textKey;
    int64_t page = 0;
    void setType(int64_t t) { type = t; }
    void setWorkID(int64_t id) { workID = id; }
    void setUserID(int64_t id) { userID = id; }
    void setTextKey(const std::optional<std::string>& key) { textKey = key; }

    // The rows: likers (type 0) or users (type 1); made empty on first read.
    std::shared_ptr<Likers> goods();
    std::shared_ptr<Users> goodUsers();
    void setGoods(const std::shared_ptr<Likers>& list) { m_goods = list; }
    void setGoods(const std::shared_ptr<Users>& list) { m_users = list; }

    void loadMoreGoods();
    void loadMoreUsers();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    long numberOfRowsInSection(UITableView&, long) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override;
    void fansCell(const std::shared_ptr<RZFansCell>&, const std::shared_ptr<RZUser>& selectedUser) override;

protected:
    RZGoodViewController();

private:
    std::shared_ptr<Likers> m_goods;
    std::shared_ptr<Users> m_users;
};
