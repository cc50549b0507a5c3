/*
 * Edits a work's title, topic, cover and visibility, then publishes it to at most one chosen share
 * target. init() loads the view and builds the controls, and setList() must follow to fill them
 * and remember the original title. The topic and visibility screens and the cover view answer
 * through delegate calls and callbacks, while the target buttons keep their choice in
 * selectedIndex. share() runs the target, writes the fields into the entry, stores it and tells
 * the service, in that order. The page then closes, except on Weibo's web route, where it waits
 * for the post to succeed.
 */
#include <Share/Controller/RZShareMessageEditController.h>

#include <Edit/Controller/RZImageCropperDelegate.h>
#include <Foundation/Dispatch.h>
#include <Foundation/Log.h>
#include <Foundation/NSDate.h>
#include <Foundation/NSRegularExpression.h>
#include <Foundation/NSString.h>
#include <Foundation/NSURL.h>
#include <Foundation/NSUserDefaults.h>
#include <Main/Category/NSObject+Transtion.h>
#include <Main/Category/NSObjectCategory.h>
#include <Main/Controller/RZImagePickerController.h>
#include <Edit/Controller/RZImageCropperViewController.h>
#include <Share/Controller/RZPrivacyController.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Other/RZAppDelegate.h>
#include <Main/Other/RZAppKeys.h>
#include <Main/Other/RZHUDToast.h>
#include <Share/View/RZWeiboSignInPage.h>
#include <Main/Other/RZLastWindow.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <Main/Tools/WBAccent.h>
#include <Main/View/GlazeView.h>
#include <Main/View/RZImageView.h>
#include <Main/View/RZLineView.h>
#include <SDK/QQ/QQApiInterface.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <SDK/WeChat/WXApi.h>
#include <SDK/Weibo/WeiboSDK.h>
#include <Share/Model/RZShareMessage.h>
#include <Share/Model/RZShareTargets.h>
#include <Share/View/RZShareCell.h>
#include <UIKit/UIActivityIndicatorView.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIGestureRecognizer.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>
#include <WebImage/UIImageViewWebCache.h>

#include <Foundation/Device.h>

#include <cmath>

namespace {

// The fallback to the system font covers a device where the named font is not available, so
// callers need no null test.
std::shared_ptr<UIFont> appFont(double size)
{
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", size);
    return font ? font : UIFont::systemFontOfSize(size);
}

// Channels are given as 0 to 255 and scaled to 0 to 1; alpha is already on the 0 to 1 scale.
std::shared_ptr<UIColor> rgb(double r, double g, double b, double a = 1)
{
    return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, a);
}

CGRect screenBounds() { return UIScreen::mainScreen()->bounds(); }

// tag becomes the button's tag, and click() copies that into selectedIndex. It must therefore be
// one of the target values share() switches on.
struct TargetRow {
    int64_t tag;
    const char* caption;
    const char* normal;
    const char* selected;
};

// Left to right as the buttons stand.
const TargetRow kTargets[] = {
    { RZShareMessageEditController::WeixinSession, "微信好友", "wechat_btn_unable", "wechat_btn" },
    { RZShareMessageEditController::WeixinTimeline, "微信朋友圈", "wechat friends_btn_unable", "wechat friends_btn" },
    { RZShareMessageEditController::Weibo, "新浪微博", "weibo_btn_unable", "weibo" },
    { RZShareMessageEditController::QQ, "QQ", "qq_btn_unable", "qq_btn" },
    { RZShareMessageEditController::QQZone, "QQ空间", "qzone_btn_unable", "qzone_btn" },
};

// Rounding to a whole number first matters for the text: 568.0 becomes "568", whereas
// std::to_string on the double would give "568.000000".
std::string screenHeightText()
{
    return std::to_string(static_cast<long long>(std::llround(screenBounds().size.height)));
}

} // namespace

std::shared_ptr<RZShareMessageEditController> RZShareMessageEditController::init()
{
    auto page = makeObject<RZShareMessageEditController>();
    // Asking for the view runs loadView and viewDidLoad, so the root view and the back button
    // exist before stupSubViews() adds the rest. setList() writes to those controls, so a page has
    // to come from here before an entry is set.
    page->view(); // loads the root view
    page->stupSubViews();
    return page;
}

void RZShareMessageEditController::loadView()
{
    const CGRect screen = screenBounds();
    // From system version 7 the root is a blurred view made with the key window; older systems get
    // a plain view of the same size. Without an application object the window is passed as null.
    if (Device::systemVersionNumber() >= 7) {
        auto app = UIApplication::sharedApplication();
        std::shared_ptr<UIView> keyWindow = app ? std::static_pointer_cast<UIView>(app->keyWindow()) : nullptr;
        auto glaze = GlazeView::load(keyWindow, screen);
        glaze->setFrame(screen);
        glaze->blurWithColor(GlazeColorComponents::darkEffect());
        setView(glaze);
    } else {
        setView(UIView::create(screen));
    }
}

