/*
 * Fills a row with a work's cover. The model passed to setMainModel serves only as a gate on its
 * kind; the work itself is found in the local store through RZSettingModel's settingWorkID, so
 * that must name the right work before the call. The cover is set within the call, from the local
 * file or through the web image loader.
 */
#include <MainSetting/View/RZShareSettingCell.h>

#include <Main/Tools/RZSqliteTool.h>
#include <MainSetting/Model/RZSettingModel.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UITableView.h>
#include <WebImage/UIImageViewWebCache.h>

// The asked style is ignored: initWithStyle uses the detail label, which the platform's default
// style lacks.
RZShareSettingCell::RZShareSettingCell(UITableViewCellStyle, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(UITableViewCellStyleValue1, std::move(reuseIdentifier))
{
}

std::shared_ptr<RZShareSettingCell> RZShareSettingCell::initWithStyle(UITableViewCellStyle style, const std::optional<std::string>& reuseIdentifier)
{
    auto cell = makeObject<RZShareSettingCell>(style, reuseIdentifier);
    cell->setup();
    cell->detailTextLabel()->setTextColor(UIColor::colorWithRed(185 / 255.0, 185 / 255.0, 185 / 255.0, 1));
    cell->detailTextLabel()->setFont(UIFont::systemFontOfSize(15));
    cell->textLabel()->setFont(UIFont::systemFontOfSize(18));
    cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
    return cell;
}

std::shared_ptr<RZShareSettingCell> RZShareSettingCell::cellWithTableView(const std::shared_ptr<UITableView>& tableView)
{
    // The identifier differs from RZMainSettingCell's "cell", so both classes can wait in one
    // table without being mixed up.
    if (tableView)
        if (auto reused = std::dynamic_pointer_cast<RZShareSettingCell>(tableView->dequeueReusableCellWithIdentifier("ShareSettingcell")))
            return reused;
    auto cell = initWithStyle(UITableViewCellStyleValue1, std::string("ShareSettingcell"));
    cell->tableViewOwner = tableView;
    cell->setTableView(tableView);
    return cell;
}

std::shared_ptr<UIImageView> RZShareSettingCell::thumImageView()
{
    if (!m_thumImageView) {
        // Ends at x 287.5, which leaves 32.5 points for the arrow in a row 320 wide; the position
        // is not scaled to the screen.
        m_thumImageView = UIImageView::create(CGRectMake(226.5, 9, 61, 61));
        m_thumImageView->setBackgroundColor(UIColor::clearColor());
        contentView()->addSubview(m_thumImageView);
    }
    return m_thumImageView;
}

void RZShareSettingCell::setMainModel(const std::shared_ptr<RZSettingModel>& model)
{
    if (!model || model->RightType != 4)
        return;
    auto work = RZSqliteTool::searchListWithID(RZSettingModel::settingWorkID());
    auto cover = thumImageView();
    // A recorded local path is preferred, and no web load is started then.
    if (work && work->thumbImage) {
        cover->setImage(UIImage::imageWithContentsOfFile(*work->thumbImage));
        return;
    }
    UIImageViewWebCache::setImageWithURL(cover, work ? work->Thumbnail : std::nullopt, UIImage::imageNamed("work_pic.jpg"));
}
