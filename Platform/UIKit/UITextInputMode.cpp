/*
 * Holds the one shared input mode, created as "en-US" on first use. A change of language replaces
 * the object instead of editing it, so a mode fetched earlier keeps its language.
 */
#include <UIKit/UITextInputMode.h>

namespace {

std::shared_ptr<UITextInputMode>& current()
{
    static std::shared_ptr<UITextInputMode> mode;
    return mode;
}

} // namespace

std::shared_ptr<UITextInputMode> UITextInputMode::currentInputMode()
{
    if (!current())
        current() = makeObject<UITextInputMode>(std::string("en-US"));
    return current();
}

void UITextInputMode::setCurrentPrimaryLanguage(const std::string& language)
{
    if (currentInputMode()->m_language != language)
        current() = makeObject<UITextInputMode>(language);
}
