/*
 * Runs a profile page in two modes: type 0 is the signed-in user's own page with published works
 * and drafts, another type shows someone else's works. The own page saves the works it receives in
 * the local store; another user's stay in memory. Setting m_workLists or m_trashLists to null
 * drops a list, and the next workLists() or trashLists() call reads it again. isTrash picks the
 * list the grid shows. The type must be set before the view loads, because the buttons, insets and
 * refresh targets are chosen from it once.
 */
#include <Profile/Controller/RZProfileController.h>

#include <Message/Controller/RZMessageController.h>

#include <Foundation/Log.h>
#include <Foundation/NSUserDefaults.h>
#include <Main/Category/UIColorCategory.h>
#include <Main/Controller/RZNavigationController.h>
#include <Main/Controller/RZTabBarController.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Model/RZTotal.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <Main/View/RZLoadingView.h>
#include <Preview/RZProfilePreviewController.h>
#include <Profile/Controller/RZLeftSettingController.h>
#include <Profile/Controller/RZSettingUserInfoController.h>
#include <Profile/Model/RZOwnWorkActions.h>
#include <QuartzCore/CALayer.h>
#include <Refresh/RefreshControl.h>
#include <Relationship/Controller/RZFansController.h>
#include <Relationship/Controller/RZFollowingWorksController.h>
#include <Relationship/Controller/RZHomePageController.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <Share/Controller/RZShareMessageEditController.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UICollectionViewFlowLayout.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationBar.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITabBar.h>
#include <UIKit/UITabBarController.h>

#include <algorithm>
#include <set>

namespace {

constexpr CGFloat kBarSwitchOffset = 64;

CGFloat W() { return UIScreen::mainScreen()->bounds().size.width; }
// Sizes are written for a screen of 320 × 568 and scaled, k() by the width and v() by the height.
// On 375 × 667 both come to about 1.17, so a row of k() * 100 is about 117 points high.
CGFloat k() { return W() / 320; }
CGFloat v() { return UIScreen::mainScreen()->bounds().size.height / 568; }

std::shared_ptr<UIColor> hex(const char* text) { return UIColorCategory::colorWithHexString(std::string_view(text)); }

using WorkListArray = RZProfileController::WorkListArray;

std::shared_ptr<WorkListArray> listOf(std::vector<std::shared_ptr<RZWorkList>> items) { return std::make_shared<WorkListArray>(std::move(items)); }

// The "Works" list of a list answer, or nothing when "data" holds no such list (no answer at all:
// the caller keeps what it has).
const Json* worksOf(const Json& answer)
{
    const Json* data = JSON::dictionary(answer, "data");
    return data ? JSON::array(*data, "Works") : nullptr;
}

int64_t countOf(const Json& answer, const char* key)
{
    // An answer without "data" or without the key gives 0, so the caller cannot tell a missing
    // count from a real zero.
    const Json* data = JSON::dictionary(answer, "data");
    return data ? JSON::integerOr(*data, key, 0) : 0;
}

// A see-through bar: an empty picture as its background and shadow. One picture serves every
// appearance and scroll: a new one each time would have the bar draw its background again.
std::shared_ptr<UIImage> emptyPicture()
{
    static const std::shared_ptr<UIImage> picture = [] {
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(1, 1), false, 1);
        auto made = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        return made;
    }();
    return picture;
}

// Builds a fresh user object with no tie to the record: a later change of the record shows on the
// page after another call, not by itself.
std::shared_ptr<RZUser> userFromRecord(const RZUserInfoModel& record)
{
    auto u = std::make_shared<RZUser>();
    u->ID = record.ID;
    u->HeadPhoto = record.headimgurl;
    u->Nickname = record.nickname;
    u->sex = record.sex;
    u->Introduction = record.Introduction;
    return u;
}

} // namespace

std::shared_ptr<RZProfileController> RZProfileController::create() { return makeObject<RZProfileController>(); }

// The type is set before anything asks for the view, since viewDidLoad() and the methods it calls
// branch on it. A null user becomes an empty one, because the answer in loadOtherUserInfo() writes
// its fields into the page's user.
std::shared_ptr<RZProfileController> RZProfileController::otherUserPage(const std::shared_ptr<RZUser>& user, std::function<void()> backBlock)
{
    auto page = create();
    page->setType(1);
    page->setUser(user ? user : std::make_shared<RZUser>());
    page->setBackBlock(std::move(backBlock));
    page->hidesBottomBarWhenPushed = true;
    return page;
}

std::shared_ptr<RZProfileController> RZProfileController::otherUserPage(int64_t userID, const std::optional<std::string>& nickname)
{
    // Fills Id and leaves ID alone. loadOtherUserInfo() and otherListPrame() each fall back from
    // one to the other when their first choice is 0, so either one is enough to load the page.
    auto u = std::make_shared<RZUser>();
    u->Id = userID;
    u->Nickname = nickname;
    return otherUserPage(u);
}

// --- Lists -----------------------------------------------------------------------------------------

std::shared_ptr<WorkListArray> RZProfileController::cachedWorks() const { return listOf(type == 0 ? RZSqliteTool::cacheWorkLists() : WorkListArray {}); }

// Reads the list on first use and then hands out the same shared object until it is dropped or
// replaced, so a change made through the returned pointer changes what the grid shows. Null means
// "not read yet"; an empty list is a result and is not read again.
std::shared_ptr<WorkListArray> RZProfileController::workLists()
{
    if (!m_workLists)
        m_workLists = cachedWorks();
    return m_workLists;
}

// The same scheme for the drafts, except that the first read goes to the store whatever the type
// is.
std::shared_ptr<WorkListArray> RZProfileController::trashLists()
{
    if (!m_trashLists)
        m_trashLists = listOf(RZSqliteTool::cacheTrashLists());
    return m_trashLists;
}

// The layout of the published works: one column of full-width rows without gaps. It is kept after
// first use, so switching back to this tab sets the same object again.
std::shared_ptr<UICollectionViewFlowLayout> RZProfileController::flow1()
{
    if (!m_flow1) {
        m_flow1 = UICollectionViewFlowLayout::create();
        m_flow1->setItemSize(CGSizeMake(W(), k() * 100));
        m_flow1->setSectionInset(UIEdgeInsetsMake(0, 0, 0, 0));
        m_flow1->setHeaderReferenceSize(CGSizeMake(view()->bounds().size.width, k() * 225));
        m_flow1->setMinimumInteritemSpacing(0);
        m_flow1->setMinimumLineSpacing(0);
    }
    return m_flow1;
}

// The layout of the drafts: two square cells and one gap fill the width exactly, as 159 + 2 + 159
// = 320 before scaling. A wider cell or gap would leave room for a single column. The header has
// the same height as in flow1(), so it stays put when the tab changes.
std::shared_ptr<UICollectionViewFlowLayout> RZProfileController::flow2()
{
    if (!m_flow2) {
        m_flow2 = UICollectionViewFlowLayout::create();
        m_flow2->setItemSize(CGSizeMake(k() * 159, k() * 159));
        m_flow2->setSectionInset(UIEdgeInsetsMake(0, 0, k() * 2, 0));
        m_flow2->setHeaderReferenceSize(CGSizeMake(view()->bounds().size.width, k() * 225));
        m_flow2->setMinimumInteritemSpacing(k() * 2);
        m_flow2->setMinimumLineSpacing(k() * 2);
    }
    return m_flow2;
}

namespace {
std::shared_ptr<UIImageView> fixedImage(UIView& parent, CGRect frame, const char* name)
{
    auto image = UIImageView::create(frame);
    image->setImage(UIImage::imageNamed(name));
    parent.addSubview(image);
    return image;
}
} // namespace

