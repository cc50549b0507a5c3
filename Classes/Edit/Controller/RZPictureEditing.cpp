/*
 * Handles the editing of pictures on a page: dragging one picture onto another swaps them, and a
 * tap opens an editing mode with a filter strip and a change-photo button. Picture surfaces report
 * their gestures through the delegate methods; long press and pan meet in pinchAndLong, pinch and
 * rotation in rotationAndPinchWithGesture. getData must have recorded the elements' frames before
 * a drag can find a target. A tap fills the shared state, such as originalImage and
 * filterBasicView, buildPanel draws from it, and cleanBtnClick takes the mode down. The scroll
 * flag keeps the carousel locked while the mode lasts.
 */
#include <Edit/Controller/RZPictureEditing.h>

#include <Edit/MutableImagePicker/PicaAssetsPickerController.h>

#include <Edit/View/EditCellViews/MVStickerView.h>
#include <Edit/View/EditCellViews/RZChangeImageView.h>
#include <Edit/View/EditCellViews/RZEditImageView.h>
#include <Edit/View/EditCellViews/RZEditMainView.h>
#include <Edit/View/EditCellViews/RZFilterChoseCell.h>
#include <Edit/View/OtherViews/RZCarousel.h>
#include <Main/Category/UIImage+Category.h>
#include <Main/Category/UIView+GestureRecognizer.h>
#include <Main/Controller/RZNavigationController.h>
#include <Main/Controller/RZPlaceholderController.h>
#include <QuartzCore/CALayer.h>
#include <UIKit/UIButton.h>
#include <UIKit/UICollectionReusableView.h>
#include <UIKit/UICollectionViewFlowLayout.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UILongPressGestureRecognizer.h>
#include <UIKit/UIPanGestureRecognizer.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITapGestureRecognizer.h>

#include <algorithm>

namespace {

bool nonEmpty(const std::optional<std::string>& t) { return t && !t->empty(); }

// Two elements show the same picture when they are one element or every source of theirs is the
// same; two new pictures (no address yet) are told apart by their local files.
bool samePicture(const RZEditImageView& a, const RZEditImageView& b)
{
    if (&a == &b)
        return true;
    const auto& ma = *const_cast<RZEditImageView&>(a).media();
    const auto& mb = *const_cast<RZEditImageView&>(b).media();
    return ma.Uri == mb.Uri && ma.OriginalImage == mb.OriginalImage && ma.contount == mb.contount && ma.originalImagePath == mb.originalImagePath;
}

} // namespace

// The object has to exist before it can be a gesture target, so the wiring is done here and not in
// a constructor. There is one mainTapGes for the whole object; it moves from surface to surface as
// the edited picture changes.
std::shared_ptr<RZPictureEditing> RZPictureEditing::create(const std::shared_ptr<UIView>& view, const std::shared_ptr<RZCarousel>& flowView)
{
    auto e = makeObject<RZPictureEditing>();
    e->m_view = view;
    e->m_flowView = flowView;
    e->setFilters();
    e->mainTapGes = UITapGestureRecognizer::create();
    e->mainTapGes->addTarget(e, &RZPictureEditing::tapGes);
    return e;
}

void RZPictureEditing::setFilters()
{
    // The order is that of the strip's rows, and m_previews runs parallel to it. The first field
    // is stored in a media's filterName and looked up again by scrollModel, so after a renaming,
    // media stored under the old name would select row 0.
    m_filters = {
        { "Original", "C1", 1 },
        { "addCIVignetteCivBrace", "C2", 2 },
        { "CIPhotoEffectInstant", "C3", 3 },
        { "CIPhotoEffectChrome", "C4", 4 },
        { "CIPhotoEffectTransfer", "C5", 5 },
        { "addCIExposureAdjust", "C6", 6 },
        { "addCIColorMatrix", "C7", 7 },
        { "addCISharpenLuminance", "C8", 8 },
        { "CIPhotoEffectFade", "C9", 9 },
        { "CIPhotoEffectMono", "C0", 10 },
    };
}

// Takes a snapshot of the frames in the coordinates of the elements' parent. pinchAndLong uses a
// position in this list as a position in imageItems, so it has to be taken again after elements
// change or move. A null canvas leaves it empty, and a drag then finds no target.
void RZPictureEditing::getData(const std::shared_ptr<RZEditMainView>& canvas)
{
    viewRectArray.clear();
    if (!canvas)
        return;
    for (const auto& e : canvas->imageItems)
        if (e)
            viewRectArray.push_back(e->frame());
}

