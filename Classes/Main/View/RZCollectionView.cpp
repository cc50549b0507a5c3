/*
 * Adds two independent callbacks to a collection view: a finished long press becomes an item
 * number for the custom delegate, and a finished page load uncovers the web view. The setup calls
 * run in create, after construction, so a view made any other way would miss them.
 */
#include <Main/View/RZCollectionView.h>

#include <UIKit/UICollectionViewFlowLayout.h>
#include <UIKit/UILongPressGestureRecognizer.h>

RZCollectionView::RZCollectionView(CGRect frame, std::shared_ptr<UICollectionViewLayout> layout)
    : UICollectionView(frame, std::move(layout))
{
}

std::shared_ptr<RZCollectionView> RZCollectionView::create(CGRect frame, const std::shared_ptr<UICollectionViewLayout>& layout)
{
    auto view = makeObject<RZCollectionView>(frame, layout ? layout : std::static_pointer_cast<UICollectionViewLayout>(UICollectionViewFlowLayout::create()));
    view->setup();
    view->setupCollection();
    return view;
}

void RZCollectionView::longPress(UILongPressGestureRecognizer& recognizer)
{
    if (recognizer.state() != UIGestureRecognizerStateEnded)
        return;
    // The touch is read in this view's own coordinates. A press that ends where no item lies gives
    // no index and is dropped.
    auto index = indexPathForItemAtPoint(recognizer.locationInView(self<RZCollectionView>()));
    if (!index)
        return;
    if (auto d = customDelegate.lock())
        d->showFullScreenWithIndex(index->item());
}

void RZCollectionView::webViewDidFinishLoad(UIWebView& webView)
{
    auto container = webView.superview();
    if (!container || container->subviews().empty())
        return;
    auto cover = container->subviews().back();
    UIView::animateWithDuration(0.3, [cover] { cover->setAlpha(0); });
}
