#pragma once
// The editing UITextField (one line) and UITextView (many) share: the text, the UTF-16 selection and
// marked (composing) range, typing, backspace and composing with the delegate's say, and the
// first-responder hand-over that keeps the keyboard up between two inputs. Internal to UIKit: the
// owner keeps its public interface, its guards (enabled, editable, the return key) and says, through
// `Owner`, what its own delegate is asked and told.
#include <Foundation/NSRange.h>
#include <UIKit/UITextInput.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class NSAttributedString;
class UIResponder;
class UIView;

class TextEditing {
public:
    class Owner {
    public:
        // May `range` of the text become `replacement`? (A typed change; the delegate decides.)
        virtual bool textEditingShouldChange(NSRange range, const std::string& replacement) = 0;
        // The text or the marked range changed: redraw, tell the delegate, post the notification.
        virtual void textEditingDidChange() = 0;
        virtual bool textEditingShouldBegin() = 0;
        // Called once first responder, before the keyboard comes up.
        virtual void textEditingDidBegin() = 0;
        virtual bool textEditingShouldEnd() = 0;
        // Called once no longer first responder, before the keyboard may go down.
        virtual void textEditingDidEnd() = 0;

    protected:
        ~Owner() = default;
    };

    explicit TextEditing(Owner& owner)
        : m_owner(owner)
    {
    }
    TextEditing(const TextEditing&) = delete;
    TextEditing& operator=(const TextEditing&) = delete;

    const std::string& text() const { return m_text; }
    // The styled form of the text a caller set; the next edit (or a new text) drops it.
    const std::shared_ptr<NSAttributedString>& styledText() const { return m_styled; }
    void setStyledText(std::shared_ptr<NSAttributedString> styled) { m_styled = std::move(styled); }
    NSRange selection() const { return m_selection; }
    const std::optional<NSRange>& marked() const { return m_marked; }
    bool isEditing() const { return m_editing; }

    // Sets the text in code: nothing stays styled or marked, the caret goes to the end, nobody is
    // told.
    void setText(std::string text);
    // Empties the text as an edit the owner hears about.
    void clear();
    // Clamped to the text; a range not found puts the caret at the end.
    void setSelection(NSRange range);

    // --- what the owner's UITextInput methods do once its own guards let them through ---
    // Replaces the composition (or the selection) with `text` if the owner agrees.
    void insert(const std::string& text);
    // Backspace: shortens the composition by one character, else deletes the selection or the
    // composed character before the caret if the owner agrees.
    void deleteBackward();
    void setMarked(const std::string& text);
    void commitMarked(const std::string& text);
    void unmark();

    // First responder through `becomeResponder` (the owner's base class step): asks the owner, makes
    // `input` the keyboard's target (the previous one again if the responder chain refuses) and
    // brings the keyboard up.
    bool becomeFirstResponder(UIResponder& responder, const std::shared_ptr<UITextInput>& input, const std::function<bool()>& becomeResponder);
    // The reverse: asks the owner, keeps an open composition as typed, and lets the keyboard go down
    // unless another input has taken it over.
    bool resignFirstResponder(UIResponder& responder, const UITextInput* input, const std::function<bool()>& resignResponder);

private:
    // Replaces `range` (clamped) with `text`, asking the owner first when `ask`; the caret follows
    // the new text.
    bool replace(NSRange range, const std::string& text, bool ask);

    Owner& m_owner;
    std::string m_text;
    std::shared_ptr<NSAttributedString> m_styled;
    NSRange m_selection { 0, 0 };
    std::optional<NSRange> m_marked;
    bool m_editing = false;
};

// The keyboard's side of UITextField and UITextView, answered once from their editor: what the
// input reads (text, selection, composition, keyboard and return types) and what it does (typing,
// backspace, composing), the latter only while the owner takes typing (enabled / editable). Ending a
// composition is always allowed, so that nothing stays marked. Owners override what they add: the
// text field's return key, the text view's selection notice. UIResponder has insertText and
// deleteBackward too (the host's keys go there): owners join the two in their own overrides.
class EditableTextInput : public UITextInput {
public:
    std::string text() const { return m_editor.text(); }
    UIKeyboardType keyboardType = UIKeyboardTypeDefault;
    UIReturnKeyType returnKeyType = UIReturnKeyDefault;
    UITextAutocorrectionType autocorrectionType = UITextAutocorrectionTypeDefault;
    void setKeyboardType(UIKeyboardType t) { keyboardType = t; }
    void setReturnKeyType(UIReturnKeyType t) { returnKeyType = t; }
    std::shared_ptr<UIView> inputAccessoryView;
    bool isEditing() const { return m_editor.isEditing(); }

    std::string inputText() const override { return m_editor.text(); }
    NSRange selectedRange() const override { return m_editor.selection(); }
    void setSelectedRange(NSRange range) override { m_editor.setSelection(range); }
    std::optional<NSRange> markedTextRange() const override { return m_editor.marked(); }
    void insertText(const std::string& text) override
    {
        if (acceptsTyping())
            m_editor.insert(text);
    }
    void deleteBackward() override
    {
        if (acceptsTyping())
            m_editor.deleteBackward();
    }
    void setMarkedText(const std::string& text) override
    {
        if (acceptsTyping())
            m_editor.setMarked(text);
    }
    void commitMarkedText(const std::string& text) override { m_editor.commitMarked(text); }
    void unmarkText() override { m_editor.unmark(); }
    UIKeyboardType inputKeyboardType() const override { return keyboardType; }
    UIReturnKeyType inputReturnKeyType() const override { return returnKeyType; }

protected:
    explicit EditableTextInput(TextEditing::Owner& owner)
        : m_editor(owner)
    {
    }
    virtual bool acceptsTyping() const = 0;

    TextEditing m_editor;
};
