/*
 * Shows the settings as a grouped table with a sign-out button as its footer. A row is known
 * everywhere by one number, section times 100 plus row, which titleFor turns into its text and
 * activeWithIndex into its action, so the two switches must be changed together. Most actions push
 * another screen; the others open the store page or ask before clearing caches. Signing out starts
 * with the request to the service and finishes locally half a second later.
 */
#include <Profile/Controller/RZLeftSettingController.h>

#include <Foundation/Dispatch.h>
#include <Foundation/NSURL.h>
#include <Main/Category/UIBarButtonItem+Category.h>
#include <Main/Controller/RZUMReturnControllerViewController.h>
#include <Profile/Controller/RZAboutUsController.h>
#include <Profile/Controller/RZProblemController.h>
#include <Main/Other/RZAlert.h>
#include <Main/Other/RZHUDToast.h>
#include <Main/Tools/RZChangeVCsTool.h>
#include <Main/Tools/RZCleanCaches.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Profile/Controller/RZChangePassWordController.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationBar.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITableViewCell.h>

#include <cstdio>

namespace {

std::shared_ptr<UIFont> appFont(CGFloat size)
{
    // The system font of the same size stands in when the named font is not available.
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", size);
    return font ? font : UIFont::systemFontOfSize(size);
}

constexpr const char* kPageName = "设置";
// The same identifier must be used for asking for a reusable cell and for making one; otherwise no
// cell would ever be reused.
constexpr const char* kCellIdentifier = "LeftSettingCell";

} // namespace

// Takes the combined row number: section 1, row 2 gives 102, the rating row. Numbers below 100
// belong to section 0. An unknown number gives an empty title.
std::string RZLeftSettingController::titleFor(long index)
{
    switch (index) {
    case 0: return "常见问题";
    case 1: return "意见反馈";
    case 2: return "清除缓存";
    case 3: return "修改密码";
    case 100: return "感谢";
    case 101: return "关于我们";
    case 102: return "给Folio评个分吧";
    default: return {};
    }
}

std::shared_ptr<UIViewController> RZLeftSettingController::helpPage(const std::string& path, const std::string& title)
{
    // The page's own order: made (its view with it), given its address, titled, then pushed.
    auto page = RZProblemController::create();
    // The path is appended to the host as it stands, so it has to bring its own leading slash, as
    // both callers do.
    page->setUrl(RZServiceConfig::helpHost() + path);
    page->setTitle(title);
    return page;
}

std::string RZLeftSettingController::storePage()
{
    // The type is checked before reading, so a missing setting or one that is not text gives an
    // empty string instead of a failed conversion.
    auto page = RZServiceConfig::setting("appStorePage");
    return page && page->is_string() ? page->get<std::string>() : std::string();
}

void RZLeftSettingController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    setTitle(std::string(kPageName));
    view()->setBackgroundColor(UIColor::colorWithRed(240 / 255.0, 239 / 255.0, 245 / 255.0, 1));
    stupSubViews();

    std::weak_ptr<RZLeftSettingController> weak = self<RZLeftSettingController>();
    navigationItem()->setLeftBarButtonItem(UIBarButtonItemCategory::backItem([weak] {
        if (auto me = weak.lock())
            me->back();
    }));
}

void RZLeftSettingController::stupSubViews()
{
    // The button's height follows the screen width: 44 points at 320, about 51.6 at 375.
    const double k = UIScreen::mainScreen()->bounds().size.width / 320.0;
    tableView = UITableView::create(view()->bounds(), UITableViewStyleGrouped);
    tableView->setBackgroundColor(UIColor::clearColor());
    auto me = self<RZLeftSettingController>();
    // The table asks this object for its cells and reports taps to it, through
    // cellForRowAtIndexPath and didSelectRowAtIndexPath.
    tableView->setDataSource(std::static_pointer_cast<UITableViewDataSource>(me));
    tableView->setDelegate(std::static_pointer_cast<UITableViewDelegate>(me));
    view()->addSubview(tableView);

    quitButton = UIButton::buttonWithType(UIButtonTypeCustom);
    quitButton->setFrame(CGRectMake(0, 0, view()->bounds().size.width + 1, k * 44));
    quitButton->setBackgroundColor(UIColor::whiteColor());
    quitButton->layer()->setBorderWidth(0.5);
    quitButton->layer()->setBorderColor(UIColor::colorWithRed(171 / 65025.0, 171 / 65025.0, 171 / 65025.0, 0.3)->CGColor());
    quitButton->setTitle(std::string("退出登录"), UIControlStateNormal);
    quitButton->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
    quitButton->titleLabel()->setFont(appFont(17));
    // The action gets a weak reference, so the button does not keep the screen alive.
    std::weak_ptr<RZLeftSettingController> weak = me;
    quitButton->addAction([weak](UIControl&) {
        if (auto m = weak.lock())
            m->quit();
    }, UIControlEventTouchUpInside);
    tableView->setTableFooterView(quitButton);
}

