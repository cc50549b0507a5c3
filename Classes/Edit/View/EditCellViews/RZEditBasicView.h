#pragma once
// The base of every element view on a page canvas: binds a layout slot into the element's own media
// and frame (the design scale), computes the media change hash the page sync compares, keeps the
// element's two GUIDs, commits the edited media back to the page, and uploads a new picture under a
// shrinking progress mask with a tappable error view.
#include <ChooseModel/Model/RZModelMedia.h>
#include <Edit/Model/RZPublishMedias.h>
#include <Edit/Model/RZPublishPageModel.h>
#include <Edit/View/EditCellViews/RZEditBasicViewDelegate.h>
#include <UIKit/UIView.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class UIButton;
class UIActivityIndicatorView;
class UIImage;
struct RZTopic;

class RZEditBasicView : public UIView {
public:
    static std::shared_ptr<RZEditBasicView> initWithFrame(CGRect frame = CGRectZero);

    // Design scale, fixed when the element is made.
    double prectent = 0.793;
    double prectentW = 0.793;
    std::weak_ptr<RZEditBasicViewDelegate> delegate;
    std::shared_ptr<RZModelMedia> modelMedia;
    int64_t index = 0;
    std::shared_ptr<UIImage> image;
    std::function<void()> mediaSucceedBlock;
    double BorderRadius = 0;
    std::shared_ptr<RZTopic> theme;
    int64_t workID = 0;
    bool borderLine = false;
    // The page the element was built for (set by the canvas), so a late upload can still find the
    // page's current media of this element after the canvas was rebuilt or closed.
    std::weak_ptr<RZPublishPageModel> page;

    // The slot bound (Media binding): copies it into `media` and places the element.
    virtual void setModelMedia(const std::shared_ptr<RZModelMedia>& slot);
    const std::shared_ptr<RZPublishMedias>& media();
    void setMedia(const std::shared_ptr<RZPublishMedias>& media) { m_media = media; }

    // A new GUID for a template media (Type 1), else the media's Guid; fixed from the first read.
    const std::string& anewGuid();
    // The media's uploadImageGuid, made and stored there when it has none.
    std::string uploadImageGuid();

    // Runs the pending commit once.
    void setSelfText(const std::optional<std::string>& text);
    void setBorderRadius(double r);
    // The change button, in the grandparent (the canvas's backView), made on first read.
    std::shared_ptr<UIButton> btn();
    std::shared_ptr<UIActivityIndicatorView> ac();
    virtual void change() {}

    // Picture upload: writes Caches/<anewGuid> (JPEG 0.5) and uploads it.
    virtual void setImage(const std::shared_ptr<UIImage>& image);
    // End of a successful upload: the pending commit, or the commit of the address.
    void uploadURL(const std::string& url);
    std::shared_ptr<UIView> downLoadMask();
    std::shared_ptr<UIView> errorView();
    virtual void hideErrorView();
    // True while the progress mask is shown.
    bool hasDownLoadMask() const { return m_downLoadMask != nullptr; }
    bool hasErrorView() const { return m_errorView != nullptr; }
    // Progress p (0 to 1): the mask keeps its top and width and is H x (1 - p) high.
    void uploadProgress(double p);

    // A pending original kept in the page (chosen, not yet uploaded) seen again at a page build:
    // its upload is resumed from the file as it is, and nothing of its framing is touched. Files
    // outside the app's home are never read.
    virtual void resumePendingOriginal(const std::string& path);

    // Element commit: Guid = anewGuid, Type 2, then changePublishMedia and didUploadedWith.
    void commitMedia();

    // The change hash of a media: MD5 of its sorted JSON without the bookkeeping keys.
    static std::string mediaChangeHash(const RZPublishMedias& media);

    ~RZEditBasicView() override;

protected:
    explicit RZEditBasicView(CGRect frame);

    // Hands an edit to the page: through the delegate while its canvas still shows the page; else
    // the edit goes to the page's current media of this element (and its canvas, if one shows it).
    void deliverEdit(const std::function<void(RZPublishMedias&)>& edit);
    // The address of a resumed pending original has come: it becomes the original of the media
    // that holds the file.
    virtual void pendingOriginalUploaded(const std::string& path, const std::string& url);

private:
    void startUpload(const std::string& bytes, const std::string& path, std::function<void(const std::string& url)> done);
    void uploadFailed(const std::string& error);

    std::shared_ptr<RZPublishMedias> m_media;
    std::optional<std::string> m_anewGuid;
    std::shared_ptr<UIButton> m_btn;
    std::shared_ptr<UIActivityIndicatorView> m_ac;
    std::shared_ptr<UIView> m_downLoadMask;
    std::shared_ptr<UIView> m_errorView;
};