void RZShareMessageEditController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    auto root = view();
    root->layer()->setMasksToBounds(true);
    root->setBackgroundColor(rgb(240, 239, 245));
    // The property exists from iOS 7 on, hence the version test. With it off, the system does not
    // shift the table's content for the bars.
    if (Device::systemVersionNumber() >= 7)
        automaticallyAdjustsScrollViewInsets = false;
    backBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    backBtn->setFrame(CGRectMake(10, 10, 34, 34));
    backBtn->setBackgroundImage(UIImage::imageNamed("back_btn_white"), UIControlStateNormal);
    backBtn->setAccessibilityLabel(std::string("返回"));
    // The page owns the button and the button owns this closure, so a strong pointer to the page
    // would keep both alive.
    std::weak_ptr<RZShareMessageEditController> weak = self<RZShareMessageEditController>();
    backBtn->addAction([weak](UIControl&) {
        if (auto me = weak.lock())
            me->cancel();
    }, UIControlEventTouchUpInside);
    root->addSubview(backBtn);
}

void RZShareMessageEditController::stupSubViews()
{
    auto root = view();
    const CGRect screen = screenBounds();
    // Most positions are laid out for a width of 320 points and scaled by s. At a width of 375, s
    // is about 1.17 and the 72 point cover becomes 84.375.
    const CGFloat s = screen.size.width / 320;
    // On a screen 480 high the target buttons move up by 55 units, from 310 to 255. They then
    // cover the band around 270 where the heading would stand, which is why the heading and its
    // lines are left out on that height further down.
    const CGFloat d = screen.size.height == 480 ? -55 : 0;
    const CGFloat viewW = root->bounds().size.width, viewH = root->bounds().size.height;
    std::weak_ptr<RZShareMessageEditController> weak = self<RZShareMessageEditController>();

    // Cover and its dashed outline.
    thumbImageView = RZImageView::initWithBLock([weak](int64_t status) {
        if (auto me = weak.lock())
            me->coverUploadStatus(status);
    });
    thumbImageView->delegate = std::static_pointer_cast<RZEditBasicViewDelegate>(self<RZShareMessageEditController>());
    thumbImageView->setImage(UIImage::imageNamed("work_pic.jpg"));
    thumbImageView->setFrame(CGRectMake(10 * s, 74 * s, 72 * s, 72 * s));
    root->addSubview(thumbImageView);
    const CGRect cover = thumbImageView->frame();
    // One point is added on each side, so the outline runs around the cover and not over its edge.
    auto outline = RZLineView::initWithFrame(CGRectMake(cover.origin.x - 1, cover.origin.y - 1, cover.size.width + 2, cover.size.height + 2));
    outline->lineColor = UIColor::colorWithWhite(1, 0.6);
    outline->setBackgroundColor(UIColor::clearColor());
    // The outline lies on top of the cover; with interaction off, touches pass through it to the
    // cover view below.
    outline->setUserInteractionEnabled(false);
    root->addSubview(outline);

    titleTextField = RZShareTextView::init();
    titleTextField->setPlaceHolder("点击修改标题");
    titleTextField->setBackgroundColor(UIColor::clearColor());
    titleTextField->setFontColor(UIColor::whiteColor());
    titleTextField->setFont(appFont(17));
    titleTextField->setFrame(CGRectMake(92 * s, 74 * s, 218 * s, 72 * s));
    titleTextField->delegate = std::static_pointer_cast<RZShareTextViewDelegate>(self<RZShareMessageEditController>());
    root->addSubview(titleTextField);

    // Carries the entry's description through the page; it has no size, so nobody sees or edits it.
    descriptionTextView = RZShareTextView::init();
    // This default text lasts until setList() replaces it, with an empty string if the entry has
    // no description.
    descriptionTextView->setText("每一页，都美若人生初见。");
    descriptionTextView->setBackgroundColor(UIColor::clearColor());
    descriptionTextView->setFont(appFont(13));
    descriptionTextView->setFontColor(UIColor::whiteColor());
    root->addSubview(descriptionTextView);

    // Target buttons and captions.
    CGFloat x = 10 * s;
    const bool qqMissing = !QQApiInterface::isQQInstalled();
    for (const TargetRow& t : kTargets) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setFrame(CGRectMake(x, (310 + d) * s, 47 * s, 47 * s));
        button->setTag(t.tag);
        button->setImage(UIImage::imageNamed(t.normal), UIControlStateNormal);
        button->setImage(UIImage::imageNamed(t.selected), UIControlStateSelected);
        button->setAccessibilityLabel(std::string(t.caption));
        // The button stores this closure, so it may hold itself only weakly; a strong pointer
        // would be a cycle that never frees the button.
        std::weak_ptr<UIButton> weakButton = button;
        button->addAction([weak, weakButton](UIControl&) {
            auto me = weak.lock();
            auto b = weakButton.lock();
            if (me && b)
                me->click(b);
        }, UIControlEventTouchUpInside);
        root->addSubview(button);
        // m_btns collects everything that makes up the target group: buttons, captions, the two
        // lines and the heading. applyTargetGroupRule() goes through this list, so a view added to
        // the group must be added here as well.
        m_btns.push_back(button);
        switch (t.tag) {
        case WeixinSession: weixinSessionBtn = button; break;
        case WeixinTimeline: weixinTimelineBtn = button; break;
        case Weibo: weiBoBtn = button; break;
        case QQ: QQBtn = button; break;
        case QQZone: QQZoneBtn = button; break;
        default: break;
        }
        if (qqMissing && (t.tag == QQ || t.tag == QQZone))
            button->setHidden(true);
        // Each step is 62 units, 47 for the button and 15 for the gap. At a scale of 1 the buttons
        // start at 10, 72, 134, 196 and 258, and the last ends at 305, inside the 320 width.
        x = button->frame().origin.x + button->frame().size.width + 15 * s;

        const CGRect f = button->frame();
        auto caption = UILabel::create(CGRectMake(0, f.origin.y + f.size.height + 10 * s, f.size.width + 5, 10 * s));
        // The caption is 5 points wider than its button, so it is centred on the button afterwards
        // instead of sharing its left edge.
        caption->setCenter(CGPointMake(f.origin.x + f.size.width / 2, caption->center().y));
        caption->setText(std::string(t.caption));
        caption->setFont(appFont(10));
        caption->setTextAlignment(NSTextAlignmentCenter);
        caption->setTextColor(UIColor::whiteColor());
        caption->setBackgroundColor(UIColor::clearColor());
        root->addSubview(caption);
        m_btns.push_back(caption);
    }

    tableView = UITableView::create(CGRectMake(-6, 161 * s, viewW + 11, 77 * s), UITableViewStylePlain);
    tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    tableView->setScrollEnabled(false);
    tableView->setBackgroundColor(UIColor::clearColor());
    tableView->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self<RZShareMessageEditController>()));
    tableView->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self<RZShareMessageEditController>()));
    root->addSubview(tableView);

    if (screen.size.height != 480) {
        auto left = UIView::create(CGRectMake(10, 277 * s, 120 * s, 0.5));
        // Mirrors the left line: it ends 10 points before the right edge, as the other begins 10
        // points after the left one.
        auto right = UIView::create(CGRectMake(viewW - 120 * s - 10, 277 * s, 120 * s, 0.5));
        for (const auto& line : { left, right }) {
            line->setBackgroundColor(rgb(171, 171, 171, 0.3));
            root->addSubview(line);
            m_btns.push_back(line);
        }
        // A screen 568 high gets 10 extra points for the heading. At a scale of 1 that makes 52
        // instead of 42, and centring afterwards keeps it in the middle whatever the width.
        const CGFloat headingW = 42 * s + (screen.size.height == 568 ? 10 : 0);
        auto heading = UILabel::create(CGRectMake(0, 270 * s, headingW, 14 * s));
        heading->setCenter(CGPointMake(viewW / 2, heading->center().y));
        heading->setText(std::string("分享到"));
        heading->setFont(appFont(16));
        heading->setTextAlignment(NSTextAlignmentCenter);
        heading->setTextColor(UIColor::whiteColor());
        heading->setBackgroundColor(UIColor::clearColor());
        root->addSubview(heading);
        m_btns.push_back(heading);
    }

    shareBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    shareBtn->setFrame(CGRectMake(0, viewH - 64, viewW, 64));
    shareBtn->setTitle(std::string("发布"), UIControlStateNormal);
    shareBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    shareBtn->setTitleColor(rgb(171, 171, 171), UIControlStateDisabled);
    shareBtn->setImage(UIImage::imageNamed("finish_right"), UIControlStateNormal);
    shareBtn->setImageEdgeInsets(UIEdgeInsetsMake(0, -5, 0, 0));
    shareBtn->setBackgroundColor(rgb(254, 36, 84));
    shareBtn->addAction([weak](UIControl&) {
        if (auto me = weak.lock())
            me->share();
    }, UIControlEventTouchUpInside);
    root->addSubview(shareBtn);
}

