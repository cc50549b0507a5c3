/*
 * Shows a set of pictures as a grid in which they can be added, deleted and reordered, then hands
 * the result to a delegate. setImageMedias comes first: it shares the caller's list and ends it
 * with an Add record, and with no list the grid is empty and finishing does nothing. Picker,
 * delete and drag handlers change that list first and then make the same change in the grid, so
 * their item counts agree. Finishing waits for running uploads, then passes on a copy of the
 * pictures without the Add record and empties the shared list.
 */
#include <Edit/Controller/RZRichImageEditController.h>

#include <ChooseModel/View/RZChooseModelNavBar.h>
#include <Edit/Model/RZPublishMedias.h>
#include <Foundation/Json.h>
#include <Main/Category/UIView+Category.h>
#include <Main/Controller/RZNavigationController.h>
#include <Edit/MutableImagePicker/PicaAssetsPickerController.h>
#include <Main/Other/RZHUDToast.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <UIKit/NSAttributedString.h>
#include <UIKit/NSStringDrawing.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIColor.h>
#include <UIKit/UICollectionViewFlowLayout.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>
#include <UIKit/UILongPressGestureRecognizer.h>
#include <UIKit/UIScreen.h>

#include <cfloat>

namespace {
const char* const kCellID = "RichImageCell";
const char* const kPageName = "编辑多图";

// Type 9 marks the Add cell's record. Tapping, deleting and finishing all test for this value, so
// a picture's record must never carry it.
std::shared_ptr<RZPublishMedias> addCellRecord()
{
    auto r = std::make_shared<RZPublishMedias>();
    r->Type = 9;
    return r;
}

bool nonEmpty(const std::optional<std::string>& t) { return t && !t->empty(); }
} // namespace

RZRichImageEditController::RZRichImageEditController(std::shared_ptr<UICollectionViewLayout> layout)
    : UICollectionViewController(std::move(layout))
{
}

std::shared_ptr<RZRichImageEditController> RZRichImageEditController::create()
{
    auto flow = UICollectionViewFlowLayout::create();
    // The side insets take 30 points, so a 320-point width leaves 290 for three 95-point columns
    // (285), and a 414-point width leaves 384 for four (380). Spare width goes between the
    // columns, as the spacing of 0 is only a minimum.
    flow->setItemSize(CGSizeMake(95, 138));
    flow->setMinimumInteritemSpacing(0);
    flow->setMinimumLineSpacing(10);
    flow->setSectionInset(UIEdgeInsetsMake(32, 10.5, 15, 19.5));
    return makeObject<RZRichImageEditController>(flow);
}

RZRichImageEditController::~RZRichImageEditController()
{
    // The list is shared with whoever passed it in, so this empties it for them too. After
    // handOver the pointer is already null and nothing happens here.
    if (m_ImageMedias)
        m_ImageMedias->clear();
}

void RZRichImageEditController::viewDidLoad()
{
    UICollectionViewController::viewDidLoad();
    auto grid = collectionView();
    grid->registerClassForCellWithReuseIdentifier<RZRichImageCell>(kCellID);
    // Keeps 44 points free above the first row for the bar, which lies inside the scrolling
    // content.
    grid->setContentInset(UIEdgeInsetsMake(44, 0, 0, 0));
    grid->setBackgroundColor(UIColor::whiteColor());
    auto press = UILongPressGestureRecognizer::create(self<RZRichImageEditController>(), &RZRichImageEditController::longPressGestureRecognized);
    press->setMinimumPressDuration(0.5);
    press->setDelegate(std::static_pointer_cast<UIGestureRecognizerDelegate>(self<RZRichImageEditController>()));
    grid->addGestureRecognizer(press);
    // Kept so that the delegate method below can tell this recognizer from the grid's others.
    m_press = press;
}

bool RZRichImageEditController::gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer& recognizer, UIGestureRecognizer&)
{
    // Only the long press may run beside another recognizer, such as the grid's own scrolling. If
    // m_press has expired, the null pointer matches no recognizer and the answer is false.
    return &recognizer == m_press.lock().get();
}

void RZRichImageEditController::viewWillAppear(bool animated)
{
    UICollectionViewController::viewWillAppear(animated);
    UIApplication::sharedApplication()->setStatusBarHidden(false);
    // viewWillDisappear ends the page view under the same name; the two calls must stay paired.
    UMAnalytics::beginLogPageView(kPageName);
}

void RZRichImageEditController::viewDidAppear(bool animated)
{
    UICollectionViewController::viewDidAppear(animated);
    // The first call builds the label and later ones reuse it, so coming back from the photo
    // picker adds no second label.
    longLabel()->setHidden(false);
    addNar();
}

