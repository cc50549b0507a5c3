/*
 * Shows a data source's rows in a scroll view, with cells for just the rows that meet the bounds.
 * rebuildGeometry asks for counts, titles and heights and stores positions in m_sections; layout
 * and scrolling then run updateVisibleCells, which recycles cells that left and makes those that
 * came. Clearing m_geometryValid makes the next ensureGeometry rebuild. Batched changes gather in
 * a PendingUpdate, and applyUpdate saves the old geometry before reading the new. Cells, selection
 * and the swiped row are keyed by index path, so they must be remapped or dropped when rows
 * change.
 */
#include <UIKit/UITableView.h>

#include <Foundation/Log.h>
#include <QuartzCore/CAAnimation.h>
#include <QuartzCore/CALayer.h>
#include <QuartzCore/CAMediaTimingFunction.h>
#include <UIKit/UIColor.h>
#include <UIKit/UISwipeGestureRecognizer.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIListUpdate.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITableViewHeaderFooterView.h>

#include <algorithm>

namespace {

constexpr double kRowAnimationDuration = 0.3;
// A fixed key makes the glide of a second update replace one that is still running.
const std::string kEmptyRowLinesGlideKey = "UITableView.emptyRowLines";
// More would only be lines closer than a pixel apart.
constexpr size_t kMostEmptyRowLines = 400;

} // namespace

// The changes of one batch, and the animation each row and section asked for.
struct UITableView::PendingUpdate {
    ListUpdate changes;
    std::map<NSIndexPath, UITableViewRowAnimation> rowsIn;  // after the update
    std::map<NSIndexPath, UITableViewRowAnimation> rowsOut; // before it
    // Sections follow the same numbering as rows: sectionsIn counts after the update, sectionsOut
    // before it. Reloads are filed under the old numbers, in rowsOut and sectionsOut.
    std::map<long, UITableViewRowAnimation> sectionsIn;
    std::map<long, UITableViewRowAnimation> sectionsOut;
    bool animated = false;

    // One change with an animation is enough to animate the whole batch, the moves of untouched
    // rows included.
    void note(UITableViewRowAnimation animation)
    {
        if (animation != UITableViewRowAnimationNone)
            animated = true;
    }
    // The row's own entry wins over its section's, and a row with neither fades. After
    // insertSections({2}) with the Top animation, row 0 of section 2 has no entry in rowsIn and so
    // takes Top.
    UITableViewRowAnimation in(const NSIndexPath& ip) const
    {
        if (auto it = rowsIn.find(ip); it != rowsIn.end())
            return it->second;
        if (auto it = sectionsIn.find(ip.section); it != sectionsIn.end())
            return it->second;
        return UITableViewRowAnimationFade;
    }
    UITableViewRowAnimation out(const NSIndexPath& ip) const
    {
        if (auto it = rowsOut.find(ip); it != rowsOut.end())
            return it->second;
        if (auto it = sectionsOut.find(ip.section); it != sectionsOut.end())
            return it->second;
        return UITableViewRowAnimationFade;
    }
};

std::shared_ptr<UITableView> UITableView::create(CGRect frame, UITableViewStyle style)
{
    auto table = makeObject<UITableView>(frame, style);
    // The set-up steps follow construction because setupTable takes a weak reference from self, so
    // the object must already have its shared owner.
    table->setup();
    table->setupTable();
    return table;
}

UITableView::UITableView(CGRect frame, UITableViewStyle style)
    : UIScrollView(frame)
    , m_style(style)
{
    alwaysBounceVertical = true;
    separatorColor = UIColor::colorWithRed(200 / 255.0, 199 / 255.0, 204 / 255.0, 1);
    if (style == UITableViewStyleGrouped)
        setBackgroundColor(UIColor::colorWithRed(239 / 255.0, 239 / 255.0, 244 / 255.0, 1));
    else
        setBackgroundColor(UIColor::whiteColor());
}

UITableView::~UITableView() = default;

void UITableView::setupTable()
{
    // The cast holds because the recognizer is added to this table, which is therefore the scroll
    // view passed in.
    m_tap = addContentTapRecognizer([](UIScrollView& view) { static_cast<UITableView&>(view).handleTap(); });
    // The table owns the recognizer and the recognizer its target, so the closure holds the table
    // weakly to avoid a cycle.
    std::weak_ptr<UITableView> weak = self<UITableView>();
    auto swipe = UISwipeGestureRecognizer::create();
    swipe->setDirection(UISwipeGestureRecognizerDirectionLeft);
    swipe->addTarget([weak](UIGestureRecognizer&) {
        if (auto strong = weak.lock())
            strong->handleSwipe();
    });
    addGestureRecognizer(swipe);
    m_swipe = swipe;
}

void UITableView::setDataSource(const std::shared_ptr<UITableViewDataSource>& dataSource)
{
    // Only the geometry is marked stale. A cell on screen whose index path still exists keeps its
    // content until reloadData, because updateVisibleCells asks the data source for missing cells
    // alone.
    m_dataSource = dataSource;
    m_geometryValid = false;
    setNeedsLayout();
}

void UITableView::setDelegate(const std::shared_ptr<UITableViewDelegate>& delegate)
{
    m_tableDelegate = delegate;
    // The scroll view gets the same delegate, so one object hears both scroll and table events.
    UIScrollView::setDelegate(delegate);
    m_geometryValid = false;
    setNeedsLayout();
}

void UITableView::setBackgroundView(const std::shared_ptr<UIView>& view)
{
    if (m_backgroundView)
        m_backgroundView->removeFromSuperview();
    m_backgroundView = view;
    if (view) {
        // The background takes index 0, and that is why cells go in at index 1 while there is one.
        insertSubviewAtIndex(view, 0);
        setNeedsLayout();
    }
}

void UITableView::setTableHeaderView(const std::shared_ptr<UIView>& view)
{
    if (m_tableHeaderView)
        m_tableHeaderView->removeFromSuperview();
    m_tableHeaderView = view;
    if (view)
        addSubview(view);
    // Every row starts below the table header, so a new header moves them all.
    m_geometryValid = false;
    setNeedsLayout();
}

void UITableView::setTableFooterView(const std::shared_ptr<UIView>& view)
{
    if (m_tableFooterView)
        m_tableFooterView->removeFromSuperview();
    m_tableFooterView = view;
    if (view)
        addSubview(view);
    // A footer leaves the rows where they are but changes the content height, and its presence
    // turns off the lines for empty rows.
    m_geometryValid = false;
    setNeedsLayout();
}

long UITableView::numberOfSections()
{
    ensureGeometry();
    return long(m_sections.size());
}

long UITableView::numberOfRowsInSection(long section)
{
    ensureGeometry();
    if (section < 0 || section >= long(m_sections.size()))
        return 0;
    return long(m_sections[section].rowHeights.size());
}

