/*
 * Runs a feedback chat between the user and the developers. A repeating timer asks the feedback
 * object for the conversation; getFinishedWithError picks out the items not yet handled, and
 * addMessage turns them into the rows that the table reads from messageFrames. A message typed
 * here is shown at once by sendTarget, then posted, and remembered in m_sentHere so that its
 * fetched copy does not appear a second time. Polling starts in viewDidLoad and ends when the
 * screen leaves its parent, goes back or is destroyed.
 */
#include <Main/Controller/RZUMReturnControllerViewController.h>

#include <Foundation/Dispatch.h>
#include <Foundation/Log.h>
#include <Foundation/NSDate.h>
#include <Foundation/NSNotificationCenter.h>
#include <Foundation/NSTimer.h>
#include <Main/Category/NSObjectCategory.h>
#include <Main/Category/UIBarButtonItem+Category.h>
#include <Main/Category/UIImage+Category.h>
#include <Main/Category/UIView+Category.h>
#include <Main/Category/UIView+GestureRecognizer.h>
#include <Main/Other/RZHUDToast.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <Main/View/returnView/CZMessageCell.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIKeyboard.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UIScreen.h>

#include <algorithm>

namespace {

constexpr const char* kPageName = "问题反馈";

// Falls back to the system font of the same size when the named font cannot be loaded, so callers
// need no check.
std::shared_ptr<UIFont> textFont(CGFloat size)
{
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", size);
    return font ? font : UIFont::systemFontOfSize(size);
}

// Takes the colour as 0xRRGGBB: 0xFE2454 gives red 254/255, green 36/255 and blue 84/255, fully
// opaque.
std::shared_ptr<UIColor> hex(unsigned rgb) { return UIColor::colorWithRed(((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, 1); }

CGSize screen() { return UIScreen::mainScreen()->bounds().size; }

// A conversation item's identifier: its "reply_id" as text (a number is taken in its decimal form).
std::optional<std::string> replyIdOf(const Json& item)
{
    auto it = item.find("reply_id");
    if (it == item.end())
        return std::nullopt;
    // Empty text counts as no identifier; otherwise all such items would share one, and only the
    // first would pass handled().
    if (it->is_string())
        return it->get<std::string>().empty() ? std::nullopt : std::optional<std::string>(it->get<std::string>());
    // The number 42 and the text "42" give the same identifier, so an item is recognised in either
    // form.
    if (it->is_number_integer())
        return std::to_string(it->get<int64_t>());
    return std::nullopt;
}

// Gives the fallback when the info is no object, the key is missing or its value is not a number.
double numberIn(const Json& info, const std::string& key, double fallback)
{
    if (!info.is_object())
        return fallback;
    auto it = info.find(key);
    return it != info.end() && it->is_number() ? it->get<double>() : fallback;
}

} // namespace

std::shared_ptr<RZUMReturnControllerViewController> RZUMReturnControllerViewController::create() { return makeObject<RZUMReturnControllerViewController>(); }

RZUMReturnControllerViewController::~RZUMReturnControllerViewController()
{
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    // The timer is held weakly, so dropping the pointer would not stop it; it has to be
    // invalidated.
    if (auto t = timer.lock())
        t->invalidate();
}

bool RZUMReturnControllerViewController::isPolling() const
{
    auto t = timer.lock();
    return t && t->isValid();
}

void RZUMReturnControllerViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    setTitle(std::string("意见反馈"));
    // The table must exist before the lines below style it and before a fetch answer reloads it.
    stupSubViews();

    std::weak_ptr<RZUMReturnControllerViewController> weak = self<RZUMReturnControllerViewController>();
    // The default mode only: no fetch lands while the table is dragged.
    timer = NSTimer::scheduledTimerWithTimeInterval(kPollInterval, true, [weak](NSTimer& t) {
        // The closure holds the screen weakly, so polling does not keep it alive; a tick that
        // finds the screen gone ends the timer itself.
        if (auto me = weak.lock())
            me->timerRun();
        else
            t.invalidate();
    });

    feedback = UMFeedback::sharedInstance();
    // Set before the first get(), so that its answer already has a receiver.
    feedback->setDelegate(std::static_pointer_cast<UMFeedbackDelegate>(self<RZUMReturnControllerViewController>()));

    view()->setBackgroundColor(hex(0xF0EFF5));
    tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    tableView->allowsSelection = false;
    // Fetches right away; otherwise the conversation would stay empty until the first timer tick.
    feedback->get();

    navigationItem()->setLeftBarButtonItem(UIBarButtonItemCategory::backItem([weak] {
        if (auto me = weak.lock())
            me->back();
    }));
}

void RZUMReturnControllerViewController::stupSubViews()
{
    auto me = self<RZUMReturnControllerViewController>();
    tableView = UITableView::create(view()->frame(), UITableViewStyleGrouped);
    UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*tableView, me, &RZUMReturnControllerViewController::tapClick, 1);
    UIViewCategory::setHeight(*tableView, tableView->frame().size.height - 40);
    tableView->setBackgroundColor(hex(0xF0EFF5));
    tableView->setDataSource(std::static_pointer_cast<UITableViewDataSource>(me));
    tableView->setDelegate(std::static_pointer_cast<UITableViewDelegate>(me));
    view()->addSubview(tableView);

