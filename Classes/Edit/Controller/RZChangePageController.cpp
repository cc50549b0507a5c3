/*
 * Fills a grid of numbered cells from the shared list behind pages, lets a long press drag one
 * cell to another place, and decides on closing whether the new order must be posted. A drag lives
 * in m_source and m_snapshot: its start sets both, a step onto another cell moves the entry in
 * m_pageIDs and in the shared list alike, and its end clears them after a settling animation. The
 * two lists must take the same moves, since the cells come from one and the order hash from the
 * other. Set publishModel before setPageIDs, which records the state closeAfterSync later compares
 * with.
 */
#include <Edit/Controller/RZChangePageController.h>

#include <Edit/Model/RZPageSync.h>
#include <Foundation/Digest.h>
#include <Foundation/Log.h>
#include <HUD/ProgressHUD.h>
#include <Main/Category/UIView+Category.h>
#include <Main/Category/UIView+GestureRecognizer.h>
#include <Main/Other/RZHUDToast.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/View/GlazeView.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIButton.h>
#include <UIKit/UICollectionViewFlowLayout.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UILongPressGestureRecognizer.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>

#include <algorithm>

namespace {

const char* const kFont = "FZLanTingHei-L-GBK";

double screenW() { return UIScreen::mainScreen()->bounds().size.width; }
double screenH() { return UIScreen::mainScreen()->bounds().size.height; }

// The entry at `from` goes to `to`, the ones between shift by one.
template<class T>
void moveEntry(std::vector<T>& list, long from, long to)
{
    // Indexes outside the list and a move onto itself leave the list as it is, so callers need not
    // check the range.
    if (from < 0 || to < 0 || from >= long(list.size()) || to >= long(list.size()) || from == to)
        return;
    T entry = list[size_t(from)];
    // The entry is inserted first and its old copy erased afterwards, so both positions allow for
    // the extra element. Moving 0 to 2 in A B C D inserts before index 3, giving A B C A D, and
    // erasing index 0 leaves B C A D. Moving 3 to 1 inserts at 1, giving A D B C D, and the old
    // copy, now at 4, is erased: A D B C.
    list.insert(list.begin() + (from < to ? to + 1 : to), entry);
    list.erase(list.begin() + (from > to ? from + 1 : from));
}

} // namespace

// --- RZChangePagesCell ---

std::shared_ptr<RZChangePagesCell> RZChangePagesCell::create(CGRect frame)
{
    auto cell = std::shared_ptr<RZChangePagesCell>(new RZChangePagesCell(frame));
    cell->stupSubViews();
    return cell;
}

RZChangePagesCell::RZChangePagesCell(CGRect frame) : UICollectionViewCell(frame) {}

RZChangePagesCell::~RZChangePagesCell()
{
    m_image.reset();
    if (imageView)
        imageView->setImage(nullptr);
    // A snapshot a reused cell took over stays where it is now.
    auto content = m_content.lock();
    // The superview test tells whether the snapshot still sits in this cell; removing it without
    // the test would take it out of another cell's content.
    if (auto v = m_view.lock(); v && content && v->superview() == content)
        v->removeFromSuperview();
    m_view.reset();
}

void RZChangePagesCell::stupSubViews()
{
    numberLabel = UILabel::create();
    numberLabel->setBackgroundColor(UIColor::clearColor());
    numberLabel->setTextColor(UIColor::whiteColor());
    numberLabel->setTextAlignment(NSTextAlignmentCenter);
    numberLabel->setFont(UIFont::fontWithName(kFont, 13));
    // Kept weakly for the destructor, which compares it with the snapshot's superview.
    m_content = contentView();
    contentView()->addSubview(numberLabel);
}

void RZChangePagesCell::layoutSubviews()
{
    UICollectionViewCell::layoutSubviews();
    const CGRect b = contentView()->bounds();
    // The label takes the bottom 13 points. The item is 21 points higher than the snapshot, so a
    // gap of 8 points stays between picture and number.
    numberLabel->setFrame(CGRectMake(0, b.size.height - 13, b.size.width, 13));
}

