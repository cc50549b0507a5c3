/*
 * Shows one work's comments in a table and keeps the list, the input bar and the opener's comment
 * count in step with the service. Pulling the header or footer fetches a page, whose answer
 * replaces or extends `comments`, the vector the table callbacks read by row. Choosing to answer
 * sets `replyComment` and then `isReport`, and the send button posts a plain comment or an answer
 * depending on that flag. Posted and deleted comments reach the list and the count only in the
 * success callbacks. The network callbacks hold the controller by shared pointer, so it lives
 * until its answer arrives.
 */
#include <Relationship/Controller/RZCommentController.h>
#include <Profile/Controller/RZProfileController.h>

#include <Foundation/Log.h>
#include <Main/Category/NSDateQX.h>
#include <Main/Category/UIBarButtonItem+Category.h>
#include <Main/Category/UIImage+Category.h>
#include <Main/Category/UIView+Category.h>
#include <Main/Category/UIView+GestureRecognizer.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Model/RZFollowWork.h>
#include <Main/Model/RZWorkList.h>
#include <Main/Other/RZHUDToast.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <Refresh/RefreshControl.h>
#include <Relationship/Model/RZComment.h>
#include <Relationship/View/RZCommentNewHeader.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <UIKit/UIActivityIndicatorView.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIKeyboard.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationBar.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UINavigationItem.h>
#include <WebImage/UIImageViewWebCache.h>

#include <algorithm>
#include <set>

const std::string RZCommentCellID = "RZCommentCellID";

namespace {

constexpr const char* kPageName = "评论";
constexpr const char* kPlaceholder = "说点什么...";

std::shared_ptr<UIFont> appFont(double size)
{
    // The lookup gives null when the named font is not available; the system font of the same size
    // then stands in, so callers can use the result unchecked.
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", size);
    return font ? font : UIFont::systemFontOfSize(size);
}

// Colour channels are given from 0 to 255 and scaled to 0 to 1, so 51 becomes 0.2; alpha is
// already on the 0 to 1 scale.
std::shared_ptr<UIColor> rgb(double r, double g, double b, double a = 1) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, a); }

// The comments of a page answer. A "data" that is no list gives nullopt: such a page changes
// nothing shown (an element that is no comment is skipped).
std::optional<std::vector<std::shared_ptr<RZComment>>> commentsOf(const Json& answer)
{
    const Json* data = JSON::array(answer, "data");
    if (!data)
        return std::nullopt;
    return NSObjectDictAndModel::modelArrayWithDictArray<RZComment>(*data);
}

int64_t signedInID()
{
    // Gives 0 when nobody is signed in. The result is compared with authors' ids to offer deletion
    // and to keep the user's own page from opening.
    auto me = RZUserInfoModel::takeUserToken();
    return me ? me->ID : 0;
}

} // namespace

std::shared_ptr<RZCommentController> RZCommentController::create() { return makeObject<RZCommentController>(); }

RZCommentController::~RZCommentController()
{
    // `bottomView` exists only once stupViews() has run, so a controller that never loaded its
    // view has none to remove.
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    if (bottomView)
        bottomView->removeFromSuperview();
}

std::shared_ptr<RZTotal> RZCommentController::total() const
{
    // `list` wins if both are set. The record is shared with the opener, so whatever changeCount()
    // writes into it shows up there too.
    if (list)
        return list->Total;
    if (work)
        return work->Total;
    return nullptr;
}

// --- Views made on first use -----------------------------------------------------------------------

std::shared_ptr<RZCommentNewHeader> RZCommentController::headerView()
{
    if (!m_headerView) {
        // The header starts 20 points below the height of the navigation bar: a bar of 44 puts it
        // at 64. The same 44 is assumed when there is no navigation controller.
        const double navBottom = (navigationController() ? navigationController()->navigationBar()->frame().size.height : 44) + 20;
        m_headerView = RZCommentNewHeader::initWithFrame(CGRectMake(0, navBottom, view()->bounds().size.width, 75));
        // Stays hidden until the first page has arrived and loadComments() fills it.
        m_headerView->setHidden(true);
        view()->addSubview(m_headerView);
    }
    return m_headerView;
}