void RZPictureEditing::setCarouselScrolling(bool on)
{
    if (auto c = m_flowView.lock())
        c->setScrollEnabled(on);
}

// --- A. Drag and swap -----------------------------------------------------------------------------

void RZPictureEditing::changeImageViewDelegateLongPress(const std::shared_ptr<UIView>& surface, const std::shared_ptr<RZEditBasicView>& withBasicView,
    const std::shared_ptr<RZEditMainView>& withMainView, const std::shared_ptr<UIGestureRecognizer>& g)
{
    // Kind 1 is the long press and kind 2 the pan. A surface or element of another type casts to
    // null, and pinchAndLong then does nothing.
    pinchAndLong(std::dynamic_pointer_cast<RZChangeImageView>(surface), std::dynamic_pointer_cast<RZEditImageView>(withBasicView), withMainView, g, 1);
}

void RZPictureEditing::changeImageViewDelegatePan(const std::shared_ptr<UIView>& surface, const std::shared_ptr<UIGestureRecognizer>& g)
{
    // A pan reports only its surface, so the element is the surface's parent and the canvas is the
    // one remembered in editMainView by a tap; while that is empty the pan is ignored.
    auto s = std::dynamic_pointer_cast<RZChangeImageView>(surface);
    auto element = s ? std::dynamic_pointer_cast<RZEditImageView>(s->superview()) : nullptr;
    pinchAndLong(s, element, editMainView.lock(), g, 2);
}

// Runs one drag from begin to end. The finger's position is taken in the element's parent, the
// space that the element frames and viewRectArray use, so they compare directly. tempTag carries
// the target from the moves to the release, where -1 means that no other element was reached.
void RZPictureEditing::pinchAndLong(const std::shared_ptr<RZChangeImageView>& S, const std::shared_ptr<RZEditImageView>& E,
    const std::shared_ptr<RZEditMainView>& C, const std::shared_ptr<UIGestureRecognizer>& G, int kind)
{
    if (!S || !E || !C || !G)
        return;
    auto V = S->showImgView;
    auto place = E->superview();
    const CGPoint L = G->locationInView(place);
    auto removeFloating = [this] {
        if (changeNewImageView) {
            changeNewImageView->removeFromSuperview();
            changeNewImageView.reset();
        }
    };
    switch (G->state()) {
    case UIGestureRecognizerStateBegan:
        tempTag = -1;
        V->setAlpha(0.8);
        dragImageViewRect = V->frame();
        setCarouselScrolling(false);
        if (nonEmpty(E->OriginalImage)) {
            E->imageView->setImage(nullptr);
            E->imageView->setBackgroundColor(UIColor::whiteColor());
        }
        if (kind == 1) {
            startPoint = L;
            startCenter = V->center();
        }
        if (!E->borderLine && place) {
            auto border = RZBorderViewNew::initWithFrame(E->frame());
            border->setUserInteractionEnabled(false);
            C->setBorderView(border);
            place->addSubview(border);
        }
        break;
    case UIGestureRecognizerStateChanged: {
        if (kind == 1) {
            // A long press has no translation, so the move is the finger's distance from
            // startPoint: a press at (100, 100) with the centre at (80, 60), moved to (130, 90),
            // puts the centre at (110, 50).
            V->setCenter(CGPointMake(L.x - startPoint.x + startCenter.x, L.y - startPoint.y + startCenter.y));
        } else if (auto pan = std::dynamic_pointer_cast<UIPanGestureRecognizer>(G)) {
            const CGPoint t = pan->translationInView(V->superview());
            V->setCenter(CGPointMake(V->center().x + t.x, V->center().y + t.y));
            // Without the reset the next event would add the earlier distance again.
            pan->setTranslation(CGPointZero, V->superview());
        }
        // Back over its own element, the floating copy goes and the real picture shows again.
        // tempTag keeps its value, which is why the release tests this frame once more.
        if (CGRectContainsPoint(E->frame(), L)) {
            removeFloating();
            V->setHidden(false);
            break;
        }
        if (!changeNewImageView) {
            changeNewImageView = UIImageView::create(CGRectZero);
            changeNewImageView->setContentMode(UIViewContentModeScaleAspectFill);
            changeNewImageView->setClipsToBounds(true);
        }
        // Half the element's size, centred on the finger: a 200 x 160 element gives a 100 x 80
        // copy.
        changeNewImageView->setFrame(CGRectMake(0, 0, E->frame().size.width / 2, E->frame().size.height / 2));
        changeNewImageView->setImage(V->image());
        changeNewImageView->setCenter(L);
        if (place && changeNewImageView->superview() != place)
            place->addSubview(changeNewImageView);
        V->setHidden(true);
        // The first frame under the finger becomes the target and gets the border. Over a gap
        // nothing changes, so the last element passed stays the target.
        for (size_t i = 0; i < viewRectArray.size(); ++i)
            if (CGRectContainsPoint(viewRectArray[i], L)) {
                tempTag = int64_t(i);
                if (!E->borderLine)
                    C->borderView()->setFrame(viewRectArray[i]);
                break;
            }
        break;
    }
    case UIGestureRecognizerStateEnded: {
        if (scroll)
            setCarouselScrolling(true);
        C->borderView()->removeFromSuperview();
        C->setBorderView(nullptr);
        V->setAlpha(1);
        removeFloating();
        V->setHidden(false);
        if (tempTag < 0 || CGRectContainsPoint(E->frame(), L))
            break;
        // The frames are a snapshot, so the page may hold fewer elements by now.
        if (size_t(tempTag) >= C->imageItems.size())
            break;
        auto T = std::dynamic_pointer_cast<RZEditImageView>(C->imageItems[size_t(tempTag)]);
        if (!T)
            break;
        T->setClipsToBounds(true);
        if (E->media()->Uri != T->media()->Uri)
            V->setFrame(dragImageViewRect);
        const double screenWidth = UIScreen::mainScreen()->bounds().size.width;
        // A target whose width divided by prectent fills the screen takes no swap: on a 320-point
        // screen, 160 wide at prectent 0.5 gives 320 and counts as wide.
        const bool wide = T->frame().size.width / T->prectent >= screenWidth;
        if (!wide && !samePicture(*E, *T)) {
            E->swapPictureWith(*T);
            // Each picture is fitted into its new frame before its file is written, so the file
            // shows what the frame shows.
            for (const auto& el : { E, T }) {
                el->refit();
                el->getImagePath();
            }
            // A second loop, so both files are written before either delegate hears of the change;
            // each element reports its own media and index.
            for (const auto& el : { E, T })
                if (auto d = el->delegate.lock())
                    d->changePublishMedia(el->media(), el->index);
            tempTag = -1;
        }
        // The swap may have changed what the selected picture shows, so the strip's source,
        // previews and chosen row are read again. The picture on screen serves only when
        // changeImage is unset, and is then stored there.
        if (auto selected = selectedImageView.lock()) {
            auto surface = selected->changeImageView();
            if (surface->changeImage) {
                originalImage = surface->changeImage;
            } else {
                originalImage = surface->showImgView->image();
                surface->changeImage = originalImage;
            }
            refreshPreviews();
            scrollModel();
        }
        T->setClipsToBounds(true);
        break;
    }
    case UIGestureRecognizerStateCancelled:
        setCarouselScrolling(true);
        break;
    default:
        break;
    }
}

