#pragma once
// A scrolling grid of items laid out by a layout object (usually a flow layout). Only the items and
// supplementary views on screen exist as views; they are made through the data source, which takes
// them from the reuse pool by identifier. Selection (single or multiple) asks and tells the delegate;
// insertions, deletions and moves keep the surviving cells and glide them to their new places.
#include <UIKit/UIScrollView.h>

#include <Foundation/NSIndexPath.h>
#include <UIKit/UICollectionViewCell.h>
#include <UIKit/UICollectionViewFlowLayout.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class UICollectionView;
class UIGestureRecognizer;
class ListUpdate;

enum UICollectionViewScrollPosition : unsigned {
    UICollectionViewScrollPositionNone = 0,
    UICollectionViewScrollPositionTop = 1 << 0,
    UICollectionViewScrollPositionCenteredVertically = 1 << 1,
    UICollectionViewScrollPositionBottom = 1 << 2,
    UICollectionViewScrollPositionLeft = 1 << 3,
    UICollectionViewScrollPositionCenteredHorizontally = 1 << 4,
    UICollectionViewScrollPositionRight = 1 << 5,
};

class UICollectionViewDataSource {
public:
    virtual ~UICollectionViewDataSource() = default;
    virtual long numberOfSectionsInCollectionView(UICollectionView&) { return 1; }
    virtual long numberOfItemsInSection(UICollectionView&, long section) = 0;
    virtual std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView&, const NSIndexPath&) = 0;
    virtual std::shared_ptr<UICollectionReusableView> viewForSupplementaryElementOfKind(UICollectionView&, const std::string& /*kind*/, const NSIndexPath&) { return nullptr; }
};

class UICollectionViewDelegate : public virtual UIScrollViewDelegate {
public:
    virtual bool shouldHighlightItemAtIndexPath(UICollectionView&, const NSIndexPath&) { return true; }
    virtual bool shouldSelectItemAtIndexPath(UICollectionView&, const NSIndexPath&) { return true; }
    virtual void didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath&) {}
    virtual bool shouldDeselectItemAtIndexPath(UICollectionView&, const NSIndexPath&) { return true; }
    virtual void didDeselectItemAtIndexPath(UICollectionView&, const NSIndexPath&) {}
    virtual void willDisplayCell(UICollectionView&, const std::shared_ptr<UICollectionViewCell>&, const NSIndexPath&) {}
    virtual void didEndDisplayingCell(UICollectionView&, const std::shared_ptr<UICollectionViewCell>&, const NSIndexPath&) {}
    // The edit menu of an item (a long press shows it): "copy:", "cut:", "paste:".
    virtual bool shouldShowMenuForItemAtIndexPath(UICollectionView&, const NSIndexPath&) { return false; }
    virtual bool canPerformAction(UICollectionView&, const std::string& /*action*/, const NSIndexPath&) { return false; }
    virtual void performAction(UICollectionView&, const std::string& /*action*/, const NSIndexPath&) {}
};

class UICollectionView : public UIScrollView {
public:
    static std::shared_ptr<UICollectionView> create(CGRect frame, const std::shared_ptr<UICollectionViewLayout>& layout);
    ~UICollectionView() override;

    std::shared_ptr<UICollectionViewLayout> collectionViewLayout() const { return m_layout; }
    void setCollectionViewLayout(const std::shared_ptr<UICollectionViewLayout>& layout, bool animated = false, std::function<void(bool)> completion = {});

    std::shared_ptr<UICollectionViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(const std::shared_ptr<UICollectionViewDataSource>& ds);
    std::shared_ptr<UICollectionViewDelegate> collectionDelegate() const { return m_collectionDelegate.lock(); }
    // Also the scroll view's delegate; a delegate that also implements the flow layout's protocol
    // sizes the items.
    void setDelegate(const std::shared_ptr<UICollectionViewDelegate>& d);
    std::shared_ptr<UICollectionViewDelegateFlowLayout> flowLayoutDelegate() const;

    std::shared_ptr<UIView> backgroundView() const { return m_backgroundView; }
    void setBackgroundView(const std::shared_ptr<UIView>& v);
    bool allowsSelection = true;
    bool allowsMultipleSelection = false;
    void setAllowsMultipleSelection(bool m) { allowsMultipleSelection = m; }

    // --- Registration and reuse ---
    template<class T>
    void registerClassForCellWithReuseIdentifier(const std::string& identifier)
    {
        registerCellFactory(identifier, [] { return std::static_pointer_cast<UICollectionViewCell>(T::create(CGRectZero)); });
    }
    template<class T>
    void registerClassForSupplementaryViewOfKind(const std::string& kind, const std::string& identifier)
    {
        registerSupplementaryFactory(kind, identifier, [] { return std::static_pointer_cast<UICollectionReusableView>(T::create(CGRectZero)); });
    }
    void registerCellFactory(const std::string& identifier, std::function<std::shared_ptr<UICollectionViewCell>()> factory);
    void registerSupplementaryFactory(const std::string& kind, const std::string& identifier, std::function<std::shared_ptr<UICollectionReusableView>()> factory);
    // A cell from the pool, else a new one of the registered class. An unregistered identifier gets a
    // plain cell (the platform stops the app there) and a warning in the log.
    std::shared_ptr<UICollectionViewCell> dequeueReusableCellWithReuseIdentifier(const std::string& identifier, const NSIndexPath& indexPath);
    std::shared_ptr<UICollectionReusableView> dequeueReusableSupplementaryViewOfKind(const std::string& kind, const std::string& identifier, const NSIndexPath& indexPath);
    // Cells made new (not taken from the pool) since creation.
    size_t cellsCreated() const { return m_cellsCreated; }