void UITableView::ensureGeometry()
{
    if (!m_geometryValid)
        rebuildGeometry();
}

void UITableView::rebuildGeometry()
{
    // Set before the data source and delegate are called: if one of them asks the table for a
    // count or a rect, ensureGeometry returns at once instead of starting this rebuild again.
    m_geometryValid = true;
    m_sections.clear();
    auto ds = dataSource();
    auto dl = tableDelegate();
    CGFloat y = m_tableHeaderView ? m_tableHeaderView->frame().size.height : 0;
    long sections = ds ? std::max(0L, ds->numberOfSectionsInTableView(*this)) : 0;
    const bool grouped = m_style == UITableViewStyleGrouped;
    for (long s = 0; s < sections; ++s) {
        SectionGeometry g;
        g.top = y;
        g.headerTitle = ds->titleForHeaderInSection(*this, s);
        g.footerTitle = ds->titleForFooterInSection(*this, s);
        // A height is settled in three steps: the delegate's answer, then the table's property,
        // then a default for the style. A negative value passes the question on, while 0 is a real
        // height and hides the header.
        CGFloat h = dl ? dl->heightForHeaderInSection(*this, s) : UITableViewAutomaticDimension;
        if (h < 0)
            h = sectionHeaderHeight;
        if (h < 0) {
            // The view is only tested for null here; makeSupplementary asks for it again when the
            // header comes on screen.
            bool hasView = dl && dl->viewForHeaderInSection(*this, s) != nullptr;
            // Grouped defaults: a first header is 55.5 with a title and 35 without, later ones 38
            // and 17.5. With 44-point rows, an untitled first section of two rows has its rows at
            // 35 and 79, its footer at 123 and its bottom at 140.5; the next untitled section's
            // first row is at 140.5 + 17.5 = 158.
            if (grouped)
                h = g.headerTitle ? 55.5 - (s > 0 ? 17.5 : 0) : (s == 0 ? 35 : 17.5);
            else
                h = (g.headerTitle || hasView) ? 22 : 0;
        }
        g.headerHeight = h;
        y += h;
        long rows = std::max(0L, ds->numberOfRowsInSection(*this, s));
        for (long r = 0; r < rows; ++r) {
            CGFloat rh = dl ? dl->heightForRowAtIndexPath(*this, NSIndexPath::indexPathForRow(r, s)) : UITableViewAutomaticDimension;
            if (rh < 0)
                rh = rowHeight;
            // Tops are appended in running order, and the binary searches in
            // indexPathForRowAtPoint and rowsInRect depend on their being sorted.
            g.rowTops.push_back(y);
            g.rowHeights.push_back(rh);
            y += rh;
        }
        CGFloat f = dl ? dl->heightForFooterInSection(*this, s) : UITableViewAutomaticDimension;
        if (f < 0)
            f = sectionFooterHeight;
        if (f < 0) {
            bool hasView = dl && dl->viewForFooterInSection(*this, s) != nullptr;
            if (grouped)
                f = g.footerTitle ? 38 : 17.5;
            else
                f = (g.footerTitle || hasView) ? 22 : 0;
        }
        g.footerHeight = f;
        y += f;
        g.bottom = y;
        m_sections.push_back(std::move(g));
    }
    // Taken before the table footer is added: it marks where rows end and the lines for empty rows
    // begin.
    m_sectionsEnd = y;
    if (m_tableHeaderView) {
        CGRect fr = m_tableHeaderView->frame();
        // The header and footer are stretched to the table's width but keep the height they came
        // with.
        m_tableHeaderView->setFrame(CGRectMake(0, 0, bounds().size.width, fr.size.height));
    }
    if (m_tableFooterView) {
        CGRect fr = m_tableFooterView->frame();
        m_tableFooterView->setFrame(CGRectMake(0, y, bounds().size.width, fr.size.height));
        y += fr.size.height;
    }
    setContentSize(CGSizeMake(bounds().size.width, y));
}

void UITableView::reloadData()
{
    // Goes first, while m_swipedRow still names a cell in m_visible.
    hideDeleteConfirmation();
    // Every cell goes back to the pool; the data source fills the rows afresh.
    auto visible = m_visible;
    // The loop runs over a copy, since recycle erases from m_visible.
    for (const auto& [ip, cell] : visible)
        recycle(ip);
    for (auto& [s, v] : m_headers)
        v->removeFromSuperview();
    for (auto& [s, v] : m_footers)
        v->removeFromSuperview();
    m_headers.clear();
    m_footers.clear();
    m_geometryValid = false;
    // Rebuilt at once and not at the next layout, because the selection is checked against the new
    // counts right below.
    rebuildGeometry();
    // Selected rows that no longer exist are dropped.
    std::erase_if(m_selected, [&](const NSIndexPath& ip) {
        return ip.section >= long(m_sections.size()) || ip.row >= long(m_sections[ip.section].rowHeights.size());
    });
    updateVisibleCells();
}

std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier)
{
    auto it = m_reusePool.find(identifier);
    if (it == m_reusePool.end() || it->second.empty())
        return nullptr;
    // The cell pooled last is handed out first. It leaves the pool here, so no other row can be
    // given the same view.
    auto cell = it->second.back();
    it->second.pop_back();
    // The general reset comes before prepareForReuse, which leaves the cell's own override the
    // last word.
    resetReusedView(*cell);
    cell->prepareForReuse();
    return cell;
}

std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier, const NSIndexPath&)
{
    if (auto cell = dequeueReusableCellWithIdentifier(identifier))
        return cell;
    // With an empty pool the registered factory makes the cell; an identifier without a factory
    // gets a default-style cell that carries the identifier and so can be pooled later.
    auto f = m_cellFactories.find(identifier);
    if (f != m_cellFactories.end())
        return f->second(identifier);
    return UITableViewCell::create(UITableViewCellStyleDefault, identifier);
}

void UITableView::registerCellFactory(const std::string& identifier, std::function<std::shared_ptr<UITableViewCell>(const std::string&)> factory)
{
    m_cellFactories[identifier] = std::move(factory);
}

std::shared_ptr<UITableViewHeaderFooterView> UITableView::dequeueReusableHeaderFooterViewWithIdentifier(const std::string& identifier)
{
    auto it = m_headerPool.find(identifier);
    if (it != m_headerPool.end() && !it->second.empty()) {
        auto v = it->second.back();
        it->second.pop_back();
        v->prepareForReuse();
        return v;
    }
    auto f = m_headerFactories.find(identifier);
    if (f != m_headerFactories.end())
        return f->second(identifier);
    // Unlike the cell version with an index path, this has no stock view to fall back on, so
    // callers must handle null.
    return nullptr;
}

void UITableView::registerHeaderFooterFactory(const std::string& identifier, std::function<std::shared_ptr<UITableViewHeaderFooterView>(const std::string&)> factory)
{
    m_headerFactories[identifier] = std::move(factory);
}

