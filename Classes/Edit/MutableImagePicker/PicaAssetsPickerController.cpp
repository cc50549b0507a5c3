/*
 * Shows the photo library as a grid with a camera cell in front, lets the user tick photos and
 * hands them on, either to the theme step or as JPEG files in Caches through the delegate. Albums
 * are listed first, then the chosen album's photos are loaded, and each result is gathered apart
 * and swapped in on the main queue. Counters (`m_listing`, `m_loading`, `m_batch`) number these
 * runs, so that a late answer of an older run is dropped. `m_selectedItems` holds positions in
 * `m_assets`, which are one less than grid items, and a reload empties it.
 */
#include <Edit/MutableImagePicker/PicaAssetsPickerController.h>

#include <AssetsLibrary/ALAssetsLibrary.h>
#include <Edit/Controller/RZChooseThemeController.h>
#include <Edit/MutableImagePicker/PicaAssetsViewCell.h>
#include <Edit/MutableImagePicker/PicaGroupPickerView.h>
#include <Foundation/Dispatch.h>
#include <Foundation/Log.h>
#include <Foundation/NSData.h>
#include <Foundation/NSNotificationCenter.h>
#include <Foundation/NSOperationQueue.h>
#include <Foundation/NSString.h>
#include <Foundation/Sandbox.h>
#include <Main/Category/NSObjectGuid.h>
#include <Main/Category/UIImage+Category.h>
#include <Main/Category/UIView+GestureRecognizer.h>
#include <Main/Controller/RZTipsController.h>
#include <Main/Other/RZHUDToast.h>
#include <Main/Tools/RZCleanCaches.h>
#include <Relationship/View/RZGoodBtn.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <UIKit/NSAttributedString.h>
#include <UIKit/UIAlertView.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UICollectionViewFlowLayout.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIImageWriteToSavedPhotosAlbum.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationBar.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UIScreen.h>

#include <algorithm>
#include <mutex>
#include <set>

namespace {

const char* const kFont = "FZLanTingHei-L-GBK";
const char* const kPageName = "选择图片";

// The divisor is a double: with an integer 255 a channel such as 97 would become 0 instead of
// 0.38.
std::shared_ptr<UIColor> rgb(int r, int g, int b, double a = 1) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, a); }

CGRect screenBounds() { return UIScreen::mainScreen()->bounds(); }

using GroupList = std::vector<std::shared_ptr<ALAssetsGroup>>;

// What an enumeration gathers on the library's queue until its end.
template<class T>
struct Gathered {
    // Held for each append and for the final move of the list, since the enumeration need not run
    // on the main queue.
    std::mutex mutex;
    std::vector<T> items;
    bool ended = false;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------------------------

std::shared_ptr<PicaAssetsPickerController> PicaAssetsPickerController::create()
{
    // Observing hands out a weak pointer to the picker, so it follows makeObject instead of
    // sitting in the constructor, where no shared owner exists yet.
    auto picker = makeObject<PicaAssetsPickerController>();
    picker->observeLibraryChanges();
    return picker;
}

// A second call keeps the first observer, so one notice is not handled twice. The callback holds
// the picker weakly: a strong pointer would let the notification centre keep it alive, and the
// destructor that removes the observer would not run.
void PicaAssetsPickerController::observeLibraryChanges()
{
    if (!m_groups)
        m_groups = std::make_shared<GroupList>();
    if (m_observer)
        return;
    // Library changes, from any sender, for as long as the picker lives.
    std::weak_ptr<PicaAssetsPickerController> weak = self<PicaAssetsPickerController>();
    m_observer = NSNotificationCenter::defaultCenter()->addObserverForName(ALAssetsLibraryChangedNotification, nullptr,
        [weak](const NSNotification& n) {
            if (auto me = weak.lock())
                me->assetsLibraryUpdated(n);
        });
}

// Calls `then` once photos have been loaded or access was refused. If either has already happened
// it is queued at once; otherwise it waits for loadPhotos or for the error path of setupGroup.
// Either way it runs later from the main queue, not inside this call.
void PicaAssetsPickerController::whenPhotosLoaded(std::function<void()> then)
{
    if (!then)
        return;
    m_waitingForPhotos.push_back(std::move(then));
    if (m_loadCount > 0 || m_notAllowedView)
        runWaitingForPhotos();
}

void PicaAssetsPickerController::runWaitingForPhotos()
{
    // The list is taken out before anything is queued, so each function runs one time; `clear`
    // then gives the moved-from vector a known empty state for the next callers.
    auto waiting = std::move(m_waitingForPhotos);
    m_waitingForPhotos.clear();
    for (auto& then : waiting)
        dispatch_async(dispatch_get_main_queue(), std::move(then));
}

PicaAssetsPickerController::~PicaAssetsPickerController()
{
    // The notification centre holds the registration, so it would stay there after the picker is
    // gone.
    if (m_observer)
        NSNotificationCenter::defaultCenter()->removeObserver(m_observer);
    // Only this picker's own conversions; the main queue's other work stays.
    for (const auto& weak : m_operations)
        if (auto op = weak.lock())
            op->cancel();
}

// One library object for all pickers, kept until the process ends. Albums and photos of
// AssetsLibrary are usable only while their library exists, and delivered photos can outlive the
// picker.
std::shared_ptr<ALAssetsLibrary> PicaAssetsPickerController::defaultAssetsLibrary()
{
    static std::once_flag once;
    static std::shared_ptr<ALAssetsLibrary> library;
    std::call_once(once, [] { library = ALAssetsLibrary::shared(); });
    return library;
}

// Counts the conversions still queued or running. An operation that has already been released no
// longer locks and drops out of the count, like the finished and cancelled ones.
size_t PicaAssetsPickerController::waitingConversions() const
{
    size_t n = 0;
    for (const auto& weak : m_operations)
        if (auto op = weak.lock(); op && !op->isFinished() && !op->isCancelled())
            ++n;
    return n;
}

// ---------------------------------------------------------------------------------------------
// The screen
// ---------------------------------------------------------------------------------------------

void PicaAssetsPickerController::loadView()
{
    auto v = UIView::create(screenBounds());
    v->setBackgroundColor(UIColor::whiteColor());
    setView(v);
}

// The order of the steps matters: stupSubViews creates the label and the bottom bar that later
// steps write to or insert under, and initNoAssetView needs the grid. setupGroup may start before
// the grid exists because its result is dispatched to the main queue, which is busy with this
// method until it returns.
void PicaAssetsPickerController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    setTitle(std::string("选照片"));
    initVariable();
    stupSubViews();
    setupOneMediaTypeSelection();
    std::weak_ptr<PicaAssetsPickerController> weak = self<PicaAssetsPickerController>();
    setupGroup([weak] {
        auto me = weak.lock();
        // Marks the row of the album shown at the start; setupGroup puts the camera roll first, so
        // that is row 0.
        if (me && me->m_groupPicker && !me->m_groups->empty())
            me->m_groupPicker->tableView->selectRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0), false, UITableViewScrollPositionNone);
    }, true);
    setupLayout();
    setupCollectionView();
    // The banner appears only when a new work is being started. With a navigation bar 44 points
    // high its top is at 20 + 44 = 64, right under the bar.
    if (isCreatWork && type == 0) {
        const double W = screenBounds().size.width;
        double top = 20;
        if (auto nav = navigationController(); nav && nav->navigationBar())
            top += nav->navigationBar()->frame().size.height;
        else
            top += 44;
        m_photoTipView = UIView::create(CGRectMake(0, top, W, 34));
        m_photoTipView->setBackgroundColor(UIColor::whiteColor());
        m_photoTipLabel = UILabel::create(CGRectMake(0, 0, 240, 34));
        NSAttributes attributes { { NSFontAttributeName, UIFont::fontWithName(kFont, 14) }, { NSForegroundColorAttributeName, rgb(250, 97, 67) },
            { NSUnderlineStyleAttributeName, double(NSUnderlineStyleSingle) } };
        m_photoTipLabel->setAttributedText(NSAttributedString::create("相册数量变少了?戳我帮你找回来!", attributes));
        m_photoTipLabel->setTextAlignment(NSTextAlignmentCenter);
        m_photoTipLabel->setUserInteractionEnabled(true);
        UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*m_photoTipLabel, [weak](UIGestureRecognizer&) {
            if (auto me = weak.lock())
                me->showTips();
        }, 1);
        m_photoTipView->addSubview(m_photoTipLabel);
        m_photoTipCloseButton = UIButton::buttonWithType(UIButtonTypeCustom);
        m_photoTipCloseButton->setFrame(CGRectMake(W - 48, 0, 42, 34));
        m_photoTipCloseButton->setTitle(std::string("关闭"), UIControlStateNormal);
        m_photoTipCloseButton->titleLabel()->setFont(UIFont::fontWithName(kFont, 14));
        m_photoTipCloseButton->setTitleColor(rgb(250, 97, 67), UIControlStateNormal);
        m_photoTipCloseButton->addTarget(self<PicaAssetsPickerController>(), &PicaAssetsPickerController::closePhotoView, UIControlEventTouchUpInside);
        m_photoTipView->addSubview(m_photoTipCloseButton);
        // setupGroupPickerview later inserts the shadow and the album list at this same place
        // under the bottom bar, so both end up above the banner and cover it when they open.
        view()->insertSubviewBelowSubview(m_photoTipView, m_bottomView);
    }
    setupGroupPickerview();
    initNoAssetView();
}

