#pragma once
// A multi-line editable (or read-only) text that scrolls. Editing goes through the delegate
// (should begin, should change text in a UTF-16 range — "\n" is the return key —, did change, should
// end) and the text-did-change notification; marked (composing) text counts in the text.
#include <UIKit/UIScrollView.h>
#include <UIKit/UITextInput.h>

#include <UIKit/NSAttributedString.h>
#include <UIKit/NSParagraphStyle.h>
#include <UIKit/TextEditing.h>

#include <memory>
#include <optional>
#include <string>

class UIColor;
class UIFont;
class UITextView;

class UITextViewDelegate : public virtual UIScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(UITextView&) { return true; }
    virtual void textViewDidBeginEditing(UITextView&) {}
    virtual bool textViewShouldEndEditing(UITextView&) { return true; }
    virtual void textViewDidEndEditing(UITextView&) {}
    virtual bool shouldChangeTextInRange(UITextView&, NSRange, const std::string& /*replacementText*/) { return true; }
    virtual void textViewDidChange(UITextView&) {}
    virtual void textViewDidChangeSelection(UITextView&) {}
};

class UITextView : public UIScrollView, private TextEditing::Owner, public EditableTextInput {
public:
    static std::shared_ptr<UITextView> create(CGRect frame = CGRectZero);

    void setText(const std::optional<std::string>& text);
    std::shared_ptr<NSAttributedString> attributedText() const;
    void setAttributedText(const std::shared_ptr<NSAttributedString>& text);
    std::shared_ptr<UIFont> font() const { return m_font; }
    void setFont(const std::shared_ptr<UIFont>& font);
    std::shared_ptr<UIColor> textColor() const { return m_textColor; }
    void setTextColor(const std::shared_ptr<UIColor>& color);
    NSTextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(NSTextAlignment a) { m_alignment = a; textLayoutChanged(); }
    UIEdgeInsets textContainerInset { 8, 0, 8, 0 };
    void setTextContainerInset(UIEdgeInsets i) { textContainerInset = i; textLayoutChanged(); }
    bool editable = true;
    bool selectable = true;
    void setEditable(bool e) { editable = e; }

    std::shared_ptr<UITextViewDelegate> textViewDelegate() const { return m_textDelegate.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(const std::shared_ptr<UITextViewDelegate>& d);

    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // Typing reaches these both as the first responder's keys and as the keyboard input's.
    void insertText(const std::string& text) override { EditableTextInput::insertText(text); }
    void deleteBackward() override { EditableTextInput::deleteBackward(); }
    // Tells the delegate the selection changed.
    void setSelectedRange(NSRange range) override;

    // The height the text takes at the view's width (insets included).
    CGSize sizeThatFits(CGSize size) override;
    void layoutSubviews() override;
    std::optional<std::string> accessibilityText() const override { return m_editor.text(); }
    void drawRect(CGRect rect) override;
    void touchesEnded(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;

protected:
    explicit UITextView(CGRect frame);
    std::shared_ptr<NSAttributedString> layoutText() const;
    void textLayoutChanged();

private:
    bool acceptsTyping() const override { return editable; }
    // TextEditing::Owner: the delegate and the notifications.
    bool textEditingShouldChange(NSRange range, const std::string& replacement) override;
    void textEditingDidChange() override;
    bool textEditingShouldBegin() override;
    void textEditingDidBegin() override;
    bool textEditingShouldEnd() override;
    void textEditingDidEnd() override;

    std::shared_ptr<UIFont> m_font;
    std::shared_ptr<UIColor> m_textColor;
    NSTextAlignment m_alignment = NSTextAlignmentLeft;
    std::weak_ptr<UITextViewDelegate> m_textDelegate;
};
