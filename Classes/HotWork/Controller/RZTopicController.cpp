/*
 * Serves as two screens, chosen by prame: with one, a topic page with a grid of works; without, a
 * table for picking a topic. viewDidLoad() and viewWillAppear() both branch on it, so it has to be
 * set before the view loads. Appearing starts the refresh header, whose target loads the data:
 * getNewHotWorks() for the grid, getFolioTopics() for the table. Answers must pass a generation or
 * load number test before they change a list, and the counters of the works come in a second
 * request. back() leaves either screen and hands defultTopic to the delegate.
 */
#include <HotWork/Controller/RZTopicController.h>

#include <Foundation/Log.h>
#include <Foundation/NSString.h>
#include <HotWork/Controller/RZHotWorkScreens.h>
#include <HotWork/View/RZTopicHeader.h>
#include <HotWork/View/RZHotWorkCell.h>
#include <Main/Category/UIImage+Category.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Model/RZTotal.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <QuartzCore/CALayer.h>
#include <Refresh/RefreshControl.h>
#include <Relationship/View/RZFolioTopicCell.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UICollectionViewFlowLayout.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImage.h>
#include <UIKit/UINavigationBar.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UIScreen.h>
#include <SDK/Umeng/UMAnalytics.h>

namespace {

// Compared with the grid's scroll offset in applyBarSwitch(). It is in fixed points, while the
// tiles and the header scale with the screen width.
constexpr CGFloat kBarSwitchOffset = 128;

CGFloat screenWidth() { return UIScreen::mainScreen()->bounds().size.width; }

std::vector<std::shared_ptr<RZWorkList>> worksOf(const Json& answer)
{
    const Json* data = JSON::find(answer, "data");
    // A missing list, or anything but a list, is an empty page.
    auto list = data ? NSObjectDictAndModel::modelArrayWithDictArray<RZWorkList>(*data) : std::nullopt;
    return list.value_or(std::vector<std::shared_ptr<RZWorkList>> {});
}

// The first row of the picker, meaning no topic. The selection code treats row 0 as this entry, so
// it has to stay at the front.
std::shared_ptr<RZFolioTopic> noTopic()
{
    auto none = std::make_shared<RZFolioTopic>();
    none->EventWorkRule = "无";
    return none;
}

} // namespace

std::shared_ptr<RZTopicPrame> RZTopicPrame::forTopic(const std::shared_ptr<RZHotworkTopic>& topic)
{
    auto p = std::make_shared<RZTopicPrame>();
    p->ApiUrl = RZServiceConfig::mainBase() + "/dataflow/topicWorks";
    p->TopicId = topic ? topic->Id : 0;
    p->Topic = topic;
    return p;
}

std::shared_ptr<RZTopicController> RZTopicController::create() { return makeObject<RZTopicController>(); }

// Builds the parameters from a dictionary and passes them to the other overload. An ApiUrl that is
// not a string falls back to the default address, a TopicId that is not an integer to 0. A null
// dictionary gives a null prame and so the picker.
void RZTopicController::setPrame(const std::shared_ptr<LXMutableDictionary>& value)
{
    std::shared_ptr<RZTopicPrame> p;
    if (value) {
        p = std::make_shared<RZTopicPrame>();
        const Json* api = value->objectForKey("ApiUrl");
        const Json* id = value->objectForKey("TopicId");
        p->ApiUrl = api && api->is_string() ? api->get<std::string>() : RZServiceConfig::mainBase() + "/dataflow/topicWorks";
        p->TopicId = id && id->is_number_integer() ? id->get<int64_t>() : 0;
        p->Topic = RZHotworkTopic::topicInPrame(*value);
    }
    setPrame(p);
}

void RZTopicController::setPrame(const std::shared_ptr<RZTopicPrame>& value)
{
    prame = value;
    if (prame)
        hotWorkTopic = prame->Topic;
    else
        setTitle(std::string("更多话题"));
}

// Sizes are meant for a width of 320 points and scaled by u. Two tiles and the gap of 2 fill a
// row: 159 + 2 + 159 = 320. At a width of 375 a tile is about 186.3 and the gap about 2.3, which
// again adds up to 375.
CGSize RZTopicController::tileSize()
{
    const CGFloat u = screenWidth() / 320;
    return CGSizeMake(159 * u, 159 * u);
}

CGSize RZTopicController::headerSize()
{
    const CGFloat W = screenWidth();
    return CGSizeMake(W, W * 116.5 / 300);
}

