#pragma once
// A vertically scrolling list of sections of rows. Rows are views handed out by the data source and
// reused by identifier: only the rows on screen exist as cells, the others wait in the reuse pool.
#include <UIKit/UIScrollView.h>
#include <UIKit/UITableViewCell.h>

#include <Foundation/NSIndexPath.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

class UITableView;
class UITableViewHeaderFooterView;

enum UITableViewStyle { UITableViewStylePlain, UITableViewStyleGrouped };

enum UITableViewScrollPosition {
    UITableViewScrollPositionNone,
    UITableViewScrollPositionTop,
    UITableViewScrollPositionMiddle,
    UITableViewScrollPositionBottom,
};

enum UITableViewRowAnimation {
    UITableViewRowAnimationFade,
    UITableViewRowAnimationRight,
    UITableViewRowAnimationLeft,
    UITableViewRowAnimationTop,
    UITableViewRowAnimationBottom,
    UITableViewRowAnimationNone,
    UITableViewRowAnimationMiddle,
    UITableViewRowAnimationAutomatic = 100,
};

inline constexpr CGFloat UITableViewAutomaticDimension = -1;

class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;
    virtual long numberOfSectionsInTableView(UITableView&) { return 1; }
    virtual long numberOfRowsInSection(UITableView&, long section) = 0;
    virtual std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView&, const NSIndexPath&) = 0;
    virtual std::optional<std::string> titleForHeaderInSection(UITableView&, long) { return std::nullopt; }
    virtual std::optional<std::string> titleForFooterInSection(UITableView&, long) { return std::nullopt; }
    // Return true to offer swipe to delete on the row; the deletion arrives in commitEditingStyle.
    virtual bool canEditRowAtIndexPath(UITableView&, const NSIndexPath&) { return false; }
    virtual void commitEditingStyle(UITableView&, UITableViewCellEditingStyle, const NSIndexPath&) {}
};

class UITableViewDelegate : public virtual UIScrollViewDelegate {
public:
    // UITableViewAutomaticDimension (or any negative value) keeps the table's own height.
    virtual CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return UITableViewAutomaticDimension; }
    virtual CGFloat heightForHeaderInSection(UITableView&, long) { return UITableViewAutomaticDimension; }
    virtual CGFloat heightForFooterInSection(UITableView&, long) { return UITableViewAutomaticDimension; }
    virtual std::shared_ptr<UIView> viewForHeaderInSection(UITableView&, long) { return nullptr; }
    virtual std::shared_ptr<UIView> viewForFooterInSection(UITableView&, long) { return nullptr; }
    virtual void willDisplayCell(UITableView&, const std::shared_ptr<UITableViewCell>&, const NSIndexPath&) {}
    virtual void didEndDisplayingCell(UITableView&, const std::shared_ptr<UITableViewCell>&, const NSIndexPath&) {}
    virtual bool shouldHighlightRowAtIndexPath(UITableView&, const NSIndexPath&) { return true; }
    // Returns the row to select instead, or nullopt to select none.
    virtual std::optional<NSIndexPath> willSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) { return indexPath; }
    virtual void didSelectRowAtIndexPath(UITableView&, const NSIndexPath&) {}
    virtual void didDeselectRowAtIndexPath(UITableView&, const NSIndexPath&) {}
    virtual UITableViewCellEditingStyle editingStyleForRowAtIndexPath(UITableView&, const NSIndexPath&) { return UITableViewCellEditingStyleDelete; }
    virtual std::optional<std::string> titleForDeleteConfirmationButtonForRowAtIndexPath(UITableView&, const NSIndexPath&) { return std::nullopt; }
};

class UITableView : public UIScrollView {
public:
    static std::shared_ptr<UITableView> create(CGRect frame, UITableViewStyle style = UITableViewStylePlain);
    ~UITableView() override;

    UITableViewStyle style() const { return m_style; }

    std::shared_ptr<UITableViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(const std::shared_ptr<UITableViewDataSource>& dataSource);
    std::shared_ptr<UITableViewDelegate> tableDelegate() const { return m_tableDelegate.lock(); }
    // The delegate is also the scroll view's delegate.
    void setDelegate(const std::shared_ptr<UITableViewDelegate>& delegate);

