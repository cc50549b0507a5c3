/*
 * Sends a search for works and people and shows its answer as a grid, or as a picture when nothing
 * was found. search() asks for page 1, and its answer resets works, users, pageIndex and
 * m_shownKey together; getMoreHotWorks() then appends further pages to that same list. Two
 * counters keep late answers out: m_searchNumber grows when a search is sent, m_generation when
 * its results are put in place. The grid, its footer and the picture are built on first use.
 * Network callbacks hold the controller weakly, so a pending request does not keep a closed screen
 * alive.
 */
#include <HotWork/Controller/RZSearchController.h>

#include <Relationship/Controller/RZGoodViewController.h>

#include <Foundation/Log.h>
#include <HUD/HUDView.h>
#include <HotWork/Controller/RZHotWorkScreens.h>
#include <HotWork/Controller/RZTopicController.h>
#include <HotWork/View/RZHotWorkCell.h>
#include <Main/Category/NSObject+Transtion.h>
#include <Main/Controller/RZPlaceholderController.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Other/RZHUDToast.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/View/GlazeView.h>
#include <Refresh/RefreshControl.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <UIKit/UICollectionViewFlowLayout.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UINavigationBar.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITapGestureRecognizer.h>
#include <UIKit/UIWindow.h>

namespace {

constexpr const char* kPageName = "搜索";
CGFloat screenWidth() { return UIScreen::mainScreen()->bounds().size.width; }

// Reads a JSON list into models. A null pointer, or a value that cannot be read as a list, gives
// an empty vector, so callers need to test only for emptiness.
template<class T>
std::vector<std::shared_ptr<T>> listOf(const Json* value)
{
    auto list = value ? NSObjectDictAndModel::modelArrayWithDictArray<T>(*value) : std::nullopt;
    return list.value_or(std::vector<std::shared_ptr<T>> {});
}

} // namespace

std::shared_ptr<RZSearchController> RZSearchController::create()
{
    auto c = makeObject<RZSearchController>();
    // The list exists from the start, so viewWillAppear() can look into works before any search
    // has run.
    c->works = std::make_shared<std::vector<std::shared_ptr<RZWorkList>>>();
    return c;
}

// The 26 points are the side insets of 10 and 10 plus two gaps of 3, all set in collectionView().
// On a 320 point screen a tile is (320 - 26) / 3 = 98, and three of them fill the row exactly; if
// an inset or gap changes there, this number must follow.
CGFloat RZSearchController::tileSide() { return (screenWidth() - 26) / 3; }

void RZSearchController::loadView()
{
    const CGRect screen = UIScreen::mainScreen()->bounds();
    auto glaze = GlazeView::load(UIWindow::keyWindow(), CGRectMake(0, 0, screen.size.width, screen.size.height));
    glaze->blurWithColor(GlazeColorComponents::coralEffect());
    setView(glaze);
}

void RZSearchController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    // The grid sets its own top inset in collectionView(); an automatic one would be added to it
    // and push the tiles down twice.
    setAutomaticallyAdjustsScrollViewInsets(false);
    stupSubViews();
}

void RZSearchController::stupSubViews()
{
    auto me = self<RZSearchController>();
    auto tap = UITapGestureRecognizer::create();
    tap->addTarget(me, &RZSearchController::cancelSearch);
    tap->setNumberOfTapsRequired(1);
    view()->addGestureRecognizer(tap);
    // Held weakly, as the view owns the recognizer. The first answer takes it off again, since a
    // tap inside the grid would otherwise reach it and close the search.
    gesture = tap;

    searchBar = UISearchBar::create(CGRectMake(0, 0, view()->bounds().size.width, 44));
    searchBar->barTintColor = UIColor::colorWithRed(254 / 255.0, 36 / 255.0, 84 / 255.0, 1);
    searchBar->setTintColor(searchBar->barTintColor);
    searchBar->setDelegate(std::static_pointer_cast<UISearchBarDelegate>(me));
    searchBar->setPlaceholder(std::string("输入作者或作品名"));
    // An empty picture: the bar draws no background of its own.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(1, 1), false, 1);
    auto empty = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    searchBar->setBackgroundImage(empty);
    navigationItem()->setTitleView(searchBar);
}