// Made on first use, so callers never get null. Code that keeps the pointer across a request has
// to compare it with m_hotWorks afterwards, because a first page puts a new list in its place.
std::shared_ptr<RZWorkListArray> RZTopicController::hotWorks()
{
    if (!m_hotWorks)
        m_hotWorks = std::make_shared<RZWorkListArray>();
    return m_hotWorks;
}

// Starts with the no-topic row alone, so the table has a row before the answer comes. The
// reference must not be kept across a load, which replaces the contents.
std::vector<std::shared_ptr<RZFolioTopic>>& RZTopicController::topics()
{
    if (!m_topics)
        m_topics = std::vector<std::shared_ptr<RZFolioTopic>> { noTopic() };
    return *m_topics;
}

void RZTopicController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::whiteColor());
    auto me = self<RZTopicController>();
    m_backButton = UIButton::buttonWithType(UIButtonTypeCustom);
    m_backButton->setFrame(CGRectMake(0, 0, 13, 21));
    m_backButton->addTarget(me, &RZTopicController::back, UIControlEventTouchUpInside);
    if (prame) {
        // The header starts at the very top, under the status bar.
        setAutomaticallyAdjustsScrollViewInsets(false);
        auto image = UIImage::imageNamed("back_btn");
        m_backButton->setImage(image ? UIImageCategory::imageWithColor(*image, UIColor::whiteColor()) : nullptr, UIControlStateNormal);
        m_backButton->setFrame(CGRectMake(0, 20, 37.5, 37.5));
        // The grid goes in before the button; the other way round it would cover the button.
        collectionView();
        view()->addSubview(m_backButton);
        m_backButton->layer()->setShadowColor(UIColor::blackColor()->CGColor());
        m_backButton->layer()->setShadowOffset(CGSizeMake(0.1, 0.1));
        m_backButton->layer()->setShadowOpacity(0.5f);
        m_backButton->layer()->setShadowRadius(1);
    } else {
        m_backButton->setImage(UIImage::imageNamed("back_btn"), UIControlStateNormal);
        navigationItem()->setLeftBarButtonItem(UIBarButtonItem::initWithCustomView(m_backButton));
        tableView();
    }
}

// --- Topic page ---------------------------------------------------------------------------------

std::shared_ptr<UICollectionView> RZTopicController::collectionView()
{
    if (m_collectionView)
        return m_collectionView;
    const CGFloat u = screenWidth() / 320;
    auto flow = UICollectionViewFlowLayout::create();
    flow->setItemSize(tileSize());
    flow->setMinimumInteritemSpacing(2 * u);
    flow->setMinimumLineSpacing(2 * u);
    flow->setSectionInset(UIEdgeInsetsMake(2 * u, 0, 2 * u, 0));
    flow->setHeaderReferenceSize(headerSize());
    m_collectionView = UICollectionView::create(view()->bounds(), flow);
    auto me = self<RZTopicController>();
    m_collectionView->setDataSource(std::static_pointer_cast<UICollectionViewDataSource>(me));
    m_collectionView->setDelegate(std::static_pointer_cast<UICollectionViewDelegate>(me));
    m_collectionView->setAlwaysBounceVertical(true);
    m_collectionView->setBackgroundColor(UIColor::whiteColor());
    m_collectionView->registerClassForCellWithReuseIdentifier<RZHotWorkCell>(RZHotWorkCell::reuseIdentifier);
    m_collectionView->registerClassForSupplementaryViewOfKind<RZTopicHeader>(UICollectionElementKindSectionHeader, RZTopicHeader::reuseIdentifier);
    m_header = RefreshHeader::addToScrollView(m_collectionView, nullptr);
    m_header->setRefreshingTarget(me, &RZTopicController::getNewHotWorks);
    m_footer = RefreshFooter::addToScrollView(m_collectionView, nullptr);
    m_footer->setRefreshingTarget(me, &RZTopicController::getMoreHotWorks);
    view()->addSubview(m_collectionView);
    return m_collectionView;
}

