#pragma once
// The page sorter: every page of the work as a numbered thumbnail in a four-column grid over a
// blurred copy of the editor, reordered by a long press and a drag. The sorter never changes the
// work: it reorders its own page IDs and the editor's thumbnail list and reports each step to its
// delegate (the editor moves the page in the work, the carousel and the store). A tap on a thumbnail
// jumps the editor there and closes the sorter; the close button hands the closing block to the
// editor, which syncs every page first and runs the block only when that succeeded (the sorter stays
// open otherwise). The block sends the new page order when the work has more than one page and the
// order changed here or was still owed to the service.
#include <Foundation/NSIndexPath.h>
#include <UIKit/UICollectionView.h>
#include <UIKit/UICollectionViewCell.h>
#include <UIKit/UIViewController.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIButton;
class UIImage;
class UIImageView;
class UILabel;
class UIGestureRecognizer;
struct RZPublishModel;

class RZChangePagesCell;

class RZChangePagesCellDelegate {
public:
    virtual ~RZChangePagesCellDelegate() = default;
    virtual void changeCellDeleteCellAtIndex(RZChangePagesCell&, int64_t) {}
};

// One thumbnail of the grid: the page's snapshot view and its number under it.
class RZChangePagesCell : public UICollectionViewCell {
public:
    static constexpr const char* identifier = "changePageCellIdentifier";
    static std::shared_ptr<RZChangePagesCell> create(CGRect frame = CGRectZero);
    ~RZChangePagesCell() override;

    std::shared_ptr<UIImage> image() const { return m_image.lock(); }
    void setImage(const std::shared_ptr<UIImage>& image);
    std::shared_ptr<UIImageView> imageView; // never created
    std::shared_ptr<UIButton> deleteBtn;    // never created
    int64_t index() const { return m_index; }
    void setIndex(int64_t index);
    std::weak_ptr<RZChangePagesCellDelegate> delegate;
    std::shared_ptr<UILabel> numberLabel;
    std::shared_ptr<UIView> view() const { return m_view.lock(); }
    void setView(const std::shared_ptr<UIView>& view);

    // "01" … "09", then "10", "11", …
    static std::string numberText(int64_t index);
    // The delete road no control reaches (kept for the delegate protocol).
    void deleteCell();

    void layoutSubviews() override;

protected:
    explicit RZChangePagesCell(CGRect frame);
    void stupSubViews();

private:
    std::weak_ptr<UIImage> m_image;
    std::weak_ptr<UIView> m_view;
    std::weak_ptr<UIView> m_content;
    int64_t m_index = 0;
};

class RZChangePageDelegate {
public:
    virtual ~RZChangePageDelegate() = default;
    virtual void deleteCellAtIndex(int64_t) {}
    virtual void selectCellAtIndex(int64_t) {}
    virtual void willChangeCellFromeIndex(const NSIndexPath&, const NSIndexPath&) {}
    virtual void didChangeCellFromeIndex(const NSIndexPath&, const NSIndexPath&) {}
    virtual void removeToIndex(const NSIndexPath&) {}
    // Returns false when the delegate does not take the closing block (the close button then does
    // nothing).
    virtual bool changPageWithChangePageWith(std::function<void()>) { return false; }
};

class RZChangePageController : public UIViewController,
                               public UICollectionViewDataSource,
                               public UICollectionViewDelegate,
                               public RZChangePagesCellDelegate {
public:
    static std::shared_ptr<RZChangePageController> create();
    ~RZChangePageController() override;

    // The editor's thumbnail list, one snapshot view per page in page order: reordered here and
    // emptied when the sorter goes (the editor keeps the list; the sorter does not).
    using PageViews = std::vector<std::shared_ptr<UIView>>;
    std::weak_ptr<PageViews> pages;
    std::weak_ptr<RZChangePageDelegate> delegate;
    std::shared_ptr<RZPublishModel> publishModel;
    const std::vector<int64_t>& pageIDs() const { return m_pageIDs; }
    // Stores the IDs and takes their order hash as the opening one.
    void setPageIDs(std::vector<int64_t> ids);
    std::shared_ptr<UICollectionView> collectionView;
    std::shared_ptr<UIButton> cancelBtn;
    std::shared_ptr<UIView> lineView;
    std::shared_ptr<UIView> rightLineView;
    std::shared_ptr<UILabel> tipLabel;
    std::string pageIdHash;

    // MD5 of the IDs' decimal texts joined with ",".
    static std::string getPageIDHashWith(const std::vector<int64_t>& ids);
    // Thumbnail width u = (W − 60) / 4 and the snapshot height under it.
    static double thumbWidth();
    static double thumbHeight();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool prefersStatusBarHidden() override { return true; }

    long numberOfItemsInSection(UICollectionView&, long section) override;
    std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath) override;
    void didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath) override;
    void changeCellDeleteCellAtIndex(RZChangePagesCell& cell, int64_t index) override;

    void cancel();
    void ensureWithBlock(std::function<void()> block);
    // The closing block the editor runs after its sync.
    void closeAfterSync();
    void longPressGestureRecognized(UIGestureRecognizer& recognizer);

    // The drag's lifted snapshot, while a drag runs.
    std::shared_ptr<UIView> snapshot() const { return m_snapshot; }

protected:
    RZChangePageController() = default;

private:
    std::vector<int64_t> m_pageIDs;
    bool m_orderOwedAtOpening = false;
    std::shared_ptr<UIView> m_snapshot;
    std::optional<NSIndexPath> m_source;
};