// Created on first use and then kept, so setList() and coverUploadStatus() work on the same badge.
std::shared_ptr<UIImageView> RZShareMessageEditController::tipsImageView()
{
    if (!m_tipsImageView) {
        m_tipsImageView = UIImageView::create(CGRectMake(0, 0, 28, 28));
        m_tipsImageView->setImage(UIImage::imageNamed("upload pic_btn"));
    }
    return m_tipsImageView;
}

// --- Filling the page ---------------------------------------------------------------------------

void RZShareMessageEditController::setList(const std::shared_ptr<RZWorkList>& list)
{
    m_list = list;
    if (!m_list)
        return;
    // The order counts: this call fills the title box and topicTitle, and the lines below remember
    // both as they are first shown. Read earlier, they would differ from the page, and share()
    // would take an untouched title for an edited one.
    getTitleTopic();
    m_originalTitle = m_list->Title;
    m_originalBoxText = titleTextField->text();
    m_originalTopic = topicTitle;
    descriptionTextView->setText(m_list->Description.value_or(""));

    auto placeholder = UIImage::imageNamed("work_pic.jpg");
    std::shared_ptr<UIImage> local;
    // A local file is preferred to the network. If the path is missing or the file can't be read
    // as an image, the cover is loaded from its address with the placeholder shown meanwhile.
    if (m_list->thumbImage && !m_list->thumbImage->empty())
        local = UIImage::imageWithContentsOfFile(*m_list->thumbImage);
    if (local)
        thumbImageView->setImage(local);
    else
        UIImageViewWebCache::setImageWithURL(thumbImageView, m_list->Thumbnail, placeholder);
    // Set even when the local image is on display, because share() copies this url back into the
    // entry's Thumbnail.
    thumbImageView->url = m_list->Thumbnail;

    auto badge = tipsImageView();
    const CGRect cover = thumbImageView->frame();
    // The badge's centre lies 4 points inside the cover's lower right corner. Setting another
    // entry moves the same badge, since tipsImageView() returns the one already made.
    badge->setCenter(CGPointMake(cover.origin.x + cover.size.width - 4, cover.origin.y + cover.size.height - 4));
    view()->addSubview(badge);
    tableView->reloadData();
    applyTargetGroupRule();
}

