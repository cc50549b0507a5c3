/*
 * Runs the messages screen: it builds a two-tab header and a paged content view, keeps the two in
 * step, and opens the screen that belongs to a tapped message. Header and content report page
 * changes to the same callback, which tells them apart by their tags. The content view owns the
 * message list; this controller reads it to store read marks and erases rows from it on deletion.
 * viewDidLoad must have built the views before the appearance callbacks run, since those use the
 * dots and the content view without a null check. Read marks are written when the user leaves
 * through the back button.
 */
#include <Message/Controller/RZMessageController.h>

#include <Foundation/Log.h>
#include <Foundation/NSUserDefaults.h>
#include <Main/Controller/RZNavigationController.h>
#include <Main/Model/RZWorkList.h>
#include <Main/Tools/RZChangeVCsTool.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <Message/Controller/RZNoMessageController.h>
#include <Message/Model/RZNewMessage.h>
#include <Message/View/RZMessageHeader.h>
#include <Relationship/Controller/RZCommentController.h>
#include <Relationship/Controller/RZGoodViewController.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImage.h>
#include <UIKit/UINavigationBar.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UIScreen.h>

#include <algorithm>

namespace {

double screenW() { return UIScreen::mainScreen()->bounds().size.width; }

// The signed-in user's ID, read afresh; 0 when nobody is signed in.
int64_t signedInUserID()
{
    auto record = RZUserInfoModel::takeUserToken();
    return record ? record->ID : 0;
}

// Places the dot in proportion to the button's bounds, so the button needs its final size before
// the call. On a button of 80 by 44 the dot's corner lands at 56, 8.8. The button holds the dot as
// a subview, and the returned pointer lets the caller show or hide it.
std::shared_ptr<UIView> unreadDot(const std::shared_ptr<UIButton>& button)
{
    const CGSize size = button->bounds().size;
    auto dot = UIView::create(CGRectMake(0.7 * size.width, 0.2 * size.height, 5, 5));
    dot->setBackgroundColor(UIColor::colorWithRed(1, 0, 0, 1));
    dot->layer()->setCornerRadius(3);
    dot->setClipsToBounds(true);
    button->addSubview(dot);
    return dot;
}

} // namespace

std::shared_ptr<RZMessageController> RZMessageController::create() { return makeObject<RZMessageController>(); }

void RZMessageController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::colorWithRed(240 / 255.0, 239 / 255.0, 245 / 255.0, 1));
    setAutomaticallyAdjustsScrollViewInsets(false);
    stupSubViews();
}

void RZMessageController::stupSubViews()
{
    auto me = self<RZMessageController>();
    auto nav = navigationController();
    // Without a navigation controller there is no bar to measure, so the usual 44 points are used.
    const double barHeight = nav ? nav->navigationBar()->frame().size.height : 44;

    headerView = RZMessageHeader::initWithFrame(CGRectMake(0, 0, view()->bounds().size.width / 2, barHeight));
    headerView->setDelegate(me);
    // hotWorkViewSubViewSelectedAtIndex recognises its sender by this tag and by the one given to
    // the content view below, so the two must differ.
    headerView->setTag(kHeaderTag);
    headerView->setMenus(Json::array({ { { "Title", "消息" } }, { { "Title", "通知" } } }));
    navigationItem()->setTitleView(headerView);

    // front and back need a non-empty button list, so the menus are set before this point.
    pointView1 = unreadDot(headerView->btns().front());
    pointView2 = unreadDot(headerView->btns().back());

    contentView = RZMessageContentView::initWithFrame(view()->bounds());
    contentView->delegate = me;
    contentView->Messdelegate = me;
    contentView->selfDelegate = me;
    contentView->setTag(RZMessageContentView::kTag);
    view()->addSubview(contentView);

    m_backButton = UIButton::buttonWithType(UIButtonTypeCustom);
    m_backButton->setFrame(CGRectMake(0, 0, 13, 21));
    m_backButton->setImage(UIImage::imageNamed("back_btn"), UIControlStateNormal);
    m_backButton->setAccessibilityLabel(std::string("返回"));
    m_backButton->addTarget(me, &RZMessageController::back, UIControlEventTouchUpInside);
    navigationItem()->setLeftBarButtonItem(UIBarButtonItem::initWithCustomView(m_backButton));
}

void RZMessageController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    if (auto nav = navigationController())
        nav->setNavigationBarHidden(false, false);
    // The store is queried only when the in-memory flag is false, because || stops at the first
    // true value.
    const bool unread = RZUserInfoModel::shareUserinfoModel()->haveNewMessage.get() || RZSqliteTool::haveNotReadMeeeage();
    auto defaults = NSUserDefaults::standardUserDefaults();
    const bool newNotices = defaults->integerForKey("haveNewsystemMessage") != 0;
    pointView1->setHidden(!unread);
    // The second dot also answers to the notice counter: with nothing unread and a counter of 1,
    // the first dot is hidden and this one shows.
    pointView2->setHidden(!(unread || newNotices));
    UMAnalytics::beginLogPageView("消息");
}

