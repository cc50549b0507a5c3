#pragma once
// The keyboard's current input mode. Its primary language is what length limits test: while a
// Chinese input method composes, it is "zh-Hans". Hosts and tests choose it (the scriptable input
// method switches to "zh-Hans" when it starts composing).
#include <Foundation/NSObject.h>

#include <memory>
#include <string>

class UITextInputMode : public NSObject {
public:
    static std::shared_ptr<UITextInputMode> currentInputMode();
    // Switches the keyboard (e.g. "en-US", "zh-Hans").
    static void setCurrentPrimaryLanguage(const std::string& language);

    std::string primaryLanguage() const { return m_language; }

protected:
    explicit UITextInputMode(std::string language) : m_language(std::move(language)) {}

private:
    std::string m_language;
};