std::shared_ptr<UILabel> RZCommentController::tipLabel()
{
    if (!m_tipLabel) {
        m_tipLabel = UILabel::create(CGRectMake(0, 0, view()->bounds().size.width, 16));
        // Keeps the horizontal centre and sets the vertical one at 70% of the table's height: a
        // 438-point table gives 306.6. This reads `tableView`, so stupViews() must have run first.
        m_tipLabel->setCenter(CGPointMake(m_tipLabel->center().x, tableView->frame().size.height * 0.7));
        m_tipLabel->setFont(appFont(16));
        m_tipLabel->setTextAlignment(NSTextAlignmentCenter);
        m_tipLabel->setTextColor(rgb(203, 204, 205));
        m_tipLabel->setBackgroundColor(UIColor::clearColor());
        m_tipLabel->setText(std::string("然而并没有评论"));
        view()->addSubview(m_tipLabel);
    }
    return m_tipLabel;
}

std::shared_ptr<UIView> RZCommentController::shadowView()
{
    // A clear view over the whole screen that catches taps outside the input bar while the field
    // is being edited. Adding it puts it on top of everything, so the bar is brought forward
    // again; otherwise taps on the field and the send button would land here and end editing.
    if (!m_shadowView) {
        m_shadowView = UIView::create(view()->bounds());
        m_shadowView->setBackgroundColor(UIColor::clearColor());
        UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*m_shadowView, self<RZCommentController>(), &RZCommentController::click, 1);
        view()->addSubview(m_shadowView);
        view()->bringSubviewToFront(bottomView);
    }
    return m_shadowView;
}

std::shared_ptr<UIActivityIndicatorView> RZCommentController::ac()
{
    if (!m_ac) {
        m_ac = UIActivityIndicatorView::create(UIActivityIndicatorViewStyleGray);
        // Takes the send button's frame, so the spinner turns where the hidden button was. Both
        // the button and the bar must exist by now.
        m_ac->setFrame(doneBtn->frame());
        m_ac->setHidesWhenStopped(true);
        bottomView->addSubview(m_ac);
    }
    return m_ac;
}

// --- Building -----------------------------------------------------------------------------------------

void RZCommentController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    // Has to come before beginRefreshing(), because it creates the header and ties it to
    // loadComments().
    stupViews();
    setTitle(std::string(kPageName));
    m_header->beginRefreshing();
}

