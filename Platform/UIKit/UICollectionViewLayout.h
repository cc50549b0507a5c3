#pragma once
// The geometry of a collection view: where each item and supplementary view goes and how big the
// content is. A layout is attached to one collection view, which it reads counts from.
#include <CoreGraphics/CGGeometry.h>
#include <Foundation/NSIndexPath.h>
#include <Foundation/NSObject.h>

#include <memory>
#include <string>
#include <vector>

class UICollectionView;

extern const std::string UICollectionElementKindSectionHeader;
extern const std::string UICollectionElementKindSectionFooter;

enum UICollectionElementCategory { UICollectionElementCategoryCell, UICollectionElementCategorySupplementaryView };

struct UICollectionViewLayoutAttributes {
    NSIndexPath indexPath;
    UICollectionElementCategory representedElementCategory = UICollectionElementCategoryCell;
    std::string representedElementKind;   // "" for cells
    CGRect frame;
    long zIndex = 0;
    double alpha = 1;
    bool hidden = false;

    CGPoint center() const { return { CGRectGetMidX(frame), CGRectGetMidY(frame) }; }
    CGSize size() const { return frame.size; }
};

class UICollectionViewLayout : public NSObject {
public:
    static std::shared_ptr<UICollectionViewLayout> create() { return makeObject<UICollectionViewLayout>(); }

    std::shared_ptr<UICollectionView> collectionView() const { return m_collectionView.lock(); }

    // Called before the layout is read after it was invalidated.
    virtual void prepareLayout() {}
    virtual CGSize collectionViewContentSize() const { return CGSizeZero; }
    virtual std::vector<UICollectionViewLayoutAttributes> layoutAttributesForElementsInRect(CGRect rect) const;
    // Zero-size attributes at the origin when the index path is outside the data.
    virtual UICollectionViewLayoutAttributes layoutAttributesForItemAtIndexPath(const NSIndexPath& indexPath) const;
    virtual UICollectionViewLayoutAttributes layoutAttributesForSupplementaryViewOfKind(const std::string& kind, const NSIndexPath& indexPath) const;
    // Whether a scroll (bounds change) needs a new layout; pinned headers need one.
    virtual bool shouldInvalidateLayoutForBoundsChange(CGRect newBounds) const;
    // Asks for prepareLayout before the next read, and for a layout pass of the collection view.
    void invalidateLayout();
    // The same without asking for a layout pass (the collection view, from inside one).
    void markInvalid() { m_invalid = true; }
    bool needsPrepare() const { return m_invalid; }
    // Runs prepareLayout when invalidated.
    void prepareIfNeeded();

    // The collection view attaches itself.
    void setCollectionView(const std::shared_ptr<UICollectionView>& view);

protected:
    UICollectionViewLayout() = default;

private:
    std::weak_ptr<UICollectionView> m_collectionView;
    bool m_invalid = true;
};
