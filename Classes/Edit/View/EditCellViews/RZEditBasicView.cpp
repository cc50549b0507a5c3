/*
 * Holds what the page elements share: filling the media from a layout slot, naming pictures, the
 * badge, and uploads with their progress and error views. setModelMedia() comes first, since the
 * GUID and the frame depend on what it copies. setImage() and resumePendingOriginal() both lead to
 * startUpload(), whose success callback passes the new address through deliverEdit(). That last
 * step checks whether the element's page is still shown by the same canvas, because an upload can
 * outlast the canvas that began it.
 */
#include <Edit/View/EditCellViews/RZEditBasicView.h>

#include <Edit/View/EditCellViews/RZDesignScale.h>
#include <Edit/View/EditCellViews/RZEditMainView.h>
#include <Foundation/Digest.h>
#include <Foundation/Log.h>
#include <Foundation/NSData.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/Sandbox.h>
#include <Main/Category/NSObjectCategory.h>
#include <Main/Category/NSObjectGuid.h>
#include <Main/Category/UIImage+Category.h>
#include <Main/Category/UIView+GestureRecognizer.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <QuartzCore/CALayer.h>
#include <UIKit/UIActivityIndicatorView.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImage.h>
#include <UIKit/UILabel.h>

RZEditBasicView::RZEditBasicView(CGRect frame)
    : UIView(frame)
{
    // The factors are read once per element, here, and setModelMedia() later uses them for the
    // frame.
    const RZDesignScale scale = RZDesignScale::current();
    prectent = scale.prectent;
    prectentW = scale.prectentW;
}

RZEditBasicView::~RZEditBasicView() = default;

std::shared_ptr<RZEditBasicView> RZEditBasicView::initWithFrame(CGRect frame) { return makeObject<RZEditBasicView>(frame); }

// Made on first use, so callers can dereference the result without a null test.
const std::shared_ptr<RZPublishMedias>& RZEditBasicView::media()
{
    if (!m_media)
        m_media = std::make_shared<RZPublishMedias>();
    return m_media;
}

void RZEditBasicView::setModelMedia(const std::shared_ptr<RZModelMedia>& slot)
{
    // A null slot is remembered, but the media and the frame stay as they were.
    modelMedia = slot;
    if (!slot)
        return;
    RZModelMedia& s = *slot;
    // A size of 0 is raised to 1 in the slot itself, so the slot, the media and the frame all
    // agree on it.
    if (s.W == 0)
        s.W = 1;
    if (s.H == 0)
        s.H = 1;
    // The fields are copied into the existing media object instead of a new one, so anyone who
    // already holds it sees the new values.
    RZPublishMedias& m = *media();
    m.ID = s.ID;
    m.Type = s.Type;
    m.Category = s.Category;
    m.Guid = s.Guid;
    m.CustomEnable = s.CustomEnable;
    m.Animation = s.Animation;
    m.X = s.X;
    m.Y = s.Y;
    m.W = s.W;
    m.H = s.H;
    m.R = s.R;
    m.HasBorder = s.HasBorder != 0;
    m.BorderRadius = s.BorderRadius;
    m.BorderWidth = s.BorderWidth;
    m.Shape = s.Shape;
    m.Size = s.Size;
    m.MediaGroup = s.MediaGroup;
    m.Uri = s.Uri;
    m.OriginalImage = s.OriginalImage;
    m.Text = s.Text;
    m.ActionLink = s.ActionLink;
    m.MediaItems = s.MediaItems; // the items are the slot's own objects
    m.TextAlignment = s.TextAlignment;
    m.Color = s.Color;
    m.FontFamily = s.FontFamily;
    m.selfBackColor = s.selfBackColor;
    m.selectedItem = s.selectedItem;
    m.FontDirection = s.FontDirection;
    m.filterName = s.filterName;
    m.SpecialMask = s.SpecialMask;
    m.isLayoutChange = s.isLayoutChange ? 1 : 0;
    m.BorderColor = s.BorderColor;
    m.Alpha = s.Alpha;
    m.FontStyle = s.FontStyle;
    m.LineHeight = s.LineHeight;
    m.LetterSpace = s.LetterSpace;
    m.BackgroundColor = s.BackgroundColor;
    m.TextType = s.TextType;
    m.mediaHash = s.mediaHash;
    m.uploadImageGuid = s.uploadImageGuid;
    m.countImagePath = s.countImagePath;
    m.contount = s.contount;
    m.ImagePinch = s.ImagePinch;
    m.ImageScale = s.ImageScale;
    m.CenterX = s.CenterX;
    m.CenterY = s.CenterY;
    m.Customable = s.Customable;
    m.needUpdate = s.needUpdate;
    // A hash that came with the slot is kept. A new one is computed after all the copies, because
    // it covers the copied fields.
    if (!m.mediaHash || m.mediaHash->empty())
        m.mediaHash = mediaChangeHash(m);
    // X uses the height factor as Y and H do; the width alone uses `prectentW`. With factors 0.9
    // and 0.8, a slot at (100, 50) of 200 x 100 gets the frame (90, 45, 160, 90).
    setFrame(CGRectMake(s.X * prectent, s.Y * prectent, s.W * prectentW, s.H * prectent));
}