// --- B. Editing mode ------------------------------------------------------------------------------

double RZPictureEditing::panelTop(CGRect Br, CGRect E, CGRect C, double ph, double H, double Tb, double Cv, bool stripHidden)
{
    // Tries 5 points below the element first, judged by m, which leaves out the shift for a hidden
    // strip. Past the canvas's lower edge the panel goes above or, without room there, inside the
    // element, ending 35 points from its bottom. With ph = 52, a canvas from 0 to 504, H = 568, Tb
    // = 44, Cv = 504 and a hidden strip, the spare height is 20: an element from 0 to 200 gives
    // 205 + 10 = 215, one from 300 to 500 gives 248 + 20 = 268, and one from 0 to 504 gives 504 -
    // 52 - 35 = 417.
    double top = CGRectGetMaxY(Br) + 5;
    const double m = top + ph;
    if (stripHidden)
        top += (H - Tb - Cv) / 2;
    if (m > CGRectGetMaxY(C)) {
        if (CGRectGetMinY(C) > CGRectGetMinY(E) - ph) {
            top = CGRectGetMaxY(E) - ph - 35;
        } else {
            top = CGRectGetMinY(Br) - ph;
            if (stripHidden)
                top += H - Tb - Cv;
        }
    }
    return top;
}

// Starts the editing mode for the tapped picture, or moves it there if it is already on: no
// clean-up runs in between, so the border, backdrop and recognisers of the previous tap are
// replaced on the way. R, the recogniser passed with the tap, is set aside in mTap until the mode
// leaves this surface. If the surface, element, canvas or host view is missing, nothing changes.
void RZPictureEditing::changeImageViewDelegateTap(const std::shared_ptr<UIView>& surface, const std::shared_ptr<RZEditBasicView>& withImageView,
    const std::shared_ptr<RZEditMainView>& C, const std::shared_ptr<UIGestureRecognizer>& R)
{
    auto S = std::dynamic_pointer_cast<RZChangeImageView>(surface);
    auto E = std::dynamic_pointer_cast<RZEditImageView>(withImageView);
    auto view = m_view.lock();
    if (!S || !E || !C || !view)
        return;
    auto self = this->self<RZPictureEditing>();
    // 1. The selection border.
    if (borderView) {
        borderView->removeFromSuperview();
        borderView.reset();
    }
    if (!E->borderLine) {
        borderView = RZBorderViewNew::initWithFrame(E->frame());
        borderView->setUserInteractionEnabled(false);
        if (auto place = E->superview())
            place->addSubview(borderView);
    }
    // 2. The carousel stays where it is.
    setCarouselScrolling(false);
    // Read at the end of drags, pinches and rotations, which unlock the carousel only when it is
    // true.
    scroll = false;
    if (scrollChanged)
        scrollChanged(scroll);
    // 3. The backdrop, whose tap ends the mode, as a tap on the carousel does.
    if (backView)
        backView->removeFromSuperview();
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    backView = UIView::create(CGRectMake(0, 0, screen.width, screen.height - 91 - toolBarHeight));
    m_backTap = UITapGestureRecognizer::create();
    m_backTap->addTarget(self, &RZPictureEditing::tapGes);
    backView->addGestureRecognizer(m_backTap);
    auto carousel = m_flowView.lock();
    if (carousel) {
        // The carousel outlives the mode, so an earlier recogniser has to come off or the taps
        // would add up.
        if (m_carouselTap)
            carousel->removeGestureRecognizer(m_carouselTap);
        m_carouselTap = UITapGestureRecognizer::create();
        m_carouselTap->addTarget(self, &RZPictureEditing::tapGes);
        carousel->addGestureRecognizer(m_carouselTap);
    }
    // 4. Any picture of the page may now be dragged by a pan.
    for (const auto& item : C->imageItems)
        if (auto p = std::dynamic_pointer_cast<RZEditImageView>(item))
            p->changeImageView()->panReturn = true;
    // 6. The element edited before gets its own tap back.
    auto previous = filterChangeImageView.lock();
    // mTap still belongs to the previous surface here, so it has to be handed back before step 9
    // overwrites it.
    if (previous && previous != S) {
        previous->removeGestureRecognizer(mainTapGes);
        if (mTap)
            previous->addGestureRecognizer(mTap);
    }
    // 5. This surface's tap now ends the mode (after its long press has failed).
    if (R && previous != S)
        S->removeGestureRecognizer(R);
    S->addGestureRecognizer(mainTapGes);
    mainTapGes->requireGestureRecognizerToFail(S->longGestureRecognizer());
    // 7. The backdrop lies just below the carousel.
    if (carousel && carousel->superview() == view)
        view->insertSubviewBelowSubview(backView, carousel);
    else
        view->addSubview(backView);
    // 8. The unfiltered picture the strip works from.
    if (S->changeImage) {
        originalImage = S->changeImage;
    } else {
        // With no changeImage yet, the picture on screen becomes the source and is stored, so a
        // later tap starts from the same one even after a filter has been applied.
        originalImage = S->showImgView->image();
        S->changeImage = originalImage;
    }
    str = E->media()->filterName;
    // 9.
    filterBasicView = E;
    filterChangeImageView = S;
    editMainView = C;
    // On a second tap on the same surface R need not be its original recogniser, so the one set
    // aside first is kept for cleanBtnClick.
    if (previous != S)
        mTap = R;
    selectedImageView = E;
    // Last, since the panel reads originalImage through refreshPreviews and filterBasicView
    // through scrollModel.
    buildPanel(E, C);
}

