/*
 * Turns section and item sizes into frames, then answers geometry queries from the stored result.
 * prepareLayout gathers the sizes from the properties and the delegate, and computeLayout wraps
 * the items into lines, using placeLine for the offsets within each line. The queries read
 * m_sections, so they reflect the last prepareLayout. Pinned headers are the exception: their
 * position is worked out from the current scroll offset at each query.
 */
#include <UIKit/UICollectionViewFlowLayout.h>

#include <UIKit/UICollectionView.h>

#include <algorithm>

namespace {

// Lays out one line of items along the flow axis. `along` is the free length of the line; returns
// the offsets of the items. Full lines are justified, the last line of a section packs from the start
// and a lone item on a full line is centred, as the platform's flow layout places them.
std::vector<CGFloat> placeLine(const std::vector<CGFloat>& lengths, CGFloat along, CGFloat spacing, bool lastLine)
{
    std::vector<CGFloat> out;
    CGFloat total = 0;
    for (CGFloat l : lengths)
        total += l;
    // A length of 100 in a free 180 starts at 40; one longer than the line starts at 0 instead of
    // going negative.
    if (lengths.size() == 1 && !lastLine) {
        out.push_back(std::max<CGFloat>(0, (along - total) / 2));
        return out;
    }
    CGFloat gap = spacing;
    // Three items of 50 in a free 180 with spacing 10 leave 30 to share, so the gap is 15 and the
    // offsets are 0, 65 and 130. On a last line the gap stays 10, giving 0, 60 and 120. The max
    // holds the minimum spacing when rounding makes the shared gap slightly smaller.
    if (!lastLine && lengths.size() > 1)
        gap = std::max(spacing, (along - total) / CGFloat(lengths.size() - 1));
    CGFloat pos = 0;
    for (CGFloat l : lengths) {
        out.push_back(pos);
        pos += l + gap;
    }
    return out;
}

} // namespace

// Stacks the sections along the scrolling axis with one running cursor. Example, vertical: width
// 200, left and right insets 10, top and bottom insets 5, a header of 30, line spacing 10 and four
// 50 by 50 items with spacing 10. The header takes 0 to 30, three items fit the free 180 at y 35,
// the fourth goes to y 95, and the section ends at 150. A section without items still takes up its
// header, insets and footer.
std::vector<UICollectionViewFlowLayout::SectionResult> UICollectionViewFlowLayout::computeLayout(const std::vector<SectionInput>& sections, CGSize viewSize, UICollectionViewScrollDirection direction, CGSize* contentSize)
{
    const bool vertical = direction == UICollectionViewScrollDirectionVertical;
    // Work in flow coordinates: "across" is the axis items wrap along, "down" the scrolling axis.
    auto across = [&](CGSize s) { return vertical ? s.width : s.height; };
    auto down = [&](CGSize s) { return vertical ? s.height : s.width; };
    // Maps flow coordinates back to real ones, so the code below is written once for both
    // directions.
    auto rectOf = [&](CGFloat a, CGFloat d, CGFloat la, CGFloat ld) {
        return vertical ? CGRectMake(a, d, la, ld) : CGRectMake(d, a, ld, la);
    };
    const CGFloat width = across(viewSize);
    std::vector<SectionResult> out;
    CGFloat cursor = 0;
    for (const auto& s : sections) {
        SectionResult r;
        CGFloat start = cursor;
        const CGFloat insetStart = vertical ? s.inset.left : s.inset.top;
        const CGFloat insetEnd = vertical ? s.inset.right : s.inset.bottom;
        const CGFloat insetBefore = vertical ? s.inset.top : s.inset.left;
        const CGFloat insetAfter = vertical ? s.inset.bottom : s.inset.right;
        // Only the size along the scrolling axis counts; the header always spans the full width.
        // Without one, the rect has zero thickness, which the queries treat as empty.
        if (down(s.headerSize) > 0) {
            r.header = rectOf(0, cursor, width, down(s.headerSize));
            cursor += down(s.headerSize);
        } else {
            r.header = rectOf(0, cursor, width, 0);
        }
        cursor += insetBefore;
        const CGFloat free = std::max<CGFloat>(0, width - insetStart - insetEnd);
        r.items.resize(s.itemSizes.size());
        size_t i = 0;
        bool firstLine = true;
        while (i < s.itemSizes.size()) {
            // Gather the items that fit on this line (at least one).
            size_t j = i;
            CGFloat used = 0;
            while (j < s.itemSizes.size()) {
                CGFloat l = across(s.itemSizes[j]);
                CGFloat need = (j == i) ? l : used + s.interitemSpacing + l;
                // The first item is taken even when it is too long, otherwise j would stay at i
                // and the outer loop would never end. The small tolerance keeps an item on the
                // line when rounding alone pushes the sum past the free length.
                if (j > i && need > free + 1e-9)
                    break;
                used = need;
                ++j;
            }
            // Line spacing goes between lines only, not before the first or after the last.
            if (!firstLine)
                cursor += s.lineSpacing;
            firstLine = false;
            std::vector<CGFloat> lengths;
            CGFloat lineDown = 0;
            for (size_t k = i; k < j; ++k) {
                lengths.push_back(across(s.itemSizes[k]));
                lineDown = std::max(lineDown, down(s.itemSizes[k]));
            }
            auto offs = placeLine(lengths, free, s.interitemSpacing, j == s.itemSizes.size());
            for (size_t k = i; k < j; ++k) {
                CGFloat d = down(s.itemSizes[k]);
                // Items thinner than the line are centred in it: beside one 50 high, an item 30
                // high sits 10 lower.
                r.items[k] = rectOf(insetStart + offs[k - i], cursor + (lineDown - d) / 2, lengths[k - i], d);
            }
            cursor += lineDown;
            i = j;
        }
        cursor += insetAfter;
        r.footer = rectOf(0, cursor, width, down(s.footerSize));
        cursor += down(s.footerSize);
        r.extent = rectOf(0, start, width, cursor - start);
        out.push_back(std::move(r));
    }
    // Across the flow the content is as wide as the view size given, even if an item is longer.
    // The pointer may be null when the caller needs only the frames.
    if (contentSize)
        *contentSize = vertical ? CGSizeMake(width, cursor) : CGSizeMake(cursor, across(viewSize));
    return out;
}

