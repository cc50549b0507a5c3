/*
 * Lays out a sheet of icon buttons, shows it in its own window and reports the choice. The
 * factories make a list of items, and build turns it into buttons, captions, tags and a cancel
 * bar, with the item's position deciding its tag. A tap goes through selected to the delegate and
 * then to dismiss. While shown, the window and the sheet own each other; dismiss ends that by
 * clearing window.
 */
#include <Main/View/RZActionSheet.h>

#include <Foundation/Device.h>
#include <SDK/QQ/QQApiInterface.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UITapGestureRecognizer.h>
#include <UIKit/UIImage.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIViewController.h>
#include <UIKit/UIWindow.h>

namespace {

constexpr int kItemsPerRow = 4;
constexpr double kCaptionWidth = 70;
constexpr double kCaptionHeight = 30;
constexpr const char* kAppFont = "FZLanTingHei-L-GBK";

// Falls back to the system font when the named font is not available, so labels do not end up
// without one.
std::shared_ptr<UIFont> appFont(double size)
{
    auto font = UIFont::fontWithName(kAppFont, size);
    return font ? font : UIFont::systemFontOfSize(size);
}

// The order matters: build assigns tags and the QQ handling by position. These seven items take
// positions 0 to 6, and the menus append theirs from 7 on.
std::vector<std::shared_ptr<RZSheetAction>> shareRow()
{
    auto item = [](const char* name, const char* icon) { return RZSheetAction::initWithName(name, icon, [] {}); };
    return { item("微信好友", "wechat_btn"), item("微信朋友圈", "wechat friends_btn"), item("新浪微博", "weibo"),
        item("QQ", "qq_btn"), item("QQ空间", "qzone_btn"), item("复制链接", "copy link_btn"), item("二维码", "code_btn") };
}

} // namespace

std::shared_ptr<RZSheetAction> RZSheetAction::initWithName(const std::string& name, const std::string& iconName, std::function<void()> handler)
{
    auto action = makeObject<RZSheetAction>();
    action->actionName = name;
    action->iconName = iconName;
    action->handler = std::move(handler);
    return action;
}

RZActionSheet::RZActionSheet(CGRect frame)
    : UIView(frame)
{
}

std::shared_ptr<RZActionSheet> RZActionSheet::initWithActionArray(const std::vector<std::shared_ptr<RZSheetAction>>& items)
{
    auto sheet = makeObject<RZActionSheet>(CGRectZero);
    // Runs after construction because build takes weak references to the sheet, which needs an
    // owning shared_ptr to exist.
    sheet->build(items);
    return sheet;
}

// Seven shared items plus four make 11, the count by which build recognises the edit menu and
// picks its tags and height.
std::shared_ptr<RZActionSheet> RZActionSheet::editActionSheet()
{
    auto items = shareRow();
    auto item = [](const char* name, const char* icon) { return RZSheetAction::initWithName(name, icon, [] {}); };
    items.push_back(item("编辑", "edit work_btn"));
    items.push_back(item("隐私", "privacy work_btn"));
    items.push_back(item("重新发布", "release work_btn"));
    items.push_back(item("关闭作品", "delete work_btn"));
    auto sheet = initWithActionArray(items);
    sheet->isEdit = true;
    return sheet;
}

std::shared_ptr<RZActionSheet> RZActionSheet::previewActionSheet()
{
    auto items = shareRow();
    items.push_back(RZSheetAction::initWithName("举报", "report_btn", [] {}));
    auto sheet = initWithActionArray(items);
    sheet->isEdit = false;
    return sheet;
}

