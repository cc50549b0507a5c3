#pragma once
// The app's own navigation bar: an image view as wide as the screen with a stretched background
// picture, a title centred on the bar and two callbacks that subclasses fire.
#include <UIKit/UIImageView.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class UILabel;
class UIColor;

class RZNavBar : public UIImageView {
public:
    // The frame is always (0, 0, screen width, 64) (44 before system version 7).
    static std::shared_ptr<RZNavBar> create();
    static std::shared_ptr<RZNavBar> initWithFrame(CGRect frame);

    std::function<void()> leftBlock;
    std::function<void()> rightBlock;

    const std::string& title() const { return m_title; }
    // Shows the text; the label takes the measured height and is centred on the bar.
    void setTitle(const std::string& title);
    std::optional<CGFloat> titleWidth() const { return m_titleWidth; }
    void setTitleWidth(CGFloat width);
    // Passed on to the title label's text colour.
    void setTitleColor(const std::shared_ptr<UIColor>& color);
    void setLeftBlock(std::function<void()> block) { leftBlock = std::move(block); }
    void setRightBlock(std::function<void()> block) { rightBlock = std::move(block); }
    // Made on first use.
    std::shared_ptr<UILabel> titleLabel();

    // Lays out nothing, not even the platform's own pass.
    void layoutSubviews() override;

protected:
    explicit RZNavBar(CGRect frame);
    // Runs the bar's set-up; subclasses extend it.
    virtual void setUp();
    template<class T>
    static std::shared_ptr<T> made()
    {
        auto bar = makeObject<T>(CGRectZero);
        static_cast<RZNavBar&>(*bar).setUp();
        return bar;
    }

private:
    std::string m_title;
    std::optional<CGFloat> m_titleWidth;
    std::shared_ptr<UILabel> m_titleLabel;
};