void UICollectionViewFlowLayout::prepareLayout()
{
    // Cleared before the view is looked up, so a layout with no view reports no elements and zero
    // size.
    m_sections.clear();
    m_contentSize = CGSizeZero;
    auto view = collectionView();
    if (!view)
        return;
    auto delegate = view->flowLayoutDelegate();
    std::vector<SectionInput> input;
    long sections = view->numberOfSections();
    for (long s = 0; s < sections; ++s) {
        SectionInput in;
        in.inset = sectionInset;
        in.lineSpacing = minimumLineSpacing;
        in.interitemSpacing = minimumInteritemSpacing;
        in.headerSize = headerReferenceSize;
        in.footerSize = footerReferenceSize;
        // Each delegate answer replaces the property only when it holds a value.
        if (delegate) {
            if (auto v = delegate->insetForSectionAtIndex(*view, *this, s)) in.inset = *v;
            if (auto v = delegate->minimumLineSpacingForSectionAtIndex(*view, *this, s)) in.lineSpacing = *v;
            if (auto v = delegate->minimumInteritemSpacingForSectionAtIndex(*view, *this, s)) in.interitemSpacing = *v;
            if (auto v = delegate->referenceSizeForHeaderInSection(*view, *this, s)) in.headerSize = *v;
            if (auto v = delegate->referenceSizeForFooterInSection(*view, *this, s)) in.footerSize = *v;
        }
        long items = view->numberOfItemsInSection(s);
        for (long i = 0; i < items; ++i) {
            CGSize size = itemSize;
            if (delegate)
                if (auto v = delegate->sizeForItemAtIndexPath(*view, *this, NSIndexPath::indexPathForItem(i, s)))
                    size = *v;
            in.itemSizes.push_back(size);
        }
        input.push_back(std::move(in));
    }
    UIEdgeInsets inset = view->contentInset();
    CGSize size = view->bounds().size;
    // Lines wrap within what the content insets leave: a view 320 wide with 10 on each side gives
    // 300. The max stops large insets from making the size negative.
    size.width = std::max<CGFloat>(0, size.width - inset.left - inset.right);
    size.height = std::max<CGFloat>(0, size.height - inset.top - inset.bottom);
    m_sections = computeLayout(input, size, scrollDirection, &m_contentSize);
}

CGSize UICollectionViewFlowLayout::collectionViewContentSize() const
{
    return m_contentSize;
}

// Moves a header along the scrolling axis to the visible edge, kept within its section. With a
// header at y 100, height 30, and a section ending at 400, an edge at 50 leaves it at 100, an edge
// at 250 moves it to 250, and an edge at 390 stops it at 370. The caller has already rejected
// negative sections.
UICollectionViewLayoutAttributes UICollectionViewFlowLayout::pinned(const UICollectionViewLayoutAttributes& header, long section) const
{
    auto view = collectionView();
    if (!sectionHeadersPinToVisibleBounds || !view || section >= long(m_sections.size()))
        return header;
    UICollectionViewLayoutAttributes a = header;
    const auto& s = m_sections[section];
    CGPoint offset = view->contentOffset();
    UIEdgeInsets inset = view->contentInset();
    // Ranks the header above the items, which keep the default 0.
    a.zIndex = 1024;
    if (scrollDirection == UICollectionViewScrollDirectionVertical) {
        CGFloat top = offset.y + inset.top;
        CGFloat maxY = CGRectGetMaxY(s.extent) - a.frame.size.height;
        a.frame.origin.y = std::min(std::max(a.frame.origin.y, top), std::max(a.frame.origin.y, maxY));
    } else {
        CGFloat left = offset.x + inset.left;
        CGFloat maxX = CGRectGetMaxX(s.extent) - a.frame.size.width;
        a.frame.origin.x = std::min(std::max(a.frame.origin.x, left), std::max(a.frame.origin.x, maxX));
    }
    return a;
}