void RZRichImageEditController::viewWillDisappear(bool animated)
{
    UICollectionViewController::viewWillDisappear(animated);
    UMAnalytics::endLogPageView(kPageName);
}

void RZRichImageEditController::addNar()
{
    // One bar for the screen's life: every appearance would otherwise stack another one.
    if (customNar) {
        keepBarsInPlace();
        return;
    }
    auto bar = RZChooseModelNavBar::create();
    bar->setCouldBack(true);
    bar->setCouldNext(true);
    bar->changeBackBtnTitle("取消", nullptr, nullptr);
    bar->changeNextBtnTitle("完成", nullptr, nullptr);
    // The controller owns the bar and the bar owns its blocks, so a strong capture here would form
    // a cycle and keep the controller alive.
    std::weak_ptr<RZRichImageEditController> weak = self<RZRichImageEditController>();
    bar->setLeftBlock([weak] {
        if (auto me = weak.lock())
            me->cancel();
    });
    bar->setRightBlock([weak] {
        if (auto me = weak.lock())
            me->finish();
    });
    bar->setSelfTitle("增加或删除图片");
    customNar = bar;
    view()->addSubview(bar);
    keepBarsInPlace();
}

void RZRichImageEditController::keepBarsInPlace()
{
    if (!isViewLoaded())
        return;
    // The view is the grid, so its subviews move with its content; they are put back where the
    // screen shows them (otherwise the bar would lie over the first row's delete buttons).
    auto grid = collectionView();
    // The content offset is the content coordinate at the top edge of the visible area. At an
    // offset of -44 the bar gets y -44, and scrolled to 200 it gets y 200, so it appears not to
    // move.
    const double top = grid->contentOffset().y;
    if (customNar) {
        UIViewCategory::setY(*customNar, top);
        grid->bringSubviewToFront(customNar);
    }
    if (m_longLabel) {
        // The same shift for a label resting 10 points above the screen's bottom: with a 667-point
        // screen, a 16-point label and an offset of -44, y is -44 + 667 - 16 - 10 = 597.
        UIViewCategory::setY(*m_longLabel, top + UIScreen::mainScreen()->bounds().size.height - m_longLabel->frame().size.height - 10);
        // Cells inserted later could otherwise cover the label.
        grid->bringSubviewToFront(m_longLabel);
    }
}

void RZRichImageEditController::scrollViewDidScroll(UIScrollView&) { keepBarsInPlace(); }

void RZRichImageEditController::viewDidLayoutSubviews()
{
    UICollectionViewController::viewDidLayoutSubviews();
    keepBarsInPlace();
}

std::shared_ptr<UILabel> RZRichImageEditController::longLabel()
{
    if (!m_longLabel) {
        auto label = UILabel::create(CGRectZero);
        label->setBackgroundColor(UIColor::clearColor());
        label->setTextColor(UIColor::blackColor());
        auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", 13);
        label->setFont(font);
        const std::string text = "长按交换图片位置";
        label->setText(text);
        NSAttributes attributes;
        // fontWithName gives null when the font isn't available; the text is then measured without
        // a font attribute.
        if (font)
            attributes[NSFontAttributeName] = font;
        // The practically unlimited width keeps the text on one line, so the frame fits it
        // exactly. Centring has to follow setFrame because it depends on this width.
        const CGRect r = NSStringDrawing::boundingRectWithSize(text, CGSizeMake(double(FLT_MAX), 30), NSStringDrawingUsesLineFragmentOrigin, attributes);
        label->setFrame(r);
        const CGSize screen = UIScreen::mainScreen()->bounds().size;
        UIViewCategory::setCenterX(*label, screen.width / 2);
        UIViewCategory::setY(*label, screen.height - r.size.height - 10);
        view()->addSubview(label);
        // Stored before keepBarsInPlace runs, since that method moves the label only through
        // m_longLabel.
        m_longLabel = label;
        keepBarsInPlace();
    }
    return m_longLabel;
}

// Takes the list itself, not a copy, and appends the Add record to it, so the list must arrive
// without one. Three pictures give four items and the flags YES, YES, YES, NO. Null clears the
// flags and leaves the grid empty.
void RZRichImageEditController::setImageMedias(const std::shared_ptr<MediaList>& medias)
{
    m_ImageMedias = medias;
    m_flags.clear();
    if (medias) {
        m_flags.assign(medias->size(), "YES");
        medias->push_back(addCellRecord());
        m_flags.push_back("NO");
    }
    if (isViewLoaded())
        collectionView()->reloadData();
}