void RZMessageController::viewDidAppear(bool animated)
{
    UIViewController::viewDidAppear(animated);
    // Despite its name, the flag is false until the first appearance has done its work and true
    // from then on.
    if (first)
        return;
    contentView->loadComments();
    if (!RZChangeVCsTool::isOpenNotification())
        presentViewController(RZNavigationController::initWithRootViewController(RZNoMessageController::create()), true);
    // Coming back from a pushed screen neither refreshes nor presents again.
    first = true;
}

void RZMessageController::viewWillDisappear(bool animated)
{
    UIViewController::viewWillDisappear(animated);
    UMAnalytics::endLogPageView("消息");
}

void RZMessageController::back()
{
    // Every listed message not yet read is stored read, all in one transaction.
    std::vector<std::pair<std::string, std::string>> read;
    // One moment serves the whole batch, so the relative times written into the stored messages
    // all count from the same instant.
    const NSDate now = NSDate::date();
    for (const auto& m : contentView->messages()) {
        // A message without a selfId has no row key to store under, so it is passed over and its
        // mark stays unchanged.
        if (!m || m->readed || !m->selfId)
            continue;
        // Must come before storedText, which writes the message's current fields; the other way
        // round the stored text would still say unread.
        m->readed = true;
        read.emplace_back(*m->selfId, m->storedText(now));
    }
    // A result of 0 is taken as failure, which is why an empty batch never reaches the store. A
    // failure is only logged: the marks in memory stay and the screen still closes.
    if (!read.empty() && RZSqliteTool::saveReadMessages(read) == 0)
        Log::warning("read marks not stored: " + RZSqliteTool::lastError());
    // A fresh copy of the sign-in record, so nothing older is written back over it.
    auto record = RZUserInfoModel::takeUserToken();
    // Without a signed-in record nothing is archived, so leaving this screen never writes a record
    // for a signed-out user.
    if (record && record->isSignedIn()) {
        record->haveNewMessage = false;
        RZUserInfoModel::archiveUserModel(record);
    }
    if (auto nav = navigationController())
        nav->popViewControllerAnimated(true);
}

// Keeps header and content on the same page in both directions. A header tap moves the content; a
// content scroll moves the header's tab and its marker. Senders with another tag, or none at all,
// are ignored.
void RZMessageController::hotWorkViewSubViewSelectedAtIndex(const std::shared_ptr<UIView>& sender, long index, double andOffset)
{
    if (!sender)
        return;
    if (sender->tag() == kHeaderTag) {
        contentView->setIndex(index);
    } else if (sender->tag() == RZMessageContentView::kTag) {
        headerView->setIndex(index);
        // The header takes the offset as a share of the screen width: 160 points on a screen 320
        // wide become 0.5.
        headerView->setOffset(andOffset / screenW());
    }
}

void RZMessageController::push(const std::shared_ptr<UIViewController>& screen)
{
    // UIKit reads this property when the screen is pushed, so it has to be set first.
    screen->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController())
        nav->pushViewController(screen, true);
}

// Chooses the target screen by comment type: 1 opens the likers, 2 and 3 the comments, and other
// types open nothing. A message without a comment has no type and is ignored, while one without a
// work still opens its screen, with work ID 0.
void RZMessageController::selectedWith(const std::shared_ptr<RZNewMessage>& message)
{
    if (!message || !message->Comment)
        return;
    const int64_t workID = message->Work ? message->Work->Id : 0;
    switch (message->Comment->Type) {
    case 1: {
        auto likers = RZGoodViewController::create();
        likers->setWorkID(workID);
        likers->setUserID(signedInUserID());
        push(likers);
        return;
    }
    case 2:
    case 3: {
        auto comments = RZCommentController::create();
        comments->setWorkId(workID);
        comments->setUserId(signedInUserID());
        // The comments screen expects a work-list entry, so a small one is made from what the
        // message carries: the ID, and the thumbnail and title when there is a work.
        auto entry = std::make_shared<RZWorkList>();
        entry->ID = workID;
        if (message->Work) {
            entry->Thumbnail = message->Work->Thumbnail;
            entry->Title = message->Work->Title;
        }
        comments->setList(entry);
        push(comments);
        return;
    }
    default:
        return;
    }
}

// Deletes from the store first and from the list second, so a failed deletion leaves both
// unchanged. With three messages, rows 0 to 2 are accepted and row 3 is ignored.
void RZMessageController::deleteMessageAt(long row)
{
    auto& list = contentView->messages();
    if (row < 0 || size_t(row) >= list.size())
        return;
    // This refers to the element inside the list, so it must not be used after the erase below.
    const auto& message = list[size_t(row)];
    // An empty entry or one without a selfId has no stored row to delete and is just taken off the
    // list.
    if (message && message->selfId && !RZSqliteTool::deleteMessageWith(*message->selfId)) {
        // The stored row stays, so the list keeps it too.
        Log::warning("message not deleted: " + RZSqliteTool::lastError());
        return;
    }
    // The list belongs to the content view and changes in place; no redraw is requested here.
    list.erase(list.begin() + row);
}
