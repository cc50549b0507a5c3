#pragma once
// A table row with a switch as its accessory; the switch only writes its state to the debug log.
// No screen shows it.
#include <UIKit/UITableViewCell.h>

#include <memory>

class UISwitch;

class RZSignUpSettingCell : public UITableViewCell {
public:
    static std::shared_ptr<RZSignUpSettingCell> initWithStyle(UITableViewCellStyle style, const std::optional<std::string>& reuseIdentifier);
    std::shared_ptr<UISwitch> switchView;
    void switchSelected();

protected:
    RZSignUpSettingCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);
};
