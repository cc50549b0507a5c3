#pragma once
// A detail row of an applicant: the answer's label on the left, its value on the right, on grey.
#include <UIKit/UITableViewCell.h>

#include <memory>

class UITableView;

class RZSignUpTableViewCell : public UITableViewCell {
public:
    static std::shared_ptr<RZSignUpTableViewCell> cellWithTableView(const std::shared_ptr<UITableView>& tableView);

protected:
    RZSignUpTableViewCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);
};