// Builds the panel anew for each tap and places it with panelTop. It is 0.8 of the canvas wide: a
// 320-point canvas gives 256, and a new strip inside it is 245.76 wide.
void RZPictureEditing::buildPanel(const std::shared_ptr<RZEditImageView>& E, const std::shared_ptr<RZEditMainView>& C)
{
    auto view = m_view.lock();
    if (!view)
        return;
    auto self = this->self<RZPictureEditing>();
    // 10. The panel.
    if (filterBackImageView)
        filterBackImageView->removeFromSuperview();
    filterBackImageView = UIImageView::create(CGRectMake(0, 0, C->frame().size.width * 0.8, 52));
    filterBackImageView->setUserInteractionEnabled(true);
    filterBackImageView->setBackgroundColor(UIColor::whiteColor());
    filterBackImageView->layer()->setBorderWidth(0.5);
    filterBackImageView->layer()->setBorderColor(UIColor::colorWithWhite(0, 0.2)->CGColor());
    filterBackImageView->setCenter(CGPointMake(view->bounds().size.width / 2, filterBackImageView->center().y));
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    auto carousel = m_flowView.lock();
    const double cv = carousel ? carousel->frame().size.height : 0;
    // Without a callback the layout strip counts as hidden, which adds the spare-height shift in
    // panelTop.
    const bool hidden = layoutStripHidden ? layoutStripHidden() : true;
    CGRect pf = filterBackImageView->frame();
    pf.origin.y = panelTop(E->frame(), E->frame(), C->bounds(), pf.size.height, screen.height, toolBarHeight, cv, hidden);
    filterBackImageView->setFrame(pf);
    // 11-12. The strip.
    auto layout = UICollectionViewFlowLayout::create();
    layout->setItemSize(CGSizeMake(45.5, 45.5));
    layout->setScrollDirection(UICollectionViewScrollDirectionHorizontal);
    layout->setMinimumLineSpacing(4);
    layout->setSectionInset(UIEdgeInsetsMake(0, 4, 0, 0));
    // The header is as wide as a cell and makes room for the change-photo button before the first
    // filter.
    layout->setHeaderReferenceSize(CGSizeMake(45.5, 45.5));
    // cleanBtnClick drops the strip, so it is made once per editing session; a tap that moves on
    // to another picture only recentres it in the new panel.
    if (!filterChooseView) {
        filterChooseView = UICollectionView::create(CGRectMake(0, 0, pf.size.width * 0.96, 45.5), layout);
        filterChooseView->setTag(2);
        filterChooseView->setBackgroundColor(UIColor::whiteColor());
        filterChooseView->setDataSource(std::static_pointer_cast<UICollectionViewDataSource>(self));
        filterChooseView->setDelegate(std::static_pointer_cast<UICollectionViewDelegate>(self));
        filterChooseView->setShowsHorizontalScrollIndicator(false);
        // This identifier and the header's below have to match those the data source dequeues
        // with.
        filterChooseView->registerCellFactory("filterChose", [] { return std::static_pointer_cast<UICollectionViewCell>(RZFilterChoseCell::initWithFrame(CGRectZero)); });
        filterChooseView->registerSupplementaryFactory(UICollectionElementKindSectionHeader, "FilterChooseView",
            [] { return UICollectionReusableView::create(CGRectZero); });
    }
    filterChooseView->setCenter(CGPointMake(pf.size.width / 2, pf.size.height / 2));
    // 13. The change-photo button in the strip's header.
    btn = UIButton::create(CGRectMake(0, 0, 45.5, 46));
    btn->addTarget(self, &RZPictureEditing::btnClick, UIControlEventTouchUpInside);
    btn->setBackgroundImage(UIImageCategory::imageWithName("photoChange_btn"), UIControlStateNormal);
    btn->setBackgroundImage(UIImageCategory::imageWithName("photoChange_btn"), UIControlStateHighlighted);
    // 14.
    view->addSubview(filterBackImageView);
    filterBackImageView->addSubview(filterChooseView);
    refreshPreviews();
    // Comes after btn and the previews are made, because the reload asks for the header and cells
    // that use them.
    filterChooseView->reloadData();
    // A reload clears the selection, so the row is chosen after it.
    scrollModel();
    // 15. Its small twin at the strip's start.
    changeBtn = UIButton::create(CGRectMake(filterChooseView->frame().origin.x, filterChooseView->frame().origin.y, 45.5 / 2, 46));
    changeBtn->addTarget(self, &RZPictureEditing::btnClick, UIControlEventTouchUpInside);
    changeBtn->setBackgroundImage(UIImageCategory::imageWithName("photoChangeLittle_btn"), UIControlStateNormal);
    changeBtn->setBackgroundImage(UIImageCategory::imageWithName("photoChangeLittle_btn"), UIControlStateHighlighted);
    filterBackImageView->addSubview(changeBtn);
    showChangeBtnFor(filterChooseView->contentOffset().x);
}

