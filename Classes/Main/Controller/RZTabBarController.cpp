/*
 * Runs the app's main screen: two navigation stacks under a bar of its own drawing, with a create
 * button between the tabs. Taps on the Profile tab and on create ask signedIn() first and
 * otherwise present the sign-in screen. A creation goes from the picker to its style step, whose
 * answer comes back through PicaAssetsPickerController(), then to RZQuickCreate and, once the work
 * exists, to openCreatedWork(). updateButtons() draws from selectedIndex() and m_translucent, so
 * it runs after either changes. Blocks handed to other objects hold the tab bar weakly.
 */
#include <Main/Controller/RZTabBarController.h>

#include <Profile/Controller/RZProfileController.h>
#include <Share/Controller/RZShareMessageEditController.h>

#include <Edit/Controller/RZChooseThemeController.h>
#include <Foundation/NSUserDefaults.h>
#include <HUD/ProgressHUD.h>
#include <Main/Category/NSObject+Transtion.h>
#include <Edit/Model/RZPublishModel.h>
#include <Login/RZLoginController.h>
#include <Main/Controller/RZNavigationController.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Message/Controller/RZMessageController.h>
#include <Main/Controller/RZQuickCreatePicker.h>
#include <Main/Other/RZClientLogUploader.h>
#include <Main/Other/RZHUDToast.h>
#include <Main/Other/RZQuickCreate.h>
#include <Main/Tools/RZChangeVCsTool.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <Preview/RZPreviewController.h>
#include <Relationship/Controller/RZHomePageController.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITabBar.h>
#include <UIKit/UIWindow.h>

#include <cmath>

namespace {

constexpr CGFloat kBarHeight = 49;
constexpr CGFloat kCreateSize = 44;

std::shared_ptr<UIColor> accent() { return UIColor::colorWithRed(254 / 255.0, 36 / 255.0, 84 / 255.0, 1); }
std::shared_ptr<UIColor> idle() { return UIColor::colorWithRed(142 / 255.0, 145 / 255.0, 147 / 255.0, 1); }

enum class Icon { Home, Profile, Create };

// The bar's pictures, drawn here: a house, a person and the round create button.
std::shared_ptr<UIImage> icon(Icon kind, const std::shared_ptr<UIColor>& color, CGFloat alpha)
{
    // Create fills its whole button; the two tab pictures use a 24-point square, which their
    // coordinates below assume.
    const CGFloat side = kind == Icon::Create ? kCreateSize : 24;
    // Not opaque, so the bar shows through around the lines; scale 0 takes the screen's own scale.
    UIGraphicsBeginImageContextWithOptions({ side, side }, false, 0);
    CGContextRef c = UIGraphicsGetCurrentContext();
    // Set before any drawing, so it also thins the white cross that Create paints later.
    CGContextSetAlpha(c, alpha);
    CGContextSetStrokeColorWithColor(c, color->CGColor());
    CGContextSetFillColorWithColor(c, color->CGColor());
    CGContextSetLineWidth(c, 2);
    CGContextSetLineCap(c, kCGLineCapRound);
    CGContextSetLineJoin(c, kCGLineJoinRound);
    switch (kind) {
    case Icon::Home:
        CGContextBeginPath(c);
        CGContextMoveToPoint(c, 3, 11);
        CGContextAddLineToPoint(c, 12, 3);
        CGContextAddLineToPoint(c, 21, 11);
        CGContextMoveToPoint(c, 6, 9);
        CGContextAddLineToPoint(c, 6, 21);
        CGContextAddLineToPoint(c, 18, 21);
        CGContextAddLineToPoint(c, 18, 9);
        CGContextMoveToPoint(c, 10, 21);
        CGContextAddLineToPoint(c, 10, 15);
        CGContextAddLineToPoint(c, 14, 15);
        CGContextAddLineToPoint(c, 14, 21);
        CGContextStrokePath(c);
        break;
    case Icon::Profile:
        CGContextStrokeEllipseInRect(c, { { 8, 3 }, { 8, 8 } });
        CGContextBeginPath(c);
        CGContextMoveToPoint(c, 4, 21);
        CGContextAddCurveToPoint(c, 4, 13, 20, 13, 20, 21);
        CGContextStrokePath(c);
        break;
    case Icon::Create:
        CGContextFillEllipseInRect(c, { { 0, 0 }, { side, side } });
        // The cross is white over the coloured disc; with a side of 44 its arms run from 12 to 32.
        CGContextSetRGBStrokeColor(c, 1, 1, 1, 1);
        CGContextSetLineWidth(c, 3);
        CGContextBeginPath(c);
        CGContextMoveToPoint(c, side / 2, 12);
        CGContextAddLineToPoint(c, side / 2, side - 12);
        CGContextMoveToPoint(c, 12, side / 2);
        CGContextAddLineToPoint(c, side - 12, side / 2);
        CGContextStrokePath(c);
        break;
    }
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    // Each begun context has to be ended, and only after the picture has been taken from it.
    UIGraphicsEndImageContext();
    return image;
}

} // namespace