    // The order matters: the write field and the send button go into the bar, the contact field
    // takes its position from the bar, and the button takes its place from the write field.
    addBottomView();
    addBottomWrite();
    addMiddleSearch();
    sendMyBtn();

    auto center = NSNotificationCenter::defaultCenter();
    center->addObserver(me, &RZUMReturnControllerViewController::keyboardWillShow, UIKeyboardWillShowNotification);
    center->addObserver(me, &RZUMReturnControllerViewController::keyboardWillHide, UIKeyboardWillHideNotification);
}

void RZUMReturnControllerViewController::addBottomView()
{
    const CGSize s = screen();
    auto bar = UIImageView::create(CGRectMake(0, s.height - 46, s.width, 46));
    bar->setImage(UIImageCategory::imageWithName("textfield_bg"));
    // An image view ignores touches by default, and without this the field and button inside it
    // would get none.
    bar->setUserInteractionEnabled(true);
    if (NSObjectCategory::getDevice() == "iPhone7,1")
        UIViewCategory::setHeight(*bar, bar->frame().size.height + 30);
    view()->addSubview(bar);
    // Only a weak pointer is kept; the bar lives as long as the view hierarchy holds it.
    bottomView = bar;
}

void RZUMReturnControllerViewController::addBottomWrite()
{
    auto field = UITextField::create(CGRectMake(10, 7, 243, 32));
    // The width follows the device model: 243 by default, 298 or 335 on the two named ones. With
    // the 8-point gap and the 49.5-wide send button, the row then ends at x = 310.5, 365.5 or
    // 402.5.
    const std::string model = NSObjectCategory::getDevice();
    if (model == "iPhone7,2")
        UIViewCategory::setWidth(*field, field->frame().size.width + 55);
    else if (model == "iPhone7,1")
        UIViewCategory::setWidth(*field, field->frame().size.width + 92);
    field->setPlaceholder(std::string("用的不爽么，说两句"));
    field->setFont(textFont(15));
    field->setBackground(UIImageCategory::imageWithName("textfield"));
    field->setBorderStyle(UITextBorderStyleRoundedRect);
    field->setReturnKeyType(UIReturnKeySend);
    field->setClearButtonMode(UITextFieldViewModeWhileEditing);
    // Both text fields have this screen as delegate, so the Return key in either one ends in
    // sendTarget.
    field->setDelegate(std::static_pointer_cast<UITextFieldDelegate>(self<RZUMReturnControllerViewController>()));
    if (auto bar = bottomView.lock())
        bar->addSubview(field);
    textField = field;
}

