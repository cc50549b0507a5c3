#pragma once
// Separator lines or a dashed frame in one colour: type 1 four form rules, type 2 three, any other
// type a dashed frame along the view's edges.
#include <UIKit/UIView.h>

#include <cstdint>
#include <memory>

class UIColor;

class RZLineView : public UIView {
public:
    static std::shared_ptr<RZLineView> initWithFrame(CGRect frame);

    // Setting it asks for no redraw.
    std::shared_ptr<UIColor> lineColor;
    int64_t type = 0;

    void drawRect(CGRect rect) override;

protected:
    explicit RZLineView(CGRect frame);
};