bool RZTabBarController::signedIn()
{
    // A missing record counts as signed out, just like one that says so.
    auto record = RZUserInfoModel::takeUserToken();
    return record && record->isSignedIn();
}

std::shared_ptr<RZTabBarController> RZTabBarController::create()
{
    auto tab = makeObject<RZTabBarController>();
    // setup() takes self() pointers, so it runs on the finished object and not from the
    // constructor.
    tab->setup();
    return tab;
}

RZTabBarController::~RZTabBarController()
{
    if (m_logUploader)
        m_logUploader->stop();
}

std::shared_ptr<UIViewController> RZTabBarController::mainRoot()
{
    auto tabBar = create();
    auto nav = RZNavigationController::initWithRootViewController(tabBar);
    // current() finds the tab bar through this link; without it current() would return nullptr.
    nav->setSelfTopController(tabBar);
    return nav;
}

std::shared_ptr<RZTabBarController> RZTabBarController::current()
{
    auto window = RZChangeVCsTool::appWindow();
    // The cast gives nullptr while the window has another kind of root, so callers have to expect
    // no tab bar.
    auto nav = window ? std::dynamic_pointer_cast<RZNavigationController>(window->rootViewController()) : nullptr;
    return nav ? std::dynamic_pointer_cast<RZTabBarController>(nav->selfTopController()) : nullptr;
}

void RZTabBarController::setup()
{
    auto home = RZHomePageController::create();
    home->attachToTabBar(*this);
    m_home = home;
    auto profile = RZProfileController::create();
    profile->setTitle(std::string("我的"));
    m_profile = profile;
    // Index 0 is Home and 1 is Profile; the buttons, their pictures and the sign-in check rely on
    // this order.
    m_controllers = { RZNavigationController::initWithRootViewController(m_home), RZNavigationController::initWithRootViewController(m_profile) };
    setViewControllers({ m_controllers[0], m_controllers[1] }, false);

    m_logUploader = RZClientLogUploader::create();
    m_logUploader->start();
    m_quickCreate = RZQuickCreate::create();

    // The process-wide record tells of new messages; the dot follows it.
    std::weak_ptr<RZTabBarController> weak = self<RZTabBarController>();
    RZUserInfoModel::shareUserinfoModel()->haveNewMessage.addObserver(self<NSObject>(), [weak](const bool&, const bool&) {
        if (auto me = weak.lock())
            me->updateRedDot();
    });
}

