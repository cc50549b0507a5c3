/*
 * Builds a choice row once and then lays it out again whenever its text changes. initWithStyle
 * creates the labels and the tick; setTitle and setDescription then both pass through
 * layoutLabels, which picks the one-line or two-line arrangement. The description is the shared
 * state: setTitle reads the one held, so the order of the two calls matters slightly to the
 * title's height. Widths come from the bounds at the time of the call, so a row that changes width
 * needs one of them called again.
 */
#include <MainSetting/View/RZBasicSettingCell.h>

#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>

namespace {

// Falls back to the system font of the same size when the named font is not available, so the
// labels are not handed a null font.
std::shared_ptr<UIFont> appFont(CGFloat size)
{
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", size);
    return font ? font : UIFont::systemFontOfSize(size);
}

} // namespace

RZBasicSettingCell::RZBasicSettingCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier))
{
}

std::shared_ptr<RZBasicSettingCell> RZBasicSettingCell::initWithStyle(UITableViewCellStyle style, const std::optional<std::string>& reuseIdentifier)
{
    auto cell = makeObject<RZBasicSettingCell>(style, reuseIdentifier);
    cell->setup();
    // The setters use the labels and the tick without a null check, so these must exist before the
    // cell is handed out.
    cell->stupSubViews();
    return cell;
}

void RZBasicSettingCell::stupSubViews()
{
    // The platform's own labels stay unused; the selection never paints a background.
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    titleLabel = UILabel::create();
    titleLabel->setBackgroundColor(UIColor::clearColor());
    titleLabel->setFont(appFont(15));
    contentView()->addSubview(titleLabel);

    descriptionLabel = UILabel::create();
    descriptionLabel->setBackgroundColor(UIColor::clearColor());
    descriptionLabel->setFont(appFont(12));
    descriptionLabel->setTextColor(UIColor::colorWithRed(171 / 255.0, 171 / 255.0, 171 / 255.0, 0.7));
    descriptionLabel->setHidden(true);
    contentView()->addSubview(descriptionLabel);

    leftArrow = UIImageView::createWithImage(UIImage::imageNamed("select_btn"));
    // The tick ends at x 24, twelve points before the labels at 36, and its middle at y 26 is
    // about the centre of a 53-point row.
    leftArrow->setFrame(CGRectMake(12, 20, 12, 12));
    leftArrow->setHidden(true);
    contentView()->addSubview(leftArrow);
}

// With a description the title covers y 12 to 27 and the description 31 to 42, leaving 11 points
// below in a 53-point row. A row 320 wide gives labels of 284.
void RZBasicSettingCell::layoutLabels(bool withDescription, CGFloat titleYWithout)
{
    const CGFloat width = bounds().size.width;
    if (withDescription) {
        titleLabel->setFrame(CGRectMake(36, 12, width - 36, 15));
        descriptionLabel->setFrame(CGRectMake(36, 31, width - 36, 11));
        descriptionLabel->setHidden(false);
    } else {
        titleLabel->setFrame(CGRectMake(36, titleYWithout, width - 36, 15));
        descriptionLabel->setHidden(true);
    }
}

void RZBasicSettingCell::setTitle(const std::string& title)
{
    titleLabel->setText(title);
    // No description and an empty one both count as none. The title then goes to y 20, while
    // setDescription puts it at 18, so the later call decides.
    layoutLabels(Description && !Description->empty(), 20);
}

void RZBasicSettingCell::setDescription(const std::optional<std::string>& description)
{
    // Held so that a later setTitle keeps the same arrangement. A reused row keeps the old
    // description until this is called again, with nullopt to clear it.
    Description = description;
    descriptionLabel->setText(description);
    layoutLabels(description && !description->empty(), 18);
}

void RZBasicSettingCell::setType(int64_t type)
{
    setAccessoryType(type == 10 ? UITableViewCellAccessoryDisclosureIndicator : UITableViewCellAccessoryNone);
}

void RZBasicSettingCell::setSelected(bool selected, bool animated)
{
    // The selection state is kept for the table; only the tick shows it.
    UITableViewCell::setSelected(selected, animated);
    leftArrow->setHidden(!selected);
}

void RZBasicSettingCell::setHighlighted(bool, bool)
{
    // A touch never greys the row.
}

void RZBasicSettingCell::layoutSubviews()
{
    // The labels keep the widths of their last set call; only the tick is placed here.
    UITableViewCell::layoutSubviews();
    leftArrow->setFrame(CGRectMake(12, 20, 12, 12));
}
