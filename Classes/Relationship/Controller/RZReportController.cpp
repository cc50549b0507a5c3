/*
 * Shows a two-section form, reasons above and a description below, and posts the choice as a
 * report. Tapping a reason stores its code and enables the submit button; report then collects the
 * work, the code and the text, and ignores further taps until an answer arrives. When the keyboard
 * moves, the table shifts by half of what the keyboard covers. The opener has to set workID before
 * the report is sent, since it goes out as it stands then.
 */
#include <Relationship/Controller/RZReportController.h>

#include <Foundation/Log.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Other/RZHUDToast.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/View/RZContentCell.h>
#include <MainSetting/View/RZBasicSettingCell.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIKeyboard.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UIScreen.h>

namespace {

constexpr const char* kPageName = "举报";
constexpr const char* kReasonCellID = "RZReportReasonCell";
constexpr const char* kContentCellID = "RZReportContentCell";

std::shared_ptr<UIFont> appFont(double size)
{
    // A font that is not available comes back null, hence the system font of the same size.
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", size);
    return font ? font : UIFont::systemFontOfSize(size);
}

std::shared_ptr<UIColor> rgb(double r, double g, double b, double a = 1) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, a); }

std::shared_ptr<UIButton> barButton(const std::string& title)
{
    auto b = UIButton::buttonWithType(UIButtonTypeCustom);
    b->setFrame(CGRectMake(0, 0, 32, 23));
    b->setTitle(title, UIControlStateNormal);
    b->titleLabel()->setFont(appFont(16));
    return b;
}

} // namespace

std::shared_ptr<RZReportController> RZReportController::create() { return makeObject<RZReportController>(); }

// Takes back the registration made in addNotificationCenter, so the center keeps no entry for a
// controller that is gone.
RZReportController::~RZReportController() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

const std::vector<std::pair<std::string, int64_t>>& RZReportController::reasons()
{
    // Code = row + 1, except "其它", which shares 0 with "no reason chosen".
    static const std::vector<std::pair<std::string, int64_t>> list {
        { "色情低俗", 1 }, { "广告骚扰", 2 }, { "政治敏感", 3 }, { "违法(暴力恐怖，违禁品等)", 4 }, { "其它", 0 } };
    return list;
}

void RZReportController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    stupSubViews();
    addNotificationCenter();
    setTitle(std::string(kPageName));

    auto me = self<RZReportController>();
    auto submit = barButton("提交");
    submit->setTitleColor(rgb(254, 36, 84), UIControlStateNormal);
    submit->setTitleColor(rgb(171, 171, 171, 0.5), UIControlStateDisabled);
    submit->addTarget(me, &RZReportController::report, UIControlEventTouchUpInside);
    // Disabled until a reason is tapped. The code alone could not tell, because 0 stands both for
    // no choice and for "其它".
    submit->setEnabled(false);
    navigationItem()->setRightBarButtonItem(UIBarButtonItem::initWithCustomView(submit));
    // Only a weak reference is kept: the button lives on through the navigation item, so it has to
    // be placed there before the local pointer goes.
    reportBtn = submit;

    auto cancel = barButton("取消");
    cancel->setTitleColor(rgb(24, 26, 27), UIControlStateNormal);
    cancel->setTitleColor(rgb(171, 171, 171, 0.5), UIControlStateHighlighted);
    cancel->addTarget(me, &RZReportController::cancelReport, UIControlEventTouchUpInside);
    navigationItem()->setLeftBarButtonItem(UIBarButtonItem::initWithCustomView(cancel));
}

void RZReportController::stupSubViews()
{
    auto me = self<RZReportController>();
    tableView = UITableView::create(view()->bounds(), UITableViewStyleGrouped);
    tableView->setDataSource(std::static_pointer_cast<UITableViewDataSource>(me));
    tableView->setDelegate(std::static_pointer_cast<UITableViewDelegate>(me));
    // Dragging the form puts the keyboard away.
    tableView->keyboardDismissMode = UIScrollViewKeyboardDismissModeOnDrag;
    view()->addSubview(tableView);
}

void RZReportController::addNotificationCenter()
{
    NSNotificationCenter::defaultCenter()->addObserver(self<RZReportController>(), &RZReportController::keyboardWillChange,
        UIKeyboardWillChangeFrameNotification);
}

void RZReportController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    UMAnalytics::beginLogPageView(kPageName);
}

void RZReportController::viewWillDisappear(bool animated)
{
    UIViewController::viewWillDisappear(animated);
    UMAnalytics::endLogPageView(kPageName);
}

// --- Table --------------------------------------------------------------------------------------------

long RZReportController::numberOfRowsInSection(UITableView&, long section) { return section == 0 ? long(reasons().size()) : 1; }

std::optional<std::string> RZReportController::titleForHeaderInSection(UITableView&, long section)
{
    return std::string(section == 0 ? "请选择举报原因" : "举报描述");
}

CGFloat RZReportController::heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) { return indexPath.section == 0 ? 53 : 93; }

