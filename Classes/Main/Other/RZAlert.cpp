#include <Main/Other/RZAlert.h>

#include <Foundation/Log.h>

namespace {

struct Entry {
    RZAlert::Shown shown;
    std::function<void(long)> onDismiss;
};

std::vector<Entry>& alerts()
{
    static std::vector<Entry> list;
    return list;
}

} // namespace

namespace RZAlert {

std::shared_ptr<UIAlertView> show(const std::optional<std::string>& title, const std::optional<std::string>& message,
    const std::optional<std::string>& cancelButton, const std::vector<std::string>& otherButtons, long tag,
    std::function<void(long)> onDismiss)
{
    Entry e;
    e.shown.title = title;
    e.shown.message = message;
    if (cancelButton)
        e.shown.buttons.push_back(*cancelButton);
    for (const auto& b : otherButtons)
        e.shown.buttons.push_back(b);
    e.shown.tag = tag;
    e.onDismiss = std::move(onDismiss);
    alerts().push_back(std::move(e));
    Log::info("alert: " + title.value_or("") + " / " + message.value_or(""));
    return nullptr;
}

std::vector<Shown> visibleAlerts()
{
    std::vector<Shown> out;
    for (const auto& e : alerts())
        out.push_back(e.shown);
    return out;
}

bool dismissTop(long buttonIndex)
{
    if (alerts().empty())
        return false;
    Entry e = std::move(alerts().back());
    alerts().pop_back();
    if (e.onDismiss)
        e.onDismiss(buttonIndex);
    return true;
}

void reset() { alerts().clear(); }

} // namespace RZAlert
