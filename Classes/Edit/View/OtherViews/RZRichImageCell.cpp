/*
 * Shows a record's picture in a grid cell and uploads the record's local original, with a
 * shrinking mask for progress and an overlay for failure. Upload state lives in tables keyed by
 * the record's address, not in the cell, so an upload goes on while cells are reused. setMedia
 * starts an upload where one is needed; its callbacks update the tables and then notify the cells
 * that show the record, which redraw themselves in uploadChanged. The tables have no lock, and
 * progress is moved to the main queue before it touches them.
 */
#include <Edit/View/OtherViews/RZRichImageCell.h>

#include <Edit/Model/RZPublishMedias.h>
#include <Edit/View/OtherViews/RZLocalPicture.h>
#include <Foundation/Dispatch.h>
#include <Foundation/NSData.h>
#include <Main/Category/NSObjectCategory.h>
#include <Main/Category/NSObjectGuid.h>
#include <Main/Category/UIView+Category.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <WebImage/UIImageViewWebCache.h>

#include <algorithm>
#include <map>

namespace {

bool nonEmpty(const std::optional<std::string>& t) { return t && !t->empty(); }

// The upload of one record: at most one per record is in flight. The cell showing the record
// follows it; the upload itself keeps the record and writes the result into it.
struct RecordUpload {
    // Weak, so the table does not keep the record alive; an expired record also reveals that the
    // raw pointer used as key is stale.
    std::weak_ptr<RZPublishMedias> record;
    double fraction = 0;
    // Run by finish after success and failure alike.
    std::vector<std::function<void()>> whenDone;
};

std::map<const RZPublishMedias*, std::shared_ptr<RecordUpload>>& uploads()
{
    static std::map<const RZPublishMedias*, std::shared_ptr<RecordUpload>> table;
    return table;
}

// The failed uploads' records, so a cell given such a record shows the error until a new try.
std::map<const RZPublishMedias*, std::weak_ptr<RZPublishMedias>>& failures()
{
    static std::map<const RZPublishMedias*, std::weak_ptr<RZPublishMedias>> table;
    return table;
}

// GUIDs made for template records, one per record for the record's life.
std::map<const RZPublishMedias*, std::pair<std::weak_ptr<RZPublishMedias>, std::string>>& templateGuids()
{
    static std::map<const RZPublishMedias*, std::pair<std::weak_ptr<RZPublishMedias>, std::string>> table;
    return table;
}

std::shared_ptr<RecordUpload> uploadOf(const RZPublishMedias& r)
{
    auto it = uploads().find(&r);
    if (it == uploads().end())
        return nullptr;
    // The address may have been reused by a new record after the old one was released.
    if (it->second->record.expired()) {
        uploads().erase(it);
        return nullptr;
    }
    return it->second;
}

bool hasFailed(const RZPublishMedias& r)
{
    auto it = failures().find(&r);
    if (it == failures().end())
        return false;
    // Without this check a new record at a released record's address would show the old one's
    // error.
    if (it->second.expired()) {
        failures().erase(it);
        return false;
    }
    return true;
}

// Type 1 records get a generated GUID, and repeated calls return the same one. Other types use
// their own Guid, or an empty string if they have none.
std::string guidFor(const std::shared_ptr<RZPublishMedias>& r)
{
    if (r->Type != 1)
        return r->Guid.value_or("");
    auto& table = templateGuids();
    // Expired entries go before the lookup, so a new record at a reused address cannot inherit an
    // old GUID.
    for (auto it = table.begin(); it != table.end();)
        it = it->second.first.expired() ? table.erase(it) : std::next(it);
    auto it = table.find(r.get());
    if (it == table.end())
        it = table.emplace(r.get(), std::make_pair(std::weak_ptr<RZPublishMedias>(r), NSObjectGuid::guid())).first;
    return it->second.second;
}

// Every cell now showing a record, so an upload reaches only the cell that shows its record.
std::vector<std::weak_ptr<RZRichImageCell>>& livingCells()
{
    static std::vector<std::weak_ptr<RZRichImageCell>> cells;
    return cells;
}

void notifyCellsShowing(const RZPublishMedias* record, bool succeeded = false)
{
    auto& cells = livingCells();
    cells.erase(std::remove_if(cells.begin(), cells.end(), [](const auto& w) { return w.expired(); }), cells.end());
    // uploadChanged can call the delegate, and a setMedia call made from there would change the
    // list during the loop, so the loop runs over a copy.
    auto copy = cells;
    for (const auto& w : copy)
        if (auto cell = w.lock(); cell && cell->media().get() == record)
            cell->uploadChanged(succeeded);
}

// The table entry is removed before the cells are told: uploadOf then finds nothing, and
// uploadChanged takes its branch for an ended upload.
void finish(const RZPublishMedias* key, const std::shared_ptr<RecordUpload>& upload, bool succeeded)
{
    auto it = uploads().find(key);
    // Only this upload's own entry is removed; a different upload registered under the same key
    // stays.
    if (it != uploads().end() && it->second == upload)
        uploads().erase(it);
    notifyCellsShowing(key, succeeded);
    // Taking the list out first means a callback can add to whenDone without disturbing this loop.
    auto waiting = std::move(upload->whenDone);
    for (auto& f : waiting)
        if (f)
            f();
}

// The record must have an originalImagePath, which is dereferenced here, and no running upload;
// setMedia checks both.
void startUpload(const std::shared_ptr<RZPublishMedias>& record)
{
    const RZPublishMedias* key = record.get();
    auto upload = std::make_shared<RecordUpload>();
    upload->record = record;
    // Registered before the request is made, so that a callback can find the entry however early
    // it comes.
    uploads()[key] = upload;
    failures().erase(key);
    const std::string path = *record->originalImagePath;
    const std::string bytes = NSData::dataWithContentsOfFile(path).value_or(std::string());
    // The callbacks keep the record until the upload reports back, also after the editor closed.
    RZNetWorkTool::uploadImageJudgeToFolioWithImageData(bytes, guidFor(record), path, 0,
        [upload, key](double fraction) {
            dispatch_async(dispatch_get_main_queue(), [upload, key, fraction] {
                // A progress block can still be queued when the upload ends; with its entry gone
                // or replaced, it is dropped.
                auto it = uploads().find(key);
                if (it == uploads().end() || it->second != upload)
                    return;
                upload->fraction = std::clamp(fraction, 0.0, 1.0);
                notifyCellsShowing(key);
            });
        },
        [upload, record, key, path](const std::string& url, int64_t) {
            // A record whose picture was replaced meanwhile keeps its new picture.
            if (record->originalImagePath == path) {
                // An empty path marks the record as uploaded, so the next setMedia does not send
                // it again. The fields are written before finish, so the delegate and the waiting
                // callbacks already see the new address.
                record->originalImagePath = std::string();
                record->OriginalImage = url;
                record->isLayoutChange = 1;
            }
            finish(key, upload, true);
        },
        [upload, record, key](const RZFailure& failure, const std::string&, int64_t) {
            NSObjectCategory::logErrorwith(failure, "uploadImageJudgeToFolioWithImageData", "RZRichImageCell");
            // Recorded before finish, because uploadChanged reads it to show the error. The path
            // is kept, so handing the record to a cell again starts a new try.
            failures()[key] = record;
            finish(key, upload, false);
        });
}

} // namespace