// Splits the stored title into a topic and the text for the box; realTitle() joins them again. The
// topic includes both "#" signs.
void RZShareMessageEditController::getTitleTopic()
{
    const std::string title = m_list && m_list->Title ? *m_list->Title : std::string();
    if (!title.empty()) {
        // The loop overwrites topicTitle at each match, so the last tag wins. "旅行#春天##北京#" gives
        // the topic "#北京#" and leaves "旅行#春天#" in the box. The static expression is compiled once
        // for all pages.
        static const auto tags = NSRegularExpression::regularExpressionWithPattern("#[^#]+#");
        for (const auto& match : tags->matchesInString(title))
            topicTitle = NSString::substringWithRange(title, match.range);
    }
    std::string shown = title;
    // Every occurrence of the topic is taken out, wherever it stands in the title, while
    // realTitle() puts it back once at the end.
    if (topicTitle && !topicTitle->empty())
        shown = NSString::stringByReplacingOccurrencesOfString(title, *topicTitle, "");
    auto user = RZUserInfoModel::takeUserToken();
    // A title made of the user's nickname and "的Folio" counts as no title: the box is emptied so
    // that its placeholder invites a real one.
    const std::string defaultTitle = user && user->nickname ? *user->nickname + "的Folio" : std::string();
    if (user && user->nickname && title == defaultTitle)
        shown.clear();
    titleTextField->setText(shown);
}

// The topic always goes last: the box text "旅行" with the topic "#北京#" gives "旅行#北京#". Without a
// topic the text stands alone.
std::string RZShareMessageEditController::realTitle() const
{
    return titleTextField->text() + topicTitle.value_or("");
}

// Friends and password share one label, as they share one row on the first visibility screen. Any
// other code, including the 0 passed when there is no entry, gives an empty text.
std::string RZShareMessageEditController::getPrivaryStringWith(int64_t code)
{
    switch (code) {
    case 1: return "所有人";
    case 2: return "仅自己可见";
    case 3:
    case 4: return "部分人";
    default: return "";
    }
}

// Hides the target group for a work that only its author may see. It has to run after every change
// of the entry or its code. A target chosen earlier stays in selectedIndex, so share() tests the
// code again for itself.
void RZShareMessageEditController::applyTargetGroupRule()
{
    const bool hide = m_list && m_list->Public == 2;
    for (const auto& member : m_btns)
        member->setHidden(hide);
}

// The fields are read at the first call and the same object is returned afterwards, so the first
// call must come after the user's edits. Both WeChat targets meet this by calling it from within
// share().
std::shared_ptr<RZShareMessage> RZShareMessageEditController::shareMessage()
{
    if (!m_shareMessage) {
        m_shareMessage = RZShareMessage::create();
        m_shareMessage->title = realTitle();
        m_shareMessage->setThumbImage(thumbImageView->image());
        m_shareMessage->descriptionText = descriptionTextView->text();
        m_shareMessage->webpageUrl = m_list ? m_list->Uri : std::nullopt;
    }
    return m_shareMessage;
}