    CGFloat rowHeight = 44;
    CGFloat sectionHeaderHeight = UITableViewAutomaticDimension;
    CGFloat sectionFooterHeight = UITableViewAutomaticDimension;
    void setRowHeight(CGFloat h) { rowHeight = h; reloadData(); }
    // The hairlines between rows (1 pixel, at the bottom of each row, inset on the left). A cell's
    // own separatorInset wins over the table's. Grouped tables leave the last row of a section
    // without one and draw full-width lines above and below each section instead; plain tables
    // go on drawing lines a rowHeight apart below the last row, down to the bottom of the visible
    // area, unless there is a tableFooterView. Setting the fields directly shows at the next layout.
    UITableViewCellSeparatorStyle separatorStyle = UITableViewCellSeparatorStyleSingleLine;
    void setSeparatorStyle(UITableViewCellSeparatorStyle s);
    std::shared_ptr<UIColor> separatorColor; // a light grey (200, 199, 204)
    void setSeparatorColor(const std::shared_ptr<UIColor>& color);
    UIEdgeInsets separatorInset { 0, 15, 0, 0 };
    void setSeparatorInset(UIEdgeInsets inset);
    bool allowsSelection = true;
    bool allowsMultipleSelection = false;
    std::optional<std::string> deleteConfirmationTitle; // the platform's "删除" when unset

    std::shared_ptr<UIView> backgroundView() const { return m_backgroundView; }
    void setBackgroundView(const std::shared_ptr<UIView>& view);
    std::shared_ptr<UIView> tableHeaderView() const { return m_tableHeaderView; }
    void setTableHeaderView(const std::shared_ptr<UIView>& view);
    std::shared_ptr<UIView> tableFooterView() const { return m_tableFooterView; }
    void setTableFooterView(const std::shared_ptr<UIView>& view);

    // --- Data ---
    void reloadData();
    long numberOfSections();
    long numberOfRowsInSection(long section);

    // --- Reuse ---
    // A cell waiting for reuse under `identifier` (prepared for reuse), or nullptr.
    std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    // With a registered factory, never nullptr.
    std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier, const NSIndexPath& indexPath);
    void registerCellFactory(const std::string& identifier, std::function<std::shared_ptr<UITableViewCell>(const std::string&)> factory);
    std::shared_ptr<UITableViewHeaderFooterView> dequeueReusableHeaderFooterViewWithIdentifier(const std::string& identifier);
    void registerHeaderFooterFactory(const std::string& identifier, std::function<std::shared_ptr<UITableViewHeaderFooterView>(const std::string&)> factory);
    // How many cells the data source has made (not taken from the reuse pool) since creation.
    size_t cellsCreated() const { return m_cellsCreated; }

    // --- Queries ---
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(const NSIndexPath& indexPath);
    std::optional<NSIndexPath> indexPathForCell(const std::shared_ptr<UITableViewCell>& cell) const;
    std::optional<NSIndexPath> indexPathForRowAtPoint(CGPoint point);
    std::vector<NSIndexPath> indexPathsForVisibleRows();
    std::vector<std::shared_ptr<UITableViewCell>> visibleCells();
    CGRect rectForRowAtIndexPath(const NSIndexPath& indexPath);
    CGRect rectForSection(long section);
    CGRect rectForHeaderInSection(long section);
    CGRect rectForFooterInSection(long section);
    std::shared_ptr<UIView> headerViewForSection(long section);
    std::shared_ptr<UIView> footerViewForSection(long section);

    // --- Selection ---
    std::optional<NSIndexPath> indexPathForSelectedRow() const;
    std::vector<NSIndexPath> indexPathsForSelectedRows() const;
    void selectRowAtIndexPath(const std::optional<NSIndexPath>& indexPath, bool animated, UITableViewScrollPosition scrollPosition);
    void deselectRowAtIndexPath(const NSIndexPath& indexPath, bool animated);
    void scrollToRowAtIndexPath(const NSIndexPath& indexPath, UITableViewScrollPosition position, bool animated);

    // --- Updates (the data source has already changed) ---
    // Between beginUpdates and endUpdates the changes gather and are applied together at the end:
    // deletions and reloads name rows as they were before, insertions as they are after. With an
    // animation other than None the rows on screen glide to their new places over 0.3 s, new rows
    // come in and deleted ones go out (fading, or sliding in the animation's direction); their
    // cells go back to the reuse pool when the animation ends. Counts that do not add up are
    // logged and the table reloads instead.
    void beginUpdates();
    void endUpdates();
    void insertRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths, UITableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths, UITableViewRowAnimation animation);
    void reloadRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths, UITableViewRowAnimation animation);
    void insertSections(const std::set<long>& sections, UITableViewRowAnimation animation);
    void deleteSections(const std::set<long>& sections, UITableViewRowAnimation animation);
    void reloadSections(const std::set<long>& sections, UITableViewRowAnimation animation);

    // --- Editing ---
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing, bool animated);
    // The swipe: shows the delete button of the row when the data source lets it be edited.
    bool beginSwipeToDelete(const NSIndexPath& indexPath);
    void hideDeleteConfirmation();
    std::optional<NSIndexPath> rowShowingDeleteConfirmation() const { return m_swipedRow; }
    // The user taps the showing delete button.
    void confirmDelete();

    // A tap at `point` (in the table's coordinates) as a user's touch selects: highlight, select,
    // delegate.
    void tapRowAtPoint(CGPoint point);

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

