/*
 * Builds a two-page pager and runs the feed on its first page. Code that wants rows begins a
 * refresh control rather than sending a request: the control's target sends it, and the answer
 * puts a new list in place and reloads the table. Likes and removals change the shared objects in
 * place instead. Swipes and menu taps meet in hotWorkViewSubViewSelectedAtIndex, which tells them
 * apart by the sender's tag. stupSubViews has to run before any loading or paging method, since
 * these use the controls without a null test. The token is read anew for each sign-in decision, so
 * none rests on a stored answer.
 */
#include <Relationship/Controller/RZHomePageController.h>
#include <Profile/Controller/RZProfileController.h>

#include <HotWork/Controller/RZMorePopleController.h>
#include <HotWork/Controller/RZMoreTopicController.h>
#include <HotWork/Controller/RZSearchController.h>
#include <HotWork/Controller/RZTopicController.h>
#include <Relationship/Controller/RZFollowingWorksController.h>

#include <Edit/Controller/RZFolioEditController.h>
#include <HotWork/Model/RZBanner.h>
#include <HotWork/View/RZHotWorkContentView.h>
#include <Edit/Model/RZPublishModel.h>
#include <Foundation/Dispatch.h>
#include <Foundation/Log.h>
#include <Foundation/NSUserDefaults.h>
#include <Main/Controller/RZNavigationController.h>
#include <Main/Controller/RZTabBarController.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Model/RZWorkList.h>
#include <Main/Other/RZHUDToast.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <MainSetting/Model/RZMainSettingModel.h>
#include <Preview/RZHotWorkPreViewController.h>
#include <Refresh/RefreshControl.h>
#include <Relationship/Controller/RZCommentController.h>
#include <Relationship/Controller/RZGoodViewController.h>
#include <Relationship/Controller/RZSignInPrompt.h>
#include <Relationship/View/RZFollowWorkMeasure.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UINavigationBar.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIScrollView.h>

#include <algorithm>
#include <cmath>

namespace {

// One pager page is one screen wide. The layout, the page arithmetic and the header marker all
// take their width from here and have to agree on it.
double screenW() { return UIScreen::mainScreen()->bounds().size.width; }
double screenH() { return UIScreen::mainScreen()->bounds().size.height; }

// The signed-in record's token, read afresh; empty when nobody is signed in.
std::string currentToken()
{
    // A record without a token gives the same empty string as no record, so callers need a single
    // test for "signed out".
    auto record = RZUserInfoModel::takeUserToken();
    return record && record->usr_token ? *record->usr_token : std::string();
}

} // namespace

std::shared_ptr<RZHomePageHeader> RZHomePageHeader::initWithFrame(CGRect frame)
{
    auto header = makeObject<RZHomePageHeader>(frame);
    header->setBackgroundColor(UIColor::clearColor());
    return header;
}

std::shared_ptr<RZHomePageController> RZHomePageController::create() { return makeObject<RZHomePageController>(); }

// The tab bar keeps this callback, so it holds the controller weakly: it does not keep the page
// alive, and does nothing once the page is gone.
void RZHomePageController::attachToTabBar(RZTabBarController& tabBar)
{
    std::weak_ptr<RZHomePageController> weak = self<RZHomePageController>();
    tabBar.homeFeedReset = [weak] {
        if (auto me = weak.lock())
            me->resetFeed();
    };
}

// Never returns null, even after setWorks was given null, so callers use the result without a
// test.
std::shared_ptr<RZHomePageController::Works> RZHomePageController::works()
{
    if (!m_works)
        m_works = std::make_shared<Works>();
    return m_works;
}

void RZHomePageController::resetFeed()
{
    // Cleared in place, not replaced, so a player opened on this same list object sees it emptied
    // too. The table test allows a call before the view has loaded.
    works()->clear();
    if (tableView)
        tableView->reloadData();
}

void RZHomePageController::removeWorksOf(int64_t workID)
{
    auto list = works();
    // Matches on RelateId, the work, and not on the row's own Id, so several rows of one work all
    // go: RelateIds 7, 9, 7 with workID 7 leave 9. Null rows are dropped as well. The vector
    // itself is edited, so whoever shares it sees the removal.
    list->erase(std::remove_if(list->begin(), list->end(), [workID](const std::shared_ptr<RZFollowWork>& w) { return !w || w->RelateId == workID; }),
        list->end());
    if (tableView)
        tableView->reloadData();
}