// In content coordinates, from the stored geometry, so the row need not be on screen. An index
// path out of range gives CGRectZero.
CGRect UITableView::rectForRowAtIndexPath(const NSIndexPath& ip)
{
    ensureGeometry();
    if (ip.section < 0 || ip.section >= long(m_sections.size()))
        return CGRectZero;
    const auto& g = m_sections[ip.section];
    if (ip.row < 0 || ip.row >= long(g.rowHeights.size()))
        return CGRectZero;
    return CGRectMake(0, g.rowTops[ip.row], bounds().size.width, g.rowHeights[ip.row]);
}

CGRect UITableView::rectForSection(long section)
{
    ensureGeometry();
    if (section < 0 || section >= long(m_sections.size()))
        return CGRectZero;
    return CGRectMake(0, m_sections[section].top, bounds().size.width, m_sections[section].bottom - m_sections[section].top);
}

// The header's resting place. In a plain table the view itself may sit lower, held at the top edge
// by layoutSupplementaries.
CGRect UITableView::rectForHeaderInSection(long section)
{
    ensureGeometry();
    if (section < 0 || section >= long(m_sections.size()))
        return CGRectZero;
    return CGRectMake(0, m_sections[section].top, bounds().size.width, m_sections[section].headerHeight);
}

CGRect UITableView::rectForFooterInSection(long section)
{
    ensureGeometry();
    if (section < 0 || section >= long(m_sections.size()))
        return CGRectZero;
    const auto& g = m_sections[section];
    return CGRectMake(0, g.bottom - g.footerHeight, bounds().size.width, g.footerHeight);
}

std::optional<NSIndexPath> UITableView::indexPathForRowAtPoint(CGPoint p)
{
    ensureGeometry();
    for (size_t s = 0; s < m_sections.size(); ++s) {
        const auto& g = m_sections[s];
        if (p.y < g.top || p.y >= g.bottom)
            continue;
        // upper_bound finds the first row that starts below the point, so the row before it is the
        // candidate. With tops 22 and 66 and 44-point rows, y = 66 gives the end of the list and
        // thus row 1, while y = 10 gives the beginning, which means the section header.
        auto it = std::upper_bound(g.rowTops.begin(), g.rowTops.end(), p.y);
        if (it == g.rowTops.begin())
            return std::nullopt;
        size_t r = size_t(it - g.rowTops.begin()) - 1;
        if (p.y < g.rowTops[r] + g.rowHeights[r])
            return NSIndexPath::indexPathForRow(long(r), long(s));
        // Past the last row but still inside the section: the point is on the footer.
        return std::nullopt;
    }
    return std::nullopt;
}

std::shared_ptr<UITableViewCell> UITableView::cellForRowAtIndexPath(const NSIndexPath& ip)
{
    // Pending layout is done first, so that m_visible matches the current bounds. A row off screen
    // has no cell and gives null.
    layoutIfNeeded();
    auto it = m_visible.find(ip);
    return it == m_visible.end() ? nullptr : it->second;
}

std::optional<NSIndexPath> UITableView::indexPathForCell(const std::shared_ptr<UITableViewCell>& cell) const
{
    // The map is keyed by index path, so finding a cell means walking the cells on screen.
    for (const auto& [ip, c] : m_visible)
        if (c == cell)
            return ip;
    return std::nullopt;
}

std::vector<NSIndexPath> UITableView::indexPathsForVisibleRows()
{
    layoutIfNeeded();
    std::vector<NSIndexPath> out;
    for (const auto& [ip, c] : m_visible)
        out.push_back(ip);
    return out;
}

std::vector<std::shared_ptr<UITableViewCell>> UITableView::visibleCells()
{
    layoutIfNeeded();
    std::vector<std::shared_ptr<UITableViewCell>> out;
    for (const auto& [ip, c] : m_visible)
        out.push_back(c);
    return out;
}

std::shared_ptr<UIView> UITableView::headerViewForSection(long section)
{
    layoutIfNeeded();
    auto it = m_headers.find(section);
    return it == m_headers.end() ? nullptr : it->second;
}

std::shared_ptr<UIView> UITableView::footerViewForSection(long section)
{
    layoutIfNeeded();
    auto it = m_footers.find(section);
    return it == m_footers.end() ? nullptr : it->second;
}

// Takes one row's cell off screen, tells the delegate and pools the cell. The argument must not
// refer to a key inside m_visible, because the erase below destroys that key while `ip` is still
// needed; the callers pass index paths from copies.
void UITableView::recycle(const NSIndexPath& ip)
{
    auto it = m_visible.find(ip);
    if (it == m_visible.end())
        return;
    auto cell = it->second;
    m_visible.erase(it);
    // An open delete button is closed here, so that the cell does not carry it to its next row.
    if (m_swipedRow == ip) {
        cell->hideDeleteConfirmation();
        m_swipedRow.reset();
    }
    cell->removeFromSuperview();
    if (auto dl = tableDelegate())
        dl->didEndDisplayingCell(*this, cell, ip);
    // A cell without a reuse identifier is not pooled and is released once nothing else holds it.
    if (cell->reuseIdentifier())
        m_reusePool[*cell->reuseIdentifier()].push_back(cell);
}

std::shared_ptr<UITableViewCell> UITableView::makeCell(const NSIndexPath& ip)
{
    auto ds = dataSource();
    if (!ds)
        return nullptr;
    // Cells already in the pool are the ones that are not new.
    size_t pooled = 0;
    for (const auto& [id, v] : m_reusePool)
        pooled += v.size();
    auto cell = ds->cellForRowAtIndexPath(*this, ip);
    size_t pooledAfter = 0;
    for (const auto& [id, v] : m_reusePool)
        pooledAfter += v.size();
    if (!cell) {
        // The platform stops the app here; an empty row is the safer answer.
        Log::warning(std::string("UITableView: ") + "data source returned no cell for " + ip.description());
        cell = UITableViewCell::create(UITableViewCellStyleDefault, std::nullopt);
    }
    // An unchanged pool size means the data source dequeued nothing, and a cell with no table yet
    // was not handed out here before. Both together count it as newly created.
    if (pooledAfter == pooled && !cell->tableView())
        ++m_cellsCreated;
    cell->setTableView(self<UITableView>());
    return cell;
}

std::set<NSIndexPath> UITableView::rowsInRect(const CGRect& visible) const
{
    std::set<NSIndexPath> rows;
    for (size_t s = 0; s < m_sections.size(); ++s) {
        const auto& g = m_sections[s];
        if (g.bottom <= visible.origin.y || g.top >= CGRectGetMaxY(visible))
            continue;
        // Steps back one row from the first that starts below the top edge, to catch a row cut by
        // it. For y from 50 to 150 and 44-point rows at 22, 66, 110 and 154, the walk begins at
        // row 0, which ends at 66, and takes rows 0 to 2; row 3 starts past 150.
        auto first = std::upper_bound(g.rowTops.begin(), g.rowTops.end(), visible.origin.y);
        size_t r = first == g.rowTops.begin() ? 0 : size_t(first - g.rowTops.begin()) - 1;
        for (; r < g.rowTops.size() && g.rowTops[r] < CGRectGetMaxY(visible); ++r)
            if (g.rowTops[r] + g.rowHeights[r] > visible.origin.y)
                rows.insert(NSIndexPath::indexPathForRow(long(r), long(s)));
    }
    return rows;
}

