/*
 * Shows a data source's items and supplementary views in a scroll view, making views only for what
 * is visible. The layout says which elements meet the bounds; updateVisible compares that with the
 * views on screen, returns the extra ones to pools and asks the data source for the missing ones,
 * which it can dequeue from those pools. Scrolling, layout passes, reloads and batch updates all
 * go through updateVisible. Item counts are cached, so a data change must be followed by
 * reloadData or an update call, which read them again. Selection and the menu are kept by index
 * path, not by cell.
 */
#include <UIKit/UICollectionView.h>

#include <Foundation/Clock.h>
#include <Foundation/Log.h>
#include <Foundation/RunLoop.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIListUpdate.h>
#include <UIKit/UILongPressGestureRecognizer.h>

#include <algorithm>

namespace {

// Shared by layout changes and updates, and by the timer of a nested batch, whose completion
// should come about when the outer animation ends.
constexpr double kUpdateDuration = 0.3;

// Any action other than copy and cut gets the paste title, so a new entry in
// menuActionsForItemAtIndexPath needs its own branch here.
const char* menuTitle(const std::string& action)
{
    if (action == "copy:")
        return "拷贝";
    if (action == "cut:")
        return "剪切";
    return "粘贴";
}

} // namespace

// Setup is separate from construction because setupCollection hands out shared and weak pointers
// to the view, and these exist only once the object is owned. A null layout becomes a flow layout.
std::shared_ptr<UICollectionView> UICollectionView::create(CGRect frame, const std::shared_ptr<UICollectionViewLayout>& layout)
{
    auto view = makeObject<UICollectionView>(frame, layout ? layout : std::static_pointer_cast<UICollectionViewLayout>(UICollectionViewFlowLayout::create()));
    view->setup();
    view->setupCollection();
    return view;
}

UICollectionView::UICollectionView(CGRect frame, std::shared_ptr<UICollectionViewLayout> layout)
    : UIScrollView(frame)
    , m_layout(std::move(layout))
{
    setBackgroundColor(UIColor::blackColor());
}

UICollectionView::~UICollectionView() = default;

void UICollectionView::setupCollection()
{
    m_layout->setCollectionView(self<UICollectionView>());
    m_tap = addContentTapRecognizer([](UIScrollView& view) { static_cast<UICollectionView&>(view).handleTap(); });
    std::weak_ptr<UICollectionView> weak = weakSelf<UICollectionView>();
    auto press = UILongPressGestureRecognizer::create();
    press->addTarget([weak](UIGestureRecognizer& g) {
        // A long press reports several states; acting on the first alone shows the menu once per
        // press.
        if (g.state() != UIGestureRecognizerStateBegan)
            return;
        if (auto strong = weak.lock())
            strong->handleLongPress();
    });
    addGestureRecognizer(press);
    m_longPress = press;
}

// Animates by letting updateVisible place everything in the new layout first, then setting the
// surviving cells back to their old frames and gliding them to the new ones. A null layout changes
// nothing.
void UICollectionView::setCollectionViewLayout(const std::shared_ptr<UICollectionViewLayout>& layout, bool animated, std::function<void(bool)> completion)
{
    if (!layout)
        return;
    // Keyed by view and not by index path, because updateVisible may recycle a cell and bring it
    // back for another item.
    std::map<const UIView*, CGRect> before;
    for (auto& [ip, c] : m_cells)
        before[c.get()] = c->frame();
    m_layout->setCollectionView(nullptr);
    m_layout = layout;
    m_layout->setCollectionView(self<UICollectionView>());
    m_layout->prepareIfNeeded();
    setContentSize(m_layout->collectionViewContentSize());
    updateVisible();
    if (!animated) {
        // Without animation the completion runs before this method returns.
        if (completion)
            completion(true);
        return;
    }
    std::vector<std::pair<std::shared_ptr<UICollectionViewCell>, CGRect>> moves;
    for (auto& [ip, c] : m_cells)
        if (auto it = before.find(c.get()); it != before.end()) {
            moves.emplace_back(c, c->frame());
            c->setFrame(it->second);
        }
    UIView::animateWithDuration(kUpdateDuration, [moves] {
        for (auto& [c, f] : moves)
            c->setFrame(f);
    }, completion);
}

void UICollectionView::setDataSource(const std::shared_ptr<UICollectionViewDataSource>& ds)
{
    // The counts are only marked stale here; the next layout pass or count query reads them.
    m_dataSource = ds;
    m_countsValid = false;
    m_layout->invalidateLayout();
    setNeedsLayout();
}

void UICollectionView::setDelegate(const std::shared_ptr<UICollectionViewDelegate>& d)
{
    // Kept twice: the base class uses it for scrolling, this class for the collection calls. The
    // layout is invalidated because a flow layout delegate can decide sizes and spacing.
    m_collectionDelegate = d;
    UIScrollView::setDelegate(d);
    m_layout->invalidateLayout();
}

