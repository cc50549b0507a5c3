#pragma once
// The multi-select photo picker ("选照片"): the photos (never videos) of one album of the photo library
// in a grid whose first item opens the camera; the user ticks photos up to a limit, and "done" either
// pushes the quick-create style step with the ticked photos (create mode) or writes each one as a
// cached photo file and hands photos, GUIDs and paths to the delegate, all in tap order.
//
// Openers make one with create(), set its properties, put it as the root of an RZNavigationController
// and present that. The picker never dismisses itself after finishing: its delegate does.
//
// Modes (`type`): 0 create mode (with isCreatWork; done pushes the style step), 1 exactly
// `maximumNumberOfSelectionPhoto` photos, 2 up to that maximum. The working limit
// (`maximumNumberOfSelection`) is copied once when the screen is built.
//
// Cached photo file: the photo's full-screen image as a JPEG in the caches folder, named by a new
// lower-case GUID without extension, written atomically. A picture over 640 x 1136 pixels is scaled
// by max(640 / w, 1136 / h), capped at 1, and written at quality 0.5; a smaller one is written as it
// is at 0.9. Large ones are converted in operations on the main queue after the finishing loop.
//
// One finishing at a time: "done" is ignored while a delivery is under way, and each delivery carries
// only its own photos. A photo whose picture cannot be read or whose file cannot be written fails the
// whole finishing: nothing is delivered, "出错啦" is shown and the selection stays.
//
// Albums and photos load asynchronously from the shared library; every new list is built apart and
// swapped in on the main queue, so the grid and the album list only ever read whole lists. Library
// changes while the picker is open re-list, reload and re-tick by URL.
#include <Main/Controller/PicaAssetsPickerControllerDelegate.h>
#include <Edit/MutableImagePicker/RZCameraCell.h>
#include <UIKit/UICollectionView.h>
#include <UIKit/UIImagePickerController.h>
#include <UIKit/UIViewController.h>

#include <Foundation/NSIndexPath.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ALAsset;
class ALAssetsFilter;
class ALAssetsGroup;
class ALAssetsLibrary;
struct NSNotification;
class NSOperation;
class NSOperationQueue;
class PicaGroupPickerView;
class RZGoodBtn;
class UIButton;
class UIImage;
class UILabel;
class UIView;

