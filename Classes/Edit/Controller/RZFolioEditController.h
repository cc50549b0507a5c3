#pragma once
// The editor of one work: its pages side by side in the 3-D page carousel (one page canvas per page
// and a trailing add-page tile), the close and page-menu buttons above, the tool bar below, and the
// add menu, the layout switch strip, the two text panels and the single-line input bar made on
// first use. Every structural edit changes `publishModel` in place and stores the whole work; the
// page the carousel leaves is sent to the service silently, and so is the page shown when the
// editor closes.
//
// Openers store the work's ID under "SettingWorkID" first, then set `publishModel` (and, where it
// applies, `workVer`, `isNewCreat`, `shareBackBlock`, `delegate`) and push the editor.
//
// The page sorter (RZChangePageController), the layout chooser (RZEditChooseModelController), the
// music chooser (RZBGMSettingController), the photo picker, the crop screen, the multi-picture editor
// and the edit preview (RZPreviewController) are presented for real and answer through their
// delegate protocols.
#include <ChooseModel/Controller/RZEditChooseModelController.h>
#include <Edit/Controller/RZChangePageController.h>
#include <Edit/Model/RZLayoutSwitch.h>
#include <Edit/Model/RZPageSync.h>
#include <Edit/View/EditCellViews/EditMainViewDelegate.h>
#include <Edit/View/EditCellViews/RZEditAddPageView.h>
#include <Preview/RZPreviewController.h>
#include <Edit/View/OtherViews/RZCarousel.h>
#include <MainSetting/Controller/RZBGMSettingController.h>
#include <Edit/View/Panels/RZEditAddView.h>
#include <Foundation/Json.h>
#include <Main/Controller/PicaAssetsPickerControllerDelegate.h>
#include <UIKit/UIActionSheet.h>
#include <UIKit/UICollectionView.h>
#include <UIKit/UIViewController.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct NSNotification;
class CMMotionManager;
class RZEditTabarView;
class RZPictureEditing;
class RZTextInputView;
class RZTextSettingView;
class RZTitleClickView;
class UIButton;
class UIImageView;
class UILabel;
class UITapGestureRecognizer;
struct RZModelLayout;
struct RZPublishModel;
struct RZPublishPageModel;

class RZFolioEditControllerDelegate {
public:
    virtual ~RZFolioEditControllerDelegate() = default;
    // The editor closed; the second argument is always nil.
    virtual void editController(const std::shared_ptr<UIViewController>& editor, const std::shared_ptr<NSObject>& didBackWith) {}
};

