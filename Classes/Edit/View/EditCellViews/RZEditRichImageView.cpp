/*
 * Shows the media's pictures in a horizontal strip that is moved only by code. Setting the slot
 * builds the strip, then one picture element per item in richImageArray, then the change button;
 * the strip's cells merely host those ready-made elements. Array, items and collectionIndex share
 * one numbering from 0, which the arrow blocks, the cell source and the editor's answer all rely
 * on. Gestures on a picture are passed to the delegate together with the picture element they
 * belong to, and the framed file is written when the gesture ends.
 */
#include <Edit/View/EditCellViews/RZEditRichImageView.h>

#include <Edit/View/EditCellViews/RZEditImageView.h>
#include <Main/Category/UIImage+Category.h>
#include <Profile/View/RZControlbuteCell.h>
#include <UIKit/UIButton.h>
#include <UIKit/UICollectionViewFlowLayout.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImageView.h>

namespace {
bool nonEmpty(const std::optional<std::string>& t) { return t && !t->empty(); }
} // namespace

std::shared_ptr<RZEditRichImageView> RZEditRichImageView::initWithFrame(CGRect frame)
{
    auto v = makeObject<RZEditRichImageView>(frame);
    v->collectionIndex = 0;
    return v;
}

void RZEditRichImageView::setModelMedia(const std::shared_ptr<RZModelMedia>& slot)
{
    // The frame has to be set before this call, since the strip, its item size and each picture
    // copy the bounds as they are now. The base goes first because the later steps read the media.
    RZEditBasicView::setModelMedia(slot);
    auto layout = UICollectionViewFlowLayout::create();
    layout->setScrollDirection(UICollectionViewScrollDirectionHorizontal);
    layout->setItemSize(bounds().size);
    auto strip = UICollectionView::create(bounds(), layout);
    strip->setBackgroundColor(UIColor::whiteColor());
    strip->setShowsHorizontalScrollIndicator(false);
    strip->setScrollEnabled(false);
    strip->setUserInteractionEnabled(true);
    auto me = self<RZEditRichImageView>();
    strip->setDataSource(std::static_pointer_cast<UICollectionViewDataSource>(me));
    strip->setDelegate(std::static_pointer_cast<UICollectionViewDelegate>(me));
    strip->registerCellFactory("filterChose", [] { return std::static_pointer_cast<UICollectionViewCell>(RZControlbuteCell::initWithFrame(CGRectZero)); });
    addSubview(strip);
    // Only a weak reference is kept: the view tree owns the strip, so its users lock the pointer
    // and check it.
    richCollectionView = strip;
    createRichImageArray();
    stupSubViews();
}

void RZEditRichImageView::createRichImageArray()
{
    auto me = self<RZEditRichImageView>();
    auto& items = media()->MediaItems;
    for (size_t i = 0; i < items.size(); ++i) {
        auto& item = items[i];
        // A missing item is replaced in place and not skipped, so that item i and
        // richImageArray[i] stay the same picture.
        if (!item)
            item = std::make_shared<RZPublishMedias>();
        auto picture = RZEditImageView::initWithFrame(CGRectZero);
        // The frames are set before setDataWithImageView applies a transform, because a view's
        // frame is not reliable once its transform is no longer the identity.
        picture->setFrame(bounds());
        picture->changeImageView()->setFrame(bounds());
        picture->changeImageView()->showImgView->setFrame(bounds());
        picture->imageView->setFrame(bounds());
        picture->setMedia(item);
        // The framed files of the items go with the work's other pictures.
        picture->workID = workID;
        picture->changeImageView()->delegate = std::static_pointer_cast<RZChangeImageViewDelegate>(me);
        setDataWithImageView(picture);
        // IDs follow the order of the strip and start at 1: three items get 1, 2 and 3.
        item->ID = int64_t(i + 1);
        if (nonEmpty(item->originalImagePath)) {
            // A pending picture of an item: shown as framed and uploaded again.
            picture->resumePendingOriginal(*item->originalImagePath);
        } else {
            picture->setContount(item->contount);
            if (nonEmpty(item->OriginalImage))
                picture->setOriginalImage(item->OriginalImage);
        }
        richImageArray.push_back(picture);
    }

    // The element stores both arrow blocks, so they hold it weakly; a strong pointer would keep
    // the element alive for good.
    std::weak_ptr<RZEditRichImageView> weak = me;
    richViewLeftBlock = [weak](const std::shared_ptr<UIButton>& button) {
        auto self = weak.lock();
        if (!self)
            return;
        // The button is remembered so that updateArrows can enable it again after a later step.
        // From index 2 a press scrolls to 1 and stores 1; at 0 it only disables the button.
        self->leftBtn = button;
        auto strip = self->richCollectionView.lock();
        if (self->collectionIndex <= 0) {
            if (button)
                button->setEnabled(false);
            return;
        }
        if (strip)
            strip->scrollToItemAtIndexPath(NSIndexPath::indexPathForItem(self->collectionIndex - 1, 0), UICollectionViewScrollPositionNone, true);
        self->collectionIndex -= 1;
    };
    richViewRightBlock = [weak](const std::shared_ptr<UIButton>& button) {
        auto self = weak.lock();
        if (!self)
            return;
        self->rightBtn = button;
        auto strip = self->richCollectionView.lock();
        // The size is made signed before 1 is taken off, so an empty list gives -1 and not a huge
        // number. With three items last is 2: a press at index 1 moves to 2, and the next one
        // disables the button.
        const long last = long(self->media()->MediaItems.size()) - 1;
        // With no items there is no next picture to step to.
        if (self->collectionIndex < last) {
            if (strip)
                strip->scrollToItemAtIndexPath(NSIndexPath::indexPathForItem(self->collectionIndex + 1, 0), UICollectionViewScrollPositionNone, true);
            self->collectionIndex += 1;
        } else if (button) {
            button->setEnabled(false);
        }
    };
}

