/*
 * Makes a table cell with a switch as its accessory and logs the switch's new state on each
 * change.
 */
#include <Edit/View/OtherViews/RZSignUpSettingCell.h>

#include <Foundation/Log.h>
#include <UIKit/UISwitch.h>

RZSignUpSettingCell::RZSignUpSettingCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier))
{
}

std::shared_ptr<RZSignUpSettingCell> RZSignUpSettingCell::initWithStyle(UITableViewCellStyle style, const std::optional<std::string>& reuseIdentifier)
{
    auto cell = makeObject<RZSignUpSettingCell>(style, reuseIdentifier);
    cell->setup();
    cell->switchView = UISwitch::create();
    // The cell owns the switch and the switch holds the action, so the capture is weak to avoid a
    // cycle; a change after the cell is gone does nothing.
    std::weak_ptr<RZSignUpSettingCell> weak = cell;
    cell->switchView->addAction([weak](UIControl&) { if (auto c = weak.lock()) c->switchSelected(); }, UIControlEventValueChanged);
    cell->setAccessoryView(cell->switchView);
    return cell;
}

void RZSignUpSettingCell::switchSelected() { Log::debug(switchView->isOn() ? "sign-up switch on" : "sign-up switch off"); }
