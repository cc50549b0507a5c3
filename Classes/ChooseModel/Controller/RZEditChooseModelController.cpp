/*
 * Shows cached layouts in a grid, lets a category bar replace the list, and turns a tap into a
 * result for the delegate, by a route that depends on version. When a new page needs photos it
 * waits in the page member while the picker is open, and the picker's answer fills it, hands it on
 * and closes both screens from the top down. The delegate is held weakly and locked at each use,
 * so a result is dropped if its receiver is gone. The category bar is a subview of the grid and
 * has to be moved again whenever the grid scrolls or is laid out.
 */
#include <ChooseModel/Controller/RZEditChooseModelController.h>

#include <AssetsLibrary/ALAssetsLibrary.h>
#include <Edit/MutableImagePicker/PicaAssetsPickerController.h>

#include <ChooseModel/View/RZChooseModelNavBar.h>
#include <Edit/View/Panels/RZEditModelcell.h>
#include <Edit/Model/RZLayoutSwitch.h>
#include <Main/Category/NSObject+Transtion.h>
#include <Main/Category/NSObjectCategory.h>
#include <Main/Controller/RZNavigationController.h>
#include <Main/Tools/RZSqliteTool.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImage.h>
#include <UIKit/UINavigationItem.h>

namespace {
const char* const kCellID = "editModelCell";
// Used for both the begin and the end call of the page log, which must carry the same name to be
// matched as one visit.
const char* const kPageName = "选择版式";

} // namespace

RZEditChooseModelController::RZEditChooseModelController(std::shared_ptr<UICollectionViewLayout> layout)
    : UICollectionViewController(std::move(layout))
{
}

CGSize RZEditChooseModelController::itemSizeForDevice()
{
    // Only this exact identifier gets the larger size. With the spacing of 18 and the insets
    // below, a row of three needs 3 x 82 + 2 x 18 + 2 x 15 = 312 points for the small size and 3 x
    // 92 + 2 x 18 + 2 x 20 = 352 for the large one.
    return NSObjectCategory::getDevice() == "iPhone7,2" ? CGSizeMake(92, 162) : CGSizeMake(82, 144);
}

UIEdgeInsets RZEditChooseModelController::sectionInsetForDevice()
{
    return NSObjectCategory::getDevice() == "iPhone7,2" ? UIEdgeInsetsMake(25, 20, 30, 20) : UIEdgeInsetsMake(10, 15, 15, 15);
}

std::shared_ptr<RZEditChooseModelController> RZEditChooseModelController::create()
{
    // The layout object is finished before the controller exists, because the constructor passes
    // it straight to the collection view controller base.
    auto flow = UICollectionViewFlowLayout::create();
    flow->setItemSize(itemSizeForDevice());
    flow->setMinimumInteritemSpacing(18);
    flow->setMinimumLineSpacing(18);
    flow->setSectionInset(sectionInsetForDevice());
    return makeObject<RZEditChooseModelController>(flow);
}

void RZEditChooseModelController::setTitleStr(const std::optional<std::string>& title)
{
    // The title is stored as well as applied because viewDidLoad() sets the navigation item's
    // title again from this member.
    m_titleStr = title;
    setTitle(title);
    navigationItem()->setTitle(title);
}

std::vector<std::shared_ptr<RZModelLayout>>& RZEditChooseModelController::layouts()
{
    // The optional tells "not read yet" from "read and empty", so a category without layouts stays
    // empty and does not fall back to the full list.
    if (!m_layouts)
        m_layouts = RZSqliteTool::cacheLayouts();
    return *m_layouts;
}

std::shared_ptr<RZSiftLayoutView> RZEditChooseModelController::siftHeaderView()
{
    // Loading the view builds the bar (viewDidLoad reads this getter), so load it before looking.
    auto grid = view();
    if (!m_siftHeaderView) {
        // This frame fixes the bar's size, but its position is only a start: keepBarInPlace()
        // recomputes x and y afterwards.
        m_siftHeaderView = RZSiftLayoutView::initWithFrame(CGRectMake(0, 64, grid->frame().size.width, 36));
        m_siftHeaderView->setDelegate(std::static_pointer_cast<RZSiftModelViewDelegate>(self<RZEditChooseModelController>()));
        grid->addSubview(m_siftHeaderView);
    }
    return m_siftHeaderView;
}