void RZCommentController::stupViews()
{
    auto me = self<RZCommentController>();
    const CGRect b = view()->bounds();
    const double W = b.size.width, H = b.size.height;
    view()->setBackgroundColor(UIColor::whiteColor());

    // The controller owns the navigation item, which owns this button and its closure. A strong
    // capture would close that ring and keep the controller alive for good.
    std::weak_ptr<RZCommentController> weak = self<RZCommentController>();
    navigationItem()->setLeftBarButtonItem(UIBarButtonItemCategory::backItem([weak] {
        if (auto me = weak.lock())
            me->back();
    }));

    tableView = UITableView::create(CGRectMake(0, 0, W, H - 130), UITableViewStylePlain);
    tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    tableView->setDataSource(std::static_pointer_cast<UITableViewDataSource>(me));
    tableView->setDelegate(std::static_pointer_cast<UITableViewDelegate>(me));
    m_header = RefreshHeader::addToScrollView(tableView, nullptr);
    m_header->setRefreshingTarget(me, &RZCommentController::loadComments);
    m_footer = RefreshFooter::addToScrollView(tableView, nullptr);
    m_footer->setRefreshingTarget(me, &RZCommentController::loadMoreComments);
    view()->addSubview(tableView);

    bottomView = UIImageView::create(CGRectMake(0, H - 55, W, 55));
    bottomView->setBackgroundColor(UIColor::clearColor());
    bottomView->setUserInteractionEnabled(true);
    bottomView->setImage(UIImageCategory::resizeImageWithName("navbar_background"));

    iconView = UIImageView::create(CGRectMake(10, 10, 36, 36));
    iconView->layer()->setCornerRadius(18);
    iconView->setClipsToBounds(true);
    if (auto user = RZUserInfoModel::takeUserToken())
        UIImageViewWebCache::setImageWithURL(iconView, user->headimgurl);
    bottomView->addSubview(iconView);

    // The field, divider and button share one edge. With W = 320 the field spans 56 to 276, the
    // divider stands at 276 and the button fills the remaining 44 points.
    textFiled = UITextField::create(CGRectMake(56, 5.5, W - 100, 44));
    textFiled->setFont(UIFont::systemFontOfSize(14));
    textFiled->setPlaceholder(std::string(kPlaceholder));
    textFiled->setDelegate(std::static_pointer_cast<UITextFieldDelegate>(me));
    bottomView->addSubview(textFiled);

    auto divider = UIView::create(CGRectMake(CGRectGetMaxX(textFiled->frame()), (55 - 20) / 2.0, 0.5, 20));
    divider->setBackgroundColor(rgb(211, 211, 214));
    bottomView->addSubview(divider);

    doneBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    doneBtn->setFrame(CGRectMake(CGRectGetMaxX(textFiled->frame()), 0, W - CGRectGetMaxX(textFiled->frame()), 55));
    doneBtn->setTitle(std::string("发送"), UIControlStateNormal);
    doneBtn->titleLabel()->setFont(appFont(15));
    doneBtn->setTitleColor(rgb(254, 36, 84), UIControlStateNormal);
    doneBtn->setTitleColor(rgb(171, 171, 171), UIControlStateDisabled);
    // The field starts empty; textFiledEditChanged() enables the button once there is text to
    // send.
    doneBtn->setEnabled(false);
    doneBtn->addTarget(me, &RZCommentController::done, UIControlEventTouchUpInside);
    bottomView->addSubview(doneBtn);
    view()->addSubview(bottomView);

    // Comes last because the text observer is registered for `textFiled`, which must already
    // exist.
    addNotificationCenter();
}

void RZCommentController::addNotificationCenter()
{
    auto me = self<RZCommentController>();
    auto center = NSNotificationCenter::defaultCenter();
    // Naming the field as the sender keeps edits in other text fields from switching this screen's
    // send button.
    center->addObserver(me, &RZCommentController::textFiledEditChanged, UITextFieldTextDidChangeNotification, textFiled);
    center->addObserver(me, &RZCommentController::keyboardWillChange, UIKeyboardWillChangeFrameNotification);
}

void RZCommentController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    if (bottomView)
        bottomView->setHidden(false);
    if (auto nav = navigationController())
        nav->setNavigationBarHidden(false, false);
    // Pairs with the end call in viewWillDisappear(); both must pass the same page name for the
    // visit to be counted as one.
    UMAnalytics::beginLogPageView(kPageName);
}

void RZCommentController::viewWillDisappear(bool animated)
{
    UIViewController::viewWillDisappear(animated);
    if (bottomView)
        bottomView->setHidden(true);
    UMAnalytics::endLogPageView(kPageName);
}

void RZCommentController::back()
{
    if (auto nav = navigationController())
        nav->popViewControllerAnimated(true);
}

// --- Pages --------------------------------------------------------------------------------------------

void RZCommentController::loadComments()
{
    // Sends no "lastId", so nothing here depends on what is already shown; the answer replaces the
    // list as a whole.
    auto params = LXMutableDictionary::dictionary();
    params->setObject(Json(workId), "relateId");
    auto me = self<RZCommentController>();
    RZNetWorkTool::rzGetWithURL(RZServiceConfig::socialBase() + "/api/Comment/Index", params,
        [me](const Json& answer) {
            // Ends the refresh before looking at the answer, so the header also comes to rest when
            // the page turns out unusable.
            me->m_header->endRefreshing();
            auto page = commentsOf(answer);
            if (!page) {
                Log::warning("comments: a first page without a list of comments; the list stays", { { "relateId", me->workId } });
                return;
            }
            // The table callbacks read `comments`, so the vector is swapped before the reload. An
            // empty list is a valid page: it clears the rows and brings up the tip.
            me->comments = std::move(*page);
            me->headerView()->setHidden(false);
            me->tableView->reloadData();
            me->headerView()->setWork(me->work);
            me->headerView()->setList(me->list);
            UIViewCategory::setY(*me->tableView, UIViewCategory::y(*me->headerView()) + 10);
            me->updateTip();
        },
        [me](const RZFailure&) { me->m_header->endRefreshing(); });
}