// --- Controller ---------------------------------------------------------------------------------

void RZShareMessageEditController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    UMAnalytics::beginLogPageView("分享信息");
    // The topic and visibility screens are pushed onto the same stack, and the visibility screens
    // turn the bar on; this hides it again on return.
    if (auto nav = navigationController())
        nav->setNavigationBarHidden(true, false);
    applyTargetGroupRule();
}

void RZShareMessageEditController::viewDidAppear(bool animated)
{
    UIViewController::viewDidAppear(animated);
    // The gesture recognizer exists from iOS 7 on. It belongs to the navigation controller, so
    // switching it off holds for pushed screens too: a swipe can't leave the visibility screen
    // past its back(), which sends the report.
    if (Device::systemVersionNumber() >= 7)
        if (auto nav = navigationController())
            if (auto pop = nav->interactivePopGestureRecognizer())
                pop->setEnabled(false);
}

void RZShareMessageEditController::viewWillDisappear(bool animated)
{
    UIViewController::viewWillDisappear(animated);
    UMAnalytics::endLogPageView("分享信息");
}

// --- Rows ---------------------------------------------------------------------------------------

std::shared_ptr<UITableViewCell> RZShareMessageEditController::cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    // Cells are reused, so both branches set image, text and detail in full and nothing of another
    // row is left over.
    auto cell = std::dynamic_pointer_cast<RZShareCell>(table.dequeueReusableCellWithIdentifier(RZShareCellID));
    if (!cell)
        cell = RZShareCell::initWithStyle(UITableViewCellStyleValue1, std::string(RZShareCellID));
    cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
    cell->setIndex(indexPath.row);
    if (indexPath.row == 0) {
        cell->imageView()->setImage(UIImage::imageNamed("topic"));
        cell->textLabel()->setText(std::string("参与话题"));
        // An unset and an empty topic look the same to the user, both shown as 无.
        cell->detailTextLabel()->setText(topicTitle && !topicTitle->empty() ? *topicTitle : std::string("无"));
    } else {
        cell->imageView()->setImage(UIImage::imageNamed("public"));
        cell->textLabel()->setText(std::string("谁可以看"));
        cell->detailTextLabel()->setText(getPrivaryStringWith(m_list ? m_list->Public : 0));
    }
    cell->setNeedsLayout();
    return cell;
}

void RZShareMessageEditController::didSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    auto nav = navigationController();
    // Both rows open their screen by a push, so without a navigation controller a tap does no more
    // than clear the row's highlight.
    if (!nav)
        return;
    if (indexPath.row == 0) {
        // The event-topic picker: it answers through topicControllerChangeTopic as it closes.
        auto picker = RZTopicController::create();
        picker->setDelegate(std::static_pointer_cast<RZTopicControllerDelegate>(self<RZShareMessageEditController>()));
        picker->setPrame(nullptr);
        picker->setDefultTopic(topicTitle);
        topicScreen = picker;
        nav->pushViewController(picker, true);
        return;
    }
    // The visibility screens report the choice through the delegate calls and close themselves.
    auto screen = RZPrivacyController::create();
    screen->list = m_list;
    // Type 0 says the screen is pushed: it gets the back arrow and leaves by popping. Like list
    // and delegate it is set before the push, as the screen reads it when its view loads.
    screen->type = 0;
    screen->delegate = std::static_pointer_cast<RZPrivacyControllerDelegate>(self<RZShareMessageEditController>());
    privacyScreen = screen;
    nav->pushViewController(screen, true);
}

// An absent topic clears the old one. Only the page changes here; the entry's title is rewritten
// in share().
void RZShareMessageEditController::topicControllerChangeTopic(const std::optional<std::string>& topic)
{
    topicTitle = topic;
    tableView->reloadData();
}

// --- Visibility ---------------------------------------------------------------------------------

