/*
 * Shows one picture of a page inside a frame, with zoom, rotation, centre, filter and mask, and
 * keeps a JPEG of the framed result on disk. setModelMedia reads the stored framing, then
 * setOriginalImage loads a stored picture or setOriginalImagePath takes a newly chosen one; both
 * end in the adjuster m_changeImageView. m_originalPicture holds the unfiltered picture that
 * applyFilter starts from. getImagePath draws the adjuster's state to the file and records it in
 * the media, so it has to run after the framing is set. Gestures are relayed to the delegate, and
 * some of them rewrite the file when they end.
 */
#include <Edit/View/EditCellViews/RZEditImageView.h>

#include <Edit/View/EditCellViews/RZEditMainView.h>
#include <Edit/View/EditCellViews/RZEditMaskView.h>
#include <Foundation/Log.h>
#include <Foundation/NSData.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/NSString.h>
#include <Foundation/Sandbox.h>
#include <Main/Category/UIColorCategory.h>
#include <Main/Category/UIImage+Filters.h>
#include <Main/Category/UIView+Category.h>
#include <Main/Tools/RZCleanCaches.h>
#include <QuartzCore/CALayer.h>
#include <UIKit/UIActivityIndicatorView.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIGestureRecognizer.h>
#include <UIKit/UIGraphics.h>
#include <CoreGraphics/CGContext.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <WebImage/ImageManager.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {
bool nonEmpty(const std::optional<std::string>& t) { return t && !t->empty(); }
} // namespace

RZEditImageView::RZEditImageView(CGRect frame)
    : RZEditBasicView(frame)
{
}

std::shared_ptr<RZEditImageView> RZEditImageView::initWithFrame(CGRect frame)
{
    // setUp runs after construction because it hands the element to the adjuster as its delegate,
    // which needs an owner that already exists.
    auto v = makeObject<RZEditImageView>(frame);
    v->setUp();
    return v;
}

void RZEditImageView::setUp()
{
    imageView = UIImageView::create(bounds());
    imageView->setContentMode(UIViewContentModeScaleAspectFill);
    addSubview(imageView);
    m_changeImageView = RZChangeImageView::initWithFrame(CGRectZero);
    m_changeImageView->delegate = std::static_pointer_cast<RZChangeImageViewDelegate>(self<RZEditImageView>());
    m_changeImageView->setImage(imageView->image());
    // Added after imageView, so the adjuster lies on top of it and imageView acts as the backdrop.
    addSubview(m_changeImageView);
    // m_M stays true until the first layout pass; showPicture and layoutSubviews use it to decide
    // which of them finishes a layout change.
    m_M = true;
    // A picture zoomed to cover its frame is larger than the frame in one direction, and the
    // overhang must not show.
    setClipsToBounds(true);
}

// --- Tables -----------------------------------------------------------------------------------------

double RZEditImageView::fitScale(CGSize frame, CGSize picture)
{
    // Written as negated comparisons so that a NaN size is refused too; callers read 0 as no fit
    // possible.
    if (!(picture.width > 0) || !(picture.height > 0))
        return 0;
    // The larger ratio makes the picture cover the frame. For a 300 x 200 frame and a 600 x 800
    // picture the ratios are 0.5 and 0.25; 0.5 shows it at 300 x 400, with the extra height cut
    // off.
    return std::max(frame.width / picture.width, frame.height / picture.height);
}

std::shared_ptr<UIImage> RZEditImageView::filteredImage(const std::shared_ptr<UIImage>& picture, const std::string& n)
{
    if (!picture || n == "Original")
        return picture;
    using Preset = std::shared_ptr<UIImage> (*)(const UIImage&);
    // The list is searched before the generic lookup by name, so a name found here gets its preset
    // even if the lookup would know it as well.
    static const std::vector<std::pair<std::string, Preset>> presets = {
        { "addCIPhotoEffectTransfer", UIImageFilters::addCIPhotoEffectTransfer },
        { "addCIPhotoEffectTonal", UIImageFilters::addCIPhotoEffectTonal },
        { "addCIColorControls", UIImageFilters::addCIColorControls },
        { "addCIColorControls3", UIImageFilters::addCIColorControls3 },
        { "addCIColorMatrix", UIImageFilters::addCIColorMatrix },
        { "addCITemperatureAndTint", UIImageFilters::addCITemperatureAndTint },
        { "addCIExposureAdjust", UIImageFilters::addCIExposureAdjust },
        { "addCIVibrance", UIImageFilters::addCIVibrance },
        { "addCIWhitePointAdjust", UIImageFilters::addCIWhitePointAdjust },
        { "addCISharpenLuminance", UIImageFilters::addCISharpenLuminance },
        { "addCIColorMonochrome", UIImageFilters::addCIColorMonochrome },
        { "addCIVignetteCivBrace", UIImageFilters::addCIVignetteCivBrace },
        // Stored works name the vibrance preset this way.
        { "addCIVignette", UIImageFilters::addCIVibrance },
    };
    for (const auto& [name, preset] : presets)
        if (n == name) {
            // A preset that yields nothing falls back to the unfiltered picture, so the element
            // does not turn blank.
            auto out = preset(*picture);
            return out ? out : picture;
        }
    // A Core Image filter by name ("CIVignetteEffect" centred on the picture); a name that is no
    // filter at all leaves the picture as it is.
    auto out = UIImageFilters::filteredImage(picture, n, picture);
    if (!out) {
        Log::warning("a picture names a filter that does not exist", Json { { "filter", n } });
        return picture;
    }
    return out;
}