void RZChangePagesCell::setImage(const std::shared_ptr<UIImage>& image)
{
    m_image = image;
    if (imageView)
        imageView->setImage(image);
}

std::string RZChangePagesCell::numberText(int64_t index)
{
    // Indexes count from 0 and the shown numbers from 1, so index 8 gives "09" and index 9 falls
    // through to "10".
    if (index >= 0 && index <= 8)
        return "0" + std::to_string(index + 1);
    return std::to_string(index + 1);
}

void RZChangePagesCell::setIndex(int64_t index)
{
    m_index = index;
    numberLabel->setText(numberText(index));
}

void RZChangePagesCell::setView(const std::shared_ptr<UIView>& view)
{
    // Held weakly, as the page list and the view hierarchy own the snapshot. Passing null just
    // forgets the reference and removes nothing from the cell.
    m_view = view;
    if (!view)
        return;
    view->setFrame(CGRectMake(0, 0, RZChangePageController::thumbWidth(), RZChangePageController::thumbHeight()));
    // Adding a view that already has a superview moves it here, so a snapshot shown earlier by
    // another cell leaves that cell by itself.
    contentView()->addSubview(view);
}

void RZChangePagesCell::deleteCell()
{
    if (auto d = delegate.lock())
        d->changeCellDeleteCellAtIndex(*this, m_index);
}

// --- RZChangePageController ---

std::shared_ptr<RZChangePageController> RZChangePageController::create()
{
    return std::shared_ptr<RZChangePageController>(new RZChangePageController());
}

RZChangePageController::~RZChangePageController()
{
    // The thumbnails belong to this opening only: the next one takes fresh snapshots.
    if (auto list = pages.lock())
        list->clear();
    pages.reset();
}

// The 60 points are the two side insets of 15 and the three gaps of 10 between four columns, so
// these must change together with the layout in viewDidLoad. On a 320 point wide screen a
// thumbnail is 65 wide and 65 / 320 * 568 = 115.375 high.
double RZChangePageController::thumbWidth() { return (screenW() - 60) / 4; }
double RZChangePageController::thumbHeight() { return thumbWidth() / 320 * 568; }

std::string RZChangePageController::getPageIDHashWith(const std::vector<int64_t>& ids)
{
    std::string text;
    for (size_t i = 0; i < ids.size(); ++i) {
        // The separator keeps different lists apart: 1, 23 and 12, 3 would both read "123" without
        // it, but give "1,23" and "12,3" here.
        if (i)
            text += ",";
        text += std::to_string(ids[i]);
    }
    return Digest::md5Hex(text);
}

void RZChangePageController::setPageIDs(std::vector<int64_t> ids)
{
    m_pageIDs = std::move(ids);
    pageIdHash = getPageIDHashWith(m_pageIDs);
    // Read once at opening. Without a publishModel at this moment it is false, and a model
    // assigned later does not change it.
    m_orderOwedAtOpening = publishModel && publishModel->orderDirty;
}

void RZChangePageController::loadView()
{
    const CGRect screen = UIScreen::mainScreen()->bounds();
    auto app = UIApplication::sharedApplication();
    // The key window is handed to the glass view as the source to blur; it is null when there is
    // no application object.
    std::shared_ptr<UIView> keyWindow = app ? std::static_pointer_cast<UIView>(app->keyWindow()) : nullptr;
    auto glaze = GlazeView::load(keyWindow, screen);
    glaze->setFrame(screen);
    glaze->blurWithColor(GlazeColorComponents::lightEffect());
    setView(glaze);
}