// Brings the views in line with the geometry and the bounds. Cells that left are recycled before
// new ones are made, so a single scroll step can reuse them at once.
void UITableView::updateVisibleCells()
{
    ensureGeometry();
    CGRect visible = bounds();
    const CGFloat width = visible.size.width;
    std::set<NSIndexPath> wanted = rowsInRect(visible);
    // Collected first because recycle erases from the map being walked.
    std::vector<NSIndexPath> gone;
    for (const auto& [ip, c] : m_visible)
        if (!wanted.count(ip))
            gone.push_back(ip);
    for (const auto& ip : gone)
        recycle(ip);
    for (const auto& ip : wanted) {
        const auto& g = m_sections[ip.section];
        CGRect frame = CGRectMake(0, g.rowTops[ip.row], width, g.rowHeights[ip.row]);
        auto it = m_visible.find(ip);
        // A cell already in place keeps its content; the data source is not asked again.
        if (it != m_visible.end()) {
            if (it->second->frame() != frame)
                it->second->setFrame(frame);
            // After an update the row may have become (or stopped being) a section's last.
            applySeparators(ip, *it->second);
            continue;
        }
        auto cell = makeCell(ip);
        if (!cell)
            continue;
        cell->setFrame(frame);
        applySeparators(ip, *cell);
        // Selection is stored by index path and not in the cell, so a pooled cell may carry the
        // state of its former row.
        bool selected = m_selected.count(ip) > 0;
        if (cell->isSelected() != selected)
            cell->setSelected(selected, false);
        // The delegate comes after frame, separators and selection, so what it changes on the cell
        // is not overwritten by them.
        if (auto dl = tableDelegate())
            dl->willDisplayCell(*this, cell, ip);
        // Rows go in at the back: section headers and the table's own header and footer stay above.
        insertSubviewAtIndex(cell, m_backgroundView ? 1 : 0);
        m_visible[ip] = cell;
    }
    layoutSupplementaries(visible);
    layoutEmptyRowLines(m_sectionsEnd);
}

void UITableView::setSeparatorStyle(UITableViewCellSeparatorStyle s)
{
    separatorStyle = s;
    refreshSeparators();
}

void UITableView::setSeparatorColor(const std::shared_ptr<UIColor>& color)
{
    separatorColor = color;
    refreshSeparators();
}

void UITableView::setSeparatorInset(UIEdgeInsets inset)
{
    separatorInset = inset;
    refreshSeparators();
}

void UITableView::refreshSeparators()
{
    if (!m_geometryValid)
        return; // the first layout applies them
    // Separators do not alter row heights, so the cells are redrawn in place without a new layout.
    for (const auto& [ip, cell] : m_visible)
        applySeparators(ip, *cell);
    layoutEmptyRowLines(m_sectionsEnd);
}

void UITableView::applySeparators(const NSIndexPath& ip, UITableViewCell& cell)
{
    // With the separator style None only the inset and colour are filled in, and the line flags
    // keep their defaults.
    UITableViewCell::SeparatorLook look;
    look.tableInset = separatorInset;
    look.color = separatorColor;
    if (separatorStyle != UITableViewCellSeparatorStyleNone && ip.section < long(m_sections.size())) {
        if (m_style == UITableViewStyleGrouped) {
            // A grouped section is closed by full-width lines; inside it the rows are parted by
            // inset ones.
            const bool last = ip.row + 1 >= long(m_sections[ip.section].rowHeights.size());
            // In a grouped section of three rows, row 0 gets a top line and an inset bottom line,
            // row 1 an inset bottom line and row 2 a full-width bottom line. A lone row gets the
            // top line and the full-width one.
            look.bottom = !last;
            look.bottomFullWidth = last;
            look.top = ip.row == 0;
        } else {
            look.bottom = true;
        }
    }
    cell.setSeparatorLook(look);
}

// Draws the lines of the empty rows that fill a plain table below its last section. `coverFrom` is
// where that area may appear to start: during an update it is the old end of the sections,
// otherwise the current one.
void UITableView::layoutEmptyRowLines(CGFloat coverFrom)
{
    const bool wanted = m_style == UITableViewStylePlain && separatorStyle != UITableViewCellSeparatorStyleNone && !m_tableFooterView
        && rowHeight > 0;
    if (!wanted) {
        if (m_emptyRowLines)
            m_emptyRowLines->setHidden(true);
        return;
    }
    if (!m_emptyRowLines) {
        m_emptyRowLines = CALayer::layer();
        layer()->addSublayer(m_emptyRowLines);
    }
    const CGRect b = bounds();
    // One device pixel: 0.5 points at scale 2.
    const CGFloat hairline = 1 / std::max<CGFloat>(1, UIScreen::mainScreen()->scale());
    const CGFloat top = m_sectionsEnd;
    // Line k (from 1) sits at the bottom of the k-th empty row below `top`.
    const CGFloat span = CGRectGetMaxY(b) - std::min(top, coverFrom);
    // Line k shows when its top, k * rowHeight - hairline, lies above the end of the span. With a
    // span of 200, rows of 44 and a hairline of 0.5, 200.5 / 44 is about 4.56, which rounds up to
    // 5 and leaves 4 lines; the fourth sits at 175.5, and a fifth would be at 219.5.
    size_t count = span > 0 ? size_t(std::max<CGFloat>(0, std::ceil((span + hairline) / rowHeight) - 1)) : 0;
    count = std::min(count, kMostEmptyRowLines);
    m_emptyRowLines->setHidden(count == 0);
    m_emptyRowLines->setFrame(CGRectMake(0, top, b.size.width, std::max<CGFloat>(0, span)));
    const CGFloat x = separatorInset.left;
    const CGFloat w = std::max<CGFloat>(0, b.size.width - separatorInset.left - separatorInset.right);
    auto colour = (separatorColor ? separatorColor : UIColor::colorWithRed(200 / 255.0, 199 / 255.0, 204 / 255.0, 1))->CGColor();
    // Line layers are added as needed and not removed; the surplus is hidden below and used again
    // when the area grows.
    while (m_emptyRowLines->sublayers().size() < count)
        m_emptyRowLines->addSublayer(CALayer::layer());
    const auto lines = m_emptyRowLines->sublayers();
    for (size_t k = 0; k < lines.size(); ++k) {
        const auto& line = lines[k];
        line->setHidden(k >= count || w <= 0);
        if (k >= count)
            continue;
        line->setFrame(CGRectMake(x, CGFloat(k + 1) * rowHeight - hairline, w, hairline));
        line->setBackgroundColor(colour);
    }
}