bool RZEditImageView::isAddress(const std::optional<std::string>& text)
{
    if (!text)
        return false;
    const std::string& t = *text;
    const auto colon = t.find("://");
    // A scheme has to begin with a letter, so the first character is tested here and the loop
    // starts at the second.
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(t[0])))
        return false;
    for (size_t i = 1; i < colon; ++i) {
        const char c = t[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    }
    std::string scheme = t.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return scheme != "file";
}

std::shared_ptr<UIImage> RZEditImageView::readLocalPicture(const std::optional<std::string>& path)
{
    if (!nonEmpty(path) || isAddress(path))
        return nullptr;
    // The path comes from page data, so it is checked against the app's home before the disk is
    // touched.
    if (!Sandbox::isPathInside(*path, NSHomeDirectory())) {
        Log::warning("a picture path outside the app's home is not read");
        return nullptr;
    }
    auto picture = UIImage::imageWithContentsOfFile(*path);
    // A file that decodes to an empty picture is treated like a missing one, because fitScale
    // would have nothing to divide by.
    if (!picture || !(picture->size().width > 0) || !(picture->size().height > 0))
        return nullptr;
    return picture;
}

// --- Binding and layout -------------------------------------------------------------------------------

void RZEditImageView::setModelMedia(const std::shared_ptr<RZModelMedia>& slot)
{
    RZEditBasicView::setModelMedia(slot);
    const auto& m = *media();
    as = m.ImageScale;
    pinch = m.ImagePinch;
    centerPointX = m.CenterX;
    centerPointY = m.CenterY;
    const CGSize size = bounds().size;
    m_changeImageView->setFrame(CGRectMake(0, 0, size.width, size.height));
    // The transform is reset before the frame is set: UIKit's frame is undefined under any other
    // transform, and a bound slot may still carry the framing of the last one. applyFraming then
    // puts the stored framing back.
    m_changeImageView->showImgView->setTransform(CGAffineTransformIdentity);
    m_changeImageView->showImgView->setFrame(m_changeImageView->bounds());
    imageView->setFrame(bounds());
    applyFraming();
}

void RZEditImageView::applyFraming()
{
    auto& v = *m_changeImageView->showImgView;
    // A picture not framed yet (zoom 0) shows nothing until its fit; a zero scale is never set,
    // since the renderer cannot invert it.
    v.setHidden(pinch == 0);
    v.setTransform(pinch == 0 ? CGAffineTransformMakeRotation(as) : CGAffineTransformScale(CGAffineTransformMakeRotation(as), pinch, pinch));
    // A coordinate of 0 counts as not stored, and the picture then keeps the centre that setFrame
    // gave it.
    if (centerPointX != 0 && centerPointY != 0)
        v.setCenter(CGPointMake(centerPointX, centerPointY));
}

void RZEditImageView::layoutSubviews()
{
    RZEditBasicView::layoutSubviews();
    auto& m = *media();
    imageView->setFrame(bounds());
    setTransform(CGAffineTransformMakeRotation(m.R));
    // Stored border sizes are in design units: a width of 2 at the default scale of 0.793 is drawn
    // 1.586 points wide. Slots without a border leave the layer as it is.
    if (modelMedia && modelMedia->HasBorder) {
        layer()->setCornerRadius(m.BorderRadius * prectentW);
        layer()->setMasksToBounds(true);
        layer()->setBorderWidth(m.BorderWidth * prectentW);
        if (auto c = UIColorCategory::colorWithHexString(m.BorderColor))
            layer()->setBorderColor(c->CGColor());
    }
    if (m_M) {
        m_M = false;
        // A switched layout's picture whose load is still running keeps the flag: the load fits it,
        // writes its file and commits it (a picture that is already framed was done at its load).
        if (m.isLayoutChange && m_originalPicture)
            consumeLayoutChange();
    }
}

