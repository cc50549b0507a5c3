#pragma once
// A small "加载中..." badge with a grey activity indicator, put over a screen's content while its
// first list loads.
#include <UIKit/UIView.h>

#include <memory>

class UILabel;
class UIActivityIndicatorView;

class RZLoadingView : public UIView {
public:
    // Makes a badge (55 x 41, top at screen height / 568 x 349, centred on `view`), adds it to
    // `view`, starts its indicator and returns it for a later hide.
    static std::shared_ptr<RZLoadingView> showFormView(const std::shared_ptr<UIView>& view);
    // Fades out over 0.1 s, then leaves its superview.
    void hide();

    std::shared_ptr<UILabel> textlabel;
    std::shared_ptr<UIActivityIndicatorView> ac;

protected:
    explicit RZLoadingView(CGRect frame);
    void build();
};