// A view from the delegate wins over the data source's title, and null means the section shows
// nothing here.
std::shared_ptr<UIView> UITableView::makeSupplementary(long section, bool header)
{
    auto dl = tableDelegate();
    std::shared_ptr<UIView> v;
    if (dl)
        v = header ? dl->viewForHeaderInSection(*this, section) : dl->viewForFooterInSection(*this, section);
    if (v)
        return v;
    const auto& g = m_sections[section];
    const auto& title = header ? g.headerTitle : g.footerTitle;
    if (!title)
        return nullptr;
    // Headers and footers built from titles share one pool, so text, font and colours are set
    // again for every use.
    auto hf = dequeueReusableHeaderFooterViewWithIdentifier("UITableViewHeaderFooterView.title");
    if (!hf)
        hf = UITableViewHeaderFooterView::create(std::string("UITableViewHeaderFooterView.title"));
    auto label = hf->textLabel();
    label->setText(m_style == UITableViewStyleGrouped && header ? *title : *title);
    label->setFont(UIFont::systemFontOfSize(m_style == UITableViewStyleGrouped ? 13 : 15));
    label->setTextColor(m_style == UITableViewStyleGrouped ? UIColor::colorWithRed(0.43, 0.43, 0.45, 1) : UIColor::blackColor());
    if (m_style == UITableViewStylePlain)
        hf->setBackgroundColor(UIColor::colorWithRed(247 / 255.0, 247 / 255.0, 247 / 255.0, 1));
    return hf;
}

void UITableView::layoutSupplementaries(const CGRect& visible)
{
    const CGFloat width = visible.size.width;
    // The content y just under the top inset, where a plain table pins a header. The clamp below
    // lets the next section push it away: for a section from 100 to 400 with a 22-point header and
    // no footer, a top of 385 puts the header at 378, so it ends at 400.
    const CGFloat top = visible.origin.y + contentInset().top;
    for (int kind = 0; kind < 2; ++kind) {
        bool header = kind == 0;
        auto& views = header ? m_headers : m_footers;
        for (size_t s = 0; s < m_sections.size(); ++s) {
            const auto& g = m_sections[s];
            CGFloat h = header ? g.headerHeight : g.footerHeight;
            CGRect frame = header ? CGRectMake(0, g.top, width, h) : CGRectMake(0, g.bottom - h, width, h);
            // Plain tables keep a section's header at the top while the section is on screen.
            if (header && m_style == UITableViewStylePlain && h > 0)
                frame.origin.y = std::clamp(top, g.top, std::max(g.top, g.bottom - g.footerHeight - h));
            bool onScreen = h > 0 && CGRectIntersectsRect(frame, visible);
            auto it = views.find(long(s));
            if (!onScreen) {
                if (it != views.end()) {
                    it->second->removeFromSuperview();
                    // Only views of the header/footer class with an identifier go to the pool;
                    // other views from the delegate are let go and requested again when needed.
                    if (auto hf = std::dynamic_pointer_cast<UITableViewHeaderFooterView>(it->second))
                        if (hf->reuseIdentifier())
                            m_headerPool[*hf->reuseIdentifier()].push_back(hf);
                    views.erase(it);
                }
                continue;
            }
            if (it == views.end()) {
                auto v = makeSupplementary(long(s), header);
                if (!v)
                    continue;
                // Added in front, while cells go in at the back, so that rows scroll under a
                // pinned header.
                addSubview(v);
                it = views.emplace(long(s), v).first;
            }
            it->second->setFrame(frame);
        }
    }
}

void UITableView::contentOffsetDidChange()
{
    // Layout and updates place the cells themselves. Handling an offset change in the middle of an
    // update would recycle cells that are still needed for the animation.
    if (!m_inLayout && !m_applyingUpdate)
        updateVisibleCells();
}

void UITableView::layoutSubviews()
{
    UIScrollView::layoutSubviews();
    m_inLayout = true;
    if (m_backgroundView)
        m_backgroundView->setFrame(bounds());
    ensureGeometry();
    // Valid geometry is kept when only the width changes, so the content width is brought up to
    // date here.
    if (contentSize().width != bounds().size.width)
        setContentSize(CGSizeMake(bounds().size.width, contentSize().height));
    updateVisibleCells();
    m_inLayout = false;
}

void UITableView::drawRect(CGRect rect)
{
    UIScrollView::drawRect(rect);
}

std::optional<NSIndexPath> UITableView::indexPathForSelectedRow() const
{
    if (m_selected.empty())
        return std::nullopt;
    // The first in the set's order, not the row selected most recently.
    return *m_selected.begin();
}

std::vector<NSIndexPath> UITableView::indexPathsForSelectedRows() const
{
    return { m_selected.begin(), m_selected.end() };
}

// Selection from code: no delegate method for selecting or deselecting is called, in contrast to
// tapRowAtPoint. A missing index path clears the selection, even when several rows may be
// selected.
void UITableView::selectRowAtIndexPath(const std::optional<NSIndexPath>& ip, bool animated, UITableViewScrollPosition scrollPosition)
{
    if (!allowsMultipleSelection || !ip) {
        // A copy, since deselectRowAtIndexPath erases from m_selected.
        auto old = m_selected;
        for (const auto& s : old)
            if (!ip || s != *ip)
                deselectRowAtIndexPath(s, animated);
    }
    if (!ip)
        return;
    ensureGeometry();
    if (ip->section >= long(m_sections.size()) || ip->row >= long(m_sections[ip->section].rowHeights.size()))
        return;
    // A row off screen is recorded as well; updateVisibleCells marks its cell when it scrolls in.
    m_selected.insert(*ip);
    if (auto it = m_visible.find(*ip); it != m_visible.end())
        it->second->setSelected(true, animated);
    if (scrollPosition != UITableViewScrollPositionNone)
        scrollToRowAtIndexPath(*ip, scrollPosition, animated);
}

void UITableView::deselectRowAtIndexPath(const NSIndexPath& ip, bool animated)
{
    m_selected.erase(ip);
    if (auto it = m_visible.find(ip); it != m_visible.end())
        it->second->setSelected(false, animated);
}

