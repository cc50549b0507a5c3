/*
 * Supplies grey table rows with a title and a detail text, reusing a cell where it can and giving
 * a new one its fixed look once.
 */
#include <Profile/View/RZSignUpTableViewCell.h>

#include <UIKit/UIColor.h>
#include <UIKit/UILabel.h>
#include <UIKit/UITableView.h>

// The style argument is ignored: Value1 is fixed, since the detail label used below depends on it.
RZSignUpTableViewCell::RZSignUpTableViewCell(UITableViewCellStyle, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(UITableViewCellStyleValue1, std::move(reuseIdentifier))
{
}

std::shared_ptr<RZSignUpTableViewCell> RZSignUpTableViewCell::cellWithTableView(const std::shared_ptr<UITableView>& tableView)
{
    // A reused cell comes back with its old texts, so the caller sets them again.
    if (tableView)
        if (auto reused = std::dynamic_pointer_cast<RZSignUpTableViewCell>(tableView->dequeueReusableCellWithIdentifier("data")))
            return reused;
    auto cell = makeObject<RZSignUpTableViewCell>(UITableViewCellStyleValue1, std::string("data"));
    cell->setup();
    cell->contentView()->setBackgroundColor(UIColor::colorWithRed(235 / 255.0, 235 / 255.0, 235 / 255.0, 1));
    cell->textLabel()->setBackgroundColor(UIColor::clearColor());
    cell->detailTextLabel()->setBackgroundColor(UIColor::clearColor());
    cell->setTableView(tableView);
    return cell;
}
