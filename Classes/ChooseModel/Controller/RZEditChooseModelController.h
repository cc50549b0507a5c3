#pragma once
// The page-layout chooser: every cached layout as a thumbnail in a grid under the category bar.
// Version 2 (adding a page) builds a new page from the tapped layout, asks the photo picker for
// photos when the layout has picture slots or a slot with items, pours them in and hands the page to
// the delegate; version 1 (switching the current page's layout) closes and hands the layout back.
#include <ChooseModel/Model/RZModelLayout.h>
#include <ChooseModel/View/RZSiftLayoutView.h>
#include <Edit/Model/RZPublishModel.h>
#include <Edit/Model/RZPublishPageModel.h>
#include <Foundation/Json.h>
#include <Main/Controller/PicaAssetsPickerControllerDelegate.h>
#include <UIKit/UICollectionViewController.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class RZChooseModelNavBar;
class RZEditChooseModelController;
class UIButton;

class ChooseModelDelegate {
public:
    virtual ~ChooseModelDelegate() = default;
    // Declared for the editor's other openers; this screen never sends them.
    virtual void chooseModelPageAndGuids(const std::shared_ptr<RZPublishPageModel>& page, const std::vector<std::string>& andGuids,
        const Json& andAsserts, const std::vector<std::string>& andImagePaths) {}
    virtual void coludShowMenuController(bool could) {}
    virtual void showRightMenController() {}
    virtual void hideMenController() {}
    // Version 2: the new page, the photo paths (nullopt when no photo was asked for) and whether the
    // page has a multi-picture element.
    virtual void chooseModelPage(const std::shared_ptr<RZPublishPageModel>& page, const std::optional<std::vector<std::string>>& andImagePaths,
        bool haveRichImage) {}
    // Version 1, after the screen was dismissed.
    virtual void choosePageVc(RZEditChooseModelController& vc, const std::shared_ptr<RZModelLayout>& WithLayout) {}
    // A picker of type 3 finished (this screen opens types 1 and 2 only).
    virtual void choosePageWithPicker(const std::shared_ptr<UIViewController>& picker, const Json& didFinishWithAssets,
        const std::vector<std::string>& andGuids, const std::vector<std::string>& andImagePaths) {}
    // The close button dismissed the screen.
    virtual void cancelBtnClick() {}
};

class RZEditChooseModelController : public UICollectionViewController, public RZSiftModelViewDelegate, public PicaAssetsPickerControllerDelegate {
public:
    static std::shared_ptr<RZEditChooseModelController> create();

    std::weak_ptr<ChooseModelDelegate> delegate;
    void setDelegate(const std::shared_ptr<ChooseModelDelegate>& d) { delegate = d; }
    int64_t worklistID = 0; // set by the opener; not read here
    int64_t themeID = 0;    // set by the opener; not read here
    int64_t version = 0;    // 2 builds a new page, 1 hands the layout back; others do nothing
    std::shared_ptr<RZPublishModel> publishModel; // set by the opener; not read here
    const std::optional<std::string>& titleStr() const { return m_titleStr; }
    void setTitleStr(const std::optional<std::string>& title);
    // Every cached layout on first read; the category filter replaces it.
    std::vector<std::shared_ptr<RZModelLayout>>& layouts();
    std::shared_ptr<RZSiftLayoutView> siftHeaderView();
    // The page built by the last tap in version 2 (kept while the picker is open or was cancelled).
    std::shared_ptr<RZPublishPageModel> page;

    // Declared with the screen; nothing sets or reads them.
    std::optional<std::string> signUpGuid;
    std::function<void()> insterPageBlock;
    int64_t chooseID = 0;
    std::shared_ptr<RZChooseModelNavBar> customNavBar;
    std::vector<std::string>& photoArray() { return m_photoArray; }

    // The grid's item size and section insets on this device.
    static CGSize itemSizeForDevice();
    static UIEdgeInsets sectionInsetForDevice();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void scrollViewDidScroll(UIScrollView&) override;
    bool prefersStatusBarHidden() override { return false; }

    long numberOfItemsInSection(UICollectionView&, long section) override;
    std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView&, const NSIndexPath&) override;
    void didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath&) override;
    void siftModelViewDidSelectedWith(RZSiftLayoutView& view, const std::string& title) override;

    // Opens the photo picker in a new navigation stack, this screen its delegate: `type` 1 exactly
    // `count` photos, 2 any number up to it.
    void createPicaAssetsPickerControllerWithCount(int64_t count, int64_t withType);
    // The picker's answers (the assets as their URL texts). The picker's `type` is read from it.
    // The delegate's quick-create answer keeps its name beside this overload.
    using PicaAssetsPickerControllerDelegate::PicaAssetsPickerController;
    void PicaAssetsPickerController(const std::shared_ptr<UIViewController>& picker, const Json& didFinishWithAssets,
        const std::vector<std::string>& andGuids, const std::vector<std::string>& andImagePaths);
    void PicaAssetsPickerControllerDidFinishWithAssets(const std::shared_ptr<class ::PicaAssetsPickerController>& picker,
        const std::vector<std::shared_ptr<ALAsset>>& didFinishWithAssets, const std::vector<std::string>& andGuids,
        const std::vector<std::string>& andImagePaths) override;
    void PicaAssetsPickerControllerDidCancel(const std::shared_ptr<class ::PicaAssetsPickerController>& picker) override;
    // The close button: dismisses (animated), then tells the delegate.
    void cancel();
    std::shared_ptr<UIButton> closeButton() const { return m_closeButton; }

protected:
    RZEditChooseModelController(std::shared_ptr<UICollectionViewLayout> layout);

private:
    // The bar lives in the grid (the screen's view) but stays 64 points below the screen's top,
    // over the cells, however the grid scrolls.
    void keepBarInPlace();
    std::optional<std::string> m_titleStr;
    std::optional<std::vector<std::shared_ptr<RZModelLayout>>> m_layouts;
    std::shared_ptr<RZSiftLayoutView> m_siftHeaderView;
    std::vector<std::string> m_photoArray;
    std::shared_ptr<UIButton> m_closeButton;
};