void RZCommentController::loadMoreComments()
{
    auto params = LXMutableDictionary::dictionary();
    // The last shown comment marks where the next page begins. Comments posted here go in at the
    // front, so they don't move this mark unless the list was empty.
    if (!comments.empty())
        params->setObject(comments.back()->Id, "lastId");
    params->setObject(Json(workId), "relateId");
    auto me = self<RZCommentController>();
    RZNetWorkTool::rzGetWithURL(RZServiceConfig::socialBase() + "/API/comment", params,
        [me](const Json& answer) {
            me->m_footer->endRefreshing();
            auto page = commentsOf(answer);
            if (!page)
                return;
            // A comment the list already shows (the page after the last one, or a comment that moved
            // between pages) is not shown twice.
            std::set<std::string> shown;
            for (const auto& c : me->comments)
                if (c->Id)
                    shown.insert(*c->Id);
            // insert() reports false for an id already in the set, which also catches repeats
            // inside the page: with 7 and 8 shown, a page of 8, 9, 9 adds 9 once. A comment
            // without an id can't be compared and is always added.
            for (auto& c : *page)
                if (!c->Id || shown.insert(*c->Id).second)
                    me->comments.push_back(c);
            me->tableView->reloadData();
        },
        [me](const RZFailure&) { me->m_footer->endRefreshing(); });
}

void RZCommentController::updateTip()
{
    tipLabel()->setHidden(!comments.empty());
}

void RZCommentController::changeCount(int64_t by)
{
    // The count never drops below zero: 0 changed by -1 stays 0. Without a counters record nothing
    // happens.
    if (auto t = total())
        t->Text = std::max<int64_t>(0, t->Text + by);
}

// --- Sending ------------------------------------------------------------------------------------------

void RZCommentController::done(const std::shared_ptr<UIButton>& sender)
{
    // The text must be read before editing ends. Ending it in reply mode runs
    // textFieldDidEndEditing(), which empties the field and clears `isReport`, so the endEditing()
    // call below stays after both branches.
    if (isReport)
        replyWith(replyComment);
    else
        comment(sender);
    bottomView->endEditing(true);
}

void RZCommentController::setSending(bool sending)
{
    // A hidden button takes no taps, so it can't start a second send while one is under way. The
    // spinner hides itself when stopped, and needs no matching call.
    doneBtn->setHidden(sending);
    if (sending)
        ac()->startAnimating();
    else
        ac()->stopAnimating();
}

std::shared_ptr<RZComment> RZCommentController::postedComment(const Json& answer, const std::string& content) const
{
    // Builds the new row from what is known locally, so it can be shown without fetching the page
    // again. When nobody is signed in, the user record is still there but not filled in.
    auto posted = std::make_shared<RZComment>();
    posted->User = std::make_shared<RZUser>();
    if (auto me = RZUserInfoModel::takeUserToken()) {
        posted->User->Id = me->ID;
        posted->User->HeadPhoto = me->headimgurl;
        posted->User->Nickname = me->nickname;
    }
    posted->CreateAt = NSDateQX::serviceTimestampText();
    posted->Content = content;
    // The service's id of the new comment: what a later delete or answer names it by.
    if (const Json* data = JSON::dictionary(answer, "data")) {
        // Only the id is taken from the answer. If the answer has none, the row stays without one,
        // and loadMoreComments() can't recognise the same comment on a later page.
        if (auto stored = NSObjectDictAndModel::modelWithKeyValues<RZComment>(*data))
            posted->Id = stored->Id;
    }
    return posted;
}