protected:
    UITableView(CGRect frame, UITableViewStyle style);
    void setupTable();
    void contentOffsetDidChange() override;

private:
    struct SectionGeometry {
        CGFloat top = 0;
        CGFloat headerHeight = 0;
        std::vector<CGFloat> rowTops;
        std::vector<CGFloat> rowHeights;
        CGFloat footerHeight = 0;
        CGFloat bottom = 0;
        std::optional<std::string> headerTitle;
        std::optional<std::string> footerTitle;
    };
    void rebuildGeometry();
    void ensureGeometry();
    void updateVisibleCells();
    void recycle(const NSIndexPath& indexPath);
    std::shared_ptr<UITableViewCell> makeCell(const NSIndexPath& indexPath);
    void layoutSupplementaries(const CGRect& visible);
    void applySeparators(const NSIndexPath& indexPath, UITableViewCell& cell);
    void refreshSeparators();
    // The plain style's lines under the last row; `coverFrom` is the highest top they may be seen
    // from while they glide to the content's end.
    void layoutEmptyRowLines(CGFloat coverFrom);
    std::shared_ptr<UIView> makeSupplementary(long section, bool header);
    void handleTap();
    void handleSwipe();
    std::set<NSIndexPath> rowsInRect(const CGRect& rect) const;
    std::vector<long> rowCounts() const;
    // The changes since the outermost beginUpdates, applied (checked and animated) by its endUpdates.
    struct PendingUpdate;
    void applyUpdate(PendingUpdate& update);

    UITableViewStyle m_style;
    std::weak_ptr<UITableViewDataSource> m_dataSource;
    std::weak_ptr<UITableViewDelegate> m_tableDelegate;
    std::shared_ptr<UIView> m_backgroundView;
    std::shared_ptr<UIView> m_tableHeaderView;
    std::shared_ptr<UIView> m_tableFooterView;

    bool m_geometryValid = false;
    std::vector<SectionGeometry> m_sections;
    CGFloat m_sectionsEnd = 0; // below the last section, above the table footer
    std::map<NSIndexPath, std::shared_ptr<UITableViewCell>> m_visible;
    std::map<std::string, std::vector<std::shared_ptr<UITableViewCell>>> m_reusePool;
    std::map<std::string, std::function<std::shared_ptr<UITableViewCell>(const std::string&)>> m_cellFactories;
    std::map<long, std::shared_ptr<UIView>> m_headers;
    std::map<long, std::shared_ptr<UIView>> m_footers;
    std::map<std::string, std::vector<std::shared_ptr<UITableViewHeaderFooterView>>> m_headerPool;
    std::map<std::string, std::function<std::shared_ptr<UITableViewHeaderFooterView>(const std::string&)>> m_headerFactories;
    size_t m_cellsCreated = 0;
    std::set<NSIndexPath> m_selected;
    bool m_editing = false;
    std::optional<NSIndexPath> m_swipedRow;
    int m_updateDepth = 0;
    std::unique_ptr<PendingUpdate> m_pending;
    bool m_inLayout = false;
    bool m_applyingUpdate = false;
    std::shared_ptr<UIGestureRecognizer> m_tap;
    std::shared_ptr<UIGestureRecognizer> m_swipe;
    // A plain layer above the rows holding the empty rows' lines (never among the subviews).
    std::shared_ptr<CALayer> m_emptyRowLines;
};
