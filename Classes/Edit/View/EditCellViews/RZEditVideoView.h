#pragma once
// The video element (category 5): the video's picture at the media's Uri inside a red dashed
// outline, and the change button, which opens the video address screen (type 2). Every answer of
// that screen is registered ("/Media/SignUp", category 5) and, once accepted, becomes the media's
// ActionLink and is committed.
#include <Edit/View/EditCellViews/RZEditBasicView.h>
#include <Edit/View/EditCellViews/RZEditSettingsElement.h>

#include <memory>
#include <optional>
#include <string>

class UIImageView;

class RZEditVideoView : public RZEditBasicView {
public:
    static std::shared_ptr<RZEditVideoView> initWithFrame(CGRect frame = CGRectZero);

    std::shared_ptr<UIImageView> imageView;

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    void change() override;
    // The address screen's answer, on either way out of it.
    void backURL(const std::string& address);
    // What the address entry answers through (the screen holds its delegate weakly).
    std::shared_ptr<RZSettingsElement::AddressAnswer> addressAnswer;

protected:
    explicit RZEditVideoView(CGRect frame);
    void setUpSubViews();

private:
    std::optional<std::string> m_shownUri;
};
