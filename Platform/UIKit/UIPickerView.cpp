/*
 * Shows each component as a scroll view of row views and keeps the selected row on a central band.
 * A reload runs rebuild, which fetches rows, heights and a valid selection, and then placeColumns,
 * which turns these into frames and offsets, so the order matters. A drag comes back through the
 * scroll callbacks: the target is snapped to a row, and settle records the row once the column
 * rests and tells the delegate if it changed. All of this works on m_columns, whose index is the
 * component number.
 */
#include <UIKit/UIPickerView.h>

#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>

#include <algorithm>
#include <cmath>

namespace {
constexpr CGFloat kDefaultRowHeight = 32;
constexpr CGFloat kDefaultHeight = 216;
} // namespace

std::shared_ptr<UIPickerView> UIPickerView::create(CGRect frame) { return makeObject<UIPickerView>(frame); }

UIPickerView::UIPickerView(CGRect frame)
    : UIView(frame)
{
    setClipsToBounds(true);
    m_band = UIView::create();
    // The band lies in front of the columns, so it must let touches through to them.
    m_band->setUserInteractionEnabled(false);
    m_band->setHidden(true);
    for (int i = 0; i < 2; ++i) {
        auto line = UIView::create();
        line->setBackgroundColor(UIColor::colorWithWhite(0.8, 1));
        // The tags let placeColumns find the top line (1) and the bottom line (2) again.
        line->setTag(i + 1);
        m_band->addSubview(line);
    }
}

void UIPickerView::setDataSource(const std::shared_ptr<UIPickerViewDataSource>& d)
{
    m_dataSource = d;
    reloadAllComponents();
}

void UIPickerView::setDelegate(const std::shared_ptr<UIPickerViewDelegate>& d)
{
    m_delegate = d;
    reloadAllComponents();
}

void UIPickerView::setShowsSelectionIndicator(bool v)
{
    showsSelectionIndicator = v;
    m_band->setHidden(!v);
}

long UIPickerView::numberOfRowsInComponent(long component) const
{
    if (component < 0 || component >= numberOfComponents())
        return 0;
    return long(m_columns[size_t(component)].rows.size());
}

void UIPickerView::reloadAllComponents()
{
    auto source = dataSource();
    long count = source ? std::max(0L, source->numberOfComponentsInPickerView(*this)) : 0;
    // Only surplus columns go and only lacking ones are made, so the others keep their scroll view
    // and selection across a reload.
    while (long(m_columns.size()) > count) {
        m_columns.back().scroll->removeFromSuperview();
        m_columns.pop_back();
    }
    while (long(m_columns.size()) < count) {
        Column c;
        c.scroll = UIScrollView::create();
        c.scroll->setShowsVerticalScrollIndicator(false);
        c.scroll->setAlwaysBounceVertical(true);
        c.scroll->setDelegate(self<UIPickerView>());
        // The column count as index puts the new scroll view after the earlier columns and behind
        // the band.
        insertSubviewAtIndex(c.scroll, long(m_columns.size()));
        m_columns.push_back(std::move(c));
    }
    // Until this is set, layoutSubviews loads the picker; afterwards it only places the columns.
    m_loaded = true;
    for (long i = 0; i < count; ++i)
        rebuild(i);
    placeColumns();
}

void UIPickerView::reloadComponent(long component)
{
    if (component < 0 || component >= numberOfComponents())
        return;
    rebuild(component);
    placeColumns();
}