class PicaAssetsPickerController : public UIViewController, public UICollectionViewDataSource, public UICollectionViewDelegate,
                                   public UIImagePickerControllerDelegate, public RZCameraCellDelegate, public PicaAssetsPickerDelegating {
public:
    static std::shared_ptr<PicaAssetsPickerController> create();
    ~PicaAssetsPickerController() override;

    // --- Set by the opener before the screen loads ---
    bool isCreatWork = false;
    int64_t maximumNumberOfSelectionPhoto = 0;
    std::weak_ptr<PicaAssetsPickerControllerDelegate> delegate;
    int64_t type = 0;
    // Stored for the opener, which reads it back in its delegate operation; the picker ignores it.
    int64_t index = 0;
    void setIsCreatWork(bool value) { isCreatWork = value; }
    void setMaximumNumberOfSelectionPhoto(int64_t value) { maximumNumberOfSelectionPhoto = value; }
    void setType(int64_t value) { type = value; }
    void setIndex(int64_t value) { index = value; }
    void setDelegate(const std::shared_ptr<PicaAssetsPickerControllerDelegate>& value) { delegate = value; }
    std::shared_ptr<PicaAssetsPickerControllerDelegate> pickerDelegate() const override { return delegate.lock(); }

    // --- State, read by tests and hosts ---
    int64_t maximumNumberOfSelection() const { return m_maximumNumberOfSelection; }
    std::shared_ptr<ALAssetsFilter> assetsFilter() const { return m_assetsFilter; }
    std::shared_ptr<ALAssetsLibrary> assetsLibrary() const { return m_assetsLibrary; }
    std::shared_ptr<ALAssetsGroup> assetsGroup() const { return m_assetsGroup; }
    // The albums, in listing order (the camera roll first); the album list shows the same list.
    const std::shared_ptr<std::vector<std::shared_ptr<ALAssetsGroup>>>& groups() const { return m_groups; }
    // The photos of the album shown, newest first.
    const std::vector<std::shared_ptr<ALAsset>>& assets() const { return m_assets; }
    // The ticked photos' positions in assets(), in tap order.
    const std::vector<NSIndexPath>& selectedItems() const { return m_selectedItems; }
    const std::vector<std::string>& Guids() const { return m_guids; }
    const std::vector<std::string>& imagePaths() const { return m_imagePaths; }
    const std::vector<std::shared_ptr<ALAsset>>& arrayAsserts() const { return m_arrayAsserts; }
    const std::vector<std::shared_ptr<ALAsset>>& localAsserts() const { return m_localAsserts; }
    // A finishing waits for its files (done is ignored until it is delivered or failed).
    bool isFinishing() const { return m_finishing; }
    // Conversions of large photos of this picker still waiting in the queue.
    size_t waitingConversions() const;
    // Photo lists loaded so far (each album switch, reload or library change adds one).
    size_t loadCount() const { return m_loadCount; }
    bool isNoAccessShown() const { return m_notAllowedView != nullptr; }

    // --- Views ---
    std::shared_ptr<UIButton> btnClose() const { return m_btnClose; }
    std::shared_ptr<UIButton> btnDone() const { return m_btnDone; }
    std::shared_ptr<UILabel> imageCountLable() const { return m_imageCountLable; }
    std::shared_ptr<UIView> bottomView() const { return m_bottomView; }
    std::shared_ptr<UILabel> labelSelectedMedia() const { return m_labelSelectedMedia; }
    std::shared_ptr<UIView> noAssetView() const { return m_noAssetView; }
    std::shared_ptr<UICollectionView> collectionView() const { return m_collectionView; }
    std::shared_ptr<PicaGroupPickerView> groupPicker() const { return m_groupPicker; }
    std::shared_ptr<RZGoodBtn> groupBtn() const { return m_groupBtn; }
    std::shared_ptr<UIView> shdowView() const { return m_shdowView; }
    std::shared_ptr<UIView> photoTipView() const { return m_photoTipView; }
    std::shared_ptr<UIView> notAllowedView() const { return m_notAllowedView; }
    std::shared_ptr<UIButton> notAllowedButton() const { return m_notAllowedButton; }
    std::shared_ptr<UILabel> photoTipLabel() const { return m_photoTipLabel; }
    std::shared_ptr<UIButton> photoTipCloseButton() const { return m_photoTipCloseButton; }

    // --- The screen ---
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    unsigned supportedInterfaceOrientations() override { return UIInterfaceOrientationMaskPortrait; }
    UIStatusBarStyle preferredStatusBarStyle() override { return UIStatusBarStyleDefault; }

    void stupSubViews();
    void setupLayout();
    void setupCollectionView();
    void setupGroupPickerview();
    void setupOneMediaTypeSelection();
    void initVariable();
    // The close (101), album (103) and done (104) buttons; any other tag does nothing.
    void btnAction(int64_t tag);
    void finishPickingAssets();
    void handleImagem();
    void setAssetsCountWithSelectedIndexPaths(size_t count);
    void showShdowView();
    void shdowViewClick();
    void menuArrowRotate() { }
    void closePhotoView();
    void showTips();

    // --- Albums, photos, changes and the camera ---
    static std::shared_ptr<ALAssetsLibrary> defaultAssetsLibrary();
    // Lists the albums (then `completion` on the main queue); with `withSetupAsset` the camera roll
    // becomes current and its photos load.
    void setupGroup(std::function<void()> completion, bool withSetupAsset);
    // Loads the current album's photos (then `completion` on the main queue).
    void setupAssets(std::function<void()> completion);
    void changeGroup(int64_t row, const std::shared_ptr<ALAssetsFilter>& filter);
    void getGroupTitle();
    void reloadData();
    void showNoAssetsIfNeeded();
    void initNoAssetView();
    void showNotAllowed();
    void showPhotoTip();
    void assetsLibraryUpdated(const NSNotification& notification);
    void cameraCellSelected() override;
    void imagePickerController(UIImagePickerController& picker, const UIImagePickerInfo& didFinishPickingMediaWithInfo) override;
    void imagePickerControllerDidCancel(UIImagePickerController& picker) override;

    // --- Grid ---
    long numberOfItemsInSection(UICollectionView&, long section) override;
    std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView&, const NSIndexPath&) override;
    bool shouldSelectItemAtIndexPath(UICollectionView&, const NSIndexPath&) override;
    void didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath&) override;
    void didDeselectItemAtIndexPath(UICollectionView&, const NSIndexPath&) override;

    // What a person's tap on grid item `item` does (item 0 is the camera): the grid's own selection
    // path, refused at the limit. True when the item ended up selected.
    bool tapItem(long item);
    // The grid item showing the photo with this URL (0 when it is not shown).
    long itemForURL(const std::string& url) const;

    // The cached photo file rule: the size a full-screen image of `size` pixels is written at and its
    // JPEG quality.
    static constexpr double kLargePixels = 640.0 * 1136.0;
    struct CachedPhotoForm {
        CGSize size;
        double quality;
        bool scaled;
    };
    static CachedPhotoForm cachedPhotoForm(CGSize pixels);
    // Writes `image` by that rule as Caches/<guid>, atomically; the path, or nullopt on failure.
    static std::optional<std::string> writeCachedPhotoFile(const std::shared_ptr<UIImage>& image, const std::string& guid);

