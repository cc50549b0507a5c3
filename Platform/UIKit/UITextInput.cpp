/*
 * Remembers the current text input for the whole process through a weak reference, so being
 * current does not keep a field alive and a destroyed one reads back as nullptr.
 */
#include <UIKit/UITextInput.h>

#include <UIKit/UITextInputMode.h>

namespace {

std::weak_ptr<UITextInput>& current()
{
    static std::weak_ptr<UITextInput> input;
    return input;
}

} // namespace

std::shared_ptr<UITextInputMode> UITextInput::textInputMode() const
{
    return UITextInputMode::currentInputMode();
}

std::shared_ptr<UITextInput> UITextInputCurrent()
{
    return current().lock();
}

void UITextInputSetCurrent(const std::shared_ptr<UITextInput>& input)
{
    current() = input;
}
