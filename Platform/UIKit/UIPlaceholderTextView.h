#pragma once
// A text view that shows a placeholder text in its own colour while it holds no text; also usable as
// a plain scrolling text view.
#include <UIKit/UITextView.h>

#include <memory>
#include <string>

class UIColor;

class UIPlaceholderTextView : public UITextView {
public:
    static std::shared_ptr<UIPlaceholderTextView> create(CGRect frame = CGRectZero);

    const std::string& placeholder() const { return m_placeholder; }
    void setPlaceholder(const std::string& placeholder);
    std::shared_ptr<UIColor> placeholderColor() const { return m_placeholderColor; }
    void setPlaceholderColor(const std::shared_ptr<UIColor>& color);

    void drawRect(CGRect rect) override;

protected:
    explicit UIPlaceholderTextView(CGRect frame);

private:
    std::string m_placeholder;
    std::shared_ptr<UIColor> m_placeholderColor;
};
