/*
 * Forwards simulated keyboard actions to whichever text input is current at that moment. The
 * target is looked up anew on each call and never stored, so focus may move between calls; without
 * a target the action is dropped and the caller gets false.
 */
#include <Host/TextInputDriver.h>

#include <UIKit/UITextInput.h>
#include <UIKit/UITextInputMode.h>

namespace TextInputDriver {

std::shared_ptr<UITextInput> current()
{
    return UITextInputCurrent();
}

bool type(const std::string& text)
{
    auto input = current();
    if (!input)
        return false;
    input->insertText(text);
    return true;
}

bool backspace()
{
    auto input = current();
    if (!input)
        return false;
    input->deleteBackward();
    return true;
}

bool pressReturn()
{
    // Return is a typed newline, so it takes the same insertText path as other keys.
    return type("\n");
}

bool compose(const std::string& pinyin)
{
    auto input = current();
    if (!input)
        return false;
    input->setMarkedText(pinyin);
    return true;
}

bool commit(const std::string& characters)
{
    auto input = current();
    if (!input)
        return false;
    input->commitMarkedText(characters);
    return true;
}

void switchKeyboard(const std::string& language)
{
    UITextInputMode::setCurrentPrimaryLanguage(language);
}

} // namespace TextInputDriver
