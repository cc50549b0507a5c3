#pragma once
// An image view that reports a tap to its delegate (with the zero point).
#include <UIKit/UIImageView.h>

#include <memory>

class RZBaiduMapView;

class RZBaiduMapViewDelagate {
public:
    virtual ~RZBaiduMapViewDelagate() = default;
    virtual void baiduMapView(RZBaiduMapView& view, CGPoint andPoint) {}
};

class RZBaiduMapView : public UIImageView {
public:
    static std::shared_ptr<RZBaiduMapView> initWithFrame(CGRect frame);
    std::weak_ptr<RZBaiduMapViewDelagate> delegate;
    void tap();

protected:
    explicit RZBaiduMapView(CGRect frame);
};