std::shared_ptr<UICollectionViewDelegateFlowLayout> UICollectionView::flowLayoutDelegate() const
{
    // Null when the delegate is gone or does not implement the flow layout interface.
    return std::dynamic_pointer_cast<UICollectionViewDelegateFlowLayout>(m_collectionDelegate.lock());
}

void UICollectionView::setBackgroundView(const std::shared_ptr<UIView>& v)
{
    if (m_backgroundView)
        m_backgroundView->removeFromSuperview();
    m_backgroundView = v;
    // The background takes index 0, which is why cells go in at index 1 while there is one.
    if (v)
        insertSubviewAtIndex(v, 0);
    setNeedsLayout();
}

void UICollectionView::registerCellFactory(const std::string& identifier, std::function<std::shared_ptr<UICollectionViewCell>()> factory)
{
    m_cellFactories[identifier] = std::move(factory);
}

void UICollectionView::registerSupplementaryFactory(const std::string& kind, const std::string& identifier, std::function<std::shared_ptr<UICollectionReusableView>()> factory)
{
    // The line break keeps kind and identifier apart, so a header and a footer with the same
    // identifier have separate factories and pools. dequeueReusableSupplementaryViewOfKind must
    // build the same key.
    m_supplementaryFactories[kind + "\n" + identifier] = std::move(factory);
}

std::shared_ptr<UICollectionViewCell> UICollectionView::dequeueReusableCellWithReuseIdentifier(const std::string& identifier, const NSIndexPath& indexPath)
{
    auto& pool = m_cellPool[identifier];
    if (!pool.empty()) {
        // After a reload each item gets back the cell that showed it, so a cell configured with the
        // same entry again keeps its drawn texts and pictures; otherwise the last one queued.
        auto pick = std::prev(pool.end());
        for (auto it = pool.begin(); it != pool.end(); ++it)
            if (auto from = m_cellRecycledFrom.find(it->get()); from != m_cellRecycledFrom.end() && from->second == indexPath) {
                pick = it;
                break;
            }
        auto c = *pick;
        pool.erase(pick);
        // The note of where the cell came from is valid only while it waits in the pool;
        // recycleCell writes a new one next time.
        m_cellRecycledFrom.erase(c.get());
        resetReusedView(*c);
        c->prepareForReuse();
        return c;
    }
    std::shared_ptr<UICollectionViewCell> cell;
    if (auto f = m_cellFactories.find(identifier); f != m_cellFactories.end())
        cell = f->second();
    // Reached when no factory is registered or when the factory returned null. The caller gets a
    // plain cell instead of null.
    if (!cell) {
        Log::warning("UICollectionView: no cell class registered for \"" + identifier + "\"");
        cell = UICollectionViewCell::create(CGRectZero);
    }
    // recycleCell pools a cell under this identifier; a cell without one is not reused.
    cell->setReuseIdentifier(identifier);
    ++m_cellsCreated;
    return cell;
}

std::shared_ptr<UICollectionReusableView> UICollectionView::dequeueReusableSupplementaryViewOfKind(const std::string& kind, const std::string& identifier, const NSIndexPath& indexPath)
{
    std::string key = kind + "\n" + identifier;
    auto& pool = m_supplementaryPool[key];
    if (!pool.empty()) {
        // As with cells: after a reload the view that showed this element comes back to it.
        auto pick = std::prev(pool.end());
        for (auto it = pool.begin(); it != pool.end(); ++it)
            if (auto from = m_supplementaryRecycledFrom.find(it->get()); from != m_supplementaryRecycledFrom.end() && from->second == SupplementaryKey { kind, indexPath }) {
                pick = it;
                break;
            }
        auto v = *pick;
        pool.erase(pick);
        m_supplementaryRecycledFrom.erase(v.get());
        v->prepareForReuse();
        return v;
    }
    std::shared_ptr<UICollectionReusableView> view;
    if (auto f = m_supplementaryFactories.find(key); f != m_supplementaryFactories.end())
        view = f->second();
    if (!view) {
        Log::warning("UICollectionView: no supplementary view class registered for \"" + identifier + "\"");
        view = UICollectionReusableView::create(CGRectZero);
    }
    // The full key and not the bare identifier, because recycleSupplementary uses it to find the
    // pool.
    view->setReuseIdentifier(key);
    return view;
}

void UICollectionView::refreshCounts()
{
    // Set before the data source is called, so a count query made from inside its callbacks does
    // not start this again.
    m_countsValid = true;
    m_counts.clear();
    auto ds = dataSource();
    if (!ds)
        return;
    // Negative answers count as 0, here and for the items; without a data source there are no
    // sections at all.
    long sections = std::max(0L, ds->numberOfSectionsInCollectionView(*this));
    for (long s = 0; s < sections; ++s)
        m_counts.push_back(std::max(0L, ds->numberOfItemsInSection(*this, s)));
}

long UICollectionView::numberOfSections()
{
    if (!m_countsValid)
        refreshCounts();
    return long(m_counts.size());
}

long UICollectionView::numberOfItemsInSection(long section)
{
    if (!m_countsValid)
        refreshCounts();
    // A section out of range has 0 items, so callers need not check the number first.
    return section >= 0 && section < long(m_counts.size()) ? m_counts[section] : 0;
}