void RZUMReturnControllerViewController::addMiddleSearch()
{
    auto bar = bottomView.lock();
    const double W = screen().width;
    // Sits directly on top of the bar: on a 667-high screen the bar starts at 621 and this 39-high
    // field at 582. The other branch computes the same place without a bar.
    auto field = UITextField::create(CGRectMake(0, (bar ? bar->frame().origin.y : screen().height - 46) - 39, W, 39));
    field->setFont(textFont(15));
    field->setPlaceholder(std::string("请输入您的QQ号或微信号。(选填)"));
    field->setBackground(UIImageCategory::imageWithName("content_bg"));
    field->setBorderStyle(UITextBorderStyleLine);
    // An empty 12-point view that only insets the text from the left edge.
    field->setLeftView(UIView::create(CGRectMake(0, 0, 12, 5)));
    field->setLeftViewMode(UITextFieldViewModeAlways);
    field->setReturnKeyType(UIReturnKeySend);
    field->setClearButtonMode(UITextFieldViewModeWhileEditing);
    field->setDelegate(std::static_pointer_cast<UITextFieldDelegate>(self<RZUMReturnControllerViewController>()));
    view()->addSubview(field);
    middleTextField = field;

    // Added after the table, so rows scrolled under the top 54 points show only faintly through
    // it.
    auto veil = UIView::create(CGRectMake(0, 0, view()->frame().size.width, 54));
    veil->setBackgroundColor(UIColor::whiteColor());
    veil->setAlpha(0.9);
    view()->addSubview(veil);
}

void RZUMReturnControllerViewController::sendMyBtn()
{
    auto field = textField.lock();
    // Without a field, its default frame stands in, and the button starts at 10 + 243 + 8 = 261.
    const CGRect f = field ? field->frame() : CGRectMake(10, 7, 243, 32);
    sendBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    sendBtn->setTitle(std::string("发送"), UIControlStateNormal);
    sendBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    sendBtn->setBackgroundColor(hex(0xFE2454));
    sendBtn->titleLabel()->setFont(textFont(15));
    sendBtn->setFrame(CGRectMake(CGRectGetMaxX(f) + 8, f.origin.y, 49.5, 32));
    sendBtn->layer()->setCornerRadius(6);
    UIViewCategory::setCenterY(*sendBtn, CGRectGetMidY(f));
    sendBtn->addTarget(self<RZUMReturnControllerViewController>(), &RZUMReturnControllerViewController::sendTarget, UIControlEventTouchUpInside);
    if (auto bar = bottomView.lock())
        bar->addSubview(sendBtn);
}

void RZUMReturnControllerViewController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    UMAnalytics::beginLogPageView(kPageName);
}

void RZUMReturnControllerViewController::viewWillDisappear(bool animated)
{
    UIViewController::viewWillDisappear(animated);
    UMAnalytics::endLogPageView(kPageName);
}

void RZUMReturnControllerViewController::didMoveToParentViewController(const std::shared_ptr<UIViewController>& parent)
{
    UIViewController::didMoveToParentViewController(parent);
    // Off the stack (popped by any means, or the stack replaced): no more fetches.
    if (!parent)
        stopPolling();
}

// May run more than once, as when back() and the move off the parent both call it: after the first
// call there is no timer left to lock.
void RZUMReturnControllerViewController::stopPolling()
{
    if (auto t = timer.lock())
        t->invalidate();
    timer.reset();
}

void RZUMReturnControllerViewController::timerRun()
{
    if (feedback)
        feedback->get();
}

bool RZUMReturnControllerViewController::handled(const std::string& replyId) const
{
    return std::find(umReplyIds.begin(), umReplyIds.end(), replyId) != umReplyIds.end();
}