// Fetches the counters of the works in one request. Pairing is by position, first id with first
// total, so it relies on the answer keeping the order of the ids. An empty list sends nothing and
// calls success at once, before this method returns.
void RZTopicController::loadTotlesWithArray(const RZWorkListArray& works, std::function<void()> success, std::function<void()> orError)
{
    if (works.empty()) {
        if (success)
            success();
        return;
    }
    std::string ids;
    // A null work still takes its place as 0, which keeps the positions aligned: ids 12, null and
    // 7 give "12,0,7", and the third total goes to the work with ID 7.
    for (const auto& w : works)
        ids += (ids.empty() ? "" : ",") + std::to_string(w ? w->ID : 0);
    auto p = LXMutableDictionary::dictionary();
    p->setObject(Json(ids), "relateId");
    // The callback copies the vector, but its elements are shared pointers: the works stay alive
    // until the answer, and the totals are written into the same objects the caller's list holds.
    RZNetWorkTool::rzGetWithURL(RZServiceConfig::socialBase() + "/api/Total/List", p,
        [works, success](const Json& answer) {
            const Json* data = JSON::find(answer, "data");
            auto totals = data ? NSObjectDictAndModel::modelArrayWithDictArray<RZTotal>(*data) : std::nullopt;
            if (totals)
                for (size_t i = 0; i < works.size() && i < totals->size(); ++i)
                    if (works[i])
                        works[i]->Total = (*totals)[i];
            if (success)
                success();
        },
        [orError](const RZFailure&) {
            if (orError)
                orError();
        });
}

// Loads the first page and shows it as a new list. Raising m_generation at the request makes
// answers still pending, from this method or from getMoreHotWorks(), stale from that moment.
void RZTopicController::getNewHotWorks()
{
    if (!prame)
        return;
    const uint64_t generation = ++m_generation;
    auto p = LXMutableDictionary::dictionary();
    p->setObject(Json(prame->TopicId), "id");
    std::weak_ptr<RZTopicController> weak = self<RZTopicController>();
    RZNetWorkTool::rzGetWithURL(prame->ApiUrl, p,
        [weak, generation](const Json& answer) {
            auto me = weak.lock();
            if (!me)
                return;
            if (me->m_header)
                me->m_header->endRefreshing();
            if (generation != me->m_generation)
                return;
            // The first page goes before what the list held.
            auto list = std::make_shared<RZWorkListArray>(worksOf(answer));
            for (const auto& w : *me->hotWorks())
                list->push_back(w);
            // The list is replaced, not changed in place: a player holding the old pointer is left
            // alone, and getMoreHotWorks() can tell from the pointer that the list it was
            // continuing is gone.
            me->m_hotWorks = list;
            me->collectionView()->reloadData();
            // After an empty page the header stays, so the load can be tried again by pulling or
            // by coming back to the page.
            if (!list->empty() && me->m_header) {
                // The first page is loaded once; later pulls only stretch the header.
                me->m_header->removeFromSuperview();
                me->m_header = nullptr;
            }
            loadTotlesWithArray(*list, nullptr, [weak] {
                if (auto c = weak.lock(); c && c->m_header)
                    c->m_header->endRefreshing();
            });
        },
        [weak](const RZFailure&) {
            if (auto me = weak.lock(); me && me->m_header)
                me->m_header->endRefreshing();
        });
}

void RZTopicController::getMoreHotWorks()
{
    if (!prame)
        return;
    const uint64_t generation = m_generation;
    // The list this page will continue. The answer checks it along with the generation: the number
    // catches a refresh sent after this request, the pointer a refresh that was already under way
    // and was answered first.
    auto works = hotWorks();
    auto p = LXMutableDictionary::dictionary();
    p->setObject(Json(prame->TopicId), "id");
    // The next page is asked for by the ID of the last work held, not by a page number. A last
    // work with ID 481 sends lastid 481; an empty list or a null last entry sends 0.
    p->setObject(Json(works->empty() || !works->back() ? int64_t(0) : works->back()->ID), "lastid");
    std::weak_ptr<RZTopicController> weak = self<RZTopicController>();
    RZNetWorkTool::rzGetWithURL(prame->ApiUrl, p,
        [weak, generation, works](const Json& answer) {
            auto me = weak.lock();
            if (!me)
                return;
            me->m_footer->endRefreshing();
            // A page asked for before the list was loaded again continues a list no longer shown.
            if (generation != me->m_generation || works != me->m_hotWorks)
                return;
            auto page = worksOf(answer);
            if (page.empty())
                return;
            works->insert(works->end(), page.begin(), page.end());
            me->collectionView()->reloadData();
            // Only the new page is sent, as the earlier works were asked for when they arrived.
            loadTotlesWithArray(page, nullptr, [weak] {
                if (auto c = weak.lock())
                    c->m_footer->endRefreshing();
            });
        },
        [weak](const RZFailure&) {
            if (auto me = weak.lock())
                me->m_footer->endRefreshing();
        });
}

long RZTopicController::numberOfItemsInSection(UICollectionView&, long) { return long(hotWorks()->size()); }

