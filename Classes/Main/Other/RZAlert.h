#pragma once
// A small helper over the platform's alert view: an alert with a title, a message, a cancel button
// and other buttons, a tag, and a callback told the index of the button that dismissed it (the
// cancel button is 0 when there is one). The alerts on screen can be listed and dismissed by
// index, which the hosts and tests use to play the user.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIAlertView;

namespace RZAlert {

struct Shown {
    std::optional<std::string> title;
    std::optional<std::string> message;
    std::vector<std::string> buttons; // cancel first when there is one
    long tag = 0;
};

std::shared_ptr<UIAlertView> show(const std::optional<std::string>& title, const std::optional<std::string>& message,
    const std::optional<std::string>& cancelButton, const std::vector<std::string>& otherButtons, long tag,
    std::function<void(long buttonIndex)> onDismiss);

// The alerts shown and not dismissed, oldest first.
std::vector<Shown> visibleAlerts();
// Dismisses the newest alert as if button `index` was tapped; false when none shows.
bool dismissTop(long buttonIndex);
// Forgets every alert (tests).
void reset();

} // namespace RZAlert
