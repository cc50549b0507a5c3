#pragma once
// The tile after the last page of the editor's carousel: a clear, page-sized tile with a dashed
// border and a centred picture; a tap on the picture (only there) asks the editor for a new page.
#include <UIKit/UIView.h>

#include <memory>

class UIImageView;
class RZEditAddPageView;

class RZEditAddPageViewDelegate {
public:
    virtual ~RZEditAddPageViewDelegate() = default;
    virtual void editAddPageView(const std::shared_ptr<RZEditAddPageView>& view) {}
};

class RZEditAddPageView : public UIView {
public:
    static std::shared_ptr<RZEditAddPageView> initWithFrame(CGRect frame);

    std::weak_ptr<RZEditAddPageViewDelegate> delegate;
    std::shared_ptr<UIImageView> imageView;

    void addPages();
    void drawRect(CGRect rect) override;

protected:
    explicit RZEditAddPageView(CGRect frame);
    void stupSubViews();
};
