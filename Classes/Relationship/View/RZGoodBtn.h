#pragma once
// A button that lays out its text followed by a small icon and sizes itself to its text when the
// title is set: type 0 the feed's like button, any other type the picker's album title.
#include <UIKit/UIButton.h>

#include <cstdint>
#include <memory>
#include <string>

class RZGoodBtn : public UIButton {
public:
    static std::shared_ptr<RZGoodBtn> initWithFrame(CGRect frame);
    static std::shared_ptr<RZGoodBtn> buttonWithType(UIButtonType type);

    int64_t type = 0;

    // Sets the title, then the width: text width + 33 s (type 0) or + 30 (other types).
    void setTitle(const std::optional<std::string>& title, unsigned state);
    CGRect titleRectForContentRect(CGRect contentRect) override;
    CGRect imageRectForContentRect(CGRect contentRect) override;

protected:
    explicit RZGoodBtn(CGRect frame);
};