void RZTabBarController::loadView()
{
    UITabBarController::loadView();
    auto bar = tabBar();
    // Once m_bar is set, layoutBar() passes its check and uses the buttons, the mark and the dot
    // unchecked, so no layout may be asked for until all of them exist.
    m_bar = UIView::create({ { 0, 0 }, { bar->bounds().size.width, kBarHeight } });
    m_bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    bar->addSubview(m_bar);

    std::weak_ptr<RZTabBarController> weak = self<RZTabBarController>();
    const char* titles[] = { "首页", "我的" };
    for (long i = 0; i < 2; ++i) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setTitle(std::string(titles[i]), UIControlStateNormal);
        button->titleLabel()->setFont(UIFont::fontWithName("FZLanTingHei-L-GBK", 10));
        button->setAccessibilityLabel(std::string(titles[i]));
        // The index is copied into the block, since the loop variable is gone by the time of a
        // tap.
        button->addAction([weak, i](UIControl&) {
            if (auto me = weak.lock())
                me->tabButtonTapped(i);
        }, UIControlEventTouchUpInside);
        m_bar->addSubview(button);
        m_tabButtons.push_back(button);
    }
    m_createButton = UIButton::buttonWithType(UIButtonTypeCustom);
    m_createButton->setAccessibilityLabel(std::string("创建"));
    m_createButton->addAction([weak](UIControl&) {
        if (auto me = weak.lock())
            me->createButtonTapped();
    }, UIControlEventTouchUpInside);
    m_bar->addSubview(m_createButton);

    // Added after the buttons, so that the mark and the dot lie over them.
    m_selectionMark = UIView::create({ { 0, 0 }, { 24, 2 } });
    m_selectionMark->setBackgroundColor(accent());
    m_bar->addSubview(m_selectionMark);

    m_redDot = UIView::create({ { 0, 0 }, { 8, 8 } });
    m_redDot->setBackgroundColor(UIColor::colorWithRed(1, 0.2, 0.2, 1));
    m_redDot->layer()->setCornerRadius(4);
    m_redDot->setHidden(true);
    m_bar->addSubview(m_redDot);

    // These three come last because they need the finished bar; the dot stays hidden until
    // updateRedDot() decides.
    layoutBar();
    updateButtons();
    updateRedDot();
}

void RZTabBarController::viewWillLayoutSubviews()
{
    UITabBarController::viewWillLayoutSubviews();
    layoutBar();
}

void RZTabBarController::viewWillAppear(bool animated)
{
    UITabBarController::viewWillAppear(animated);
    // The root stack only holds the tab bar: its own bar stays hidden while the tab bar shows.
    if (auto nav = navigationController())
        nav->setNavigationBarHidden(true, false);
    // The unread rows and the stored flag have no observer here, so they are read again on each
    // appearance.
    updateRedDot();
}

void RZTabBarController::layoutBar()
{
    // A tab change can come before loadView has built the bar; loadView lays it out itself later.
    if (!m_bar)
        return;
    const CGFloat w = tabBar()->bounds().size.width;
    m_bar->setFrame({ { 0, 0 }, { w, kBarHeight } });
    const CGFloat third = w / 3;
    for (long i = 0; i < 2; ++i) {
        // The tabs take the outer thirds and leave the middle one to create: on a bar 375 wide
        // they start at 0 and 250.
        CGFloat x = i == 0 ? 0 : 2 * third;
        m_tabButtons[i]->setFrame({ { x, 0 }, { third, kBarHeight } });
        // Picture above the title.
        m_tabButtons[i]->imageEdgeInsets = { -12, 14, 0, -14 };
        // The left inset is minus the picture's 24-point width, taking back the room the picture
        // holds beside the title.
        m_tabButtons[i]->titleEdgeInsets = { 24, -24, 0, 0 };
        m_tabButtons[i]->setNeedsLayout();
    }
    // On a bar 375 wide, x = 125 + (125 - 44) / 2 = 165.5 and y = (49 - 44) / 2 = 2.5.
    m_createButton->setFrame({ { third + (third - kCreateSize) / 2, (kBarHeight - kCreateSize) / 2 }, { kCreateSize, kCreateSize } });
    const long sel = selectedIndex();
    // An index other than 1 falls back to Home, so the lookup stays in range even when nothing is
    // selected.
    CGRect selFrame = m_tabButtons[sel == 1 ? 1 : 0]->frame();
    // Centred under its tab: on a bar 375 wide the mark starts at 50.5 for Home and at 300.5 for
    // Profile.
    m_selectionMark->setFrame({ { selFrame.origin.x + (third - 24) / 2, kBarHeight - 3 }, { 24, 2 } });
    CGRect profile = m_tabButtons[1]->frame();
    // Sits to the right of the tab's middle, beside the picture: on a bar 375 wide, x = 250 + 62.5
    // + 9 = 321.5.
    m_redDot->setFrame({ { profile.origin.x + third / 2 + 9, 6 }, { 8, 8 } });
}

