#pragma once
// The advanced sign-up (form) element (category 11): the form's button picture (the media's Uri)
// inside a red dashed outline, and the change button, which opens the form editor. Every answer is
// registered ("/Media/Media" with the form text and the picture address); only an accepted one makes
// the media the device's own (its Guid the element's, Type 2), writes the form, the picture and its
// number into it and commits it. Layout passes never touch the media.
#include <Edit/View/EditCellViews/RZEditBasicView.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class UIImageView;

class RZEditSignupAdvancedView : public RZEditBasicView {
public:
    static std::shared_ptr<RZEditSignupAdvancedView> initWithFrame(CGRect frame = CGRectZero);

    std::optional<std::string> contount;
    std::shared_ptr<UIImageView> imageView;

    // Shows the button picture at the address.
    void setContount(const std::optional<std::string>& address);
    // The form editor's answer: the form JSON text, the picture's address and its number.
    void backBlock(const std::string& formText, const std::optional<std::string>& pictureURL, int64_t pictureNumber);

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    void change() override;

protected:
    explicit RZEditSignupAdvancedView(CGRect frame);
    void setUpSubViews();
};