void RZChangePageController::viewDidLoad()
{
    const double W = screenW(), H = screenH();
    auto root = view();
    const double lineW = W / 320 * 87;

    // The two hairlines flank the hint text. At a width of 320 they are 87 long and run from 15 to
    // 102 and from 218 to 305.
    lineView = UIView::create(CGRectMake(15, 42, lineW, 0.5));
    rightLineView = UIView::create(CGRectMake(W - lineW - 15, 42, lineW, 0.5));
    for (const auto& line : { lineView, rightLineView }) {
        line->setBackgroundColor(UIColor::colorWithWhite(1, 0.5));
        line->layer()->setCornerRadius(0.5);
        root->addSubview(line);
    }

    tipLabel = UILabel::create(CGRectMake(0, 0, root->bounds().size.width, 17));
    // The lines start at 42 and are 0.5 thick, so 42.25 puts the text's centre on their middle.
    tipLabel->setCenter(CGPointMake(tipLabel->center().x, 42 + 0.25));
    tipLabel->setText(std::string("长按拖动排序"));
    tipLabel->setTextColor(UIColor::whiteColor());
    tipLabel->setTextAlignment(NSTextAlignmentCenter);
    tipLabel->setFont(UIFont::fontWithName(kFont, 16));
    tipLabel->setBackgroundColor(UIColor::clearColor());
    root->addSubview(tipLabel);

    auto layout = UICollectionViewFlowLayout::create();
    const double u = thumbWidth();
    // The extra 21 points make room for the number label under the snapshot.
    layout->setItemSize(CGSizeMake(u, thumbHeight() + 21));
    layout->setSectionInset(UIEdgeInsets { 10, 15, 0, 15 });
    layout->setMinimumInteritemSpacing(10);
    layout->setMinimumLineSpacing(32);
    collectionView = UICollectionView::create(CGRectMake(0, 61, root->bounds().size.width, H / 568 * 393), layout);
    collectionView->setBackgroundColor(UIColor::clearColor());
    collectionView->setShowsVerticalScrollIndicator(false);
    collectionView->registerClassForCellWithReuseIdentifier<RZChangePagesCell>(RZChangePagesCell::identifier);
    auto self = std::static_pointer_cast<RZChangePageController>(shared_from_this());
    collectionView->setDataSource(self);
    collectionView->setDelegate(self);
    root->addSubview(collectionView);
    // The grid offers no edit menu; its own press for one would take the press the drag starts with.
    for (const auto& g : collectionView->gestureRecognizers())
        if (std::dynamic_pointer_cast<UILongPressGestureRecognizer>(g))
            g->setEnabled(false);

    const double side = W / 320 * 40;
    cancelBtn = UIButton::create(CGRectMake(0, H / 568 * 480, side, side));
    // Just the horizontal centre is changed; the vertical one still comes from the frame. On a 320
    // by 568 screen that is 480 + 40 / 2 = 500.
    cancelBtn->setCenter(CGPointMake(root->bounds().size.width / 2, cancelBtn->center().y));
    cancelBtn->setBackgroundImage(UIImage::imageNamed("format closed_btn"), UIControlStateNormal);
    cancelBtn->addTarget(self, &RZChangePageController::cancel, UIControlEventTouchUpInside);
    root->addSubview(cancelBtn);

    // The recogniser sits on the root view, not on the grid, so the handler has to convert its
    // location to the grid's coordinates.
    UIViewGestureRecognizer::addLongPressGestureRecognizerAddTarg(*root, self, &RZChangePageController::longPressGestureRecognized);
}

void RZChangePageController::viewWillAppear(bool) { UMAnalytics::beginLogPageView("修改页面顺序"); }
void RZChangePageController::viewWillDisappear(bool) { UMAnalytics::endLogPageView("修改页面顺序"); }

long RZChangePageController::numberOfItemsInSection(UICollectionView&, long)
{
    // The list is owned elsewhere; once it is gone the grid counts as empty.
    auto list = pages.lock();
    return list ? long(list->size()) : 0;
}

