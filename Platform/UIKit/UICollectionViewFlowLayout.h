#pragma once
// The line-by-line layout: items flow across (vertical scrolling) or down (horizontal scrolling) and
// wrap into lines; every section has an optional header and footer and its own insets. Sizes come
// from the properties or, per item and section, from the collection view's delegate when it
// implements UICollectionViewDelegateFlowLayout.
#include <UIKit/UICollectionViewLayout.h>

#include <optional>

enum UICollectionViewScrollDirection { UICollectionViewScrollDirectionVertical, UICollectionViewScrollDirectionHorizontal };

class UICollectionViewFlowLayout;

// Per-item and per-section sizes. A method returns nullopt to leave the layout's own value.
class UICollectionViewDelegateFlowLayout {
public:
    virtual ~UICollectionViewDelegateFlowLayout() = default;
    virtual std::optional<CGSize> sizeForItemAtIndexPath(UICollectionView&, UICollectionViewFlowLayout&, const NSIndexPath&) { return std::nullopt; }
    virtual std::optional<UIEdgeInsets> insetForSectionAtIndex(UICollectionView&, UICollectionViewFlowLayout&, long) { return std::nullopt; }
    virtual std::optional<CGFloat> minimumLineSpacingForSectionAtIndex(UICollectionView&, UICollectionViewFlowLayout&, long) { return std::nullopt; }
    virtual std::optional<CGFloat> minimumInteritemSpacingForSectionAtIndex(UICollectionView&, UICollectionViewFlowLayout&, long) { return std::nullopt; }
    virtual std::optional<CGSize> referenceSizeForHeaderInSection(UICollectionView&, UICollectionViewFlowLayout&, long) { return std::nullopt; }
    virtual std::optional<CGSize> referenceSizeForFooterInSection(UICollectionView&, UICollectionViewFlowLayout&, long) { return std::nullopt; }
};

class UICollectionViewFlowLayout : public UICollectionViewLayout {
public:
    static std::shared_ptr<UICollectionViewFlowLayout> create() { return makeObject<UICollectionViewFlowLayout>(); }

    CGSize itemSize { 50, 50 };
    CGFloat minimumLineSpacing = 10;
    CGFloat minimumInteritemSpacing = 10;
    UIEdgeInsets sectionInset;
    CGSize headerReferenceSize;
    CGSize footerReferenceSize;
    UICollectionViewScrollDirection scrollDirection = UICollectionViewScrollDirectionVertical;
    // Headers stay at the top of the visible area while their section is on screen.
    bool sectionHeadersPinToVisibleBounds = false;

    void setItemSize(CGSize s) { itemSize = s; invalidateLayout(); }
    void setMinimumLineSpacing(CGFloat v) { minimumLineSpacing = v; invalidateLayout(); }
    void setMinimumInteritemSpacing(CGFloat v) { minimumInteritemSpacing = v; invalidateLayout(); }
    void setSectionInset(UIEdgeInsets v) { sectionInset = v; invalidateLayout(); }
    void setHeaderReferenceSize(CGSize v) { headerReferenceSize = v; invalidateLayout(); }
    void setFooterReferenceSize(CGSize v) { footerReferenceSize = v; invalidateLayout(); }
    void setScrollDirection(UICollectionViewScrollDirection d) { scrollDirection = d; invalidateLayout(); }
    void setSectionHeadersPinToVisibleBounds(bool v) { sectionHeadersPinToVisibleBounds = v; invalidateLayout(); }

    void prepareLayout() override;
    CGSize collectionViewContentSize() const override;
    std::vector<UICollectionViewLayoutAttributes> layoutAttributesForElementsInRect(CGRect rect) const override;
    UICollectionViewLayoutAttributes layoutAttributesForItemAtIndexPath(const NSIndexPath& indexPath) const override;
    UICollectionViewLayoutAttributes layoutAttributesForSupplementaryViewOfKind(const std::string& kind, const NSIndexPath& indexPath) const override;
    bool shouldInvalidateLayoutForBoundsChange(CGRect newBounds) const override;

    // The layout of a bare geometry, without a collection view (what prepareLayout computes).
    struct SectionInput {
        std::vector<CGSize> itemSizes;
        UIEdgeInsets inset;
        CGFloat lineSpacing = 0;
        CGFloat interitemSpacing = 0;
        CGSize headerSize;
        CGSize footerSize;
    };
    struct SectionResult {
        std::vector<CGRect> items;
        CGRect header;   // zero size when the section has none
        CGRect footer;
        CGRect extent;   // the section's whole band, header to footer
    };
    static std::vector<SectionResult> computeLayout(const std::vector<SectionInput>& sections, CGSize viewSize, UICollectionViewScrollDirection direction, CGSize* contentSize);

protected:
    UICollectionViewFlowLayout() = default;

private:
    UICollectionViewLayoutAttributes pinned(const UICollectionViewLayoutAttributes& header, long section) const;
    std::vector<SectionResult> m_sections;
    CGSize m_contentSize;
};
