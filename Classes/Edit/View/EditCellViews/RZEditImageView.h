#pragma once
// The picture element (category 2): one photo seen through the element's frame. The photo lies in
// the picture adjuster, which moves, zooms and turns it; the element keeps the original picture
// (uploaded once, `OriginalImage` / `contount`) apart from the framed picture, a 3x snapshot of
// what the frame shows written to Caches/<workID>/<uploadImageGuid>.jpg for the page sync to upload
// (`countImagePath`). A layout may clip it with a mask picture of its media group.
#include <Edit/View/EditCellViews/RZChangeImageView.h>
#include <Edit/View/EditCellViews/RZEditBasicView.h>

#include <memory>
#include <optional>
#include <string>

class UIImage;
class UIImageView;
class UIGestureRecognizer;

class RZEditImageView : public RZEditBasicView, public RZChangeImageViewDelegate {
public:
    static std::shared_ptr<RZEditImageView> initWithFrame(CGRect frame = CGRectZero);

    std::optional<std::string> OriginalImage;
    std::optional<std::string> originalImagePath;
    std::optional<std::string> contount;
    std::optional<std::string> maskUrl;
    double as = 0;
    double pinch = 0;
    double centerPointX = 0, centerPointY = 0;
    bool haveMask = false;
    std::shared_ptr<UIImageView> imageView;
    std::shared_ptr<RZChangeImageView> changeImageView() const { return m_changeImageView; }

    void setModelMedia(const std::shared_ptr<RZModelMedia>& slot) override;
    void layoutSubviews() override;
    void hideErrorView() override;
    // A pending original seen at a page build: shown with the framing the page stored and uploaded
    // again from its file; nothing is reset.
    void resumePendingOriginal(const std::string& path) override;

    // When the text is an address (it has a scheme), the media's Uri becomes it too.
    void setContount(const std::optional<std::string>& text);
    // A newly chosen original: shown, fitted, committed, framed into its file and uploaded.
    void setOriginalImagePath(const std::optional<std::string>& path);
    // The original picture, from the local copy at `contount` or downloaded.
    void setOriginalImage(const std::optional<std::string>& url);
    // Clips the element by the mask picture once a picture is shown.
    void setMaskUrl(const std::optional<std::string>& url);
    // Back to no framing: zoom, rotation and centre 0, identity transform.
    void relodImagesize();
    // The framed picture: what the adjuster shows, 3W x 3H pixels (nullptr with no picture).
    std::shared_ptr<UIImage> framedPicture() const;
    // Writes the framed picture file; true when written (countImagePath then names it).
    bool getImagePath();
    // Writes it when the gesture has ended or was cancelled.
    void getImagePathWith(const UIGestureRecognizer& gesture);

    // The picture shown unfiltered (the original the filters work from).
    std::shared_ptr<UIImage> originalPicture() const { return m_originalPicture; }
    // Shows a picture: fitted when the media has no framing (or its layout was switched), masked,
    // filtered by the media's filterName, and written when the layout was switched. False when the
    // picture has no contents (nothing is changed then).
    bool showPicture(const std::shared_ptr<UIImage>& picture);
    // Re-renders the shown picture with the media's filterName from the unfiltered one.
    void applyFilter();

    // Exchanges the whole picture with another picture element: the shown and the unfiltered
    // pictures and the sources (OriginalImage, originalImagePath, contount) with the filter, in the
    // elements and their media, as one unit.
    void swapPictureWith(RZEditImageView& other);
    // The shown picture fitted anew: zoom = the fill scale, no turn, centred; written to the media.
    void refit();

    // Aspect fill: max(W / w, H / h); 0 for a picture without size.
    static double fitScale(CGSize frame, CGSize picture);
    // The filter of a name: "Original" the picture itself; "addCIVignette" the vibrance preset; the
    // other preset names their preset; any other name the Core Image filter of that name. A name
    // that is none of these gives the picture unchanged.
    static std::shared_ptr<UIImage> filteredImage(const std::shared_ptr<UIImage>& picture, const std::string& withFilterName);
    // True for an address with a scheme ("https://…"); a plain path is a local file.
    static bool isAddress(const std::optional<std::string>& text);
    // The picture of a local file, read only inside the app's home and only when it has contents.
    static std::shared_ptr<UIImage> readLocalPicture(const std::optional<std::string>& path);

    // --- RZChangeImageViewDelegate ---
    void changeImageViewDelegateLong(const Surface& surface, const Gesture& g) override;
    void changeImageViewDelegatePinch(const Surface& surface, const Gesture& g) override;
    void changeImageViewDelegateRotation(const Surface& surface, const Gesture& g) override;
    void changeImageViewDelegateTap(const Surface& surface, const Gesture& g) override;
    void changeImageViewDelegatePan(const Surface& surface, const Gesture& g) override;
    void changImageEnd() override;

protected:
    explicit RZEditImageView(CGRect frame);
    void setUp();
    // A picture swapped away while its upload ran: the address follows the file to the element
    // that shows it now.
    void pendingOriginalUploaded(const std::string& path, const std::string& url) override;

private:
    bool fit(const std::shared_ptr<UIImage>& picture);
    void applyFraming();
    void consumeLayoutChange();
    void commitFraming();
    void startOriginalUpload(const std::string& path);

    std::shared_ptr<RZChangeImageView> m_changeImageView;
    std::shared_ptr<UIImage> m_originalPicture;
    bool m_M = true;
    bool m_Fight = false;
};