// Finishes a switched layout by writing the framed file and then handing the media to the page. It
// does nothing once the flag is cleared, so it can be called from both the layout pass and the
// picture load.
void RZEditImageView::consumeLayoutChange()
{
    auto& m = *media();
    if (!m.isLayoutChange)
        return;
    // If no file could be written the flag stays set, and a later call can try again.
    if (!getImagePath())
        return;
    // Cleared before the commit, so that the page receives the media without the flag.
    m.isLayoutChange = 0;
    if (auto d = delegate.lock())
        d->changePublishMedia(media(), index);
}

// --- Content --------------------------------------------------------------------------------------

void RZEditImageView::setContount(const std::optional<std::string>& text)
{
    if (isAddress(text))
        media()->Uri = text;
    contount = text;
}

// Centres the picture and zooms it to cover the frame. The result goes to the view and to this
// element's own fields, not to the media; refit is the variant that stores it there as well. A
// false return means that nothing was changed.
bool RZEditImageView::fit(const std::shared_ptr<UIImage>& picture)
{
    const CGSize frame = m_changeImageView->bounds().size;
    const double s = picture ? fitScale(frame, picture->size()) : 0;
    if (!(s > 0))
        return false;
    auto& v = *m_changeImageView->showImgView;
    RZChangeImageView::showPicture(v, picture);
    v.setTransform(CGAffineTransformMakeScale(s, s));
    v.setHidden(false);
    pinch = s;
    centerPointX = frame.width / 2;
    centerPointY = frame.height / 2;
    return true;
}

// The common end of a local read and a download. It returns false, with nothing touched, for a
// missing or empty picture.
bool RZEditImageView::showPicture(const std::shared_ptr<UIImage>& picture)
{
    if (!picture || !(picture->size().width > 0) || !(picture->size().height > 0))
        return false;
    auto& m = *media();
    // A stored framing is respected unless the layout was switched, which makes the old values
    // meaningless for the new frame, or no zoom was ever stored.
    if (m.isLayoutChange || m.ImagePinch == 0)
        fit(picture);
    // Kept without its filter, so that a later filter is applied to the original and not on top of
    // the one before.
    m_originalPicture = picture;
    m_changeImageView->changeImage = picture;
    RZChangeImageView::showPicture(*m_changeImageView->showImgView, picture);
    // setMaskUrl only stores the address while no picture is shown, so a mask given early is
    // installed here.
    if (nonEmpty(maskUrl) && !haveMask)
        setMaskUrl(maskUrl);
    // The stored filter is always shown, however often the same address was given.
    applyFilter();
    m_Fight = false;
    // After the first layout pass the change is finished and committed at once. Before it, the
    // file is written and the flag cleared without a commit; if the write fails, the flag survives
    // and the first layout pass tries again.
    if (m.isLayoutChange) {
        if (!m_M)
            consumeLayoutChange();
        else if (getImagePath())
            m.isLayoutChange = 0;
    }
    return true;
}

void RZEditImageView::applyFilter()
{
    if (!m_originalPicture)
        return;
    const auto& name = media()->filterName;
    auto shown = nonEmpty(name) ? filteredImage(m_originalPicture, *name) : m_originalPicture;
    RZChangeImageView::showPicture(*m_changeImageView->showImgView, shown ? shown : m_originalPicture);
}

void RZEditImageView::setOriginalImage(const std::optional<std::string>& url)
{
    if (url == OriginalImage)
        m_Fight = true;
    OriginalImage = url;
    if (!nonEmpty(originalImagePath)) {
        // A readable local file in contount wins over the download, unless a chosen original is
        // recorded in originalImagePath.
        if (auto local = readLocalPicture(contount)) {
            showPicture(local);
            return;
        }
    }
    if (!nonEmpty(url))
        return;
    imageView->setImage(nullptr);
    imageView->setBackgroundColor(UIColor::whiteColor());
    ac()->startAnimating();
    // A strong pointer, unlike the weak one in setMaskUrl: the element lives until the load
    // answers, so the picture can still be fitted and its file written.
    auto self = this->self<RZEditImageView>();
    ImageManager::loadImageWithURL(*url, {}, [self](const std::shared_ptr<UIImage>& image, const std::optional<NSError>&, bool) {
        self->ac()->stopAnimating();
        // A failed download (or an answer that is no picture) leaves the element as it was: no fit
        // on a zero size, no file, no commit.
        if (!self->showPicture(image))
            Log::warning("a picture element's original could not be loaded");
    });
}

