/*
 * Creates a collection view sized to the main screen, wires the controller to it as data source
 * and delegate, and installs it as the controller's view.
 */
#include <UIKit/UICollectionViewController.h>

#include <UIKit/UIScreen.h>

std::shared_ptr<UICollectionViewController> UICollectionViewController::initWithCollectionViewLayout(const std::shared_ptr<UICollectionViewLayout>& layout)
{
    return makeObject<UICollectionViewController>(layout);
}

std::shared_ptr<UICollectionView> UICollectionViewController::collectionView()
{
    // Gives null when the installed view is not a collection view.
    return std::dynamic_pointer_cast<UICollectionView>(view());
}

void UICollectionViewController::loadView()
{
    auto view = UICollectionView::create(UIScreen::mainScreen()->bounds(), m_layout);
    // Read back so that collectionViewLayout() reports the layout the view really uses.
    m_layout = view->collectionViewLayout();
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view->setDataSource(std::static_pointer_cast<UICollectionViewDataSource>(self<UICollectionViewController>()));
    view->setDelegate(std::static_pointer_cast<UICollectionViewDelegate>(self<UICollectionViewController>()));
    setView(view);
}
