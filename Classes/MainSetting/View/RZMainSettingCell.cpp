/*
 * Renders one settings model in a reusable row and carries the praise switch's change to the
 * service and the local store. setMainModel first hides the optional views, then fills those its
 * RightType needs and installs the matching accessory. Views are made on first request and kept
 * for later models. Covers arrive in a later turn of the main queue and the switch's result after
 * a network reply, so both paths hold the row or its switch weakly.
 */
#include <MainSetting/View/RZMainSettingCell.h>

#include <Foundation/Dispatch.h>
#include <Main/Category/UIColorCategory.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Main/Other/RZHUDToast.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZSqliteTool.h>
#include <MainSetting/Model/RZSettingModel.h>
#include <QuartzCore/CALayer.h>
#include <UIKit/UIActivityIndicatorView.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UISwitch.h>
#include <UIKit/UITableView.h>
#include <WebImage/UIImageViewWebCache.h>

namespace {

std::shared_ptr<UIColor> rgb(double r, double g, double b, double a = 1) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, a); }

} // namespace

// The asked style is ignored because build needs a detail label, which the platform's default
// style does not have.
RZMainSettingCell::RZMainSettingCell(UITableViewCellStyle, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(UITableViewCellStyleValue1, std::move(reuseIdentifier))
{
}

std::shared_ptr<RZMainSettingCell> RZMainSettingCell::initWithStyle(UITableViewCellStyle style, const std::optional<std::string>& reuseIdentifier)
{
    auto cell = makeObject<RZMainSettingCell>(style, reuseIdentifier);
    cell->setup();
    cell->build();
    return cell;
}

std::shared_ptr<RZMainSettingCell> RZMainSettingCell::cellWithTableView(const std::shared_ptr<UITableView>& tableView)
{
    // A reused row keeps its previous model, texts and accessory until setMainModel is called.
    if (tableView)
        if (auto reused = std::dynamic_pointer_cast<RZMainSettingCell>(tableView->dequeueReusableCellWithIdentifier("cell")))
            return reused;
    auto cell = initWithStyle(UITableViewCellStyleValue1, std::string("cell"));
    cell->tableViewOwner = tableView;
    cell->setTableView(tableView);
    return cell;
}

void RZMainSettingCell::build()
{
    // The factor for positions drawn for a 320-point screen: at width 375 it is 1.171875, which
    // moves the share label from x 118 to about 138.3 and widens it from 166 to about 194.5.
    s = UIScreen::mainScreen()->bounds().size.width / 320.0;
    detailTextLabel()->setTextColor(rgb(185, 185, 185));
    detailTextLabel()->setFont(UIFont::systemFontOfSize(15));
    textLabel()->setFont(UIFont::systemFontOfSize(18));
    setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
}

std::shared_ptr<UIImageView> RZMainSettingCell::thumImageView()
{
    if (!m_thumImageView) {
        m_thumImageView = UIImageView::create(CGRectMake(15, 9, 61, 61));
        contentView()->addSubview(m_thumImageView);
    }
    return m_thumImageView;
}

std::shared_ptr<UILabel> RZMainSettingCell::titleLabel()
{
    if (!m_titleLabel) {
        m_titleLabel = UILabel::create(CGRectMake(89, 17, 152, 17));
        m_titleLabel->setFont(UIFont::systemFontOfSize(17));
        m_titleLabel->setTextColor(UIColor::blackColor());
        m_titleLabel->setBackgroundColor(UIColor::clearColor());
        contentView()->addSubview(m_titleLabel);
    }
    return m_titleLabel;
}

std::shared_ptr<UILabel> RZMainSettingCell::descriptionLabel()
{
    if (!m_descriptionLabel) {
        m_descriptionLabel = UILabel::create(CGRectMake(89, 45, 152, 14));
        m_descriptionLabel->setFont(UIFont::systemFontOfSize(14));
        m_descriptionLabel->setTextColor(UIColor::blackColor());
        m_descriptionLabel->setBackgroundColor(UIColor::clearColor());
        contentView()->addSubview(m_descriptionLabel);
    }
    return m_descriptionLabel;
}

std::shared_ptr<UILabel> RZMainSettingCell::shareTextLabel()
{
    if (!m_shareTextLabel) {
        m_shareTextLabel = UILabel::create(CGRectMake(118 * s, 13, 166 * s, 35));
        m_shareTextLabel->setFont(UIFont::systemFontOfSize(15));
        m_shareTextLabel->setTextColor(rgb(136, 136, 136));
        // Zero means no line limit; setMainModel sets the height to fit the wrapped text.
        m_shareTextLabel->setNumberOfLines(0);
        m_shareTextLabel->setTextAlignment(NSTextAlignmentRight);
        m_shareTextLabel->setBackgroundColor(UIColor::clearColor());
        contentView()->addSubview(m_shareTextLabel);
    }
    return m_shareTextLabel;
}

// Not added to the content view: setMainModel hands it over as the accessory, which the platform
// places, so only its size counts here.
std::shared_ptr<UIView> RZMainSettingCell::rightColorView()
{
    if (!m_rightColorView) {
        m_rightColorView = UIView::create(CGRectMake(0, 0, 20, 20));
        m_rightColorView->layer()->setBorderWidth(0.5);
        m_rightColorView->layer()->setBorderColor(UIColor::colorWithWhite(0, 0.2)->CGColor());
    }
    return m_rightColorView;
}

std::shared_ptr<UIImageView> RZMainSettingCell::rightArrowView()
{
    if (!m_rightArrowView) {
        m_rightArrowView = UIImageView::create(CGRectMake(0, 0, 15, 12));
        m_rightArrowView->setImage(UIImage::imageNamed("selected02"));
        m_rightArrowView->setHidden(true);
    }
    return m_rightArrowView;
}

std::shared_ptr<UISwitch> RZMainSettingCell::rightSwitchView()
{
    if (!m_rightSwitchView) {
        m_rightSwitchView = UISwitch::create();
        m_rightSwitchView->onTintColor = rgb(250, 97, 67);
        // The cell owns the switch and the switch owns this closure; a strong capture would be a
        // cycle that keeps both alive.
        std::weak_ptr<RZMainSettingCell> weak = self<RZMainSettingCell>();
        m_rightSwitchView->addAction([weak](UIControl& sender) {
            if (auto me = weak.lock())
                me->change(static_cast<UISwitch&>(sender));
        }, UIControlEventValueChanged);
    }
    return m_rightSwitchView;
}

std::shared_ptr<UIActivityIndicatorView> RZMainSettingCell::ac()
{
    if (!m_ac) {
        m_ac = UIActivityIndicatorView::create(UIActivityIndicatorViewStyleWhite);
        m_ac->setFrame(CGRectMake(0, 0, 80, 80));
        // The centre is in the cover's own coordinates, 30.5 on each axis. The spinner is a child
        // of the cover, so it is invisible whenever the cover is hidden.
        m_ac->setCenter(CGPointMake(61 / 2.0, 61 / 2.0));
        m_ac->setHidesWhenStopped(true);
        thumImageView()->addSubview(m_ac);
    }
    return m_ac;
}

void RZMainSettingCell::setIsUploading(bool uploading)
{
    m_isUploading = uploading;
    ac()->startAnimating();
}

void RZMainSettingCell::setDidUploading(bool done)
{
    m_didUploading = done;
    ac()->stopAnimating();
}

void RZMainSettingCell::setSelected(bool selected)
{
    Selected = selected;
    // Forwards to the two-argument form, which moves the tick. That form does not update Selected,
    // so a selection made by the table leaves the field as it was.
    setSelected(selected, true);
}

void RZMainSettingCell::setSelected(bool selected, bool)
{
    // Deliberately not the platform's: no selected background, only the tick of a choice row.
    if (m_mainModel && m_mainModel->RightType == 1)
        rightArrowView()->setHidden(!selected);
}

void RZMainSettingCell::setMainModel(const std::shared_ptr<RZSettingModel>& model)
{
    // Stored before the switch below, since setSelected reads the kind from the held model and
    // would otherwise judge by the previous one.
    m_mainModel = model;
    // A reused row may still show the views of another kind, so all four are hidden and each case
    // brings back its own. Calling the getters here also creates them on first use.
    thumImageView()->setHidden(true);
    titleLabel()->setHidden(true);
    descriptionLabel()->setHidden(true);
    shareTextLabel()->setHidden(true);
    if (!model)
        return;
    textLabel()->setText(model->title);
    detailTextLabel()->setText(model->subttile());
    // Stays null for kinds without their own accessory; setting null at the end removes the
    // swatch, tick or switch left by an earlier model.
    std::shared_ptr<UIView> accessory;
    switch (model->RightType) {
    case 0:
        rightColorView()->setHidden(false);
        rightColorView()->setBackgroundColor(UIColorCategory::colorWithHexString(model->color));
        accessory = rightColorView();
        break;
    case 1:
        accessory = rightArrowView();
        // Brings the tick in line with the model, as a reused arrow keeps the state of its last
        // row.
        setSelected(model->selected);
        break;
    case 3: {
        auto cover = thumImageView();
        // The frame is set again because kind 4 uses the same view further to the right.
        cover->setFrame(CGRectMake(15, 9, 61, 61));
        cover->setHidden(false);
        titleLabel()->setHidden(false);
        descriptionLabel()->setHidden(false);
        loadCover(model);
        auto work = model->list();
        titleLabel()->setText(work ? work->Title : std::nullopt);
        descriptionLabel()->setText(work ? work->Description : std::nullopt);
        break;
    }
    case 4: {
        auto cover = thumImageView();
        cover->setFrame(CGRectMake(226.5 * s, 9, 61, 61));
        cover->setHidden(false);
        loadCover(model);
        auto work = model->list();
        // Runs before the block that loadCover has just queued. It shows the local picture at
        // once, or clears the old cover, until the block sets the file's picture or starts the web
        // load.
        cover->setImage(work && work->thumbImage ? UIImage::imageWithContentsOfFile(*work->thumbImage) : nullptr);
        break;
    }
    case 5:
    case 6: {
        auto work = model->list();
        auto label = shareTextLabel();
        label->setHidden(false);
        label->setText(work ? (model->RightType == 5 ? work->Title : work->Description) : std::nullopt);
        // Only the height follows the model's measurement for the text shown; position and width
        // stay as created.
        CGRect f = label->frame();
        f.size.height = model->RightType == 5 ? model->titltHeight() : model->descriptionHeight();
        label->setFrame(f);
        break;
    }
    case 7: {
        auto work = model->list();
        // A missing work counts as off. No animation, so a reused switch does not slide when its
        // row appears.
        rightSwitchView()->setOn(work && work->PraiseEnable, false);
        accessory = rightSwitchView();
        break;
    }
    default:
        break;
    }
    // Kinds 0, 1 and 7 keep their own accessory; the others show the disclosure indicator.
    setAccessoryView(accessory);
}

// Tries the local file first; when there is no path or the file gives no image, it loads the
// thumbnail address with "work_pic.jpg" as placeholder. The work is read before queuing, so the
// block shows the work of this call even if the row has since changed model. Main-queue blocks run
// in order, so of two queued covers the later one is applied last.
void RZMainSettingCell::loadCover(const std::shared_ptr<RZSettingModel>& model)
{
    std::weak_ptr<RZMainSettingCell> weak = self<RZMainSettingCell>();
    auto work = model->list();
    dispatch_async(dispatch_get_main_queue(), [weak, work] {
        auto me = weak.lock();
        if (!me)
            return;
        auto cover = me->thumImageView();
        std::shared_ptr<UIImage> local;
        if (work && work->thumbImage)
            local = UIImage::imageWithContentsOfFile(*work->thumbImage);
        if (local) {
            cover->setImage(local);
            return;
        }
        UIImageViewWebCache::setImageWithURL(cover, work ? work->Thumbnail : std::nullopt, UIImage::imageNamed("work_pic.jpg"));
    });
}

void RZMainSettingCell::change(UISwitch& sender)
{
    auto model = m_mainModel;
    auto work = model ? model->list() : nullptr;
    // Weak, because the reply may come after the row and its switch are gone.
    std::weak_ptr<UISwitch> sw = rightSwitchView();
    if (!work) {
        // No stored work: nothing to change, the switch shows what is stored (off).
        sender.setOn(false, true);
        return;
    }
    // The wanted value and the work's ID are copied now: by the time of the reply the switch may
    // have been tapped again or the row given another model.
    const bool wanted = sender.isOn();
    const int64_t workID = work->ID;
    RZNetWorkTool::settingPraise(workID, wanted,
        [workID, wanted](const Json&) {
            // The entry as it is stored now, with only the praise flag changed.
            auto stored = RZSqliteTool::searchListWithID(workID);
            // An entry removed while the request was running is not created again.
            if (!stored)
                return;
            stored->PraiseEnable = wanted;
            (void)RZSqliteTool::saveWorkList(NSObjectDictAndModel::toDictionary(*stored));
        },
        [sw, workID](const RZFailure&) {
            // Reads the stored value rather than reversing the wanted one. Say off is stored and
            // the user taps on, then off, and both requests fail: reversing would end at on, the
            // stored value gives off both times. A missing entry also gives off.
            auto stored = RZSqliteTool::searchListWithID(workID);
            if (auto s = sw.lock())
                s->setOn(stored && stored->PraiseEnable, true);
            RZHUDToast::showError("出错啦");
        });
}