std::shared_ptr<UICollectionViewCell> RZChangePageController::cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& indexPath)
{
    auto cell = std::static_pointer_cast<RZChangePagesCell>(view.dequeueReusableCellWithReuseIdentifier(RZChangePagesCell::identifier, indexPath));
    cell->setBackgroundColor(UIColor::clearColor());
    auto list = pages.lock();
    if (list && indexPath.item() >= 0 && indexPath.item() < long(list->size()))
        cell->setView((*list)[size_t(indexPath.item())]);
    cell->delegate = std::static_pointer_cast<RZChangePageController>(shared_from_this());
    cell->setIndex(indexPath.item());
    // A drag sets the alpha of the cell it lifts to 0, and a reused cell would carry that over to
    // another page.
    cell->setAlpha(1);
    // A reused cell may be the one a drag hid; only the dragged page stays hidden.
    cell->setHidden(m_snapshot && m_source && m_source->item() == indexPath.item());
    return cell;
}

void RZChangePageController::didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath)
{
    // The delegate hears of the jump before the sorter starts to close. This way out does not go
    // through closeAfterSync, so it posts no order.
    if (auto d = delegate.lock())
        d->removeToIndex(indexPath);
    dismissViewControllerAnimated(true);
}

void RZChangePageController::cancel()
{
    auto self = std::static_pointer_cast<RZChangePageController>(shared_from_this());
    // The block holds the controller strongly, so the sorter stays alive until the block has run
    // or been dropped, however long the sync takes.
    ensureWithBlock([self] { self->closeAfterSync(); });
}

void RZChangePageController::ensureWithBlock(std::function<void()> block)
{
    // Without a delegate the block is dropped and the sorter stays on screen.
    if (auto d = delegate.lock())
        d->changPageWithChangePageWith(std::move(block));
}

void RZChangePageController::closeAfterSync()
{
    auto self = std::static_pointer_cast<RZChangePageController>(shared_from_this());
    // Comparing hashes looks at the final order, not at the number of moves: 5, 7, 9 dragged to 7,
    // 5, 9 counts as reordered, and dragging it back to 5, 7, 9 does not.
    const bool reordered = getPageIDHashWith(m_pageIDs) != pageIdHash;
    // An order owed from before is sent even when nothing moved here. With one page or none in
    // either list there is no order to send, and the sorter closes at once.
    if (!publishModel || m_pageIDs.size() <= 1 || publishModel->Pages.size() <= 1 || !(reordered || m_orderOwedAtOpening)) {
        dismissViewControllerAnimated(true);
        return;
    }
    auto root = view();
    RZHUDToast::showMessage(std::nullopt, root);
    // The order goes out as the work holds it now, after the sync gave every page its service ID.
    RZPageSync::postPageOrder(publishModel,
        [self, root] {
            // The progress display is hidden in the completion, so it covers the sorter until it
            // has gone.
            self->dismissViewControllerAnimated(true, [root] { RZHUDToast::hideHUDForView(root); });
        },
        [self, root](const RZFailure& failure) {
            Log::debug("page sorter: page order failed: " + failure.description());
            // After a failure the progress display goes first, so that the error message does not
            // appear together with it. The sorter closes in this case too.
            RZHUDToast::hideHUDForView(root);
            ProgressHUD::showErrorWithStatus(RZPageSync::failedText);
            self->dismissViewControllerAnimated(true);
        });
}

void RZChangePageController::changeCellDeleteCellAtIndex(RZChangePagesCell&, int64_t)
{
    // No control of the cell reaches this; the editor deletes pages itself.
    Log::debug("page sorter: page deletion from the sorter is not offered");
}

