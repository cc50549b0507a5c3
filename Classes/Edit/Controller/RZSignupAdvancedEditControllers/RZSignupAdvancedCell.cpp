/*
 * Shows one row whose right side depends on its kind, and passes switch changes on to a delegate.
 * A row comes from cellWithTableView, reused or new, and its owner then sets kind, state, index
 * path and delegate. The switch and the picture box are built on first use and kept, so changing
 * the kind only swaps the accessory.
 */
#include <Edit/Controller/RZSignupAdvancedEditControllers/RZSignupAdvancedCell.h>

#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UISwitch.h>
#include <UIKit/UITableView.h>

RZSignupAdvancedCell::RZSignupAdvancedCell(UITableViewCellStyle, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(UITableViewCellStyleValue1, std::move(reuseIdentifier))
{
}

std::shared_ptr<RZSignupAdvancedCell> RZSignupAdvancedCell::initWithStyle(UITableViewCellStyle style, const std::optional<std::string>& reuseIdentifier)
{
    auto cell = makeObject<RZSignupAdvancedCell>(style, reuseIdentifier);
    cell->setup();
    cell->textLabel()->setFont(UIFont::systemFontOfSize(18));
    cell->setBackgroundColor(UIColor::colorWithRed(247 / 255.0, 247 / 255.0, 247 / 255.0, 0.8));
    cell->setAccessoryView(cell->cellSwitch());
    return cell;
}

std::shared_ptr<RZSignupAdvancedCell> RZSignupAdvancedCell::cellWithTableView(const std::shared_ptr<UITableView>& tableView)
{
    // A reused row comes back with the kind, state, index path and delegate of its last use, so
    // the caller has to set them again.
    if (tableView)
        if (auto reused = std::dynamic_pointer_cast<RZSignupAdvancedCell>(tableView->dequeueReusableCellWithIdentifier("RZSignupAdvancedCell")))
            return reused;
    auto cell = initWithStyle(UITableViewCellStyleValue1, std::string("RZSignupAdvancedCell"));
    cell->tableViewOwner = tableView;
    cell->setTableView(tableView);
    return cell;
}

std::shared_ptr<UISwitch> RZSignupAdvancedCell::cellSwitch()
{
    if (!m_cellSwitch) {
        m_cellSwitch = UISwitch::create();
        m_cellSwitch->onTintColor = UIColor::colorWithRed(250 / 255.0, 97 / 255.0, 67 / 255.0, 1);
        // The row owns the switch and the switch keeps this action, so a strong capture would form
        // a cycle.
        std::weak_ptr<RZSignupAdvancedCell> weak = self<RZSignupAdvancedCell>();
        m_cellSwitch->addAction([weak](UIControl&) {
            if (auto me = weak.lock())
                me->switchChanged();
        }, UIControlEventValueChanged);
    }
    return m_cellSwitch;
}

std::shared_ptr<UIView> RZSignupAdvancedCell::arrowView()
{
    if (!m_arrowView) {
        m_arrowView = UIView::create(CGRectMake(0, 0, 51, 30));
        m_rightImageView = UIImageView::create(CGRectMake(0, 0, 30, 30));
        // Half of 51 by 30, so the picture spans x 10.5 to 40.5 and fills the height.
        m_rightImageView->setCenter(CGPointMake(25.5, 15));
        m_arrowView->addSubview(m_rightImageView);
    }
    return m_arrowView;
}

std::shared_ptr<UIImageView> RZSignupAdvancedCell::rightImageView()
{
    // Called for its side effect: it creates the picture view along with the box.
    arrowView();
    return m_rightImageView;
}

void RZSignupAdvancedCell::setType(long type)
{
    m_type = type;
    if (type == 0)
        setAccessoryView(cellSwitch());
    else if (type == 1)
        setAccessoryView(arrowView());
}

void RZSignupAdvancedCell::setOn(bool on)
{
    m_on = on;
    // The switch follows only in kind 0, so setType has to come before setOn. On a row reused from
    // kind 1 the other order would store the state but leave the switch where it was.
    if (m_type == 0)
        cellSwitch()->setOn(on, false);
}

void RZSignupAdvancedCell::switchChanged()
{
    auto d = delegate.lock();
    if (!d)
        return;
    d->rzSignupAdvancedCell(*this, indexPath, cellSwitch()->isOn());
}