// ip must not refer to the key inside m_cells: the entry is erased first and ip is still used
// afterwards, so callers loop over copies. With keepInTree the cell goes to the pool but stays a
// subview, listed in m_reloadLeftovers, until it is handed back or the reload ends.
void UICollectionView::recycleCell(const NSIndexPath& ip, bool keepInTree)
{
    auto it = m_cells.find(ip);
    if (it == m_cells.end())
        return;
    // Holds the cell once its map entry is gone, for the delegate call and the pool.
    auto cell = it->second;
    m_cells.erase(it);
    if (keepInTree)
        m_reloadLeftovers.push_back(cell);
    else
        cell->removeFromSuperview();
    if (auto d = collectionDelegate())
        d->didEndDisplayingCell(*this, cell, ip);
    if (cell->reuseIdentifier()) {
        m_cellPool[*cell->reuseIdentifier()].push_back(cell);
        m_cellRecycledFrom[cell.get()] = ip;
    }
}

// Works like recycleCell, with the same rule for key, but the delegate is not told.
void UICollectionView::recycleSupplementary(const SupplementaryKey& key, bool keepInTree)
{
    auto it = m_supplementaries.find(key);
    if (it == m_supplementaries.end())
        return;
    auto view = it->second;
    m_supplementaries.erase(it);
    if (keepInTree)
        m_reloadLeftovers.push_back(view);
    else
        view->removeFromSuperview();
    if (view->reuseIdentifier()) {
        m_supplementaryPool[*view->reuseIdentifier()].push_back(view);
        m_supplementaryRecycledFrom[view.get()] = key;
    }
}

void UICollectionView::reloadData()
{
    hideMenu();
    // The views on screen go back to the pool but stay in the view tree while the data source is
    // asked again: one handed back for the item it showed stays where it is (no removal and
    // re-insertion of its layers, no new layout when nothing about it changed); the others leave
    // the tree once every visible item has its view.
    auto cells = m_cells;
    for (auto& [ip, c] : cells)
        recycleCell(ip, true);
    auto sups = m_supplementaries;
    for (auto& [key, v] : sups)
        recycleSupplementary(key, true);
    m_countsValid = false;
    refreshCounts();
    // Selections past the new counts are dropped: with 3 items in section 0, a selected item 3
    // goes. The section is tested first, because it then indexes m_counts.
    std::erase_if(m_selected, [&](const NSIndexPath& ip) { return ip.section >= long(m_counts.size()) || ip.item() >= m_counts[ip.section]; });
    m_layout->invalidateLayout();
    m_layout->prepareIfNeeded();
    setContentSize(m_layout->collectionViewContentSize());
    updateVisible();
    removeReloadLeftovers();
}

// True only when the view was set aside by this reload and is still a child here; the caller then
// skips inserting it. Taking it off the list also keeps removeReloadLeftovers from removing it.
bool UICollectionView::takeFromReloadLeftovers(const UIView* view)
{
    auto it = std::find_if(m_reloadLeftovers.begin(), m_reloadLeftovers.end(), [view](const auto& v) { return v.get() == view; });
    if (it == m_reloadLeftovers.end())
        return false;
    m_reloadLeftovers.erase(it);
    return view->superview().get() == this;
}

void UICollectionView::removeReloadLeftovers()
{
    // Views not handed back (fewer items, another identifier, a new view) leave the tree.
    auto leftovers = std::move(m_reloadLeftovers);
    // A moved-from vector is valid but its content is unspecified, so it is emptied explicitly.
    m_reloadLeftovers.clear();
    for (auto& v : leftovers)
        v->removeFromSuperview();
}