void RZLeftSettingController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    // The navigation bar is shared by all screens of the stack, so its look is set on each
    // appearance and not just once at loading. A null background and a null shadow image bring
    // back the system's own.
    if (auto nav = navigationController()) {
        auto bar = nav->navigationBar();
        bar->setTranslucent(true);
        bar->setBackgroundImage(nullptr, UIBarMetricsDefault);
        bar->setShadowImage(nullptr);
    }
    // Begin and end must carry the same page name, or the analytics could not match the two calls.
    UMAnalytics::beginLogPageView(kPageName);
}

void RZLeftSettingController::viewWillDisappear(bool animated)
{
    UIViewController::viewWillDisappear(animated);
    UMAnalytics::endLogPageView(kPageName);
}

std::shared_ptr<UITableViewCell> RZLeftSettingController::cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    // Only a new cell gets the arrow and the font, since a reused one still has them.
    if (!cell) {
        cell = UITableViewCell::create(UITableViewCellStyleDefault, std::string(kCellIdentifier));
        cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
        cell->textLabel()->setFont(appFont(16));
    }
    // Set for new and reused cells alike, because a reused cell still shows the title of the row
    // it served before.
    cell->textLabel()->setText(titleFor(indexPath.section * 100 + indexPath.row));
    return cell;
}

void RZLeftSettingController::didSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    // Clears the highlight first, so the row is not left selected when the user returns from a
    // pushed screen.
    table.deselectRowAtIndexPath(indexPath, true);
    activeWithIndex(indexPath.section * 100 + indexPath.row);
}

void RZLeftSettingController::push(const std::shared_ptr<UIViewController>& screen)
{
    if (auto nav = navigationController())
        nav->pushViewController(screen, true);
}

void RZLeftSettingController::activeWithIndex(long index)
{
    // Uses the numbering of titleFor, so section 1, row 1 arrives as 101 and opens the about page.
    // A number without a case does nothing.
    switch (index) {
    case 0:
        push(helpPage("/qa/index.html", "常见问题"));
        break;
    case 1:
        push(RZUMReturnControllerViewController::create());
        break;
    case 2:
        askToClearCaches();
        break;
    case 3:
        push(RZChangePassWordController::create());
        break;
    case 100:
        push(helpPage("/thanks/100.html", "感谢"));
        break;
    case 101:
        push(RZAboutUsController::create());
        break;
    case 102:
        // Nothing happens when the link cannot be opened.
        if (auto url = NSURL::URLWithString(storePage()))
            if (auto app = UIApplication::sharedApplication())
                app->openURL(url);
        break;
    default:
        break;
    }
}

// Rounds to two decimals: 3.14159 gives "有3.14M文件,是否清除?".
std::string RZLeftSettingController::clearCachesMessage(double megabytes)
{
    char text[96];
    // snprintf never writes past the buffer and always ends the text, so an extremely large number
    // would be cut short and not overrun it.
    std::snprintf(text, sizeof text, "有%.2fM文件,是否清除?", megabytes);
    return text;
}

// The size is measured once, when the question is put; the amount actually removed is settled only
// when clearing runs.
void RZLeftSettingController::askToClearCaches()
{
    // What clearing removes: the pictures stored works still need stay and are not offered.
    RZAlert::show(std::string("提示"), clearCachesMessage(RZCleanCaches::clearableSize()), std::string("不了 "), { "清除" }, 0, [](long button) {
        // Button 1 is the "清除" choice; with any other answer the caches stay as they are.
        if (button == 1)
            RZCleanCaches::clearCaches();
    });
}

void RZLeftSettingController::quit()
{
    RZHUDToast::showMessage(std::string("注销中"));
    // The service is told first, before the local sign-out below. The result of this call is not
    // looked at, so the local part follows whatever the service answers.
    RZNetWorkTool::logOut();
    auto me = self<RZLeftSettingController>(); // held until the sign-out has run
    // NSEC_PER_SEC / 2 is 500,000,000 nanoseconds, half a second. The block runs on the main
    // queue, where interface work such as hiding the message has to happen.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, NSEC_PER_SEC / 2), dispatch_get_main_queue(), [me] {
        // The progress message stays up until the local sign-out has returned, then it is hidden.
        RZChangeVCsTool::signOutLocally();
        RZHUDToast::hideHUD();
    });
}

void RZLeftSettingController::back()
{
    // Does nothing if the screen is no longer in a navigation stack.
    if (auto nav = navigationController())
        nav->popViewControllerAnimated(true);
}