void RZChangePageController::longPressGestureRecognized(UIGestureRecognizer& recognizer)
{
    if (!collectionView)
        return;
    const CGPoint location = recognizer.locationInView(collectionView);
    // Empty when the finger is between cells or beyond the last one; the start then lifts nothing,
    // and a later step just moves the snapshot.
    const std::optional<NSIndexPath> under = collectionView->indexPathForItemAtPoint(location);
    switch (recognizer.state()) {
    case UIGestureRecognizerStateBegan: {
        if (!under)
            return;
        auto cell = collectionView->cellForItemAtIndexPath(*under);
        if (!cell)
            return;
        m_source = under;
        // The snapshot must be taken while the cell is still visible; once alpha is 0 and the cell
        // is hidden there would be nothing to copy.
        m_snapshot = UIViewCategory::customSnapshotFromView(cell);
        CGPoint centre = cell->center();
        m_snapshot->setCenter(centre);
        m_snapshot->setAlpha(0.98);
        cell->setAlpha(0);
        cell->setHidden(true);
        // As a subview of the grid the snapshot shares the coordinates of the cell centres and of
        // location, so no further conversion is needed.
        collectionView->addSubview(m_snapshot);
        auto snap = m_snapshot;
        UIView::animateWithDuration(0.2, [snap, centre, location] {
            // The lifted copy moves just vertically to the finger at first; the following steps
            // put its centre right under it.
            snap->setCenter(CGPointMake(centre.x, location.y));
            snap->setTransform(CGAffineTransformMakeScale(1.15, 1.15));
        });
        return;
    }
    case UIGestureRecognizerStateChanged: {
        if (!m_snapshot || !m_source)
            return;
        m_snapshot->setCenter(location);
        // Without this test a finger resting on one cell would repeat the move and the report to
        // the delegate with each small movement.
        if (!under || under->item() == m_source->item())
            return;
        const long from = m_source->item(), to = under->item();
        // The lists change before the grid is told, so the data source already answers in the new
        // order when the grid animates. Dragging 0 to 2 turns the IDs 5, 7, 9, 11 into 7, 9, 5,
        // 11.
        moveEntry(m_pageIDs, from, to);
        if (auto list = pages.lock())
            moveEntry(*list, from, to);
        collectionView->moveItemAtIndexPath(*m_source, *under);
        const NSIndexPath source = *m_source;
        if (auto d = delegate.lock())
            d->willChangeCellFromeIndex(source, *under);
        collectionView->scrollToItemAtIndexPath(*under, UICollectionViewScrollPositionCenteredVertically, true);
        // The dragged page now lives at the new place, so the next step starts from there. This
        // comes last because the calls above still need the old position.
        m_source = under;
        return;
    }
    // A normal end, a cancelled and a failed gesture all finish alike: the moves made so far stay,
    // and the snapshot settles where the page is now.
    default: {
        if (!m_snapshot || !m_source)
            return;
        auto cell = collectionView->cellForItemAtIndexPath(*m_source);
        auto snap = m_snapshot;
        const NSIndexPath source = *m_source;
        auto self = std::static_pointer_cast<RZChangePageController>(shared_from_this());
        // The cell may be scrolled out of sight and then does not exist; the snapshot then shrinks
        // back where it is.
        const CGPoint centre = cell ? cell->center() : snap->center();
        UIView::animateWithDuration(
            0.2,
            [snap, centre] {
                snap->setCenter(centre);
                snap->setTransform(CGAffineTransformIdentity);
            },
            [self, snap, source](bool) {
                // Looked up again, because the reload below may have given this position another
                // cell than the one found before the animation.
                if (auto c = self->collectionView->cellForItemAtIndexPath(source)) {
                    c->setAlpha(1);
                    c->setHidden(false);
                }
                snap->removeFromSuperview();
                if (self->m_snapshot == snap)
                    self->m_snapshot = nullptr;
                // Both arguments are the final position, as the single moves were already reported
                // while dragging.
                if (auto d = self->delegate.lock())
                    d->didChangeCellFromeIndex(source, source);
                self->m_source.reset();
            });
        // Brings the numbers in line with the new order, which moving cells alone does not do.
        // m_snapshot and m_source are still set here, so cellForItemAtIndexPath keeps the dragged
        // page hidden until the completion shows it.
        collectionView->reloadData();
        return;
    }
    }
}