std::shared_ptr<UITableViewCell> RZReportController::cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    if (indexPath.section == 0) {
        auto cell = std::dynamic_pointer_cast<RZBasicSettingCell>(table.dequeueReusableCellWithIdentifier(kReasonCellID));
        if (!cell)
            cell = RZBasicSettingCell::initWithStyle(UITableViewCellStyleDefault, std::string(kReasonCellID));
        cell->setType(2);
        const auto& list = reasons();
        // A row outside the list gets an empty title instead of reading past the end.
        cell->setTitle(indexPath.row >= 0 && size_t(indexPath.row) < list.size() ? list[size_t(indexPath.row)].first : std::string());
        cell->setDescription(std::nullopt);
        return cell;
    }
    // The description cell bypasses the reuse queue, so its text is not handed to another row.
    // Since reportCell is set here, report finds the text only once the table has asked for this
    // row.
    if (!m_contentCell) {
        m_contentCell = RZContentCell::initWithStyle(UITableViewCellStyleDefault, std::string(kContentCellID));
        m_contentCell->setSelectionStyle(UITableViewCellSelectionStyleNone);
        reportCell = m_contentCell;
    }
    return m_contentCell;
}

std::optional<NSIndexPath> RZReportController::willSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    // Only a reason is chosen; a tap on the description keeps the reason's tick.
    if (indexPath.section != 0)
        return std::nullopt;
    return indexPath;
}

void RZReportController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    const auto& list = reasons();
    if (indexPath.section != 0 || indexPath.row < 0 || size_t(indexPath.row) >= list.size())
        return;
    // Row 2 stores code 3 and row 4 stores 0, and both enable the button, so a report with code 0
    // is a valid choice.
    reportType = list[size_t(indexPath.row)].second;
    if (auto b = reportBtn.lock())
        b->setEnabled(true);
}

// --- Sending ------------------------------------------------------------------------------------------

void RZReportController::report()
{
    // Comes before the guard, so the keyboard goes away even when a second tap sends nothing.
    view()->endEditing(true);
    if (m_reporting)
        return;
    auto params = LXMutableDictionary::dictionary();
    params->setObject(Json(workID), "WorkID");
    params->setObject(Json(reportType), "Type");
    // If the description row was never made, the report goes out without "Content".
    if (auto cell = reportCell.lock())
        params->setObject(Json(cell->text()), "Content");
    // Set before the request is started, so that a callback clearing it cannot be overridden by
    // this line.
    m_reporting = true;
    // Attached to this screen's view, the same view both callbacks pass to take the spinner off
    // again.
    RZHUDToast::showMessage(std::nullopt, view());
    // Weak, so these callbacks do not keep a cancelled form alive while the request is still out;
    // once it is gone they find nothing to update.
    std::weak_ptr<RZReportController> weak = self<RZReportController>();
    RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + "/Feedback/Feedback", params,
        [weak](const Json&) {
            auto me = weak.lock();
            if (!me)
                return;
            me->m_reporting = false;
            RZHUDToast::hideHUDForView(me->view());
            RZHUDToast::showSuccess(std::string("举报成功"));
            me->dismissViewControllerAnimated(true);
        },
        [weak](const RZFailure& failure) {
            // Logged before the check, so a failure is recorded even if the form is already gone.
            Log::info("report: not taken", { { "reason", failure.description() } });
            auto me = weak.lock();
            if (!me)
                return;
            // Clearing the flag lets the user send again with the same reason and text.
            me->m_reporting = false;
            RZHUDToast::hideHUDForView(me->view());
            RZHUDToast::showError(std::string("出错啦"));
        });
}

void RZReportController::cancelReport()
{
    // Closes the form only; a report already sent is not called back.
    view()->endEditing(true);
    dismissViewControllerAnimated(true);
}

void RZReportController::keyboardWillChange(const NSNotification& notification)
{
    const CGRect end = UIKeyboardFrameFromUserInfo(notification.userInfo, UIKeyboardFrameEndUserInfoKey);
    // Stays 0 when the notification carries no numeric duration, and the shift then happens
    // without a visible animation.
    double duration = 0;
    if (notification.userInfo.is_object()) {
        auto it = notification.userInfo.find(UIKeyboardAnimationDurationUserInfoKey);
        if (it != notification.userInfo.end() && it->is_number())
            duration = it->get<double>();
    }
    // On a screen 667 points high with the keyboard's top at 409, the overlap is 258 and the table
    // moves up by 129. Once the keyboard's top is at or below the screen's bottom, the overlap is
    // 0 and the table returns to its place.
    const double overlap = std::max(0.0, UIScreen::mainScreen()->bounds().size.height - end.origin.y);
    std::weak_ptr<UITableView> table = tableView;
    UIView::animateWithDuration(duration, [table, overlap] {
        if (auto t = table.lock())
            t->setTransform(CGAffineTransformMakeTranslation(0, -0.5 * overlap));
    });
}