void RZPictureEditing::showChangeBtnFor(double x)
{
    if (!changeBtn)
        return;
    // Before the header is laid out its right edge is where the layout puts it: its width.
    auto header = filterHeaderView.lock();
    const double headerRight = header ? CGRectGetMaxX(header->frame()) : 45.5;
    // The small button appears once no more than its own width of the header is left in view: with
    // the header ending at 45.5 and a button 22.75 wide, it is hidden at offset 20 and shown at
    // 30.
    changeBtn->setHidden(x < headerRight - changeBtn->frame().size.width);
}

void RZPictureEditing::scrollViewDidScroll(UIScrollView& view)
{
    if (filterChooseView && &view == filterChooseView.get())
        showChangeBtnFor(view.contentOffset().x);
}

void RZPictureEditing::refreshPreviews()
{
    // Previews are made from a thumbnail: the strip shows 45.5-point cells.
    std::shared_ptr<UIImage> thumb;
    // A picture without size would divide by zero below; it yields no thumbnail, and
    // filterPreviews then returns null entries.
    if (originalImage && originalImage->size().width > 0 && originalImage->size().height > 0) {
        const CGSize s = originalImage->size();
        // Brings the shorter side down to 92 and never enlarges: 1840 x 920 gives 0.1 and becomes
        // 184 x 92, while 80 x 60 is used as it is.
        const double k = std::min(1.0, 92.0 / std::min(s.width, s.height));
        thumb = k < 1 ? UIImageCategory::scaledToSize(*originalImage, CGSizeMake(std::max(1.0, std::round(s.width * k)), std::max(1.0, std::round(s.height * k))))
                      : originalImage;
    }
    m_previews = filterPreviews(thumb);
}

