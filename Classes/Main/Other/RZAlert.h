#pragma once
// A small helper over the platform's alert view: an alert with a title, a message, a cancel button
// and other buttons, a tag, and a callback told the index of the button that dismissed it (the
// cancel button is 0 when there is one). Each is a real alert view on screen; the ones not yet
// answered can also be listed and answered by button index, which the hosts and tests use to play
// the user.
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
// Taps button `index` of the newest alert; false when none shows or it has no such button.
// The callback runs at once; the box fades out on the clock.
bool dismissTop(long buttonIndex);
// Forgets every alert (tests).
void reset();

} // namespace RZAlert