std::vector<UICollectionViewLayoutAttributes> UICollectionViewFlowLayout::layoutAttributesForElementsInRect(CGRect rect) const
{
    std::vector<UICollectionViewLayoutAttributes> out;
    // Room for everything the rect meets, made once: growing the list copied every attribute (and
    // each header's kind text) over again.
    size_t count = 0;
    // These tests mirror the loop below. The 2 leaves room for a header and a footer, so the count
    // may be too high but not too low.
    for (const auto& sec : m_sections) {
        if (!CGRectIntersectsRect(sec.extent, rect) && !(sectionHeadersPinToVisibleBounds && !CGRectIsEmpty(sec.header)))
            continue;
        count += 2;
        for (const auto& item : sec.items)
            count += CGRectIntersectsRect(item, rect);
    }
    out.reserve(count);
    for (size_t s = 0; s < m_sections.size(); ++s) {
        const auto& sec = m_sections[s];
        bool pinning = sectionHeadersPinToVisibleBounds && !CGRectIsEmpty(sec.header);
        if (!CGRectIntersectsRect(sec.extent, rect) && !pinning)
            continue;
        if (!CGRectIsEmpty(sec.header)) {
            // Asked for through the method so that the rect is tested against the pinned frame,
            // not the stored one.
            auto h = layoutAttributesForSupplementaryViewOfKind(UICollectionElementKindSectionHeader, NSIndexPath::indexPathForItem(0, long(s)));
            if (CGRectIntersectsRect(h.frame, rect))
                out.push_back(h);
        }
        for (size_t i = 0; i < sec.items.size(); ++i) {
            if (!CGRectIntersectsRect(sec.items[i], rect))
                continue;
            UICollectionViewLayoutAttributes a;
            a.indexPath = NSIndexPath::indexPathForItem(long(i), long(s));
            a.frame = sec.items[i];
            out.push_back(a);
        }
        if (!CGRectIsEmpty(sec.footer) && CGRectIntersectsRect(sec.footer, rect)) {
            UICollectionViewLayoutAttributes a;
            a.indexPath = NSIndexPath::indexPathForItem(0, long(s));
            a.representedElementCategory = UICollectionElementCategorySupplementaryView;
            a.representedElementKind = UICollectionElementKindSectionFooter;
            a.frame = sec.footer;
            out.push_back(a);
        }
    }
    return out;
}

UICollectionViewLayoutAttributes UICollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(const NSIndexPath& indexPath) const
{
    UICollectionViewLayoutAttributes a;
    a.indexPath = indexPath;
    if (indexPath.section >= 0 && indexPath.section < long(m_sections.size())) {
        const auto& items = m_sections[indexPath.section].items;
        if (indexPath.item() >= 0 && indexPath.item() < long(items.size()))
            a.frame = items[indexPath.item()];
    }
    return a;
}

UICollectionViewLayoutAttributes UICollectionViewFlowLayout::layoutAttributesForSupplementaryViewOfKind(const std::string& kind, const NSIndexPath& indexPath) const
{
    UICollectionViewLayoutAttributes a;
    a.indexPath = indexPath;
    a.representedElementCategory = UICollectionElementCategorySupplementaryView;
    a.representedElementKind = kind;
    if (indexPath.section < 0 || indexPath.section >= long(m_sections.size()))
        return a;
    const auto& sec = m_sections[indexPath.section];
    // Only headers are pinned; a kind that is neither header nor footer keeps the default frame.
    if (kind == UICollectionElementKindSectionHeader) {
        a.frame = sec.header;
        return pinned(a, indexPath.section);
    }
    if (kind == UICollectionElementKindSectionFooter)
        a.frame = sec.footer;
    return a;
}

bool UICollectionViewFlowLayout::shouldInvalidateLayoutForBoundsChange(CGRect newBounds) const
{
    // Pinned headers move with the offset, so any bounds change counts; otherwise the base class
    // decides.
    return sectionHeadersPinToVisibleBounds || UICollectionViewLayout::shouldInvalidateLayoutForBoundsChange(newBounds);
}