void RZEditChooseModelController::viewDidLoad()
{
    UICollectionViewController::viewDidLoad();
    auto grid = collectionView();
    grid->registerClassForCellWithReuseIdentifier<RZEditModelcell>(kCellID);
    // Adds 16 points above the content, on top of the section inset: with an inset of 10 the first
    // row starts 26 points down.
    grid->setContentInset(UIEdgeInsetsMake(16, 0, 0, 0));

    m_closeButton = UIButton::buttonWithType(UIButtonTypeCustom);
    m_closeButton->setFrame(CGRectMake(0, 0, 23, 27));
    m_closeButton->setImage(UIImage::imageNamed("finish_btn_normal"), UIControlStateNormal);
    m_closeButton->setImage(UIImage::imageNamed("finish_btn_highlighted"), UIControlStateHighlighted);
    m_closeButton->addTarget(self<RZEditChooseModelController>(), &RZEditChooseModelController::cancel, UIControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(UIBarButtonItem::initWithCustomView(m_closeButton));
    navigationItem()->setTitle(m_titleStr);

    // Called mainly for its side effect: the getter creates the bar and adds it to the grid.
    siftHeaderView()->setHidden(false);
    grid->setBackgroundColor(UIColor::colorWithRed(240 / 255.0, 239 / 255.0, 245 / 255.0, 1));
}

void RZEditChooseModelController::keepBarInPlace()
{
    // Layout and scroll callbacks can come before the bar has been built; there is nothing to
    // place then.
    if (!m_siftHeaderView || !isViewLoaded())
        return;
    auto grid = collectionView();
    CGRect f = m_siftHeaderView->frame();
    // The grid's origin on the screen (the navigation bar is translucent, so normally 0).
    const CGFloat top = grid->convertPointToView(grid->contentOffset(), nullptr).y;
    // The bar's frame is in content coordinates, so the scroll offset is added to hold it still on
    // the screen. With an offset of 200 and top at 0, y is 264, which shows at 64. If the grid
    // itself began 64 points down, y would be 200, which shows at 64 as well.
    f.origin.y = grid->contentOffset().y + 64 - top;
    f.origin.x = grid->contentOffset().x;
    m_siftHeaderView->setFrame(f);
    // Cells the grid adds while scrolling may land above the bar, so it is raised again each time.
    grid->bringSubviewToFront(m_siftHeaderView);
}

void RZEditChooseModelController::viewDidLayoutSubviews()
{
    UICollectionViewController::viewDidLayoutSubviews();
    keepBarInPlace();
}

void RZEditChooseModelController::scrollViewDidScroll(UIScrollView&)
{
    // The bar moves with the grid's content, so without this it would scroll away with the cells.
    keepBarInPlace();
}

void RZEditChooseModelController::viewWillAppear(bool animated)
{
    UICollectionViewController::viewWillAppear(animated);
    UIApplication::sharedApplication()->setStatusBarHidden(false);
    UMAnalytics::beginLogPageView(kPageName);
}

void RZEditChooseModelController::viewWillDisappear(bool animated)
{
    UICollectionViewController::viewWillDisappear(animated);
    UMAnalytics::endLogPageView(kPageName);
}

long RZEditChooseModelController::numberOfItemsInSection(UICollectionView&, long)
{
    return static_cast<long>(layouts().size());
}

std::shared_ptr<UICollectionViewCell> RZEditChooseModelController::cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<RZEditModelcell>(view.dequeueReusableCellWithReuseIdentifier(kCellID, indexPath));
    const auto& list = layouts();
    // An index outside the list or a null entry leaves the cell without new contents instead of
    // failing.
    if (cell && indexPath.item() >= 0 && static_cast<size_t>(indexPath.item()) < list.size() && list[indexPath.item()]) {
        cell->setImageurl(list[indexPath.item()]->Thumbnail);
        cell->setName(list[indexPath.item()]->Description);
    }
    return cell;
}

void RZEditChooseModelController::siftModelViewDidSelectedWith(RZSiftLayoutView&, const std::string& title)
{
    // The list is replaced before the reload because the grid then asks for counts and cells
    // through layouts(). This one title means no filter; every other title is passed on as a
    // category.
    m_layouts = title == "全部" ? RZSqliteTool::cacheLayouts() : RZSqliteTool::cacheLayoutsWith(title);
    collectionView()->reloadData();
    keepBarInPlace();
}