long RZRichImageEditController::numberOfItemsInSection(UICollectionView&, long)
{
    return m_ImageMedias ? long(m_ImageMedias->size()) : 0;
}

std::shared_ptr<UICollectionViewCell> RZRichImageEditController::cellForItemAtIndexPath(UICollectionView& grid, const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<RZRichImageCell>(grid.dequeueReusableCellWithReuseIdentifier(kCellID, indexPath));
    if (!cell)
        return nullptr;
    // Set on every pass because cells are reused, and before setMedia so that the cell can already
    // report back while it is being configured.
    cell->delegate = std::static_pointer_cast<RZRichImageCellDelegate>(self<RZRichImageEditController>());
    if (m_ImageMedias && indexPath.item() >= 0 && size_t(indexPath.item()) < m_ImageMedias->size())
        cell->setMedia((*m_ImageMedias)[size_t(indexPath.item())]);
    return cell;
}

void RZRichImageEditController::didSelectItemAtIndexPath(UICollectionView& grid, const NSIndexPath& indexPath)
{
    // Each tap is a new ask, so no item stays selected.
    grid.deselectItemAtIndexPath(indexPath, false);
    if (!m_ImageMedias || indexPath.item() < 0 || size_t(indexPath.item()) >= m_ImageMedias->size())
        return;
    if ((*m_ImageMedias)[size_t(indexPath.item())]->Type != 9)
        return;
    // The Add cell is last, so its index equals the number of pictures: with three pictures it is
    // 3. That makes it both the count to check against the limit and the place where new pictures
    // go.
    const int64_t p = indexPath.item();
    if (p >= kMostPictures) {
        RZHUDToast::showLoadMessage(std::string("Sorry~这里只支持") + std::to_string(kMostPictures) + "张哦", std::nullopt, nullptr);
        return;
    }
    if (auto cell = std::dynamic_pointer_cast<RZRichImageCell>(grid.cellForItemAtIndexPath(indexPath)))
        richImageInsetManyPhotoWithCell(*cell, p);
}

void RZRichImageEditController::richImageInsetManyPhotoWithCell(RZRichImageCell&, int64_t p)
{
    // Asks for no more pictures than still fit: with three present, kMostPictures - 3. A tap gets
    // here only when p is below the limit, so at least one can be chosen.
    createPicaAssetsPickerControllerWithCount(uint64_t(kMostPictures - p), 2, self<RZRichImageEditController>(), p);
}

std::shared_ptr<UIViewController> RZRichImageEditController::createPicaAssetsPickerControllerWithCount(uint64_t count, uint64_t andType,
    const std::shared_ptr<NSObject>&, int64_t andIndex)
{
    // The photo picker in mode 2: it answers this editor with its Cached photo files and the place
    // they go.
    auto picker = ::PicaAssetsPickerController::create();
    picker->setType(int64_t(andType));
    // The picker carries the insertion place with it, and the finish callback reads it back from
    // picker->index.
    picker->setIndex(andIndex);
    picker->setMaximumNumberOfSelectionPhoto(int64_t(count));
    picker->setDelegate(self<RZRichImageEditController>());
    presentViewController(RZNavigationController::initWithRootViewController(picker), true);
    return picker;
}

void RZRichImageEditController::PicaAssetsPickerControllerDidFinishWithAssets(const std::shared_ptr<class ::PicaAssetsPickerController>& picker,
    const std::vector<std::shared_ptr<ALAsset>>&, const std::vector<std::string>&, const std::vector<std::string>& andImagePaths)
{
    // Only the picker's index and the image paths are used; the assets and the other strings are
    // ignored.
    if (picker)
        PicaAssetsPickerControllerDidFinish(picker, picker->index, andImagePaths);
}