// The caller must have checked the component; it indexes m_columns directly. The rows get their
// frames only in the placeColumns that follows.
void UIPickerView::rebuild(long component)
{
    Column& c = m_columns[size_t(component)];
    auto source = dataSource();
    auto d = delegate();
    long rows = source ? std::max(0L, source->numberOfRowsInComponent(*this, component)) : 0;
    CGFloat h = d ? d->rowHeightForComponent(*this, component) : 0;
    c.rowHeight = h > 0 ? h : kDefaultRowHeight;
    // The old views are set aside so each can be offered for reuse at its row and the unused ones
    // removed afterwards.
    std::vector<std::shared_ptr<UIView>> old = std::move(c.rows);
    c.rows.clear();
    for (long r = 0; r < rows; ++r) {
        std::shared_ptr<UIView> reuse = size_t(r) < old.size() ? old[size_t(r)] : nullptr;
        std::shared_ptr<UIView> view = d ? d->viewForRow(*this, r, component, reuse) : nullptr;
        if (!view) {
            // An old view serves again only if it is a label; after a delegate's view of another
            // kind a new label is made.
            auto label = std::dynamic_pointer_cast<UILabel>(reuse);
            if (!label) {
                label = UILabel::create();
                label->setTextAlignment(NSTextAlignmentCenter);
                label->setFont(UIFont::systemFontOfSize(21));
            }
            label->setText(d ? d->titleForRow(*this, r, component) : std::nullopt);
            view = label;
        }
        c.rows.push_back(view);
    }
    // The search covers all rows, because the delegate may return an old view for a different row.
    for (auto& v : old)
        if (std::find(c.rows.begin(), c.rows.end(), v) == c.rows.end())
            v->removeFromSuperview();
    for (auto& v : c.rows)
        if (v->superview() != c.scroll)
            c.scroll->addSubview(v);
    // The selection survives where it can: row 9 with 4 rows left becomes 3. No rows gives 0,
    // since the clamp's upper bound would be -1.
    c.selected = rows == 0 ? 0 : std::clamp(c.selected, 0L, rows - 1);
}

void UIPickerView::placeColumns()
{
    CGRect b = bounds();
    const long n = numberOfComponents();
    auto d = delegate();
    std::vector<CGFloat> widths(size_t(n), 0);
    CGFloat total = 0;
    for (long i = 0; i < n; ++i) {
        CGFloat w = d ? d->widthForComponent(*this, i) : 0;
        widths[size_t(i)] = w > 0 ? w : (n ? b.size.width / CGFloat(n) : 0);
        total += widths[size_t(i)];
    }
    // Columns 200 wide in total start at 60 in a picker 320 wide; columns wider than the picker
    // start at its left edge.
    CGFloat x = std::max<CGFloat>(0, (b.size.width - total) / 2);
    CGFloat bandHeight = kDefaultRowHeight;
    for (long i = 0; i < n; ++i) {
        Column& c = m_columns[size_t(i)];
        const CGFloat w = widths[size_t(i)];
        // The inset lets the first and last rows reach the middle. At height 216 and row height 32
        // it is 92, so row 0 rests at offset -92 and row 3 at 96 - 92 = 4.
        const CGFloat inset = (b.size.height - c.rowHeight) / 2;
        c.scroll->setFrame(CGRectMake(x, 0, w, b.size.height));
        c.scroll->setContentInset(UIEdgeInsetsMake(inset, 0, inset, 0));
        c.scroll->setContentSize(CGSizeMake(w, c.rowHeight * CGFloat(c.rows.size())));
        for (size_t r = 0; r < c.rows.size(); ++r)
            c.rows[r]->setFrame(CGRectMake(0, c.rowHeight * CGFloat(r), w, c.rowHeight));
        // A column the user is moving keeps its offset; otherwise a layout in mid-scroll would
        // throw it back to the old selection.
        if (!c.scroll->isDragging() && !c.scroll->isDecelerating())
            c.scroll->setContentOffset(CGPointMake(0, c.rowHeight * CGFloat(c.selected) - inset));
        // The last column's row height sets the band; without columns it stays 32.
        bandHeight = c.rowHeight;
        x += w;
    }
    m_band->setFrame(CGRectMake(0, (b.size.height - bandHeight) / 2, b.size.width, bandHeight));
    if (auto top = m_band->viewWithTag(1))
        top->setFrame(CGRectMake(0, 0, b.size.width, 0.5));
    if (auto bottom = m_band->viewWithTag(2))
        bottom->setFrame(CGRectMake(0, bandHeight - 0.5, b.size.width, 0.5));
    // Reordering subviews asks for layout again, so only when the band is not already in front.
    if (m_band->superview().get() != this || subviews().back() != m_band)
        addSubview(m_band);
}

void UIPickerView::layoutSubviews()
{
    UIView::layoutSubviews();
    if (!m_loaded)
        reloadAllComponents();
    else
        placeColumns();
}

CGSize UIPickerView::sizeThatFits(CGSize size)
{
    // The height is fixed whatever is asked for; a width of zero or less falls back to the present
    // one.
    return CGSizeMake(size.width > 0 ? size.width : bounds().size.width, kDefaultHeight);
}

