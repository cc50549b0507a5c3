/*
 * Builds an image view that takes touches and passes a tap on to a weakly held delegate, so a tap
 * after the delegate has gone does nothing.
 */
#include <Main/View/RZBaiduMapView.h>

#include <Main/Category/UIView+GestureRecognizer.h>

RZBaiduMapView::RZBaiduMapView(CGRect frame)
    : UIImageView(frame)
{
}

std::shared_ptr<RZBaiduMapView> RZBaiduMapView::initWithFrame(CGRect frame)
{
    auto view = makeObject<RZBaiduMapView>(frame);
    view->setUserInteractionEnabled(true);
    UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*view, view, &RZBaiduMapView::tap, 1);
    return view;
}

void RZBaiduMapView::tap()
{
    if (auto d = delegate.lock())
        d->baiduMapView(*this, CGPointZero);
}