class RZFolioEditController : public UIViewController,
                              public RZCarouselDataSource,
                              public RZCarouselDelegate,
                              public EditMainViewDelegate,
                              public RZEditAddViewDelegate,
                              public RZEditAddPageViewDelegate,
                              public UIActionSheetDelegate,
                              public UICollectionViewDataSource,
                              public UICollectionViewDelegate,
                              public RZLayoutSwitchDelegate,
                              public RZBGMSettingControllerDelegate,
                              public RZChangePageDelegate,
                              public ChooseModelDelegate,
                              public PicaAssetsPickerControllerDelegate,
                              public RZPreviewControllerDelegate {
public:
    static std::shared_ptr<RZFolioEditController> create();
    ~RZFolioEditController() override;

    // --- Set by the opener ---
    std::shared_ptr<RZPublishModel> publishModel;
    int64_t workVer = 0;
    bool isNewCreat = false;
    std::function<void()> shareBackBlock;
    std::weak_ptr<RZFolioEditControllerDelegate> delegate;

    // --- Views (made by the set-up or on first use) ---
    std::shared_ptr<RZCarousel> flowView;
    std::shared_ptr<RZEditTabarView> tabarView;
    std::shared_ptr<UIButton> backBtn;
    std::shared_ptr<UIButton> pageMenuBtn;
    std::shared_ptr<UICollectionView> switchLayoutView();
    std::shared_ptr<UIImageView> switchImageView();
    std::shared_ptr<UILabel> moreLabal() const { return m_moreLabal.lock(); }
    std::shared_ptr<RZEditAddView> addView();
    std::shared_ptr<UIView> maskView();
    std::shared_ptr<RZTextInputView> singelTextInputView();
    std::shared_ptr<RZTextSettingView> textSettingView();
    std::shared_ptr<RZTitleClickView> titleBackView();
    std::shared_ptr<UIButton> textBgBtn() const { return m_textBgBtn; }
    // The switchable layouts: the store's on first use; while that is empty the service is asked
    // once, and the strip reloads when its answer is stored.
    const std::vector<std::shared_ptr<RZModelLayout>>& layouts();
    // The page sync of this editor (made when the view loads, with the work and `workVer`); it owns
    // the edit version from then on, and `workVer` follows it.
    std::shared_ptr<RZPageSync> pageSync;
    // The layout switch, the chooser pages and the strip's layouts on the work model.
    RZLayoutSwitch& layoutSwitch() { return m_layoutSwitch; }
    // The page snapshots handed to the sorter: one per page, made when the sorter opens with the
    // list empty (the sorter empties it when it goes, so every opening shows the pages as they are).
    const std::shared_ptr<RZChangePageController::PageViews>& changePageItems();
    // The page sheet shown by the page menu, while it shows.
    std::shared_ptr<UIActionSheet> pageMenu() const { return m_pageMenu.lock(); }
    // In-place picture editing and its filter strip (made with the carousel): the canvases' picture
    // callbacks go to it.
    std::shared_ptr<RZPictureEditing> pictureEditing;
    // The accelerometer, made on first use (updates every 1/60 s when there is one).
    std::shared_ptr<CMMotionManager> motionManager();

    // --- State ---
    int64_t numOfMaxItems() const { return 21; }
    bool isFirst = false;
    int64_t currentIndex = 0;
    bool isDrag = false;
    bool scroll = false;
    std::shared_ptr<RZPublishPageModel> oldPage;
    std::vector<std::string> viewRectArray;
    std::vector<std::shared_ptr<RZPublishMedias>> photoArray;
    std::vector<std::shared_ptr<RZPublishMedias>> pageKeepArray;
    std::weak_ptr<UIViewController> changePageVc;
    std::weak_ptr<UIViewController> imagePicker;
    bool precentRichImageVC = false;
    bool changPageHiddenBool = true;
    // The design scale the editor and every element use (one function: RZDesignScale).
    double prectent = 0.793;
    double prectentW = 0.793;

    // --- Life cycle ---
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool prefersStatusBarHidden() override { return true; }

    // --- shell ---
    void back(const std::shared_ptr<NSObject>& sender);
    void getData();
    void addTimerM() {}
    void removeTimerM() {}

    // --- carousel host ---
    uint64_t numberOfItemsInCarousel(RZCarousel& carousel) override;
    std::optional<uint64_t> numberOfVisibleItemsInCarousel(RZCarousel&) override { return uint64_t(numOfMaxItems()); }
    std::optional<uint64_t> numberOfPlaceholdersInCarousel(RZCarousel&) override { return 0; }
    std::shared_ptr<UIView> carouselViewForItemAtIndex(RZCarousel& carousel, uint64_t index, const std::shared_ptr<UIView>& reusingView) override;
    std::optional<bool> carouselShouldWrap(RZCarousel&) override { return false; }
    std::optional<double> carouselItemWidth(RZCarousel& carousel) override;
    void carouselWillBeginDragging(RZCarousel& carousel) override;
    void carouselWillBeginScrollingAnimation(RZCarousel& carousel) override;
    void carouselDidEndScrollingAnimation(RZCarousel& carousel) override;
    void carouselCurrentItemIndexUpdated(RZCarousel& carousel) override;
    void carouselWillBeginInert(RZCarousel& carousel) override;
    void carouselDidInert(RZCarousel& carousel) override;
    void carouselDidSelectItemAtIndex(RZCarousel&, int64_t) override {}
    // The item geometry of this screen and model.
    static CGRect pageItemFrame();
    static CGRect addTileFrame();
    static double itemSpacing();
    static double carouselHeight();
    void showTextTips();
    void showPageBottomView();
    void hideBtnMaskWith(int64_t which);
    // The page canvas at a position, when loaded.
    std::shared_ptr<RZEditMainView> canvasAt(int64_t index) const;

    // --- page operations ---
    void editAddPageView(const std::shared_ptr<RZEditAddPageView>& view) override;
    void inertMutablePageWithImagePaths(const std::vector<std::string>& paths);
    void inertItem(const std::shared_ptr<RZPublishPageModel>& page);
    void addTextViewWith(int64_t index);
    void deletePage();
    void removeItem(const std::shared_ptr<RZEditMainView>& view);
    void changePage(const std::shared_ptr<NSObject>& sender);
    static int64_t getPageIdWith(const RZPublishModel& work);

    // --- tool bar, menus, music, strips ---
    void rightChangePageAndDelegate();
    void didDismissWithButtonIndex(UIActionSheet& sheet, long buttonIndex) override;
    void settingBgmMusic();
    void bgmSettingController(const std::shared_ptr<UIViewController>& chooser, const std::optional<std::string>& selectedCustomBgm,
        int64_t andSelectedBgmID, const std::optional<std::string>& WithURL) override;
    void gotoLayout(const std::string& title, int64_t version);
    void editAddView(RZEditAddView& view, int64_t didSelectedWith) override;
    void showAddView();
    void hideAddView();
    void showSwitchLayoutWithIndex(int64_t index);
    void hideSwitchLayoutWithIndex(int64_t index);
    void hideBootomSettingView();
    void switchTap();
    void headerViewTap();
    void cleanBtnClick();
    long numberOfItemsInSection(UICollectionView& view, long section) override;
    std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& indexPath) override;
    std::shared_ptr<UICollectionReusableView> viewForSupplementaryElementOfKind(UICollectionView& view, const std::string& kind, const NSIndexPath& indexPath) override;
    void didSelectItemAtIndexPath(UICollectionView& view, const NSIndexPath& indexPath) override;
    void scrollViewDidScroll(UIScrollView& view) override;

    // --- Answers of the photo picker, the chooser, the sorter and the preview ---
    // The delegate's quick-create answer keeps its name beside this screen's own overload.
    using PicaAssetsPickerControllerDelegate::PicaAssetsPickerController;
    void PicaAssetsPickerController(const std::shared_ptr<UIViewController>& picker, int64_t type, const std::vector<std::string>& imagePaths);
    // The photo picker's finish (its type tells the road) and cancel.
    void PicaAssetsPickerControllerDidFinishWithAssets(const std::shared_ptr<class ::PicaAssetsPickerController>& picker,
        const std::vector<std::shared_ptr<ALAsset>>& didFinishWithAssets, const std::vector<std::string>& andGuids,
        const std::vector<std::string>& andImagePaths) override;
    void PicaAssetsPickerControllerDidCancel(const std::shared_ptr<class ::PicaAssetsPickerController>& picker) override;
    // Presents a new photo picker in `type` with that maximum, this editor its delegate.
    std::shared_ptr<class ::PicaAssetsPickerController> presentPhotoPicker(int64_t type, int64_t maximum);
    // The chooser (ChooseModelDelegate): a new page after the current one (version 2), a layout for
    // the current page (version 1, the chooser already gone), or its close (nothing changes).
    void chooseModelPage(const std::shared_ptr<RZPublishPageModel>& page, const std::optional<std::vector<std::string>>& andImagePaths,
        bool haveRichImage) override;
    void choosePageVc(RZEditChooseModelController& chooser, const std::shared_ptr<RZModelLayout>& WithLayout) override;
    void cancelBtnClick() override {}
    // The sorter (RZChangePageDelegate): each drag step, the drop, a tap on a thumbnail, the close.
    void willChangeCellFromeIndex(const NSIndexPath& from, const NSIndexPath& toIndex) override;
    void didChangeCellFromeIndex(const NSIndexPath& from, const NSIndexPath& toIndex) override;
    void removeToIndex(const NSIndexPath& index) override;
    // Every page synced first, then the sorter's closing block; a failed sync keeps the sorter open.
    bool changPageWithChangePageWith(std::function<void()> closingBlock) override;
    void preview();
    void previewController(const std::shared_ptr<UIViewController>& preview, int64_t backWithPageIndex);
    // The edit preview's page return: the carousel goes to that page (0 … pages − 1 only).
    void previewControllerBackWithPageIndex(RZPreviewController& preview, int64_t index) override;

    // --- The layout switch's editor steps ---
    void layoutSwitchReloadPageAtIndex(int64_t position) override;
    void layoutSwitchDidFinish(int64_t position) override;

    // --- element tool relay ---
    void precentImagePickerVcFromView(const std::shared_ptr<UIView>& view) override;
    void precentImageCroperVcFromView(const std::shared_ptr<UIView>& view, CGRect andRect, const std::shared_ptr<UIImage>& andImage) override;
    void precentRichImageEditerVcFromView(const std::shared_ptr<RZEditBasicView>& view, const MediaList& andMedias) override;
    void precentVC(const std::shared_ptr<UIViewController>& vc) override;
    void mainViewChangeLyoutWithIndex(const std::shared_ptr<RZEditMainView>& mainView, int64_t changeLyoutWithIndex) override;
    void mainViewAddPageWithIndex(const std::shared_ptr<RZEditMainView>& mainView, int64_t addPageWithIndex) override;
    void selectAtIndex(int64_t index) override;
    void editmainViewSavePage(const std::shared_ptr<RZEditMainView>& editmainView, const std::shared_ptr<RZPublishPageModel>& savePage, int64_t adIndex) override;
    // Restarts the accelerometer's updates on the main queue, whatever the flag; each sample goes
    // to accelerateWithX.
    void mainViewWithEditBasicViewDidStartGravity(const std::shared_ptr<RZEditMainView>& mainView, const std::shared_ptr<RZEditBasicView>& withEditBasicView,
        bool DidStartGravity) override;
    // One accelerometer sample of a started panorama; the editor does nothing with it.
    virtual void accelerateWithX(double x, double withY, double withZ, double withTimeInterval, const std::shared_ptr<RZEditMainView>& inMainView,
        const std::shared_ptr<RZEditBasicView>& forBasicView) {}

    // --- in-place picture editing (forwarded to pictureEditing) ---
    void changeImageViewDelegateTap(const std::shared_ptr<UIView>& surface, const std::shared_ptr<RZEditBasicView>& withImageView,
        const std::shared_ptr<RZEditMainView>& withMainView, const std::shared_ptr<UIGestureRecognizer>& andTapGesture) override;
    void changeImageViewDelegateLongPress(const std::shared_ptr<UIView>& surface, const std::shared_ptr<RZEditBasicView>& withBasicView,
        const std::shared_ptr<RZEditMainView>& withMainView, const std::shared_ptr<UIGestureRecognizer>& andLongPressGesture) override;
    void changeImageViewDelegatePan(const std::shared_ptr<UIView>& surface, const std::shared_ptr<UIGestureRecognizer>& andTapGesture) override;
    void changeImageViewDelegatePinch(const std::shared_ptr<UIView>& surface, const std::shared_ptr<RZEditBasicView>& withBasicView,
        const std::shared_ptr<RZEditMainView>& withMainView, const std::shared_ptr<UIGestureRecognizer>& andPinchGesture) override;
    void changeImageViewDelegateRotation(const std::shared_ptr<UIView>& surface, const std::shared_ptr<RZEditBasicView>& withBasicView,
        const std::shared_ptr<RZEditMainView>& withMainView, const std::shared_ptr<UIGestureRecognizer>& andRotationGesture) override;
    void changImageEnd() override;
    void textTap() override;

    // --- styled text panels ---
    void precentTextToImageVcFromView(const std::shared_ptr<RZEditBasicView>& view, const std::shared_ptr<RZEditMainView>& andEditMainView,
        CGRect andRect, const std::shared_ptr<UIImage>& Image, int64_t mediaID, const std::optional<std::string>& Text, int64_t Maxlength,
        const std::string& Guid, int64_t Alignment, const MediaList& richMedias, const Json& and_, const std::optional<std::string>& andColor,
        const std::optional<std::string>& andFont, const std::shared_ptr<RZPublishMedias>& andMedia, int64_t andThemeID, int64_t andlayoutID,
        const std::optional<std::string>& andTextType, const Json& andPrame) override;
    void editmainViewBasicViewAndLongPressGesture(const std::shared_ptr<RZEditMainView>& editmainView, const std::shared_ptr<RZEditBasicView>& basicView,
        const std::shared_ptr<UIGestureRecognizer>& andLongPressGesture) override;
    void editmainViewBasicViewEndSettingWith(const std::shared_ptr<RZEditMainView>& editmainView, const std::shared_ptr<RZEditBasicView>& basicView,
        const Json& endSettingWith) override;
    void editmainViewBasicViewReloadPageWithMediaIndex(const std::shared_ptr<RZEditMainView>& editmainView,
        const std::shared_ptr<RZEditBasicView>& basicView, int64_t reloadPageWithMediaIndex, int64_t andPageIndex) override;
    void editmainViewBasicViewDeleteWithMediaIndex(const std::shared_ptr<RZEditMainView>& editmainView, const std::shared_ptr<RZEditBasicView>& basicView,
        int64_t deleteWithMediaIndex, int64_t andPageIndex) override;
    void showTextSettingView();
    void hideTextSettingView();
    void textBack();
    void keyboardWillShow(const NSNotification& notification);
    void keyboardWillHide(const NSNotification& notification);
    // The screen presented over the editor now (presentations are made by the root of its chain).
    std::shared_ptr<UIViewController> presentedScreenNow() const;
    // The element the text style panel styles now.
    std::shared_ptr<RZEditBasicView> styledElement() const { return m_styledElement.lock(); }

    // --- Pages made on this device ---
    // A page that the service has never stored: its ID is a Provisional ID, a key on this device
    // only, posted as 0 and replaced by the service's answer.
    bool isDeviceOnlyPage(const RZPublishPageModel& page) const;

