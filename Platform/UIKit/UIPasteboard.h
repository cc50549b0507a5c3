#pragma once
// The system pasteboard: the app writes texts for the user to paste elsewhere.
#include <Foundation/NSObject.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

class UIPasteboard : public NSObject {
public:
    static std::shared_ptr<UIPasteboard> generalPasteboard();

    std::optional<std::string> string() const;
    void setString(const std::optional<std::string>& text);
    // Increases with every change, as the platform's change count.
    long changeCount() const;

protected:
    UIPasteboard() = default;

private:
    mutable std::mutex m_mutex;
    std::optional<std::string> m_string;
    long m_changeCount = 0;
};