std::shared_ptr<UIImageView> RZHomePageController::noWorkImageView()
{
    // Made on first use and placed inside the table, so tableView has to exist by then. The height
    // keeps a 320 by 190 shape: a 375 wide screen gives 190 * 375 / 320, about 222.7. The centre
    // sits at 40% of the table's height.
    if (!m_noWorkImageView) {
        const double W = screenW();
        m_noWorkImageView = UIImageView::create(CGRectMake(0, 0, W, 190 * W / 320));
        m_noWorkImageView->setCenter(CGPointMake(m_noWorkImageView->center().x, 0.4 * tableView->bounds().size.height));
        m_noWorkImageView->setImage(UIImage::imageNamed("no_follow_works"));
        tableView->addSubview(m_noWorkImageView);
    }
    return m_noWorkImageView;
}

void RZHomePageController::viewDidLoad()
{
    // Turned off because the feed table sets its own insets in stupSubViews; automatic ones could
    // be added on top of them.
    setAutomaticallyAdjustsScrollViewInsets(false);
    stupSubViews();
}

void RZHomePageController::stupSubViews()
{
    const double W = screenW();
    view()->setBackgroundColor(UIColor::whiteColor());
    auto nav = navigationController();
    // Without a navigation controller there is no bar to measure, so 44 stands in.
    const double barHeight = nav ? nav->navigationBar()->frame().size.height : 44;
    headerView = RZHomePageHeader::initWithFrame(CGRectMake(0, 0, view()->bounds().size.width / 2, barHeight));
    headerView->setDelegate(self<RZHomePageController>());
    // The tag is how hotWorkViewSubViewSelectedAtIndex knows a tap in this menu from the pager's
    // own reports, which arrive with tag 0.
    headerView->setTag(kHeaderTag);
    headerView->setMenus(Json::array({ { { "Title", "关注" } }, { { "Title", "发现" } } }));
    navigationItem()->setTitleView(headerView);
    navigationItem()->setTitle(std::nullopt);

    scrollView = UIScrollView::create(view()->bounds());
    scrollView->setPagingEnabled(true);
    scrollView->setDelegate(self<RZHomePageController>());
    scrollView->setContentSize(CGSizeMake(2 * W, screenH()));
    scrollView->setShowsHorizontalScrollIndicator(false);
    view()->addSubview(scrollView);

    tableView = UITableView::create(view()->bounds(), UITableViewStylePlain);
    // The table fills the whole view, so these insets are what keeps the first and last rows clear
    // of its top 64 and bottom 50 points.
    tableView->setContentInset(UIEdgeInsetsMake(64, 0, 50, 0));
    tableView->setDataSource(self<RZHomePageController>());
    tableView->setDelegate(self<RZHomePageController>());
    tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    scrollView->addSubview(tableView);
    m_feedHeader = RefreshHeader::header();
    // beginRefreshing ends up in this target, so a pull by hand and a load started from code take
    // the same path.
    m_feedHeader->setRefreshingTarget(self<RZHomePageController>(), &RZHomePageController::getNewFollowingFolios);
    tableView->addSubview(m_feedHeader);
    m_feedFooter = RefreshFooter::footer();
    m_feedFooter->setRefreshingTarget(self<RZHomePageController>(), &RZHomePageController::getMoreFollowingFolios);
    tableView->addSubview(m_feedFooter);

    // Page 1: the discover content, one menu, one empty list.
    auto discover = RZHotWorkContentView::initWithFrame(CGRectMake(W, 0, W, screenH()));
    discover->setIsNotHotWork(true);
    discover->setDelegate(self<RZHomePageController>());
    discover->setMenus(Json::array({ { { "ApiUrl", RZServiceConfig::mainBase() + "/dataflow/hot" } } }));
    // One list for the one menu. It has to be present and empty: loadDataWith(1) starts the first
    // discover load only when pages[0] exists and holds nothing.
    discover->setPages({ std::make_shared<std::vector<std::shared_ptr<RZWorkList>>>() });
    contentView = discover;
    contentView->setBackgroundColor(UIColor::whiteColor());
    scrollView->addSubview(contentView);

    m_searchButton = UIButton::buttonWithType(UIButtonTypeCustom);
    m_searchButton->setFrame(CGRectMake(0, 0, 20, 20));
    m_searchButton->setImage(UIImage::imageNamed("search_btn_nor"), UIControlStateNormal);
    m_searchButton->setAccessibilityLabel(std::string("搜索"));
    // Held weakly because the controller owns the button and the button owns the action; a strong
    // pointer would close a cycle and neither would be freed.
    std::weak_ptr<RZHomePageController> weak = self<RZHomePageController>();
    m_searchButton->addAction([weak](UIControl&) {
        if (auto me = weak.lock())
            me->search();
    }, UIControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(UIBarButtonItem::initWithCustomView(m_searchButton));
}

void RZHomePageController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    const std::string token = currentToken();
    // Unlocked on each appearance, because the user may have signed in since the pager was last
    // locked. The signed-out branch below locks it again.
    scrollView->setScrollEnabled(true);
    // A list changed behind the table's back (items of a closed work removed) is shown as it is.
    if (tableView->numberOfRowsInSection(0) != long(works()->size()))
        tableView->reloadData();
    // The feed is asked for only when signed in and empty, so coming back from a pushed screen
    // keeps the loaded rows. The isRefreshing test avoids a second request while one is running.
    if (works()->empty() && !token.empty() && !m_feedHeader->isRefreshing())
        m_feedHeader->beginRefreshing();
    if (token.empty()) {
        headerView->setIndex(1);
        const double before = scrollView->contentOffset().x;
        scrollView->setContentOffset(CGPointMake(screenW(), 0), false);
        // The marker follows the jump through the scroll report; without a move there is none.
        (void)before;
        // Called directly because a jump made from code ends without a deceleration report, which
        // is what loads a page after a swipe.
        loadDataWith(1);
        // The lock stops swipes only; setContentOffset from code still moves the pager.
        scrollView->setScrollEnabled(false);
    }
    if (auto tabs = std::dynamic_pointer_cast<RZTabBarController>(tabBarController()))
        tabs->setTranslucent(false);
    if (auto nav = navigationController()) {
        // Screens sharing this navigation bar may have hidden or restyled it, so its look is set
        // again on each appearance. Null images bring back the system's own background and shadow.
        nav->setNavigationBarHidden(false, false);
        auto bar = nav->navigationBar();
        bar->setTranslucent(true);
        bar->setBackgroundImage(nullptr, UIBarMetricsDefault);
        bar->setShadowImage(nullptr);
    }
    UMAnalytics::beginLogPageView("主页");
}

