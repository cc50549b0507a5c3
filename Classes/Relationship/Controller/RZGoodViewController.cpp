/*
 * Shows a list of people in one of two modes chosen by `type`: the likers of the work `workID`,
 * or, for type 1, the users found by searching for `textKey`. Each mode has its own shared list,
 * and the table's row count and cells read from whichever list is active. The loaders append to
 * that list, reload the table and then end the refresh controls. `type` and the key or id have to
 * be set before the view loads, because that is when the loaders are attached. Tapping a person
 * pushes their profile page.
 */
#include <Relationship/Controller/RZGoodViewController.h>
#include <Profile/Controller/RZProfileController.h>

#include <Foundation/Log.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <UIKit/UINavigationController.h>

RZGoodViewController::RZGoodViewController()
    : RZPeopleListController("赞")
{
}

std::shared_ptr<RZGoodViewController> RZGoodViewController::create() { return makeObject<RZGoodViewController>(); }

// Created on first use, so callers never get null. The list is shared, not copied: rows added
// through the returned pointer are the ones the table shows.
std::shared_ptr<RZGoodViewController::Likers> RZGoodViewController::goods()
{
    if (!m_goods)
        m_goods = std::make_shared<Likers>();
    return m_goods;
}

std::shared_ptr<RZGoodViewController::Users> RZGoodViewController::goodUsers()
{
    if (!m_users)
        m_users = std::make_shared<Users>();
    return m_users;
}

void RZGoodViewController::viewDidLoad()
{
    // A list filled before the view loads counts as page 1, so the next search asks for page 1 + 1
    // = 2 rather than fetching the same users again.
    if (type == 1 && !goodUsers()->empty())
        page = 1;
    if (type != 1 && !goods()->empty())
        page = 1;
    buildList();
    if (type == 0) {
        addFooter(&RZGoodViewController::loadMoreGoods);
        addHeader(&RZGoodViewController::loadMoreGoods);
        setTitle(std::string("赞过的用户"));
    } else {
        addFooter(&RZGoodViewController::loadMoreUsers);
    }
}

void RZGoodViewController::viewWillAppear(bool animated)
{
    RZPeopleListController::viewWillAppear(animated);
    if (auto nav = navigationController())
        nav->setNavigationBarHidden(false, false);
    // Only an empty list triggers a load here, so coming back from a profile keeps the rows
    // already loaded.
    const bool empty = type == 1 ? goodUsers()->empty() : goods()->empty();
    if (empty && m_header && !m_header->isRefreshing())
        m_header->beginRefreshing();
}

void RZGoodViewController::loadMoreGoods()
{
    auto p = LXMutableDictionary::dictionary();
    p->setObject(Json(workID), "relateId");
    auto list = goods();
    // Paging continues from the Id of the last row held; `page` plays no part. With an empty list
    // `lastid` is left out.
    if (!list->empty())
        p->setObject(list->back()->Id, "lastid");
    auto me = self<RZGoodViewController>();
    // Footer and header share this loader, which can't tell which one started it, so both are
    // ended, on success and failure alike. Capturing `me` strongly keeps the controller alive
    // until the answer arrives.
    auto end = [me] {
        if (me->m_footer)
            me->m_footer->endRefreshing();
        if (me->m_header)
            me->m_header->endRefreshing();
    };
    RZNetWorkTool::rzGetWithURL(RZServiceConfig::socialBase() + "/API/comment/like", p,
        [me, list, end](const Json& answer) {
            const Json* data = JSON::find(answer, "data");
            if (data && data->is_array())
                for (auto& f : NSObjectDictAndModel::modelArrayWithDictArray<RZFans>(*data).value_or(Likers()))
                    list->push_back(f);
            me->tableView->reloadData();
            end();
        },
        [end](const RZFailure& failure) {
            end();
            Log::info("likers request failed", Json { { "error", failure.description() } });
        });
}

void RZGoodViewController::loadMoreUsers()
{
    auto p = LXMutableDictionary::dictionary();
    p->setObject(textKey, "key");
    p->setObject(Json(1), "type");
    p->setObject(Json(page + 1), "page");
    auto list = goodUsers();
    auto me = self<RZGoodViewController>();
    RZNetWorkTool::rzGetWithURL(RZServiceConfig::mainBase() + "/Workv2/Search", p,
        [me, list](const Json& answer) {
            const Json* data = JSON::find(answer, "data");
            Users found;
            if (data && data->is_array())
                found = NSObjectDictAndModel::modelArrayWithDictArray<RZUser>(*data).value_or(Users());
            // The page advances only when users came back. After an empty answer or a failure, the
            // next pull asks for the same page again.
            if (!found.empty())
                me->page += 1;
            list->insert(list->end(), found.begin(), found.end());
            me->tableView->reloadData();
            if (me->m_footer)
                me->m_footer->endRefreshing();
        },
        [me](const RZFailure& failure) {
            if (me->m_footer)
                me->m_footer->endRefreshing();
            Log::info("user search request failed", Json { { "error", failure.description() } });
        });
}

long RZGoodViewController::numberOfRowsInSection(UITableView&, long)
{
    return long(type == 1 ? goodUsers()->size() : goods()->size());
}

std::shared_ptr<UITableViewCell> RZGoodViewController::cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<RZFansCell>(table.dequeueReusableCellWithIdentifier("RZFansCell"));
    if (!cell)
        cell = RZFansCell::create(UITableViewCellStyleDefault, std::string("RZFansCell"));
    prepareRow(*cell);
    // A negative row becomes SIZE_MAX, which fails the bounds checks below instead of indexing the
    // list.
    const size_t row = indexPath.row >= 0 ? size_t(indexPath.row) : SIZE_MAX;
    cell->type = type == 1 ? 1 : 0;
    cell->setDelegate(self<RZGoodViewController>());
    if (type == 1) {
        auto list = goodUsers();
        if (row < list->size())
            cell->setUser((*list)[row]);
    } else {
        auto list = goods();
        if (row < list->size())
            cell->setFans((*list)[row]);
    }
    cell->userId = userID;
    cell->setTableView(tableView);
    return cell;
}

void RZGoodViewController::fansCell(const std::shared_ptr<RZFansCell>&, const std::shared_ptr<RZUser>& selectedUser)
{
    auto nav = navigationController();
    if (!nav || !selectedUser)
        return;
    // The profile page goes over the list with the tab bar's flag cleared; its back puts it back.
    hidesBottomBarWhenPushed = false;
    // Held weakly, so the callback kept for the profile page does not keep this list alive.
    std::weak_ptr<RZGoodViewController> weak = self<RZGoodViewController>();
    auto profile = RZProfileController::otherUserPage(selectedUser, [weak] {
        if (auto me = weak.lock())
            me->hidesBottomBarWhenPushed = true;
    });
    profile->hidesBottomBarWhenPushed = false;
    nav->pushViewController(profile, true);
}