void RZTabBarController::updateButtons()
{
    // setTranslucent() may come before the view exists; the wish is kept in m_translucent and
    // loadView draws with it.
    if (!m_bar)
        return;
    const CGFloat alpha = m_translucent ? 0.8 : 1.0;
    m_bar->setBackgroundColor(UIColor::colorWithWhite(1, m_translucent ? 0.8 : 1.0));
    tabBar()->setTranslucent(m_translucent);
    const Icon icons[] = { Icon::Home, Icon::Profile };
    for (long i = 0; i < 2; ++i) {
        bool selected = selectedIndex() == i;
        auto color = selected ? accent() : idle();
        // Colour and alpha are part of the picture, so it is drawn anew each time. The normal
        // state's picture also serves the selected state, which is given none of its own.
        m_tabButtons[i]->setImage(icon(icons[i], color, alpha), UIControlStateNormal);
        m_tabButtons[i]->setTitleColor(color, UIControlStateNormal);
        m_tabButtons[i]->setSelected(selected);
    }
    m_createButton->setImage(icon(Icon::Create, accent(), alpha), UIControlStateNormal);
}

void RZTabBarController::setSelectedIndex(long index)
{
    if (index < 0 || index >= long(m_controllers.size()))
        return;
    // Choosing the shown tab again does nothing, not even the fade.
    if (index == selectedIndex())
        return;
    // Switched without the platform's animation; the window fades from the old tab to the new.
    UITabBarController::setSelectedIndex(index);
    // Both calls read selectedIndex(), so they have to follow the switch in the base class.
    updateButtons();
    layoutBar();
    NSObjectTranstion::topTranstionFade();
}

void RZTabBarController::setTranslucent(bool translucent)
{
    m_translucent = translucent;
    updateButtons();
}

void RZTabBarController::tabButtonTapped(long index)
{
    // Home is open to everybody; Profile is shown only after signing in, and until then the
    // current tab stays selected.
    if (index == 1 && !signedIn()) {
        presentSignInThenProfile();
        return;
    }
    setSelectedIndex(index);
}

void RZTabBarController::presentSignInThenProfile()
{
    std::weak_ptr<RZTabBarController> weak = self<RZTabBarController>();
    presentSignIn([weak] {
        if (auto me = weak.lock())
            me->setSelectedIndex(1);
    });
}

void RZTabBarController::showMessages()
{
    if (m_controllers.empty())
        return;
    // The tab is switched first, so the messages screen is pushed on the stack that is showing.
    setSelectedIndex(1);
    // The own profile page's watchMessage: pushes a new messages screen on its stack.
    if (auto profile = std::dynamic_pointer_cast<RZProfileController>(m_profile))
        profile->watchMessage();
}

void RZTabBarController::presentSignIn(std::function<void()> success)
{
    auto login = RZLoginController::create();
    login->setSucessBlock(std::move(success));
    auto nav = RZNavigationController::initWithRootViewController(login);
    presentViewController(nav, true);
}

void RZTabBarController::createButtonTapped()
{
    if (!signedIn()) {
        // Signing in leads to the Profile tab, not to the picker: the person taps create again to
        // start.
        presentSignInThenProfile();
        return;
    }
    // The photo picker in create mode (9 photos); its style step answers with
    // PicaAssetsPickerController(...).
    auto picker = RZQuickCreatePicker::create(9);
    picker->setDelegate(self<RZTabBarController>());
    // Held weakly, so a picker that was closed is simply gone when a finished creation looks for
    // it.
    m_picker = picker;
    presentViewController(RZNavigationController::initWithRootViewController(picker), true);
}

void RZTabBarController::followProfileLink(int64_t userID)
{
    std::weak_ptr<RZTabBarController> weak = self<RZTabBarController>();
    // Captures just the weak pointer and the ID, so the same block serves now or after a sign-in
    // much later.
    auto open = [weak, userID] {
        auto me = weak.lock();
        if (!me)
            return;
        auto profile = RZProfileController::otherUserPage(userID);
        // The stack here is the root one around the tab bar, so the page covers the tab bar as
        // well.
        if (auto nav = me->navigationController())
            nav->pushViewController(profile, true);
    };
    if (signedIn()) {
        open();
        return;
    }
    presentSignIn([weak, open] {
        // The tab changes underneath first, so going back from the pushed page leads to the
        // person's own profile.
        if (auto me = weak.lock())
            me->setSelectedIndex(1);
        open();
    });
}

