#include <Main/Other/RZAlert.h>

#include <Foundation/Log.h>
#include <UIKit/UIAlertView.h>

#include <algorithm>

namespace {

// The alert view's delegate: the view keeps its delegate weakly, so the entry owns it.
class Bridge : public UIAlertViewDelegate {
public:
    std::function<void(long)> onDismiss;
    void clickedButtonAtIndex(UIAlertView& alert, long index) override;
    // Taken down without a tap (by code): off the list, no callback.
    void didDismissWithButtonIndex(UIAlertView& alert, long) override;
};

struct Entry {
    RZAlert::Shown shown;
    std::shared_ptr<UIAlertView> view;
    std::shared_ptr<Bridge> bridge;
};

std::vector<Entry>& alerts()
{
    static std::vector<Entry> list;
    return list;
}

std::optional<Entry> take(UIAlertView& alert)
{
    auto& list = alerts();
    auto it = std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.view.get() == &alert; });
    if (it == list.end())
        return std::nullopt;
    Entry e = std::move(*it);
    list.erase(it);
    return e;
}

void Bridge::didDismissWithButtonIndex(UIAlertView& alert, long) { take(alert); }

void Bridge::clickedButtonAtIndex(UIAlertView& alert, long index)
{
    // Taken off the list before the callback runs, so a callback that shows the alert again
    // (the forced update does) is not mistaken for this one.
    auto e = take(alert);
    if (e && e->bridge->onDismiss)
        e->bridge->onDismiss(index);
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
    e.bridge = std::make_shared<Bridge>();
    e.bridge->onDismiss = std::move(onDismiss);
    e.view = UIAlertView::initWithTitle(title, message, e.bridge, cancelButton, otherButtons);
    e.view->setTag(tag);
    auto view = e.view;
    alerts().push_back(std::move(e));
    Log::info("alert: " + title.value_or("") + " / " + message.value_or(""));
    view->show();
    return view;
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
    auto view = alerts().back().view;
    if (buttonIndex < 0 || buttonIndex >= view->numberOfButtons())
        return false;
    view->pressButtonAtIndex(buttonIndex);
    return true;
}

void reset()
{
    alerts().clear();
    UIAlertView::dismissAll();
}

} // namespace RZAlert