void RZHomePageController::viewWillDisappear(bool animated)
{
    UIViewController::viewWillDisappear(animated);
    UMAnalytics::endLogPageView("主页");
}

// --- Pager ---

long RZHomePageController::pageForOffset(double x, double W)
{
    // Guards the division below; a screen without width counts as page 0.
    if (W <= 0)
        return 0;
    // The page changes at half a screen. With W = 320, x = 150 gives floor(-10 / 320) + 1 = 0, and
    // x = 160 gives floor(0) + 1 = 1. Pulling past an edge leaves the range, as x = 500 gives 2
    // and x = -200 gives -1, which the clamp brings back to 1 and 0.
    const long page = long(std::floor((x - W / 2) / W)) + 1;
    return std::clamp(page, 0L, 1L);
}

void RZHomePageController::scrollViewDidScroll(UIScrollView& view)
{
    // The controller is also the feed table's delegate, so the table's vertical scrolling arrives
    // here too and must not move the header marker.
    if (&view != scrollView.get())
        return;
    const double x = scrollView->contentOffset().x;
    // A null sender selects the header-only branch, so this report cannot scroll the pager again.
    // The last argument is the distance since the previous report, so `offset` may be updated only
    // afterwards.
    hotWorkViewSubViewSelectedAtIndex(nullptr, pageForOffset(x, screenW()), x - offset);
    offset = x;
}

void RZHomePageController::scrollViewDidEndDecelerating(UIScrollView& view)
{
    // The feed table's own deceleration is left out; only a finished swipe of the pager loads a
    // page.
    if (&view != scrollView.get())
        return;
    loadDataWith(pageForOffset(scrollView->contentOffset().x, screenW()));
}

