#pragma once
// The editor's side of in-place picture editing. The editor owns one and forwards the canvas's
// picture callbacks to it: a long press (or, while editing, a pan) drags a picture onto another
// picture slot of the page and the two elements exchange their pictures; a tap opens editing mode
// (a selection border, a backdrop whose tap ends it, and a filter panel with ten presets and a
// change-photo button); pinches and turns lock the carousel while they run; a new photo resets the
// filter strip and re-renders the element.
#include <CoreGraphics/CGGeometry.h>
#include <Foundation/NSObject.h>
#include <UIKit/UICollectionView.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class RZCarousel;
class RZChangeImageView;
class RZEditBasicView;
class RZEditImageView;
class RZEditMainView;
class UIButton;
class UIGestureRecognizer;
class UIImage;
class UIImageView;
class UITapGestureRecognizer;
class UIView;
class UIViewController;
struct RZPublishMedias;

class RZPictureEditing : public NSObject, public UICollectionViewDataSource, public UICollectionViewDelegate {
public:
    struct Filter {
        std::string name, title;
        double version;
    };
    // `view` is the editor's view (the backdrop and the panel go there), `flowView` its carousel.
    static std::shared_ptr<RZPictureEditing> create(const std::shared_ptr<UIView>& view, const std::shared_ptr<RZCarousel>& flowView);

    // What the editor tells: its tool bar's height, whether the layout strip is hidden, and how
    // it presents a screen (the photo picker of change photo).
    double toolBarHeight = 49;
    std::function<bool()> layoutStripHidden;
    std::function<void(const std::shared_ptr<UIViewController>&)> present;
    // Told when `scroll` changes (editing mode opens or ends), however it was ended.
    std::function<void(bool scroll)> scrollChanged;
    // Hears the change-photo picker for the element's picture adjuster (kept while it is open).
    std::shared_ptr<NSObject> pickerAnswer;

    // --- state ---
    int64_t tempTag = -1;
    CGRect dragImageViewRect = CGRectZero;
    CGPoint startPoint {}, startCenter {};
    bool scroll = true;
    std::weak_ptr<RZEditImageView> selectedImageView;
    std::shared_ptr<UIImage> originalImage;
    std::optional<std::string> str;
    std::shared_ptr<UIView> backView;
    std::shared_ptr<UIImageView> changeNewImageView;
    std::vector<CGRect> viewRectArray;
    std::shared_ptr<UIView> borderView;
    std::shared_ptr<UIImageView> filterBackImageView;
    std::shared_ptr<UICollectionView> filterChooseView;
    std::shared_ptr<UIButton> btn, changeBtn;
    std::weak_ptr<RZEditImageView> filterBasicView;
    std::weak_ptr<RZChangeImageView> filterChangeImageView;
    std::weak_ptr<RZEditMainView> editMainView;
    std::shared_ptr<UIGestureRecognizer> mTap;
    std::shared_ptr<UITapGestureRecognizer> mainTapGes;
    std::vector<std::shared_ptr<RZPublishMedias>> photoArray;

    const std::vector<Filter>& filters() const { return m_filters; }
    void setFilters();
    // The frames of the page's pictures (category 2, in media order), as the editor's getData fills them.
    void getData(const std::shared_ptr<RZEditMainView>& canvas);
    bool isEditing() const { return backView != nullptr; }

    // --- callbacks the editor forwards ---
    void changeImageViewDelegateTap(const std::shared_ptr<UIView>& surface, const std::shared_ptr<RZEditBasicView>& withImageView,
        const std::shared_ptr<RZEditMainView>& withMainView, const std::shared_ptr<UIGestureRecognizer>& andTapGesture);
    void changeImageViewDelegateLongPress(const std::shared_ptr<UIView>& surface, const std::shared_ptr<RZEditBasicView>& withBasicView,
        const std::shared_ptr<RZEditMainView>& withMainView, const std::shared_ptr<UIGestureRecognizer>& andLongPressGesture);
    void changeImageViewDelegatePan(const std::shared_ptr<UIView>& surface, const std::shared_ptr<UIGestureRecognizer>& andTapGesture);
    void pinchAndLong(const std::shared_ptr<RZChangeImageView>& surface, const std::shared_ptr<RZEditImageView>& element,
        const std::shared_ptr<RZEditMainView>& canvas, const std::shared_ptr<UIGestureRecognizer>& gesture, int kind);
    void changeImageViewDelegatePinch(const std::shared_ptr<UIView>& surface, const std::shared_ptr<RZEditBasicView>& withBasicView,
        const std::shared_ptr<RZEditMainView>& withMainView, const std::shared_ptr<UIGestureRecognizer>& andPinchGesture);
    void changeImageViewDelegateRotation(const std::shared_ptr<UIView>& surface, const std::shared_ptr<RZEditBasicView>& withBasicView,
        const std::shared_ptr<RZEditMainView>& withMainView, const std::shared_ptr<UIGestureRecognizer>& andRotationGesture);
    void changImageEnd();
    void textTap() { cleanBtnClick(); }
    void cleanBtnClick();
    void tapGes() { cleanBtnClick(); }
    void btnClick();
    // The strip's choice: the media's filter becomes it, the picture and its file follow, the media
    // is committed.
    void chooseFilter(size_t index);
    // Preselects the strip item of the element's filter.
    void scrollModel();

    // The ten strip previews of a picture, in strip order.
    std::vector<std::shared_ptr<UIImage>> filterPreviews(const std::shared_ptr<UIImage>& picture) const;

    // --- strip ---
    long numberOfItemsInSection(UICollectionView&, long) override;
    std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath) override;
    std::shared_ptr<UICollectionReusableView> viewForSupplementaryElementOfKind(UICollectionView&, const std::string& kind, const NSIndexPath&) override;
    void didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath) override;
    // The small change-photo button shows only once the header's big one is scrolled away.
    void scrollViewDidScroll(UIScrollView& view) override;
    std::weak_ptr<UICollectionReusableView> filterHeaderView;

    // Where rule C puts the panel for a border, element and canvas frame (all in the canvas) on a
    // screen `screenHeight` high.
    static double panelTop(CGRect border, CGRect element, CGRect canvas, double panelHeight, double screenHeight, double toolBar, double carousel,
        bool stripHidden);

protected:
    RZPictureEditing() = default;

private:
    void rotationAndPinchWithGesture(const std::shared_ptr<UIGestureRecognizer>& g, const std::shared_ptr<RZEditImageView>& element,
        const std::shared_ptr<RZEditMainView>& canvas);
    void setCarouselScrolling(bool on);
    void buildPanel(const std::shared_ptr<RZEditImageView>& element, const std::shared_ptr<RZEditMainView>& canvas);
    void refreshPreviews();
    void showChangeBtnFor(double contentOffsetX);

    std::weak_ptr<UIView> m_view;
    std::weak_ptr<RZCarousel> m_flowView;
    std::vector<Filter> m_filters;
    std::vector<std::shared_ptr<UIImage>> m_previews;
    std::shared_ptr<UITapGestureRecognizer> m_backTap, m_carouselTap;
};