void RZEditRichImageView::setDataWithImageView(const std::shared_ptr<RZEditImageView>& picture)
{
    const auto& m = *picture->media();
    // ImageScale is used as the rotation angle in radians, while ImagePinch is the scale factor. A
    // pinch of 0 means none was stored; applying it would shrink the picture to nothing.
    picture->as = m.ImageScale;
    picture->pinch = m.ImagePinch;
    picture->centerPointX = m.CenterX;
    picture->centerPointY = m.CenterY;
    auto& v = *picture->changeImageView()->showImgView;
    CGAffineTransform t = CGAffineTransformMakeRotation(picture->as);
    if (picture->pinch != 0)
        t = CGAffineTransformScale(t, picture->pinch, picture->pinch);
    v.setTransform(t);
    // The stored centre counts only when both coordinates are non-zero; otherwise the picture
    // keeps the centre its frame gave it.
    if (picture->centerPointX != 0 && picture->centerPointY != 0)
        v.setCenter(CGPointMake(picture->centerPointX, picture->centerPointY));
}

void RZEditRichImageView::stupSubViews()
{
    photoChangeBtn = UIButton::create(CGRectZero);
    photoChangeBtn->setImage(UIImageCategory::imageWithName("addPage"), UIControlStateNormal);
    photoChangeBtn->addTarget(self<RZEditRichImageView>(), &RZEditRichImageView::photoChangeBtnClick, UIControlEventTouchUpInside);
    // The button must lie above the strip, which fills the bounds and would otherwise cover it and
    // take its touches.
    if (auto strip = richCollectionView.lock())
        insertSubviewAboveSubview(photoChangeBtn, strip);
    else
        addSubview(photoChangeBtn);
}

void RZEditRichImageView::layoutSubviews()
{
    if (photoChangeBtn)
        photoChangeBtn->setFrame(CGRectMake(CGRectGetMaxX(bounds()) - 41 - 10, 10, 41, 41));
}

void RZEditRichImageView::change()
{
    // The delegate opens the editor with the current items; the answer comes back through
    // richImageVC.
    if (auto d = delegate.lock())
        d->precentRichImageEditerVcFromView(self<RZEditRichImageView>(), media()->MediaItems);
}

void RZEditRichImageView::richImageVC(const std::shared_ptr<UIViewController>&, const std::vector<std::shared_ptr<RZPublishMedias>>& list)
{
    auto& items = media()->MediaItems;
    items.clear();
    for (const auto& m : list)
        if (m)
            items.push_back(m);
    // The slot receives the same list as the media, so the two do not disagree about the pictures.
    if (modelMedia)
        modelMedia->MediaItems = items;
    // createRichImageArray only appends and reads the media's items, so the old pictures are
    // dropped and the new items stored before it runs.
    richImageArray.clear();
    media()->Type = 2;
    createRichImageArray();
    if (items.size() > 1)
        if (auto r = rightBtn.lock())
            r->setEnabled(true);
    // The index returns to 0 together with the strip; otherwise the arrows would count from a
    // position in the old list.
    collectionIndex = 0;
    if (auto l = leftBtn.lock())
        l->setEnabled(false);
    if (auto strip = richCollectionView.lock()) {
        strip->reloadData();
        if (!items.empty())
            strip->scrollToItemAtIndexPath(NSIndexPath::indexPathForItem(0, 0), UICollectionViewScrollPositionNone, true);
    }
    // The new list goes into the page at once, so closing the editor cannot lose it.
    commitMedia();
}

long RZEditRichImageView::numberOfItemsInSection(UICollectionView&, long) { return long(media()->MediaItems.size()); }