    // --- Data ---
    void reloadData();
    long numberOfSections();
    long numberOfItemsInSection(long section);
    void insertItemsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths);
    void deleteItemsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths);
    void moveItemAtIndexPath(const NSIndexPath& from, const NSIndexPath& to);
    void reloadItemsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths);
    void insertSections(const std::set<long>& sections);
    void deleteSections(const std::set<long>& sections);
    void reloadSections(const std::set<long>& sections);
    // Runs `updates` (which call the calls above) as one change; completion after the glide. As on
    // the platform, deletions name items as they were before the batch and insertions as they are
    // after it. Counts that do not add up are logged and the view reloads (completion: false).
    void performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion = {});

    // --- Queries ---
    std::optional<NSIndexPath> indexPathForItemAtPoint(CGPoint point);
    std::optional<NSIndexPath> indexPathForCell(const std::shared_ptr<UICollectionViewCell>& cell) const;
    std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(const NSIndexPath& indexPath);
    std::vector<std::shared_ptr<UICollectionViewCell>> visibleCells();
    std::vector<NSIndexPath> indexPathsForVisibleItems();
    std::shared_ptr<UICollectionReusableView> supplementaryViewForElementKind(const std::string& kind, const NSIndexPath& indexPath);
    UICollectionViewLayoutAttributes layoutAttributesForItemAtIndexPath(const NSIndexPath& indexPath);
    void scrollToItemAtIndexPath(const NSIndexPath& indexPath, unsigned scrollPosition, bool animated);

    // --- Selection ---
    std::vector<NSIndexPath> indexPathsForSelectedItems() const { return { m_selected.begin(), m_selected.end() }; }
    void selectItemAtIndexPath(const std::optional<NSIndexPath>& indexPath, bool animated, unsigned scrollPosition);
    void deselectItemAtIndexPath(const NSIndexPath& indexPath, bool animated);
    // A user's tap at `point` (content coordinates).
    void tapItemAtPoint(CGPoint point);

    // --- The edit menu ---
    // The actions the menu offers for the item ("copy:", "cut:", "paste:" that the delegate allows),
    // shown by a long press; empty when the delegate shows no menu.
    std::vector<std::string> menuActionsForItemAtIndexPath(const NSIndexPath& indexPath);
    // A long press on the item: shows the menu; returns whether one is showing.
    bool showMenuForItemAtIndexPath(const NSIndexPath& indexPath);
    // The user picks a menu entry.
    void performMenuAction(const std::string& action);
    std::optional<NSIndexPath> menuIndexPath() const { return m_menuIndexPath; }
    std::shared_ptr<UIView> menuView() const { return m_menuView; }
    void hideMenu();

    void layoutSubviews() override;

protected:
    UICollectionView(CGRect frame, std::shared_ptr<UICollectionViewLayout> layout);
    void setupCollection();
    void contentOffsetDidChange() override;

private:
    using SupplementaryKey = std::pair<std::string, NSIndexPath>;
    void refreshCounts();
    void updateVisible();
    // keepInTree: queued during a reload, the view stays a subview until removeReloadLeftovers.
    void recycleCell(const NSIndexPath& ip, bool keepInTree = false);
    void recycleSupplementary(const SupplementaryKey& key, bool keepInTree = false);
    // Whether `view` is a reload leftover still in the tree (it then is one no longer).
    bool takeFromReloadLeftovers(const UIView* view);
    void removeReloadLeftovers();
    void update(const std::function<void(ListUpdate&)>& change);
    void applyUpdate(const ListUpdate& changes, std::function<void(bool)> completion);
    void handleTap();
    void handleLongPress();

    std::shared_ptr<UICollectionViewLayout> m_layout;
    std::weak_ptr<UICollectionViewDataSource> m_dataSource;
    std::weak_ptr<UICollectionViewDelegate> m_collectionDelegate;
    std::shared_ptr<UIView> m_backgroundView;
    std::vector<long> m_counts;
    bool m_countsValid = false;
    std::map<NSIndexPath, std::shared_ptr<UICollectionViewCell>> m_cells;
    std::map<SupplementaryKey, std::shared_ptr<UICollectionReusableView>> m_supplementaries;
    std::map<std::string, std::vector<std::shared_ptr<UICollectionViewCell>>> m_cellPool;
    // The item each queued cell last showed (cells queued by recycleCell).
    std::map<const UICollectionViewCell*, NSIndexPath> m_cellRecycledFrom;
    std::map<std::string, std::vector<std::shared_ptr<UICollectionReusableView>>> m_supplementaryPool;
    std::map<const UICollectionReusableView*, SupplementaryKey> m_supplementaryRecycledFrom;
    // Views queued by a reload that are still subviews until the visible items have theirs.
    std::vector<std::shared_ptr<UIView>> m_reloadLeftovers;
    std::map<std::string, std::function<std::shared_ptr<UICollectionViewCell>()>> m_cellFactories;
    std::map<std::string, std::function<std::shared_ptr<UICollectionReusableView>()>> m_supplementaryFactories;
    std::set<NSIndexPath> m_selected;
    size_t m_cellsCreated = 0;
    bool m_updating = false;
    int m_batchDepth = 0;
    std::unique_ptr<ListUpdate> m_pending;
    std::shared_ptr<UIGestureRecognizer> m_tap;
    std::shared_ptr<UIGestureRecognizer> m_longPress;
    std::optional<NSIndexPath> m_menuIndexPath;
    std::shared_ptr<UIView> m_menuView;
};
