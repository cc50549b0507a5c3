#pragma once
// A white, slightly translucent multi-line text box with a placeholder. Return ends editing unless
// `disreturn` is set; every accepted change first runs `editedBlock`.
#include <UIKit/UIImageView.h>
#include <UIKit/UITextView.h>

#include <functional>
#include <memory>
#include <string>

class UIColor;
class UIFont;
class UIPlaceholderTextView;

class RZTipsTextView : public UIImageView, public UITextViewDelegate {
public:
    static std::shared_ptr<RZTipsTextView> initWithFrame(CGRect frame);

    std::shared_ptr<UIFont> font() const { return m_font; }
    void setFont(const std::shared_ptr<UIFont>& font);
    std::shared_ptr<UIColor> fontColor() const { return m_fontColor; }
    void setFontColor(const std::shared_ptr<UIColor>& color);
    // The inner text view's text.
    std::string text() const;
    void setText(const std::string& text);
    const std::string& placeholder() const { return m_placeholder; }
    void setPlaceholder(const std::string& placeholder);
    UIEdgeInsets contentInset() const { return m_contentInset; }
    void setContentInset(UIEdgeInsets inset);
    void setKeyboardType(int64_t type);
    void setReturnKeyType(int64_t type);
    void setScrollEnabled(bool enabled);
    // Makes `delegate` the inner text view's delegate in place of the box.
    void setDelegate(const std::shared_ptr<UITextViewDelegate>& delegate);
    std::shared_ptr<UITextViewDelegate> delegate() const { return m_delegate.lock(); }
    // YES also makes the inner text view resign first responder.
    void setNotBecomeFrist(bool notBecome);
    bool notBecomeFrist() const { return m_notBecomeFrist; }

    // NO: return ends editing; YES: return inserts a line break.
    bool disreturn = false;
    std::function<void(bool)> editedBlock;
    std::shared_ptr<UIPlaceholderTextView> textView;
    // YES while the inner text view is being edited.
    bool selected = false;

    void layoutSubviews() override;
    void textViewDidBeginEditing(UITextView& textView) override;
    void textViewDidEndEditing(UITextView& textView) override;
    bool shouldChangeTextInRange(UITextView& textView, NSRange range, const std::string& replacementText) override;

protected:
    explicit RZTipsTextView(CGRect frame);
    void build();

private:
    std::shared_ptr<UIFont> m_font;
    std::shared_ptr<UIColor> m_fontColor;
    std::string m_placeholder;
    UIEdgeInsets m_contentInset {};
    std::weak_ptr<UITextViewDelegate> m_delegate;
    bool m_notBecomeFrist = false;
};