void RZCommentController::showPosted(const std::shared_ptr<RZComment>& posted)
{
    // Setting the text from code doesn't post the text-changed notification, so the button has to
    // be disabled by hand.
    textFiled->setText(std::string());
    doneBtn->setEnabled(false);
    // The newest comment goes on top, and into the vector before the reload, since the table takes
    // its row count from there.
    comments.insert(comments.begin(), posted);
    tableView->reloadData();
    changeCount(1);
    if (!comments.empty())
        tipLabel()->setHidden(true);
}

void RZCommentController::comment(const std::shared_ptr<UIButton>&)
{
    // The text is copied now and travels with the callback, because the field may hold something
    // else by the time the answer arrives. No check for empty text is needed on the way from the
    // button, which is disabled outside reply mode while the field is empty.
    const std::string content = textFiled->text();
    auto params = LXMutableDictionary::dictionary();
    params->setObject(Json(workId), "relateId");
    params->setObject(Json(0), "type");
    params->setObject(Json(content), "content");
    setSending(true);
    auto me = self<RZCommentController>();
    RZNetWorkTool::rzPostWithURL(RZServiceConfig::socialBase() + "/API/comment/add", params,
        [me, content](const Json& answer) {
            me->setSending(false);
            me->showPosted(me->postedComment(answer, content));
        },
        // The typed comment stays in the field.
        [me](const RZFailure&) { me->setSending(false); });
}

void RZCommentController::replyWith(const std::shared_ptr<RZComment>& comment)
{
    const std::string content = textFiled->text();
    // reply() empties the field without touching the send button, so a button enabled by an
    // earlier draft can still be tapped with nothing typed. This check catches that case.
    if (content.empty()) {
        RZHUDToast::showError(std::string("回复不能为空哦"));
        return;
    }
    if (!comment)
        return;
    auto params = LXMutableDictionary::dictionary();
    params->setObject(Json(workId), "relateId");
    params->setObject(Json(signedInID()), "userId");
    params->setObject(Json(0), "type");
    // "replyId" names the comment being answered and "replyUserId" its author; the latter is left
    // out when the comment carries no user.
    params->setObject(comment->Id, "replyId");
    if (comment->User)
        params->setObject(Json(comment->User->Id), "replyUserId");
    params->setObject(Json(content), "content");
    setSending(true);
    auto me = self<RZCommentController>();
    // Kept apart from `replyComment`, which may point at another row before the answer comes back.
    auto answered = comment->User;
    RZNetWorkTool::rzPostWithURL(RZServiceConfig::socialBase() + "/API/comment/add", params,
        [me, content, answered](const Json& answer) {
            me->setSending(false);
            auto posted = me->postedComment(answer, content);
            // An answer posted here always gets a non-null ReplyUser, an empty record if the
            // author is unknown. A plain comment leaves the field as it was created.
            posted->ReplyUser = answered ? answered : std::make_shared<RZUser>();
            me->showPosted(posted);
        },
        [me](const RZFailure&) { me->setSending(false); });
}

void RZCommentController::reply()
{
    // Any draft in the field is dropped, so text meant as a plain comment is not sent as an
    // answer.
    textFiled->setText(std::string());
    const std::string name = replyComment && replyComment->User ? replyComment->User->Nickname.value_or("") : std::string();
    textFiled->setPlaceholder("回复 " + name + ":");
    // Set before the field takes focus, because textFieldDidBeginEditing() reads the flag to
    // choose the button's title and to keep the placeholder with the name.
    isReport = true;
    textFiled->becomeFirstResponder();
}

void RZCommentController::textFieldDidBeginEditing(UITextField&)
{
    // From now until editing ends, a tap outside the input bar closes the keyboard through
    // click().
    shadowView()->setHidden(false);
    if (isReport) {
        doneBtn->setTitle(std::string("回复"), UIControlStateNormal);
    } else {
        textFiled->setPlaceholder(std::string(kPlaceholder));
        doneBtn->setTitle(std::string("发送"), UIControlStateNormal);
    }
}