void RZHomePageController::hotWorkViewSubViewSelectedAtIndex(const std::shared_ptr<UIView>& sender, long index, double andOffset)
{
    const long tag = sender ? sender->tag() : 0;
    if (tag == 0) {
        // Only the header follows here. The movement is passed on as a share of the screen: 32
        // points on a 320 wide screen become 0.1.
        headerView->setIndex(std::clamp(index, 0L, 1L));
        headerView->setOffset(andOffset / screenW());
        return;
    }
    if (tag != kHeaderTag)
        return;
    // The tap has already chosen "关注" in the menu, so the selection is put back to "发现", where the
    // pager still stands, before sign-in is asked for.
    if (index == 0 && currentToken().empty()) {
        headerView->setIndex(1);
        login();
        return;
    }
    setIndex(index);
}

void RZHomePageController::setIndex(long page)
{
    page = std::clamp(page, 0L, 1L);
    scrollView->setContentOffset(CGPointMake(screenW() * double(page), 0), true);
    auto me = self<RZHomePageController>();
    // The wait of 0.3 s, 300,000,000 ns, lets the scroll animation run before the load starts. The
    // block holds the controller strongly, so `me` is valid when it fires.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(0.3 * NSEC_PER_SEC)), dispatch_get_main_queue(), [me, page] { me->loadDataWith(page); });
}

void RZHomePageController::loadDataWith(long page)
{
    // There is no sign-in test here: the locked pager and the menu tap check keep a signed-out
    // user from reaching page 0. A page that already has rows is left alone, so repeated calls
    // cost no request.
    if (page == 0 && works()->empty() && !m_feedHeader->isRefreshing())
        m_feedHeader->beginRefreshing();
    if (page == 1)
        if (auto discover = contentView)
            if (!discover->pages.empty() && discover->pages[0] && discover->pages[0]->empty())
                if (auto pull = discover->pullDownOf(0); pull && !pull->isRefreshing())
                    pull->beginRefreshing();
}

// --- Feed ---

void RZHomePageController::getNewFollowingFolios() { getFollowingFolios(0, nullptr); }

void RZHomePageController::getMoreFollowingFolios()
{
    auto p = LXMutableDictionary::dictionary();
    // The next page continues after the last row's Id, not its RelateId. With no rows there is
    // nothing to continue from, so the request goes out without "lastId".
    if (!works()->empty())
        p->setObject(works()->back()->Id, "lastId");
    getFollowingFolios(1, p);
}

void RZHomePageController::getFollowingFolios(int kind, const std::shared_ptr<LXMutableDictionary>& withPrame)
{
    // Only a refresh raises the number; a next page takes the current one. If a next page is asked
    // under 4 and a refresh then makes it 5, the page's answer finds 4 != 5 and its rows are not
    // appended to the new list.
    if (kind == 0)
        ++m_feedGeneration;
    const uint64_t generation = m_feedGeneration;
    auto me = self<RZHomePageController>();
    // Both controls end whichever one asked: a refresh that replaces the list also finishes a next
    // page still waiting on the old one.
    auto endControls = [me] {
        me->m_feedHeader->endRefreshing();
        me->m_feedFooter->endRefreshing();
    };
    auto success = [me, kind, generation, endControls](const Json& answer) {
        RZHUDToast::hideHUDForView(me->view());
        if (generation != me->m_feedGeneration) {
            // Belongs to a list that a later refresh replaced: only the control it started ends.
            if (kind == 1)
                me->m_feedFooter->endRefreshing();
            return;
        }
        const Json* data = JSON::find(answer, "data");
        Works items;
        // Missing or malformed data counts as no items: a refresh then shows an empty feed, while
        // a next page leaves the rows as they were.
        if (data && data->is_array())
            items = NSObjectDictAndModel::modelArrayWithDictArray<RZFollowWork>(*data).value_or(Works());
        // A new vector is built, so a player opened earlier keeps its list and its index stays
        // valid. The row objects are still shared, so a like shows on both sides, but later
        // removals no longer do.
        auto list = std::make_shared<Works>();
        // The rows are read when the answer arrives, not when it was asked for, so one removed in
        // between does not come back.
        if (kind == 1)
            *list = *me->works();
        list->insert(list->end(), items.begin(), items.end());
        me->setWorks(list);
        me->noWorkImageView()->setHidden(!list->empty());
        endControls();
        me->tableView->reloadData();
    };
    // The list is not touched, so rows already loaded stay on screen and the user can pull again.
    auto failure = [me, endControls](const RZFailure& failure) {
        endControls();
        RZHUDToast::hideHUDForView(me->view());
        RZHUDToast::showError(std::nullopt, me->view());
        Log::info("following feed request failed", Json { { "error", failure.description() } });
    };
    const std::string url = RZServiceConfig::socialBase() + "/API/dynamic/latest";
    if (withPrame)
        RZNetWorkTool::rzGetWithURL(url, withPrame, success, failure);
    else
        RZNetWorkTool::rzGetWithURL(url, Json(nullptr), success, failure);
}