void RZEditChooseModelController::didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath)
{
    const auto& list = layouts();
    if (indexPath.item() < 0 || static_cast<size_t>(indexPath.item()) >= list.size() || !list[indexPath.item()])
        return;
    // A copy of the shared pointer, so the layout outlives a change of the list while the version
    // 1 closure waits for the dismissal.
    auto layout = list[indexPath.item()];
    auto me = self<RZEditChooseModelController>();
    if (version == 2) {
        // The page, its own copies of the slots' items and the photos it needs, by the chooser rule
        // the editor's model keeps.
        const RZChooserPage built = RZLayoutSwitch::chooserPageForLayout(*layout);
        // Stored before the picker opens, because the picker's answer carries only photos and
        // finds its page through this member.
        page = built.page;
        // No photo is needed, so the picker is skipped. Here the delegate gets the page before the
        // screen is dismissed, whereas version 1 calls it once the dismissal has completed.
        if (built.photoCount == 0) {
            if (auto d = delegate.lock())
                d->chooseModelPage(page, std::nullopt, false);
            dismissViewControllerAnimated(false);
            NSObjectTranstion::topTranstionFade();
            return;
        }
        createPicaAssetsPickerControllerWithCount(built.photoCount, built.pickerType);
    } else if (version == 1) {
        dismissViewControllerAnimated(false, [me, layout] {
            if (auto d = me->delegate.lock())
                d->choosePageVc(*me, layout);
        });
    }
}

void RZEditChooseModelController::createPicaAssetsPickerControllerWithCount(int64_t count, int64_t withType)
{
    // The leading :: is needed: inside this class the plain name finds the member functions called
    // PicaAssetsPickerController, not the picker class.
    auto picker = ::PicaAssetsPickerController::create();
    picker->setType(withType);
    picker->setMaximumNumberOfSelectionPhoto(count);
    picker->setDelegate(self<RZEditChooseModelController>());
    auto nav = RZNavigationController::initWithRootViewController(picker);
    presentViewController(nav, true);
}

void RZEditChooseModelController::PicaAssetsPickerController(const std::shared_ptr<UIViewController>& picker, const Json& assets,
    const std::vector<std::string>& guids, const std::vector<std::string>& paths)
{
    // Stays 0 when the picker is null or of another class, and the answer is then treated as
    // photos for the waiting page.
    int64_t type = 0;
    if (auto real = std::dynamic_pointer_cast<::PicaAssetsPickerController>(picker))
        type = real->type;
    auto d = delegate.lock();
    // This type is passed on as it came: the waiting page is not touched and no screen is
    // dismissed here.
    if (type == 3) {
        if (d)
            d->choosePageWithPicker(picker, assets, guids, paths);
        return;
    }
    if (!page)
        return;
    // The photos go in before the delegate is called, so the page it receives is already filled.
    // The result of this call is also the flag it is given.
    const bool rich = RZLayoutSwitch::pourChooserPhotos(*page, paths);
    if (d)
        d->chooseModelPage(page, paths, rich);
    auto me = self<RZEditChooseModelController>();
    auto closeSelf = [me] {
        me->dismissViewControllerAnimated(false);
        NSObjectTranstion::topTranstionFade();
    };
    // The picker lies on top of this screen, so it is dismissed first and this screen follows in
    // its completion. The closure's strong reference keeps the controller alive until then.
    if (picker)
        picker->dismissViewControllerAnimated(false, closeSelf);
    else
        closeSelf();
}

void RZEditChooseModelController::PicaAssetsPickerControllerDidFinishWithAssets(const std::shared_ptr<class ::PicaAssetsPickerController>& picker,
    const std::vector<std::shared_ptr<ALAsset>>& didFinishWithAssets, const std::vector<std::string>& andGuids, const std::vector<std::string>& andImagePaths)
{
    Json urls = Json::array();
    // A null asset still adds an empty text, so position i in the array goes on meaning the i-th
    // picked asset.
    for (const auto& a : didFinishWithAssets)
        urls.push_back(a ? a->url() : std::string());
    PicaAssetsPickerController(picker, urls, andGuids, andImagePaths);
}

void RZEditChooseModelController::PicaAssetsPickerControllerDidCancel(const std::shared_ptr<class ::PicaAssetsPickerController>& picker)
{
    // Only the picker closes. The chooser stays open, and another tap in version 2 builds a fresh
    // page over the waiting one.
    if (picker)
        picker->dismissViewControllerAnimated(true);
}

void RZEditChooseModelController::cancel()
{
    // The strong capture keeps the controller, and with it the delegate pointer, available until
    // the animated dismissal has ended.
    auto me = self<RZEditChooseModelController>();
    dismissViewControllerAnimated(true, [me] {
        if (auto d = me->delegate.lock())
            d->cancelBtnClick();
    });
}