void PicaAssetsPickerController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    // The bar carries the close button, so it is shown again in case another screen on the stack
    // has hidden it.
    if (auto nav = navigationController())
        nav->setNavigationBarHidden(false, animated);
    // Paired with endLogPageView in viewWillDisappear; both have to use the same page name for the
    // visit to be measured.
    UMAnalytics::beginLogPageView(kPageName);
}

void PicaAssetsPickerController::viewWillDisappear(bool animated)
{
    UIViewController::viewWillDisappear(animated);
    UMAnalytics::endLogPageView(kPageName);
}

void PicaAssetsPickerController::initVariable()
{
    m_assetsFilter = ALAssetsFilter::allPhotos();
    // Copied while the view loads, so `maximumNumberOfSelectionPhoto` has to be set before that.
    m_maximumNumberOfSelection = maximumNumberOfSelectionPhoto;
    view()->setClipsToBounds(true);
}

void PicaAssetsPickerController::stupSubViews()
{
    const CGRect b = screenBounds();
    const double W = b.size.width, H = b.size.height;
    auto me = self<PicaAssetsPickerController>();

    m_btnClose = UIButton::buttonWithType(UIButtonTypeCustom);
    m_btnClose->setFrame(CGRectMake(0, 0, 23, 23));
    m_btnClose->setImage(UIImage::imageNamed("cancel_muImage"), UIControlStateNormal);
    // The tags 101, 103 and 104 are the link to btnAction, which chooses the action by tag alone;
    // change them in both places.
    m_btnClose->setTag(101);
    m_btnClose->setAccessibilityLabel(std::string("关闭"));
    navigationItem()->setLeftBarButtonItem(UIBarButtonItem::initWithCustomView(m_btnClose));

    // The bar takes the lowest 59 points, the label the 25 above it, and the grid ends where the
    // bar begins. On a screen 568 points high the label runs from 484 to 509 and the bar from 509
    // to 568.
    m_bottomView = UIView::create(CGRectMake(0, H - 59, W, 59));
    m_bottomView->setBackgroundColor(UIColor::whiteColor());
    view()->addSubview(m_bottomView);

    m_groupBtn = RZGoodBtn::initWithFrame(CGRectMake(5, 0, 200, 59));
    m_groupBtn->type = 1;
    m_groupBtn->setTag(103);
    m_groupBtn->titleLabel()->setFont(UIFont::fontWithName(kFont, 17));
    m_groupBtn->setImage(UIImage::imageNamed("down arrow"), UIControlStateNormal);
    m_groupBtn->setTitleColor(rgb(25, 26, 27), UIControlStateNormal);
    m_groupBtn->setTitle(std::string("相簿"), UIControlStateNormal);
    m_groupBtn->setCenter(CGPointMake(m_groupBtn->center().x, 59 / 2.0));
    m_bottomView->addSubview(m_groupBtn);

    m_labelSelectedMedia = UILabel::create(CGRectMake(0, H - 59 - 25, W, 25));
    m_labelSelectedMedia->setTextColor(UIColor::whiteColor());
    m_labelSelectedMedia->setFont(UIFont::fontWithName(kFont, 14));
    m_labelSelectedMedia->setBackgroundColor(UIColor::colorWithWhite(0, 0.8));
    view()->addSubview(m_labelSelectedMedia);

    m_btnDone = UIButton::buttonWithType(UIButtonTypeCustom);
    m_btnDone->setFrame(CGRectMake(W - 124, 0, 124, 59));
    m_btnDone->setBackgroundColor(rgb(142, 145, 147));
    m_btnDone->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    m_btnDone->setTitleColor(rgb(25, 26, 27, 0.4), UIControlStateDisabled);
    // `isCreatWork` is read here once for the title, so it too has to be set before the view
    // loads.
    m_btnDone->setTitle(std::string(isCreatWork ? "开始制作" : "选好了"), UIControlStateNormal);
    m_btnDone->titleLabel()->setFont(UIFont::fontWithName(kFont, 16));
    m_btnDone->setTag(104);
    // Off until updateForSelection finds enough photos ticked.
    m_btnDone->setEnabled(false);
    m_bottomView->addSubview(m_btnDone);

    m_imageCountLable = UILabel::create(CGRectMake(160, 4, 17, 17));
    m_imageCountLable->setFont(UIFont::fontWithName(kFont, 13));
    m_imageCountLable->setTextColor(UIColor::whiteColor());
    m_imageCountLable->setTextAlignment(NSTextAlignmentCenter);
    m_imageCountLable->setBackgroundColor(rgb(254, 36, 84));
    // Half of the 17-point side as radius turns the square badge into a circle.
    m_imageCountLable->layer()->setCornerRadius(17 / 2.0);
    m_imageCountLable->setClipsToBounds(true);
    m_imageCountLable->setText(std::string("0"));
    m_labelSelectedMedia->addSubview(m_imageCountLable);

    std::weak_ptr<PicaAssetsPickerController> weak = me;
    // Each button stores its action, so the action holds the picker and the button weakly. A
    // strong pointer to either would close a cycle and keep both alive after the screen is gone.
    for (const auto& button : { m_btnClose, std::static_pointer_cast<UIButton>(m_groupBtn), m_btnDone }) {
        std::weak_ptr<UIButton> weakButton = button;
        button->addAction([weak, weakButton](UIControl&) {
            auto me = weak.lock();
            auto b = weakButton.lock();
            if (me && b)
                me->btnAction(b->tag());
        }, UIControlEventTouchUpInside);
    }
}

