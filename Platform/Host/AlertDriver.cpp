/*
 * Finds the alert or sheet in front and presses one of its buttons with a touch sent through the
 * host, so the app handles it like any other touch. The title functions look for a matching button
 * and pass its index on to the index functions. Those fetch the front alert or sheet again and go
 * through the shared tap helper.
 */
#include <Host/AlertDriver.h>

#include <Host/HeadlessHost.h>
#include <UIKit/UIActionSheet.h>
#include <UIKit/UIAlertView.h>
#include <UIKit/UIButton.h>

namespace AlertDriver {

namespace {

constexpr double kSettle = 0.5;

bool tap(HeadlessHost& host, const std::shared_ptr<UIButton>& button)
{
    if (!button)
        return false;
    // The tap aims at the middle of the button's present bounds, so pending layout has to run
    // first.
    host.drain();
    if (!host.tap(button))
        return false;
    host.advance(kSettle);
    return true;
}

} // namespace

std::shared_ptr<UIAlertView> frontAlert()
{
    auto all = UIAlertView::visibleAlerts();
    return all.empty() ? nullptr : all.back();
}

std::shared_ptr<UIActionSheet> frontSheet()
{
    auto all = UIActionSheet::visibleSheets();
    return all.empty() ? nullptr : all.back();
}

bool tapAlertButtonAtIndex(HeadlessHost& host, long index)
{
    auto alert = frontAlert();
    return alert && tap(host, alert->buttonViewAtIndex(index));
}

bool tapAlertButton(HeadlessHost& host, const std::string& title)
{
    auto alert = frontAlert();
    if (!alert)
        return false;
    // When two buttons share a title, the lower index wins.
    for (long i = 0; i < alert->numberOfButtons(); ++i)
        if (alert->buttonTitleAtIndex(i) == title)
            return tapAlertButtonAtIndex(host, i);
    return false;
}

bool tapSheetButtonAtIndex(HeadlessHost& host, long index)
{
    auto sheet = frontSheet();
    return sheet && tap(host, sheet->buttonViewAtIndex(index));
}

bool tapSheetButton(HeadlessHost& host, const std::string& title)
{
    auto sheet = frontSheet();
    if (!sheet)
        return false;
    for (long i = 0; i < sheet->numberOfButtons(); ++i)
        if (sheet->buttonTitleAtIndex(i) == title)
            return tapSheetButtonAtIndex(host, i);
    return false;
}

} // namespace AlertDriver