// Forgets the framing in the element, in the media and on the view, so that the next picture does
// not inherit the zoom, angle or centre of the last one.
void RZEditImageView::relodImagesize()
{
    pinch = 0;
    as = 0;
    centerPointX = 0;
    centerPointY = 0;
    auto& m = *media();
    m.ImagePinch = 0;
    m.ImageScale = 0;
    m.CenterX = 0;
    m.CenterY = 0;
    auto& v = *m_changeImageView->showImgView;
    // Identity first, since setting a frame under a zoomed or rotated transform would give the
    // wrong bounds.
    v.setTransform(CGAffineTransformIdentity);
    v.setFrame(m_changeImageView->bounds());
    if (auto shown = v.image())
        RZChangeImageView::showPicture(v, shown);
}

// Takes a newly chosen photo. The old framing is dropped, the photo is fitted and shown with the
// stored filter, the pending path is committed to the page, and then the framed file is written
// and the upload started.
void RZEditImageView::setOriginalImagePath(const std::optional<std::string>& path)
{
    originalImagePath = path;
    // The base version is named on purpose: the override in this class would send the previous
    // pending original again.
    RZEditBasicView::hideErrorView();
    imageView->setImage(nullptr);
    imageView->setBackgroundColor(UIColor::whiteColor());
    if (!nonEmpty(path))
        return;
    auto picture = readLocalPicture(path);
    if (!picture) {
        // Nothing to show or upload: the element keeps what it had.
        Log::warning("a chosen picture could not be read");
        return;
    }
    // This must come before fit, because it zeroes the zoom and centre that fit then sets.
    relodImagesize();
    fit(picture);
    m_originalPicture = picture;
    m_changeImageView->changeImage = picture;
    applyFilter();
    // The choice stays pending in the page until its upload answers.
    media()->originalImagePath = path;
    if (auto d = delegate.lock())
        d->changePublishMedia(media(), index);
    getImagePath();
    startOriginalUpload(*path);
}

void RZEditImageView::startOriginalUpload(const std::string& path)
{
    // Goes straight to the base class, because the override below would set the picture up a
    // second time before uploading.
    RZEditBasicView::resumePendingOriginal(path);
}

void RZEditImageView::resumePendingOriginal(const std::string& path)
{
    originalImagePath = path;
    if (auto picture = readLocalPicture(path)) {
        // The stored framing stays; only a picture never framed is fitted.
        if (pinch == 0)
            fit(picture);
        m_originalPicture = picture;
        m_changeImageView->changeImage = picture;
        RZChangeImageView::showPicture(*m_changeImageView->showImgView, picture);
        applyFilter();
    }
    RZEditBasicView::resumePendingOriginal(path);
}

// Gives the uploaded address to whichever element now holds the file. swapPictureWith moves
// pending paths between elements, so the one that began the upload may have lost its file to a
// neighbour by the time the answer comes.
void RZEditImageView::pendingOriginalUploaded(const std::string& path, const std::string& url)
{
    if (media()->originalImagePath == path) {
        RZEditBasicView::pendingOriginalUploaded(path, url);
        return;
    }
    // Null when the canvas is gone or the delegate is of another type; the search is then skipped.
    auto canvas = std::dynamic_pointer_cast<RZEditMainView>(delegate.lock());
    if (canvas)
        for (const auto& item : canvas->imageItems) {
            auto other = std::dynamic_pointer_cast<RZEditImageView>(item);
            if (other && other.get() != this && other->media()->originalImagePath == path) {
                // The base version is called on the other element, so it stores the address
                // without starting a search of its own.
                other->RZEditBasicView::pendingOriginalUploaded(path, url);
                return;
            }
        }
    // The file is no one's pending original any more (another photo was chosen meanwhile).
    Log::warning("an uploaded original no longer belongs to a picture of its page");
}

void RZEditImageView::hideErrorView()
{
    // Read before the base call, which is what takes the error view away.
    const bool hadError = hasErrorView();
    RZEditBasicView::hideErrorView();
    // Only a pending original is sent again.
    if (hadError && nonEmpty(originalImagePath) && nonEmpty(media()->originalImagePath))
        startOriginalUpload(*originalImagePath);
}