void RZCommentController::textFieldDidEndEditing(UITextField&)
{
    if (isReport) {
        // An answer not sent goes with its text.
        textFiled->setText(std::string());
        textFiled->setPlaceholder(std::string(kPlaceholder));
        doneBtn->setTitle(std::string("发送"), UIControlStateNormal);
        // Leaving the field always leaves reply mode, so the next edit starts as a plain comment
        // unless reply() is called again.
        isReport = false;
    }
    // Evaluated after the clearing above: an abandoned answer leaves the button disabled, while a
    // plain draft stays in the field and can still be sent.
    doneBtn->setEnabled(!textFiled->text().empty());
    shadowView()->setHidden(true);
}

void RZCommentController::textFiledEditChanged(const NSNotification&)
{
    doneBtn->setEnabled(!textFiled->text().empty());
}

// The field sits inside the bar, so ending editing on the bar takes focus from it and leads to
// textFieldDidEndEditing().
void RZCommentController::click() { bottomView->endEditing(true); }

void RZCommentController::keyboardWillChange(const NSNotification& notification)
{
    const CGRect end = UIKeyboardFrameFromUserInfo(notification.userInfo, UIKeyboardFrameEndUserInfoKey);
    // Without a numeric duration in the notification it stays 0, and the bar moves at once.
    double duration = 0;
    if (notification.userInfo.is_object()) {
        auto it = notification.userInfo.find(UIKeyboardAnimationDurationUserInfoKey);
        if (it != notification.userInfo.end() && it->is_number())
            duration = it->get<double>();
    }
    // The distance from the view's bottom to the keyboard's top, negative while the keyboard
    // shows. In a view 568 high, a keyboard top at 315 gives -253 and lifts the bar by 253; a
    // keyboard gone to 568 gives 0. The min() below keeps the bar from sinking under its resting
    // place, and since the transform counts from there, repeated notifications don't add up.
    const double lift = end.origin.y - view()->bounds().size.height;
    // The animation block must not keep the bar alive after the screen is gone.
    std::weak_ptr<UIImageView> bar = bottomView;
    UIView::animateWithDuration(duration, [bar, lift] {
        if (auto b = bar.lock())
            b->setTransform(CGAffineTransformMakeTranslation(0, std::min(0.0, lift)));
    });
}

// --- Rows ---------------------------------------------------------------------------------------------

long RZCommentController::numberOfRowsInSection(UITableView&, long) { return long(comments.size()); }

std::shared_ptr<UITableViewCell> RZCommentController::cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    // Null both when there is no cell to reuse and when the reused one is of another type; a new
    // cell is made in either case.
    auto cell = std::dynamic_pointer_cast<RZCommentCell>(table.dequeueReusableCellWithIdentifier(RZCommentCellID));
    if (!cell)
        cell = RZCommentCell::initWithStyle(UITableViewCellStyleDefault, RZCommentCellID);
    if (indexPath.row >= 0 && size_t(indexPath.row) < comments.size())
        cell->setComment(comments[size_t(indexPath.row)]);
    // Set on each pass, so reused and new cells alike report their taps to this controller.
    cell->delegate = std::static_pointer_cast<RZCommentCellDelegate>(self<RZCommentController>());
    return cell;
}

CGFloat RZCommentController::heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    // 60 is also the fixed part of a normal row: a comment whose text is 34 high gets 94.
    if (indexPath.row < 0 || size_t(indexPath.row) >= comments.size())
        return 60;
    return RZCommentCell::textHeightOf(*comments[size_t(indexPath.row)]) + 60;
}