void RZRichImageEditController::PicaAssetsPickerControllerDidFinish(const std::shared_ptr<UIViewController>& picker, int64_t p,
    const std::vector<std::string>& paths)
{
    if (!m_ImageMedias)
        return;
    // The Add cell's place; a position past it (a stale picker) puts the pictures before it.
    const int64_t addAt = int64_t(m_ImageMedias->size()) - 1;
    if (p < 0 || p > addAt)
        p = addAt;
    // Never past the most pictures, whatever the picker hands back.
    const size_t room = size_t(std::max<int64_t>(0, kMostPictures - addAt));
    auto grid = isViewLoaded() ? collectionView() : nullptr;
    for (size_t i = 0; i < paths.size() && i < room; ++i) {
        auto r = std::make_shared<RZPublishMedias>();
        r->Type = 2;
        r->Category = 2;
        // The local file path stands in both fields. handOver reads a path still present in
        // originalImagePath as an upload that did not succeed.
        r->originalImagePath = paths[i];
        r->contount = paths[i];
        r->mediaHash = std::string();
        const size_t at = size_t(p) + i;
        // Record and flag go in before the grid is told, because the grid checks its item count
        // against numberOfItemsInSection on each insertion. Inserting one at a time keeps the two
        // exactly one apart at every step.
        m_ImageMedias->insert(m_ImageMedias->begin() + long(at), r);
        m_flags.insert(m_flags.begin() + long(std::min(at, m_flags.size())), "NO");
        // The item's cell is configured at once, which starts the picture's upload.
        if (grid)
            grid->insertItemsAtIndexPaths({ NSIndexPath::indexPathForItem(long(at), 0) });
    }
    if (picker)
        picker->dismissViewControllerAnimated(true);
}

void RZRichImageEditController::richImageCellDeleteCellAtIndax(RZRichImageCell& cell, int64_t)
{
    if (!m_ImageMedias || !isViewLoaded())
        return;
    auto grid = collectionView();
    // The position is looked up from the cell and the index argument is ignored, since earlier
    // insertions, deletions and moves shift the items: once item 1 is deleted, the cell that was
    // at 2 is at 1.
    auto path = grid->indexPathForCell(std::static_pointer_cast<UICollectionViewCell>(cell.shared_from_this()));
    if (!path || path->item() < 0 || size_t(path->item()) >= m_ImageMedias->size())
        return;
    const size_t at = size_t(path->item());
    // The Add record has to stay last; the insertion place and the drag limits are computed from
    // it.
    if ((*m_ImageMedias)[at]->Type == 9)
        return;
    m_ImageMedias->erase(m_ImageMedias->begin() + long(at));
    if (at < m_flags.size())
        m_flags.erase(m_flags.begin() + long(at));
    grid->deleteItemsAtIndexPaths({ *path });
}

void RZRichImageEditController::richImageCellInsertCellAtIndax(RZRichImageCell& cell, int64_t at) { richImageInsetManyPhotoWithCell(cell, at); }

void RZRichImageEditController::richImageCellUpLoadCompleted(RZRichImageCell& cell, bool done)
{
    if (!done || !m_ImageMedias || !isViewLoaded())
        return;
    // An upload can end after its item has moved, so the current position is asked for here. A
    // cell no longer in the grid has no index path, and no flag changes.
    auto path = collectionView()->indexPathForCell(std::static_pointer_cast<UICollectionViewCell>(cell.shared_from_this()));
    if (path && path->item() >= 0 && size_t(path->item()) < m_flags.size())
        m_flags[size_t(path->item())] = "YES";
}

// Moves the record at s so that it ends up at index d, by inserting a copy of the pointer and
// erasing the old entry. Moving 0 to 2 in A B C D gives A B C A D, then B C A D. Moving 2 to 0
// gives C A B C D, and the old entry, now at 3, is erased to leave C A B D. Equal or out-of-range
// indexes change nothing.
void RZRichImageEditController::moveRecord(MediaList& list, size_t s, size_t d)
{
    if (s >= list.size() || d >= list.size() || s == d)
        return;
    auto r = list[s];
    list.insert(list.begin() + long(s < d ? d + 1 : d), r);
    list.erase(list.begin() + long(s > d ? s + 1 : s));
}