namespace {

// Sends the new code to the service first and changes the entry only on success, so the entry
// doesn't run ahead of the service. The page and the entry are both held weakly, because the
// answer can arrive after either is gone.
void postVisibility(const std::weak_ptr<RZShareMessageEditController>& weak, const std::shared_ptr<RZWorkList>& list, int64_t code,
    const std::optional<std::string>& password)
{
    if (!list)
        return;
    auto p = LXMutableDictionary::dictionary();
    p->setObject(Json(list->ID), "workId");
    p->setObject(Json(code), "Visibility");
    p->setObject(password, "accessPwd");
    std::weak_ptr<RZWorkList> weakList = list;
    RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + "/WorkV2/VisibilityWork", p,
        [weak, weakList, code](const Json&) {
            auto entry = weakList.lock();
            // With the entry gone there is nothing to update, so the answer is dropped.
            if (!entry)
                return;
            entry->Public = code;
            const Json dict = NSObjectDictAndModel::toDictionary(*entry);
            // An entry found in the trash table is written back there, any other into the work
            // table. This way a change of visibility does not move a draft among the works before
            // share() publishes it.
            bool stored = RZSqliteTool::searchTrashWithID(entry->ID) ? RZSqliteTool::saveTrashList(dict) : RZSqliteTool::saveWorkList(dict);
            if (!stored)
                Log::warning("share page: the new visibility could not be stored", Json { { "workId", entry->ID } });
            // The entry is updated and stored even if the page has closed; only the refresh of the
            // row and the target group needs the page.
            if (auto me = weak.lock()) {
                me->tableView->reloadData();
                me->applyTargetGroupRule();
            }
        },
        // A refused change leaves the code, the row and the store as they were.
        [](const RZFailure&) {});
}

} // namespace

void RZShareMessageEditController::settingWorkVisibilityWith(const NSIndexPath& indexPath, const std::shared_ptr<RZWorkList>& list)
{
    // The row is the code minus one, so row 2 becomes code 3. No password goes with these codes.
    postVisibility(self<RZShareMessageEditController>(), list, indexPath.row + 1, std::nullopt);
}

void RZShareMessageEditController::settingWorkPassWordWith(const std::string& password, const std::shared_ptr<RZWorkList>& list)
{
    // The password screen has no row to report, so code 4 is fixed here and the password travels
    // with it.
    postVisibility(self<RZShareMessageEditController>(), list, 4, password);
}

// --- Target choice and publishing -----------------------------------------------------------------

void RZShareMessageEditController::click(const std::shared_ptr<UIButton>& button)
{
    if (!button)
        return;
    auto chosen = selectedBtn.lock();
    if (chosen == button) {
        selectedBtn.reset();
        button->setSelected(false);
        selectedIndex = None;
        return;
    }
    if (chosen)
        chosen->setSelected(false);
    button->setSelected(true);
    selectedBtn = button;
    selectedIndex = button->tag();
}

void RZShareMessageEditController::share()
{
    if (!m_list)
        return;
    // The test reads the box alone, so a topic without any text does not count as a title. It
    // stands before the first side effect, and a refused attempt leaves the entry and the targets
    // untouched.
    if (titleTextField->text().empty()) {
        RZHUDToast::showMessageAndIcon(std::string("标题不能为空"), std::nullopt, view());
        return;
    }
    // A work only its author may see goes to nobody: no target runs and no share record is sent.
    const int64_t target = m_list->Public == 2 ? None : selectedIndex;
    // The target runs before the entry is rewritten, so it takes title and cover from the page's
    // controls and only the work's address from m_list.
    switch (target) {
    case WeixinSession: shareWeixinSession(); break;
    case WeixinTimeline: shareWeixinTimeline(); break;
    case QQ: shareqqfriends(); break;
    case QQZone: shareqqZone(); break;
    case Weibo: weiBo(); break;
    default: break;
    }
    UMAnalytics::event("ShareFromCreateWork");

    m_list->Thumbnail = thumbImageView->url;
    // An untouched title goes out as it came (a title whose tags share a "#" is not rewritten).
    const bool untouched = titleTextField->text() == m_originalBoxText && topicTitle == m_originalTopic;
    // For the title "a#x#b" the box shows "ab" and the topic is "#x#", so joining them would give
    // "ab#x#". Comparing both parts with the remembered ones avoids that when the user changed
    // nothing.
    m_list->Title = untouched && m_originalTitle ? *m_originalTitle : realTitle();
    m_list->Description = descriptionTextView->text();
    // Only a cover the service has is the entry's cover; a failed upload keeps the old one.
    m_list->thumbImage = m_coverUploaded ? thumbImageView->countent : std::nullopt;
    // Taken after the fields above are final, since this snapshot is what gets stored. A failed
    // save is logged and publishing goes on.
    const Json dict = NSObjectDictAndModel::toDictionary(*m_list);
    if (!RZSqliteTool::saveWorkList(dict))
        Log::warning("share page: the published entry could not be stored", Json { { "workId", m_list->ID } });

    // Without a target there is no share to record. The title, description and cover sent here are
    // the values just written to the entry and the page's current cover url.
    if (target != None) {
        auto p = LXMutableDictionary::dictionary();
        p->setObject(Json(m_list->ID), "Id");
        p->setObject(m_list->Guid, "Guid");
        p->setObject(m_list->Title, "Title");
        p->setObject(m_list->Description, "Description");
        p->setObject(Json("320"), "Width");
        p->setObject(Json(screenHeightText()), "Height");
        p->setObject(thumbImageView->url, "Thumbnail");
        RZNetWorkTool::UploadShare(p->json());
    }
    // The draft is removed after the entry was written to the work table. In the other order, an
    // interruption between the two steps could leave the entry in neither table.
    if (RZSqliteTool::searchTrashWithID(m_list->ID))
        if (!RZSqliteTool::deleteTrashWithID(m_list->ID))
            Log::warning("share page: the published draft could not be removed", Json { { "workId", m_list->ID } });
    // The caller is told while the page is still open, after the local tables are up to date.
    if (shareBackBlock)
        shareBackBlock();
    RZNetWorkTool::settingWork(*m_list, std::nullopt, m_list->Public, std::nullopt, std::nullopt);

    // This repeats the choice made in weiBo() and must stay in step with it. Closing here on the
    // web route would take the page away from under the sign-in view it has just opened.
    if (target == Weibo && !WeiboSDK::isWeiboAppInstalled())
        return; // the web route closes the page when its post succeeds
    closePage();
}