std::shared_ptr<UICollectionViewCell> RZTopicController::cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& indexPath)
{
    auto tile = std::dynamic_pointer_cast<RZHotWorkCell>(view.dequeueReusableCellWithReuseIdentifier(RZHotWorkCell::reuseIdentifier, indexPath));
    auto works = hotWorks();
    if (tile && indexPath.item() >= 0 && size_t(indexPath.item()) < works->size())
        tile->setList((*works)[size_t(indexPath.item())]);
    return tile;
}

std::shared_ptr<UICollectionReusableView> RZTopicController::viewForSupplementaryElementOfKind(UICollectionView& view, const std::string& kind, const NSIndexPath& indexPath)
{
    if (kind != UICollectionElementKindSectionHeader)
        return nullptr;
    auto header = std::dynamic_pointer_cast<RZTopicHeader>(view.dequeueReusableSupplementaryViewOfKind(kind, RZTopicHeader::reuseIdentifier, indexPath));
    if (header) {
        header->setTopic(hotWorkTopic);
        // A header made while the page is already scrolled is laid out for the current offset at
        // once instead of at the next scroll.
        header->layoutHeaderViewForScrollViewOffset(view.contentOffset());
        topicHeader = header;
    }
    return header;
}

void RZTopicController::didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath)
{
    auto works = hotWorks();
    if (indexPath.item() < 0 || size_t(indexPath.item()) >= works->size())
        return;
    RZHotWorkScreens::pushPlayer(navigationController(), works, indexPath.item(), false);
}

// The picker's table has the same delegate and reports its scrolling here too; only the grid may
// drive the header and the bar.
void RZTopicController::scrollViewDidScroll(UIScrollView& scrollView)
{
    if (!dynamic_cast<UICollectionView*>(&scrollView))
        return;
    if (auto header = topicHeader.lock())
        header->layoutHeaderViewForScrollViewOffset(scrollView.contentOffset());
    applyBarSwitch();
}

// Shows the navigation bar once the grid has scrolled past 128 points and hides it up to there: at
// 128 it is still hidden, at 129 shown. It runs on each scroll step of the grid and on appearing,
// so it has to give the same result when repeated.
void RZTopicController::applyBarSwitch()
{
    auto nav = navigationController();
    if (!nav || !prame)
        return;
    nav->navigationBar()->setTranslucent(true);
    if (m_collectionView && m_collectionView->contentOffset().y > kBarSwitchOffset) {
        nav->setNavigationBarHidden(false, false);
        auto back = UIButton::buttonWithType(UIButtonTypeCustom);
        back->setFrame(CGRectMake(0, 0, 13, 21));
        back->setImage(UIImage::imageNamed("back_btn"), UIControlStateNormal);
        back->addTarget(self<RZTopicController>(), &RZTopicController::back, UIControlEventTouchUpInside);
        // An item set by an earlier scroll step stays in place.
        if (!navigationItem()->leftBarButtonItem())
            navigationItem()->setLeftBarButtonItem(UIBarButtonItem::initWithCustomView(back));
        setTitle(hotWorkTopic ? hotWorkTopic->Title() : std::nullopt);
    } else {
        nav->setNavigationBarHidden(true, false);
    }
}

// --- Picker ---------------------------------------------------------------------------------------

std::shared_ptr<UITableView> RZTopicController::tableView()
{
    if (m_tableView)
        return m_tableView;
    m_tableView = UITableView::create(view()->bounds(), UITableViewStylePlain);
    auto me = self<RZTopicController>();
    m_tableView->setDelegate(std::static_pointer_cast<UITableViewDelegate>(me));
    m_tableView->setDataSource(std::static_pointer_cast<UITableViewDataSource>(me));
    m_tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    view()->addSubview(m_tableView);
    m_pickerHeader = RefreshHeader::addToScrollView(m_tableView, nullptr);
    m_pickerHeader->setRefreshingTarget(me, &RZTopicController::getFolioTopics);
    return m_tableView;
}

// Loads the picker's topics. Only the answer to the latest load replaces the rows; a failure
// leaves them as they were.
void RZTopicController::getFolioTopics()
{
    const uint64_t load = ++m_pickerLoad;
    std::weak_ptr<RZTopicController> weak = self<RZTopicController>();
    RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + "/HotWorks/GetWorkEvents", Json(nullptr),
        [weak, load](const Json& answer) {
            auto me = weak.lock();
            if (!me)
                return;
            me->m_pickerHeader->endRefreshing();
            if (load != me->m_pickerLoad)
                return;
            // Each answer starts over from the no-topic row, so row 0 keeps its meaning and an
            // answer without a list leaves just that row.
            std::vector<std::shared_ptr<RZFolioTopic>> rows { noTopic() };
            const Json* data = JSON::find(answer, "data");
            if (auto list = data ? NSObjectDictAndModel::modelArrayWithDictArray<RZFolioTopic>(*data) : std::nullopt)
                rows.insert(rows.end(), list->begin(), list->end());
            me->m_topics = std::move(rows);
            me->tableView()->reloadData();
        },
        [weak](const RZFailure&) {
            if (auto me = weak.lock())
                me->m_pickerHeader->endRefreshing();
        });
}