// Two medias that differ just in the erased keys hash alike. `mediaHash` has to go, or the result
// would depend on the hash stored before.
std::string RZEditBasicView::mediaChangeHash(const RZPublishMedias& media)
{
    Json dict = NSObjectDictAndModel::toDictionary(media);
    for (const char* key : { "mediaHash", "uploadImageGuid", "needUpdate", "Customable", "countImagePath" })
        dict.erase(key);
    return Digest::md5Hex(NSObjectCategory::jsonStringWithCompareDictionary(dict).value_or(""));
}

// The first call fixes the name for this element's lifetime, so the media must be filled before
// it. The cache file, the upload and the committed Guid then share one name, even after the Type
// changes. Type 1 gets a new GUID in place of the slot's; other types keep their own.
const std::string& RZEditBasicView::anewGuid()
{
    if (!m_anewGuid) {
        const auto& m = media();
        m_anewGuid = m->Type == 1 ? NSObjectGuid::guid() : m->Guid.value_or("");
        // A media without a GUID of its own still needs a name for its pictures.
        if (m_anewGuid->empty())
            m_anewGuid = NSObjectGuid::guid();
    }
    return *m_anewGuid;
}

// Unlike anewGuid(), this name is stored in the media, so later calls return the same one for as
// long as the media keeps it.
std::string RZEditBasicView::uploadImageGuid()
{
    auto& m = *media();
    if (m.uploadImageGuid && !m.uploadImageGuid->empty())
        return *m.uploadImageGuid;
    m.uploadImageGuid = NSObjectGuid::guid();
    return *m.uploadImageGuid;
}

// The text itself is not used here; the call just runs a waiting block, once.
void RZEditBasicView::setSelfText(const std::optional<std::string>&)
{
    if (!mediaSucceedBlock)
        return;
    // The block is taken out and the member cleared before the call, so a block that sets a new
    // one does not lose it. The explicit nullptr is needed because a moved-from callable need not
    // be empty.
    auto block = std::move(mediaSucceedBlock);
    mediaSucceedBlock = nullptr;
    block();
}

void RZEditBasicView::setBorderRadius(double r)
{
    BorderRadius = r;
    if (r != 0) {
        layer()->setCornerRadius(r);
        layer()->setMasksToBounds(true);
    }
}

std::shared_ptr<UIButton> RZEditBasicView::btn()
{
    if (!m_btn) {
        m_btn = UIButton::create(CGRectZero);
        m_btn->setBackgroundImage(UIImageCategory::imageWithName("changepic_btn"), UIControlStateNormal);
        m_btn->addTarget(self<RZEditBasicView>(), &RZEditBasicView::change, UIControlEventTouchUpInside);
        m_btn->layer()->setShadowColor(UIColor::blackColor()->CGColor());
        m_btn->layer()->setShadowOffset(CGSizeMake(0, 2));
        m_btn->layer()->setShadowOpacity(0.2f);
    }
    // It lives beside the page surface, above every element and outside its clipping.
    auto parent = superview();
    auto grandparent = parent ? parent->superview() : nullptr;
    // An element that is not yet in a page gets the button back unattached; the next call after it
    // has been placed attaches it.
    if (grandparent) {
        if (m_btn->superview() != grandparent)
            grandparent->addSubview(m_btn);
        grandparent->bringSubviewToFront(m_btn);
    }
    return m_btn;
}

std::shared_ptr<UIActivityIndicatorView> RZEditBasicView::ac()
{
    if (!m_ac) {
        m_ac = UIActivityIndicatorView::create(UIActivityIndicatorViewStyleGray);
        m_ac->setFrame(CGRectMake(0, 0, 30, 30));
        m_ac->setCenter(CGPointMake(bounds().size.width / 2, bounds().size.height / 2));
        addSubview(m_ac);
    }
    return m_ac;
}

// --- Upload ---------------------------------------------------------------------------------------

std::shared_ptr<UIView> RZEditBasicView::downLoadMask()
{
    // Interaction is off so that touches pass through the mask to what lies beneath.
    if (!m_downLoadMask) {
        m_downLoadMask = UIView::create(bounds());
        m_downLoadMask->setBackgroundColor(UIColor::blackColor());
        m_downLoadMask->setAlpha(0.4);
        m_downLoadMask->setUserInteractionEnabled(false);
    }
    return m_downLoadMask;
}

