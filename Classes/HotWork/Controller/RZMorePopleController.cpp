/*
 * Shows recommended people in a full-width list, a batch at a time. Appearing with an empty list
 * starts the header, and header and footer both lead to getMorePeople, which takes its cursor from
 * the list on screen and replaces that list with the answer. A generation number ties each answer
 * to its request. Taps inside a cell come back through the cell's delegate and lead on to the
 * player, the profile or sign-in.
 */
#include <HotWork/Controller/RZMorePopleController.h>

#include <Foundation/Log.h>
#include <HotWork/Controller/RZHotWorkScreens.h>
#include <Main/Category/UIBarButtonItem+Category.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Refresh/RefreshControl.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UICollectionViewFlowLayout.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImage.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UIScreen.h>

std::shared_ptr<RZMorePopleController> RZMorePopleController::create() { return makeObject<RZMorePopleController>(); }

void RZMorePopleController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    auto me = self<RZMorePopleController>();
    const CGFloat W = UIScreen::mainScreen()->bounds().size.width, s = W / 320;
    auto flow = UICollectionViewFlowLayout::create();
    // Heights scale from a 320 point wide design: on a 375 point screen s is about 1.17 and a row
    // is about 146.5 high.
    flow->setItemSize(CGSizeMake(W, 125 * s));
    flow->setMinimumLineSpacing(0);
    flow->setMinimumInteritemSpacing(0);
    collectionView = UICollectionView::create(view()->bounds(), flow);
    collectionView->setBackgroundColor(UIColor::whiteColor());
    collectionView->setDataSource(std::static_pointer_cast<UICollectionViewDataSource>(me));
    collectionView->setDelegate(std::static_pointer_cast<UICollectionViewDelegate>(me));
    collectionView->registerClassForCellWithReuseIdentifier<RZHotworkFamousCell>(RZHotworkFamousCell::reuseIdentifier);
    // Both controls run the same load, so whichever the user pulls, the next batch takes the place
    // of the current one instead of being appended.
    m_header = RefreshHeader::addToScrollView(collectionView, nullptr);
    m_header->setRefreshingTarget(me, &RZMorePopleController::getMorePeople);
    m_footer = RefreshFooter::addToScrollView(collectionView, nullptr);
    m_footer->setRefreshingTarget(me, &RZMorePopleController::getMorePeople);
    view()->addSubview(collectionView);

    setTitle(std::string("达人推荐"));
    // The controller holds the bar item through its navigation item, so the block must not hold
    // the controller strongly or neither would be released.
    std::weak_ptr<RZMorePopleController> weak = self<RZMorePopleController>();
    navigationItem()->setLeftBarButtonItem(UIBarButtonItemCategory::backItem([weak] {
        if (auto me = weak.lock())
            me->back();
    }));
}

void RZMorePopleController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    // This also runs on the way back from a pushed page. A batch already shown is kept then, and a
    // refresh still under way is not started twice.
    if ((!items || items->empty()) && !m_header->isRefreshing())
        m_header->beginRefreshing();
    if (auto nav = navigationController())
        nav->setNavigationBarHidden(false, false);
}

void RZMorePopleController::back()
{
    if (auto nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void RZMorePopleController::getMorePeople()
{
    auto p = LXMutableDictionary::dictionary();
    // The batch after the last person shown; none (the first batch) without a cursor.
    if (items && !items->empty() && items->back() && items->back()->RID)
        p->setObject(Json(*items->back()->RID), "lastId");
    // If a header pull is load 1 and a footer pull load 2, a late answer to load 1 finds 1 != 2
    // and is dropped, so it cannot overwrite the newer batch.
    const uint64_t generation = ++m_generation;
    std::weak_ptr<RZMorePopleController> weak = self<RZMorePopleController>();
    // Ends both controls, since the load does not record which one started it. It runs on success
    // and on failure, before the generation check, so an outdated answer also stops the spinners.
    auto stop = [weak] {
        if (auto me = weak.lock()) {
            me->m_header->endRefreshing();
            me->m_footer->endRefreshing();
        }
    };
    RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + "/dataflow/recommendFollows", p,
        [weak, generation, stop](const Json& answer) {
            stop();
            auto me = weak.lock();
            if (!me || generation != me->m_generation)
                return;
            const Json* data = JSON::find(answer, "data");
            if (data && !data->is_array()) {
                // Not a list: nothing to show instead of the batch shown.
                Log::debug("more people: the answer's data is not a list");
                return;
            }
            auto list = data ? NSObjectDictAndModel::modelArrayWithDictArray<RZHotworkFamous>(*data) : std::nullopt;
            // Without data the list becomes empty, not unset. The next load then finds no last
            // person, sends no cursor and begins again at the first batch. A failed request leaves
            // the list and its cursor alone.
            me->items = list.value_or(std::vector<std::shared_ptr<RZHotworkFamous>> {});
            me->collectionView->reloadData();
        },
        [stop](const RZFailure&) { stop(); });
}

long RZMorePopleController::numberOfItemsInSection(UICollectionView&, long) { return items ? long(items->size()) : 0; }

std::shared_ptr<UICollectionViewCell> RZMorePopleController::cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<RZHotworkFamousCell>(view.dequeueReusableCellWithReuseIdentifier(RZHotworkFamousCell::reuseIdentifier, indexPath));
    // The index is checked against the current list because an answer can replace it with a
    // shorter one; a cell outside it is returned unfilled.
    if (cell && items && indexPath.item() >= 0 && size_t(indexPath.item()) < items->size()) {
        // Set each time a cell is filled, as cells are reused and their taps reach this page only
        // through the delegate.
        cell->delegate = std::static_pointer_cast<RZHotworkFamousCellDelegate>(self<RZMorePopleController>());
        cell->setFamous((*items)[size_t(indexPath.item())]);
    }
    return cell;
}

void RZMorePopleController::hotworkFamousCell(RZHotworkFamousCell&, int64_t index, const std::vector<std::shared_ptr<RZWorkList>>& works)
{
    // The player gets its own copy of the list, so adding or removing works there leaves the
    // cell's list unchanged; the work objects themselves are still shared.
    RZHotWorkScreens::pushPlayer(navigationController(), std::make_shared<std::vector<std::shared_ptr<RZWorkList>>>(works), index, true);
}

void RZMorePopleController::hotworkFamousCellDidSelectedTopicWithUser(RZHotworkFamousCell&, const std::shared_ptr<RZUser>& user)
{
    // Sign-in replaces the profile for this tap. Nothing is remembered, so the user has to tap the
    // person again afterwards.
    if (!RZHotWorkScreens::signedIn()) {
        RZHotWorkScreens::presentSignIn(self<RZMorePopleController>());
        return;
    }
    RZHotWorkScreens::pushProfile(navigationController(), user);
}