bool RZTabBarController::isRedDotShown() const { return m_redDot && !m_redDot->isHidden(); }

void RZTabBarController::updateRedDot()
{
    // Stays false for a person who is signed out, whatever messages are still stored.
    bool show = false;
    if (signedIn()) {
        auto defaults = NSUserDefaults::standardUserDefaults();
        // One of the three sources is enough, and the database is asked only when the flag in
        // memory is off. A missing setting counts as "0".
        show = RZUserInfoModel::shareUserinfoModel()->haveNewMessage.get() || RZSqliteTool::haveNotReadMeeeage()
            || defaults->stringForKey("haveNewsystemMessage").value_or("0") == "1";
    }
    if (m_redDot)
        m_redDot->setHidden(!show);
}

namespace {

// The style step on the picker's stack (the one that sent the answer), or nullptr.
std::shared_ptr<RZChooseThemeController> styleStepOf(const std::shared_ptr<UIViewController>& picker)
{
    auto nav = picker ? picker->navigationController() : nullptr;
    if (!nav)
        return nullptr;
    const auto& stack = nav->viewControllers();
    // Searched from the top down, so the newest step wins if the stack holds more than one.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (auto step = std::dynamic_pointer_cast<RZChooseThemeController>(*it))
            return step;
    return nullptr;
}

} // namespace

bool RZTabBarController::PicaAssetsPickerController(const std::shared_ptr<UIViewController>& picker, const std::vector<std::string>& didQuickFinishPickingAssets,
    const std::optional<std::vector<std::string>>&, int64_t andTheme, const Json& andMusic)
{
    // One work per creation: the step's button stays off until the end is reported, and
    // RZQuickCreate refuses a second run anyway.
    if (m_quickCreate->isRunning())
        return false;
    // The sender may be the style step instead of the picker; either one, asked to dismiss, takes
    // the whole presented stack with it.
    if (picker)
        m_picker = picker;
    // Anything but an object becomes an empty one, so later lookups by key find nothing instead of
    // failing.
    m_createOptions = andMusic.is_object() ? andMusic : Json::object();
    std::weak_ptr<RZTabBarController> weak = self<RZTabBarController>();
    std::weak_ptr<RZChooseThemeController> step = styleStepOf(picker);
    // The callbacks are all set before start(), so a report made while it is still starting is
    // heard too.
    m_quickCreate->onProgress = [](double fraction, size_t uploaded, size_t pictures) {
        ProgressHUD::showProgress(float(fraction), "图片上传中 " + std::to_string(uploaded) + "/" + std::to_string(pictures));
    };
    // Holds the step weakly: it may have been closed during the upload, and the message is shown
    // all the same.
    m_quickCreate->onFailed = [step](const std::string& message) {
        ProgressHUD::dismiss();
        RZHUDToast::showError(message);
        if (auto s = step.lock())
            s->quickCreateDidEnd(false);
    };
    m_quickCreate->onCreated = [weak, step](int64_t id, const Json& work) {
        ProgressHUD::dismiss();
        // The step hears of the end while its stack is still up, before the dismissal below
        // removes it.
        if (auto s = step.lock())
            s->quickCreateDidEnd(true);
        auto me = weak.lock();
        if (!me)
            return;
        // Copied now, because the opening waits for the dismissal to end and m_createOptions could
        // belong to another creation by then.
        Json options = me->m_createOptions;
        auto pickerNow = me->m_picker.lock();
        auto open = [weak, id, work, options] {
            if (auto me = weak.lock())
                me->openCreatedWork(id, work, options);
        };
        // The picker goes first (the style step's photo files go with it), then the new work opens.
        if (pickerNow && pickerNow->presentingViewController())
            pickerNow->dismissViewControllerAnimated(true, open);
        else if (me->presentedViewController())
            me->dismissViewControllerAnimated(true, open);
        else
            open();
    };
    // When the start is refused no progress has been shown yet, and false tells the step not to
    // wait for quickCreateDidEnd.
    if (!m_quickCreate->start(didQuickFinishPickingAssets, andTheme, m_createOptions))
        return false;
    ProgressHUD::showProgress(0, "图片上传中...");
    return true;
}

