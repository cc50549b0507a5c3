/*
 * Fills and pages two people lists, fans and following, on one shared base. viewDidLoad builds the
 * list and its title, attaches a footer and a header, and starts the first refresh; both pull
 * actions end in load, which sends the request and hands the answer's records to apply in the
 * concrete class. That class owns the row vector, and the base reaches it through rowCount,
 * lastCursor and apply. A generation number taken when a request starts is compared when it ends,
 * so an answer for an older set of rows is dropped.
 */
#include <Relationship/Controller/RZFansController.h>

#include <Foundation/Log.h>
#include <Foundation/NSString.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>

// --- shared by both lists ---

RZRelationListController::RZRelationListController(std::string pageName, Texts texts)
    : RZPeopleListController(std::move(pageName))
    , m_texts(texts)
{
}

void RZRelationListController::viewDidLoad()
{
    buildList();
    if (type == 1)
        setTitle(NSString::format(m_texts.otherTitle, user && user->Nickname ? user->Nickname->c_str() : ""));
    else
        setTitle(std::string(m_texts.ownTitle));
}

int64_t RZRelationListController::listedUserId() const
{
    // Without a listed user the id is 0, and load still sends that 0 as userId.
    if (!user)
        return 0;
    return user->ID != 0 ? user->ID : user->Id;
}

std::shared_ptr<UILabel> RZRelationListController::noLabel()
{
    // Built once and then kept, so the own-or-other wording is settled at the first call and does
    // not follow a later setUser.
    if (!m_noLabel) {
        m_noLabel = UILabel::create(CGRectMake(0, 0, tableView->bounds().size.width, 40));
        // The centre sits at 30% of the view's height: with a view 600 high it is at y 180, and
        // the 40-high label spans 160 to 200.
        m_noLabel->setCenter(CGPointMake(m_noLabel->center().x, view()->bounds().size.height * 0.3));
        m_noLabel->setFont(UIFont::systemFontOfSize(14));
        m_noLabel->setTextAlignment(NSTextAlignmentCenter);
        m_noLabel->setNumberOfLines(0);
        m_noLabel->setTextColor(UIColor::colorWithRed(171 / 255.0, 171 / 255.0, 171 / 255.0, 1));
        auto me = RZUserInfoModel::takeUserToken();
        // A missing user counts as 0 on both sides, so with no listed user and nobody signed in
        // the ids match and the own-list text is used.
        const bool own = listedUserId() == (me ? me->ID : 0);
        m_noLabel->setText(std::string(own ? m_texts.ownEmpty : m_texts.otherEmpty));
        tableView->addSubview(m_noLabel);
    }
    return m_noLabel;
}

void RZRelationListController::load(int kind)
{
    auto p = LXMutableDictionary::dictionary();
    p->setObject(Json(listedUserId()), "userId");
    if (kind == 1)
        p->setObject(lastCursor(), "lastId");
    // A next page belongs to the rows of the refresh it was asked under.
    const uint64_t generation = kind == 0 ? startRefresh() : m_generation;
    // The callbacks hold the controller strongly, so it stays alive until the request has answered
    // and me needs no check inside them.
    auto me = self<RZRelationListController>();
    RZNetWorkTool::rzGetWithURL(RZServiceConfig::socialBase() + m_texts.path, p,
        [me, kind, generation](const Json& answer) {
            // The spinner is stopped before the generation check. A dropped answer would otherwise
            // return early and leave its header or footer turning.
            if (kind == 0) {
                if (me->m_header)
                    me->m_header->endRefreshing();
            } else if (me->m_footer) {
                me->m_footer->endRefreshing();
            }
            if (generation != me->m_generation)
                return;
            // An answer without "data" is passed on as null, which recordsOf turns into no rows: a
            // refresh then empties the list and shows the label, while a next page adds nothing.
            const Json* data = JSON::find(answer, "data");
            me->apply(data ? *data : Json(nullptr), kind == 0);
            if (kind == 0)
                me->noLabel()->setHidden(me->rowCount() > 0);
            me->tableView->reloadData();
        },
        [me, kind](const RZFailure& failure) {
            if (kind == 0 && me->m_header)
                me->m_header->endRefreshing();
            if (kind == 1 && me->m_footer)
                me->m_footer->endRefreshing();
            Log::info("people list request failed", Json { { "error", failure.description() } });
        });
}

