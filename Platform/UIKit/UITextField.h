#pragma once
// A one-line editable text: placeholder, secure entry, border styles, left and right views, clear
// button, keyboard and return types. Editing goes through the delegate (should begin, should change
// characters in a UTF-16 range, should return, should end), the editing control events and the
// text-did-change notification. Marked (composing) text is shown in place and counted in the text.
#include <UIKit/UIControl.h>
#include <UIKit/UITextInput.h>

#include <UIKit/NSAttributedString.h>
#include <UIKit/NSParagraphStyle.h>
#include <UIKit/TextEditing.h>

#include <memory>
#include <optional>
#include <string>

class UIColor;
class UIFont;
class UIImage;
class UITextField;

enum UITextBorderStyle { UITextBorderStyleNone, UITextBorderStyleLine, UITextBorderStyleBezel, UITextBorderStyleRoundedRect };
enum UITextFieldViewMode { UITextFieldViewModeNever, UITextFieldViewModeWhileEditing, UITextFieldViewModeUnlessEditing, UITextFieldViewModeAlways };

class UITextFieldDelegate {
public:
    virtual ~UITextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(UITextField&) { return true; }
    virtual void textFieldDidBeginEditing(UITextField&) {}
    virtual bool textFieldShouldEndEditing(UITextField&) { return true; }
    virtual void textFieldDidEndEditing(UITextField&) {}
    // `range` in UTF-16 code units of the current text.
    virtual bool shouldChangeCharactersInRange(UITextField&, NSRange, const std::string& /*replacementString*/) { return true; }
    virtual bool textFieldShouldClear(UITextField&) { return true; }
    virtual bool textFieldShouldReturn(UITextField&) { return true; }
};

class UITextField : public UIControl, private TextEditing::Owner, public EditableTextInput {
public:
    static std::shared_ptr<UITextField> create(CGRect frame = CGRectZero);

    void setText(const std::optional<std::string>& text);
    std::shared_ptr<NSAttributedString> attributedText() const;
    void setAttributedText(const std::shared_ptr<NSAttributedString>& text);
    const std::optional<std::string>& placeholder() const { return m_placeholder; }
    void setPlaceholder(const std::optional<std::string>& placeholder);
    std::shared_ptr<NSAttributedString> attributedPlaceholder() const { return m_attributedPlaceholder; }
    void setAttributedPlaceholder(const std::shared_ptr<NSAttributedString>& placeholder);

    std::shared_ptr<UIFont> font() const { return m_font; }
    void setFont(const std::shared_ptr<UIFont>& font);
    std::shared_ptr<UIColor> textColor() const { return m_textColor; }
    void setTextColor(const std::shared_ptr<UIColor>& color);
    std::shared_ptr<UIColor> tintColor;
    NSTextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(NSTextAlignment a) { m_alignment = a; setNeedsDisplay(); }
    UITextBorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(UITextBorderStyle s);
    std::shared_ptr<UIImage> background() const { return m_background; }
    void setBackground(const std::shared_ptr<UIImage>& image) { m_background = image; setNeedsDisplay(); }

    std::shared_ptr<UIView> leftView() const { return m_leftView; }
    void setLeftView(const std::shared_ptr<UIView>& view);
    UITextFieldViewMode leftViewMode = UITextFieldViewModeNever;
    void setLeftViewMode(UITextFieldViewMode m) { leftViewMode = m; setNeedsLayout(); }
    std::shared_ptr<UIView> rightView() const { return m_rightView; }
    void setRightView(const std::shared_ptr<UIView>& view);
    UITextFieldViewMode rightViewMode = UITextFieldViewModeNever;
    void setRightViewMode(UITextFieldViewMode m) { rightViewMode = m; setNeedsLayout(); }
    UITextFieldViewMode clearButtonMode = UITextFieldViewModeNever;
    void setClearButtonMode(UITextFieldViewMode m) { clearButtonMode = m; setNeedsLayout(); }
    bool clearsOnBeginEditing = false;
    // Taps the clear button (the delegate may refuse).
    void clearButtonTapped();
    bool isClearButtonShowing() const;

    bool secureTextEntry = false;
    void setSecureTextEntry(bool s) { secureTextEntry = s; setNeedsDisplay(); }
    UITextAutocapitalizationType autocapitalizationType = UITextAutocapitalizationTypeSentences;
    bool enablesReturnKeyAutomatically = false;
    // Shown in place of the keyboard (a picker), kept for callers.
    std::shared_ptr<UIView> inputView;

    std::shared_ptr<UITextFieldDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<UITextFieldDelegate>& d) { m_delegate = d; }

    // First responder: asks the delegate, brings the keyboard up.
    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // Typing reaches these both as the first responder's keys and as the keyboard input's. The
    // return key ("\n") asks the delegate and ends editing on exit; other text is typed.
    void insertText(const std::string& text) override;
    void deleteBackward() override { EditableTextInput::deleteBackward(); }

    // Rectangles subclasses may override.
    virtual CGRect borderRectForBounds(CGRect bounds);
    virtual CGRect textRectForBounds(CGRect bounds);
    virtual CGRect placeholderRectForBounds(CGRect bounds);
    virtual CGRect editingRectForBounds(CGRect bounds);
    virtual CGRect leftViewRectForBounds(CGRect bounds);
    virtual CGRect rightViewRectForBounds(CGRect bounds);
    virtual CGRect clearButtonRectForBounds(CGRect bounds);
    virtual void drawTextInRect(CGRect rect);
    virtual void drawPlaceholderInRect(CGRect rect);

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    CGSize sizeThatFits(CGSize size) override;
    std::optional<std::string> accessibilityText() const override { return m_editor.text().empty() ? m_placeholder : std::optional<std::string>(m_editor.text()); }
    void touchesEnded(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;

protected:
    explicit UITextField(CGRect frame);

private:
    bool acceptsTyping() const override { return isEnabled(); }
    // TextEditing::Owner: the delegate, the editing control events and the notification.
    bool textEditingShouldChange(NSRange range, const std::string& replacement) override;
    void textEditingDidChange() override;
    bool textEditingShouldBegin() override;
    void textEditingDidBegin() override;
    bool textEditingShouldEnd() override;
    void textEditingDidEnd() override;
    bool showsView(UITextFieldViewMode mode) const;
    std::string displayedText() const;

    std::optional<std::string> m_placeholder;
    std::shared_ptr<NSAttributedString> m_attributedPlaceholder;
    std::shared_ptr<UIFont> m_font;
    std::shared_ptr<UIColor> m_textColor;
    NSTextAlignment m_alignment = NSTextAlignmentLeft;
    UITextBorderStyle m_borderStyle = UITextBorderStyleNone;
    std::shared_ptr<UIImage> m_background;
    std::shared_ptr<UIView> m_leftView;
    std::shared_ptr<UIView> m_rightView;
    std::weak_ptr<UITextFieldDelegate> m_delegate;
};