void PicaAssetsPickerController::setupOneMediaTypeSelection()
{
    m_assetsFilter = ALAssetsFilter::allPhotos();
    m_maximumNumberOfSelection = maximumNumberOfSelectionPhoto;
    m_labelSelectedMedia->setHidden(false);
    // Type 1 asks for an exact number of photos and announces how many are missing; with 0 asked
    // there is nothing to announce and the label is hidden. The other types take one photo or
    // several, up to the limit.
    if (type == 1) {
        m_labelSelectedMedia->setText(NSString::format("   还需要选择 %lld 张", (long long)maximumNumberOfSelectionPhoto));
        if (maximumNumberOfSelectionPhoto == 0)
            m_labelSelectedMedia->setHidden(true);
    } else {
        m_labelSelectedMedia->setText(std::string("   请选择一张或一组图片"));
    }
}

void PicaAssetsPickerController::setupLayout()
{
    auto line = UIView::create(CGRectMake(0, 0, m_bottomView->frame().size.width, 0.5));
    line->setBackgroundColor(UIColor::colorWithWhite(0, 0.15));
    m_bottomView->addSubview(line);
}

void PicaAssetsPickerController::setupCollectionView()
{
    const CGRect b = screenBounds();
    const double W = b.size.width, H = b.size.height;
    auto layout = UICollectionViewFlowLayout::create();
    // Three cells and two gaps of 4 fill a row: at a width of 320 that is 3 x 104 + 2 x 4 = 320.
    // At 375 the side is 121.875 and the row takes 373.625, so three still fit.
    const double side = W / 320 * 104;
    layout->setItemSize(CGSizeMake(side, side));
    layout->sectionInset = UIEdgeInsetsMake(2, 0, 2, 0);
    layout->setMinimumInteritemSpacing(4);
    layout->setMinimumLineSpacing(4);
    m_collectionView = UICollectionView::create(CGRectMake(0, 0, W, H - 59), layout);
    // With single selection the grid would drop the previous tick on each tap, while
    // `m_selectedItems` goes on counting several.
    m_collectionView->setAllowsMultipleSelection(true);
    m_collectionView->setBackgroundColor(UIColor::whiteColor());
    m_collectionView->setBounces(true);
    m_collectionView->setAlwaysBounceVertical(true);
    m_collectionView->registerClassForCellWithReuseIdentifier<PicaAssetsViewCell>(PicaAssetsViewCell::reuseIdentifier);
    m_collectionView->registerClassForCellWithReuseIdentifier<RZCameraCell>(RZCameraCell::reuseIdentifier);
    m_collectionView->setDataSource(self<PicaAssetsPickerController>());
    m_collectionView->setDelegate(self<PicaAssetsPickerController>());
    // Index 0 puts the grid beneath the bottom bar and the label, which were added earlier.
    view()->insertSubviewAtIndex(m_collectionView, 0);
}

void PicaAssetsPickerController::setupGroupPickerview()
{
    m_shdowView = UIView::create(view()->bounds());
    m_shdowView->setBackgroundColor(UIColor::colorWithWhite(0, 0.5));
    m_shdowView->setAlpha(0);
    std::weak_ptr<PicaAssetsPickerController> weak = self<PicaAssetsPickerController>();
    UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*m_shdowView, [weak](UIGestureRecognizer&) {
        if (auto me = weak.lock())
            me->shdowViewClick();
    }, 1);
    // The shadow goes directly under the bottom bar and the album list directly above the shadow.
    // The bar therefore stays in front, and its album button can be tapped to close the open list.
    view()->insertSubviewBelowSubview(m_shdowView, m_bottomView);

    // The view gets the shared pointer to the album list, so `m_groups` must exist by now;
    // observeLibraryChanges and setupGroup both create it when it is missing.
    m_groupPicker = PicaGroupPickerView::initWithGroups(m_groups);
    m_groupPicker->setBlockTouchCell([weak](long row) {
        if (auto me = weak.lock())
            me->changeGroup(row, me->m_assetsFilter);
    });
    view()->insertSubviewAboveSubview(m_groupPicker, m_shdowView);
}

void PicaAssetsPickerController::btnAction(int64_t tag)
{
    if (tag == 101) {
        // Cancel: a finishing under way is dropped with its waiting conversions.
        ++m_batch;
        // With `m_batch` raised, a conversion that starts from now on returns early, and a
        // delivery already waiting on the main queue fails its batch test in deliverIfDone.
        m_finishing = false;
        for (const auto& weakOp : m_operations)
            if (auto op = weakOp.lock())
                op->cancel();
        m_operations.clear();
        if (auto d = delegate.lock())
            d->PicaAssetsPickerControllerDidCancel(self<PicaAssetsPickerController>());
        dismissViewControllerAnimated(true);
    } else if (tag == 103) {
        // The shadow comes first, because showShdowView reads the position of the list, which
        // toggle is about to change.
        showShdowView();
        m_groupPicker->toggle();
    } else if (tag == 104) {
        finishPickingAssets();
    }
}

void PicaAssetsPickerController::setAssetsCountWithSelectedIndexPaths(size_t count)
{
    m_imageCountLable->setText(std::to_string(count));
}

// Fades the shadow to match what the album list is about to do. A closed list is parked with its
// top at the bottom edge of the screen, so y equal to the screen height means it will open and
// alpha goes to 1; at another position alpha goes to 0. Call this before moving the list.
void PicaAssetsPickerController::showShdowView()
{
    const bool opening = m_groupPicker->frame().origin.y == screenBounds().size.height;
    std::weak_ptr<UIView> shadow = m_shdowView;
    UIView::animateWithDuration(0.3, [shadow, opening] {
        if (auto s = shadow.lock())
            s->setAlpha(opening ? 1 : 0);
    });
}

void PicaAssetsPickerController::shdowViewClick()
{
    showShdowView();
    m_groupPicker->dismiss(true);
}

void PicaAssetsPickerController::closePhotoView()
{
    if (!m_photoTipView)
        return;
    m_photoTipView->removeFromSuperview();
    // Cleared so that a second call finds nothing to do and showNotAllowed does not place its view
    // relative to a removed banner.
    m_photoTipView.reset();
}

void PicaAssetsPickerController::showTips()
{
    auto tips = RZTipsController::create();
    tips->setTitle(std::string("如何解决"));
    tips->imageName = "hogetphoto.jpg";
    if (auto nav = navigationController())
        nav->pushViewController(tips, true);
}

// ---------------------------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------------------------

long PicaAssetsPickerController::numberOfItemsInSection(UICollectionView&, long) { return long(m_assets.size()) + 1; }