void RZActionSheet::build(const std::vector<std::shared_ptr<RZSheetAction>>& items)
{
    auto screen = UIScreen::mainScreen();
    const double W = screen->bounds().size.width;
    // Sizes are given for a screen 320 points wide and scaled from there: a width of 375 gives
    // about 1.17.
    const double s = W / 320.0;

    screenRect = screen->bounds();
    // Before iOS 8 the screen bounds stay in portrait orientation when the device is turned, so
    // width and height are swapped by hand.
    if (Device::systemVersionNumber() < 7.5 && Device::current().landscape)
        screenRect = CGRectMake(0, 0, screenRect.size.height, screenRect.size.width);

    actions = items;
    buttons.clear();
    handlers.clear();

    dimBackground = UIView::create(screenRect);
    dimBackground->setBackgroundColor(UIColor::clearColor());
    {
        // The sheet owns dimBackground, which owns the recognizer; a strong reference in the
        // handler would keep all of them alive for good.
        std::weak_ptr<RZActionSheet> weak = self<RZActionSheet>();
        auto tap = UITapGestureRecognizer::create([weak](UIGestureRecognizer&) {
            if (auto sheet = weak.lock())
                sheet->dismiss();
        });
        dimBackground->addGestureRecognizer(tap);
    }

    setBackgroundColor(UIColor::colorWithWhite(1.0, 0.8));
    // Has to be known before the loop, where it selects the tags, and before the height correction
    // after it.
    isEdit = items.size() == 11;

    const double side = 47 * s;
    double height = 2 * (66 * s) + 148;
    // A provisional height; the position just below the screen is final, and the height is
    // corrected after the loop.
    setFrame(CGRectMake(0, screenRect.size.height, screenRect.size.width, height));

    const bool qqInstalled = QQApiInterface::isQQInstalled();
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& action = items[i];
        const size_t row = i / kItemsPerRow, column = i % kItemsPerRow;
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        // At a width of 320 the columns start at x 27, 101, 175 and 249, and the rows at y 20, 106
        // and 192.
        button->setFrame(CGRectMake(27 * s + double(column) * (47 * s + 27 * s), 20 + double(row) * (20 + 66 * s), side, side));

        // The delegate gets this tag, not the position. Positions 0 to 5 keep their number and
        // position 6 becomes 9; in a list of eight, the last item becomes 8.
        long tag = long(i);
        if (i == 6)
            tag = 9;
        else if (items.size() == 8 && i == items.size() - 1)
            tag = 8;
        // The four own-work items at positions 7, 8, 9 and 10 get tags 12, 6, 11 and 10, none of
        // which repeats a tag given to the share row.
        if (isEdit) {
            if (i == 7)
                tag = 12;
            else if (i == 8)
                tag = 6;
            else if (i == 9)
                tag = 11;
            else if (i == 10)
                tag = 10;
        }
        button->setTag(tag);
        // A null item still takes its place in the grid, with no picture, an empty caption and an
        // empty handler.
        if (action)
            button->setImage(UIImage::imageNamed(action->iconName), UIControlStateNormal);
        // The QQ pair goes by position, not by caption.
        if (i == 3 || i == 4) {
            button->setImage(UIImage::imageNamed(i == 3 ? "qq_btn_unable" : "qzone_btn_unable"), UIControlStateDisabled);
            // A disabled button shows the picture set above and sends no touch events, so the
            // delegate never hears of these two without QQ.
            if (!qqInstalled)
                button->setEnabled(false);
        }
        std::weak_ptr<RZActionSheet> weak = self<RZActionSheet>();
        button->addAction([weak](UIControl& sender) {
            if (auto sheet = weak.lock())
                sheet->selected(static_cast<UIButton&>(sender));
        }, UIControlEventTouchUpInside);
        addSubview(button);

        auto caption = UILabel::create(CGRectMake(button->frame().origin.x, button->frame().origin.y + side, kCaptionWidth, kCaptionHeight));
        // The caption keeps a fixed width of 70 and is centred on the button. At 320 the first
        // button's centre is 50.5, so its caption runs from 15.5 to 85.5, clear of the next one at
        // 89.5.
        caption->setCenter(CGPointMake(button->center().x, caption->center().y));
        caption->setText(action ? action->actionName : std::string());
        caption->setFont(appFont(13));
        caption->setTextAlignment(NSTextAlignmentCenter);
        addSubview(caption);

        buttons.push_back(button);
        // An item without a handler keeps an empty slot, so positions still line up.
        handlers.push_back(action ? action->handler : std::function<void()>());
    }

    // At a scale of 1 the base is 280. The edit menu gets 334, which leaves the bar at 290, below
    // the third row's captions ending at 269; otherwise it is 236 with the bar at 192, below the
    // second row's end at 183. The row count itself is not consulted.
    height += isEdit ? 54 : -44;
    CGRect f = frame();
    f.size.height = height;
    setFrame(f);

    auto cancel = UIButton::buttonWithType(UIButtonTypeSystem);
    cancel->setFrame(CGRectMake(0, height - 44, screenRect.size.width, 44));
    cancel->setTitle("取消", UIControlStateNormal);
    cancel->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
    cancel->titleLabel()->setFont(appFont(18));
    cancel->setBackgroundColor(UIColor::whiteColor());
    std::weak_ptr<RZActionSheet> weak = self<RZActionSheet>();
    cancel->addAction([weak](UIControl&) {
        if (auto sheet = weak.lock())
            sheet->dismiss();
    }, UIControlEventTouchUpInside);
    addSubview(cancel);
}