namespace {

// The records of a "data" list; anything but a list gives none.
template<class T>
std::vector<std::shared_ptr<T>> recordsOf(const Json& data)
{
    if (!data.is_array())
        return {};
    return NSObjectDictAndModel::modelArrayWithDictArray<T>(data).value_or(std::vector<std::shared_ptr<T>>());
}

} // namespace

// --- fans ---

RZFansController::RZFansController()
    : RZRelationListController("粉丝", { "/API/follower/index", "我的粉丝", "%s的粉丝", "没人捧场好寂寞，多多点赞评论，动动手指拉人气！", "TA还没有被关注，快来抢沙发啦^" })
{
}

std::shared_ptr<RZFansController> RZFansController::create() { return makeObject<RZFansController>(); }

void RZFansController::viewDidLoad()
{
    // The base call comes first because it builds the list that the footer and header belong to.
    // The refresh starts last, once m_header is in place.
    RZRelationListController::viewDidLoad();
    addFooter(&RZFansController::loadMoreFans);
    addHeader(&RZFansController::loadFansList);
    m_header->beginRefreshing();
}

std::optional<std::string> RZFansController::lastCursor() const
{
    // An empty list has no cursor, and neither does a last row whose own Id is unset.
    return m_fanses.empty() ? std::nullopt : m_fanses.back()->Id;
}

void RZFansController::apply(const Json& data, bool replace)
{
    auto rows = recordsOf<RZFans>(data);
    if (replace)
        m_fanses = std::move(rows);
    else
        m_fanses.insert(m_fanses.end(), rows.begin(), rows.end());
}

std::shared_ptr<UITableViewCell> RZFansController::cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<RZFansCell>(table.dequeueReusableCellWithIdentifier("RZFansCell"));
    if (!cell)
        cell = RZFansCell::create(UITableViewCellStyleDefault, std::string("RZFansCell"));
    prepareRow(*cell);
    // A row outside the vector, such as row 3 of 3 records, still returns a cell, but no record is
    // put into it. The remaining set-up below is done either way.
    if (indexPath.row >= 0 && size_t(indexPath.row) < m_fanses.size())
        cell->setFans(m_fanses[size_t(indexPath.row)]);
    cell->userId = listedUserId();
    cell->setTableView(tableView);
    cell->setDelegate(self<RZFansController>());
    return cell;
}

// --- following ---

RZAttentionController::RZAttentionController()
    : RZRelationListController("关注", { "/API/following", "我的关注", "%s的关注", "好习惯从关注别人开始，快去关注小伙伴吧~", "这个页猫有点懒，都木有关注别人~" })
{
}

std::shared_ptr<RZAttentionController> RZAttentionController::create() { return makeObject<RZAttentionController>(); }

void RZAttentionController::viewDidLoad()
{
    RZRelationListController::viewDidLoad();
    addFooter(&RZAttentionController::loadMoreFollowing);
    addHeader(&RZAttentionController::loadFllowingList);
    m_header->beginRefreshing();
}

std::optional<std::string> RZAttentionController::lastCursor() const
{
    return m_followings.empty() ? std::nullopt : m_followings.back()->Id;
}

void RZAttentionController::apply(const Json& data, bool replace)
{
    // The records are read before the rows are touched, so replace swaps in a finished vector.
    // With 20 rows shown and 20 more arriving, a refresh leaves 20 and a next page leaves 40.
    auto rows = recordsOf<RZAttention>(data);
    if (replace)
        m_followings = std::move(rows);
    else
        m_followings.insert(m_followings.end(), rows.begin(), rows.end());
}

std::shared_ptr<UITableViewCell> RZAttentionController::cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    // The cast also yields null when the table has no cell to reuse, so that one test decides
    // whether a new cell is made.
    auto cell = std::dynamic_pointer_cast<RZFollowingCell>(table.dequeueReusableCellWithIdentifier("RZFollowingCell"));
    if (!cell)
        cell = RZFollowingCell::create(UITableViewCellStyleDefault, std::string("RZFollowingCell"));
    prepareRow(*cell);
    if (indexPath.row >= 0 && size_t(indexPath.row) < m_followings.size())
        cell->setFollow(m_followings[size_t(indexPath.row)]);
    cell->setTableView(tableView);
    cell->userId = listedUserId();
    cell->setDelegate(self<RZAttentionController>());
    return cell;
}
