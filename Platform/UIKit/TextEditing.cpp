/*
 * Keeps UTF-8 text together with a selection and an optional composing range, both counted in
 * UTF-16 units, and turns typing, backspace and composing into edits. Those edits go through
 * replace(), which clamps the range, may ask the owner, swaps the characters and puts the caret
 * after them. It reports nothing itself, so its callers tell the owner once text and marked range
 * agree again. The first-responder pair asks the owner, then runs the responder step with the
 * shared keyboard target already settled, and that order decides whether the keyboard stays up.
 */
#include <UIKit/TextEditing.h>

#include <Foundation/NSString.h>
#include <UIKit/NSAttributedString.h>
#include <UIKit/UIKeyboard.h>
#include <UIKit/UIResponder.h>
#include <UIKit/UITextInput.h>
#include <UIKit/UITextInputMode.h>

#include <algorithm>

void TextEditing::setText(std::string text)
{
    m_text = std::move(text);
    m_styled.reset();
    m_marked.reset();
    m_selection = NSMakeRange(NSString::length(m_text), 0);
}

void TextEditing::clear()
{
    m_marked.reset();
    m_text.clear();
    m_styled.reset();
    m_selection = NSMakeRange(0, 0);
    m_owner.textEditingDidChange();
}

void TextEditing::setSelection(NSRange range)
{
    size_t len = NSString::length(m_text);
    if (!range.found())
        range = NSMakeRange(len, 0);
    // The location is clamped first so that the subtraction for the length cannot wrap below zero.
    // With 5 units of text, {7, 3} becomes {5, 0} and {3, 9} becomes {3, 2}.
    range.location = std::min(range.location, len);
    range.length = std::min(range.length, len - range.location);
    m_selection = range;
}

bool TextEditing::replace(NSRange range, const std::string& text, bool ask)
{
    size_t len = NSString::length(m_text);
    range.location = std::min(range.location, len);
    range.length = std::min(range.length, len - range.location);
    // The owner is asked about the clamped range before anything changes, so a refusal leaves
    // text, styling and selection as they were.
    if (ask && !m_owner.textEditingShouldChange(range, text))
        return false;
    m_text = NSString::stringByReplacingCharactersInRange(m_text, range, text);
    m_styled.reset();
    m_selection = NSMakeRange(std::min(range.location + NSString::length(text), NSString::length(m_text)), 0);
    return true;
}

void TextEditing::insert(const std::string& text)
{
    // The range is copied out here because the reset below forgets the composition it came from.
    NSRange range = m_marked ? *m_marked : m_selection;
    m_marked.reset();
    if (replace(range, text, true))
        m_owner.textEditingDidChange();
}

void TextEditing::deleteBackward()
{
    if (m_marked) {
        // Backspace edits the composition itself.
        NSRange r = *m_marked;
        std::string marked = NSString::substringWithRange(m_text, r);
        size_t mlen = NSString::length(marked);
        if (mlen <= 1) {
            m_marked.reset();
            replace(r, "", false);
        } else {
            // The last composed character goes whole: a composition at {4, 3} that ends in a
            // surrogate pair becomes {4, 1}.
            NSRange last = NSString::rangeOfComposedCharacterSequenceAtIndex(marked, mlen - 1);
            std::string shorter = NSString::substringToIndex(marked, last.location);
            replace(r, shorter, false);
            m_marked = NSMakeRange(r.location, NSString::length(shorter));
        }
        m_owner.textEditingDidChange();
        return;
    }
    NSRange range = m_selection;
    if (range.length == 0) {
        if (range.location == 0)
            return;
        // Looks up the character that holds the unit before the caret, so a surrogate pair is
        // removed as one.
        range = NSString::rangeOfComposedCharacterSequenceAtIndex(m_text, range.location - 1);
    }
    if (replace(range, "", true))
        m_owner.textEditingDidChange();
}

void TextEditing::setMarked(const std::string& text)
{
    UITextInputMode::setCurrentPrimaryLanguage("zh-Hans");
    NSRange range = m_marked ? *m_marked : m_selection;
    // The owner is not asked while composing; commitMarked() asks once about the final text.
    replace(range, text, false);
    size_t start = std::min(range.location, NSString::length(m_text));
    m_marked = text.empty() ? std::nullopt : std::optional<NSRange>(NSMakeRange(start, NSString::length(text)));
    m_owner.textEditingDidChange();
}

void TextEditing::commitMarked(const std::string& text)
{
    NSRange range = m_marked ? *m_marked : m_selection;
    m_marked.reset();
    // The chosen characters replace the composition as one typed change, which the delegate may
    // refuse (the composition then goes).
    if (!replace(range, text, true))
        replace(range, "", false);
    m_owner.textEditingDidChange();
}

void TextEditing::unmark()
{
    if (!m_marked)
        return;
    m_marked.reset();
    m_owner.textEditingDidChange();
}

bool TextEditing::becomeFirstResponder(UIResponder& responder, const std::shared_ptr<UITextInput>& input, const std::function<bool()>& becomeResponder)
{
    if (responder.isFirstResponder())
        return true;
    if (!responder.canBecomeFirstResponder())
        return false;
    if (!m_owner.textEditingShouldBegin())
        return false;
    // Taking over from another text input keeps the keyboard up: the one resigning sees that it is
    // no longer the keyboard's target.
    auto previous = UITextInputCurrent();
    UITextInputSetCurrent(input);
    if (!becomeResponder()) {
        UITextInputSetCurrent(previous);
        return false;
    }
    // Set before the callback, so an owner that reads isEditing() there sees true.
    m_editing = true;
    m_owner.textEditingDidBegin();
    UIKeyboard::show();
    return true;
}

bool TextEditing::resignFirstResponder(UIResponder& responder, const UITextInput* input, const std::function<bool()>& resignResponder)
{
    if (!responder.isFirstResponder())
        return true;
    if (!m_owner.textEditingShouldEnd())
        return false;
    // A composition still open is kept as typed.
    unmark();
    // On a refusal the input stays in editing, but its composition has already become plain text.
    if (!resignResponder())
        return false;
    m_editing = false;
    if (UITextInputCurrent().get() == input)
        UITextInputSetCurrent(nullptr);
    m_owner.textEditingDidEnd();
    // Another text input taking over keeps the keyboard up.
    if (!UITextInputCurrent())
        UIKeyboard::hide();
    return true;
}