// Gives one entry per filter in table order, also for a null picture, so a row can index the
// result directly.
std::vector<std::shared_ptr<UIImage>> RZPictureEditing::filterPreviews(const std::shared_ptr<UIImage>& picture) const
{
    std::vector<std::shared_ptr<UIImage>> out;
    out.reserve(m_filters.size());
    for (const auto& f : m_filters)
        out.push_back(picture ? RZEditImageView::filteredImage(picture, f.name) : nullptr);
    return out;
}

void RZPictureEditing::scrollModel()
{
    if (!filterChooseView)
        return;
    auto e = filterBasicView.lock();
    const auto name = e ? e->media()->filterName : std::nullopt;
    // Row 0 stands when the element is gone, has no filter name or has one the table lacks.
    // Selecting from code does not call didSelectItemAtIndexPath, so nothing is filtered again.
    long row = 0;
    for (size_t i = 0; i < m_filters.size(); ++i)
        if (name && m_filters[i].name == *name)
            row = long(i);
    filterChooseView->selectItemAtIndexPath(NSIndexPath::indexPathForItem(row, 0), false, UICollectionViewScrollPositionCenteredHorizontally);
}

long RZPictureEditing::numberOfItemsInSection(UICollectionView&, long) { return long(m_filters.size()); }

std::shared_ptr<UICollectionViewCell> RZPictureEditing::cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& indexPath)
{
    auto cell = view.dequeueReusableCellWithReuseIdentifier("filterChose", indexPath);
    auto filterCell = std::dynamic_pointer_cast<RZFilterChoseCell>(cell);
    const size_t row = size_t(indexPath.item());
    if (filterCell && row < m_filters.size()) {
        auto preview = UIImageView::create(CGRectMake(0, 0, 45.5, 45.5));
        preview->setContentMode(UIViewContentModeScaleAspectFill);
        preview->setClipsToBounds(true);
        if (row < m_previews.size())
            preview->setImage(m_previews[row]);
        // A reused cell still carries its former preview, which has to go before the new one is
        // set.
        if (auto old = filterCell->imageView())
            old->removeFromSuperview();
        filterCell->setImageView(preview);
        // A new cell is sized only after it is handed out: the preview takes the item's size.
        preview->setFrame(CGRectMake(0, 0, 45.5, 45.5));
        // The title takes the bottom quarter of the cell: 34.125 down and 11.375 high.
        filterCell->filterLabal->setFrame(CGRectMake(0, 0.75 * 45.5, 45.5, 0.25 * 45.5));
        filterCell->filterLabal->setText(m_filters[row].title);
        // A reused cell shows the mark only for the chosen filter.
        const auto chosen = view.indexPathsForSelectedItems();
        filterCell->setSelected(std::any_of(chosen.begin(), chosen.end(), [&](const NSIndexPath& ip) { return size_t(ip.item()) == row; }));
    }
    return cell;
}

