/*
 * Combines a view controller with the two collection view interfaces, so a subclass supplies
 * content by overriding their methods here.
 */
#pragma once
// A screen whose view is a collection view it is the data source and delegate of.
#include <UIKit/UICollectionView.h>
#include <UIKit/UIViewController.h>

class UICollectionViewController : public UIViewController, public UICollectionViewDataSource, public UICollectionViewDelegate {
public:
    static std::shared_ptr<UICollectionViewController> initWithCollectionViewLayout(const std::shared_ptr<UICollectionViewLayout>& layout);
    std::shared_ptr<UICollectionView> collectionView();
    std::shared_ptr<UICollectionViewLayout> collectionViewLayout() const { return m_layout; }

    void loadView() override;
    // The defaults describe an empty section. A subclass that returns a count above zero must also
    // override cellForItemAtIndexPath, whose default gives null.
    long numberOfItemsInSection(UICollectionView&, long) override { return 0; }
    std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView&, const NSIndexPath&) override { return nullptr; }

protected:
    explicit UICollectionViewController(std::shared_ptr<UICollectionViewLayout> layout) : m_layout(std::move(layout)) {}

private:
    // Holds the layout passed in until loadView replaces it with the view's own.
    std::shared_ptr<UICollectionViewLayout> m_layout;
};
