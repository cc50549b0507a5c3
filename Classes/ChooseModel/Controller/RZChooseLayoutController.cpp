/*
 * Fills a sectioned grid with layouts read from the local cache. The group titles drive it: their
 * order gives the section numbers, each title is the key of one cache query, and a header joins
 * its title with the size of that query's result. Titles and groups are loaded on first read and
 * then reused, so whichever callback asks first causes the load. The strip on the right edge
 * reports a button, whose tag is taken as the section to scroll to.
 */
#include <ChooseModel/Controller/RZChooseLayoutController.h>

#include <ChooseModel/View/RZChooseLayoutCell.h>
#include <ChooseModel/View/RZChooseLayoutHeader.h>
#include <Edit/View/Panels/RZTipChooseView.h>
#include <Foundation/NSString.h>
#include <Main/Tools/RZSqliteTool.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImage.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UIScreen.h>

std::shared_ptr<RZChooseLayoutController> RZChooseLayoutController::create()
{
    return makeObject<RZChooseLayoutController>();
}

std::vector<std::string>& RZChooseLayoutController::groupTitles()
{
    // Callers get a reference into the optional, so a change they make to the titles is seen by
    // later reads. Lists already built by groups() are not rebuilt for it.
    if (!m_groupTitles)
        m_groupTitles = std::vector<std::string> { "纯文字", "单图", "二三图", "多图" };
    return *m_groupTitles;
}

std::vector<std::vector<std::shared_ptr<RZModelLayout>>>& RZChooseLayoutController::groups()
{
    if (!m_groups) {
        // The optional must hold an empty list before push_back can use it. The queries run once
        // per title here; later reads return these lists even if the cache has changed since.
        m_groups.emplace();
        for (const auto& title : groupTitles())
            m_groups->push_back(RZSqliteTool::cacheLayoutsWith(title));
    }
    return *m_groups;
}

CGSize RZChooseLayoutController::itemSizeForScreenWidth(CGFloat width)
{
    // The 35 is the two side insets of 9 plus the two gaps of 8.5 between three columns. A width
    // of 320 gives u = 95 and a height of about 174.
    const CGFloat u = (width - 35) / 3;
    return CGSizeMake(u, u / 320 * 586);
}

std::string RZChooseLayoutController::headerTitle(const std::string& group, size_t count)
{
    return NSString::format("%s(%zu)", group.c_str(), count);
}

void RZChooseLayoutController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    setTitle(std::string("选择版式"));
    view()->setBackgroundColor(UIColor::whiteColor());
    m_closeButton = UIButton::buttonWithType(UIButtonTypeCustom);
    m_closeButton->setFrame(CGRectMake(0, 0, 23, 27));
    m_closeButton->setImage(UIImage::imageNamed("finish_btn_normal"), UIControlStateNormal);
    m_closeButton->addTarget(self<RZChooseLayoutController>(), &RZChooseLayoutController::cancel, UIControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(UIBarButtonItem::initWithCustomView(m_closeButton));
    stupSubViews();
}