void UITableView::scrollToRowAtIndexPath(const NSIndexPath& ip, UITableViewScrollPosition position, bool animated)
{
    CGRect r = rectForRowAtIndexPath(ip);
    // rectForRowAtIndexPath answers an unknown row with CGRectZero, which stops the scroll here; a
    // default index path is let through.
    if (r.size.height <= 0 && r.origin.y <= 0 && ip != NSIndexPath {})
        return;
    UIEdgeInsets inset = contentInset();
    CGFloat visibleHeight = bounds().size.height - inset.top - inset.bottom;
    CGFloat y = contentOffset().y;
    // Example: bounds 480 high with insets of 64 above and 49 below leave 367 visible. A 44-point
    // row at 600 goes to offset 536 for Top, 374.5 for Middle and 213 for Bottom.
    switch (position) {
    case UITableViewScrollPositionTop:
        y = r.origin.y - inset.top;
        break;
    case UITableViewScrollPositionMiddle:
        y = CGRectGetMidY(r) - visibleHeight / 2 - inset.top;
        break;
    case UITableViewScrollPositionBottom:
        y = CGRectGetMaxY(r) - visibleHeight - inset.top;
        break;
    // None scrolls as little as possible: a row above the visible part goes to its top, one below
    // it to its bottom, and a row in full view leaves the offset unchanged.
    case UITableViewScrollPositionNone:
        if (r.origin.y < y + inset.top)
            y = r.origin.y - inset.top;
        else if (CGRectGetMaxY(r) > y + inset.top + visibleHeight)
            y = CGRectGetMaxY(r) - visibleHeight - inset.top;
        break;
    }
    // Rows near either end cannot reach the wished position, so the offset stops at the scroll
    // limits.
    y = std::clamp(y, minimumContentOffset().y, maximumContentOffset().y);
    setContentOffset(CGPointMake(contentOffset().x, y), animated);
}

void UITableView::handleTap()
{
    CGPoint p = m_tap->locationInView(self<UIView>());
    tapRowAtPoint(p);
}

// The path of a user's tap. The delegate may refuse the highlight, refuse the selection or name
// another row; after that, old rows are deselected and reported before the new one is selected and
// reported.
void UITableView::tapRowAtPoint(CGPoint p)
{
    if (m_swipedRow) {
        // A tap while a delete button shows: on the button it deletes, anywhere else it hides.
        auto it = m_visible.find(*m_swipedRow);
        if (it != m_visible.end() && it->second->deleteConfirmationButton()) {
            auto button = it->second->deleteConfirmationButton();
            // The button tests points in its own coordinates, so the table's point is converted
            // first.
            CGPoint inButton = convertPointToView(p, button);
            if (button->pointInside(inButton, nullptr)) {
                confirmDelete();
                return;
            }
        }
        // The tap is used up by closing the button and selects nothing.
        hideDeleteConfirmation();
        return;
    }
    // A tap while the table still coasts selects nothing.
    if (!allowsSelection || isDecelerating())
        return;
    auto ip = indexPathForRowAtPoint(p);
    if (!ip)
        return;
    auto dl = tableDelegate();
    if (dl && !dl->shouldHighlightRowAtIndexPath(*this, *ip))
        return;
    // With multiple selection a second tap on a row takes it out again, without asking
    // willSelectRowAtIndexPath.
    if (allowsMultipleSelection && m_selected.count(*ip)) {
        deselectRowAtIndexPath(*ip, false);
        if (dl)
            dl->didDeselectRowAtIndexPath(*this, *ip);
        return;
    }
    // From here on `target` counts, not `ip`: the delegate may answer with a different row, or
    // with none to refuse.
    std::optional<NSIndexPath> target = dl ? dl->willSelectRowAtIndexPath(*this, *ip) : ip;
    if (!target)
        return;
    if (!allowsMultipleSelection) {
        auto old = m_selected;
        for (const auto& s : old) {
            if (s == *target)
                continue;
            deselectRowAtIndexPath(s, false);
            if (dl)
                dl->didDeselectRowAtIndexPath(*this, s);
        }
    }
    selectRowAtIndexPath(*target, false, UITableViewScrollPositionNone);
    if (dl)
        dl->didSelectRowAtIndexPath(*this, *target);
}

void UITableView::handleSwipe()
{
    CGPoint p = m_swipe->locationInView(self<UIView>());
    if (auto ip = indexPathForRowAtPoint(p))
        beginSwipeToDelete(*ip);
}

// Returns true only when the delete button is showing. The data source must allow editing, the
// delegate, if there is one, must give the delete style, and the row must be on screen.
bool UITableView::beginSwipeToDelete(const NSIndexPath& ip)
{
    auto ds = dataSource();
    if (!ds || !ds->canEditRowAtIndexPath(*this, ip))
        return false;
    auto dl = tableDelegate();
    if (dl && dl->editingStyleForRowAtIndexPath(*this, ip) != UITableViewCellEditingStyleDelete)
        return false;
    // One row at a time: an open button is closed before the next is shown. This also clears
    // m_swipedRow, so it has to come before the assignment below.
    hideDeleteConfirmation();
    auto cell = cellForRowAtIndexPath(ip);
    if (!cell)
        return false;
    // The delegate's title for this row comes first, then the table's own, then this literal.
    std::string title = deleteConfirmationTitle.value_or("删除");
    if (dl)
        if (auto t = dl->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, ip))
            title = *t;
    // The table holds the cell and the cell may hold this closure, so the table is captured
    // weakly.
    std::weak_ptr<UITableView> weak = self<UITableView>();
    cell->showDeleteConfirmation(title, [weak] {
        if (auto strong = weak.lock())
            strong->confirmDelete();
    });
    m_swipedRow = ip;
    return true;
}

void UITableView::hideDeleteConfirmation()
{
    if (!m_swipedRow)
        return;
    if (auto it = m_visible.find(*m_swipedRow); it != m_visible.end())
        it->second->hideDeleteConfirmation();
    m_swipedRow.reset();
}

void UITableView::confirmDelete()
{
    if (!m_swipedRow)
        return;
    // The row is copied and the button closed before the data source is called, because its answer
    // is usually a row deletion that renumbers the rows. The table itself removes nothing here.
    NSIndexPath ip = *m_swipedRow;
    hideDeleteConfirmation();
    if (auto ds = dataSource())
        ds->commitEditingStyle(*this, UITableViewCellEditingStyleDelete, ip);
}

void UITableView::setEditing(bool editing, bool animated)
{
    m_editing = editing;
    if (!editing)
        hideDeleteConfirmation();
    for (const auto& [ip, c] : m_visible)
        c->setEditing(editing, animated);
}

// --- Updates ---
//
// Every change is gathered into the pending batch; the outermost endUpdates (or the change itself,
// outside beginUpdates/endUpdates) applies it: the geometry is read again from the data source,
// checked against the batch, and the rows on screen go to their new places.


void UITableView::beginUpdates()
{
    // Nested calls only raise the depth and share the outer batch.
    if (m_updateDepth++ == 0 && !m_pending)
        m_pending = std::make_unique<PendingUpdate>();
}

void UITableView::endUpdates()
{
    if (m_updateDepth == 0) {
        Log::warning("UITableView: endUpdates without beginUpdates; ignored");
        return;
    }
    if (--m_updateDepth > 0)
        return;
    // Taken out of m_pending before it is applied, so changes made by callbacks during the update
    // start a batch of their own.
    auto pending = std::move(m_pending);
    if (pending)
        applyUpdate(*pending);
}

