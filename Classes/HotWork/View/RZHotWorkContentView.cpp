/*
 * Builds a grid for each menu, side by side, and serves as data source and delegate of them all. A
 * grid's tag is its index into Menus, pages and m_states, so a callback finds its list from the
 * grid alone. setMenus has to run before setPages, which loops over the stored menus. A pull sends
 * a list request; its answer changes that page's list, reloads the grid and asks for the counters
 * separately. Banners, Topics and vips are a single set shared by the headers of all pages. Taps
 * on tiles and in the header go on to the delegate while it exists.
 */
#include <HotWork/View/RZHotWorkContentView.h>

#include <Foundation/Log.h>
#include <HotWork/View/RZHotWorkBanerView.h>
#include <HotWork/View/RZHotWorkCell.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Model/RZTotal.h>
#include <Main/Model/RZWorkList.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Refresh/RefreshControl.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIScreen.h>

namespace {
CGFloat screenWidth() { return UIScreen::mainScreen()->bounds().size.width; }

// The works of a list answer's "data" (none when it holds no list of works).
std::vector<std::shared_ptr<RZWorkList>> worksOf(const Json& data)
{
    if (!data.is_object() || !data.contains("works"))
        return {};
    return NSObjectDictAndModel::modelArrayWithDictArray<RZWorkList>(data["works"]).value_or(std::vector<std::shared_ptr<RZWorkList>> {});
}
} // namespace

std::shared_ptr<RZHotWorkContentView> RZHotWorkContentView::create(CGRect frame) { return makeObject<RZHotWorkContentView>(frame); }

// The 26 points are the two side insets of 10 and the two gaps of 3 that setPages gives the
// layout. At W = 320 a tile is (320 - 26) / 3 = 98 points square. Change the insets or gaps there
// and this number has to follow, or three tiles no longer fit a row.
CGSize RZHotWorkContentView::itemSizeForScreenWidth(CGFloat W) { return CGSizeMake((W - 26) / 3, (W - 26) / 3); }

CGFloat RZHotWorkContentView::headerHeightForScreenWidth(CGFloat W)
{
    // At W = 320 this is 100 + 96 + 2 * 60 + 4 + 93 = 413 points. The first term is the banner
    // height and the doubled one is two rows of topic tiles; both repeat formulas of
    // RZHotWorkBanerView, so the two places must change together.
    return 100 * W / 320 + 96 + 2 * ((W - 24) / 2 * 60 / 148) + 4 + 93 * W / 320;
}

void RZHotWorkContentView::setMenus(const Json& menus) { Menus = menus.is_array() ? menus : Json::array(); }

// Input that yields no list becomes an empty list, so an answer without banners clears the old
// ones.
void RZHotWorkContentView::setBanners(const Json& banners)
{
    Banners = NSObjectDictAndModel::modelArrayWithDictArray<RZBanner>(banners).value_or(std::vector<std::shared_ptr<RZBanner>> {});
}