// Goes through the whole conversation on each answer and relies on umReplyIds to pass over what
// earlier fetches brought.
void RZUMReturnControllerViewController::getFinishedWithError(const std::string& error)
{
    // A failed fetch changes nothing on screen; while polling goes on, the next tick asks again.
    if (!error.empty()) {
        Log::debug("feedback: the conversation could not be fetched", Json { { "error", error } });
        return;
    }
    if (!feedback)
        return;
    const Json list = feedback->topicAndReplies();
    if (!list.is_array())
        return;
    for (const auto& item : list) {
        if (!item.is_object())
            continue;
        auto id = replyIdOf(item);
        // An item without an identifier cannot be told from the next fetch's copy of it.
        if (!id || handled(*id))
            continue;
        // Recorded before the checks below. If an own message were skipped without being recorded,
        // the next fetch would find its m_sentHere entry already erased and show it a second time.
        umReplyIds.push_back(*id);
        // An item without a text has nothing to show; it counts as handled all the same.
        if (!JSON::string(item, "content"))
            continue;
        const std::string content = JSON::stringOr(item, "content");
        // Only "dev_reply" gives 1; any other type, or none, counts as the user's own message.
        const int32_t type = JSON::stringOr(item, "type") == "dev_reply" ? 1 : 0;
        if (type == 0) {
            // The match is by text, since a message sent here has no identifier yet. Each match
            // uses up one entry: "hi" sent twice leaves two entries, which take care of two
            // fetched copies, and a third copy would be shown.
            auto sent = std::find(m_sentHere.begin(), m_sentHere.end(), content);
            if (sent != m_sentHere.end()) {
                // Already on screen since it was sent.
                m_sentHere.erase(sent);
                continue;
            }
        }
        addMessage(content, type);
    }
    tableView->reloadData();
}

// A failure is only logged; the row that sendTarget added stays in the table.
void RZUMReturnControllerViewController::postFinishedWithError(const std::string& error)
{
    if (!error.empty())
        Log::debug("feedback: the message could not be posted", Json { { "error", error } });
}

void RZUMReturnControllerViewController::addMessage(const std::string& text, int32_t andType)
{
    auto message = std::make_shared<CZMessage>();
    message->type = andType;
    message->text = text;
    // The time at which the row is added here, not one taken from the fetched item.
    message->time = NSDateFormatter("HH:mm").stringFromDate(NSDate::date());
    // Hides the time when the previous row has the same minute: after 14:05, another 14:05 is
    // hidden and 14:06 is shown. This must be worked out before the push_back below, or back()
    // would be the new message itself.
    message->hideTime = !messageFrames.empty() && messageFrames.back()->message() && messageFrames.back()->message()->time == message->time;
    auto frame = std::make_shared<CZMessageFrame>();
    frame->setMessage(message);
    messageFrames.push_back(frame);
    // The table must learn of the new row before the scroll, because scrolling to a row it does
    // not know raises an exception in UIKit.
    tableView->reloadData();
    scrollTableViewToLastRow();
}

// Sends the message together with the contact, if one is given. A contact without a message is not
// sent: it stays in its field and the user gets the error toast.
void RZUMReturnControllerViewController::sendTarget()
{
    auto message = textField.lock();
    auto contact = middleTextField.lock();
    const std::string text = message ? message->text() : std::string();
    const std::string contactText = contact ? contact->text() : std::string();
    if (!contactText.empty() && !text.empty()) {
        auto user = RZUserInfoModel::takeUserToken();
        const std::string nickname = user && user->nickname ? *user->nickname : std::string();
        // The contact goes out ahead of the post below, with the signed-in user's nickname, or
        // empty text when there is none.
        if (feedback)
            feedback->updateUserInfo(Json { { "contact", Json { { "qq", contactText }, { "email", "xx" }, { "phone", "xxxx" }, { "plain", nickname } } } });
        RZHUDToast::showSuccess(std::string("QQ或微信号已如实反馈，谢谢"));
        contact->setText(std::string());
    }
    if (!text.empty()) {
        // The row and the m_sentHere entry are made before the post, so a later fetch that brings
        // the message back finds its match.
        addMessage(text, 0);
        m_sentHere.push_back(text);
        if (feedback)
            feedback->post(Json { { "content", text }, { "gender", "1" }, { "age_group", "3" }, { "type", "user_reply" } });
        message->setText(std::string());
        // Rows count from 0, so with five messages this scrolls to row 4, here with animation.
        if (!messageFrames.empty())
            tableView->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(long(messageFrames.size()) - 1, 0), UITableViewScrollPositionBottom, true);
        return;
    }
    RZHUDToast::showError(std::string("亲，你还没有写东西啊"));
    // The delay is in nanoseconds: 1.5 * 1e9 is one and a half seconds, after which the toast is
    // taken down.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(1.5 * 1e9)), dispatch_get_main_queue(), [] { RZHUDToast::hideHUD(); });
}

