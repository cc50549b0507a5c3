/*
 * Keeps one optional text and a change count behind one mutex, with generalPasteboard handing
 * every caller the same instance, made on first use.
 */
#include <UIKit/UIPasteboard.h>

std::shared_ptr<UIPasteboard> UIPasteboard::generalPasteboard()
{
    static auto board = makeObject<UIPasteboard>();
    return board;
}

std::optional<std::string> UIPasteboard::string() const
{
    std::lock_guard lock(m_mutex);
    return m_string;
}

void UIPasteboard::setString(const std::optional<std::string>& text)
{
    std::lock_guard lock(m_mutex);
    m_string = text;
    // Storing the same text again counts too.
    ++m_changeCount;
}

long UIPasteboard::changeCount() const
{
    std::lock_guard lock(m_mutex);
    return m_changeCount;
}