void RZActionSheet::show()
{
    window = UIWindow::create(screenRect);
    window->setWindowLevel(UIWindowLevelAlert);
    window->setBackgroundColor(UIColor::clearColor());
    auto controller = UIViewController::create();
    controller->view()->setBackgroundColor(UIColor::clearColor());
    window->setRootViewController(controller);
    controller->view()->addSubview(dimBackground);
    // Added after the dimming view so that it lies on top, and taps on the sheet do not reach the
    // recognizer that closes it.
    controller->view()->addSubview(self<RZActionSheet>());
    window->setHidden(false);

    auto sheet = self<RZActionSheet>();
    UIView::animateWithDuration(0.2, [sheet] {
        sheet->dimBackground->setBackgroundColor(UIColor::colorWithWhite(0, 0.8));
        CGRect f = sheet->frame();
        // On a screen 568 high, a sheet of 236 comes to rest at y 332.
        f.origin.y = sheet->screenRect.size.height - f.size.height;
        sheet->setFrame(f);
    });
}

void RZActionSheet::dismiss()
{
    // The animation blocks hold the sheet, because clearing window in the completion may drop the
    // last other reference to it.
    auto sheet = self<RZActionSheet>();
    UIView::animateWithDuration(0.2, [sheet] {
        sheet->dimBackground->setBackgroundColor(UIColor::clearColor());
        CGRect f = sheet->frame();
        f.origin.y = sheet->screenRect.size.height;
        sheet->setFrame(f); }, [sheet](bool) {
        // Dropping the window ends its controller, the dimming view and the sheet with it.
        if (sheet->window)
            sheet->window->setHidden(true);
        sheet->window = nullptr; });
}

// The delegate is told before the closing animation starts. It is held weakly, so if it is gone
// the sheet simply closes.
void RZActionSheet::selected(UIButton& button)
{
    if (auto d = delegate.lock())
        d->selectedWithIndex(button.tag());
    dismiss();
}

void RZActionSheet::handlePress(UIButton& button)
{
    for (size_t i = 0; i < buttons.size(); ++i) {
        // Compares the button objects, since tags do not match positions and cannot be used as an
        // index into handlers.
        if (buttons[i].get() != &button)
            continue;
        // With eight buttons, positions 0 to 6 can run their handler; an empty entry is skipped,
        // as calling an empty std::function throws.
        if (i + 1 < buttons.size() && i < handlers.size() && handlers[i])
            handlers[i]();
        break;
    }
    dismiss();
}

void RZActionSheet::editAction(NSObject*)
{
    if (auto d = delegate.lock())
        d->editAction();
    dismiss();
}