void RZTabBarController::openCreatedWork(int64_t workID, const Json& work, const Json& options)
{
    auto nav = navigationController();
    if (!nav)
        return;
    // The key's presence decides, not its value. With it the editor opens; without it the preview
    // opens with the share screen over it.
    if (options.contains("goToEdit")) {
        auto defaults = NSUserDefaults::standardUserDefaults();
        defaults->setInteger(workID, "SettingWorkID");
        defaults->synchronize();
        // The stored work is the editor's (what the store kept is what the next opening reads).
        auto model = RZSqliteTool::searchPublishWithID(workID);
        // When nothing is stored under this ID, the model is built from the create answer, read
        // with the service's key names.
        if (!model)
            model = NSObjectDictAndModel::modelWithKeyValues<RZPublishModel>(work, DictScope::Service);
        auto editor = RZFolioEditController::create();
        editor->hidesBottomBarWhenPushed = true;
        editor->publishModel = model;
        editor->isNewCreat = true;
        editor->delegate = std::static_pointer_cast<RZFolioEditControllerDelegate>(self<RZTabBarController>());
        nav->pushViewController(editor, true);
        return;
    }
    // The ID alone is the least that the next screens get; a stored draft replaces the whole
    // entry, not just parts of it.
    Json entry = Json { { "ID", workID } };
    if (auto draft = RZSqliteTool::searchTrashWithID(workID))
        entry = NSObjectDictAndModel::toDictionary(*draft);
    // The new work's address comes with the create answer when the draft has none.
    if (!entry.contains("Url") && work.contains("Url") && work["Url"].is_string())
        entry["Url"] = work["Url"];
    auto preview = RZPreviewController::create();
    preview->setList(NSObjectDictAndModel::modelWithKeyValues<RZWorkList>(entry, DictScope::Device));
    preview->selectedBgmID = JSON::integerOr(options, "selectedBgmID", 0);
    preview->selectedCustomBgm = JSON::string(options, "selectedCustomBgm");
    preview->hidesBottomBarWhenPushed = true;
    // Pushed without animation, so that the preview is in place when the share screen is presented
    // on it further down.
    nav->pushViewController(preview, false);
    auto share = RZShareMessageEditController::init();
    // Built a second time from the same entry, so the share screen works on a list of its own and
    // not on the preview's.
    auto list = NSObjectDictAndModel::modelWithKeyValues<RZWorkList>(entry, DictScope::Device);
    // An entry that gives no model is replaced by an empty list, so the share screen is not handed
    // a null one.
    share->setList(list ? list : std::make_shared<RZWorkList>());
    share->setMusic(JSON::stringOr(options, "url"));
    preview->presentViewController(RZNavigationController::initWithRootViewController(share), false);
}

void RZTabBarController::editController(const std::shared_ptr<UIViewController>&, const std::shared_ptr<NSObject>&)
{
    // Back from the new work's editor: the Profile tab shows the new draft on its next appearance.
}

void RZTabBarController::returnHomeSignedOut()
{
    if (homeFeedReset)
        homeFeedReset();
    // Home is unwound before the switch, so the fade already shows its root page.
    if (!m_controllers.empty())
        m_controllers[0]->popToRootViewControllerAnimated(false);
    setSelectedIndex(0);
    // Removes what was pushed over the tab bar itself, such as an editor, a preview or another
    // person's profile.
    if (auto nav = navigationController())
        nav->popToRootViewControllerAnimated(false);
    // Home is at its root already and stays there; this unwinds the Profile stack, which is out of
    // sight by now.
    for (auto& stack : m_controllers)
        stack->popToRootViewControllerAnimated(false);
    // This method does not sign anybody out: the dot goes only if the user record has been cleared
    // before the call.
    updateRedDot();
}