void RZEditImageView::setMaskUrl(const std::optional<std::string>& url)
{
    maskUrl = url;
    // Masking waits for a shown picture; showPicture calls again with the stored address.
    if (!url || !m_changeImageView->showImgView->image())
        return;
    // Set when the request is made, not when it succeeds, so showPicture does not ask for the same
    // mask with each new picture.
    haveMask = true;
    std::weak_ptr<RZEditImageView> weak = self<RZEditImageView>();
    RZEditMaskView::clipViewWithMaskURL(self<RZEditImageView>(), *url, [weak](bool installed) {
        auto self = weak.lock();
        if (!self || !installed)
            return;
        // The backdrop is emptied only once the mask is really installed.
        self->imageView->setImage(nullptr);
        self->imageView->setBackgroundColor(UIColor::whiteColor());
    });
}

// --- Swap ---------------------------------------------------------------------------------------------

void RZEditImageView::swapPictureWith(RZEditImageView& other)
{
    auto& a = *m_changeImageView;
    auto& b = *other.m_changeImageView;
    // Both pictures are held before either view is overwritten, otherwise the second assignment
    // would copy the first picture back.
    auto shownA = a.showImgView->image(), shownB = b.showImgView->image();
    RZChangeImageView::showPicture(*a.showImgView, shownB);
    RZChangeImageView::showPicture(*b.showImgView, shownA);
    std::swap(a.changeImage, b.changeImage);
    std::swap(m_originalPicture, other.m_originalPicture);
    std::swap(OriginalImage, other.OriginalImage);
    std::swap(originalImagePath, other.originalImagePath);
    std::swap(contount, other.contount);
    auto& ma = *media();
    auto& mb = *other.media();
    std::swap(ma.OriginalImage, mb.OriginalImage);
    std::swap(ma.originalImagePath, mb.originalImagePath);
    std::swap(ma.contount, mb.contount);
    // The filter travels too, because the shown pictures exchanged above already carry its effect.
    std::swap(ma.filterName, mb.filterName);
}

void RZEditImageView::refit()
{
    auto& v = *m_changeImageView->showImgView;
    const CGSize frame = m_changeImageView->bounds().size;
    auto shown = v.image();
    const double s = shown ? fitScale(frame, shown->size()) : 0;
    // With no picture, or one without a size, the old framing is kept whole.
    if (!(s > 0))
        return;
    v.setTransform(CGAffineTransformMakeScale(s, s));
    v.setCenter(CGPointMake(frame.width / 2, frame.height / 2));
    as = 0;
    pinch = s;
    centerPointX = frame.width / 2;
    centerPointY = frame.height / 2;
    // The adjuster keeps its own angle and zoom, which must agree with the new transform.
    m_changeImageView->as = 0;
    m_changeImageView->pinch = s;
    auto& m = *media();
    m.ImageScale = 0;
    m.ImagePinch = s;
    m.CenterX = centerPointX;
    m.CenterY = centerPointY;
}

// --- The framed picture file ----------------------------------------------------------------------------

std::shared_ptr<UIImage> RZEditImageView::framedPicture() const
{
    const auto& v = *m_changeImageView->showImgView;
    auto picture = v.image();
    if (!picture)
        return nullptr;
    // What the adjuster shows, at 3 pixels per point: its only content is the picture, drawn at its
    // own size about the picture view's centre under the view's transform, clipped to the frame.
    const CGSize size = m_changeImageView->bounds().size;
    // The third argument is the pixel scale, so a 300 x 200 frame gives a 900 x 600 file; false
    // keeps an alpha channel.
    UIGraphicsBeginImageContextWithOptions(size, false, 3.0);
    auto ctx = UIGraphicsGetCurrentContext();
    // A hidden picture, as at zoom 0, leaves the canvas blank but still produces an image, so the
    // result is not null in that case.
    if (!v.isHidden() && v.alpha() > 0 && ctx) {
        const CGAffineTransform t = v.transform();
        // Pixels of the file per pixel of the picture: bilinear sampling is sharp enough from a
        // half down; below it the smoother (and slower) filter keeps small zooms from aliasing.
        const double zoom = 3.0 * std::sqrt(std::abs(t.a * t.d - t.b * t.c)) / std::max(1.0, picture->scale());
        CGContextSetInterpolationQuality(ctx, zoom >= 0.5 ? kCGInterpolationLow : kCGInterpolationDefault);
        CGContextSetAlpha(ctx, v.alpha());
        // The order matters: the origin moves to the view's centre, the transform is applied
        // there, and the picture is drawn around the origin. Swapping the first two steps would
        // scale and rotate the centre as well.
        CGContextTranslateCTM(ctx, v.center().x, v.center().y);
        CGContextConcatCTM(ctx, t);
        const CGSize own = picture->size();
        picture->drawInRect(CGRectMake(-own.width / 2, -own.height / 2, own.width, own.height));
    }
    auto out = UIGraphicsGetImageFromCurrentImageContext();
    // Kept outside the condition, so that the context opened above is closed whether or not
    // anything was drawn.
    UIGraphicsEndImageContext();
    return out;
}