std::shared_ptr<UIView> RZEditBasicView::errorView()
{
    if (!m_errorView) {
        const double w = bounds().size.width, h = bounds().size.height;
        m_errorView = UIView::create(bounds());
        m_errorView->setBackgroundColor(UIColor::colorWithWhite(0, 0.7));
        // Built hidden and unattached; uploadFailed() adds it to the element and reveals it.
        m_errorView->setHidden(true);
        auto label = UILabel::create(CGRectMake(0, 0.3 * h, w, 0.3 * h));
        label->setCenter(CGPointMake(0.5 * w, label->center().y));
        label->setText(std::string("上传出错,点击重新上传"));
        label->setTextAlignment(NSTextAlignmentCenter);
        label->setNumberOfLines(0);
        label->setTextColor(UIColor::colorWithWhite(1, 0.7));
        label->setBackgroundColor(UIColor::clearColor());
        m_errorView->addSubview(label);
        // The element owns this view, so the tap closure holds the element weakly to avoid a
        // cycle.
        std::weak_ptr<RZEditBasicView> weak = self<RZEditBasicView>();
        UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*m_errorView, [weak](UIGestureRecognizer&) {
            if (auto view = weak.lock())
                view->hideErrorView();
        }, 1);
    }
    return m_errorView;
}

void RZEditBasicView::hideErrorView()
{
    if (!m_errorView)
        return;
    m_errorView->setHidden(true);
    m_errorView->removeFromSuperview();
    // Dropping the view, not just hiding it, makes the next failure build one that fits the bounds
    // of that moment.
    m_errorView.reset();
}

void RZEditBasicView::setImage(const std::shared_ptr<UIImage>& picture)
{
    image = picture;
    // The delegate hears of the new picture before anything is written or sent, so it can react
    // while the media still has the old address.
    if (auto d = delegate.lock())
        d->editBasicView(self<RZEditBasicView>(), media());
    auto path = Sandbox::safeAppend(Sandbox::cachesDirectory(), anewGuid());
    auto jpeg = picture ? UIImageJPEGRepresentation(picture, 0.5) : std::nullopt;
    std::optional<std::string> bytes;
    // The bytes are read back from the file, so what is uploaded is exactly what the cache holds.
    // A null picture, a refused path and a failed write or read all leave `bytes` empty.
    if (path && jpeg && NSData::writeToFile(*jpeg, *path, true))
        bytes = NSData::dataWithContentsOfFile(*path);
    if (!bytes) {
        // Nothing could be written: report a failure instead of uploading a missing file.
        uploadFailed("the picture could not be written");
        return;
    }
    // Capturing the bare `this` works because startUpload() keeps the callback together with a
    // shared pointer to the element.
    startUpload(*bytes, *path, [this](const std::string& url) { uploadURL(url); });
}

void RZEditBasicView::startUpload(const std::string& bytes, const std::string& path, std::function<void(const std::string& url)> done)
{
    auto mask = downLoadMask();
    if (mask->superview().get() != this) {
        // The mask goes below an error view that is already showing, so the message stays readable
        // on top.
        if (m_errorView && m_errorView->superview().get() == this)
            insertSubviewBelowSubview(mask, m_errorView);
        else
            addSubview(mask);
    }
    // The callbacks keep the element until the upload ends, even when its page is closed.
    auto self = this->self<RZEditBasicView>();
    RZNetWorkTool::uploadImageJudgeToFolioWithImageData(bytes, anewGuid(), path, 0,
        [self](double p) { self->uploadProgress(p); },
        [self, done](const std::string& url, int64_t) { done(url); },
        [self](const RZFailure& failure, const std::string&, int64_t) { self->uploadFailed(failure.description()); });
}

void RZEditBasicView::uploadProgress(double p)
{
    if (!m_downLoadMask)
        return;
    CGRect f = m_downLoadMask->frame();
    // The mask shrinks towards its top edge as `p` goes from 0 to 1. In an element 200 points
    // high, 0.25 leaves 150 and 1 leaves none.
    f.size.height = bounds().size.height * (1 - p);
    m_downLoadMask->setFrame(f);
}

void RZEditBasicView::uploadFailed(const std::string& error)
{
    if (auto d = delegate.lock())
        d->editBasicViewUploadFailWith(self<RZEditBasicView>(), media(), error);
    // The address in the media is left alone here, so a failed upload does not replace the old
    // picture's.
    auto view = errorView();
    if (view->superview().get() != this)
        addSubview(view);
    view->setHidden(false);
}