protected:
    RZFolioEditController() = default;

private:
    void insertBelowCarousel(const std::shared_ptr<UIView>& v);
    void insertAboveCarousel(const std::shared_ptr<UIView>& v);
    void stupTabBar();
    void stupFlowView();
    void stupSubViews();
    void closeEditor();
    void storeWork();
    int64_t pageCount() const;

    // The page sync calls, one per call site (the settle, the jump, the close, the batch before the
    // preview and the sorter's close).
    void updateSinglePage();
    // `done` (when given) hears whether the page ended stored on the service: true at once when it
    // had nothing to send, false when a request failed or the page was already in flight.
    void syncPageSilently(const std::shared_ptr<RZPublishPageModel>& page, std::function<void(bool ok)> done = {});
    void makePageSync();
    void openPreviewWith(const RZPreviewArguments& arguments);
    // The layout switch of a page (strip and chooser).
    void switchLayoutOfCurrentPage(const std::shared_ptr<RZModelLayout>& layout);
    void makePictureEditing();
    // The editor's `scroll` follows editing mode after every picture callback.
    void followPictureEditing();

    std::shared_ptr<UICollectionView> m_switchLayoutView;
    std::shared_ptr<UIImageView> m_switchImageView;
    std::weak_ptr<UILabel> m_moreLabal;
    std::shared_ptr<RZEditAddView> m_addView;
    std::shared_ptr<UIView> m_maskView;
    std::shared_ptr<RZTextInputView> m_singelTextInputView;
    std::shared_ptr<RZTextSettingView> m_textSettingView;
    std::shared_ptr<RZTitleClickView> m_titleBackView;
    std::shared_ptr<UIButton> m_textBgBtn;
    std::weak_ptr<RZEditBasicView> m_styledElement;
    std::weak_ptr<UIActionSheet> m_pageMenu;
    std::shared_ptr<UIActionSheet> m_pageMenuHeld;
    RZLayoutSwitch m_layoutSwitch;
    std::shared_ptr<RZChangePageController::PageViews> m_changePageItems = std::make_shared<RZChangePageController::PageViews>();
    bool m_observing = false;
    std::shared_ptr<CMMotionManager> m_motionManager;
};