std::shared_ptr<UICollectionView> RZSearchController::collectionView()
{
    if (m_collectionView)
        return m_collectionView;
    const CGFloat W = screenWidth(), t = tileSide();
    auto flow = UICollectionViewFlowLayout::create();
    flow->setItemSize(CGSizeMake(t, t));
    flow->setMinimumInteritemSpacing(3);
    flow->setMinimumLineSpacing(3);
    flow->setSectionInset(UIEdgeInsetsMake(7, 10, 2 * W / 320, 10));
    // The header has this size whatever was found, so a result with people but no works still
    // shows them above an empty grid.
    flow->setHeaderReferenceSize(CGSizeMake(W, RZSearchHeader::height()));
    m_collectionView = UICollectionView::create(view()->bounds(), flow);
    auto me = self<RZSearchController>();
    m_collectionView->registerClassForCellWithReuseIdentifier<RZHotWorkCell>(RZHotWorkCell::reuseIdentifier);
    m_collectionView->registerClassForSupplementaryViewOfKind<RZSearchHeader>(UICollectionElementKindSectionHeader, RZSearchHeader::reuseIdentifier);
    m_collectionView->setDataSource(std::static_pointer_cast<UICollectionViewDataSource>(me));
    m_collectionView->setDelegate(std::static_pointer_cast<UICollectionViewDelegate>(me));
    m_collectionView->setBackgroundColor(UIColor::whiteColor());
    // The grid starts at the top of the view, beneath the translucent bar, so its content is moved
    // down by the bar's height plus 20 points: 44 + 20 = 64 for a bar 44 high, which is also the
    // height assumed without a navigation controller.
    CGFloat barHeight = 44;
    if (auto nav = navigationController())
        barHeight = nav->navigationBar()->frame().size.height;
    m_collectionView->setContentInset(UIEdgeInsetsMake(barHeight + 20, 0, 0, 0));
    m_collectionView->setAlwaysBounceVertical(true);
    m_footer = RefreshFooter::addToScrollView(m_collectionView, nullptr);
    m_footer->setRefreshingTarget(me, &RZSearchController::getMoreHotWorks);
    view()->addSubview(m_collectionView);
    return m_collectionView;
}

std::shared_ptr<UIImageView> RZSearchController::noWorkview()
{
    if (m_noWorkview)
        return m_noWorkview;
    const CGRect screen = UIScreen::mainScreen()->bounds();
    m_noWorkview = UIImageView::create(CGRectMake(0, 0, screen.size.width, screen.size.height));
    m_noWorkview->setContentMode(UIViewContentModeCenter);
    m_noWorkview->setImage(UIImage::imageNamed("search_nowork"));
    m_noWorkview->setBackgroundColor(UIColor::whiteColor());
    view()->addSubview(m_noWorkview);
    return m_noWorkview;
}

void RZSearchController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    auto nav = navigationController();
    if (nav) {
        auto bar = nav->navigationBar();
        bar->setTranslucent(true);
        bar->setBackgroundImage(nullptr, UIBarMetricsDefault);
        bar->setShadowImage(nullptr);
    }
    // The keyboard comes up by itself only on a fresh screen; coming back from the player with
    // works in the grid leaves it down.
    if (searchBar->text().empty() && works->empty())
        searchBar->becomeFirstResponder();
    if (nav)
        nav->setNavigationBarHidden(false, false);
    UMAnalytics::beginLogPageView(kPageName);
}

void RZSearchController::viewWillDisappear(bool animated)
{
    UIViewController::viewWillDisappear(animated);
    UMAnalytics::endLogPageView(kPageName);
}

bool RZSearchController::searchBarShouldBeginEditing(UISearchBar& bar)
{
    bar.setShowsCancelButton(true, true);
    return true;
}

