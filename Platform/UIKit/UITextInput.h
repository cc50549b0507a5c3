#pragma once
// What the keyboard and its input methods talk to: the first responder's text, its selection and
// its marked (composing) text, in UTF-16 ranges. UITextField and UITextView implement it; the
// host's text driver types through it.
#include <Foundation/NSRange.h>

#include <memory>
#include <optional>
#include <string>

class UITextInputMode;

enum UIKeyboardType {
    UIKeyboardTypeDefault,
    UIKeyboardTypeASCIICapable,
    UIKeyboardTypeNumbersAndPunctuation,
    UIKeyboardTypeURL,
    UIKeyboardTypeNumberPad,
    UIKeyboardTypePhonePad,
    UIKeyboardTypeNamePhonePad,
    UIKeyboardTypeEmailAddress,
    UIKeyboardTypeDecimalPad,
    UIKeyboardTypeTwitter,
    UIKeyboardTypeWebSearch,
};

enum UIReturnKeyType {
    UIReturnKeyDefault,
    UIReturnKeyGo,
    UIReturnKeyGoogle,
    UIReturnKeyJoin,
    UIReturnKeyNext,
    UIReturnKeyRoute,
    UIReturnKeySearch,
    UIReturnKeySend,
    UIReturnKeyYahoo,
    UIReturnKeyDone,
    UIReturnKeyEmergencyCall,
};

enum UITextAutocorrectionType { UITextAutocorrectionTypeDefault, UITextAutocorrectionTypeNo, UITextAutocorrectionTypeYes };
enum UITextAutocapitalizationType { UITextAutocapitalizationTypeNone, UITextAutocapitalizationTypeWords, UITextAutocapitalizationTypeSentences, UITextAutocapitalizationTypeAllCharacters };

class UITextInput {
public:
    virtual ~UITextInput() = default;

    // The text as it stands (marked text included).
    virtual std::string inputText() const = 0;
    virtual NSRange selectedRange() const = 0;
    virtual void setSelectedRange(NSRange range) = 0;
    // The composing text's range, or nullopt when nothing is being composed.
    virtual std::optional<NSRange> markedTextRange() const = 0;

    // A typed key: replaces the selection (the delegate may refuse). "\n" is the return key.
    virtual void insertText(const std::string& text) = 0;
    virtual void deleteBackward() = 0;
    // The input method shows `text` as the composition in place of the current one (or the
    // selection); the keyboard's language becomes "zh-Hans".
    virtual void setMarkedText(const std::string& text) = 0;
    // The composition is accepted as `text` (the characters chosen); nothing marked remains.
    virtual void commitMarkedText(const std::string& text) = 0;
    // The composition is accepted as it stands.
    virtual void unmarkText() = 0;

    virtual UIKeyboardType inputKeyboardType() const = 0;
    virtual UIReturnKeyType inputReturnKeyType() const = 0;
    std::shared_ptr<UITextInputMode> textInputMode() const;
};

// The text input that is first responder now, or nullptr (the keyboard's target).
std::shared_ptr<UITextInput> UITextInputCurrent();
void UITextInputSetCurrent(const std::shared_ptr<UITextInput>& input);