void RZShareMessageEditController::closePage()
{
    // The presenting side is locked before the dismissal, so it stays alive until its stack has
    // been popped to the root.
    auto back = precentVc.lock();
    dismissViewControllerAnimated(false);
    if (back)
        if (auto nav = back->navigationController())
            nav->popToRootViewControllerAnimated(true);
}

// Nothing from the controls is written to the entry, so title, topic and cover edits are dropped.
// A visibility change is not undone, because it was posted on its own when chosen.
void RZShareMessageEditController::cancel()
{
    dismissViewControllerAnimated(false);
    NSObjectTranstion::topTranstionFade();
}

// --- New cover ----------------------------------------------------------------------------------

void RZShareMessageEditController::precentImagePickerVcFromView(const std::shared_ptr<UIView>& view)
{
    // The picker is created once and reused for later covers; the cropper is later pushed onto
    // this same object.
    if (!m_imagePickerVC) {
        auto picker = RZImagePickerController::imagePicker();
        picker->sourceType = UIImagePickerControllerSourceTypePhotoLibrary;
        m_imagePickerVC = picker;
    }
    auto picker = std::static_pointer_cast<UIImagePickerController>(m_imagePickerVC);
    // The old delegate is cleared first. If the given view can't act as one, the picker has none
    // instead of still answering the view from an earlier call.
    picker->delegate.reset();
    if (auto d = std::dynamic_pointer_cast<UIImagePickerControllerDelegate>(view))
        picker->delegate = d;
    presentViewController(m_imagePickerVC, true);
}

void RZShareMessageEditController::precentImageCroperVcFromView(const std::shared_ptr<UIView>& view, CGRect andRect, const std::shared_ptr<UIImage>& andImage)
{
    // The crop screen goes onto the picker's stack, so precentImagePickerVcFromView() must have
    // run before; otherwise the call does nothing.
    if (!m_imagePickerVC)
        return;
    // A new crop screen in thumbnail mode, pushed onto the picker; the cover view closes it.
    auto cropper = RZImageCropperViewController::imageCropper();
    cropper->setIsThumbImage(true);
    cropper->setDelegate(std::dynamic_pointer_cast<RZImageCropperDelegate>(view));
    cropper->setCropFrame(andRect);
    cropper->setOriginalImage(andImage);
    cropper->setCropFrame(andRect);
    m_imagePickerVC->pushViewController(cropper, true);
}

// Status 0 means the upload has begun, 1 that it is done, and any other value that it failed.
// share() reads the resulting flag to decide whether the new local cover is stored with the entry.
void RZShareMessageEditController::coverUploadStatus(int64_t status)
{
    if (status == 0) {
        // A new upload withdraws the success of an earlier one, so publishing in the middle of it
        // does not count the unfinished cover.
        m_coverUploaded = false;
        RZHUDToast::showMessage(std::string("图片上传中..."));
    } else if (status == 1) {
        m_coverUploaded = true;
        // The progress message shown at status 0 has no end of its own here, so both outcomes take
        // it down before showing theirs.
        RZHUDToast::hideHUD();
        RZHUDToast::showLoadMessage(std::string("上传完毕"), std::nullopt, RZLastWindow::lastWindow());
        tipsImageView()->setHidden(true);
    } else {
        m_coverUploaded = false;
        RZHUDToast::hideHUD();
        RZHUDToast::showError(std::string("上传失败请检查网络"));
    }
}

// --- Targets ------------------------------------------------------------------------------------