RZRichImageCell::RZRichImageCell(CGRect frame)
    : UICollectionViewCell(frame)
{
}

std::shared_ptr<RZRichImageCell> RZRichImageCell::create(CGRect frame)
{
    auto cell = makeObject<RZRichImageCell>(frame);
    cell->contentView()->setBackgroundColor(UIColor::clearColor());
    cell->stupSubViews();
    return cell;
}

void RZRichImageCell::stupSubViews()
{
    coruntImageView = UIImageView::create(CGRectZero);
    coruntImageView->setContentMode(UIViewContentModeScaleAspectFill);
    // Aspect fill lets a picture extend past its frame; clipping cuts off the excess.
    coruntImageView->setClipsToBounds(true);
    contentView()->addSubview(coruntImageView);
    deleteBtn = UIButton::create(CGRectZero);
    deleteBtn->setBackgroundImage(UIImage::imageNamed("richimage_delete"), UIControlStateNormal);
    deleteBtn->setHidden(true);
    deleteBtn->addTarget(self<RZRichImageCell>(), &RZRichImageCell::deleteCell, UIControlEventTouchUpInside);
    contentView()->addSubview(deleteBtn);
}

void RZRichImageCell::layoutSubviews()
{
    UICollectionViewCell::layoutSubviews();
    placeSubviews();
}

CGRect RZRichImageCell::pictureFrame() const
{
    const CGSize size = bounds().size;
    // The inset at the left and top lets the delete button overhang the picture's corner. A 100 x
    // 80 cell gives a 91 x 71 picture at (9, 9); a cell narrower than 9 gives width 0 instead of a
    // negative one.
    return CGRectMake(9, 9, std::max(0.0, size.width - 9), std::max(0.0, size.height - 9));
}