void RZEditBasicView::uploadURL(const std::string& url)
{
    // A waiting block takes the place of the delivery: it runs once, and the new address is not
    // written to the media here.
    if (mediaSucceedBlock) {
        auto block = std::move(mediaSucceedBlock);
        mediaSucceedBlock = nullptr;
        block();
        return;
    }
    const std::string guid = anewGuid();
    // The edit carries copies of its values because deliverEdit() may apply it to a second media
    // object. With Type 2 and this Guid stored, an element built from the media later keeps the
    // name instead of making a new one.
    deliverEdit([url, guid](RZPublishMedias& m) {
        m.Uri = url;
        m.Guid = guid;
        m.Type = 2;
    });
    if (m_downLoadMask) {
        m_downLoadMask->removeFromSuperview();
        m_downLoadMask.reset();
    }
}

void RZEditBasicView::resumePendingOriginal(const std::string& path)
{
    if (path.empty())
        return;
    // Checked before any read, so a path that leads out of the app's home is neither opened nor
    // uploaded.
    if (!Sandbox::isPathInside(path, NSHomeDirectory())) {
        Log::warning("a pending picture outside the app's home is not read");
        return;
    }
    auto bytes = NSData::dataWithContentsOfFile(path);
    if (!bytes || bytes->empty()) {
        // The file is gone: the page keeps what it has, and the choice stays pending.
        Log::warning("a pending picture could not be read");
        return;
    }
    // Set before the upload starts and cleared only on success, so the choice stays marked as
    // pending if the upload fails.
    media()->originalImagePath = path;
    startUpload(*bytes, path, [this, path](const std::string& url) {
        pendingOriginalUploaded(path, url);
        if (m_downLoadMask) {
            m_downLoadMask->removeFromSuperview();
            m_downLoadMask.reset();
        }
    });
}

void RZEditBasicView::pendingOriginalUploaded(const std::string& path, const std::string& url)
{
    deliverEdit([url, path](RZPublishMedias& m) {
        m.OriginalImage = url;
        m.contount = path;
        m.originalImagePath.reset();
    });
}

// Reports straight to the current delegate, without the page check that deliverEdit() makes. The
// media is announced as changed first and as uploaded second.
void RZEditBasicView::commitMedia()
{
    auto& m = *media();
    m.Guid = anewGuid();
    m.Type = 2;
    if (auto d = delegate.lock()) {
        d->changePublishMedia(media(), index);
        d->editBasicViewDidUploadedWith(self<RZEditBasicView>(), media());
    }
}

void RZEditBasicView::deliverEdit(const std::function<void(RZPublishMedias&)>& edit)
{
    auto d = delegate.lock();
    auto pg = page.lock();
    auto showing = pg ? RZEditMainView::canvasShowingPage(*pg) : nullptr;
    // The result is this element's own to report when it has no page, or when the canvas now
    // showing the page is its delegate. Both pointers are compared as the same base type, since
    // one object can have different addresses for different bases.
    const bool mine = !pg || (d && showing && static_cast<RZEditBasicViewDelegate*>(showing.get()) == d.get());
    // Copied before the edit runs, because an edit may overwrite the Guid that the search below
    // needs.
    const std::optional<std::string> priorGuid = media()->Guid;
    const int64_t category = media()->Category;
    edit(*media());
    if (mine) {
        if (d) {
            d->changePublishMedia(media(), index);
            d->editBasicViewDidUploadedWith(self<RZEditBasicView>(), media());
        }
        return;
    }
    // The page was rebuilt (or closed) while this upload ran: the result belongs to the page's
    // current media of this element, never to this element's stale list.
    int64_t position = -1;
    // The same object is looked for first, and the match by category and GUID runs just when that
    // fails. If the object sits at index 2 and a look-alike at index 0, position 2 wins.
    for (size_t i = 0; i < pg->Medias.size() && position < 0; ++i)
        if (pg->Medias[i] == media())
            position = int64_t(i);
    for (size_t i = 0; i < pg->Medias.size() && position < 0; ++i) {
        const auto& other = pg->Medias[i];
        if (other && other->Category == category && other->Guid && (other->Guid == priorGuid || *other->Guid == anewGuid()))
            position = int64_t(i);
    }
    if (position < 0) {
        Log::warning("a finished upload found its element no longer in the page");
        return;
    }
    // The shared pointer is copied so the media stays alive even if the call below changes the
    // page's list.
    auto target = pg->Medias[size_t(position)];
    // The edit has already been applied to this element's media, so it is repeated only for a
    // different object.
    if (target != media())
        edit(*target);
    // Reported with the position just found, as `index` may no longer fit the rebuilt list. When
    // no canvas shows the page, the media is updated all the same and nobody is told.
    if (showing)
        showing->changePublishMedia(target, position);
}