void RZSearchController::search()
{
    // Read once and carried into the callback, so m_shownKey names the search that was answered
    // even if the bar has been edited since.
    const std::string key = searchBar->text();
    if (key.empty())
        return;
    // If search 1 is still pending when search 2 goes out, m_searchNumber is 2 and answer 1 is
    // dropped. The failure of search 1 is held to the same test, so it cannot hide the HUD that
    // now belongs to search 2.
    const uint64_t number = ++m_searchNumber;
    auto p = LXMutableDictionary::dictionary();
    p->setObject(Json(key), "key");
    p->setObject(Json(0), "type");
    p->setObject(Json(1), "page");
    showSearchHUD();
    std::weak_ptr<RZSearchController> weak = self<RZSearchController>();
    RZNetWorkTool::rzGetWithURL(RZServiceConfig::mainBase() + "/Workv2/Search", p,
        [weak, number, key](const Json& answer) {
            auto me = weak.lock();
            // A later search is on its way: this answer is no longer what the user asked for.
            if (!me || number != me->m_searchNumber)
                return;
            // Comes first because it creates m_footer, which is used below without a null test.
            me->collectionView();
            if (auto g = me->gesture.lock())
                me->view()->removeGestureRecognizer(g);
            RZHUDToast::hideHUDForView(me->view());
            const Json* data = JSON::find(answer, "data");
            // Works and people sit in an object under data here, while in the further pages data
            // is the list itself. Anything but an object gives two empty lists.
            const Json* worksFound = data && data->is_object() ? JSON::find(*data, "Works") : nullptr;
            const Json* usersFound = data && data->is_object() ? JSON::find(*data, "Users") : nullptr;
            // A new list, not the old one cleared: a player opened from the previous results was
            // handed the old pointer, and its list stays as it was.
            me->works = std::make_shared<std::vector<std::shared_ptr<RZWorkList>>>(listOf<RZWorkList>(worksFound));
            me->users = listOf<RZUser>(usersFound);
            me->pageIndex = 1;
            me->m_shownKey = key;
            // Raised at the answer rather than at the request, so a further page that arrives
            // while a new search is pending still joins the results it continues.
            ++me->m_generation;
            me->m_footer->endRefreshing();
            // The grid shows what was found, else the no-result picture; each is set once to where
            // it ends (hiding both and then showing one changed nothing else on the screen).
            const bool found = !me->works->empty() || !me->users.empty();
            me->collectionView()->setHidden(!found);
            if (found) {
                if (me->m_noWorkview)
                    me->m_noWorkview->setHidden(true);
                loadTotlesWithArray(*me->works);
                me->collectionView()->reloadData();
            } else {
                me->noWorkview()->setHidden(false);
            }
            me->searchBar->resignFirstResponder();
        },
        [weak, number](const RZFailure&) {
            auto me = weak.lock();
            if (me && number == me->m_searchNumber)
                RZHUDToast::hideHUDForView(me->view());
            Log::debug("search: the search failed");
        });
}

void RZSearchController::showSearchHUD()
{
    // One HUD for the search under way, on top: the one an earlier search showed (still showing,
    // its answer no longer wanted, or fading out after it) shows again rather than another being
    // made beside it.
    auto hud = m_hud.lock();
    if (hud && hud->superview() == view()) {
        view()->bringSubviewToFront(hud);
        hud->show(true);
        return;
    }
    RZHUDToast::hideHUDForView(view());
    m_hud = RZHUDToast::showMessage(std::nullopt, view());
}

void RZSearchController::getMoreHotWorks()
{
    const uint64_t generation = m_generation;
    auto p = LXMutableDictionary::dictionary();
    // The search shown continues, whatever the bar holds now.
    p->setObject(Json(m_shownKey), "key");
    p->setObject(Json(2), "type");
    // pageIndex is the last page that brought works and moves only when one does. After page 1
    // this asks for 2; if that page is empty or fails, pageIndex stays 1 and the next pull asks
    // for 2 again.
    p->setObject(Json(pageIndex + 1), "page");
    std::weak_ptr<RZSearchController> weak = self<RZSearchController>();
    RZNetWorkTool::rzGetWithURL(RZServiceConfig::mainBase() + "/Workv2/Search", p,
        [weak, generation](const Json& answer) {
            auto me = weak.lock();
            if (!me)
                return;
            // Done before the generation test, so that a dropped page still stops the footer.
            me->m_footer->endRefreshing();
            if (generation != me->m_generation)
                return;
            auto page = listOf<RZWorkList>(JSON::find(answer, "data"));
            if (page.empty())
                return;
            ++me->pageIndex;
            loadTotlesWithArray(page);
            // Appended in place, so the pointer a player was handed leads to the longer list too.
            me->works->insert(me->works->end(), page.begin(), page.end());
            me->collectionView()->reloadData();
        },
        [weak](const RZFailure&) {
            if (auto me = weak.lock())
                me->m_footer->endRefreshing();
        });
}