// Like the next two getters, it makes its picture on the first call and puts it into the screen's
// view at once. Pages of other users get null from all three, so callers must check the result.
std::shared_ptr<UIImageView> RZProfileController::tipCreatView()
{
    if (type != 0)
        return nullptr;
    if (!m_tipCreatView)
        m_tipCreatView = fixedImage(*view(), CGRectMake(0, v() * 465, W(), k() * 18), "tip_creatWork");
    return m_tipCreatView;
}

std::shared_ptr<UIImageView> RZProfileController::tipCreatViewArrow()
{
    if (type != 0)
        return nullptr;
    if (!m_tipCreatViewArrow)
        m_tipCreatViewArrow = fixedImage(*view(), CGRectMake(0, v() * 483, W(), k() * 37), "tip_creatWork_arrow");
    return m_tipCreatViewArrow;
}

std::shared_ptr<UIImageView> RZProfileController::noWorkImageView()
{
    if (type != 0)
        return nullptr;
    if (!m_noWorkImageView)
        m_noWorkImageView = fixedImage(*view(), CGRectMake(0, v() * 267, W(), k() * 130), "no_works");
    return m_noWorkImageView;
}

// Asked for by loadOtherNewWorkList() once an answer is there. Until then no label exists, and
// viewWillAppear() looks at the member instead of this getter so that it does not put the text on
// screen early.
std::shared_ptr<UILabel> RZProfileController::noWorkLabel()
{
    if (!m_noWorkLabel) {
        m_noWorkLabel = UILabel::create(CGRectMake(0, v() * 366, W(), 15));
        m_noWorkLabel->setText(std::string("TA的Folio作品还在脑海中翱翔，小伙伴们再等等哟！"));
        m_noWorkLabel->setFont(UIFont::systemFontOfSize(14));
        m_noWorkLabel->setTextAlignment(NSTextAlignmentCenter);
        m_noWorkLabel->setTextColor(hex("#ababab"));
        view()->addSubview(m_noWorkLabel);
    }
    return m_noWorkLabel;
}

// Listing the getters creates the pictures that do not exist yet, also when the call is about to
// hide them. On another user's page the three are null and the loop does nothing.
void RZProfileController::hideEmptyState(bool hidden)
{
    for (const auto& image : { tipCreatView(), tipCreatViewArrow(), noWorkImageView() })
        if (image)
            image->setHidden(hidden);
}

// --- Controller -------------------------------------------------------------------------------------

void RZProfileController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::whiteColor());
    // The grid gets its delegate in here, before nameLabel exists. A scroll callback may come in
    // between, which is why applyBarLook() checks the label before writing to it.
    stupSubViews();
    stupLeftBtn();
    nameLabel = UILabel::create(CGRectMake(0, 0, 120, 20));
    nameLabel->setTextAlignment(NSTextAlignmentCenter);
    nameLabel->setTextColor(hex("#191a1b"));
    nameLabel->setFont(UIFont::fontWithName("FZLanTingHei-L-GBK", 16));
    navigationItem()->setTitleView(nameLabel);
    // The page sets its grid's insets itself.
    setAutomaticallyAdjustsScrollViewInsets(false);
    // The own page takes its user from the sign-in record in viewWillAppear(); another user's
    // details have to be requested, once for the life of the view.
    if (type == 1)
        loadOtherUserInfo();
}

void RZProfileController::stupSubViews()
{
    m_collectionView = UICollectionView::create(view()->bounds(), flow1());
    auto tabs = tabBarController();
    // Leaves room under the last row for the tab bar, taking 49 points when there is no tab bar
    // controller to measure. Another user's page is pushed with the bottom bar hidden, so its
    // inset is put back to 0 below.
    const CGFloat tabBarHeight = tabs ? tabs->tabBar()->frame().size.height : 49;
    m_collectionView->setContentInset(UIEdgeInsetsMake(0, 0, tabBarHeight, 0));
    if (type != 0)
        m_collectionView->setContentInset(UIEdgeInsetsMake(0, 0, 0, 0));
    auto me = self<RZProfileController>();
    m_collectionView->setDelegate(std::static_pointer_cast<UICollectionViewDelegate>(me));
    m_collectionView->setDataSource(std::static_pointer_cast<UICollectionViewDataSource>(me));
    m_collectionView->setBackgroundColor(hex("#f8f7fa"));
    m_collectionView->setAlwaysBounceVertical(true);
    m_collectionView->registerClassForCellWithReuseIdentifier<RZProfileCell>(RZProfileCell::reuseIdentifier);
    m_collectionView->registerClassForSupplementaryViewOfKind<RZProfileHeader>(UICollectionElementKindSectionHeader, RZProfileHeader::reuseIdentifier);
    view()->addSubview(m_collectionView);

    std::weak_ptr<RZProfileController> weak = me;
    m_refreshHeader = RefreshHeader::addToScrollView(m_collectionView, nullptr);
    // The see-through bar lies over the top of a pulled header: its spinner goes 20 points down.
    m_refreshHeader->setSpinnerOffset(20);
    m_refreshFooter = RefreshFooter::addToScrollView(m_collectionView, nullptr);
    // The own page has two lists behind one grid, so its pulls go to loadNewList() and loadList(),
    // which choose by isTrash when the pull happens. The grid passed as sender tells the loader
    // that the header's spinner is already showing and no loading view is needed.
    if (type == 0) {
        // A pulled refresh has the grid as its sender.
        m_refreshHeader->refreshingBlock = [weak] {
            if (auto page = weak.lock())
                page->loadNewList(page->m_collectionView);
        };
        m_refreshFooter->setRefreshingTarget(me, &RZProfileController::loadList);
    } else {
        m_refreshHeader->setRefreshingTarget(me, &RZProfileController::loadOtherNewWorkList);
        m_refreshFooter->setRefreshingTarget(me, &RZProfileController::loadMoreOtherWorkList);
    }
}