void UITableView::insertRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths, UITableViewRowAnimation animation)
{
    // The call's own begin/end pair makes it a complete batch when it stands alone and part of the
    // caller's batch inside an outer pair. The other change methods work the same way.
    beginUpdates();
    m_pending->changes.insertRows(indexPaths);
    for (const auto& ip : indexPaths)
        m_pending->rowsIn[ip] = animation;
    m_pending->note(animation);
    endUpdates();
}

void UITableView::deleteRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths, UITableViewRowAnimation animation)
{
    beginUpdates();
    m_pending->changes.deleteRows(indexPaths);
    // Deleted rows are named by their index paths before the update, inserted ones by those after
    // it.
    for (const auto& ip : indexPaths)
        m_pending->rowsOut[ip] = animation;
    m_pending->note(animation);
    endUpdates();
}

void UITableView::reloadRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths, UITableViewRowAnimation animation)
{
    beginUpdates();
    m_pending->changes.reloadRows(indexPaths);
    // Filed as leaving: the old cell goes out with this animation while its replacement fades in
    // on the spot.
    for (const auto& ip : indexPaths)
        m_pending->rowsOut[ip] = animation;
    m_pending->note(animation);
    endUpdates();
}

void UITableView::insertSections(const std::set<long>& sections, UITableViewRowAnimation animation)
{
    beginUpdates();
    m_pending->changes.insertSections(sections);
    for (long s : sections)
        m_pending->sectionsIn[s] = animation;
    m_pending->note(animation);
    endUpdates();
}

void UITableView::deleteSections(const std::set<long>& sections, UITableViewRowAnimation animation)
{
    beginUpdates();
    m_pending->changes.deleteSections(sections);
    for (long s : sections)
        m_pending->sectionsOut[s] = animation;
    m_pending->note(animation);
    endUpdates();
}

void UITableView::reloadSections(const std::set<long>& sections, UITableViewRowAnimation animation)
{
    beginUpdates();
    m_pending->changes.reloadSections(sections);
    // Only the leaving side is recorded, so a row coming in that finds no other entry falls back
    // to a fade.
    for (long s : sections)
        m_pending->sectionsOut[s] = animation;
    m_pending->note(animation);
    endUpdates();
}

namespace {

// Where a view is on screen now: in the middle of an animation that is not its model frame.
CGRect shownFrame(const UIView& view)
{
    // Starting from the presentation layer lets an update that interrupts another go on from where
    // the view appears, without a jump.
    if (view.layer()->hasAnimations())
        return view.layer()->presentationLayer()->frame();
    return view.frame();
}

// A row coming in (or going out) with `animation`: the frame it comes from (goes to) beside its
// place, and whether it fades.
std::pair<CGRect, bool> besidePlace(CGRect frame, UITableViewRowAnimation animation)
{
    // For a 320 by 44 row at y = 88, Left gives x = -320 without a fade, and Top gives y = 44 with
    // one. The default stays in place and fades.
    switch (animation) {
    case UITableViewRowAnimationLeft:
        frame.origin.x -= frame.size.width;
        return { frame, false };
    case UITableViewRowAnimationRight:
        frame.origin.x += frame.size.width;
        return { frame, false };
    case UITableViewRowAnimationTop:
        frame.origin.y -= frame.size.height;
        return { frame, true };
    case UITableViewRowAnimationBottom:
        frame.origin.y += frame.size.height;
        return { frame, true };
    default:
        return { frame, true };
    }
}

} // namespace

std::vector<long> UITableView::rowCounts() const
{
    std::vector<long> counts;
    counts.reserve(m_sections.size());
    for (const auto& g : m_sections)
        counts.push_back(long(g.rowHeights.size()));
    return counts;
}