std::function<void(const std::vector<std::shared_ptr<RZWorkList>>&)>& RZSearchController::countersBatchSender()
{
    // One function for the whole program, returned by reference: a caller installs a sender by
    // assigning to it and brings back the usual batch by assigning an empty one.
    static std::function<void(const std::vector<std::shared_ptr<RZWorkList>>&)> sender;
    return sender;
}

void RZSearchController::loadTotlesWithArray(const std::vector<std::shared_ptr<RZWorkList>>& list)
{
    if (auto& send = countersBatchSender())
        send(list);
    else
        RZTopicController::loadTotlesWithArray(list, nullptr, nullptr);
}

void RZSearchController::cancelSearch()
{
    // Dismissing may drop the last outside reference; this one keeps the controller alive until
    // the method returns.
    auto keep = self<RZSearchController>();
    searchBar->resignFirstResponder();
    if (auto nav = navigationController())
        nav->dismissViewControllerAnimated(false);
    else
        dismissViewControllerAnimated(false);
    NSObjectTranstion::topTranstionFade();
}

long RZSearchController::numberOfItemsInSection(UICollectionView&, long) { return long(works->size()); }

std::shared_ptr<UICollectionViewCell> RZSearchController::cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& indexPath)
{
    auto tile = std::dynamic_pointer_cast<RZHotWorkCell>(view.dequeueReusableCellWithReuseIdentifier(RZHotWorkCell::reuseIdentifier, indexPath));
    if (tile && indexPath.item() >= 0 && size_t(indexPath.item()) < works->size())
        tile->setList((*works)[size_t(indexPath.item())]);
    return tile;
}

std::shared_ptr<UICollectionReusableView> RZSearchController::viewForSupplementaryElementOfKind(UICollectionView& view, const std::string& kind, const NSIndexPath& indexPath)
{
    if (kind != UICollectionElementKindSectionHeader)
        return nullptr;
    auto header = std::dynamic_pointer_cast<RZSearchHeader>(view.dequeueReusableSupplementaryViewOfKind(kind, RZSearchHeader::reuseIdentifier, indexPath));
    if (header) {
        // The people reach the screen only here, when the grid asks for its header, so a change of
        // users needs the reloadData() that the search answer does.
        header->setRelatedUsers(users);
        header->setDelegate(std::static_pointer_cast<RZSearchHeaderDelegate>(self<RZSearchController>()));
    }
    return header;
}

void RZSearchController::didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath)
{
    if (indexPath.item() < 0 || size_t(indexPath.item()) >= works->size())
        return;
    RZHotWorkScreens::pushPlayer(navigationController(), works, indexPath.item(), false);
}

void RZSearchController::searchHeaderDidSelectedwithUser(RZSearchHeader&, const std::shared_ptr<RZUser>& user)
{
    if (!user)
        return;
    RZHotWorkScreens::pushProfile(navigationController(), user);
}

void RZSearchController::searchHeaderDidSelectedwithUsers(RZSearchHeader&, const std::vector<std::shared_ptr<RZUser>>& found)
{
    searchBar->resignFirstResponder();
    auto nav = navigationController();
    if (!nav)
        return;
    // The user search list continues the search shown from page 2.
    auto list = RZGoodViewController::create();
    list->setType(1);
    // The pushed list gets its own copy of the vector, so a later search that replaces users here
    // leaves it alone.
    list->setGoods(std::make_shared<RZGoodViewController::Users>(found));
    list->setTextKey(m_shownKey);
    nav->pushViewController(list, true);
}