long RZHomePageController::numberOfRowsInSection(UITableView&, long) { return long(works()->size()); }

CGFloat RZHomePageController::heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    auto list = works();
    // A row outside the list or a null one takes no height.
    if (indexPath.row < 0 || size_t(indexPath.row) >= list->size() || !(*list)[size_t(indexPath.row)])
        return 0;
    return RZFollowWorkMeasure::rowHeight(*(*list)[size_t(indexPath.row)]);
}

std::shared_ptr<UITableViewCell> RZHomePageController::cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto list = works();
    std::shared_ptr<RZFollowWork> work;
    if (indexPath.row >= 0 && size_t(indexPath.row) < list->size())
        work = (*list)[size_t(indexPath.row)];
    // PreviewImgUrl alone decides the kind of cell; a row without it, or with no work at all,
    // falls through to the other kind.
    if (work && work->PreviewImgUrl) {
        // Each kind has its own reuse identifier, so a cell is never reused for the other. An
        // empty queue gives null, and a new cell is made.
        auto cell = std::dynamic_pointer_cast<RZHomePageCMCell>(table.dequeueReusableCellWithIdentifier("RZHomePageCMCell"));
        if (!cell)
            cell = RZHomePageCMCell::create(UITableViewCellStyleDefault, std::string("RZHomePageCMCell"));
        cell->setDelegate(self<RZHomePageController>());
        cell->setWork(work);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<RZHomePageSMCell>(table.dequeueReusableCellWithIdentifier("RZHomePageSMCell"));
    if (!cell)
        cell = RZHomePageSMCell::create(UITableViewCellStyleDefault, std::string("RZHomePageSMCell"));
    cell->setDelegate(self<RZHomePageController>());
    if (work)
        cell->setWork(work);
    return cell;
}

void RZHomePageController::push(const std::shared_ptr<UIViewController>& screen, bool hideBottomBar)
{
    // Has to be set before the push, as UIKit reads it when the screen goes on the stack.
    if (hideBottomBar)
        screen->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController())
        nav->pushViewController(screen, true);
}

void RZHomePageController::didSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto list = works();
    if (indexPath.row < 0 || size_t(indexPath.row) >= list->size())
        return;
    // The player on the feed list itself: a like or a removal on either side is seen by the other.
    auto player = RZFollowingWorksController::init();
    player->setWorks(list);
    player->setIsNew(true);
    player->setCouldBack(true);
    player->setIndex(indexPath.row);
    push(player, true);
}

// --- Rows ---

void RZHomePageController::homePageSMCell(const std::shared_ptr<RZHomePageSMCell>&, const std::shared_ptr<RZFollowWork>& work) { like(work); }
void RZHomePageController::homePageCMCell(const std::shared_ptr<RZHomePageCMCell>&, const std::shared_ptr<RZFollowWork>& work) { like(work); }

