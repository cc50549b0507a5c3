/*
 * Shows one catalogue entry and works out for itself whether it looks chosen, by comparing its
 * model with the choice of a weakly held delegate. The model should be set before the delegate:
 * setDelegate runs setSelected, which makes that comparison, while setModel alone changes only the
 * text. The final look goes through showChosen, which keeps the flag, the tick and the text colour
 * together.
 */
#include <MainSetting/View/RZBgmCell.h>

#include <Main/Category/UIImage+Category.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITableView.h>

namespace {
constexpr const char* kIdentifier = "RZBgmCell";

std::shared_ptr<UIColor> accent() { return UIColor::colorWithRed(250 / 255.0, 97 / 255.0, 67 / 255.0, 1); }
} // namespace

RZBgmCell::RZBgmCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier))
{
}

std::shared_ptr<RZBgmCell> RZBgmCell::cellWithTableView(const std::shared_ptr<UITableView>& tableView)
{
    // The cast turns away a waiting cell of another class. A reused row still has its former model
    // and look until the setters run.
    if (tableView)
        if (auto reused = std::dynamic_pointer_cast<RZBgmCell>(tableView->dequeueReusableCellWithIdentifier(kIdentifier)))
            return reused;
    auto cell = makeObject<RZBgmCell>(UITableViewCellStyleValue1, std::string(kIdentifier));
    cell->setup();
    cell->build();
    cell->setTableView(tableView);
    return cell;
}

void RZBgmCell::build()
{
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", 14);
    textLabel()->setFont(font ? font : UIFont::systemFontOfSize(14));
    contentView()->setFrame(CGRectMake(0, 0, UIScreen::mainScreen()->bounds().size.width, 40));
    setBackgroundColor(UIColor::clearColor());
    // Both image views start empty; setIndexPath gives them their pictures.
    setBackgroundView(UIImageView::create());
    setSelectedBackgroundView(UIImageView::create());
}

void RZBgmCell::setIndexPath(const NSIndexPath& indexPath)
{
    m_indexPath = indexPath;
    if (auto bg = std::dynamic_pointer_cast<UIImageView>(backgroundView()))
        bg->setImage(UIImageCategory::resizeImageWithName("list_bg", 1.0, 1.0));
    if (auto sel = std::dynamic_pointer_cast<UIImageView>(selectedBackgroundView()))
        sel->setImage(UIImageCategory::resizeImageWithName("profile_card_background_highlighted"));
}

void RZBgmCell::setModel(const std::shared_ptr<RZBgmModel>& model)
{
    m_model = model;
    textLabel()->setText(model ? model->Name : std::nullopt);
    setNeedsLayout();
}

void RZBgmCell::setDelegate(const std::shared_ptr<RZBgmCellDelegate>& delegate)
{
    m_delegate = delegate;
    setSelected(false, false);
}

std::shared_ptr<UIImageView> RZBgmCell::rightArrowView()
{
    if (!m_rightArrowView) {
        m_rightArrowView = UIImageView::create(CGRectMake(0, 0, 15, 12));
        m_rightArrowView->setImage(UIImage::imageNamed("selected02"));
        m_rightArrowView->setHidden(true);
        // Installed once as the accessory, so later changes only hide or show it.
        setAccessoryView(m_rightArrowView);
    }
    return m_rightArrowView;
}

void RZBgmCell::showChosen(bool chosen)
{
    m_chosen = chosen;
    rightArrowView()->setHidden(!chosen);
    textLabel()->setTextColor(chosen ? accent() : UIColor::blackColor());
}

// The table's flag is applied first and stands when there is no model. For "网络" entries a matching
// Id can only add the chosen look: with flag false, entry Id 7 and delegate answer 7, the row is
// chosen. For other entries the delegate's string replaces the flag: with flag true and no string
// from the delegate, the row is not chosen.
void RZBgmCell::setSelected(bool selected, bool)
{
    showChosen(selected);
    if (!m_model)
        return;
    auto d = m_delegate.lock();
    if (m_model->customBgm && *m_model->customBgm == "网络") {
        if (d && d->returnSelectedBgmID() == m_model->Id)
            showChosen(true);
        return;
    }
    const auto chosen = d ? d->returnSelectedCustomBgm() : std::nullopt;
    showChosen(chosen && m_model->customBgm && *chosen == *m_model->customBgm);
}
