/*
 * Makes a reusable view through makeObject, as its constructor is protected.
 */
#include <UIKit/UICollectionReusableView.h>

std::shared_ptr<UICollectionReusableView> UICollectionReusableView::create(CGRect frame)
{
    return makeObject<UICollectionReusableView>(frame);
}