protected:
    PicaAssetsPickerController() = default;

private:
    void setAssets(std::vector<std::shared_ptr<ALAsset>> assets);
    void resetForEmptySelection();
    void updateForSelection();
    void deliverIfDone(uint64_t batch);
    void failFinishing(uint64_t batch);
    void loadPhotos(std::function<void()> completion, std::function<void()> afterSwap);
    void reselectByURL(const std::vector<std::string>& urls, size_t countBefore);
    void selectNewestIfJustTaken(const std::string& url);

    int64_t m_maximumNumberOfSelection = 0;
    std::shared_ptr<ALAssetsFilter> m_assetsFilter;
    std::shared_ptr<UIButton> m_btnClose;
    std::shared_ptr<UIButton> m_btnDone;
    std::shared_ptr<UILabel> m_imageCountLable;
    std::shared_ptr<UIView> m_bottomView;
    std::shared_ptr<UILabel> m_labelSelectedMedia;
    std::shared_ptr<UIView> m_noAssetView;
    std::shared_ptr<UICollectionView> m_collectionView;
    std::shared_ptr<PicaGroupPickerView> m_groupPicker;
    std::shared_ptr<ALAssetsGroup> m_assetsGroup;
    std::shared_ptr<std::vector<std::shared_ptr<ALAssetsGroup>>> m_groups;
    std::shared_ptr<ALAssetsLibrary> m_assetsLibrary;
    std::vector<std::shared_ptr<ALAsset>> m_assets;
    std::vector<NSIndexPath> m_selectedItems;
    std::vector<std::string> m_guids;
    std::vector<std::string> m_imagePaths;
    std::vector<std::shared_ptr<ALAsset>> m_localAsserts;
    std::vector<std::shared_ptr<ALAsset>> m_arrayAsserts;
    std::shared_ptr<RZGoodBtn> m_groupBtn;
    std::shared_ptr<UIView> m_shdowView;
    std::shared_ptr<NSOperationQueue> m_queue;
    std::shared_ptr<UIView> m_photoTipView;
    std::shared_ptr<UILabel> m_photoTipLabel;
    std::shared_ptr<UIButton> m_photoTipCloseButton;
    std::shared_ptr<UIView> m_notAllowedView;
    std::shared_ptr<UIButton> m_notAllowedButton;
    std::vector<std::weak_ptr<NSOperation>> m_operations;
    std::shared_ptr<NSObject> m_observer;
    size_t m_successCount = 0;
    bool m_finishing = false;
    bool m_failed = false;
    uint64_t m_batch = 0;
    uint64_t m_listing = 0;
    uint64_t m_loading = 0;
    size_t m_loadCount = 0;
};