void RZHomePageController::like(const std::shared_ptr<RZFollowWork>& work)
{
    if (!work)
        return;
    // Nothing in the row changes until the server accepts the like. Both answers hold the work
    // strongly, so it can be updated even if a refresh has taken it out of the feed by then.
    auto p = LXMutableDictionary::dictionary();
    p->setObject(Json(work->RelateId), "relateId");
    p->setObject(Json(1), "type");
    auto me = self<RZHomePageController>();
    RZNetWorkTool::rzPostWithURL(RZServiceConfig::socialBase() + "/API/comment/add", p,
        [me, work](const Json&) {
            // A work may come without totals; they are created here so that the first like has
            // something to count in.
            if (!work->Total)
                work->Total = std::make_shared<RZTotal>();
            work->Total->IsLike = true;
            // The count is raised locally, 4 to 5, and not read from the answer.
            work->Total->Like += 1;
            work->gooding = false;
            auto record = RZUserInfoModel::takeUserToken();
            // A liker is built from the signed-in record so that the user shows among the likers
            // without another request. With no record the entry is still added, without name or
            // photo.
            auto fans = std::make_shared<RZFans>();
            fans->Type = -1;
            fans->User = std::make_shared<RZUser>();
            if (record) {
                fans->User->HeadPhoto = record->headimgurl;
                fans->User->Nickname = record->nickname;
                fans->User->ID = record->ID;
                fans->User->Id = record->ID;
            }
            // The new liker goes in front: A, B becomes the user, A, B.
            std::vector<std::shared_ptr<RZFans>> likes { fans };
            likes.insert(likes.end(), work->Likes.begin(), work->Likes.end());
            work->Likes = std::move(likes);
            me->tableView->reloadData();
        },
        [me, work](const RZFailure& failure) {
            // The row gets its button back: the like can be tried again.
            work->gooding = false;
            me->tableView->reloadData();
            RZHUDToast::showError(std::nullopt, me->view());
            Log::info("like failed", Json { { "error", failure.description() } });
        });
}

void RZHomePageController::homePageCMCellCommentWorkWith(const std::shared_ptr<RZHomePageCMCell>&, const std::shared_ptr<RZFollowWork>& work)
{
    if (!work)
        return;
    auto comments = RZCommentController::create();
    comments->setWorkId(work->RelateId);
    // A work without its author passes 0, and one without totals counts as not liked.
    comments->setUserId(work->User ? work->User->Id : 0);
    comments->setIsLike(work->Total && work->Total->IsLike);
    comments->setWork(work);
    push(comments, true);
}

void RZHomePageController::homePageCMCellWatchGoodersWith(const std::shared_ptr<RZHomePageCMCell>&, const std::shared_ptr<RZFollowWork>& work)
{
    if (!work)
        return;
    // `type` stays at its default 0, the likers. No list is handed over, so that screen starts
    // without rows and loads them itself when it is about to show.
    auto likers = RZGoodViewController::create();
    likers->setWorkID(work->RelateId);
    auto record = RZUserInfoModel::takeUserToken();
    likers->setUserID(record ? record->ID : 0);
    push(likers, true);
}

void RZHomePageController::homePageCMCellWatchUserWith(const std::shared_ptr<RZHomePageCMCell>&, const std::shared_ptr<RZUser>& user)
{
    if (!user)
        return;
    push(RZProfileController::otherUserPage(user), true);
}

// --- Discover ---

void RZHomePageController::hotWorkViewSubViewSelectedWithBanner(const std::shared_ptr<UIView>&, const std::shared_ptr<RZBanner>& banner)
{
    if (!banner)
        return;
    switch (banner->Type) {
    case RZBannerTypeWork: {
        // A work banner without its work opens nothing. Otherwise the player gets a new list of
        // one, so index 0 is its only row.
        if (!banner->Work)
            return;
        auto player = RZFollowingWorksController::init();
        player->setWorks(std::vector<std::shared_ptr<RZWorkList>> { banner->Work });
        player->setIsBanner(true);
        player->setNeedLoadTotal(false);
        player->setCouldBack(true);
        player->setIndex(0);
        push(player, true);
        return;
    }
    case RZBannerTypeTemplate:
        openTemplate(banner->Url.value_or(""), banner->WorkId);
        return;
    case RZBannerTypePage: {
        auto viewer = RZHotWorkPreViewController::create();
        viewer->setUrl(banner->Url);
        push(viewer, true);
        return;
    }
    default:
        return;
    }
}

void RZHomePageController::hotWorkViewSubViewSelectedWithPrame(const std::shared_ptr<UIView>&, const std::shared_ptr<LXMutableDictionary>& prame)
{
    auto topic = RZTopicController::create();
    topic->setPrame(prame);
    push(topic, true);
}

void RZHomePageController::hotWorkViewSubViewSelectedWithWorks(const std::shared_ptr<UIView>&, const RZWorkLists& works, long index)
{
    // The index comes from the sender, so it is checked against the list before the player is
    // given both.
    if (!works || index < 0 || size_t(index) >= works->size())
        return;
    // The player on the discover grid's list itself.
    auto player = RZFollowingWorksController::init();
    player->setWorks(works);
    player->setNeedLoadTotal(false);
    player->setCouldBack(true);
    player->setIndex(index);
    push(player, true);
}