std::shared_ptr<UICollectionReusableView> RZPictureEditing::viewForSupplementaryElementOfKind(UICollectionView& view, const std::string& kind,
    const NSIndexPath& indexPath)
{
    auto header = view.dequeueReusableSupplementaryViewOfKind(kind, "FilterChooseView", indexPath);
    // Remembered because showChangeBtnFor measures against this header's right edge.
    filterHeaderView = header;
    // The button fills the header (it is made at the header's size, at its origin).
    if (header && btn && btn->superview() != header)
        header->addSubview(btn);
    return header;
}

void RZPictureEditing::didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath) { chooseFilter(size_t(indexPath.item())); }

void RZPictureEditing::chooseFilter(size_t index)
{
    auto e = filterBasicView.lock();
    if (!e || index >= m_filters.size())
        return;
    // applyFilter takes no argument, so the name goes into the media beforehand. An index past the
    // table or a lost element never gets this far.
    e->media()->filterName = m_filters[index].name;
    e->applyFilter();
    // The file follows the filter before the media is stored with its path.
    e->getImagePath();
    if (auto d = e->delegate.lock())
        d->changePublishMedia(e->media(), e->index);
}

// --- D. Ending it ---------------------------------------------------------------------------------

void RZPictureEditing::cleanBtnClick()
{
    // Undoes what the tap set up and gives the element its own tap back. filterBasicView and
    // editMainView stay set, so changImageEnd can still reach the element after the mode has
    // ended.
    if (auto C = editMainView.lock()) {
        C->borderView()->removeFromSuperview();
        C->setBorderView(nullptr);
        for (const auto& item : C->imageItems)
            if (auto p = std::dynamic_pointer_cast<RZEditImageView>(item))
                p->changeImageView()->panReturn = false;
    }
    if (filterBackImageView) {
        filterBackImageView->removeFromSuperview();
        filterBackImageView.reset();
    }
    if (backView) {
        backView->removeFromSuperview();
        backView.reset();
    }
    m_backTap.reset();
    // The backdrop takes its tap along when it goes, but the carousel stays and has to be freed of
    // its own.
    if (m_carouselTap) {
        if (auto carousel = m_flowView.lock())
            carousel->removeGestureRecognizer(m_carouselTap);
        m_carouselTap.reset();
    }
    setCarouselScrolling(true);
    scroll = true;
    if (scrollChanged)
        scrollChanged(scroll);
    selectedImageView.reset();
    str.reset();
    // Needs filterChangeImageView and mTap, so it runs before both are reset below.
    if (auto S = filterChangeImageView.lock()) {
        S->removeGestureRecognizer(mainTapGes);
        if (mTap)
            S->addGestureRecognizer(mTap);
        if (auto l = S->longGestureRecognizer())
            l->setMinimumPressDuration(0.15);
    }
    // Once this is empty, the next tap counts as a new one, even on the same surface, and stores
    // its recogniser in mTap.
    filterChangeImageView.reset();
    mTap.reset();
    if (borderView) {
        borderView->removeFromSuperview();
        borderView.reset();
    }
    // Dropped so that the next session builds a strip to the width of its own panel.
    if (filterChooseView) {
        filterChooseView->removeFromSuperview();
        filterChooseView.reset();
    }
    if (changeBtn) {
        changeBtn->removeFromSuperview();
        changeBtn.reset();
    }
}

// --- E. Change photo ------------------------------------------------------------------------------

namespace {

// The change-photo picker's answer goes to the element's picture adjuster, which takes the first
// path; the picker is dismissed here, as it never closes itself.
class ChangePhotoAnswer : public NSObject, public PicaAssetsPickerControllerDelegate {
public:
    static std::shared_ptr<ChangePhotoAnswer> create(const std::shared_ptr<RZChangeImageView>& adjuster)
    {
        auto a = makeObject<ChangePhotoAnswer>();
        a->m_adjuster = adjuster;
        return a;
    }
    void PicaAssetsPickerControllerDidFinishWithAssets(const std::shared_ptr<class ::PicaAssetsPickerController>& picker,
        const std::vector<std::shared_ptr<ALAsset>>&, const std::vector<std::string>&, const std::vector<std::string>& andImagePaths) override
    {
        // The adjuster is held weakly: if it went away while the picker was open, the paths are
        // dropped and the picker is still dismissed.
        if (auto adjuster = m_adjuster.lock())
            adjuster->PicaAssetsPickerControllerDidFinishWithImagePaths(andImagePaths);
        if (picker)
            picker->dismissViewControllerAnimated(true);
    }

protected:
    ChangePhotoAnswer() = default;

private:
    std::weak_ptr<RZChangeImageView> m_adjuster;
};

} // namespace