// Makes the views match the layout for the current bounds: works out what is wanted, recycles what
// is not, then fetches or places the rest. Recycling comes first so that cells that have just
// scrolled off can serve new items in the same pass.
void UICollectionView::updateVisible()
{
    // Placing views and calling the data source or delegate can lead back here; a nested run would
    // change m_cells in the middle of this one.
    if (m_updating)
        return;
    m_updating = true;
    if (!m_countsValid)
        refreshCounts();
    m_layout->prepareIfNeeded();
    CGRect visible = bounds();
    auto attributes = m_layout->layoutAttributesForElementsInRect(visible);
    std::set<NSIndexPath> wantedCells;
    std::set<SupplementaryKey> wantedSups;
    for (const auto& a : attributes) {
        if (a.representedElementCategory == UICollectionElementCategoryCell)
            wantedCells.insert(a.indexPath);
        else
            wantedSups.insert({ a.representedElementKind, a.indexPath });
    }
    // Collected first, because recycleCell erases from the map being walked.
    std::vector<NSIndexPath> goneCells;
    for (auto& [ip, c] : m_cells)
        if (!wantedCells.count(ip))
            goneCells.push_back(ip);
    for (auto& ip : goneCells)
        recycleCell(ip);
    std::vector<SupplementaryKey> goneSups;
    for (auto& [k, v] : m_supplementaries)
        if (!wantedSups.count(k))
            goneSups.push_back(k);
    for (auto& k : goneSups)
        recycleSupplementary(k);
    auto ds = dataSource();
    for (const auto& a : attributes) {
        if (a.representedElementCategory == UICollectionElementCategoryCell) {
            // The layout may describe items that the cached counts do not have; no cell is asked
            // for them.
            if (a.indexPath.section >= long(m_counts.size()) || a.indexPath.item() >= m_counts[a.indexPath.section])
                continue;
            auto it = m_cells.find(a.indexPath);
            if (it == m_cells.end()) {
                if (!ds)
                    continue;
                auto cell = ds->cellForItemAtIndexPath(*this, a.indexPath);
                if (!cell) {
                    Log::warning("UICollectionView: data source returned no cell for " + a.indexPath.description());
                    cell = UICollectionViewCell::create(CGRectZero);
                }
                const bool inTree = takeFromReloadLeftovers(cell.get());
                // Frame, visibility and selection are set before willDisplayCell, so the delegate
                // gets a prepared cell and its own changes to these are not overwritten below.
                cell->setFrame(a.frame);
                cell->setHidden(a.hidden);
                bool selected = m_selected.count(a.indexPath) > 0;
                if (cell->isSelected() != selected)
                    cell->setSelected(selected);
                if (auto d = collectionDelegate())
                    d->willDisplayCell(*this, cell, a.indexPath);
                // A cell kept through a reload is already behind the headers where it was.
                if (!inTree)
                    insertSubviewAtIndex(cell, m_backgroundView ? 1 : 0);
                it = m_cells.emplace(a.indexPath, cell).first;
            } else if (it->second->frame() != a.frame && m_batchDepth == 0) {
                // While a performBatchUpdates block runs, a cell on screen keeps its frame. The
                // depth is back at 0 when applyUpdate calls this method, so the cell is placed
                // then.
                it->second->setFrame(a.frame);
            }
            it->second->layer()->setZPosition(CGFloat(a.zIndex));
        } else {
            SupplementaryKey key { a.representedElementKind, a.indexPath };
            auto it = m_supplementaries.find(key);
            if (it == m_supplementaries.end()) {
                // An empty frame, such as a header of zero height, has nothing to show, so the
                // data source is not asked.
                if (!ds || CGRectIsEmpty(a.frame))
                    continue;
                auto view = ds->viewForSupplementaryElementOfKind(*this, a.representedElementKind, a.indexPath);
                // Unlike a missing cell, a null view gets no replacement. Nothing is stored for
                // it, so the next pass asks again.
                if (!view)
                    continue;
                if (!takeFromReloadLeftovers(view.get()))
                    addSubview(view);
                it = m_supplementaries.emplace(key, view).first;
            }
            // New cells go in at the back, so headers stay above them without reordering.
            it->second->setFrame(a.frame);
        }
    }
    // Supplementary views are added on top and could cover an open menu.
    if (m_menuView && subviews().back() != m_menuView)
        bringSubviewToFront(m_menuView);
    m_updating = false;
}

void UICollectionView::contentOffsetDidChange()
{
    // A layout that depends on the scroll position, for instance one with sticky headers, is
    // marked here and prepared again in updateVisible. Placing at once, without waiting for a
    // layout pass, keeps fast scrolling from showing gaps.
    if (m_layout->shouldInvalidateLayoutForBoundsChange(bounds()))
        m_layout->markInvalid();
    updateVisible();
}

void UICollectionView::layoutSubviews()
{
    UIScrollView::layoutSubviews();
    // The bounds origin follows the scroll offset, so this keeps the background behind the visible
    // part of the content.
    if (m_backgroundView)
        m_backgroundView->setFrame(bounds());
    if (m_layout->shouldInvalidateLayoutForBoundsChange(bounds()))
        m_layout->markInvalid();
    m_layout->prepareIfNeeded();
    CGSize size = m_layout->collectionViewContentSize();
    if (size != contentSize())
        setContentSize(size);
    updateVisible();
}

std::optional<NSIndexPath> UICollectionView::indexPathForItemAtPoint(CGPoint point)
{
    m_layout->prepareIfNeeded();
    // A 1 by 1 rectangle around the point narrows the search: (10, 20) asks for (9.5, 19.5, 1, 1).
    // It can touch neighbours, so each frame is then tested exactly; a point in a gap gives
    // nothing. The layout is asked and not the cells, so the item needs no view.
    auto attrs = m_layout->layoutAttributesForElementsInRect(CGRectMake(point.x - 0.5, point.y - 0.5, 1, 1));
    for (const auto& a : attrs)
        if (a.representedElementCategory == UICollectionElementCategoryCell && CGRectContainsPoint(a.frame, point))
            return a.indexPath;
    return std::nullopt;
}

std::optional<NSIndexPath> UICollectionView::indexPathForCell(const std::shared_ptr<UICollectionViewCell>& cell) const
{
    // Compares by identity over the cells on screen, so a cell that is back in the pool has no
    // index path.
    for (const auto& [ip, c] : m_cells)
        if (c == cell)
            return ip;
    return std::nullopt;
}