void RZRichImageCell::placeErrorLabel()
{
    // As wide as the picture, half its height, centred on it.
    if (!m_errorLabel)
        return;
    const CGRect picture = pictureFrame();
    const double w = picture.size.width, h = picture.size.height;
    // The coordinates are relative to the error view, which has the picture's frame. A picture 80
    // high puts the label at y 20 with height 40.
    m_errorLabel->setFrame(CGRectMake(0, h / 2 - h / 4, w, h / 2));
}

void RZRichImageCell::placeSubviews()
{
    const CGRect picture = pictureFrame();
    coruntImageView->setFrame(picture);
    deleteBtn->setFrame(CGRectMake(0, 0, 22, 22));
    if (m_errorView)
        m_errorView->setFrame(picture);
    placeErrorLabel();
    if (m_downLoadMask) {
        CGRect mask = picture;
        // The height is worked out from the running upload, so a layout pass in mid-upload keeps
        // the progress shown.
        mask.size.height = maskHeight(picture.size.height, m_media ? uploadFraction(*m_media) : 0);
        m_downLoadMask->setFrame(mask);
    }
}

// The part still to send: height 80 at fraction 0.25 gives 60, and at 1 it gives 0.
double RZRichImageCell::maskHeight(double height, double fraction) { return height * (1 - std::clamp(fraction, 0.0, 1.0)); }

std::shared_ptr<UIView> RZRichImageCell::downLoadMask()
{
    if (!m_downLoadMask) {
        m_downLoadMask = UIView::create(CGRectMake(9, 9, bounds().size.width - 9, bounds().size.height - 9));
        m_downLoadMask->setBackgroundColor(UIColor::blackColor());
        m_downLoadMask->setAlpha(double(0.4f));
        m_downLoadMask->setUserInteractionEnabled(false);
        // Below the delete button, so the button stays visible and can be tapped during an upload.
        contentView()->insertSubviewBelowSubview(m_downLoadMask, deleteBtn);
    }
    return m_downLoadMask;
}

std::shared_ptr<UIView> RZRichImageCell::errorView()
{
    if (!m_errorView) {
        m_errorView = UIView::create(CGRectMake(9, 9, bounds().size.width - 9, bounds().size.height - 9));
        m_errorView->setBackgroundColor(UIColor::colorWithRed(0, 0, 0, double(0.7f)));
        m_errorView->setHidden(true);
        m_errorView->setUserInteractionEnabled(false);
        auto label = UILabel::create(CGRectZero);
        // Has to be set before placeErrorLabel, which does nothing while the member is null.
        m_errorLabel = label;
        placeErrorLabel();
        label->setText(std::string("上传出错,请检查网络"));
        label->setTextAlignment(NSTextAlignmentCenter);
        label->setNumberOfLines(0);
        label->setBackgroundColor(UIColor::clearColor());
        label->setTextColor(UIColor::colorWithRed(1, 1, 1, double(0.7f)));
        m_errorView->addSubview(label);
        contentView()->insertSubviewBelowSubview(m_errorView, deleteBtn);
    }
    return m_errorView;
}

void RZRichImageCell::initialCell()
{
    auto mask = downLoadMask();
    mask->setFrame(pictureFrame());
    mask->setHidden(true);
    errorView()->setHidden(true);
}

std::string RZRichImageCell::anewGuid() const { return m_media ? guidFor(m_media) : std::string(); }

void RZRichImageCell::loadAddress(const std::optional<std::string>& url)
{
    // Certificates are always verified; the image client has no switch to skip them.
    UIImageViewWebCache::setImageWithURL(coruntImageView, url, UIImage::imageNamed("folio.jpg"));
}

// Needs a record in m_media. If the path cannot be read as a local picture, which includes a path
// that is really an address, the record's Uri is loaded, and the placeholder is used if that is
// empty too.
void RZRichImageCell::showPicture(const std::optional<std::string>& path)
{
    if (auto picture = RZLocalPicture::read(path)) {
        coruntImageView->setImage(picture);
        return;
    }
    if (nonEmpty(m_media->Uri))
        loadAddress(m_media->Uri);
    else
        coruntImageView->setImage(UIImage::imageNamed("folio.jpg"));
}