void RZShareMessageEditController::shareWeixinSession()
{
    auto m = shareMessage();
    // The two WeChat targets send the same message and differ in the scene, a chat here and the
    // timeline below. Missing fields go out as empty strings.
    RZShareTargets::sendWeixin(m->title.value_or(""), m->descriptionText.value_or(""), m->thumbImage(), m->webpageUrl.value_or(""), WXSceneSession);
}

void RZShareMessageEditController::shareWeixinTimeline()
{
    auto m = shareMessage();
    RZShareTargets::sendWeixin(m->title.value_or(""), m->descriptionText.value_or(""), m->thumbImage(), m->webpageUrl.value_or(""), WXSceneTimeline);
}

void RZShareMessageEditController::shareqqfriends()
{
    // Unlike the WeChat targets this reads the controls afresh and passes the cover as an address,
    // not as an image. The description is left empty.
    RZShareTargets::sendQQ(m_list ? m_list->Uri.value_or("") : "", realTitle(), "", thumbImageView->url.value_or(""), 5);
}

void RZShareMessageEditController::shareqqZone()
{
    RZShareTargets::sendQQ(m_list ? m_list->Uri.value_or("") : "", realTitle(), "", thumbImageView->url.value_or(""), 7);
}

// Both Weibo routes take their text from here, so a post reads the same whether it goes through
// the app or the web.
std::string RZShareMessageEditController::weiboText() const
{
    return RZShareTargets::weiboText(realTitle(), m_list ? m_list->Uri.value_or("") : std::string());
}

// The app route hands over at once, and share() can close the page. The web route needs a sign-in
// first and continues later through weiboSignedIn() and weiBoShare().
void RZShareMessageEditController::weiBo()
{
    if (WeiboSDK::isWeiboAppInstalled())
        weiboAppShare();
    else
        setupWebView();
}

void RZShareMessageEditController::weiboAppShare() { RZShareTargets::sendWeiboApp(weiboText(), thumbImageView->image()); }

void RZShareMessageEditController::setupWebView() { openWeiboPage(self<RZShareMessageEditController>(), view(), RZWeiboSignInPage::Style::Inset); }

void RZShareMessageEditController::loadDataFor(const std::shared_ptr<UIWebView>& web) { loadWeiboPage(web); }

void RZShareMessageEditController::addaccesscode(const std::string& code) { exchangeWeiboCode(code); }

void RZShareMessageEditController::weiboSignedIn(const Json& answer)
{
    // The answer has to be kept before the sign-in page closes, because weiBoShare() reads the
    // access token from dict once closing is finished.
    dict = answer;
    weiboSignInClosed(true);
}

// The post starts in the closing callback, not right after the call, so the sign-in page is out of
// the way when progress is shown. With thenShare false the callback does nothing.
void RZShareMessageEditController::weiboSignInClosed(bool thenShare)
{
    std::weak_ptr<RZShareMessageEditController> weak = self<RZShareMessageEditController>();
    closeWeiboPage(self<RZShareMessageEditController>(), [weak, thenShare] {
        if (auto me = weak.lock(); me && thenShare)
            me->weiBoShare();
    }, false);
}

// Closes the sign-in page alone. The share page stays open, since share() returned early on this
// route, and the user may choose another target.
void RZShareMessageEditController::cancelWeibo() { weiboSignInClosed(false); }

void RZShareMessageEditController::weiBoShare()
{
    const std::string text = weiboText();
    RZHUDToast::showMessage(std::string("努力分享中..."));
    Json fields = Json::object();
    // The token is added only if the sign-in answer is an object that carries one.
    if (dict.is_object() && dict.contains("access_token"))
        fields["access_token"] = dict["access_token"];
    fields["status"] = text;
    // The upload may outlast the page, so the callbacks hold it weakly. The progress message and
    // the toasts do not depend on it and are handled even if it is gone.
    std::weak_ptr<RZShareMessageEditController> weak = self<RZShareMessageEditController>();
    RZNetWorkTool::postImage(thumbImageView->image(), RZShareTargets::weiboUploadURL(), fields,
        [weak](const Json& answer) {
            RZHUDToast::hideHUD();
            // Weibo reports a refused post in the answer itself.
            if (!RZShareTargets::isWeiboPostAccepted(answer)) {
                RZHUDToast::showError(std::string("出错啦!"));
                return;
            }
            auto me = weak.lock();
            if (me && me->dict.is_object())
                WBAccent::accentWithDictionary(me->dict);
            // Shown on the last window and not on the page's own view, which closePage() removes a
            // moment later.
            RZHUDToast::showLoadMessage(std::string("分享成功"), std::nullopt, RZLastWindow::lastWindow());
            if (me)
                me->closePage();
        },
        [](const RZFailure&) {
            // The page stays open after a failed post, so the user can try again or leave with the
            // back button.
            RZHUDToast::hideHUD();
            RZHUDToast::showError(std::string("出错啦!"));
        });
}