void RZHotWorkContentView::setPages(std::vector<RZWorkLists> lists)
{
    pages = std::move(lists);
    const CGFloat W = screenWidth();
    auto me = self<RZHotWorkContentView>();
    std::weak_ptr<RZHotWorkContentView> weak = me;
    // States and grids are appended, so position i matches tag i because both vectors start out
    // empty. Lists beyond the number of menus stay in pages without a grid.
    for (size_t i = 0; i < Menus.size(); ++i) {
        // A menu without its list gets an empty one, so every grid has a list to show.
        if (i >= pages.size())
            pages.resize(i + 1);
        if (!pages[i])
            pages[i] = std::make_shared<std::vector<std::shared_ptr<RZWorkList>>>();
        auto layout = UICollectionViewFlowLayout::create();
        layout->setSectionInset(UIEdgeInsetsMake(7, 10, 2 * W / 320, 10));
        layout->setItemSize(itemSizeForScreenWidth(W));
        layout->setMinimumInteritemSpacing(3);
        layout->setMinimumLineSpacing(3);
        layout->setHeaderReferenceSize(CGSizeMake(bounds().size.width, headerHeightForScreenWidth(W)));

        auto grid = UICollectionView::create(CGRectMake(W * static_cast<CGFloat>(i), 0, W, bounds().size.height), layout);
        grid->setContentInset(UIEdgeInsetsMake(64, 0, 44, 0));
        // indexOf reads this tag back; the data source, the selection and both loading methods
        // depend on it to find the page.
        grid->setTag(static_cast<long>(i));
        grid->setDataSource(std::static_pointer_cast<UICollectionViewDataSource>(me));
        grid->setDelegate(std::static_pointer_cast<UICollectionViewDelegate>(me));
        grid->setBackgroundColor(UIColor::whiteColor());
        grid->registerClassForCellWithReuseIdentifier<RZHotWorkCell>(RZHotWorkCell::reuseIdentifier);
        grid->registerClassForSupplementaryViewOfKind<RZHotWorkBanerView>(UICollectionElementKindSectionHeader, RZHotWorkBanerView::reuseIdentifier);

        // This view holds the controls through m_states and the controls hold these actions, so a
        // strong capture of the view would form a cycle and neither would be released.
        std::weak_ptr<UICollectionView> weakGrid = grid;
        PageState state;
        state.pullUp = RefreshFooter::addToScrollView(grid, [weak, weakGrid] {
            auto self = weak.lock();
            auto g = weakGrid.lock();
            if (self && g)
                self->getMoreHotWorks(g);
        });
        state.pullDown = RefreshHeader::addToScrollView(grid, [weak, weakGrid] {
            auto self = weak.lock();
            auto g = weakGrid.lock();
            if (self && g)
                self->getNewHotWorks(g);
        });
        m_states.push_back(std::move(state));
        addSubview(grid);
        itemViews.push_back(grid);
    }
}

std::shared_ptr<RefreshHeader> RZHotWorkContentView::pullDownOf(size_t index) const
{
    return index < m_states.size() ? m_states[index].pullDown : nullptr;
}

std::shared_ptr<RefreshFooter> RZHotWorkContentView::pullUpOf(size_t index) const
{
    return index < m_states.size() ? m_states[index].pullUp : nullptr;
}

// A negative tag becomes SIZE_MAX, which fails the range check that listOf and both loading
// methods make before they use the index.
size_t RZHotWorkContentView::indexOf(const UIView& grid) const { return grid.tag() < 0 ? SIZE_MAX : static_cast<size_t>(grid.tag()); }

RZWorkLists RZHotWorkContentView::listOf(const UIView& grid) const
{
    const size_t i = indexOf(grid);
    return i < pages.size() ? pages[i] : nullptr;
}

// --- Loading ---

void RZHotWorkContentView::getNewHotWorks(const std::shared_ptr<UICollectionView>& grid)
{
    const size_t i = indexOf(*grid);
    if (i >= m_states.size() || i >= Menus.size())
        return;
    // The number orders overlapping refreshes of one page. If 1 and 2 are both under way and 2
    // lands first, refreshApplied becomes 2; when 1 lands, 1 < 2 and its works are dropped.
    const uint64_t number = ++m_states[i].refreshesAsked;
    std::weak_ptr<RZHotWorkContentView> weak = self<RZHotWorkContentView>();
    std::weak_ptr<UICollectionView> weakGrid = grid;
    RZNetWorkTool::rzGetWithURL(JSON::stringOr(Menus[i], "ApiUrl", ""), LXMutableDictionary::dictionary(),
        [weak, weakGrid, i, number](const Json& answer) {
            auto self = weak.lock();
            auto g = weakGrid.lock();
            if (!self || !g)
                return;
            PageState& state = self->m_states[i];
            const Json& data = answer.contains("data") ? answer["data"] : Json();
            // An answer that is no list answer at all loses nothing: the shown list and header stay.
            // So does a refresh older than the one already shown.
            if (!data.is_object() || number < state.refreshApplied) {
                if (!data.is_object())
                    Log::warning("discover: the list answer of " + JSON::stringOr(self->Menus[i], "ApiUrl", "") + " holds no works object");
                state.pullDown->endRefreshing();
                return;
            }
            // A new vector is made instead of refilling the old one, because getMoreHotWorks
            // compares list pointers to notice that a refresh came in between.
            auto works = std::make_shared<std::vector<std::shared_ptr<RZWorkList>>>(worksOf(data));
            std::vector<std::string> links;
            if (data.contains("vips") && data["vips"].is_array())
                for (const auto& link : data["vips"])
                    if (link.is_string())
                        links.push_back(link.get<std::string>());
            // The header data has to be stored before the reload below, which makes the grid ask
            // for its header again. Fields missing from the answer empty their part of the header.
            self->setVips(std::move(links));
            self->setBanners(data.contains("banners") ? data["banners"] : Json());
            self->setTopics(data.contains("topic")
                    ? NSObjectDictAndModel::modelArrayWithDictArray<RZHotworkTopic>(data["topic"]).value_or(std::vector<std::shared_ptr<RZHotworkTopic>> {})
                    : std::vector<std::shared_ptr<RZHotworkTopic>> {});
            std::weak_ptr<RefreshHeader> pullDown = state.pullDown;
            // The counters are written into the same records that the list holds, whenever they
            // arrive. The success action can stay empty because a tile shows just the cover and
            // the title, so nothing needs redrawing.
            self->loadTotlesWithArray(*works, [] {}, [pullDown](const RZFailure&) {
                if (auto control = pullDown.lock())
                    control->endRefreshing();
            });
            state.refreshApplied = number;
            // The list is swapped before reloadData, since the item count and the tiles are read
            // from pages.
            self->pages[i] = works;
            state.pullDown->endRefreshing();
            g->reloadData();
        },
        [weak, i](const RZFailure&) {
            if (auto self = weak.lock())
                self->m_states[i].pullDown->endRefreshing();
        });
}