// Replaces the framed JPEG and records its path in the media. On failure it returns false and the
// media has no path, so an outdated file is not taken for the current framing.
bool RZEditImageView::getImagePath()
{
    auto& m = *media();
    if (nonEmpty(m.countImagePath)) {
        // The stored path comes from page data, so a file outside the app's home is not deleted;
        // the path is forgotten either way.
        if (Sandbox::isPathInside(*m.countImagePath, NSHomeDirectory()))
            RZCleanCaches::clearCachesWithFilePath(m.countImagePath);
        m.countImagePath.reset();
    }
    if (!m_changeImageView->showImgView->image()) {
        // Nothing is shown yet: there is no framed picture to write.
        return false;
    }
    auto snapshot = framedPicture();
    auto jpeg = snapshot ? UIImageJPEGRepresentation(snapshot, 0.5) : std::nullopt;
    const auto folder = Sandbox::safeAppend(Sandbox::cachesDirectory(), std::to_string(workID));
    // The name comes from the media's picture GUID and the folder from the work, so a later write
    // for the same media lands on the same file.
    const auto file = folder ? Sandbox::safeAppend(*folder, uploadImageGuid() + ".jpg") : std::nullopt;
    if (!jpeg || !file) {
        Log::warning("a framed picture could not be made");
        return false;
    }
    auto fm = NSFileManager::defaultManager();
    bool isDirectory = false;
    if (!fm->fileExistsAtPath(*folder, &isDirectory) || !isDirectory)
        fm->createDirectoryAtPath(*folder, true);
    // Written atomically, so an interrupted write does not leave half a picture under the final
    // name.
    if (!NSData::writeToFile(*jpeg, *file, true)) {
        Log::warning("a framed picture could not be written");
        return false;
    }
    m.countImagePath = *file;
    return true;
}

void RZEditImageView::getImagePathWith(const UIGestureRecognizer& gesture)
{
    const auto s = gesture.state();
    // The file is rendered once, when the fingers lift or the system cancels the gesture; drawing
    // and compressing it at each movement would be slow.
    if (s == UIGestureRecognizerStateEnded || s == UIGestureRecognizerStateCancelled)
        getImagePath();
}

// --- Relays -----------------------------------------------------------------------------------------

void RZEditImageView::changeImageViewDelegateLong(const Surface& surface, const Gesture& g)
{
    // The canvas is told first, so any change it makes to the framing is already on the view when
    // the file is drawn.
    if (auto d = delegate.lock())
        d->changeImageViewDelegateLongPress(surface, self<RZEditImageView>(), g);
    if (g)
        getImagePathWith(*g);
}

void RZEditImageView::changeImageViewDelegatePinch(const Surface& surface, const Gesture& g)
{
    if (auto d = delegate.lock())
        d->changeImageViewDelegatePinch(surface, self<RZEditImageView>(), g);
    if (g)
        getImagePathWith(*g);
}

void RZEditImageView::changeImageViewDelegateRotation(const Surface& surface, const Gesture& g)
{
    if (auto d = delegate.lock())
        d->changeImageViewDelegateRotation(surface, self<RZEditImageView>(), g);
    if (g)
        getImagePathWith(*g);
}

// A tap is passed on without writing the file, unlike the three relays above.
void RZEditImageView::changeImageViewDelegateTap(const Surface& surface, const Gesture& g)
{
    if (auto d = delegate.lock())
        d->changeImageViewDelegateTap(surface, self<RZEditImageView>(), g);
}

void RZEditImageView::changeImageViewDelegatePan(const Surface& surface, const Gesture& g)
{
    // A pan is passed on with its surface alone, and no file is written here when it ends.
    if (auto d = delegate.lock())
        d->changeImageViewDelegatePan(surface, g);
}

void RZEditImageView::changImageEnd()
{
    if (auto d = delegate.lock())
        d->changImageEnd();
}