void RZRichImageCell::setMedia(const std::shared_ptr<RZPublishMedias>& r)
{
    m_media = r;
    // The grid may hand a record over before the cell's first layout pass.
    placeSubviews();
    // A reused cell may still be loading its former record's picture, which would otherwise arrive
    // on top of the new one.
    UIImageViewWebCache::cancelCurrentImageLoad(coruntImageView);
    coruntImageView->setImage(nullptr);
    initialCell();
    auto& cells = livingCells();
    // The cell takes itself out first, so it is never listed twice, and a cell given no record is
    // no longer notified.
    cells.erase(std::remove_if(cells.begin(), cells.end(), [this](const auto& w) { return w.expired() || w.lock().get() == this; }), cells.end());
    if (!r) {
        coruntImageView->setImage(UIImage::imageNamed("folio.jpg"));
        deleteBtn->setHidden(false);
        return;
    }
    cells.push_back(self<RZRichImageCell>());
    if (nonEmpty(r->contount))
        showPicture(r->contount);
    else if (nonEmpty(r->countImagePath))
        showPicture(r->countImagePath);
    else if (nonEmpty(r->Uri))
        loadAddress(r->Uri);
    else if (r->Type == 9) {
        // A type 9 record without a picture is the add tile: it has no delete button, and the
        // return keeps it from reaching the upload below.
        deleteBtn->setHidden(true);
        coruntImageView->setImage(UIImage::imageNamed("richimage_add"));
        initialCell();
        return;
    } else
        coruntImageView->setImage(UIImage::imageNamed("folio.jpg"));

    // A path that is still set means the original has not been uploaded. The second check prevents
    // a duplicate upload when the record comes back into view or is shown by another cell.
    if (nonEmpty(r->originalImagePath) && !uploadOf(*r))
        startUpload(r);
    // Called without the success flag, so it only brings the mask and the error view up to date
    // and does not tell the delegate.
    uploadChanged();
    deleteBtn->setHidden(false);
}

void RZRichImageCell::uploadChanged(bool succeeded)
{
    if (!m_media || m_media->Type == 9)
        return;
    auto mask = downLoadMask();
    if (auto upload = uploadOf(*m_media)) {
        // Over the picture, its top edge kept, as high as what is still to send.
        CGRect f = pictureFrame();
        f.size.height = maskHeight(f.size.height, upload->fraction);
        mask->setFrame(f);
        mask->setHidden(false);
        errorView()->setHidden(true);
        return;
    }
    mask->setHidden(true);
    // A failed upload shows until the record is uploaded again (it keeps its path meanwhile).
    auto error = errorView();
    error->setFrame(pictureFrame());
    placeErrorLabel();
    // Both conditions are needed: a failure whose path has since been emptied has nothing left to
    // retry.
    error->setHidden(!(hasFailed(*m_media) && nonEmpty(m_media->originalImagePath)));
    if (succeeded)
        if (auto d = delegate.lock())
            d->richImageCellUpLoadCompleted(*this, true);
}

void RZRichImageCell::prepareForReuse()
{
    UICollectionViewCell::prepareForReuse();
    // The delegate is dropped as well, so whoever takes the cell next must set it again. Clearing
    // the record stops notifications to this cell but not the upload.
    delegate.reset();
    setMedia(nullptr);
}

// The cell removes nothing itself; it hands its index to the delegate.
void RZRichImageCell::deleteCell()
{
    if (auto d = delegate.lock())
        d->richImageCellDeleteCellAtIndax(*this, index);
}

bool RZRichImageCell::isUploading(const RZPublishMedias& record) { return uploadOf(record) != nullptr; }

// Returns 0 for an upload that has just begun and also when none is running; isUploading tells the
// two apart.
double RZRichImageCell::uploadFraction(const RZPublishMedias& record)
{
    auto upload = uploadOf(record);
    return upload ? upload->fraction : 0;
}

// Waits only for uploads running at the time of the call, and a failed one counts as ended. With
// three records of which two are uploading, pending goes 2, 1, 0 and done runs once, at 0. A
// record listed twice is counted twice and also reports twice, so the count still works out.
void RZRichImageCell::whenUploadsEnd(const std::vector<std::shared_ptr<RZPublishMedias>>& records, std::function<void()> done)
{
    auto pending = std::make_shared<size_t>(0);
    auto shared = std::make_shared<std::function<void()>>(std::move(done));
    std::vector<std::shared_ptr<RecordUpload>> running;
    for (const auto& r : records)
        if (r)
            if (auto u = uploadOf(*r))
                running.push_back(u);
    // With nothing to wait for, done runs before this function returns, so callers must be ready
    // for an immediate call.
    if (running.empty()) {
        (*shared)();
        return;
    }
    *pending = running.size();
    for (auto& u : running)
        u->whenDone.push_back([pending, shared] {
            if (--*pending == 0)
                (*shared)();
        });
}
