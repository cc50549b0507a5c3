#pragma once
// The framed text box of the share page: a multi-line placeholder text view inside a dashed white
// frame. A lone return closes the keyboard and is refused; every other edit is reported to the
// delegate with the text as it was before the edit.
#include <UIKit/UITextView.h>
#include <UIKit/UIView.h>

#include <memory>
#include <string>

class UIColor;
class UIFont;
class UIPlaceholderTextView;

class RZShareTextViewDelegate {
public:
    virtual ~RZShareTextViewDelegate() = default;
    // The box's text before the edit being made.
    virtual void shareTextViewTextChange(const std::string& text) = 0;
};

class RZShareTextView : public UIView, public UITextViewDelegate {
public:
    static std::shared_ptr<RZShareTextView> initWithFrame(CGRect frame);
    static std::shared_ptr<RZShareTextView> init() { return initWithFrame(CGRectZero); }

    std::shared_ptr<UIFont> font() const { return m_font; }
    void setFont(const std::shared_ptr<UIFont>& font);
    std::shared_ptr<UIColor> fontColor() const { return m_fontColor; }
    void setFontColor(const std::shared_ptr<UIColor>& color);
    // The inner text view's text; setting it reports nothing.
    std::string text() const;
    void setText(const std::string& text);
    const std::string& placeHolder() const { return m_placeHolder; }
    void setPlaceHolder(const std::string& placeHolder);
    bool disreturn() const { return m_disreturn; }
    void setDisreturn(bool disreturn) { m_disreturn = disreturn; }

    std::weak_ptr<RZShareTextViewDelegate> delegate;
    std::shared_ptr<UIPlaceholderTextView> textView;

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    bool shouldChangeTextInRange(UITextView& textView, NSRange range, const std::string& replacementText) override;

protected:
    explicit RZShareTextView(CGRect frame);
    void build();

private:
    std::shared_ptr<UIFont> m_font;
    std::shared_ptr<UIColor> m_fontColor;
    std::string m_placeHolder;
    bool m_disreturn = false;
};