void RZChooseLayoutController::stupSubViews()
{
    const CGRect screen = UIScreen::mainScreen()->bounds();
    const CGFloat W = screen.size.width, H = screen.size.height;
    auto flow = UICollectionViewFlowLayout::create();
    flow->setSectionHeadersPinToVisibleBounds(true);
    flow->setItemSize(itemSizeForScreenWidth(W));
    flow->setHeaderReferenceSize(CGSizeMake(W, 25));
    // These side insets and the spacing below are the terms behind the 35 in
    // itemSizeForScreenWidth(), so change them together or three items no longer fill a row
    // exactly.
    flow->setSectionInset(UIEdgeInsetsMake(0, 9, 16, 9));
    flow->setMinimumInteritemSpacing(8.5);
    flow->setMinimumLineSpacing(10);

    collectionView = UICollectionView::create(view()->bounds(), flow);
    collectionView->showsVerticalScrollIndicator = false;
    collectionView->setBackgroundColor(UIColor::whiteColor());
    auto me = self<RZChooseLayoutController>();
    collectionView->setDelegate(std::static_pointer_cast<UICollectionViewDelegate>(me));
    collectionView->setDataSource(std::static_pointer_cast<UICollectionViewDataSource>(me));
    // Both identifiers must be registered before the grid first asks for a cell or a header,
    // because the data source methods dequeue by them.
    collectionView->registerClassForCellWithReuseIdentifier<RZChooseLayoutCell>(RZChooseLayoutCell::reuseIdentifier);
    collectionView->registerClassForSupplementaryViewOfKind<RZChooseLayoutHeader>(UICollectionElementKindSectionHeader, RZChooseLayoutHeader::reuseIdentifier);
    view()->addSubview(collectionView);

    auto strip = RZTipChooseView::initWithFrame(CGRectMake(W - 20, 0, 20, 271));
    // The frame's y of 0 is provisional. Centring keeps x and moves the strip to mid-height: on a
    // screen 568 high its top lands at 284 - 135.5 = 148.5.
    strip->setCenter(CGPointMake(strip->center().x, H * 0.5));
    // The controller's view holds the strip and the strip holds this callback, so a strong capture
    // would keep the controller alive in a cycle.
    std::weak_ptr<RZChooseLayoutController> weak = me;
    strip->setTipChoose([weak](const std::shared_ptr<UIButton>& button) {
        auto self = weak.lock();
        if (!self || !button)
            return;
        const long section = button->tag();
        auto& all = self->groups();
        // A section without layouts has no item 0 to go to: the grid stays where it is.
        if (section < 0 || static_cast<size_t>(section) >= all.size() || all[section].empty())
            return;
        self->collectionView->selectItemAtIndexPath(NSIndexPath::indexPathForItem(0, section), true, UICollectionViewScrollPositionTop);
    });
    view()->addSubview(strip);
    tipChooseView = strip;
}

void RZChooseLayoutController::cancel()
{
    dismissViewControllerAnimated(true);
}

long RZChooseLayoutController::numberOfSectionsInCollectionView(UICollectionView&)
{
    // Counted from the titles, not from groups(), so asking for the number of sections does not
    // run the cache queries.
    return static_cast<long>(groupTitles().size());
}

long RZChooseLayoutController::numberOfItemsInSection(UICollectionView&, long section)
{
    auto& all = groups();
    return section >= 0 && static_cast<size_t>(section) < all.size() ? static_cast<long>(all[section].size()) : 0;
}

std::shared_ptr<UICollectionViewCell> RZChooseLayoutController::cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<RZChooseLayoutCell>(view.dequeueReusableCellWithReuseIdentifier(RZChooseLayoutCell::reuseIdentifier, indexPath));
    auto& all = groups();
    // Negative indexes are ruled out before the casts, since -1 as a size_t would become a huge
    // number.
    if (cell && indexPath.section >= 0 && static_cast<size_t>(indexPath.section) < all.size()) {
        const auto& group = all[indexPath.section];
        if (indexPath.item() >= 0 && static_cast<size_t>(indexPath.item()) < group.size())
            cell->setLayout(group[indexPath.item()]);
    }
    return cell;
}

std::shared_ptr<UICollectionReusableView> RZChooseLayoutController::viewForSupplementaryElementOfKind(UICollectionView& view, const std::string& kind, const NSIndexPath& indexPath)
{
    if (kind != UICollectionElementKindSectionHeader)
        return nullptr;
    auto header = std::dynamic_pointer_cast<RZChooseLayoutHeader>(view.dequeueReusableSupplementaryViewOfKind(kind, RZChooseLayoutHeader::reuseIdentifier, indexPath));
    if (!header)
        return nullptr;
    const auto& titles = groupTitles();
    // A negative section turns into a huge value here and fails the next comparison, so one test
    // covers both ends. groups() is built with one list per title, so the same index fits it.
    const size_t section = static_cast<size_t>(indexPath.section);
    if (section < titles.size())
        header->setTitle(headerTitle(titles[section], groups()[section].size()));
    // Pinned headers float over the scrolling cells; an opaque background keeps the thumbnails
    // from showing through the text.
    header->setBackgroundColor(UIColor::whiteColor());
    return header;
}