void UIPickerView::selectRow(long row, long inComponent, bool animated)
{
    if (inComponent < 0 || inComponent >= numberOfComponents())
        return;
    Column& c = m_columns[size_t(inComponent)];
    if (c.rows.empty())
        return;
    // Storing the row before scrolling means that a later settle on it finds no change and does
    // not tell the delegate.
    c.selected = std::clamp(row, 0L, long(c.rows.size()) - 1);
    const CGFloat inset = c.scroll->contentInset().top;
    c.scroll->setContentOffset(CGPointMake(0, c.rowHeight * CGFloat(c.selected) - inset), animated);
}

long UIPickerView::selectedRowInComponent(long component) const
{
    if (component < 0 || component >= numberOfComponents() || m_columns[size_t(component)].rows.empty())
        return -1;
    return m_columns[size_t(component)].selected;
}

std::shared_ptr<UIView> UIPickerView::viewForRow(long row, long forComponent) const
{
    if (forComponent < 0 || forComponent >= numberOfComponents())
        return nullptr;
    const auto& rows = m_columns[size_t(forComponent)].rows;
    return row >= 0 && row < long(rows.size()) ? rows[size_t(row)] : nullptr;
}

std::shared_ptr<UIScrollView> UIPickerView::scrollViewForComponent(long component) const
{
    return component >= 0 && component < numberOfComponents() ? m_columns[size_t(component)].scroll : nullptr;
}

long UIPickerView::columnOf(const UIScrollView& scroll) const
{
    // Matches by address; -1 makes the scroll callbacks ignore a scroll view that is not a column.
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].scroll.get() == &scroll)
            return long(i);
    return -1;
}

long UIPickerView::rowAtRest(long component) const
{
    const Column& c = m_columns[size_t(component)];
    if (c.rows.empty())
        return -1;
    // Adding the inset gives the distance from row 0: offset 20 with inset 92 is 112, or 3.5 rows
    // of 32, which lround takes to row 4. A column pulled past either end is clamped to its first
    // or last row.
    const CGFloat y = c.scroll->contentOffset().y + c.scroll->contentInset().top;
    return std::clamp(long(std::lround(y / c.rowHeight)), 0L, long(c.rows.size()) - 1);
}

void UIPickerView::scrollViewWillEndDragging(UIScrollView& scroll, CGPoint, CGPoint& target)
{
    long i = columnOf(scroll);
    if (i < 0)
        return;
    const Column& c = m_columns[size_t(i)];
    if (c.rows.empty())
        return;
    // Come to rest with a whole row on the band.
    const CGFloat inset = scroll.contentInset().top;
    // A target of 30 with inset 92 is 122 / 32 = 3.8, so row 4, and the target becomes 128 - 92 =
    // 36.
    long row = std::clamp(long(std::lround((target.y + inset) / c.rowHeight)), 0L, long(c.rows.size()) - 1);
    target.y = c.rowHeight * CGFloat(row) - inset;
}

void UIPickerView::scrollViewDidEndDragging(UIScrollView& scroll, bool willDecelerate)
{
    // A column still gliding is settled by scrollViewDidEndDecelerating instead.
    if (!willDecelerate)
        settle(scroll);
}

void UIPickerView::scrollViewDidEndDecelerating(UIScrollView& scroll) { settle(scroll); }

void UIPickerView::settle(UIScrollView& scroll)
{
    long i = columnOf(scroll);
    if (i < 0)
        return;
    long row = rowAtRest(i);
    if (row < 0)
        return;
    Column& c = m_columns[size_t(i)];
    const CGFloat inset = scroll.contentInset().top;
    const CGFloat y = c.rowHeight * CGFloat(row) - inset;
    // The tolerance avoids starting an animation for a mere rounding difference.
    if (std::fabs(scroll.contentOffset().y - y) > 0.01)
        scroll.setContentOffset(CGPointMake(0, y), true);
    const bool changed = row != c.selected;
    // Stored before the delegate is called, so that it reads the new row from
    // selectedRowInComponent. The call comes last because a reload from within it can remove the
    // column that c refers to.
    c.selected = row;
    if (changed)
        if (auto d = delegate())
            d->didSelectRow(*this, row, i);
}
