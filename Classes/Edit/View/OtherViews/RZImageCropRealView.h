#pragma once
// The crop screen's dashed outline: the crop rectangle's own outline and the visible-area guide. It
// strokes its edges in red, 3 points wide, 4 on and 4 off; the line lies on the edges, so the inner
// 1.5 points show.
#include <UIKit/UIView.h>

class RZImageCropRealView : public UIView {
public:
    static std::shared_ptr<RZImageCropRealView> initWithFrame(CGRect frame);
    void drawRect(CGRect rect) override;

protected:
    explicit RZImageCropRealView(CGRect frame);
};
