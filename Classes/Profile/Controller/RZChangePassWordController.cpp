/*
 * Lets the signed-in user send a new password and leaves once the service has accepted it.
 * viewDidLoad sets up the navigation buttons and the form, the field takes the keyboard whenever
 * the screen appears, and save() posts the field's text. Both the back button and a successful
 * answer end in back(). The button actions and the success callback hold the screen weakly, so an
 * answer that arrives after the screen has gone is ignored.
 */
#include <Profile/Controller/RZChangePassWordController.h>

#include <Main/Category/UIBarButtonItem+Category.h>
#include <Main/Category/UIImage+Category.h>
#include <Main/Category/UIView+Category.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Other/RZHUDToast.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITextField.h>

namespace {

std::shared_ptr<UIFont> appFont(CGFloat size)
{
    // Falls back to the system font of the same size when the named one cannot be loaded.
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", size);
    return font ? font : UIFont::systemFontOfSize(size);
}

std::shared_ptr<UIColor> rgb(double r, double g, double b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }

constexpr const char* kPageName = "修改密码";

} // namespace

void RZChangePassWordController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    setTitle(std::string(kPageName));
    view()->setBackgroundColor(UIColor::whiteColor());

    // Shared by both button actions. The screen owns saveButton, so an action holding the screen
    // strongly would keep both alive for good.
    std::weak_ptr<RZChangePassWordController> weak = self<RZChangePassWordController>();
    navigationItem()->setLeftBarButtonItem(UIBarButtonItemCategory::backItem([weak] {
        if (auto me = weak.lock())
            me->back();
    }));

    saveButton = UIButton::buttonWithType(UIButtonTypeCustom);
    saveButton->setFrame(CGRectMake(0, 0, 32, 23));
    saveButton->setTitle(std::string("保存"), UIControlStateNormal);
    saveButton->titleLabel()->setFont(appFont(16));
    saveButton->setTitleColor(rgb(254, 36, 84), UIControlStateNormal);
    saveButton->addAction([weak](UIControl&) {
        if (auto me = weak.lock())
            me->save();
    }, UIControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(UIBarButtonItem::initWithCustomView(saveButton));

    stupSubViews();
}

void RZChangePassWordController::stupSubViews()
{
    // Sizes are designed for a screen 320 points wide and scaled by k. At 320 the field is 287
    // wide and starts at x 16.5; at 375, k is about 1.17, the field about 336 wide and its start
    // about 19.
    const double k = UIScreen::mainScreen()->bounds().size.width / 320.0;
    const double W = UIViewCategory::width(*view());

    // There may be no stored user record; the line then shows 0 as the account number.
    auto record = RZUserInfoModel::takeUserToken();
    userIDlabel = UILabel::create(CGRectMake(27, 64, W - 27, 55));
    userIDlabel->setText("Folio用户名 : " + std::to_string(record ? record->ID : 0));
    userIDlabel->setTextColor(rgb(171, 171, 171));
    userIDlabel->setFont(appFont(15));
    view()->addSubview(userIDlabel);

    passWordField = UITextField::create(CGRectMake(0, 114, k * 287, 46));
    // Centres the field by its current width, so the frame has to be set first; the x of 0 given
    // there is only provisional.
    UIViewCategory::setCenterX(*passWordField, W / 2);
    passWordField->setPlaceholder(std::string("输入新密码"));
    passWordField->setFont(appFont(15));
    // The text starts 7 points in.
    passWordField->setLeftView(UIView::create(CGRectMake(0, 0, 7, 7)));
    // A left view stays hidden by default, and the inset would be missing without this mode.
    passWordField->setLeftViewMode(UITextFieldViewModeAlways);
    passWordField->setBackground(UIImageCategory::resizeImageWithName("tipsBack"));
    passWordField->setSecureTextEntry(true);
    view()->addSubview(passWordField);
}

void RZChangePassWordController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    // Runs on every appearance, so the keyboard also returns when the user comes back to this
    // screen.
    if (passWordField)
        passWordField->becomeFirstResponder();
    UMAnalytics::beginLogPageView(kPageName);
}

void RZChangePassWordController::viewWillDisappear(bool animated)
{
    UIViewController::viewWillDisappear(animated);
    UMAnalytics::endLogPageView(kPageName);
}

void RZChangePassWordController::save()
{
    auto p = LXMutableDictionary::dictionary();
    // The text goes out unchanged, and an empty field is sent as an empty string.
    p->setObject(Json(passWordField ? passWordField->text() : std::string()), "NewPassword");
    std::weak_ptr<RZChangePassWordController> weak = self<RZChangePassWordController>();
    // The failure callback needs nothing from the screen, so its message appears even if the user
    // has already left. Neither callback touches the field.
    RZNetWorkTool::rzPostWithURL(RZServiceConfig::signInBase() + "/api/User/ChangePassword", p,
        [weak](const Json&) {
            if (auto me = weak.lock())
                me->back();
        },
        [](const RZFailure&) { RZHUDToast::showError(std::string("出错啦")); });
}

void RZChangePassWordController::back()
{
    // Has no effect when the screen is not in a navigation stack.
    if (auto nav = navigationController())
        nav->popViewControllerAnimated(true);
}
