/*
 * Lists topics as cards and opens a topic's page when its card is tapped. Loading the view builds
 * the collection and starts the header, whose action getTopics fetches the whole list and replaces
 * the one shown. A load counter lets only the latest request change the list. Each appearance and
 * disappearance is also reported to analytics as a page view.
 */
#include <HotWork/Controller/RZMoreTopicController.h>

#include <HotWork/Controller/RZTopicController.h>
#include <HotWork/View/RZHotWorkTopicCell.h>
#include <Main/Category/UIBarButtonItem+Category.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Refresh/RefreshControl.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UICollectionViewCell.h>
#include <UIKit/UICollectionViewFlowLayout.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UIScreen.h>
#include <WebImage/UIImageViewWebCache.h>

namespace {

// Begin and end must report the same name, or analytics cannot pair them into one page view.
constexpr const char* kPageName = "热门全部话题";
// One unit is 1/320 of the screen width, about 1.17 points on a 375 point screen.
CGFloat unit() { return UIScreen::mainScreen()->bounds().size.width / 320; }

} // namespace

std::shared_ptr<RZMoreTopicController> RZMoreTopicController::create() { return makeObject<RZMoreTopicController>(); }

CGSize RZMoreTopicController::cardSize()
{
    const CGFloat u = unit();
    // 300 units plus the two side insets of 10 make 320, the full width, so each row holds one
    // card. On a 375 point screen a card is about 351.6 x 143. Widening the card or the insets
    // breaks that sum.
    return CGSizeMake(300 * u, 122 * u);
}

void RZMoreTopicController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::whiteColor());
    setTitle(std::string("话题"));
    auto me = self<RZMoreTopicController>();
    // The back block is kept by an item this controller owns; the weak pointer avoids a cycle that
    // would keep the page alive after it is popped.
    std::weak_ptr<RZMoreTopicController> weak = self<RZMoreTopicController>();
    navigationItem()->setLeftBarButtonItem(UIBarButtonItemCategory::backItem([weak] {
        if (auto me = weak.lock())
            me->back();
    }));

    const CGFloat u = unit();
    auto flow = UICollectionViewFlowLayout::create();
    flow->setSectionInset(UIEdgeInsetsMake(10 * u, 10 * u, 10 * u, 10 * u));
    flow->setItemSize(cardSize());
    flow->setMinimumInteritemSpacing(5 * u);
    flow->setMinimumLineSpacing(5 * u);
    collectionView = UICollectionView::create(view()->bounds(), flow);
    collectionView->setDelegate(std::static_pointer_cast<UICollectionViewDelegate>(me));
    collectionView->setDataSource(std::static_pointer_cast<UICollectionViewDataSource>(me));
    // Lets the list be pulled even when the cards do not fill the screen; otherwise a short or
    // empty list could not be refreshed by hand.
    collectionView->setAlwaysBounceVertical(true);
    collectionView->setBackgroundColor(UIColor::colorWithRed(240 / 255.0, 239 / 255.0, 245 / 255.0, 1));
    collectionView->registerClassForCellWithReuseIdentifier<RZHotWorkTopicCell>(RZHotWorkTopicCell::reuseIdentifier);
    m_header = RefreshHeader::addToScrollView(collectionView, nullptr);
    m_header->setRefreshingTarget(me, &RZMoreTopicController::getTopics);
    view()->addSubview(collectionView);
    // Comes last because it sets off the first load: the target, the data source and the cell
    // class must be in place by then.
    m_header->beginRefreshing();
}

void RZMoreTopicController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    // Repeated on each appearance, so the bar is back even if a page pushed on top had hidden it.
    if (auto nav = navigationController())
        nav->setNavigationBarHidden(false, false);
    UMAnalytics::beginLogPageView(kPageName);
}

void RZMoreTopicController::viewWillDisappear(bool animated)
{
    UIViewController::viewWillDisappear(animated);
    UMAnalytics::endLogPageView(kPageName);
}

void RZMoreTopicController::getTopics()
{
    // Each call takes a new number and its answer carries it along. With loads 1 and 2 both open,
    // only the answer to 2 may change the topics, whichever arrives first.
    const uint64_t load = ++m_load;
    std::weak_ptr<RZMoreTopicController> weak = self<RZMoreTopicController>();
    RZNetWorkTool::rzGetWithURL(RZServiceConfig::mainBase() + "/dataflow/ActiveTopics", Json(nullptr),
        [weak, load](const Json& answer) {
            auto me = weak.lock();
            if (!me)
                return;
            // Done before the number is compared, so an outdated answer also ends the header's
            // refreshing.
            me->m_header->endRefreshing();
            if (load != me->m_load)
                return;
            const Json* data = JSON::find(answer, "data");
            auto list = data ? NSObjectDictAndModel::modelArrayWithDictArray<RZHotworkTopic>(*data) : std::nullopt;
            // An answer without usable data empties the page, while a failed request only stops
            // the header and keeps the topics already shown.
            me->topics = list.value_or(std::vector<std::shared_ptr<RZHotworkTopic>> {});
            me->collectionView->reloadData();
        },
        [weak](const RZFailure&) {
            if (auto me = weak.lock())
                me->m_header->endRefreshing();
        });
}

void RZMoreTopicController::back()
{
    if (auto nav = navigationController())
        nav->popViewControllerAnimated(true);
}

long RZMoreTopicController::numberOfItemsInSection(UICollectionView&, long) { return long(topics.size()); }

std::shared_ptr<UICollectionViewCell> RZMoreTopicController::cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& indexPath)
{
    auto card = std::dynamic_pointer_cast<RZHotWorkTopicCell>(view.dequeueReusableCellWithReuseIdentifier(RZHotWorkTopicCell::reuseIdentifier, indexPath));
    // A card whose index is outside the current list is returned without new content instead of
    // reading past the end.
    if (card && indexPath.item() >= 0 && size_t(indexPath.item()) < topics.size()) {
        const auto& topic = topics[size_t(indexPath.item())];
        card->setTitle(topic->Title());
        card->setImgUrl(topic->ThumbnailUrl);
    }
    return card;
}

void RZMoreTopicController::didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath)
{
    // Checked again here, since the list may have been replaced between drawing the card and the
    // tap.
    if (indexPath.item() < 0 || size_t(indexPath.item()) >= topics.size())
        return;
    auto page = RZTopicController::create();
    // The tab bar flag and the topic are both set before the push, so the page has them by the
    // time it is shown.
    page->hidesBottomBarWhenPushed = true;
    page->setPrame(RZTopicPrame::forTopic(topics[size_t(indexPath.item())]));
    if (auto nav = navigationController())
        nav->pushViewController(page, true);
}