// Grid item 0 is the camera and item n shows `m_assets[n - 1]`, so item 5 is the photo at position
// 4. A position past the end hands the cell a null photo instead of reading outside the vector.
std::shared_ptr<UICollectionViewCell> PicaAssetsPickerController::cellForItemAtIndexPath(UICollectionView& grid, const NSIndexPath& indexPath)
{
    if (indexPath.item() == 0) {
        auto cell = std::dynamic_pointer_cast<RZCameraCell>(grid.dequeueReusableCellWithReuseIdentifier(RZCameraCell::reuseIdentifier, indexPath));
        if (cell)
            cell->setDelegate(self<PicaAssetsPickerController>());
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<PicaAssetsViewCell>(grid.dequeueReusableCellWithReuseIdentifier(PicaAssetsViewCell::reuseIdentifier, indexPath));
    const size_t position = size_t(indexPath.item() - 1);
    if (cell)
        cell->applyData(position < m_assets.size() ? m_assets[position] : nullptr);
    return cell;
}

bool PicaAssetsPickerController::shouldSelectItemAtIndexPath(UICollectionView& grid, const NSIndexPath& indexPath)
{
    // The camera item is a button, never a selection.
    if (indexPath.item() == 0 || size_t(indexPath.item() - 1) >= m_assets.size())
        return false;
    // With a limit of 9 and nine photos ticked, the tenth tap ends here with a message. A limit of
    // 0 refuses the first tap too.
    if (int64_t(m_selectedItems.size()) >= m_maximumNumberOfSelection) {
        if (isCreatWork)
            RZHUDToast::showMessageAndIcon(std::string("一次最多选9张\n更多页数可以在编辑时添加"), std::nullopt, view());
        else
            RZHUDToast::showLoadMessage(NSString::format("最多选%lld张哦", (long long)maximumNumberOfSelectionPhoto), std::nullopt, view());
        return false;
    }
    // The grid's own count must be under the limit as well, so a tick is also refused, without a
    // message, if the grid holds more ticks than `m_selectedItems`.
    return int64_t(grid.indexPathsForSelectedItems().size()) < m_maximumNumberOfSelection;
}

void PicaAssetsPickerController::didSelectItemAtIndexPath(UICollectionView& grid, const NSIndexPath& indexPath)
{
    setAssetsCountWithSelectedIndexPaths(grid.indexPathsForSelectedItems().size());
    // Stored as the position in `m_assets`, one less than the grid item. New ticks go to the end,
    // and finishPickingAssets delivers in this order, so photos arrive in the order they were
    // ticked and not in grid order.
    m_selectedItems.push_back(NSIndexPath::indexPathForItem(indexPath.item() - 1, 0));
    updateForSelection();
}

void PicaAssetsPickerController::didDeselectItemAtIndexPath(UICollectionView& grid, const NSIndexPath& indexPath)
{
    setAssetsCountWithSelectedIndexPaths(grid.indexPathsForSelectedItems().size());
    const long position = indexPath.item() - 1;
    // Removal by value keeps the order of the other ticks: from 4, 0, 7, unticking the photo at
    // position 0 leaves 4, 7.
    m_selectedItems.erase(std::remove_if(m_selectedItems.begin(), m_selectedItems.end(), [position](const NSIndexPath& p) { return p.item() == position; }),
        m_selectedItems.end());
    updateForSelection();
}

void PicaAssetsPickerController::updateForSelection()
{
    const int64_t count = int64_t(m_selectedItems.size());
    bool enabled = false;
    // Type 1 needs exactly the asked number: with 3 asked and 2 ticked the label says one is
    // missing and the button stays off, and the third tick turns it on. If 0 are asked the button
    // stays off. For other types one tick is enough.
    if (type == 1) {
        const int64_t remaining = maximumNumberOfSelectionPhoto - count;
        m_labelSelectedMedia->setText(NSString::format("   还需要选择 %lld 张", (long long)remaining));
        // Shown while photos are still missing, and at the moment the last one is ticked.
        m_labelSelectedMedia->setHidden(remaining == 0 && count == 0);
        enabled = count == maximumNumberOfSelectionPhoto && count > 0;
    } else {
        enabled = count > 0;
    }
    m_btnDone->setEnabled(enabled);
    m_btnDone->setBackgroundColor(enabled ? rgb(254, 36, 84) : rgb(142, 145, 147));
}

// Empties the selection in each place that holds it: the list, the grid, the badge and the done
// button. The null checks let it run before those controls exist. Clearing the grid in code does
// not call didDeselectItemAtIndexPath, so the list has to be emptied here as well.
void PicaAssetsPickerController::resetForEmptySelection()
{
    m_selectedItems.clear();
    if (m_collectionView)
        m_collectionView->selectItemAtIndexPath(std::nullopt, false, UICollectionViewScrollPositionNone);
    if (m_imageCountLable)
        setAssetsCountWithSelectedIndexPaths(0);
    if (m_btnDone)
        updateForSelection();
}

// Taps the centre of a grid item and tells whether that item is ticked afterwards, so a refused
// tick gives false, and so does the camera. `item` is a grid number, where the first photo is 1; a
// number outside the grid, or no grid yet, also gives false.
bool PicaAssetsPickerController::tapItem(long item)
{
    if (!m_collectionView)
        return false;
    const NSIndexPath ip = NSIndexPath::indexPathForItem(item, 0);
    if (item < 0 || item >= m_collectionView->numberOfItemsInSection(0))
        return false;
    const CGRect f = m_collectionView->layoutAttributesForItemAtIndexPath(ip).frame;
    m_collectionView->tapItemAtPoint(CGPointMake(CGRectGetMidX(f), CGRectGetMidY(f)));
    const auto selected = m_collectionView->indexPathsForSelectedItems();
    return std::find(selected.begin(), selected.end(), ip) != selected.end();
}

// Returns the grid item and not the position in `m_assets`: a match at position 0 gives 1. That
// leaves 0, the camera's item, free to mean that the photo is not listed.
long PicaAssetsPickerController::itemForURL(const std::string& url) const
{
    for (size_t i = 0; i < m_assets.size(); ++i)
        if (m_assets[i] && m_assets[i]->url() == url)
            return long(i) + 1;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Finishing and cached photo files
// ---------------------------------------------------------------------------------------------

PicaAssetsPickerController::CachedPhotoForm PicaAssetsPickerController::cachedPhotoForm(CGSize pixels)
{
    const double w = pixels.width, h = pixels.height;
    // Written as a negated test so that a zero, negative or NaN side ends here too and does not
    // reach the divisions below.
    if (!(w > 0 && h > 0) || w * h <= kLargePixels)
        return { pixels, 0.9, false };
    // Cover 640 x 1136, but never enlarge: a large picture that already covers it keeps its size.
    const double s = std::min(1.0, std::max(640.0 / w, 1136.0 / h));
    // For a large picture of 3000 x 4000 the two factors are 0.213 and 0.284; the bigger one wins
    // and gives 852 x 1136. At 600 x 20000 the width asks for 1.067, which is cut to 1, so the
    // size stays and only the quality goes down to 0.5.
    return { CGSizeMake(w * s, h * s), 0.5, s < 1 };
}

// Writes one photo as a JPEG named `guid` in the Caches directory and returns its path, or nothing
// if the picture is missing, cannot be encoded or cannot be written. It uses no state of the
// picker, which lets the conversion operations call it.
std::optional<std::string> PicaAssetsPickerController::writeCachedPhotoFile(const std::shared_ptr<UIImage>& image, const std::string& guid)
{
    if (!image || !image->CGImage())
        return std::nullopt;
    const CGImageRef& cg = image->CGImage();
    const CachedPhotoForm form = cachedPhotoForm(CGSizeMake(CGFloat(CGImageGetWidth(cg)), CGFloat(CGImageGetHeight(cg))));
    auto picture = form.scaled ? UIImageCategory::scaledToSize(*image, form.size) : image;
    auto jpeg = picture ? UIImageJPEGRepresentation(picture, form.quality) : std::nullopt;
    const std::string path = NSString::stringByAppendingPathComponent(Sandbox::cachesDirectory(), guid);
    std::string why;
    // The `true` asks for an atomic write, so that a write that breaks off leaves no partial file
    // under this name. `why` is filled only by the write; a failed encoding is logged with its own
    // text.
    if (!jpeg || !NSData::writeToFile(*jpeg, path, true, &why)) {
        Log::warning("photo picker: the cached photo file cannot be written", Json { { "path", path }, { "why", jpeg ? why : std::string("no JPEG") } });
        return std::nullopt;
    }
    return path;
}

void PicaAssetsPickerController::finishPickingAssets()
{
    // One finishing at a time: a second "done" while files are written is ignored.
    if (m_finishing)
        return;
    // Positions outside the current `m_assets` are skipped; the rest keep the order of ticking.
    std::vector<std::shared_ptr<ALAsset>> delivered;
    for (const auto& ip : m_selectedItems)
        if (ip.item() >= 0 && size_t(ip.item()) < m_assets.size())
            delivered.push_back(m_assets[size_t(ip.item())]);
    m_localAsserts = delivered;
    if (delivered.empty())
        return;
    // One new guid for each photo, at the same index. handleImagem uses them as file names and
    // deliverIfDone passes them on beside the photos and paths.
    m_guids.clear();
    for (size_t i = 0; i < delivered.size(); ++i)
        m_guids.push_back(NSObjectGuid::guid());
    // Type 0 passes the photos themselves to the theme step: no file is written, and the delegate
    // is not called on this route.
    if (type == 0) {
        auto nav = navigationController();
        // The style step once: not again while it is already above the picker.
        if (!nav || nav->topViewController().get() != this)
            return;
        auto step = RZChooseThemeController::create();
        step->setAssets(delivered);
        step->setPicker(self<PicaAssetsPickerController>());
        nav->pushViewController(step, true);
        return;
    }
    // Each delivery carries only its own photos.
    m_arrayAsserts = delivered;
    handleImagem();
}

// Turns the photos in `m_localAsserts` into files. Small pictures are written inside the loop,
// large ones by operations on the queue, and each written file queues a deliverIfDone; the call
// that finds all photos counted delivers. The first photo that cannot be read or written fails the
// whole batch.
void PicaAssetsPickerController::handleImagem()
{
    m_queue = NSOperationQueue::currentQueue();
    // Outside an operation queue `currentQueue` has no answer. The main queue then runs the
    // conversions one after another.
    if (!m_queue)
        m_queue = NSOperationQueue::mainQueue();
    m_finishing = true;
    m_failed = false;
    // The closures below carry this number and give up once `m_batch` has moved on, so an
    // abandoned run cannot write into the lists of a newer one.
    const uint64_t batch = ++m_batch;
    m_successCount = 0;
    const size_t n = m_localAsserts.size();
    // Sized in advance so that each write fills its own slot: however the conversions are ordered,
    // path i belongs to photo i. An empty string marks a photo without a file.
    m_imagePaths.assign(n, std::string());
    std::weak_ptr<PicaAssetsPickerController> weak = self<PicaAssetsPickerController>();
    for (size_t i = 0; i < n; ++i) {
        auto representation = m_localAsserts[i] ? m_localAsserts[i]->defaultRepresentation() : nullptr;
        CGImageRef picture = representation ? representation->fullScreenImage() : CGImageRef {};
        if (!picture) {
            Log::warning("photo picker: the photo's picture cannot be read", Json { { "url", m_localAsserts[i] ? m_localAsserts[i]->url() : std::string() } });
            // Earlier photos may already be written or queued by now; failFinishing removes those
            // files and cancels the waiting operations.
            failFinishing(batch);
            return;
        }
        auto image = UIImage::imageWithCGImage(picture, 1);
        const std::string guid = m_guids[i];
        const CGSize size = CGSizeMake(CGFloat(CGImageGetWidth(picture)), CGFloat(CGImageGetHeight(picture)));
        auto write = [weak, batch, i, guid](const std::shared_ptr<UIImage>& image) {
            auto me = weak.lock();
            // Tested when the conversion runs, not when it is queued, since a cancel or a failure
            // can happen in between.
            if (!me || me->m_batch != batch || me->m_failed)
                return;
            auto path = writeCachedPhotoFile(image, guid);
            if (!path) {
                me->failFinishing(batch);
                return;
            }
            me->m_imagePaths[i] = *path;
            ++me->m_successCount;
            // Queued and not called directly, so that a delivery does not start in the middle of
            // the loop. With three small photos three checks are queued: the first finds 3 of 3
            // and delivers, and the other two find `m_finishing` off.
            dispatch_async(dispatch_get_main_queue(), [weak, batch] {
                if (auto me = weak.lock())
                    me->deliverIfDone(batch);
            });
        };
        // The same limit as in cachedPhotoForm, so these pictures are encoded without scaling and
        // are written right here.
        if (size.width * size.height <= kLargePixels) {
            write(image);
            // failFinishing has already cancelled and cleared `m_operations`; going on would queue
            // operations for a batch that is over.
            if (m_failed)
                return;
            continue;
        }
        // The large picture lives only until its own conversion has run.
        auto op = NSBlockOperation::blockOperationWithBlock([write, image] { write(image); });
        // Only a weak reference is kept: the queue owns the operation, and the picker needs to
        // reach it just to cancel or count it.
        m_operations.push_back(op);
        m_queue->addOperation(op);
    }
}

// Called once for each written photo, so most calls for a larger selection end at the first test:
// photos are still missing, the batch was delivered, it failed, or a newer one has begun.
void PicaAssetsPickerController::deliverIfDone(uint64_t batch)
{
    if (batch != m_batch || !m_finishing || m_failed || m_successCount != m_localAsserts.size())
        return;
    m_finishing = false;
    m_successCount = 0;
    m_operations.clear();
    auto me = self<PicaAssetsPickerController>();
    // The lists are copied and `me` is held, so the delegate can release the picker or start
    // another finish without changing what it was given. Index i means the same photo in all three
    // lists.
    const auto assets = m_arrayAsserts;
    const auto guids = m_guids;
    const auto paths = m_imagePaths;
    if (auto d = delegate.lock())
        d->PicaAssetsPickerControllerDidFinishWithAssets(me, assets, guids, paths);
}

// Ends a batch once: later failures of the same batch find `m_failed` set, so the message is shown
// a single time. The ticks are left alone and `m_finishing` goes off, so the user can press the
// button again.
void PicaAssetsPickerController::failFinishing(uint64_t batch)
{
    if (batch != m_batch || m_failed)
        return;
    m_failed = true;
    m_finishing = false;
    for (const auto& weakOp : m_operations)
        if (auto op = weakOp.lock())
            op->cancel();
    m_operations.clear();
    // Nothing is delivered, so the files already written for it belong to nobody.
    for (const auto& p : m_imagePaths)
        if (!p.empty())
            RZCleanCaches::clearCachesWithFilePath(p);
    // Same length but all empty, so that a path whose file is gone is not cleared again or handed
    // out.
    m_imagePaths.assign(m_imagePaths.size(), std::string());
    m_successCount = 0;
    RZHUDToast::showError(std::string("出错啦"), view());
}

// ---------------------------------------------------------------------------------------------
// Albums and photos
// ---------------------------------------------------------------------------------------------

void PicaAssetsPickerController::setupGroup(std::function<void()> completion, bool withSetupAsset)
{
    if (!m_assetsLibrary)
        m_assetsLibrary = defaultAssetsLibrary();
    if (!m_groups)
        m_groups = std::make_shared<GroupList>();
    // The block is called once for each album and then with null for the end. Collecting apart
    // from `m_groups` keeps half a list off the screen.
    auto gathered = std::make_shared<Gathered<std::shared_ptr<ALAssetsGroup>>>();
    std::weak_ptr<PicaAssetsPickerController> weak = self<PicaAssetsPickerController>();
    // A newer listing raises this number; the older one then ends without touching the list and
    // without calling its completion.
    const uint64_t listing = ++m_listing;
    auto allAssets = ALAssetsFilter::allAssets();
    m_assetsLibrary->enumerateGroupsWithTypes(ALAssetsGroupAll,
        [gathered, weak, listing, completion, withSetupAsset, allAssets](const std::shared_ptr<ALAssetsGroup>& group, bool*) {
            if (group) {
                // The filter decides what numberOfAssets counts below, so an album that holds only
                // videos is still listed.
                group->setAssetsFilter(allAssets);
                std::lock_guard<std::mutex> lock(gathered->mutex);
                // The camera roll goes to the front wherever the enumeration brings it, and is
                // listed even when empty; other albums without content are left out. The uses of
                // row 0 and `front()` as the default album build on this.
                if (group->type() == ALAssetsGroupSavedPhotos)
                    gathered->items.insert(gathered->items.begin(), group);
                else if (group->numberOfAssets() > 0)
                    gathered->items.push_back(group);
                return;
            }
            // The end: the new list replaces the old one whole, on the main queue.
            GroupList listed;
            {
                std::lock_guard<std::mutex> lock(gathered->mutex);
                listed = std::move(gathered->items);
            }
            dispatch_async(dispatch_get_main_queue(), [weak, listing, completion, withSetupAsset, listed]() mutable {
                auto me = weak.lock();
                if (!me || me->m_listing != listing)
                    return;
                // The album being shown keeps its own object (and its photos-only count).
                long currentRow = -1;
                for (size_t i = 0; i < listed.size(); ++i)
                    if (me->m_assetsGroup && listed[i]->url() == me->m_assetsGroup->url()) {
                        listed[i] = me->m_assetsGroup;
                        currentRow = long(i);
                    }
                *me->m_groups = std::move(listed);
                if (me->m_groupPicker) {
                    me->m_groupPicker->reloadData();
                    // A table reload drops the marked row, so the album still being shown is
                    // marked again at its new place.
                    if (currentRow >= 0)
                        me->m_groupPicker->tableView->selectRowAtIndexPath(NSIndexPath::indexPathForRow(currentRow, 0), false, UITableViewScrollPositionNone);
                }
                // Only a list headed by the camera roll starts a load by itself. The callers that
                // react to library changes pass false, so that the album the user chose stays.
                if (withSetupAsset && !me->m_groups->empty() && me->m_groups->front()->type() == ALAssetsGroupSavedPhotos) {
                    me->m_assetsGroup = me->m_groups->front();
                    me->setupAssets(nullptr);
                }
                if (completion)
                    completion();
            });
        },
        [weak](const NSError&) {
            // The listing fails when access to the photos is refused. The explanation then takes
            // the place of the grid, and the functions waiting for photos are released here, since
            // no load will follow to do it.
            dispatch_async(dispatch_get_main_queue(), [weak] {
                if (auto me = weak.lock()) {
                    me->showNotAllowed();
                    if (me->m_btnDone)
                        me->m_btnDone->setEnabled(false);
                    me->runWaitingForPhotos();
                }
            });
        });
}

// Besides the title this clears the selection, because the ticked positions belong to the photos
// about to be replaced. For that reason assetsLibraryUpdated collects the URLs before it starts a
// load.
void PicaAssetsPickerController::getGroupTitle()
{
    if (m_groupBtn && m_assetsGroup)
        m_groupBtn->setTitle(m_assetsGroup->name(), UIControlStateNormal);
    resetForEmptySelection();
}

void PicaAssetsPickerController::setAssets(std::vector<std::shared_ptr<ALAsset>> assets)
{
    m_assets = std::move(assets);
    m_successCount = 0;
}

void PicaAssetsPickerController::setupAssets(std::function<void()> completion) { loadPhotos(std::move(completion), nullptr); }

// Loads the photos of `m_assetsGroup`, or of the first album if none is chosen; with no album at
// all it returns and calls neither function. A load overtaken by a newer one also ends without
// calling them. `afterSwap` runs when the new photos are in and the ticks are cleared, and
// `completion` follows it.
void PicaAssetsPickerController::loadPhotos(std::function<void()> completion, std::function<void()> afterSwap)
{
    if (!m_assetsGroup && m_groups && !m_groups->empty())
        m_assetsGroup = m_groups->front();
    if (!m_assetsGroup)
        return;
    getGroupTitle();
    m_assetsGroup->setAssetsFilter(m_assetsFilter);
    auto gathered = std::make_shared<Gathered<std::shared_ptr<ALAsset>>>();
    std::weak_ptr<PicaAssetsPickerController> weak = self<PicaAssetsPickerController>();
    const uint64_t loading = ++m_loading;
    auto group = m_assetsGroup;
    // Reverse order brings the newest photo to the front of `m_assets`, which is grid item 1;
    // selectNewestIfJustTaken depends on that.
    group->enumerateAssetsWithOptions(NSEnumerationReverse, [gathered, weak, loading, completion, afterSwap, group](const std::shared_ptr<ALAsset>& asset, size_t, bool*) {
        if (asset) {
            std::lock_guard<std::mutex> lock(gathered->mutex);
            gathered->items.push_back(asset);
            return;
        }
        std::vector<std::shared_ptr<ALAsset>> photos;
        {
            std::lock_guard<std::mutex> lock(gathered->mutex);
            photos = std::move(gathered->items);
        }
        // Every enumeration ends in a reload, with the whole new list swapped in on the main queue.
        dispatch_async(dispatch_get_main_queue(), [weak, loading, completion, afterSwap, photos, group]() mutable {
            auto me = weak.lock();
            // The album is compared in addition to the number, since `m_assetsGroup` is also
            // assigned outside this method.
            if (!me || me->m_loading != loading || me->m_assetsGroup != group)
                return;
            me->setAssets(std::move(photos));
            // whenPhotosLoaded reads this count to tell whether a list has ever arrived, so an
            // album that turns out empty counts as loaded too.
            ++me->m_loadCount;
            me->m_selectedItems.clear();
            me->reloadData();
            if (me->m_groupPicker)
                me->m_groupPicker->reloadData();
            // Restored ticks have to come after reloadData, which clears the selection.
            if (afterSwap)
                afterSwap();
            if (completion)
                completion();
            me->runWaitingForPhotos();
        });
    });
}

// Shows the album at a row of the album list; a row outside it is ignored. Without a filter all
// photos are shown. The load behind setupAssets clears the ticks, so a selection does not span two
// albums.
void PicaAssetsPickerController::changeGroup(int64_t row, const std::shared_ptr<ALAssetsFilter>& filter)
{
    if (row < 0 || !m_groups || size_t(row) >= m_groups->size())
        return;
    m_assetsFilter = filter ? filter : ALAssetsFilter::allPhotos();
    m_assetsGroup = (*m_groups)[size_t(row)];
    setupAssets(nullptr);
    if (m_groupPicker) {
        m_groupPicker->tableView->selectRowAtIndexPath(NSIndexPath::indexPathForRow(long(row), 0), false, UITableViewScrollPositionNone);
        // Same order as for the album button: the shadow reads the position of the list before
        // dismiss moves it.
        showShdowView();
        m_groupPicker->dismiss(true);
    }
}

void PicaAssetsPickerController::reloadData()
{
    // Without a grid there is nothing to refresh: the photos are already in `m_assets`, where the
    // data source methods read them.
    if (!m_collectionView)
        return;
    m_collectionView->selectItemAtIndexPath(std::nullopt, false, UICollectionViewScrollPositionNone);
    m_collectionView->reloadData();
    setAssetsCountWithSelectedIndexPaths(0);
    resetForEmptySelection();
    showNoAssetsIfNeeded();
}

void PicaAssetsPickerController::showNoAssetsIfNeeded()
{
    if (m_noAssetView)
        m_noAssetView->setHidden(!m_assets.empty());
}

void PicaAssetsPickerController::initNoAssetView()
{
    m_noAssetView = UIView::create(m_collectionView->bounds());
    m_noAssetView->setBackgroundColor(UIColor::clearColor());
    // Hidden at first, because an empty `m_assets` before the first load says nothing about the
    // album. showNoAssetsIfNeeded decides after each reload.
    m_noAssetView->setHidden(true);
    m_collectionView->addSubview(m_noAssetView);
}

// Built at most once, and its pointer doubles as the sign that access was refused:
// whenPhotosLoaded then answers without waiting and assetsLibraryUpdated ignores changes. It does
// nothing before the grid exists, since the grid's bounds give the size.
void PicaAssetsPickerController::showNotAllowed()
{
    if (m_notAllowedView || !m_collectionView)
        return;
    const CGRect b = screenBounds();
    const double W = b.size.width, H = b.size.height;
    double N = 20;
    if (auto nav = navigationController(); nav && nav->navigationBar())
        N += nav->navigationBar()->frame().size.height;
    else
        N += 44;
    m_notAllowedView = UIView::create(m_collectionView->bounds());
    auto picture = UIImageView::create(CGRectMake(0, 0, 238.5, 176));
    picture->setImage(UIImage::imageNamed("nophoto"));
    picture->setContentMode(UIViewContentModeScaleAspectFit);
    // On a screen 568 points high with a 44-point bar, N is 64, so the picture is centred at 568 x
    // 0.35 + 64 = 262.8 and the button at 568 x 0.6 + 64 = 404.8.
    picture->setCenter(CGPointMake(W / 2, H * 0.35 + N));
    m_notAllowedView->addSubview(picture);
    m_notAllowedButton = UIButton::buttonWithType(UIButtonTypeCustom);
    m_notAllowedButton->setFrame(CGRectMake(0, 0, 178, 43));
    m_notAllowedButton->setCenter(CGPointMake(W / 2, H * 0.6 + N));
    m_notAllowedButton->setBackgroundColor(rgb(254, 36, 84));
    m_notAllowedButton->setTitle(std::string("如何开启"), UIControlStateNormal);
    m_notAllowedButton->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    m_notAllowedButton->titleLabel()->setFont(UIFont::fontWithName(kFont, 18));
    m_notAllowedButton->layer()->setCornerRadius(8);
    m_notAllowedButton->addTarget(self<PicaAssetsPickerController>(), &PicaAssetsPickerController::showPhotoTip, UIControlEventTouchUpInside);
    m_notAllowedView->addSubview(m_notAllowedButton);
    m_collectionView->setHidden(true);
    // While the banner is on screen the view goes under it, so that its link and its close button
    // can still be tapped. Otherwise it goes under the shadow, or under the bottom bar if there is
    // no shadow yet.
    if (m_photoTipView && m_photoTipView->superview())
        view()->insertSubviewBelowSubview(m_notAllowedView, m_photoTipView);
    else
        view()->insertSubviewBelowSubview(m_notAllowedView, m_shdowView ? m_shdowView : m_bottomView);
}

void PicaAssetsPickerController::showPhotoTip()
{
    auto tips = RZTipsController::create();
    tips->setTitle(std::string("如何开启"));
    tips->imageName = "hophoto.jpg";
    if (auto nav = navigationController())
        nav->pushViewController(tips, true);
}

// ---------------------------------------------------------------------------------------------
// Library changes
// ---------------------------------------------------------------------------------------------

void PicaAssetsPickerController::assetsLibraryUpdated(const NSNotification& notification)
{
    if (notification.name != ALAssetsLibraryChangedNotification)
        return;
    std::weak_ptr<PicaAssetsPickerController> weak = self<PicaAssetsPickerController>();
    const Json info = notification.userInfo;
    // The notice can come from another thread, and its handling reads the grid and the selection,
    // so all of it moves to the main queue with its own copy of the details.
    dispatch_async(dispatch_get_main_queue(), [weak, info] {
        auto me = weak.lock();
        if (!me || me->m_notAllowedView)
            return;
        // Reads one list of URLs from the notice. A missing key gives an empty list, and entries
        // that are not strings are passed over.
        auto list = [&info](const std::string& key) {
            std::vector<std::string> out;
            if (info.is_object() && info.contains(key) && info[key].is_array())
                for (const auto& v : info[key])
                    if (v.is_string())
                        out.push_back(v.get<std::string>());
            return out;
        };
        // Ticks are remembered as URLs because positions shift: with one new photo in front, the
        // photo at position 2 moves to 3. This has to happen before a load clears the ticks.
        std::vector<std::string> remembered;
        for (const auto& ip : me->m_selectedItems)
            if (ip.item() >= 0 && size_t(ip.item()) < me->m_assets.size() && me->m_assets[size_t(ip.item())])
                remembered.push_back(me->m_assets[size_t(ip.item())]->url());
        const size_t countBefore = me->m_assets.size();
        if (info.is_null()) {
            // A wholesale change: the albums are listed again; the album shown stays while it is
            // listed (else the camera roll), and the ticks come back by URL.
            me->setupGroup([weak, remembered, countBefore] {
                auto me = weak.lock();
                if (!me)
                    return;
                // Tested after setupGroup has swapped in the new list, and by URL, since the
                // listing can bring another object for the same album.
                const bool listed = me->m_assetsGroup
                    && std::any_of(me->m_groups->begin(), me->m_groups->end(), [&](const auto& g) { return g->url() == me->m_assetsGroup->url(); });
                if (!listed)
                    me->m_assetsGroup = me->m_groups->empty() ? nullptr : me->m_groups->front();
                me->reselectByURL(remembered, countBefore);
            }, false);
            return;
        }
        const auto updatedAssets = list(ALAssetLibraryUpdatedAssetsKey);
        const auto updatedGroups = list(ALAssetLibraryUpdatedAssetGroupsKey);
        const auto inserted = list(ALAssetLibraryInsertedAssetGroupsKey);
        const auto deleted = list(ALAssetLibraryDeletedAssetGroupsKey);
        // Added or removed albums change the album list only; photos are loaded again just when
        // the album on screen is no longer listed.
        if (!inserted.empty() || !deleted.empty()) {
            me->setupGroup([weak, remembered, countBefore] {
                // The album shown was deleted: the camera roll takes its place.
                auto me = weak.lock();
                if (!me || !me->m_assetsGroup)
                    return;
                const bool listed = std::any_of(me->m_groups->begin(), me->m_groups->end(), [&](const auto& g) { return g->url() == me->m_assetsGroup->url(); });
                if (!listed && !me->m_groups->empty()) {
                    me->m_assetsGroup = me->m_groups->front();
                    me->reselectByURL(remembered, countBefore);
                }
            }, false);
            return;
        }
        // Details without any filled list, such as an empty object, ask for no work, unlike the
        // null case above.
        if (updatedAssets.empty() && updatedGroups.empty())
            return;
        // One changed photo and no changed album is treated as a possible new picture. Nothing is
        // loaded in this branch, only a tick may be added.
        if (updatedAssets.size() == 1 && updatedGroups.empty()) {
            me->selectNewestIfJustTaken(updatedAssets.front());
            return;
        }
        me->reselectByURL(remembered, countBefore);
    });
}

void PicaAssetsPickerController::selectNewestIfJustTaken(const std::string& url)
{
    std::weak_ptr<PicaAssetsPickerController> weak = self<PicaAssetsPickerController>();
    auto answer = [weak](const std::shared_ptr<ALAsset>& asset) {
        dispatch_async(dispatch_get_main_queue(), [weak, asset] {
            auto me = weak.lock();
            // The photo is ticked only if it already stands first in the grid. A change to an
            // older photo, or to one the grid does not list yet, leaves the selection as it is.
            if (!me || !asset || me->m_assets.empty() || !me->m_assets.front() || me->m_assets.front()->url() != asset->url() || !me->m_collectionView)
                return;
            const NSIndexPath first = NSIndexPath::indexPathForItem(1, 0);
            const auto selected = me->m_collectionView->indexPathsForSelectedItems();
            // Ticking it again would enter the same photo in `m_selectedItems` twice, and it would
            // be delivered twice.
            if (std::find(selected.begin(), selected.end(), first) != selected.end())
                return;
            // shouldSelectItemAtIndexPath is not asked about a selection made in code, so the
            // limit is tested here.
            if (int64_t(me->m_selectedItems.size()) >= me->m_maximumNumberOfSelection)
                return;
            me->m_collectionView->selectItemAtIndexPath(first, false, UICollectionViewScrollPositionNone);
            // A selection made in code is not reported to the delegate either; this call updates
            // the list, the badge and the done button.
            me->didSelectItemAtIndexPath(*me->m_collectionView, first);
        });
    };
    m_assetsLibrary->assetForURL(url, answer, [](const NSError&) { });
}

// Loads the album again and ticks those photos of `urls` that are still in it, in the given order,
// so the order of ticking survives. Photos that are gone or exceed the limit drop out.
void PicaAssetsPickerController::reselectByURL(const std::vector<std::string>& urls, size_t countBefore)
{
    std::weak_ptr<PicaAssetsPickerController> weak = self<PicaAssetsPickerController>();
    loadPhotos(nullptr, [weak, urls, countBefore] {
        auto me = weak.lock();
        if (!me || !me->m_collectionView)
            return;
        for (const auto& url : urls) {
            const long item = me->itemForURL(url);
            if (item == 0 || int64_t(me->m_selectedItems.size()) >= me->m_maximumNumberOfSelection)
                continue;
            me->m_collectionView->selectItemAtIndexPath(NSIndexPath::indexPathForItem(item, 0), false, UICollectionViewScrollPositionNone);
            // Grid item 4 is stored as position 3. The grid and the list are changed together,
            // because selecting in code does not run didSelectItemAtIndexPath.
            me->m_selectedItems.push_back(NSIndexPath::indexPathForItem(item - 1, 0));
        }
        me->setAssetsCountWithSelectedIndexPaths(me->m_collectionView->indexPathsForSelectedItems().size());
        me->updateForSelection();
        // More photos than before means that new ones have come in, and the newest stand at the
        // top: going from 5 to 6 scrolls up to the camera cell, while an equal or smaller number
        // leaves the grid where it is.
        if (me->m_assets.size() > countBefore)
            me->m_collectionView->scrollToItemAtIndexPath(NSIndexPath::indexPathForItem(0, 0), UICollectionViewScrollPositionTop, true);
    });
}

// ---------------------------------------------------------------------------------------------
// The camera
// ---------------------------------------------------------------------------------------------

void PicaAssetsPickerController::cameraCellSelected()
{
    // UIKit does not accept the camera as source on a device without one, so this is tested before
    // the controller is created.
    if (!UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypeCamera)) {
        UIAlertView::initWithTitle(std::string("Error"), std::string("Device has no camera"), nullptr, std::string("OK"))->show();
        return;
    }
    auto camera = UIImagePickerController::create();
    camera->sourceType = UIImagePickerControllerSourceTypeCamera;
    camera->delegate = std::static_pointer_cast<UIImagePickerControllerDelegate>(self<PicaAssetsPickerController>());
    presentViewController(camera, true);
}

void PicaAssetsPickerController::imagePickerController(UIImagePickerController& picker, const UIImagePickerInfo& info)
{
    // The camera closes in any case; if no upright picture comes out, nothing is saved and the
    // grid stays as it was.
    picker.dismissViewControllerAnimated(true);
    auto upright = UIImageCategory::fixOrientation(info.UIImagePickerControllerOriginalImage);
    // The library's change notices bring the photo into the grid (and tick it).
    if (upright)
        UIImageWriteToSavedPhotosAlbum(upright);
}

// Photos and ticks stay as they were before the camera opened.
void PicaAssetsPickerController::imagePickerControllerDidCancel(UIImagePickerController& picker) { picker.dismissViewControllerAnimated(true); }