bool RZUMReturnControllerViewController::textFieldShouldReturn(UITextField&)
{
    sendTarget();
    return true;
}

void RZUMReturnControllerViewController::back()
{
    // Without a navigation stack nothing is popped, but polling still stops.
    if (auto nav = navigationController())
        nav->popViewControllerAnimated(true);
    stopPolling();
}

void RZUMReturnControllerViewController::tapClick() { view()->endEditing(true); }

void RZUMReturnControllerViewController::scrollViewWillBeginDragging(UIScrollView&) { view()->endEditing(true); }

void RZUMReturnControllerViewController::scrollTableViewToLastRow()
{
    // With no messages the row below would be -1, which the table does not have.
    if (messageFrames.empty())
        return;
    tableView->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(long(messageFrames.size()) - 1, 0), UITableViewScrollPositionBottom, false);
}

// Shifts the bar, the table and the contact field together; the write field and the send button
// move along as subviews of the bar.
void RZUMReturnControllerViewController::moveInputArea(const NSNotification& notification, bool up)
{
    const CGRect end = UIKeyboardFrameFromUserInfo(notification.userInfo, UIKeyboardFrameEndUserInfoKey);
    const double duration = numberIn(notification.userInfo, UIKeyboardAnimationDurationUserInfoKey, 0.25);
    // The keyboard reports a bare curve number, while the animation options keep the curve from
    // bit 16 up, hence the shift below: 7 becomes 458752.
    const auto curve = static_cast<UIViewAnimationOptions>(numberIn(notification.userInfo, UIKeyboardAnimationCurveUserInfoKey, 7));
    // The shift is counted from the resting place, not from the current one. If the keyboard grows
    // from 216 to 253 points, a second call moves the views to -253, not to -469.
    const CGAffineTransform to = up ? CGAffineTransformMakeTranslation(0, -end.size.height) : CGAffineTransformIdentity;
    std::weak_ptr<UIView> bar = bottomView.lock(), table = tableView, contact = middleTextField.lock();
    UIView::animateWithDuration(duration, 0, curve << 16, [bar, table, contact, to] {
        for (const auto& weak : { bar, table, contact })
            if (auto v = weak.lock())
                v->setTransform(to);
    }, nullptr);
}

void RZUMReturnControllerViewController::keyboardWillShow(const NSNotification& notification) { moveInputArea(notification, true); }

void RZUMReturnControllerViewController::keyboardWillHide(const NSNotification& notification) { moveInputArea(notification, false); }

long RZUMReturnControllerViewController::numberOfRowsInSection(UITableView&, long) { return long(messageFrames.size()); }

std::shared_ptr<UITableViewCell> RZUMReturnControllerViewController::cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto cell = CZMessageCell::cellWithTableView(table);
    // The sign is tested before the cast, since a negative row would turn into a huge size_t. A
    // row out of range gets a cell without a message frame being set.
    if (indexPath.row >= 0 && size_t(indexPath.row) < messageFrames.size())
        cell->setMessageFrame(messageFrames[size_t(indexPath.row)]);
    return cell;
}

CGFloat RZUMReturnControllerViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    if (indexPath.row < 0 || size_t(indexPath.row) >= messageFrames.size())
        return 0;
    // The height comes from the same frame object that the cell is given, so the two agree.
    return messageFrames[size_t(indexPath.row)]->cellHeight();
}