void RZRichImageEditController::longPressGestureRecognized(UILongPressGestureRecognizer& g)
{
    if (!m_ImageMedias)
        return;
    auto grid = collectionView();
    const CGPoint at = g.locationInView(grid);
    const auto under = grid->indexPathForItemAtPoint(at);
    // Index of the Add cell, which can be neither picked up nor used as a drop target.
    const long last = long(m_ImageMedias->size()) - 1;
    switch (g.state()) {
    case UIGestureRecognizerStateBegan: {
        if (!under || under->item() >= last)
            return;
        auto cell = grid->cellForItemAtIndexPath(*under);
        if (!cell)
            return;
        // Holds the dragged item's current position for the whole gesture. While it is empty the
        // later states move nothing, so a press that began on the Add cell or between cells has no
        // effect.
        m_sourceIndexPath = under;
        m_snapshot = UIViewCategory::customSnapshotFromView(cell);
        const CGPoint centre = cell->center();
        m_snapshot->setCenter(centre);
        m_snapshot->setAlpha(0.98);
        // The real cell stays in the grid but invisible, leaving a gap that marks where the
        // picture will land while the snapshot follows the finger.
        cell->setAlpha(0);
        cell->setHidden(true);
        grid->addSubview(m_snapshot);
        auto snapshot = m_snapshot;
        UIView::animateWithDuration(0.2, [snapshot, centre, at] {
            snapshot->setCenter(CGPointMake(centre.x, at.y));
            snapshot->setTransform(CGAffineTransformMakeScale(1.15, 1.15));
        });
        break;
    }
    case UIGestureRecognizerStateChanged: {
        if (m_snapshot)
            m_snapshot->setCenter(at);
        if (!m_sourceIndexPath || !under || *under == *m_sourceIndexPath || under->item() >= last)
            return;
        // The list is reordered during the drag, each time the finger enters another picture's
        // cell, and the source path follows. The next move therefore starts from the new position,
        // and letting go needs no further change to the list.
        moveRecord(*m_ImageMedias, size_t(m_sourceIndexPath->item()), size_t(under->item()));
        grid->moveItemAtIndexPath(*m_sourceIndexPath, *under);
        m_sourceIndexPath = under;
        break;
    }
    // Reached when the press ends, is cancelled or fails. The order reached so far is kept in each
    // case.
    default: {
        if (!m_sourceIndexPath) {
            if (m_snapshot) {
                m_snapshot->removeFromSuperview();
                m_snapshot.reset();
            }
            return;
        }
        auto cell = grid->cellForItemAtIndexPath(*m_sourceIndexPath);
        m_sourceIndexPath.reset();
        auto snapshot = m_snapshot;
        // Both members are released before the animation, so a new press can start at once; the
        // local copy keeps the snapshot alive until the completion removes it.
        m_snapshot.reset();
        if (!snapshot)
            return;
        if (!cell) {
            snapshot->removeFromSuperview();
            return;
        }
        const CGPoint centre = cell->center();
        std::weak_ptr<UICollectionViewCell> weakCell = cell;
        UIView::animateWithDuration(0.2, [snapshot, centre] {
            snapshot->setCenter(centre);
            snapshot->setTransform(CGAffineTransformIdentity);
        }, [snapshot, weakCell](bool) {
            // The cell reappears only once the snapshot has settled over it, so the picture is not
            // seen twice. The weak pointer covers a cell that is gone by then.
            if (auto c = weakCell.lock()) {
                c->setHidden(false);
                c->setAlpha(1);
            }
            snapshot->removeFromSuperview();
        });
        break;
    }
    }
}

void RZRichImageEditController::cancel() { dismissViewControllerAnimated(true); }

void RZRichImageEditController::finish()
{
    if (m_finishing || !m_ImageMedias)
        return;
    // Stays set from here on, so further taps while uploads run don't register a second wait and a
    // second hand-over.
    m_finishing = true;
    MediaList pictures;
    for (const auto& r : *m_ImageMedias)
        if (r && r->Type != 9)
            pictures.push_back(r);
    bool running = false;
    for (const auto& r : pictures)
        running = running || RZRichImageCell::isUploading(*r);
    if (!running) {
        handOver();
        return;
    }
    // The element is stored and synced as soon as it takes the list: an address that arrived after
    // that would never be stored, so the pictures go only once their uploads have answered.
    RZHUDToast::showMessage(std::string("图片上传中..."));
    std::weak_ptr<RZRichImageEditController> weak = self<RZRichImageEditController>();
    RZRichImageCell::whenUploadsEnd(pictures, [weak] {
        // Hidden before the controller is checked, so the message goes away even if the screen no
        // longer exists.
        RZHUDToast::hideHUD();
        if (auto me = weak.lock())
            me->handOver();
    });
}

void RZRichImageEditController::handOver()
{
    if (!m_ImageMedias) {
        dismissViewControllerAnimated(true);
        return;
    }
    // A separate list is needed because the shared one is cleared below; the delegate gets the
    // records in grid order without the Add record.
    MediaList pictures;
    bool failed = false;
    for (const auto& r : *m_ImageMedias)
        if (r && r->Type != 9) {
            pictures.push_back(r);
            // A failed upload only brings up a message; its picture is still handed over with the
            // others.
            failed = failed || nonEmpty(r->originalImagePath);
        }
    if (failed)
        RZHUDToast::showLoadMessage(std::string("上传出错,请检查网络"), std::nullopt, nullptr);
    if (auto d = delagate.lock())
        d->richImageVC(self<RZRichImageEditController>(), pictures);
    m_ImageMedias->clear();
    // Drops the shared list and reloads the grid, so no cell is left showing a record that was
    // just cleared.
    setImageMedias(nullptr);
    dismissViewControllerAnimated(true);
}