std::shared_ptr<UICollectionViewCell> UICollectionView::cellForItemAtIndexPath(const NSIndexPath& ip)
{
    // Pending layout is done first so that the answer fits the current state. An item off screen
    // has no cell and gives null.
    layoutIfNeeded();
    auto it = m_cells.find(ip);
    return it == m_cells.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<UICollectionViewCell>> UICollectionView::visibleCells()
{
    layoutIfNeeded();
    std::vector<std::shared_ptr<UICollectionViewCell>> out;
    // m_cells is ordered by index path, and so is the result.
    for (auto& [ip, c] : m_cells)
        out.push_back(c);
    return out;
}

std::vector<NSIndexPath> UICollectionView::indexPathsForVisibleItems()
{
    layoutIfNeeded();
    std::vector<NSIndexPath> out;
    for (auto& [ip, c] : m_cells)
        out.push_back(ip);
    return out;
}

std::shared_ptr<UICollectionReusableView> UICollectionView::supplementaryViewForElementKind(const std::string& kind, const NSIndexPath& ip)
{
    layoutIfNeeded();
    auto it = m_supplementaries.find({ kind, ip });
    return it == m_supplementaries.end() ? nullptr : it->second;
}

UICollectionViewLayoutAttributes UICollectionView::layoutAttributesForItemAtIndexPath(const NSIndexPath& ip)
{
    m_layout->prepareIfNeeded();
    return m_layout->layoutAttributesForItemAtIndexPath(ip);
}

void UICollectionView::scrollToItemAtIndexPath(const NSIndexPath& ip, unsigned position, bool animated)
{
    // A path outside the data is ignored without scrolling.
    if (ip.section < 0 || ip.section >= numberOfSections() || ip.item() < 0 || ip.item() >= numberOfItemsInSection(ip.section))
        return;
    CGRect f = layoutAttributesForItemAtIndexPath(ip).frame;
    UIEdgeInsets inset = contentInset();
    CGSize size = bounds().size;
    // Example: an item at y 500, 100 high, in a view 400 high with a top inset of 64 gives visH
    // 336. Top scrolls to 500 - 64 = 436, centre to 550 - 168 - 64 = 318 and bottom to 600 - 336 -
    // 64 = 200.
    CGFloat visW = size.width - inset.left - inset.right, visH = size.height - inset.top - inset.bottom;
    CGPoint o = contentOffset();
    // The position is a set of flags: one vertical and one horizontal flag can be combined, and an
    // axis without a flag keeps its present offset.
    if (position & UICollectionViewScrollPositionTop)
        o.y = f.origin.y - inset.top;
    else if (position & UICollectionViewScrollPositionCenteredVertically)
        o.y = CGRectGetMidY(f) - visH / 2 - inset.top;
    else if (position & UICollectionViewScrollPositionBottom)
        o.y = CGRectGetMaxY(f) - visH - inset.top;
    if (position & UICollectionViewScrollPositionLeft)
        o.x = f.origin.x - inset.left;
    else if (position & UICollectionViewScrollPositionCenteredHorizontally)
        o.x = CGRectGetMidX(f) - visW / 2 - inset.left;
    else if (position & UICollectionViewScrollPositionRight)
        o.x = CGRectGetMaxX(f) - visW - inset.left;
    // With no position the item only has to become visible, so the base class finds the offset.
    if (position == UICollectionViewScrollPositionNone) {
        scrollRectToVisible(f, animated);
        return;
    }
    // Keeps the offset within the scroll range, so an item near the end may stop short of the
    // requested position.
    CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
    o.x = std::clamp(o.x, lo.x, hi.x);
    o.y = std::clamp(o.y, lo.y, hi.y);
    setContentOffset(o, animated);
}

// Selection from code: the delegate is neither asked nor told, unlike in tapItemAtPoint. No index
// path clears the whole selection.
void UICollectionView::selectItemAtIndexPath(const std::optional<NSIndexPath>& ip, bool animated, unsigned scrollPosition)
{
    if (!ip || !allowsMultipleSelection) {
        // A copy, because deselectItemAtIndexPath erases from m_selected during the loop.
        auto old = m_selected;
        for (auto& s : old)
            if (!ip || s != *ip)
                deselectItemAtIndexPath(s, animated);
    }
    if (!ip || ip->section >= numberOfSections() || ip->item() >= numberOfItemsInSection(ip->section))
        return;
    m_selected.insert(*ip);
    if (auto it = m_cells.find(*ip); it != m_cells.end())
        it->second->setSelected(true);
    if (scrollPosition != UICollectionViewScrollPositionNone)
        scrollToItemAtIndexPath(*ip, scrollPosition, animated);
}

// For an item off screen only the set changes; updateVisible gives its cell the right state when
// it appears. ip must not refer to an element of m_selected, since it is used again after the
// erase.
void UICollectionView::deselectItemAtIndexPath(const NSIndexPath& ip, bool)
{
    m_selected.erase(ip);
    if (auto it = m_cells.find(ip); it != m_cells.end())
        it->second->setSelected(false);
}

void UICollectionView::handleTap()
{
    tapItemAtPoint(m_tap->locationInView(self<UIView>()));
}

// Runs a tap through the delegate in a fixed order: highlight is asked first, then deselect or
// select; only after a yes do the set and the cells change, and the delegate is told last. Any
// refusal ends the tap with the selection as it was.
void UICollectionView::tapItemAtPoint(CGPoint point)
{
    if (m_menuView) {
        hideMenu();
        return;
    }
    // A tap while the content still glides is not taken as a choice of an item.
    if (!allowsSelection || isDecelerating())
        return;
    auto ip = indexPathForItemAtPoint(point);
    if (!ip)
        return;
    // The delegate may release the view in one of its callbacks; this pointer keeps it alive until
    // the method ends.
    auto keep = self<UICollectionView>();
    auto d = collectionDelegate();
    if (d && !d->shouldHighlightItemAtIndexPath(*this, *ip))
        return;
    if (m_selected.count(*ip)) {
        // A tap on a selected item deselects it only when several may be selected.
        if (!allowsMultipleSelection)
            return;
        if (d && !d->shouldDeselectItemAtIndexPath(*this, *ip))
            return;
        deselectItemAtIndexPath(*ip, true);
        if (d)
            d->didDeselectItemAtIndexPath(*this, *ip);
        return;
    }
    if (d && !d->shouldSelectItemAtIndexPath(*this, *ip))
        return;
    if (!allowsMultipleSelection) {
        auto old = m_selected;
        for (auto& s : old) {
            deselectItemAtIndexPath(s, true);
            if (d)
                d->didDeselectItemAtIndexPath(*this, s);
        }
    }
    // Stored before didSelectItemAtIndexPath, so the delegate sees the new selection. The cell is
    // looked up only now, because the delegate calls above may have reloaded the view.
    m_selected.insert(*ip);
    if (auto it = m_cells.find(*ip); it != m_cells.end())
        it->second->setSelected(true);
    if (d)
        d->didSelectItemAtIndexPath(*this, *ip);
}

std::vector<std::string> UICollectionView::menuActionsForItemAtIndexPath(const NSIndexPath& ip)
{
    auto d = collectionDelegate();
    if (!d || !d->shouldShowMenuForItemAtIndexPath(*this, ip))
        return {};
    std::vector<std::string> out;
    // This order is also the order of the entries in the menu.
    for (const char* action : { "cut:", "copy:", "paste:" })
        if (d->canPerformAction(*this, action, ip))
            out.push_back(action);
    return out;
}

void UICollectionView::handleLongPress()
{
    if (auto ip = indexPathForItemAtPoint(m_longPress->locationInView(self<UIView>())))
        showMenuForItemAtIndexPath(*ip);
}

// Returns false, with no menu open, when the delegate allows no action for the item. A menu that
// was open for another item is closed first in either case.
bool UICollectionView::showMenuForItemAtIndexPath(const NSIndexPath& ip)
{
    hideMenu();
    auto actions = menuActionsForItemAtIndexPath(ip);
    if (actions.empty())
        return false;
    m_menuIndexPath = ip;
    // A dark strip of the entries just above the item.
    auto menu = UIView::create();
    menu->setBackgroundColor(UIColor::colorWithWhite(0.1, 0.9));
    menu->layer()->setCornerRadius(5);
    CGFloat x = 0;
    std::weak_ptr<UICollectionView> weak = weakSelf<UICollectionView>();
    for (const auto& action : actions) {
        auto b = UIButton::buttonWithType(UIButtonTypeCustom);
        b->setTitle(std::string(menuTitle(action)), UIControlStateNormal);
        b->titleLabel()->setFont(UIFont::systemFontOfSize(14));
        b->setFrame(CGRectMake(x, 0, 56, 36));
        // action is copied because the list it comes from ends with this method. The view is
        // captured weakly because it holds the menu, and through its buttons this closure.
        b->addAction([weak, action](UIControl&) {
            if (auto strong = weak.lock())
                strong->performMenuAction(action);
        }, UIControlEventTouchUpInside);
        menu->addSubview(b);
        x += 56;
    }
    CGRect item = layoutAttributesForItemAtIndexPath(ip).frame;
    // The strip is 36 high and starts 42 above the item, which leaves a gap of 6: an item at y 300
    // gets it from 258 to 294. Near the top the scroll offset is the limit, so with offset 0 an
    // item at y 10 gets it at 0, over the item.
    menu->setFrame(CGRectMake(CGRectGetMidX(item) - x / 2, std::max(contentOffset().y, item.origin.y - 42), x, 36));
    addSubview(menu);
    m_menuView = menu;
    return true;
}

void UICollectionView::performMenuAction(const std::string& action)
{
    if (!m_menuIndexPath)
        return;
    // Copied first, because hideMenu clears m_menuIndexPath.
    NSIndexPath ip = *m_menuIndexPath;
    hideMenu();
    if (auto d = collectionDelegate())
        if (d->canPerformAction(*this, action, ip))
            d->performAction(*this, action, ip);
}

void UICollectionView::hideMenu()
{
    if (m_menuView)
        m_menuView->removeFromSuperview();
    m_menuView.reset();
    m_menuIndexPath.reset();
}

// --- Updates ---
//
// The calls gather their changes into the pending batch; the batch is applied at the end of the
// outermost performBatchUpdates (or at once outside one): the counts are read again and checked,
// surviving cells keep their views under their new index paths and everything glides into place.

void UICollectionView::update(const std::function<void(ListUpdate&)>& change)
{
    // performBatchUpdates makes m_pending before it runs the block and runs the block before it
    // returns, so m_pending is set here and the capture by reference holds.
    performBatchUpdates([&] { change(*m_pending); });
}

void UICollectionView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion)
{
    // Depth counts the open calls. An insertItemsAtIndexPaths inside a batch raises it from 1 to 2
    // and back to 1, so it only records; the outer call brings it to 0 and applies everything.
    if (m_batchDepth++ == 0 && !m_pending)
        m_pending = std::make_unique<ListUpdate>();
    if (updates)
        updates();
    if (--m_batchDepth > 0) {
        // Nested: the outer batch applies these changes; its own animation ends this one too.
        if (completion)
            RunLoop::main().schedule(currentClock().now() + kUpdateDuration, 0, { NSRunLoopCommonModes }, [completion] { completion(true); });
        return;
    }
    // Moved out before it is applied, so an update started from a callback in the meantime gets a
    // batch of its own.
    auto pending = std::move(m_pending);
    applyUpdate(*pending, std::move(completion));
}