void RZHotWorkContentView::getMoreHotWorks(const std::shared_ptr<UICollectionView>& grid)
{
    const size_t i = indexOf(*grid);
    if (i >= m_states.size() || i >= Menus.size())
        return;
    // This pointer does two jobs: its last work says where the next page starts, and the answer
    // compares it with the page's current list to see whether it is still the one shown.
    RZWorkLists list = pages[i];
    auto prame = LXMutableDictionary::dictionary();
    // An empty list sends 0. Otherwise the MID of the last work is sent, which is a different
    // field from the ID that loadTotlesWithArray uses.
    prame->setObject(Json(list && !list->empty() ? list->back()->MID : int64_t(0)), "lastId");
    std::weak_ptr<RZHotWorkContentView> weak = self<RZHotWorkContentView>();
    std::weak_ptr<UICollectionView> weakGrid = grid;
    RZNetWorkTool::rzGetWithURL(JSON::stringOr(Menus[i], "ApiUrl", ""), prame,
        [weak, weakGrid, i, list](const Json& answer) {
            auto self = weak.lock();
            auto g = weakGrid.lock();
            if (!self || !g)
                return;
            PageState& state = self->m_states[i];
            // The list it continues was replaced by a refresh meanwhile: these works belong to
            // nothing shown, and appending them would mix two lists.
            if (self->pages[i] != list) {
                state.pullUp->endRefreshing();
                return;
            }
            const Json& data = answer.contains("data") ? answer["data"] : Json();
            auto more = worksOf(data);
            // The list grows in place, so its pointer stays the same and whoever received it
            // through didSelectItemAtIndexPath sees the added works too.
            list->insert(list->end(), more.begin(), more.end());
            g->reloadData();
            state.pullUp->endRefreshing();
            std::weak_ptr<RefreshFooter> pullUp = state.pullUp;
            // Passing just the new works keeps the request short; the earlier ones had theirs
            // asked for when they were loaded.
            self->loadTotlesWithArray(more, [] {}, [pullUp](const RZFailure&) {
                if (auto control = pullUp.lock())
                    control->endRefreshing();
            });
        },
        [weak, i](const RZFailure&) {
            if (auto self = weak.lock())
                self->m_states[i].pullUp->endRefreshing();
        });
}