std::shared_ptr<UICollectionViewCell> RZEditRichImageView::cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& indexPath)
{
    auto cell = view.dequeueReusableCellWithReuseIdentifier("filterChose", indexPath);
    auto shown = std::dynamic_pointer_cast<RZControlbuteCell>(cell);
    const long row = indexPath.item();
    // The row count comes from the media's items but the pictures from richImageArray, so the row
    // is checked against the array before it is used.
    if (shown && row >= 0 && size_t(row) < richImageArray.size()) {
        // A reused cell keeps only the picture of its new row.
        if (auto old = shown->imageView(); old && old != richImageArray[size_t(row)])
            old->removeFromSuperview();
        shown->setImageView(richImageArray[size_t(row)]);
        // A new cell is made with no size and sized after it is handed out: the picture takes the
        // item's size, which is the element's.
        const CGSize item = bounds().size;
        richImageArray[size_t(row)]->setFrame(CGRectMake(0, 0, item.width, item.height));
    }
    return cell;
}

void RZEditRichImageView::scrollViewDidEndScrollingAnimation(UIScrollView&) { updateArrows(); }

void RZEditRichImageView::updateArrows()
{
    // Runs when a scroll animation has ended and re-enables an arrow that a press at the other end
    // had disabled. With no items last is -1, and the second test keeps the right arrow off.
    const long last = long(media()->MediaItems.size()) - 1;
    if (auto r = rightBtn.lock())
        r->setEnabled(collectionIndex != last && last >= 0);
    if (auto l = leftBtn.lock())
        l->setEnabled(collectionIndex != 0);
}

std::shared_ptr<RZEditImageView> RZEditRichImageView::pictureOf(const Surface& surface) const
{
    // The adjusting surface sits directly inside its picture element; with any other parent the
    // cast gives null and the gesture handlers return.
    return surface ? std::dynamic_pointer_cast<RZEditImageView>(surface->superview()) : nullptr;
}

void RZEditRichImageView::getImagePathWith(const UIGestureRecognizer& gesture, const std::shared_ptr<RZChangeImageView>& withChangeView)
{
    const auto s = gesture.state();
    // Intermediate states are ignored, so the file is written once per gesture and not for each
    // movement of the finger.
    if (s != UIGestureRecognizerStateEnded && s != UIGestureRecognizerStateCancelled)
        return;
    if (auto picture = pictureOf(withChangeView))
        picture->getImagePath();
}

void RZEditRichImageView::changeImageViewDelegateLong(const Surface& surface, const Gesture& g)
{
    auto picture = pictureOf(surface);
    if (!picture || !g)
        return;
    picture->borderLine = true;
    if (auto d = delegate.lock())
        d->changeImageViewDelegateLongPress(surface, picture, g);
    // The picture follows the finger inside its frame.
    auto& v = *surface->showImgView;
    // Measured in the coordinates of the picture's parent, which stay still while the picture
    // moves. With the finger going from (100, 50) to (120, 45), a centre of (60, 60) becomes (80,
    // 55).
    const CGPoint at = g->locationInView(picture->superview());
    switch (g->state()) {
    case UIGestureRecognizerStateBegan:
        v.setAlpha(0.7);
        m_startPoint = at;
        m_startCenter = v.center();
        break;
    case UIGestureRecognizerStateChanged:
        v.setCenter(CGPointMake(m_startCenter.x + at.x - m_startPoint.x, m_startCenter.y + at.y - m_startPoint.y));
        break;
    case UIGestureRecognizerStateEnded:
        v.setAlpha(1.0);
        break;
    default:
        break;
    }
    getImagePathWith(*g, surface);
}

void RZEditRichImageView::changeImageViewDelegatePinch(const Surface& surface, const Gesture& g)
{
    auto picture = pictureOf(surface);
    if (!picture || !g)
        return;
    picture->borderLine = true;
    if (auto d = delegate.lock())
        d->changeImageViewDelegatePinch(surface, picture, g);
    getImagePathWith(*g, surface);
}

void RZEditRichImageView::changeImageViewDelegateRotation(const Surface& surface, const Gesture& g)
{
    auto picture = pictureOf(surface);
    if (!picture || !g)
        return;
    picture->borderLine = true;
    if (auto d = delegate.lock())
        d->changeImageViewDelegateRotation(surface, picture, g);
    getImagePathWith(*g, surface);
}

void RZEditRichImageView::changeImageViewDelegateTap(const Surface& surface, const Gesture& g)
{
    auto picture = pictureOf(surface);
    if (!picture)
        return;
    picture->borderLine = true;
    // A tap on an empty picture still marks its border but is not passed on.
    if (!surface->showImgView->image())
        return;
    if (auto d = delegate.lock())
        d->changeImageViewDelegateTap(surface, picture, g);
}

void RZEditRichImageView::changImageEnd()
{
    if (auto d = delegate.lock())
        d->changImageEnd();
}
