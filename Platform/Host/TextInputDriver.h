#pragma once
// Plays the keyboard and its input methods against the text input that is first responder: typed
// keys, backspace, the return key, and a Chinese input method's composition (marked text shown in
// place, then committed as the chosen characters).
#include <memory>
#include <string>

class UITextInput;

namespace TextInputDriver {
// The keyboard's target, or nullptr.
std::shared_ptr<UITextInput> current();
// Each returns false when no text input is first responder.
bool type(const std::string& text);
bool backspace();
bool pressReturn();
// The composition becomes `pinyin` (the keyboard switches to "zh-Hans").
bool compose(const std::string& pinyin);
// The composition is replaced by the characters chosen.
bool commit(const std::string& characters);
// Switches the keyboard's language ("en-US", "zh-Hans").
void switchKeyboard(const std::string& language);
} // namespace TextInputDriver
