/*
 * Builds and fills a table row with a poster, a title and a check mark as its accessory.
 * initWithStyle creates the subviews through build, and they must exist before applyData runs,
 * since it writes to them unchecked. Sizes are scaled from a 320-point-wide layout when the row is
 * built and are not recomputed here later.
 */
#include <Edit/MutableImagePicker/PicaGroupViewCell.h>

#include <AssetsLibrary/ALAssetsLibrary.h>
#include <Foundation/NSString.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>

std::shared_ptr<PicaGroupViewCell> PicaGroupViewCell::initWithStyle(UITableViewCellStyle style, const std::optional<std::string>& reuseIdentifier)
{
    auto cell = makeObject<PicaGroupViewCell>(style, reuseIdentifier);
    cell->setup();
    cell->build();
    return cell;
}

void PicaGroupViewCell::build()
{
    const double W = UIScreen::mainScreen()->bounds().size.width;
    setAccessoryView(UIImageView::createWithImage(UIImage::imageNamed("PicaAssetPickerController.bundle/picaAP_ico_checkMark")));
    accessoryView()->setHidden(true);
    setSelectedBackgroundView(nullptr);
    // Turns off the table's own highlight, so that setSelected shows the state through the check
    // mark alone.
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    const double side = 60 * W / 320;
    photoImageView = UIImageView::create(CGRectMake(10, 10, side, side));
    photoImageView->setContentMode(UIViewContentModeScaleAspectFill);
    // Aspect fill lets a poster that is not square spill over its frame; clipping cuts it to the
    // square.
    photoImageView->setClipsToBounds(true);
    contentView()->addSubview(photoImageView);
    // At a width of 320 the title starts at 10 + 60 + 15 = 85 and is 160 wide. Its height equals
    // the row height the album list returns, which centres the text vertically in the row.
    titleLabel = UILabel::create(CGRectMake(10 + side + 15, 0, W * 0.5, 80 * W / 320));
    titleLabel->setFont(UIFont::fontWithName("FZLanTingHei-L-GBK", 16));
    titleLabel->setTextColor(UIColor::colorWithRed(25 / 255.0, 26 / 255.0, 27 / 255.0, 1));
    contentView()->addSubview(titleLabel);
}

void PicaGroupViewCell::applyData(const std::shared_ptr<ALAssetsGroup>& group)
{
    assetsGroup = group;
    // Clears both views so that a reused row does not keep the previous album's poster and title.
    if (!group) {
        photoImageView->setImage(nullptr);
        titleLabel->setText(std::string());
        return;
    }
    CGImageRef poster = group->posterImage();
    photoImageView->setImage(poster ? UIImage::imageWithCGImage(poster, 1) : nullptr);
    titleLabel->setText(NSString::format("%s (%ld)", group->name().c_str(), long(group->numberOfAssets())));
}

void PicaGroupViewCell::setSelected(bool selected, bool animated)
{
    UITableViewCell::setSelected(selected, animated);
    if (auto mark = accessoryView())
        mark->setHidden(!selected);
}