void RZCommentController::didSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    // Drops the highlight at once, so the row doesn't stay marked behind the sheet.
    table.deselectRowAtIndexPath(indexPath, false);
    if (indexPath.row < 0 || size_t(indexPath.row) >= comments.size())
        return;
    // The sheet's callback receives only a button index, so the chosen comment is remembered here
    // for it.
    replyComment = comments[size_t(indexPath.row)];
    const bool own = replyComment->User && replyComment->User->Id == signedInID();
    const std::string name = replyComment->User ? replyComment->User->Nickname.value_or("") : std::string();
    // The order fixes the indices didDismissWithButtonIndex() relies on: 0 answers, 1 deletes. The
    // delete button is added only for the signed-in user's own comment.
    std::vector<std::string> buttons { "回复 " + name };
    if (own)
        buttons.push_back("删除");
    m_sheet = UIActionSheet::initWithTitle(std::nullopt, std::static_pointer_cast<UIActionSheetDelegate>(self<RZCommentController>()), std::string("取消"),
        std::nullopt, buttons);
    // Tells the callback whether the delete button was there.
    m_sheet->setTag(own ? 1 : 0);
    m_sheet->showInView(view());
}

void RZCommentController::didDismissWithButtonIndex(UIActionSheet& sheet, long buttonIndex)
{
    // Compares identities, so the dismissal of an earlier sheet doesn't drop a newer one.
    if (m_sheet.get() == &sheet)
        m_sheet.reset();
    // Index 1 means delete only on a sheet tagged 1. On somebody else's comment that button was
    // never added, so the index alone must not lead to a delete.
    if (buttonIndex == 0)
        reply();
    else if (buttonIndex == 1 && sheet.tag == 1)
        deleteWith(replyComment);
}

void RZCommentController::commentCellSelectedUser(RZCommentCell&, const std::shared_ptr<RZUser>& selectedUser)
{
    // A row without a user has nobody to show; the signed-in user's own page is not opened here.
    if (!selectedUser || selectedUser->Id == signedInID())
        return;
    auto profile = RZProfileController::otherUserPage(selectedUser);
    profile->hidesBottomBarWhenPushed = false;
    if (auto nav = navigationController())
        nav->pushViewController(profile, true);
}

void RZCommentController::commentCellReplyWithComment(RZCommentCell&, const std::shared_ptr<RZComment>& replyWithComment)
{
    // The same path as the sheet's first button, entered straight from the row. `replyComment`
    // comes first because reply() takes the name for the placeholder from it.
    replyComment = replyWithComment;
    reply();
}

// --- Deleting -----------------------------------------------------------------------------------------

void RZCommentController::deleteWith(const std::shared_ptr<RZComment>& comment)
{
    if (!comment)
        return;
    // Shown for the length of the request; the success and the failure callback both take it down
    // again.
    RZHUDToast::showMessage(std::nullopt, view());
    auto params = LXMutableDictionary::dictionary();
    params->setObject(comment->Id, "Id");
    auto me = self<RZCommentController>();
    RZNetWorkTool::rzPostWithURL(RZServiceConfig::socialBase() + "/api/Comment/Delete", params,
        [me, comment](const Json&) {
            RZHUDToast::hideHUDForView(me->view());
            // The row is looked up when the answer arrives and not remembered from before, since a
            // comment posted meanwhile shifts the rows. The search compares pointers, so a
            // reloaded copy of the same comment doesn't match.
            auto it = std::find(me->comments.begin(), me->comments.end(), comment);
            if (it == me->comments.end()) {
                // The list was replaced while the delete was under way: no row of it is this comment.
                // A fresh first page shows what the service holds now.
                me->loadComments();
                return;
            }
            const long row = long(it - me->comments.begin());
            // The vector shrinks before the table is told. The table checks its row count against
            // numberOfRowsInSection() when deleting: going from 5 rows to 4, it must find 4
            // comments, or it raises an exception.
            me->comments.erase(it);
            me->changeCount(-1);
            me->tableView->deleteRowsAtIndexPaths({ NSIndexPath::indexPathForRow(row, 0) }, UITableViewRowAnimationFade);
            if (me->comments.empty())
                me->tipLabel()->setHidden(false);
        },
        [me](const RZFailure&) { RZHUDToast::hideHUDForView(me->view()); });
}