// Applies one batch in a fixed order: save the old state, read the new geometry, check it,
// renumber the views, lay out, then animate from the saved frames. Old positions cannot be
// recovered after the rebuild, so nothing may be saved later than that.
void UITableView::applyUpdate(PendingUpdate& update)
{
    if (update.changes.empty())
        return;
    // Before the first layout nothing of the old data is on screen (or known) to animate from.
    if (!m_geometryValid) {
        reloadData();
        return;
    }
    // Closed while m_swipedRow still uses the old numbering.
    hideDeleteConfirmation();
    const std::vector<long> before = rowCounts();
    const std::vector<SectionGeometry> oldSections = m_sections;
    const CGFloat oldSectionsEnd = m_sectionsEnd;
    rebuildGeometry();
    const std::vector<long> after = rowCounts();
    const ListUpdate& changes = update.changes;
    // Counts before, counts after and the changes must agree; if they do not, old rows cannot be
    // matched to new ones.
    if (std::string problem = changes.check(before, after); !problem.empty()) {
        // The platform stops the app here. The data source is what is true: show it as it is.
        Log::warning("UITableView: invalid update: " + problem + " (the table reloads its data instead)");
        reloadData();
        return;
    }

    std::set<NSIndexPath> selected;
    // A selected row moves with its data: with row 3 selected, deleting row 1 leaves row 2
    // selected. Rows that were deleted drop out.
    for (const auto& ip : m_selected)
        if (auto n = changes.newIndexPath(ip))
            selected.insert(*n);
    m_selected = std::move(selected);

    // Cells that stay keep their view under their new index paths; the others leave.
    std::map<const UIView*, CGRect> wasAt;
    std::map<NSIndexPath, std::shared_ptr<UITableViewCell>> kept;
    std::vector<std::pair<std::shared_ptr<UITableViewCell>, NSIndexPath>> removed;
    for (const auto& [ip, cell] : m_visible) {
        // Keyed by view and not by index path, because the index paths change in this very loop.
        wasAt[cell.get()] = shownFrame(*cell);
        auto n = changes.newIndexPath(ip);
        // A reloaded row has a new index path too, but its old cell leaves so that the data source
        // is asked for a fresh one.
        if (n && !changes.isReloaded(ip))
            kept[*n] = cell;
        else
            removed.emplace_back(cell, ip);
    }
    m_visible = std::move(kept);
    std::vector<std::shared_ptr<UIView>> removedSupplementaries;
    // Headers and footers are renumbered by section in the same way as cells.
    for (auto* views : { &m_headers, &m_footers }) {
        std::map<long, std::shared_ptr<UIView>> moved;
        for (const auto& [s, v] : *views) {
            wasAt[v.get()] = shownFrame(*v);
            auto n = changes.newSection(s);
            if (n && !changes.isSectionReloaded(s))
                moved[*n] = v;
            else
                removedSupplementaries.push_back(v);
        }
        *views = std::move(moved);
    }
    if (m_tableFooterView)
        wasAt[m_tableFooterView.get()] = shownFrame(*m_tableFooterView);

    // Shorter content brings the offset back inside it (without laying the rows out twice).
    m_applyingUpdate = true;
    // Skipped while a finger holds the content. The flag around it keeps contentOffsetDidChange
    // from recycling cells before the animation has collected them.
    if (!isTracking() && contentOffset().y > maximumContentOffset().y)
        setContentOffset(CGPointMake(contentOffset().x, maximumContentOffset().y));
    m_applyingUpdate = false;

    // Rows pushed out of the bounds slide there before they go back to the pool.
    std::set<NSIndexPath> wanted = rowsInRect(bounds());
    std::vector<std::pair<std::shared_ptr<UITableViewCell>, NSIndexPath>> pushedOut;
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        // Taken out of m_visible before updateVisibleCells, which would otherwise recycle these
        // cells and remove them at once.
        pushedOut.emplace_back(it->second, it->first);
        it = m_visible.erase(it);
    }
    // Leaving cells are not in the pool yet, so the data source cannot dequeue a view here that
    // has still to slide or fade out.
    updateVisibleCells();

    // Does the end of recycle for a cell that is no longer in m_visible. The table may be null
    // when it was released during the animation; then the view is only removed.
    auto finishCell = [](UITableView* table, const std::shared_ptr<UITableViewCell>& cell, const NSIndexPath& ip) {
        cell->removeFromSuperview();
        if (!table)
            return;
        if (auto dl = table->tableDelegate())
            dl->didEndDisplayingCell(*table, cell, ip);
        if (cell->reuseIdentifier())
            table->m_reusePool[*cell->reuseIdentifier()].push_back(cell);
    };
    auto finishSupplementary = [](UITableView* table, const std::shared_ptr<UIView>& v) {
        v->removeFromSuperview();
        if (auto hf = std::dynamic_pointer_cast<UITableViewHeaderFooterView>(v); table && hf && hf->reuseIdentifier())
            table->m_headerPool[*hf->reuseIdentifier()].push_back(hf);
    };
    // Without animation the new layout already stands, so the leaving views are finished at once.
    if (!update.animated) {
        for (auto& [cell, ip] : removed)
            finishCell(this, cell, ip);
        for (auto& [cell, ip] : pushedOut)
            finishCell(this, cell, ip);
        for (auto& v : removedSupplementaries)
            finishSupplementary(this, v);
        return;
    }

    ListAnimation animation;
    for (const auto& [ip, cell] : m_visible) {
        if (auto it = wasAt.find(cell.get()); it != wasAt.end()) {
            // A view that was on screen moves from its saved frame; one whose frame did not change
            // needs no animation.
            if (it->second != cell->frame())
                animation.moves.push_back({ cell, it->second });
            continue;
        }
        // No saved frame means the cell was made by this update: its row scrolled in, was reloaded
        // or was inserted. The old index path tells these apart.
        auto old = changes.oldIndexPath(ip);
        if (old && !changes.isReloaded(*old) && old->section < long(oldSections.size())
            && old->row < long(oldSections[old->section].rowTops.size())) {
            // Off screen before: it slides in from where it was.
            const auto& g = oldSections[old->section];
            animation.moves.push_back({ cell, CGRectMake(0, g.rowTops[old->row], cell->frame().size.width, g.rowHeights[old->row]) });
            continue;
        }
        auto [from, fade] = old ? besidePlace(cell->frame(), update.out(*old)) : besidePlace(cell->frame(), update.in(ip));
        if (old)
            from = cell->frame(); // a reloaded row fades in where the old one fades out
        animation.appearing.push_back({ cell, from, fade || bool(old) });
    }
    for (auto* views : { &m_headers, &m_footers })
        for (const auto& [s, v] : *views) {
            // A header or footer without a saved frame is new on screen and fades in where it
            // stands.
            if (auto it = wasAt.find(v.get()); it != wasAt.end()) {
                if (it->second != v->frame())
                    animation.moves.push_back({ v, it->second });
            } else {
                animation.appearing.push_back({ v, v->frame(), true });
            }
        }
    if (m_tableFooterView)
        if (auto it = wasAt.find(m_tableFooterView.get()); it != wasAt.end() && it->second != m_tableFooterView->frame())
            animation.moves.push_back({ m_tableFooterView, it->second });
    // Leaving rows go behind the others, which slide over them.
    const long back = m_backgroundView ? 1 : 0;
    for (auto& [cell, ip] : removed) {
        // Put back to where it was seen, so that the way out starts there.
        cell->setFrame(wasAt[cell.get()]);
        insertSubviewAtIndex(cell, back);
        auto [to, fade] = besidePlace(cell->frame(), update.out(ip));
        animation.leaving.push_back({ cell, to, fade });
    }
    for (auto& v : removedSupplementaries)
        animation.leaving.push_back({ v, v->frame(), true });
    for (auto& [cell, ip] : pushedOut) {
        // `ip` is already the new index path here, since the cell was kept and renumbered before
        // it was pushed out. It therefore slides to its place in the new geometry.
        const auto& g = m_sections[ip.section];
        CGRect to = CGRectMake(0, g.rowTops[ip.row], bounds().size.width, g.rowHeights[ip.row]);
        cell->setFrame(wasAt[cell.get()]);
        animation.leaving.push_back({ cell, to, false });
    }
    // The empty rows' lines glide with the end of the last section.
    if (m_emptyRowLines && !m_emptyRowLines->isHidden() && oldSectionsEnd != m_sectionsEnd) {
        // Laid out again from the old end so that the shifted lines still reach the bottom. With
        // the end going from 200 to 244 and the bounds ending at 480, the span is 280 and not 236,
        // which covers the 44 points the layer starts higher.
        layoutEmptyRowLines(oldSectionsEnd);
        auto glide = CABasicAnimation::animationWithKeyPath("position.y");
        glide->setAdditive(true);
        // The layer already has its new position, so the additive offset starts at the old one and
        // runs to 0: from -44 in that example.
        glide->setFromValue(double(oldSectionsEnd - m_sectionsEnd));
        glide->setToValue(0.0);
        glide->setDuration(kRowAnimationDuration);
        glide->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut));
        m_emptyRowLines->addAnimation(glide, kEmptyRowLinesGlideKey);
    }
    std::weak_ptr<UITableView> weak = self<UITableView>();
    // Leaving views are held by the closure until the animation ends, and only then are they
    // removed, reported and pooled. The table is held weakly, so a running animation does not keep
    // it alive.
    animation.run(kRowAnimationDuration, [weak, removed, pushedOut, removedSupplementaries, finishCell, finishSupplementary] {
        auto strong = weak.lock();
        for (auto& [cell, ip] : removed)
            finishCell(strong.get(), cell, ip);
        for (auto& [cell, ip] : pushedOut)
            finishCell(strong.get(), cell, ip);
        for (auto& v : removedSupplementaries)
            finishSupplementary(strong.get(), v);
    });
}
