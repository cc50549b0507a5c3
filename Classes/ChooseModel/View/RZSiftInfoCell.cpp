/*
 * Shows one centred title whose colour follows the cell's selection. create() runs build() after
 * construction, and the setters and layoutSubviews need the label it makes.
 */
#include <ChooseModel/View/RZSiftInfoCell.h>

#include <ChooseModel/View/RZSiftLayoutView.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>

std::shared_ptr<RZSiftInfoCell> RZSiftInfoCell::create(CGRect frame)
{
    auto cell = makeObject<RZSiftInfoCell>(frame);
    cell->build();
    return cell;
}

void RZSiftInfoCell::build()
{
    titleLabel = UILabel::create(contentView()->bounds());
    titleLabel->setFont(UIFont::systemFontOfSize(14));
    titleLabel->setTextAlignment(NSTextAlignmentCenter);
    // The same grey is written again in setSelected, which restores it on deselection; keep the
    // two equal.
    titleLabel->setTextColor(UIColor::colorWithRed(107 / 255.0, 112 / 255.0, 115 / 255.0, 1));
    contentView()->addSubview(titleLabel);
}

void RZSiftInfoCell::layoutSubviews()
{
    UICollectionViewCell::layoutSubviews();
    // create() may start from an empty frame, so the label takes its real size here.
    titleLabel->setFrame(contentView()->bounds());
}

void RZSiftInfoCell::setTitle(const std::optional<std::string>& title)
{
    m_title = title;
    titleLabel->setText(title);
}

void RZSiftInfoCell::setSelected(bool selected)
{
    UICollectionViewCell::setSelected(selected);
    titleLabel->setTextColor(selected ? RZSiftLayoutView::accentColor() : UIColor::colorWithRed(107 / 255.0, 112 / 255.0, 115 / 255.0, 1));
}