void RZPictureEditing::btnClick()
{
    // The photo picker (one photo, exactly) answers the element's adjuster.
    auto picker = PicaAssetsPickerController::create();
    picker->setType(1);
    picker->setMaximumNumberOfSelectionPhoto(1);
    auto element = filterBasicView.lock();
    auto answer = ChangePhotoAnswer::create(element ? element->changeImageView() : nullptr);
    pickerAnswer = answer;
    picker->setDelegate(answer);
    auto nav = RZNavigationController::initWithRootViewController(picker);
    // Showing the picker is left to this callback; without one nothing appears.
    if (present)
        present(nav);
    if (auto e = filterBasicView.lock())
        e->getImagePath();
}

// Brings the mode in line with a replaced photo: the strip goes to row 0, kept pictures and the
// file follow the new source, and the previews are made again. Without an edited element only the
// strip's selection is touched.
void RZPictureEditing::changImageEnd()
{
    if (filterChooseView && !m_filters.empty())
        filterChooseView->selectItemAtIndexPath(NSIndexPath::indexPathForItem(0, 0), false, UICollectionViewScrollPositionCenteredHorizontally);
    auto e = filterBasicView.lock();
    if (!e)
        return;
    // Kept pictures of this element take its new source: a file path where a path belongs.
    for (auto& kept : photoArray)
        if (kept && kept->ID == e->media()->ID) {
            kept->originalImagePath = e->originalImagePath;
            kept->contount = e->contount;
        }
    e->getImagePath();
    auto S = e->changeImageView();
    originalImage = S->showImgView->image();
    e->setMaskUrl(e->maskUrl);
    // A tap prefers changeImage to the picture on screen, so leaving the old one here would bring
    // the former photo back as the filter source.
    S->changeImage = originalImage;
    refreshPreviews();
    if (filterChooseView)
        filterChooseView->reloadData();
}

// --- F. Pinch and rotation ------------------------------------------------------------------------

void RZPictureEditing::changeImageViewDelegatePinch(const std::shared_ptr<UIView>&, const std::shared_ptr<RZEditBasicView>& withBasicView,
    const std::shared_ptr<RZEditMainView>& withMainView, const std::shared_ptr<UIGestureRecognizer>& g)
{
    rotationAndPinchWithGesture(g, std::dynamic_pointer_cast<RZEditImageView>(withBasicView), withMainView);
}

void RZPictureEditing::changeImageViewDelegateRotation(const std::shared_ptr<UIView>&, const std::shared_ptr<RZEditBasicView>& withBasicView,
    const std::shared_ptr<RZEditMainView>& withMainView, const std::shared_ptr<UIGestureRecognizer>& g)
{
    rotationAndPinchWithGesture(g, std::dynamic_pointer_cast<RZEditImageView>(withBasicView), withMainView);
}

// Only prepares the page around the gesture: it locks the carousel and puts a border on the
// element. The picture itself is not transformed here.
void RZPictureEditing::rotationAndPinchWithGesture(const std::shared_ptr<UIGestureRecognizer>& g, const std::shared_ptr<RZEditImageView>& E,
    const std::shared_ptr<RZEditMainView>& C)
{
    if (!g || !E || !C)
        return;
    switch (g->state()) {
    case UIGestureRecognizerStateBegan:
        setCarouselScrolling(false);
        if (!E->borderLine) {
            auto border = RZBorderViewNew::initWithFrame(E->frame());
            border->setUserInteractionEnabled(false);
            C->setBorderView(border);
            if (auto place = E->superview())
                place->addSubview(border);
        }
        break;
    case UIGestureRecognizerStateChanged:
        // Pinch and rotation can run together, and the end of one may unlock the carousel while
        // the other goes on, so each change locks it again.
        setCarouselScrolling(false);
        break;
    case UIGestureRecognizerStateEnded:
    case UIGestureRecognizerStateCancelled:
        // A cancelled gesture is treated like one that ended; in editing mode scroll is false and
        // the lock stays.
        if (scroll)
            setCarouselScrolling(true);
        C->borderView()->removeFromSuperview();
        C->setBorderView(nullptr);
        break;
    default:
        break;
    }
}