// Applies a batch in stages: check the counts, give surviving views their new index paths, prepare
// the new layout, let updateVisible place everything at its final frame, then set views back to
// where they were and animate. The old frames must be read before the layout changes anything.
void UICollectionView::applyUpdate(const ListUpdate& changes, std::function<void(bool)> completion)
{
    // Used by the early exits. The completion is posted to the run loop, so it runs after the
    // update call and not within it.
    auto finished = [completion](bool ok) {
        if (completion)
            RunLoop::main().post([completion, ok] { completion(ok); });
    };
    hideMenu();
    if (changes.empty()) {
        finished(true);
        return;
    }
    // Counts never read: nothing of the old data is on screen to animate from.
    if (!m_countsValid) {
        reloadData();
        finished(true);
        return;
    }
    // The old counts are copied before they are read again, since the check needs both: 5 items
    // with 2 deleted and 1 inserted must now be 4.
    const std::vector<long> before = m_counts;
    refreshCounts();
    if (std::string problem = changes.check(before, m_counts); !problem.empty()) {
        // The platform stops the app on an inconsistent update; show the data as it is instead.
        Log::warning("UICollectionView: invalid update: " + problem + " (the view reloads its data instead)");
        reloadData();
        finished(false);
        return;
    }
    std::map<const UIView*, CGRect> wasAt;
    std::map<NSIndexPath, std::shared_ptr<UICollectionViewCell>> kept;
    std::vector<std::pair<std::shared_ptr<UICollectionViewCell>, NSIndexPath>> removed;
    for (auto& [ip, c] : m_cells) {
        // A cell still moving from an earlier update starts from where it is seen now; its model
        // frame is already the end point and would make it jump.
        wasAt[c.get()] = c->layer()->hasAnimations() ? c->layer()->presentationLayer()->frame() : c->frame();
        auto n = changes.newIndexPath(ip);
        // A surviving cell moves to its new key: when item 0 is deleted, the cell of item 1 is
        // kept under item 0. A reloaded item counts as removed, so updateVisible asks the data
        // source for a cell again.
        if (n && !changes.isReloaded(ip))
            kept[*n] = c;
        else
            removed.emplace_back(c, ip);
    }
    m_cells = std::move(kept);
    std::set<NSIndexPath> selected;
    // The selection moves along with its items, and deleted items drop out of it.
    for (auto& ip : m_selected)
        if (auto n = changes.newIndexPath(ip))
            selected.insert(*n);
    m_selected = std::move(selected);
    // Section headers and footers follow their sections.
    std::map<SupplementaryKey, std::shared_ptr<UICollectionReusableView>> sups;
    // Walks a copy, because recycleSupplementary erases from m_supplementaries. Views of deleted
    // or reloaded sections go to the pool at once, without an animation.
    for (auto& [key, v] : std::map(m_supplementaries)) {
        auto n = changes.newSection(key.second.section);
        if (n && !changes.isSectionReloaded(key.second.section)) {
            wasAt[v.get()] = v->frame();
            sups[{ key.first, NSIndexPath::indexPathForItem(key.second.item(), *n) }] = v;
            continue;
        }
        recycleSupplementary(key);
    }
    m_supplementaries = std::move(sups);

    m_layout->invalidateLayout();
    m_layout->prepareIfNeeded();
    // Setting the size or offset can reach updateVisible through contentOffsetDidChange while the
    // cells are only half sorted; the flag turns such calls away.
    m_updating = true; // one placement below, not one per step
    setContentSize(m_layout->collectionViewContentSize());
    CGPoint offset = contentOffset();
    // Shorter content can leave the offset past its end: if the maximum falls to 300, an offset of
    // 1200 is pulled back to 300. While a finger holds the content it is left alone.
    if (!isTracking()) {
        CGPoint hi = maximumContentOffset();
        if (offset.x > hi.x || offset.y > hi.y)
            setContentOffset(CGPointMake(std::min(offset.x, hi.x), std::min(offset.y, hi.y)));
    }
    // Cells pushed out of the bounds slide there before they go back to the pool.
    std::set<NSIndexPath> wanted;
    for (const auto& a : m_layout->layoutAttributesForElementsInRect(bounds()))
        if (a.representedElementCategory == UICollectionElementCategoryCell)
            wanted.insert(a.indexPath);
    std::vector<std::pair<std::shared_ptr<UICollectionViewCell>, NSIndexPath>> pushedOut;
    // These cells are taken out of m_cells with their final frame set; otherwise updateVisible
    // would recycle them at once and they would vanish instead of sliding away.
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        it->second->setFrame(m_layout->layoutAttributesForItemAtIndexPath(it->first).frame);
        pushedOut.emplace_back(it->second, it->first);
        it = m_cells.erase(it);
    }
    m_updating = false;
    updateVisible();

    std::weak_ptr<UICollectionView> weak = weakSelf<UICollectionView>();
    // Runs when the animation ends. It owns the leaving cells, so they last until then even if the
    // collection view does not. They reach the pool only here, which keeps them from being handed
    // out while still moving.
    auto done = [weak, removed, pushedOut, completion] {
        auto strong = weak.lock();
        for (const auto* list : { &removed, &pushedOut })
            for (auto& [c, ip] : *list) {
                c->removeFromSuperview();
                if (!strong)
                    continue;
                if (auto d = strong->collectionDelegate())
                    d->didEndDisplayingCell(*strong, c, ip);
                if (c->reuseIdentifier())
                    strong->m_cellPool[*c->reuseIdentifier()].push_back(c);
            }
        if (completion)
            completion(true);
    };
    ListAnimation animation;
    // A cell with no old frame is new on screen and appears in place; one whose frame changed
    // moves there from its old position. Cells that stayed put need no animation.
    for (auto& [ip, c] : m_cells) {
        c->setSelected(m_selected.count(ip) > 0);
        auto it = wasAt.find(c.get());
        if (it == wasAt.end())
            animation.appearing.push_back({ c, c->frame(), true });
        else if (it->second != c->frame())
            animation.moves.push_back({ c, it->second });
    }
    for (auto& [key, v] : m_supplementaries)
        if (auto it = wasAt.find(v.get()); it != wasAt.end() && it->second != v->frame())
            animation.moves.push_back({ v, it->second });
    // Removed cells go to the back, just above the background, so the cells that close the gap
    // pass over them.
    for (auto& [c, ip] : removed) {
        c->setFrame(wasAt[c.get()]);
        insertSubviewAtIndex(c, m_backgroundView ? 1 : 0);
        animation.leaving.push_back({ c, c->frame(), true });
    }
    // The frame set earlier is the target: it is saved, the cell is put back at its old place, and
    // the animation takes it from there to the target.
    for (auto& [c, ip] : pushedOut) {
        CGRect to = c->frame();
        c->setFrame(wasAt[c.get()]);
        animation.leaving.push_back({ c, to, false });
    }
    animation.run(kUpdateDuration, done);
}