long RZTopicController::numberOfRowsInSection(UITableView&, long) { return long(topics().size()); }

std::shared_ptr<UITableViewCell> RZTopicController::cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<RZFolioTopicCell>(table.dequeueReusableCellWithIdentifier(RZFolioTopicCell::reuseIdentifier));
    if (!cell)
        cell = RZFolioTopicCell::create();
    auto& rows = topics();
    if (indexPath.row >= 0 && size_t(indexPath.row) < rows.size())
        cell->setTopic(rows[size_t(indexPath.row)]);
    return cell;
}

CGFloat RZTopicController::heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    auto& rows = topics();
    if (indexPath.row < 0 || size_t(indexPath.row) >= rows.size())
        return 40;
    // The height of the text plus 40 points, so a text 34 high gives a row of 74.
    return rows[size_t(indexPath.row)]->textHeight() + 40;
}

void RZTopicController::willDisplayCell(UITableView&, const std::shared_ptr<UITableViewCell>& cell, const NSIndexPath& indexPath)
{
    auto& rows = topics();
    if (!cell || indexPath.row < 0 || size_t(indexPath.row) >= rows.size())
        return;
    // Row 0 is marked when nothing is chosen, otherwise the row whose EventWorkRule equals the
    // choice. The choice is kept as text, not as an index, so it survives a reload that moves the
    // rows.
    const bool marked = (!defultTopic && indexPath.row == 0) || (defultTopic && rows[size_t(indexPath.row)]->EventWorkRule == defultTopic);
    cell->setSelected(marked, false);
}

void RZTopicController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    auto& rows = topics();
    if (indexPath.row < 0 || size_t(indexPath.row) >= rows.size())
        return;
    // Row 0 is stored as no value, not as its text, so the delegate can tell no topic from a
    // topic. This has to come before back(), which reports it.
    defultTopic = indexPath.row == 0 ? std::nullopt : rows[size_t(indexPath.row)]->EventWorkRule;
    back();
}

// --- Both -------------------------------------------------------------------------------------------

void RZTopicController::back()
{
    // The delegate call or the pop may release the last outside reference; this one keeps the
    // controller alive to the end of the method.
    auto keep = self<RZTopicController>();
    // The delegate hears the choice before the pop, and also when the user leaves by the back
    // button, in which case the choice is unchanged.
    if (auto d = delegate.lock())
        d->topicControllerChangeTopic(defultTopic);
    if (auto nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void RZTopicController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    auto nav = navigationController();
    if (prame) {
        // Hidden as the starting state; applyBarSwitch() below shows it again if the grid was left
        // scrolled past the switch point.
        if (nav)
            nav->setNavigationBarHidden(true, false);
        setAutomaticallyAdjustsScrollViewInsets(false);
        collectionView()->setHidden(false);
        // Once a first page with works has come, m_header is null and coming back does not load
        // again. The isRefreshing() test avoids starting a second load while one is pending.
        if (m_header && !m_header->isRefreshing())
            m_header->beginRefreshing();
        applyBarSwitch();
        UMAnalytics::beginLogPageView(title().value_or(""));
    } else {
        setTitle(std::string("更多话题"));
        UMAnalytics::beginLogPageView("更多话题");
        tableView()->setHidden(false);
        if (nav)
            nav->setNavigationBarHidden(false, false);
        // The picker keeps its header, so its topics are loaded anew when it appears again.
        if (!m_pickerHeader->isRefreshing())
            m_pickerHeader->beginRefreshing();
    }
    if (nav)
        nav->navigationBar()->setTranslucent(true);
}

void RZTopicController::viewWillDisappear(bool animated)
{
    UIViewController::viewWillDisappear(animated);
    UMAnalytics::endLogPageView(title().value_or(""));
}

// Light text suits the topic header, which reaches under the status bar; the picker keeps the
// default style.
UIStatusBarStyle RZTopicController::preferredStatusBarStyle() { return prame ? UIStatusBarStyleLightContent : UIStatusBarStyleDefault; }