// Another user's page gets a back button and returns early, so settingButton, messageButton and
// pointView stay null there. updatePointView() depends on that to do nothing on such a page.
void RZProfileController::stupLeftBtn()
{
    auto me = self<RZProfileController>();
    if (type != 0) {
        backButton = UIButton::buttonWithType(UIButtonTypeCustom);
        backButton->setFrame(CGRectMake(0, 0, 13, 21));
        backButton->setImage(UIImage::imageNamed("back_btn"), UIControlStateNormal);
        backButton->setAccessibilityLabel(std::string("返回"));
        backButton->addTarget(me, &RZProfileController::back, UIControlEventTouchUpInside);
        navigationItem()->setLeftBarButtonItem(UIBarButtonItem::initWithCustomView(backButton));
        return;
    }
    settingButton = UIButton::buttonWithType(UIButtonTypeCustom);
    settingButton->setFrame(CGRectMake(0, 0, 20, 20));
    settingButton->setBackgroundImage(UIImage::imageNamed("main_settings_btn"), UIControlStateNormal);
    settingButton->setAccessibilityLabel(std::string("设置"));
    settingButton->addTarget(me, &RZProfileController::setting, UIControlEventTouchUpInside);
    navigationItem()->setLeftBarButtonItem(UIBarButtonItem::initWithCustomView(settingButton));

    messageButton = UIButton::buttonWithType(UIButtonTypeCustom);
    messageButton->setFrame(CGRectMake(0, 0, 22, 19));
    messageButton->setBackgroundImage(UIImage::imageNamed("message_btn_nor"), UIControlStateNormal);
    messageButton->setAccessibilityLabel(std::string("消息"));
    messageButton->addTarget(me, &RZProfileController::watchMessage, UIControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(UIBarButtonItem::initWithCustomView(messageButton));

    // A side of 6 with a corner radius of 3 makes a round dot. The frame is in the button's
    // coordinates: a width of 22 and an origin of 0 give (19, -3), half over the top right corner.
    pointView = UIView::create(CGRectMake(messageButton->frame().size.width - 3, messageButton->frame().origin.y - 3, 6, 6));
    pointView->setBackgroundColor(UIColor::redColor());
    pointView->layer()->setCornerRadius(3);
    pointView->setClipsToBounds(true);
    messageButton->addSubview(pointView);

    std::weak_ptr<RZProfileController> weak = me;
    // The value may change while another screen is in front, so the dot is brought up to date from
    // here as well as at each appearance. The block holds the page weakly because the message flag
    // belongs to a shared object that may outlive it.
    RZUserInfoModel::shareUserinfoModel()->haveNewMessage.addObserver(self<NSObject>(), [weak](const bool&, const bool&) {
        if (auto page = weak.lock())
            page->updatePointView(false);
    });
}

// The dot shows for a new-message flag or for unread messages in the store. At an appearance the
// flag saved by loadSystemNotification() counts too: "1" parses to 1 and shows the dot, while "0"
// or text that is no number parses to 0 and leaves it hidden.
void RZProfileController::updatePointView(bool atAppearance)
{
    if (!pointView)
        return;
    bool show = RZUserInfoModel::shareUserinfoModel()->haveNewMessage.get() || RZSqliteTool::haveNotReadMeeeage();
    if (atAppearance && !show) {
        const auto flag = NSUserDefaults::standardUserDefaults()->stringForKey("haveNewsystemMessage");
        show = flag && std::atoll(flag->c_str()) != 0;
    }
    pointView->setHidden(!show);
}

void RZProfileController::back()
{
    // The opener's block runs while the page is still on the stack; the pop comes after it.
    if (backBlock)
        backBlock();
    if (auto nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void RZProfileController::setting() { openSettings(); }
void RZProfileController::watchMessage() { openMessages(); }

void RZProfileController::openSettings()
{
    auto screen = RZLeftSettingController::create();
    screen->hidesBottomBarWhenPushed = true;
    if (auto nav = navigationController())
        nav->pushViewController(screen, true);
}

void RZProfileController::openMessages()
{
    auto screen = RZMessageController::create();
    screen->hidesBottomBarWhenPushed = true;
    if (auto nav = navigationController())
        nav->pushViewController(screen, true);
}

// The index is a position in workLists(), not a work's ID. The viewer gets the works and the index
// from the same list, so the two must not be taken before and after a reload.
void RZProfileController::openViewer(long index)
{
    auto screen = RZProfilePreviewController::create();
    screen->setDelegate(std::static_pointer_cast<ProfilePreviewControllerDelegate>(self<RZProfileController>()));
    screen->setWorks(*workLists());
    screen->setIndex(index);
    screen->hidesBottomBarWhenPushed = true;
    if (auto nav = navigationController())
        nav->pushViewController(screen, true);
}

void RZProfileController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    updatePointView(true);
    auto nav = navigationController();
    if (nav)
        nav->setNavigationBarHidden(false, false);
    if (type == 0) {
        // Screens opened from here can change the store, so both lists are dropped and the reload
        // reads them anew. Another user's list has no copy in the store: dropping it would empty
        // the grid on each return.
        m_workLists = nullptr;
        m_trashLists = nullptr;
        m_collectionView->reloadData();
    }
    applyBarLook();
    if (auto tabs = std::dynamic_pointer_cast<RZTabBarController>(tabBarController()))
        tabs->setTranslucent(false);
    if (type == 0) {
        // The totals arrive later and reload the grid themselves. Until then the header shows the
        // record's values set below, and without a record an empty user and two zero counts.
        loadFollowingAndFollowerCount();
        auto record = RZUserInfoModel::takeUserToken();
        user = userFromRecord(record ? *record : RZUserInfoModel {});
        recycleWorks = record ? record->RecycleWorks : 0;
        workCount = record ? record->AllWorks : 0;
        // A record without an ID or a sex is taken as incomplete, and the summary is requested to
        // fill it in.
        if (user->ID == 0 || user->sex == 0)
            loadUserInfo();
        // Just the tab on show is loaded, and just when the store had nothing for it. With works
        // in the store the page opens without a list request, and the user pulls to refresh.
        if (isTrash && trashLists()->empty())
            loadNewTrashlist(nullptr);
        else if (!isTrash && workLists()->empty())
            loadNewWorklist(nullptr);
    } else if (workLists()->empty() && m_refreshHeader && !m_refreshHeader->isRefreshing()) {
        // Starts the header as a pull would, which leads to loadOtherNewWorkList(). It is skipped
        // when works are listed, so coming back from an opened work keeps the list and its place,
        // and when a refresh is already running, so no second request goes out.
        m_refreshHeader->beginRefreshing();
    }
    // Uses the members, not the getters, so that an appearance does not create empty-state views.
    // They are hidden when works are listed or the drafts tab is up.
    const bool hide = !workLists()->empty() || isTrash;
    if (m_noWorkImageView)
        m_noWorkImageView->setHidden(hide);
    if (m_noWorkLabel)
        m_noWorkLabel->setHidden(hide);
    UMAnalytics::beginLogPageView(type == 0 ? "我的Folio" : "其他人的Folio");
}

void RZProfileController::viewWillDisappear(bool animated)
{
    UIViewController::viewWillDisappear(animated);
    if (auto nav = navigationController()) {
        // The navigation bar is shared by the screens of the stack. Without putting back its
        // default background and shadow, the next screen would inherit the see-through look set by
        // applyBarLook().
        auto bar = nav->navigationBar();
        bar->setTranslucent(true);
        bar->setBackgroundImage(nullptr, UIBarMetricsDefault);
        bar->setShadowImage(nullptr);
    }
    UMAnalytics::endLogPageView(type == 0 ? "我的Folio" : "其他人的Folio");
}

// Chooses the bar's look from the scroll position alone, so it can be called at any moment. At an
// offset of 64 or less the bar is see-through and without a name, since the header is in view;
// from just above 64 it has its normal background and the user's name.
void RZProfileController::applyBarLook()
{
    auto nav = navigationController();
    if (!nav || !m_collectionView)
        return;
    auto bar = nav->navigationBar();
    bar->setTranslucent(true);
    if (m_collectionView->contentOffset().y > kBarSwitchOffset) {
        bar->setBackgroundImage(nullptr, UIBarMetricsDefault);
        bar->setShadowImage(nullptr);
        if (nameLabel)
            nameLabel->setText(user ? user->Nickname : std::nullopt);
    } else {
        auto empty = emptyPicture();
        bar->setBackgroundImage(empty, UIBarMetricsDefault);
        bar->setShadowImage(empty);
        if (nameLabel)
            nameLabel->setText(std::nullopt);
    }
}

void RZProfileController::scrollViewDidScroll(UIScrollView&) { applyBarLook(); }

// --- Grid -------------------------------------------------------------------------------------------

long RZProfileController::numberOfItemsInSection(UICollectionView&, long)
{
    // Must count the same list that cellForItemAtIndexPath() reads. A change of isTrash or of a
    // list therefore needs a reload before the grid asks for cells again.
    return long(isTrash ? trashLists()->size() : workLists()->size());
}

std::shared_ptr<UICollectionViewCell> RZProfileController::cellForItemAtIndexPath(UICollectionView& grid, const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<RZProfileCell>(grid.dequeueReusableCellWithReuseIdentifier(RZProfileCell::reuseIdentifier, indexPath));
    if (!cell)
        return cell;
    auto list = isTrash ? trashLists() : workLists();
    const long item = indexPath.item();
    // The grid may still ask for an item of a list that has just become shorter; it then gets the
    // recycled cell without new contents instead of a read past the end.
    if (item < 0 || size_t(item) >= list->size())
        return cell;
    // Cells are recycled between the tabs, so the mode is set on each one; a cell last used for a
    // draft would otherwise keep that look.
    cell->setIsTrash(isTrash);
    auto entry = (*list)[size_t(item)];
    if (!isTrash) {
        // The day is shown on the first work of a run with the same day. Works of days 5, 5 and 4
        // give shown, hidden, shown. A missing entry on either side counts as a new day, which
        // also keeps day() from being called on null.
        bool showDay = item == 0;
        if (!showDay) {
            auto before = (*list)[size_t(item - 1)];
            showDay = !entry || !before || entry->day() != before->day();
        }
        cell->setIsDay(showDay);
    }
    cell->setIsOther(type != 0);
    cell->setList(entry);
    cell->setDelegate(self<RZProfileController>());
    return cell;
}

std::shared_ptr<UICollectionReusableView> RZProfileController::viewForSupplementaryElementOfKind(UICollectionView& grid, const std::string& kind, const NSIndexPath& indexPath)
{
    if (kind != UICollectionElementKindSectionHeader)
        return nullptr;
    auto h = std::dynamic_pointer_cast<RZProfileHeader>(grid.dequeueReusableSupplementaryViewOfKind(kind, RZProfileHeader::reuseIdentifier, indexPath));
    if (!h)
        return h;
    // Remembered for shareBackBlock(), which reaches the page's tab switch through this header and
    // its delegate.
    header = h;
    h->setDelegate(self<RZProfileController>());
    h->setUser(user);
    h->setType(type);
    // A header gets its numbers when the grid asks for it, not when they change. That is why the
    // loaders end with reloadData() after they set a count.
    h->setWorkCount(workCount);
    if (type == 0)
        h->setTrashCount(recycleWorks);
    else
        h->setRelationshipType(relationshipType);
    h->setFollowerCount(followerCount);
    h->setFollowingCount(followingCount);
    return h;
}

void RZProfileController::didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath)
{
    const long item = indexPath.item();
    // No range check here: editwithIndex() makes its own against the drafts.
    if (type == 0 && isTrash) {
        editwithIndex(item);
        return;
    }
    auto list = workLists();
    if (item < 0 || size_t(item) >= list->size())
        return;
    if (type == 0) {
        openViewer(item);
        return;
    }
    // Another user's works open in the player with the whole list, so the tapped position is
    // passed along with it.
    auto player = RZFollowingWorksController::init();
    player->setIndex(item);
    player->setCouldBack(true);
    player->setWorks(*list);
    player->hidesBottomBarWhenPushed = true;
    if (auto nav = navigationController())
        nav->pushViewController(player, true);
}

// --- Header -----------------------------------------------------------------------------------------

void RZProfileController::profileHeaderSelectedWithIndex(const std::shared_ptr<RZProfileHeader>& h, int64_t index)
{
    if (!m_collectionView)
        return;
    // Read before the layout or the contents change, because either can move the grid. Setting it
    // again after the reload keeps the header where the user tapped it.
    const CGPoint offset = m_collectionView->contentOffset();
    auto nav = navigationController();
    switch (index) {
    case 1: {
        auto screen = RZSettingUserInfoController::create();
        screen->hidesBottomBarWhenPushed = true;
        if (nav)
            nav->pushViewController(screen, true);
        break;
    }
    case 2:
        m_collectionView->setBackgroundColor(hex("#f8f7fa"));
        m_collectionView->setCollectionViewLayout(flow1(), false);
        // Asks the server just when the store has no works; otherwise the switch shows the stored
        // ones at once. The request's answer reloads the grid itself.
        if (workLists()->empty())
            loadNewWorklist(nullptr);
        // A tap on the tab already in front leaves the list and the grid alone. Coming from the
        // drafts, the works are read again, since a draft may have been moved among them.
        if (isTrash) {
            isTrash = false;
            m_workLists = nullptr;
            m_collectionView->reloadData();
            m_collectionView->setContentOffset(offset);
        }
        break;
    case 3:
        m_collectionView->setBackgroundColor(UIColor::whiteColor());
        m_collectionView->setCollectionViewLayout(flow2(), false);
        if (trashLists()->empty())
            loadNewTrashlist(nullptr);
        // The flag changes before the reload, because the grid's item count and cells follow it.
        // The drafts are dropped so that the reload shows what the store holds now.
        isTrash = true;
        m_trashLists = nullptr;
        // The empty-state pictures lie over the grid and would cover the drafts. With no drafts
        // they are left as they were.
        if (!trashLists()->empty())
            hideEmptyState(true);
        m_collectionView->reloadData();
        m_collectionView->setContentOffset(offset);
        break;
    case 4:
    case 5: {
        // Both relation lists share a base class, so the code after the choice sets them up alike:
        // 4 opens the fans and 5 the followed users, for the user this page shows.
        std::shared_ptr<RZRelationListController> screen;
        if (index == 4)
            screen = RZFansController::create();
        else
            screen = RZAttentionController::create();
        screen->hidesBottomBarWhenPushed = true;
        screen->setUser(user);
        screen->setType(type);
        if (nav)
            nav->pushViewController(screen, true);
        break;
    }
    case 111: {
        // Code 111 comes from shareBackBlock(), not from a tap: it returns the page to the
        // published works after a share or an edit. The header is told first, so that its own
        // state can follow the switch.
        if (h)
            h->setReSuiss(true);
        std::weak_ptr<RZProfileController> weak = self<RZProfileController>();
        // The list is switched in the completion, once the one-column layout is in place, so draft
        // squares are not filled with works. The page may be gone by then, hence the weak hold.
        m_collectionView->setCollectionViewLayout(flow1(), false, [weak, offset](bool) {
            auto page = weak.lock();
            if (!page)
                return;
            if (page->workLists()->empty())
                page->loadNewWorklist(nullptr);
            if (page->isTrash) {
                page->isTrash = false;
                page->m_workLists = nullptr;
                page->m_collectionView->reloadData();
                page->m_collectionView->setContentOffset(offset);
            }
        });
        break;
    }
    default:
        break;
    }
}

// Kept here because the header is set up from relationshipType at each reload; without this a
// reload would bring back the relation from before the tap.
void RZProfileController::profileHeaderChangeRelationshipType(const std::shared_ptr<RZProfileHeader>&, int64_t code) { relationshipType = code; }

// --- Loaders of user data and counters ----------------------------------------------------------

void RZProfileController::loadUserInfo()
{
    std::weak_ptr<RZProfileController> weak = self<RZProfileController>();
    RZNetWorkTool::loadUserInfoWithFollowID(0,
        [weak](const Json& answer) {
            // The summary goes into the sign-in record before the page is looked up, so the record
            // is updated even when the page has been closed meanwhile. An answer that cannot be
            // stored changes nothing on the page.
            if (!RZUserInfoModel::archiveSummary(answer))
                return;
            auto page = weak.lock();
            if (!page)
                return;
            if (auto record = RZUserInfoModel::takeUserToken())
                page->user = userFromRecord(*record);
            page->m_collectionView->reloadData();
        },
        [](const RZFailure& failure) { Log::info("own summary failed", Json { { "error", failure.description() } }); });
}

void RZProfileController::loadOtherUserInfo()
{
    if (!user)
        user = std::make_shared<RZUser>();
    // Takes Id and falls back to ID when it is 0, so a user made from a bare number and one that
    // carries just ID can both be looked up.
    const int64_t id = user->Id != 0 ? user->Id : user->ID;
    std::weak_ptr<RZProfileController> weak = self<RZProfileController>();
    RZNetWorkTool::loadUserInfoWithFollowID(id,
        [weak](const Json& answer) {
            auto page = weak.lock();
            if (!page)
                return;
            const Json* data = JSON::dictionary(answer, "data");
            if (!data)
                return;
            if (const Json* total = JSON::dictionary(*data, "Total")) {
                page->followerCount = JSON::integer(*total, "Follower");
                page->followingCount = JSON::integer(*total, "Following");
            }
            // An answer without "Type" keeps the relation already known instead of setting it to
            // 0.
            page->relationshipType = JSON::integerOr(*data, "Type", page->relationshipType);
            if (const Json* u = JSON::dictionary(*data, "User")) {
                // Writes into the existing user object instead of replacing it. The listed works
                // point to the same object, so they show the new name and picture as well.
                page->user->HeadPhoto = JSON::string(*u, "HeadPhoto");
                page->user->Nickname = JSON::string(*u, "Nickname");
                page->user->Introduction = JSON::string(*u, "Introduction");
                page->user->sex = JSON::integerOr(*u, "Sex", 0);
            }
            page->m_collectionView->reloadData();
        },
        [](const RZFailure& failure) { Log::info("user summary failed", Json { { "error", failure.description() } }); });
}

void RZProfileController::loadFollowingAndFollowerCount()
{
    // The totals belong to the signed-in user, so without a sign-in there is nothing to ask for
    // and the counts stay as they are.
    auto record = RZUserInfoModel::takeUserToken();
    if (!record || !record->isSignedIn())
        return;
    std::weak_ptr<RZProfileController> weak = self<RZProfileController>();
    RZNetWorkTool::rzGetWithURL(RZServiceConfig::socialBase() + "/API/follow/total", LXMutableDictionary::dictionary(),
        [weak](const Json& answer) {
            auto page = weak.lock();
            const Json* data = JSON::dictionary(answer, "data");
            if (!page || !data)
                return;
            page->followingCount = JSON::integer(*data, "Following");
            page->followerCount = JSON::integer(*data, "Follower");
            page->m_collectionView->reloadData();
        },
        [](const RZFailure& failure) { Log::info("follow totals failed", Json { { "error", failure.description() } }); });
}

void RZProfileController::loadSystemNotification()
{
    RZNetWorkTool::getSystemMessage(
        [](const Json& answer) {
            const Json* list = JSON::array(answer, "data");
            if (!list)
                return;
            bool stored = false;
            // The save stands on the left of the || on purpose: with "stored" first, the first
            // success would stop the remaining notices from being saved. The result is true when
            // at least one was stored.
            for (const auto& notice : *list)
                if (notice.is_object())
                    stored = RZSqliteTool::saveSystemNotification(notice) || stored;
            if (stored) {
                auto defaults = NSUserDefaults::standardUserDefaults();
                defaults->setString("1", "haveNewsystemMessage");
                (void)defaults->synchronize(); // a lost flag only delays the dot
            }
        },
        [](const RZFailure&) {});
}

// Fetches the counters of the given works in one request and puts them into the work objects. An
// empty list succeeds at once without a request. After a good answer success runs last, when the
// grid has been reloaded; it does not run if the page is gone.
void RZProfileController::loadTotlesWithArray(const WorkListArray& list, std::function<void()> success, std::function<void(const RZFailure&)> orError)
{
    if (list.empty()) {
        if (success)
            success();
        return;
    }
    // Builds the list of IDs with commas between them: works 7 and 9 give "7,9". A missing entry
    // still sends a 0, because the answer is matched by position and leaving one out would shift
    // the later counters to the wrong works.
    std::string ids;
    for (const auto& w : list)
        ids += (ids.empty() ? "" : ",") + std::to_string(w ? w->ID : 0);
    auto p = LXMutableDictionary::dictionary();
    p->setObject(Json(ids), "relateId");
    std::weak_ptr<RZProfileController> weak = self<RZProfileController>();
    // The captured list is a copy that shares its work objects. Counters written to them reach the
    // grid even if the page's list has been extended since, and the vector itself cannot change
    // while the loop runs.
    RZNetWorkTool::rzGetWithURL(RZServiceConfig::socialBase() + "/api/Total/List", p,
        [weak, list, success](const Json& answer) {
            auto page = weak.lock();
            if (!page)
                return;
            const Json* data = JSON::find(answer, "data");
            auto totals = data ? NSObjectDictAndModel::modelArrayWithDictArray<RZTotal>(*data) : std::nullopt;
            // Only the places both hold: a shorter answer leaves the others' counters alone.
            const size_t n = totals ? std::min(list.size(), totals->size()) : 0;
            for (size_t i = 0; i < n; ++i) {
                if (!list[i])
                    continue;
                list[i]->Total = (*totals)[i];
                // Another user's works are not written to the store, where they would turn up
                // among the own ones.
                if (page->type != 0)
                    continue;
                // The whole work is saved again with its new counters, into the drafts if the
                // store has it there and otherwise into the published works. Saving to a fixed
                // place would list a draft as published.
                const Json dict = NSObjectDictAndModel::toDictionary(*list[i]);
                const bool ok = RZSqliteTool::searchTrashWithID(list[i]->ID) ? RZSqliteTool::saveTrashList(dict) : RZSqliteTool::saveWorkList(dict);
                if (!ok)
                    Log::info("counters not cached", Json { { "work", list[i]->ID }, { "error", RZSqliteTool::lastError() } });
            }
            page->m_collectionView->reloadData();
            if (success)
                success();
        },
        [orError](const RZFailure& failure) {
            if (orError)
                orError(failure);
        });
}

void RZProfileController::deleteFollowWorkWithList(const RZWorkList& entry) { RZOwnWorkActions::removeFromHomeFeed(entry.ID); }

// --- List loaders -----------------------------------------------------------------------------------

void RZProfileController::loadNewList(const std::shared_ptr<UIScrollView>& sender)
{
    // The sender is handed through unchanged, as its being null decides whether a loading view
    // appears.
    if (isTrash)
        loadNewTrashlist(sender);
    else
        loadNewWorklist(sender);
}

void RZProfileController::loadList()
{
    if (isTrash)
        loadTrashlist();
    else
        loadWorklist();
}

namespace {
// The counts of a list answer into the page and the sign-in record.
void takeCounts(RZProfileController& page, const Json& answer)
{
    // Both counts come with either list, so loading one tab also updates the number of the other.
    page.workCount = countOf(answer, "Publishes");
    page.recycleWorks = countOf(answer, "Drafts");
    // Also kept in the record, since viewWillAppear() sets the counters from it; otherwise the
    // next appearance would bring back the older numbers.
    if (auto record = RZUserInfoModel::takeUserToken()) {
        record->AllWorks = page.workCount;
        record->RecycleWorks = page.recycleWorks;
        RZUserInfoModel::archiveUserModel(record);
    }
}
} // namespace

void RZProfileController::finishWorksRefresh()
{
    // Ends a published-works refresh however it began: the loading view of a call from code or the
    // header's spinner of a pull. Clearing the weak pointer lets the next call make a new loading
    // view, even if the hidden one is still alive for a while.
    if (auto view = loadView1.lock())
        view->hide();
    loadView1.reset();
    if (m_refreshHeader)
        m_refreshHeader->endRefreshing();
}

void RZProfileController::finishTrashRefresh()
{
    if (auto view = loadView2.lock())
        view->hide();
    loadView2.reset();
    if (m_refreshHeader)
        m_refreshHeader->endRefreshing();
}

// Replaces the published works with the first page from the server. A null sender means a call
// from code, which needs its own sign of progress. Without a sign-in no request goes out, because
// the list is that of the signed-in user.
void RZProfileController::loadNewWorklist(const std::shared_ptr<UIScrollView>& sender)
{
    auto record = RZUserInfoModel::takeUserToken();
    if (!record || !record->isSignedIn())
        return;
    auto p = LXMutableDictionary::dictionary();
    p->setObject(Json(0), "lastId");
    p->setObject(Json("Published"), "status");
    // A loading view left from an earlier call is shown just while there are no works to look at.
    // The one for the drafts is hidden, as both lie over the same grid.
    if (auto view = loadView1.lock())
        view->setHidden(!workLists()->empty());
    if (auto view = loadView2.lock())
        view->setHidden(true);
    // At most one loading view is made: a second call while the first is still up uses the one
    // that is there.
    if (!sender && loadView1.expired())
        loadView1 = RZLoadingView::showFormView(m_collectionView);
    // Numbers the refreshes so that a late answer can be recognised. If one starts as 4 and
    // another as 5, the answer of 4 no longer matches the counter and its works are not stored.
    const uint64_t generation = ++m_worksGeneration;
    std::weak_ptr<RZProfileController> weak = self<RZProfileController>();
    RZNetWorkTool::rzGetWithURL(RZServiceConfig::mainBase() + "/WorkV2/MyList", p,
        [weak, generation](const Json& answer) {
            auto page = weak.lock();
            if (!page)
                return;
            const Json* works = worksOf(answer);
            // A newer refresh is under way, or this is no list: what is shown stays.
            if (!works || generation != page->m_worksGeneration) {
                if (!works)
                    Log::info("works refresh without a list of works");
                page->finishWorksRefresh();
                return;
            }
            takeCounts(*page, answer);
            // Replaces the stored works instead of adding to them, so works that the server no
            // longer lists disappear here too.
            bool stored = RZSqliteTool::replaceWorkLists(*works);
            if (!stored)
                Log::info("works not cached", Json { { "error", RZSqliteTool::lastError() } });
            // Read back from the store, so the page shows what the next appearance will show. When
            // the replacement failed, this is whatever the store still holds.
            page->m_workLists = listOf(RZSqliteTool::cacheWorkLists());
            page->hideEmptyState(!page->m_workLists->empty());
            page->m_collectionView->reloadData();
            page->loadSystemNotification();
            // The works are on screen before their counters; a second reload follows when the
            // counters arrive. Failing to get them leaves the list usable, so nothing is passed
            // for the error.
            page->loadTotlesWithArray(*page->m_workLists, nullptr, nullptr);
            page->finishWorksRefresh();
        },
        [weak](const RZFailure&) {
            if (auto page = weak.lock())
                page->finishWorksRefresh();
        });
}

void RZProfileController::loadWorklist()
{
    auto list = workLists();
    auto p = LXMutableDictionary::dictionary();
    // The next page starts after the last work listed: a list ending in ID 120 sends 120. An empty
    // list sends 0 and so asks from the start.
    p->setObject(Json(list->empty() || !list->back() ? int64_t(0) : list->back()->ID), "lastid");
    p->setObject(Json("Published"), "status");
    // Takes the number without raising it: loading more must not make a running refresh void,
    // while a refresh started after this point must make this answer void.
    const uint64_t generation = m_worksGeneration;
    std::weak_ptr<RZProfileController> weak = self<RZProfileController>();
    RZNetWorkTool::rzGetWithURL(RZServiceConfig::mainBase() + "/WorkV2/MyList", p,
        [weak, generation](const Json& answer) {
            auto page = weak.lock();
            if (!page)
                return;
            const Json* works = worksOf(answer);
            // A refresh has started since the request, so these works may not follow the list that
            // will be shown, and they are dropped. The footer still has to end, or it would keep
            // turning.
            if (!works || generation != page->m_worksGeneration) {
                page->m_collectionView->reloadData();
                if (page->m_refreshFooter)
                    page->m_refreshFooter->endRefreshing();
                return;
            }
            takeCounts(*page, answer);
            auto current = page->workLists();
            // The IDs already on the page keep a work from being listed twice. With 9, 8, 7 listed
            // and an answer of 7, 6, only 6 is added.
            std::set<int64_t> listed;
            for (const auto& w : *current)
                if (w)
                    listed.insert(w->ID);
            auto models = NSObjectDictAndModel::modelArrayWithDictArray<RZWorkList>(*works).value_or(WorkListArray {});
            WorkListArray fresh;
            // The store gets the raw entry and the page the model, both by the same i. The two
            // arrays must stay in step, so models must not be filtered or sorted before this loop.
            for (size_t i = 0; i < models.size(); ++i) {
                if (!models[i] || listed.count(models[i]->ID))
                    continue;
                if (!RZSqliteTool::saveWorkList((*works)[i]))
                    Log::info("work not cached", Json { { "work", models[i]->ID }, { "error", RZSqliteTool::lastError() } });
                listed.insert(models[i]->ID);
                fresh.push_back(models[i]);
            }
            // The longer list is a new object. Code that took the previous pointer keeps the list
            // it started with, while the page moves on to this one.
            auto next = std::make_shared<WorkListArray>(*current);
            next->insert(next->end(), fresh.begin(), fresh.end());
            page->m_workLists = next;
            // The drafts are read from the store again when they are next needed.
            page->m_trashLists = nullptr;
            // Counters are requested for the added works alone; the earlier ones keep theirs.
            page->loadTotlesWithArray(fresh, nullptr, nullptr);
            page->m_collectionView->reloadData();
            if (page->m_refreshFooter)
                page->m_refreshFooter->endRefreshing();
        },
        [weak](const RZFailure&) {
            if (auto page = weak.lock(); page && page->m_refreshFooter)
                page->m_refreshFooter->endRefreshing();
        });
}

// Fetches the first page of drafts, with the same rule for the sender and the loading view as
// loadNewWorklist(). The two tabs have separate loading views, so finishing one refresh does not
// hide the progress of the other.
void RZProfileController::loadNewTrashlist(const std::shared_ptr<UIScrollView>& sender)
{
    auto record = RZUserInfoModel::takeUserToken();
    if (!record || !record->isSignedIn())
        return;
    auto p = LXMutableDictionary::dictionary();
    p->setObject(Json(0), "lastid");
    p->setObject(Json("Draft"), "status");
    if (auto view = loadView1.lock())
        view->setHidden(true);
    if (auto view = loadView2.lock())
        view->setHidden(!trashLists()->empty());
    if (!sender && loadView2.expired())
        loadView2 = RZLoadingView::showFormView(m_collectionView);
    ++m_trashGeneration;
    std::weak_ptr<RZProfileController> weak = self<RZProfileController>();
    RZNetWorkTool::rzGetWithURL(RZServiceConfig::mainBase() + "/WorkV2/MyList", p,
        [weak](const Json& answer) {
            auto page = weak.lock();
            if (!page)
                return;
            const Json* works = worksOf(answer);
            if (!works) {
                Log::info("drafts refresh without a list of works");
                page->finishTrashRefresh();
                return;
            }
            takeCounts(*page, answer);
            // Saved one by one on top of what is stored, unlike the published works: a draft that
            // the answer does not name stays in the store and in the list. A failed save is logged
            // and the rest go on.
            for (const auto& dict : *works)
                if (dict.is_object() && !RZSqliteTool::saveTrashList(dict))
                    Log::info("draft not cached", Json { { "error", RZSqliteTool::lastError() } });
            page->m_trashLists = listOf(RZSqliteTool::cacheTrashLists());
            // This can take the empty-state pictures away but does not bring them back, since they
            // speak of published works.
            if (!page->m_trashLists->empty())
                page->hideEmptyState(true);
            page->m_collectionView->reloadData();
            page->finishTrashRefresh();
        },
        [weak](const RZFailure&) {
            if (auto page = weak.lock())
                page->finishTrashRefresh();
        });
}

// Loads the drafts after the last one listed. The answer is merged into the store and the list is
// read back whole, so the order on screen is the store's and not that of arrival.
void RZProfileController::loadTrashlist()
{
    auto list = trashLists();
    auto p = LXMutableDictionary::dictionary();
    p->setObject(Json(list->empty() || !list->back() ? int64_t(0) : list->back()->ID), "lastid");
    p->setObject(Json("Draft"), "status");
    std::weak_ptr<RZProfileController> weak = self<RZProfileController>();
    RZNetWorkTool::rzGetWithURL(RZServiceConfig::mainBase() + "/WorkV2/MyList", p,
        [weak](const Json& answer) {
            auto page = weak.lock();
            if (!page)
                return;
            if (const Json* works = worksOf(answer)) {
                takeCounts(*page, answer);
                for (const auto& dict : *works)
                    if (dict.is_object() && !RZSqliteTool::saveTrashList(dict))
                        Log::info("draft not cached", Json { { "error", RZSqliteTool::lastError() } });
                page->m_trashLists = listOf(RZSqliteTool::cacheTrashLists());
                // Dropped as well, so the published tab reads the store when it is next shown.
                page->m_workLists = nullptr;
            }
            page->m_collectionView->reloadData();
            if (page->m_refreshFooter)
                page->m_refreshFooter->endRefreshing();
        },
        [weak](const RZFailure&) {
            if (auto page = weak.lock(); page && page->m_refreshFooter)
                page->m_refreshFooter->endRefreshing();
        });
}

namespace {
// The parameters of both loaders of another user's works. A lastID of 0 asks from the start;
// otherwise the works after that one are asked for. Here ID comes first and Id is used when it is
// 0.
std::shared_ptr<LXMutableDictionary> otherListPrame(const RZUser& user, int64_t lastID)
{
    auto p = LXMutableDictionary::dictionary();
    p->setObject(Json(user.ID != 0 ? user.ID : user.Id), "uid");
    p->setObject(Json(lastID), "lastid");
    return p;
}
} // namespace

// Loads another user's first page straight into memory. It raises the same counter as the own
// list's refresh, which cannot clash because a page shows one kind of list, and it voids any
// loadMoreOtherWorkList() still waiting.
void RZProfileController::loadOtherNewWorkList()
{
    if (!user)
        user = std::make_shared<RZUser>();
    const uint64_t generation = ++m_worksGeneration;
    std::weak_ptr<RZProfileController> weak = self<RZProfileController>();
    RZNetWorkTool::rzGetWithURL(RZServiceConfig::mainBase() + "/WorkV2/List", otherListPrame(*user, 0),
        [weak, generation](const Json& answer) {
            auto page = weak.lock();
            if (!page)
                return;
            const Json* works = worksOf(answer);
            if (!works || generation != page->m_worksGeneration) {
                if (page->m_refreshHeader)
                    page->m_refreshHeader->endRefreshing();
                return;
            }
            page->workCount = countOf(answer, "Publishes");
            page->recycleWorks = countOf(answer, "Drafts");
            page->m_workLists = listOf(NSObjectDictAndModel::modelArrayWithDictArray<RZWorkList>(*works).value_or(WorkListArray {}));
            page->loadTotlesWithArray(*page->m_workLists, nullptr, nullptr);
            // The page's user is attached to each work, since the player opened from the grid gets
            // the works alone. It is the same object for all, so details arriving later reach them
            // too.
            for (const auto& w : *page->m_workLists)
                if (w)
                    w->User = page->user;
            // The first point where it is known whether the user has works, and so where the label
            // is made. It is hidden at once when there are some.
            page->noWorkLabel()->setHidden(!page->m_workLists->empty());
            if (page->m_refreshHeader)
                page->m_refreshHeader->endRefreshing();
            page->m_collectionView->reloadData();
        },
        [weak](const RZFailure& failure) {
            Log::info(failure.description() + "\n获取其他用户是数据");
            if (auto page = weak.lock(); page && page->m_refreshHeader)
                page->m_refreshHeader->endRefreshing();
        });
}

void RZProfileController::loadMoreOtherWorkList()
{
    if (!user)
        user = std::make_shared<RZUser>();
    auto list = workLists();
    const uint64_t generation = m_worksGeneration;
    std::weak_ptr<RZProfileController> weak = self<RZProfileController>();
    RZNetWorkTool::rzGetWithURL(RZServiceConfig::mainBase() + "/WorkV2/List",
        otherListPrame(*user, list->empty() || !list->back() ? 0 : list->back()->ID),
        [weak, generation, list](const Json& answer) {
            auto page = weak.lock();
            if (!page)
                return;
            const Json* works = worksOf(answer);
            // Adds the works only if no refresh has started and the page still holds the very list
            // this request was made for. They are appended to that object below, so with another
            // list in its place they would go where nobody looks.
            if (works && generation == page->m_worksGeneration && list == page->m_workLists) {
                page->workCount = countOf(answer, "Publishes");
                page->recycleWorks = countOf(answer, "Drafts");
                std::set<int64_t> listed;
                for (const auto& w : *list)
                    if (w)
                        listed.insert(w->ID);
                WorkListArray fresh;
                // insert() reports whether the ID was new, so one pass drops works already listed
                // as well as repeats within the answer.
                for (const auto& w : NSObjectDictAndModel::modelArrayWithDictArray<RZWorkList>(*works).value_or(WorkListArray {}))
                    if (w && listed.insert(w->ID).second)
                        fresh.push_back(w);
                page->loadTotlesWithArray(fresh, nullptr, nullptr);
                // Extends the page's own list in place, unlike loadWorklist(). The grid learns of
                // the new count through the reload at the end, which must therefore come after
                // this.
                list->insert(list->end(), fresh.begin(), fresh.end());
                for (const auto& w : *list)
                    if (w)
                        w->User = page->user;
            }
            if (page->m_refreshFooter)
                page->m_refreshFooter->endRefreshing();
            page->m_collectionView->reloadData();
        },
        [weak](const RZFailure& failure) {
            Log::info(failure.description() + "\n获取其他用户是数据");
            if (auto page = weak.lock(); page && page->m_refreshFooter)
                page->m_refreshFooter->endRefreshing();
        });
}

// --- Work actions -----------------------------------------------------------------------------------

std::shared_ptr<RZOwnWorkActions> RZProfileController::actions()
{
    // Made once and kept, so the edits, closings and deletions of this page go through one object.
    if (!m_actions)
        m_actions = RZOwnWorkActions::create(self<UIViewController>());
    return m_actions;
}

// Turns a cell into its present position. A cell that the grid no longer shows has no index path,
// and the callers then do nothing.
std::optional<long> RZProfileController::itemOfCell(const std::shared_ptr<RZProfileCell>& cell) const
{
    if (!m_collectionView || !cell)
        return std::nullopt;
    auto path = m_collectionView->indexPathForCell(cell);
    if (!path)
        return std::nullopt;
    return path->item();
}

// The block handed to the edit and share screens to bring the page back to the published works. It
// may be called long after, so it holds the page weakly, and it asks the header's delegate for
// code 111, the same road a header tap takes.
std::function<void()> RZProfileController::shareBackBlock()
{
    std::weak_ptr<RZProfileController> weak = self<RZProfileController>();
    return [weak] {
        auto page = weak.lock();
        auto h = page ? page->header.lock() : nullptr;
        // Nothing before the page has made its header.
        if (!h)
            return;
        if (auto d = h->delegate.lock())
            d->profileHeaderSelectedWithIndex(h, 111);
    };
}

void RZProfileController::editProfileWorkWithProfileCell(const std::shared_ptr<RZProfileCell>& cell)
{
    if (auto item = itemOfCell(cell))
        editwithIndex(*item);
}

// Takes the item from the list on show, so the position must come from the current grid. A
// position outside the list or an empty entry is ignored.
void RZProfileController::editwithIndex(long item)
{
    auto list = isTrash ? trashLists() : workLists();
    if (item < 0 || size_t(item) >= list->size() || !(*list)[size_t(item)])
        return;
    actions()->edit((*list)[size_t(item)], shareBackBlock());
}

// Publishing starts from a draft, so the position is looked up in the drafts without asking
// isTrash. The share screen is presented in a navigation controller of its own and gets the block
// that returns to the published works.
void RZProfileController::issueProfileWorkWithProfileCell(const std::shared_ptr<RZProfileCell>& cell)
{
    auto item = itemOfCell(cell);
    auto list = trashLists();
    if (!item || *item < 0 || size_t(*item) >= list->size())
        return;
    auto share = RZShareMessageEditController::init();
    share->setPrecentVc(self<UIViewController>());
    share->setList((*list)[size_t(*item)]);
    share->setShareBackBlock(shareBackBlock());
    presentViewController(RZNavigationController::initWithRootViewController(share), true);
}

// Privacy applies to published works, so those are searched here. The chosen row or password comes
// back through settingWorkVisibilityWith() or settingWorkPassWordWith(), together with the work
// itself, so a changed list does not matter by then.
void RZProfileController::privacyProfileWorkWithProfileCell(const std::shared_ptr<RZProfileCell>& cell)
{
    auto item = itemOfCell(cell);
    auto list = workLists();
    if (!item || *item < 0 || size_t(*item) >= list->size())
        return;
    auto privacy = RZPrivacyController::create();
    privacy->type = 1;
    privacy->list = (*list)[size_t(*item)];
    privacy->delegate = std::static_pointer_cast<RZPrivacyControllerDelegate>(self<RZProfileController>());
    presentViewController(RZNavigationController::initWithRootViewController(privacy), true);
}

void RZProfileController::settingWorkVisibilityWith(const NSIndexPath& indexPath, const std::shared_ptr<RZWorkList>& andList)
{
    if (!andList)
        return;
    std::weak_ptr<RZProfileController> weak = self<RZProfileController>();
    // Rows count from 0 and the visibility values from 1: the first row sends 1, the third sends
    // 3.
    actions()->setVisibility(andList, indexPath.row + 1, [weak](bool ok) {
        auto page = weak.lock();
        if (!page || !ok)
            return;
        // The list is dropped so that the reload reads the work from the store again. After a
        // failure it is kept, and the grid goes on showing the old setting.
        page->m_workLists = nullptr;
        page->m_collectionView->reloadData();
    });
}

void RZProfileController::settingWorkPassWordWith(const std::string& passWord, const std::shared_ptr<RZWorkList>& andList)
{
    if (!andList)
        return;
    std::weak_ptr<RZProfileController> weak = self<RZProfileController>();
    actions()->setAccessPassword(andList, passWord, [weak](bool ok) {
        auto page = weak.lock();
        if (!page || !ok)
            return;
        // As for the visibility: a successful change is shown by reading the store again.
        page->m_workLists = nullptr;
        page->m_collectionView->reloadData();
    });
}

// Asks before a work is removed: a draft is deleted for good, a published work is closed. The tab
// is noted now, because it may have changed by the time the user answers, and confirmedWork()
// compares the two.
void RZProfileController::deleteProfileWorkWithProfileCell(const std::shared_ptr<RZProfileCell>& cell)
{
    auto item = itemOfCell(cell);
    auto list = isTrash ? trashLists() : workLists();
    if (!item || *item < 0 || size_t(*item) >= list->size() || !(*list)[size_t(*item)])
        return;
    deleteIndex = *item;
    const bool trash = isTrash;
    std::weak_ptr<RZProfileController> weak = self<RZProfileController>();
    auto then = [weak, trash](int64_t workID) {
        if (auto page = weak.lock())
            page->confirmedWork(workID, trash);
    };
    // The alert names the work by its ID: a refresh landing under it cannot make it act on another.
    const int64_t workID = (*list)[size_t(*item)]->ID;
    if (trash)
        actions()->confirmDelete(workID, then);
    else
        actions()->confirmClose(workID, then);
}

// Carries out the confirmed action. The work is looked up by ID in the present list, and nothing
// happens when it is no longer there, for example after a refresh that did not bring it.
void RZProfileController::confirmedWork(int64_t workID, bool trash)
{
    // The tab switched under the alert: the work is not shown where it was asked for.
    if (trash != isTrash)
        return;
    auto list = trash ? trashLists() : workLists();
    auto found = std::find_if(list->begin(), list->end(), [workID](const auto& w) { return w && w->ID == workID; });
    if (found == list->end())
        return;
    auto entry = *found;
    std::weak_ptr<RZProfileController> weak = self<RZProfileController>();
    // Runs when the action has ended. On failure the list, the grid and the counts stay as they
    // were.
    auto done = [weak, workID, trash](bool ok) {
        auto page = weak.lock();
        if (!page || !ok)
            return;
        // The grid item goes where the work is listed now (the list may have changed meanwhile).
        auto now = trash ? page->trashLists() : page->workLists();
        auto at = std::find_if(now->begin(), now->end(), [workID](const auto& w) { return w && w->ID == workID; });
        if (at != now->end()) {
            // The position is worked out before the erase, which makes the iterator invalid. The
            // list must lose the entry before the grid is told, since the grid compares its item
            // count with the data source and raises an exception when they disagree.
            const long item = long(at - now->begin());
            now->erase(at);
            // With the other tab in front the grid has no such item; the list alone is changed
            // then.
            if (page->isTrash == trash)
                page->m_collectionView->deleteItemsAtIndexPaths({ NSIndexPath::indexPathForItem(item, 0) });
        }
        // The counts are taken from the record and not worked out here, so the page and the record
        // show the same numbers. Without a record they stay.
        if (auto record = RZUserInfoModel::takeUserToken()) {
            page->workCount = record->AllWorks;
            page->recycleWorks = record->RecycleWorks;
        }
        // -1 marks that no deletion is pending, as 0 is a valid position.
        page->deleteIndex = -1;
        page->m_collectionView->reloadData();
    };
    if (trash)
        actions()->remove(entry, done);
    else
        actions()->close(entry, done);
}

// Moves one work from the published count to the drafts count. The published count stops at 0:
// from 0 and 2 the result is 0 and 3.
void RZProfileController::deleteWork()
{
    workCount = std::max<int64_t>(0, workCount - 1);
    recycleWorks = recycleWorks + 1;
}