void RZHomePageController::moreTopics() { push(RZMoreTopicController::create(), true); }
void RZHomePageController::morePople() { push(RZMorePopleController::create(), true); }

bool RZHomePageController::isUnderMainBase(const std::string& url)
{
    const std::string base = RZServiceConfig::mainBase();
    // An empty base would be a prefix of every address, so it accepts none. Backslashes are
    // refused because some URL parsers read them as slashes and would see a different path from
    // the one tested here.
    if (base.empty() || url.find('\\') != std::string::npos)
        return false;
    const std::string n = RZServiceConfig::normalisedBase(url);
    if (n.size() < base.size() || n.compare(0, base.size(), base) != 0)
        return false;
    // A shared prefix is not enough; it has to end at a path or query boundary. With a base ending
    // in "/main", "/main/hot" and "/main?x=1" pass, but "/mainland" does not.
    if (n.size() > base.size() && n[base.size()] != '/' && n[base.size()] != '?')
        return false;
    // No step out of the base's path ("/main/../social").
    const std::string path = n.substr(base.size(), n.find_first_of("?#", base.size()) - base.size());
    // `path` is what follows the base, up to the first "?" or "#", so dots in a query do not
    // count. "/../social" is caught by the first test; "/a/.." has no closing slash and needs the
    // last one. A name such as "/a..b" passes.
    return path.find("/../") == std::string::npos && path.find("/./") == std::string::npos && (path.size() < 3 || path.compare(path.size() - 3, 3, "/..") != 0);
}

void RZHomePageController::openTemplate(const std::string& Url, int64_t WorkId)
{
    if (currentToken().empty()) {
        login();
        return;
    }
    // Checked before the request is built, so a refused address causes no traffic and no loading
    // message.
    if (!isUnderMainBase(Url)) {
        Log::warning("template address outside the main service refused", Json { { "url", Url } });
        return;
    }
    auto p = LXMutableDictionary::dictionary();
    p->setObject(Json(WorkId), "workid");
    RZHUDToast::showMessage(std::string("努力加载中..."), view());
    auto me = self<RZHomePageController>();
    RZNetWorkTool::rzPostWithURL(Url, p,
        [me](const Json& answer) {
            RZHUDToast::hideHUDForView(me->view());
            const Json* data = JSON::dictionary(answer, "data");
            auto work = data ? NSObjectDictAndModel::modelWithKeyValues<RZPublishModel>(*data) : nullptr;
            if (!work || work->ID <= 0) {
                // Nothing to edit: no editor on an empty work, no settings row under work 0.
                RZHUDToast::showError(std::string("出错啦"), me->view());
                return;
            }
            // Only values the work carries are copied; for the rest the setting keeps the defaults
            // of RZMainSettingModel.
            RZMainSettingModel setting;
            setting.ID = work->ID;
            setting.Guid = work->Guid;
            if (work->BackgroundColor)
                setting.backgroundColor = work->BackgroundColor;
            if (work->Mode)
                setting.mode = work->Mode;
            if (work->Switch)
                setting.animation = work->Switch;
            if (work->BackgroundMusic)
                setting.bgm = work->BackgroundMusic;
            // A failed save is only logged, and the editor opens all the same.
            if (!RZSqliteTool::saveMainSetting(setting))
                Log::warning("template settings not stored", Json { { "work", work->ID } });
            // Uses the same ID as the settings row above. Both are written before the editor is
            // pushed, so they are in place when it opens.
            NSUserDefaults::standardUserDefaults()->setInteger(work->ID, "SettingWorkID");
            auto editor = RZFolioEditController::create();
            editor->publishModel = work;
            me->push(editor, false);
        },
        [me](const RZFailure& failure) {
            RZHUDToast::hideHUDForView(me->view());
            Log::info("template request failed", Json { { "error", failure.description() } });
        });
}

void RZHomePageController::search()
{
    if (currentToken().empty()) {
        login();
        return;
    }
    auto screen = RZSearchController::create();
    // A presented screen is outside this tab's navigation stack, so it gets a navigation
    // controller of its own to push from.
    presentViewController(RZNavigationController::initWithRootViewController(screen), false);
}

void RZHomePageController::login() { RZSignInPrompt::present(self<RZHomePageController>()); }
