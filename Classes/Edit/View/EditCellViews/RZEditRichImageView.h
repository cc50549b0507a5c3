#pragma once
// The multi-picture element (category 8): a strip of picture elements, one per item of the media's
// MediaItems, that the user cannot swipe. The canvas's two arrow buttons step through it by the
// element's own arrow actions; each picture is framed like a picture element; the "addPage" button
// opens the multi-picture editor, whose answer replaces the items and is committed into the page.
#include <Edit/Controller/RZRichImageVcDelegate.h>
#include <Edit/View/EditCellViews/RZChangeImageView.h>
#include <Edit/View/EditCellViews/RZEditBasicView.h>
#include <UIKit/UICollectionView.h>

#include <functional>
#include <memory>
#include <vector>

class RZEditImageView;
class UIButton;
class UIViewController;

class RZEditRichImageView : public RZEditBasicView,
                            public RZChangeImageViewDelegate,
                            public RZRichImageVcDelegate,
                            public UICollectionViewDataSource,
                            public UICollectionViewDelegate {
public:
    static std::shared_ptr<RZEditRichImageView> initWithFrame(CGRect frame = CGRectZero);

    std::vector<std::shared_ptr<RZEditImageView>> richImageArray;
    std::weak_ptr<UICollectionView> richCollectionView;
    long collectionIndex = 0;
    std::shared_ptr<UIButton> photoChangeBtn;
    std::weak_ptr<UIButton> leftBtn, rightBtn;
    std::function<void(const std::shared_ptr<UIButton>&)> richViewLeftBlock, richViewRightBlock;

    void setModelMedia(const std::shared_ptr<RZModelMedia>& slot) override;
    void layoutSubviews() override;
    void change() override;
    void createRichImageArray();
    void setDataWithImageView(const std::shared_ptr<RZEditImageView>& picture);
    void stupSubViews();
    void photoChangeBtnClick() { change(); }
    // The multi-picture editor's answer: the pictures in their new order.
    void richImageVC(const std::shared_ptr<UIViewController>& vc, const std::vector<std::shared_ptr<RZPublishMedias>>& returnRichImageMedias) override;
    // Writes the framed file of the adjuster's picture element when the gesture is over.
    void getImagePathWith(const UIGestureRecognizer& gesture, const std::shared_ptr<RZChangeImageView>& withChangeView);

    // --- strip ---
    long numberOfItemsInSection(UICollectionView&, long) override;
    std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath) override;
    void didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath&) override {}
    void scrollViewDidEndScrollingAnimation(UIScrollView&) override;

    // --- RZChangeImageViewDelegate (pans are not relayed) ---
    void changeImageViewDelegateLong(const Surface& surface, const Gesture& g) override;
    void changeImageViewDelegatePinch(const Surface& surface, const Gesture& g) override;
    void changeImageViewDelegateRotation(const Surface& surface, const Gesture& g) override;
    void changeImageViewDelegateTap(const Surface& surface, const Gesture& g) override;
    void changImageEnd() override;

protected:
    explicit RZEditRichImageView(CGRect frame) : RZEditBasicView(frame) {}

private:
    std::shared_ptr<RZEditImageView> pictureOf(const Surface& surface) const;
    void updateArrows();
    CGPoint m_startPoint {}, m_startCenter {};
};
