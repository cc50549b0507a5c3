#pragma once
// The multi-picture editor: the ordered pictures of one multi-picture element in a grid, followed by
// one Add cell (`Type` 9, always last). Add opens the photo picker (up to a maximum, so the list
// never grows past 7 pictures), each picture's delete button removes it, a long press drags a
// picture over the others to reorder them. "完成" hands the new ordered list to the delegate,
// "取消" hands back nothing; the editor dismisses itself either way. Pictures added here are
// uploaded by their cells at once; "完成" waits under "图片上传中..." until this editor's running
// uploads have answered, and a picture whose upload failed goes back still waiting for its upload
// (with "上传出错,请检查网络"), to be tried again at the next opening.
#include <Edit/Controller/RZRichImageVcDelegate.h>
#include <Edit/View/OtherViews/RZRichImageCell.h>
#include <Main/Controller/PicaAssetsPickerControllerDelegate.h>
#include <UIKit/UICollectionViewController.h>
#include <UIKit/UIGestureRecognizer.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct RZPublishMedias;
class RZChooseModelNavBar;
class RZRichImageEditController;
class NSObject;
class UILabel;
class UILongPressGestureRecognizer;

class RZRichImageEditController : public UICollectionViewController,
                                  public RZRichImageCellDelegate,
                                  public UIGestureRecognizerDelegate,
                                  public PicaAssetsPickerControllerDelegate {
public:
    using MediaList = std::vector<std::shared_ptr<RZPublishMedias>>;
    static std::shared_ptr<RZRichImageEditController> create();

    // The most pictures an element holds.
    static constexpr int64_t kMostPictures = 7;

    std::weak_ptr<RZRichImageVcDelegate> delagate;
    std::shared_ptr<RZChooseModelNavBar> customNar;

    // Replaces the list with `medias` and the Add cell after it; none empties the grid.
    void setImageMedias(const std::shared_ptr<MediaList>& medias);
    const std::shared_ptr<MediaList>& ImageMedias() const { return m_ImageMedias; }
    // "YES" for each picture handed in or uploaded here, "NO" for the Add cell and new pictures.
    const std::vector<std::string>& upLoadFlags() const { return m_flags; }

    // Opens the photo picker for the Add cell at `insertCellAtIndax`.
    void richImageInsetManyPhotoWithCell(RZRichImageCell& cell, int64_t insertCellAtIndax);
    // Makes and presents the photo picker (up to `count` photos, picker mode `andType`); its answer
    // always comes to this editor.
    std::shared_ptr<UIViewController> createPicaAssetsPickerControllerWithCount(uint64_t count, uint64_t andType,
        const std::shared_ptr<NSObject>& andDelegate, int64_t andIndex);
    // The picker's answer: the Cached photo files in its delivery order go in before the Add cell.
    void PicaAssetsPickerControllerDidFinish(const std::shared_ptr<UIViewController>& picker, int64_t index, const std::vector<std::string>& andImagePaths);
    // The real picker's finish: its Cached photo files go in at the picker's index.
    void PicaAssetsPickerControllerDidFinishWithAssets(const std::shared_ptr<class ::PicaAssetsPickerController>& picker,
        const std::vector<std::shared_ptr<ALAsset>>& didFinishWithAssets, const std::vector<std::string>& andGuids,
        const std::vector<std::string>& andImagePaths) override;
    void longPressGestureRecognized(UILongPressGestureRecognizer& recognizer);
    void addNar();
    std::shared_ptr<UILabel> longLabel();
    // The bar's two ends.
    void cancel();
    void finish();
    // True while "完成" waits for uploads.
    bool isFinishing() const { return m_finishing; }

    // Where the record at `from` lands when it is dragged over `to` (the others keep their order).
    static void moveRecord(MediaList& list, size_t from, size_t to);

    // --- RZRichImageCellDelegate ---
    void richImageCellDeleteCellAtIndax(RZRichImageCell& cell, int64_t deleteCellAtIndax) override;
    void precentImagePickerWithRichImageCEll(RZRichImageCell&) override {}
    void precentImageCroperWithRichImageCEll(RZRichImageCell&, const std::shared_ptr<UIImage>&) override {}
    void richImageCellInsertCellAtIndax(RZRichImageCell& cell, int64_t insertCellAtIndax) override;
    void richImageCellUpLoadCompleted(RZRichImageCell& cell, bool upLoadCompleted) override;

    // --- grid ---
    long numberOfItemsInSection(UICollectionView&, long) override;
    std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView&, const NSIndexPath&) override;
    void didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath&) override;

    // The drag's long press works beside the grid's own recognisers.
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer& recognizer, UIGestureRecognizer& other) override;

    // The bar stays at the screen's top and the hint at its bottom while the grid scrolls.
    void keepBarsInPlace();
    void scrollViewDidScroll(UIScrollView&) override;
    void viewDidLayoutSubviews() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    ~RZRichImageEditController() override;

protected:
    explicit RZRichImageEditController(std::shared_ptr<UICollectionViewLayout> layout);

private:
    void handOver();
    std::shared_ptr<MediaList> m_ImageMedias;
    std::vector<std::string> m_flags;
    std::shared_ptr<UILabel> m_longLabel;
    std::shared_ptr<UIView> m_snapshot;
    std::optional<NSIndexPath> m_sourceIndexPath;
    bool m_finishing = false;
    std::weak_ptr<UILongPressGestureRecognizer> m_press;
};
