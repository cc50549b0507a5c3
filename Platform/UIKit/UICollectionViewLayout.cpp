/*
 * Supplies the base layout's empty answers and the bookkeeping that decides when prepareLayout
 * runs. Invalidating or attaching a view sets a flag, and prepareIfNeeded clears it and prepares
 * once.
 */
#include <UIKit/UICollectionViewLayout.h>

#include <UIKit/UICollectionView.h>

const std::string UICollectionElementKindSectionHeader = "UICollectionElementKindSectionHeader";
const std::string UICollectionElementKindSectionFooter = "UICollectionElementKindSectionFooter";

std::vector<UICollectionViewLayoutAttributes> UICollectionViewLayout::layoutAttributesForElementsInRect(CGRect) const
{
    return {};
}

UICollectionViewLayoutAttributes UICollectionViewLayout::layoutAttributesForItemAtIndexPath(const NSIndexPath& indexPath) const
{
    UICollectionViewLayoutAttributes a;
    a.indexPath = indexPath;
    return a;
}

UICollectionViewLayoutAttributes UICollectionViewLayout::layoutAttributesForSupplementaryViewOfKind(const std::string& kind, const NSIndexPath& indexPath) const
{
    UICollectionViewLayoutAttributes a;
    a.indexPath = indexPath;
    a.representedElementCategory = UICollectionElementCategorySupplementaryView;
    a.representedElementKind = kind;
    return a;
}

bool UICollectionViewLayout::shouldInvalidateLayoutForBoundsChange(CGRect newBounds) const
{
    auto view = collectionView();
    // A plain scroll changes the origin, not the size, so it gives false, as does a layout with no
    // view.
    return view && view->bounds().size != newBounds.size;
}

void UICollectionViewLayout::invalidateLayout()
{
    m_invalid = true;
    // Before a view is attached, only the flag is set.
    if (auto view = collectionView())
        view->setNeedsLayout();
}

void UICollectionViewLayout::prepareIfNeeded()
{
    if (!m_invalid)
        return;
    // Cleared first, so an invalidation made during prepareLayout is kept for the next read.
    m_invalid = false;
    prepareLayout();
}

void UICollectionViewLayout::setCollectionView(const std::shared_ptr<UICollectionView>& view)
{
    m_collectionView = view;
    // Earlier results came from another view's counts and size.
    m_invalid = true;
}