// This and the calls below each form a batch of their own when used alone; inside
// performBatchUpdates they only add to the open one. The data source must already give the new
// counts when the batch is applied.
void UICollectionView::insertItemsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths)
{
    update([&](ListUpdate& u) { u.insertRows(indexPaths); });
}

void UICollectionView::deleteItemsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths)
{
    update([&](ListUpdate& u) { u.deleteRows(indexPaths); });
}

void UICollectionView::moveItemAtIndexPath(const NSIndexPath& from, const NSIndexPath& to)
{
    update([&](ListUpdate& u) { u.moveRow(from, to); });
}

// The counts stay the same here; the old cell leaves and the data source is asked for one again,
// while a selected item stays selected.
void UICollectionView::reloadItemsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths)
{
    update([&](ListUpdate& u) { u.reloadRows(indexPaths); });
}

void UICollectionView::insertSections(const std::set<long>& sections)
{
    update([&](ListUpdate& u) { u.insertSections(sections); });
}

void UICollectionView::deleteSections(const std::set<long>& sections)
{
    update([&](ListUpdate& u) { u.deleteSections(sections); });
}

// Besides the cells, the headers and footers of these sections are recycled and requested again.
void UICollectionView::reloadSections(const std::set<long>& sections)
{
    update([&](ListUpdate& u) { u.reloadSections(sections); });
}