void RZHotWorkContentView::loadTotlesWithArray(const std::vector<std::shared_ptr<RZWorkList>>& works, std::function<void()> Success,
    std::function<void(const RZFailure&)> orError)
{
    if (works.empty()) {
        if (Success)
            Success();
        return;
    }
    // Joins the IDs without a leading or trailing comma: works 7, 9 and 12 give "7,9,12". The
    // order matters, because the answer is matched by position.
    std::string relateId;
    for (const auto& work : works) {
        if (!relateId.empty())
            relateId += ",";
        relateId += std::to_string(work->ID);
    }
    auto prame = LXMutableDictionary::dictionary();
    prame->setObject(Json(relateId), "relateId");
    // The records themselves are written, whichever list holds them by then.
    RZNetWorkTool::rzGetWithURL(RZServiceConfig::socialBase() + "/api/Total/List", prame,
        [works, Success](const Json& answer) {
            auto totals = NSObjectDictAndModel::modelArrayWithDictArray<RZTotal>(answer.contains("data") ? answer["data"] : Json())
                              .value_or(std::vector<std::shared_ptr<RZTotal>> {});
            // Stops at the shorter list. With three works and two totals, the third work keeps the
            // Total it had.
            for (size_t k = 0; k < works.size() && k < totals.size(); ++k)
                works[k]->Total = totals[k];
            if (Success)
                Success();
        },
        [orError](const RZFailure& failure) {
            if (orError)
                orError(failure);
        });
}

// --- The grids ---

long RZHotWorkContentView::numberOfItemsInSection(UICollectionView& grid, long)
{
    auto list = listOf(grid);
    return list ? static_cast<long>(list->size()) : 0;
}

std::shared_ptr<UICollectionViewCell> RZHotWorkContentView::cellForItemAtIndexPath(UICollectionView& grid, const NSIndexPath& indexPath)
{
    // The cast relies on setPages having registered RZHotWorkCell under this identifier.
    auto cell = std::static_pointer_cast<RZHotWorkCell>(grid.dequeueReusableCellWithReuseIdentifier(RZHotWorkCell::reuseIdentifier, indexPath));
    auto list = listOf(grid);
    const size_t j = static_cast<size_t>(indexPath.item());
    // An index past the end of the list gives the tile a null work, which clears the title left
    // from its previous use.
    cell->setList(list && j < list->size() ? (*list)[j] : nullptr);
    return cell;
}

std::shared_ptr<UICollectionReusableView> RZHotWorkContentView::viewForSupplementaryElementOfKind(UICollectionView& grid, const std::string& kind,
    const NSIndexPath& indexPath)
{
    auto header = std::static_pointer_cast<RZHotWorkBanerView>(grid.dequeueReusableSupplementaryViewOfKind(kind, RZHotWorkBanerView::reuseIdentifier, indexPath));
    // setTopices comes last because it is the call that builds the header; the people, the
    // delegate and the banners must be in place by then.
    header->setVips(vips);
    header->setDelegate(std::static_pointer_cast<RZHotWorkViewSubViewDelegate>(self<RZHotWorkContentView>()));
    header->setItems(Banners);
    header->setTopices(Topics);
    return header;
}

void RZHotWorkContentView::didSelectItemAtIndexPath(UICollectionView& grid, const NSIndexPath& indexPath)
{
    auto list = listOf(grid);
    if (!list || indexPath.item() < 0 || static_cast<size_t>(indexPath.item()) >= list->size())
        return;
    // The delegate receives the page's own shared list, not a copy, together with the position of
    // the tapped work.
    if (auto d = delegate.lock())
        d->hotWorkViewSubViewSelectedWithWorks(self<RZHotWorkContentView>(), list, indexPath.item());
}

void RZHotWorkContentView::scrollViewDidScroll(UIScrollView& grid)
{
    // The raw content offset is reported, without adjusting for the grid's top inset of 64.
    if (auto d = delegate.lock())
        d->hotWorkViewSubViewScrollingOffset(grid.self<UIView>(), grid.contentOffset().y);
}

// --- The banner header's reports ---

void RZHotWorkContentView::hotWorkViewSubViewSelectedWithBanner(const std::shared_ptr<UIView>& sender, const std::shared_ptr<RZBanner>& banner)
{
    if (auto d = delegate.lock())
        d->hotWorkViewSubViewSelectedWithBanner(sender, banner);
}

// Unlike the banner report, which keeps its original sender, this one names the content view as
// the sender.
void RZHotWorkContentView::hotWorkViewSubViewSelectedWithPrame(const std::shared_ptr<UIView>&, const std::shared_ptr<LXMutableDictionary>& prame)
{
    if (auto d = delegate.lock())
        d->hotWorkViewSubViewSelectedWithPrame(self<RZHotWorkContentView>(), prame);
}

void RZHotWorkContentView::moreTopics()
{
    if (auto d = delegate.lock())
        d->moreTopics();
}

void RZHotWorkContentView::morePople()
{
    if (auto d = delegate.lock())
        d->morePople();
}
