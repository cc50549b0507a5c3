/*
 * Plays a list of works in a web page, with a native overlay for title, author, counters, likes
 * and comments on top. setWorks and index choose the work, loadFolioWebView opens its page, and
 * reloadMessage fills the overlay from the same item; callbacks for likes, likers and totals write
 * into the shared model objects and then call reloadMessage again. The list can change while
 * another screen is on top, so each later appearance first runs followList to match index and page
 * to it. Works are recognised by the address of their model object, which also marks the one
 * shown, pending likes and likers already requested.
 */
#include <Relationship/Controller/RZFollowingWorksController.h>
#include <Profile/Controller/RZProfileController.h>

#include <Relationship/Controller/RZCommentController.h>
#include <Relationship/Controller/RZGoodViewController.h>
#include <Relationship/Controller/RZSignInPrompt.h>

#include <Edit/Model/RZPublishModel.h>
#include <Foundation/Device.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSUserDefaults.h>
#include <Main/Category/NSObjectCategory.h>
#include <Main/Category/UIView+Category.h>
#include <Main/Category/UIView+GestureRecognizer.h>
#include <Main/Controller/RZNavigationController.h>
#include <Main/Controller/RZTabBarController.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <Preview/RZPreviewBridge.h>
#include <Relationship/Controller/RZPlayerBridge.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <Share/View/RZQRCodeShowView.h>
#include <UIKit/NSAttributedString.h>
#include <UIKit/NSStringDrawing.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITabBar.h>
#include <WebImage/UIImageViewWebCache.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr const char* kAppFont = "FZLanTingHei-L-GBK";
constexpr const char* kPageName = "预览";

std::shared_ptr<UIFont> appFont(double size)
{
    // The lookup gives null when the font is not available, and the system font of the same size
    // then takes its place.
    auto font = UIFont::fontWithName(kAppFont, size);
    return font ? font : UIFont::systemFontOfSize(size);
}

std::shared_ptr<UIColor> badgeRed() { return UIColor::colorWithRed(254 / 255.0, 36 / 255.0, 84 / 255.0, 1); }

CGRect screenBounds() { return UIScreen::mainScreen()->bounds(); }

// The address of the model object serves as the work's identity. Two separate objects for the same
// work count as different, and the key by itself keeps nothing alive.
const void* keyOf(const RZPlayerItem& item)
{
    return std::visit([](const auto& p) -> const void* { return p.get(); }, item);
}

} // namespace

std::shared_ptr<RZFollowingWorksController> RZFollowingWorksController::init() { return makeObject<RZFollowingWorksController>(); }

RZFollowingWorksController::~RZFollowingWorksController()
{
    // A superview holds its subviews, so dropping this pointer alone would leave the view on
    // screen after the player is gone.
    if (m_qrshowView)
        m_qrshowView->removeFromSuperview();
}

// --- Openers' interface ---------------------------------------------------------------------------

void RZFollowingWorksController::setWorks(const RZPlayerList::WorkLists& list)
{
    works = RZPlayerList(list);
    // UIKit reads this when the controller is pushed, so setWorks has to come before the push to
    // have that effect. The index is not touched here.
    setHidesBottomBarWhenPushed(true);
}

void RZFollowingWorksController::setWorks(const RZPlayerList::FollowWorks& list)
{
    works = RZPlayerList(list);
    setHidesBottomBarWhenPushed(true);
}

void RZFollowingWorksController::setWorks(std::vector<RZPlayerItem> list)
{
    works = RZPlayerList(std::move(list));
    setHidesBottomBarWhenPushed(true);
}

void RZFollowingWorksController::setWorks(const std::vector<std::shared_ptr<RZWorkList>>& list)
{
    // Wraps every pointer into the common item type, so a list of one kind takes the same path as
    // a mixed one.
    setWorks(std::vector<RZPlayerItem>(list.begin(), list.end()));
}

void RZFollowingWorksController::setWorks(const std::vector<std::shared_ptr<RZFollowWork>>& list)
{
    setWorks(std::vector<RZPlayerItem>(list.begin(), list.end()));
}

std::optional<RZPlayerItem> RZFollowingWorksController::currentItem() const
{
    // The range is tested here for the callers: with 3 works, index 3 or -1 gives no item. An
    // entry that fails isValid also gives none, so a result can be used without testing its
    // pointer again.
    if (index < 0 || size_t(index) >= works.size())
        return std::nullopt;
    RZPlayerItem item = works[size_t(index)];
    if (!RZPlayerItems::isValid(item))
        return std::nullopt;
    return item;
}

void RZFollowingWorksController::followList()
{
    // Nothing shown yet: the first appearance loads the current work as set.
    if (!m_shown)
        return;
    if (auto at = works.find(m_shown)) {
        // The work shown is still listed, maybe at another place: the page learns the list as it is
        // now, so the positions it reports are the list's.
        index = int64_t(*at);
        const std::vector<RZPlayerItem> items = works.items();
        // The script runs only when the ids or their order changed and the service's page is
        // loaded. m_handedIDs is updated along with it; otherwise it keeps describing what the
        // page really has.
        if (RZPlayerItems::pageIDList(items) != m_handedIDs && folioWebView && RZPreviewBridge::isServiceHost(folioWebView->request())) {
            folioWebView->stringByEvaluatingJavaScriptFromString(RZPlayerBridge::workListScript(items));
            m_handedIDs = RZPlayerItems::pageIDList(items);
        }
        return;
    }
    // The work shown left the list (closed elsewhere): the work now at its place, else none.
    if (works.empty()) {
        showNoWork();
        return;
    }
    // Clamping needs a list with at least one entry, which the empty test above ensures. If index
    // was 4 and 3 works remain, it becomes 2; an index still in range stays and now names the work
    // that moved up.
    index = std::clamp<int64_t>(index, 0, int64_t(works.size()) - 1);
    if (!currentItem()) {
        showNoWork();
        return;
    }
    loadFolioWebView();
}

void RZFollowingWorksController::showNoWork()
{
    // With nothing marked as shown, followList returns at its first test instead of looking for a
    // work that is gone.
    m_shown = nullptr;
    if (folioWebView)
        folioWebView->loadHTMLString("", nullptr);
    // The page's list is gone with the page, so the remembered ids go too and cannot match a later
    // list by accident.
    m_handedIDs.clear();
    // Only the way back stays.
    for (const std::shared_ptr<UIView>& v : std::initializer_list<std::shared_ptr<UIView>> { iconView, bottomBackView, moreBtn, commentBtn, comCountlabel })
        if (v)
            v->setHidden(true);
}

// --- Life cycle -----------------------------------------------------------------------------------

void RZFollowingWorksController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::blackColor());
    // The subviews come first, so the back button added below lies above the web view and its mask
    // and can be tapped.
    stupSubViews();
    automaticallyAdjustsScrollViewInsets = false;
    // Read once, while the view loads, so an opener has to set couldBack before that. Without it
    // backBtn stays null, and code that uses it has to test.
    if (couldBack) {
        backBtn = UIButton::buttonWithType(UIButtonTypeCustom);
        backBtn->setFrame(CGRectMake(10, 21.5, 34, 34));
        backBtn->setBackgroundImage(UIImage::imageNamed("back_btn_white"), UIControlStateNormal);
        backBtn->setAccessibilityLabel(std::string("返回"));
        // The controller owns the button and the button owns its action, so a strong pointer here
        // would keep both alive for good.
        std::weak_ptr<RZFollowingWorksController> weak = self<RZFollowingWorksController>();
        backBtn->addAction([weak](UIControl&) {
            if (auto me = weak.lock())
                me->back();
        }, UIControlEventTouchUpInside);
        view()->addSubview(backBtn);
    }
}

void RZFollowingWorksController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    // On the first appearance stupSubViews has already filled the overlay, so only the page is
    // loaded. Later ones run followList before reloadMessage, because it may change index, and the
    // overlay must show the work at the new one.
    if (!isFrist) {
        followList();
        reloadMessage();
    } else
        loadFolioWebView();
    if (needLoadTotal && !works.empty() && isFrist) {
        std::weak_ptr<RZFollowingWorksController> weak = self<RZFollowingWorksController>();
        loadTotlesWithArray(works, [weak] {
            if (auto me = weak.lock())
                me->reloadMessage();
        }, [](const RZFailure&) {});
    }
    // Cleared only after both tests above have read it, so the page load and the totals request
    // happen on the first appearance and are not repeated on return.
    isFrist = false;
    if (auto nav = navigationController())
        nav->setNavigationBarHidden(true, false);
    if (auto tabs = tabBarHost())
        tabs->setTranslucent(true);
    // The tab bar belongs to the tab controller and is shared with other screens, which may have
    // made it visible again. The other appearance methods repeat this for the same reason.
    if (isFullScren)
        setTabBarAlpha(0);
    UMAnalytics::beginLogPageView(kPageName);
}

void RZFollowingWorksController::viewDidAppear(bool animated)
{
    UIViewController::viewDidAppear(animated);
    if (isFullScren)
        setTabBarAlpha(0);
}

void RZFollowingWorksController::viewWillDisappear(bool animated)
{
    UIViewController::viewWillDisappear(animated);
    if (isFullScren)
        setTabBarAlpha(0);
    UMAnalytics::endLogPageView(kPageName);
}

void RZFollowingWorksController::viewDidDisappear(bool animated)
{
    UIViewController::viewDidDisappear(animated);
    if (isFullScren)
        setTabBarAlpha(0);
}

std::shared_ptr<RZTabBarController> RZFollowingWorksController::tabBarHost() const
{
    // The controller's own tab host wins when it is of the expected class; otherwise the app's
    // current one is used. Either way the result may be null, so callers test it.
    if (auto tabs = std::dynamic_pointer_cast<RZTabBarController>(tabBarController()))
        return tabs;
    return RZTabBarController::current();
}

std::shared_ptr<UITabBar> RZFollowingWorksController::tabBar() const
{
    auto tabs = tabBarHost();
    return tabs ? tabs->tabBar() : nullptr;
}

void RZFollowingWorksController::setTabBarAlpha(double alpha) const
{
    if (auto bar = tabBar())
        bar->setAlpha(alpha);
}

// --- Page loading ---------------------------------------------------------------------------------

void RZFollowingWorksController::loadFolioWebView()
{
    auto item = currentItem();
    if (!item || !folioWebView)
        return;
    const std::string address = RZPlayerItems::pageURL(*item).value_or("");
    // The cookie is set before the request starts, so that the first request for the page can
    // already carry it.
    setCookieWithURL(address);
    folioWebView->loadRequest(address);
}

void RZFollowingWorksController::setCookieWithURL(const std::string& address)
{
    // The service's own pages only; a foreign address never sees the token.
    RZPreviewBridge::setTokenCookie(NSURL::URLWithString(address));
}

// --- Sign-in gate and navigation ------------------------------------------------------------------

bool RZFollowingWorksController::signedIn() const
{
    auto user = RZUserInfoModel::takeUserToken();
    return user && user->isSignedIn();
}

void RZFollowingWorksController::login()
{
    // The tab host presents the sign-in when there is one; the prompt over this controller is the
    // way for a player shown without it.
    if (auto tabs = tabBarHost()) {
        tabs->presentSignIn({});
        return;
    }
    RZSignInPrompt::present(self<RZFollowingWorksController>());
}

// One gate for the actions that need both an account and a work. No value means either that the
// sign-in has just been opened or that there is no current work; callers stop in both cases, and
// the tapped action is not resumed after signing in.
std::optional<RZPlayerItem> RZFollowingWorksController::signedInItem()
{
    if (!signedIn()) {
        login();
        return std::nullopt;
    }
    return currentItem();
}

void RZFollowingWorksController::pushScreen(const std::shared_ptr<UIViewController>& screen)
{
    if (auto nav = navigationController())
        nav->pushViewController(screen, true);
}

void RZFollowingWorksController::back()
{
    // Undoes what the player did to shared state before it leaves: a tab bar faded by hideMeun
    // would otherwise stay invisible on the screen below.
    setTabBarAlpha(1);
    haveHidenStatusBar = false;
    setNeedsStatusBarAppearanceUpdate();
    if (auto nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void RZFollowingWorksController::comment()
{
    auto item = signedInItem();
    if (!item)
        return;
    auto user = RZPlayerItems::user(*item);
    auto total = RZPlayerItems::total(*item);
    auto screen = RZCommentController::create();
    screen->setWorkId(RZPlayerItems::workID(*item));
    screen->setUserId(user ? user->Id : 0);
    // A missing counters object is passed on as not liked, just as a missing author is passed on
    // as id 0 above.
    screen->setIsLike(total && total->IsLike);
    // The comments change the item's own counters, which the overlay shows on return.
    if (auto work = std::get_if<std::shared_ptr<RZFollowWork>>(&*item))
        screen->setWork(*work);
    else if (auto entry = std::get_if<std::shared_ptr<RZWorkList>>(&*item))
        screen->setList(*entry);
    screen->setHidesBottomBarWhenPushed(true);
    pushScreen(screen);
}

void RZFollowingWorksController::watchUser()
{
    auto item = signedInItem();
    if (!item)
        return;
    auto user = RZPlayerItems::user(*item);
    // A work without its author opens nobody's page.
    if (!user)
        return;
    pushScreen(RZProfileController::otherUserPage(user));
}

void RZFollowingWorksController::watchGooders()
{
    auto item = signedInItem();
    if (!item)
        return;
    auto me = RZUserInfoModel::takeUserToken();
    auto screen = RZGoodViewController::create();
    screen->setType(0);
    screen->setWorkID(RZPlayerItems::workID(*item));
    screen->setUserID(me ? me->ID : 0);
    screen->setHidesBottomBarWhenPushed(true);
    pushScreen(screen);
}

void RZFollowingWorksController::commentHeader(RZCommentHeader&, const std::shared_ptr<RZUser>& selectedUser)
{
    // This checks the account by itself instead of calling signedInItem, because the person tapped
    // is given and no current work is needed.
    if (!signedIn()) {
        login();
        return;
    }
    if (!selectedUser)
        return;
    pushScreen(RZProfileController::otherUserPage(selectedUser));
}

void RZFollowingWorksController::more()
{
    if (works.empty())
        return;
    auto sheet = RZActionSheet::previewActionSheet();
    sheet->delegate = std::static_pointer_cast<RZActionSheetDelegate>(self<RZFollowingWorksController>());
    sheet->show();
}

// Uses index at the moment of the choice, not at the moment the sheet was opened.
void RZFollowingWorksController::selectedWithIndex(long tag) { activeWithIndex(index, tag); }

// --- Overlay --------------------------------------------------------------------------------------

void RZFollowingWorksController::stupSubViews()
{
    // The page sees the player's agent: registered before the web view is made.
    NSUserDefaults::standardUserDefaults()->registerDefaults(Json { { "UserAgent", NSObjectCategory::getUserAgent() + " FolioFlow" } });

    const CGRect b = view()->bounds();
    const double W = b.size.width, H = b.size.height;
    const double SH = screenBounds().size.height;
    // Scale against a screen 320 wide. At 375 it is about 1.17, so the title's top, 16 + 38 * k,
    // moves from 54 to about 60.5, while sizes without k stay fixed.
    const double k = screenBounds().size.width / 320;
    auto me = self<RZFollowingWorksController>();
    std::weak_ptr<RZFollowingWorksController> weak = me;

    folioWebView = UIWebView::create(b);
    folioWebView->setDelegate(std::static_pointer_cast<UIWebViewDelegate>(me));
    // Added first, so it lies beneath everything that follows; later subviews are drawn above
    // earlier ones.
    view()->addSubview(folioWebView);

    backMaskView = UIImageView::create(b);
    if (auto path = NSBundle::mainBundle()->pathForResource("preview_flow_back", "png"))
        backMaskView->setImage(UIImage::imageWithContentsOfFile(*path));
    // The mask covers the whole page, so it must let touches through to the web view below.
    backMaskView->setUserInteractionEnabled(false);
    view()->addSubview(backMaskView);

    bottomBackView = UIImageView::create(CGRectMake(0, H - 120, W, 120));
    bottomBackView->setBackgroundColor(UIColor::clearColor());
    // Image views ignore touches by default, and a parent that ignores them blocks its children
    // too. Without this the heart, the likers' badge and the avatar row inside the strip could not
    // be tapped.
    bottomBackView->setUserInteractionEnabled(true);
    view()->addSubview(bottomBackView);

    titleLabel = UILabel::create(CGRectMake(10, 16 + 38 * k, 215 * k, 16));
    titleLabel->setFont(appFont(15));
    titleLabel->setTextColor(UIColor::whiteColor());
    titleLabel->setBackgroundColor(UIColor::clearColor());
    bottomBackView->addSubview(titleLabel);

    iconView = UIImageView::create(CGRectMake(W - 48, 20, 38, 38));
    // Half of the 38-point side, which together with the clipping below makes the avatar a circle.
    iconView->layer()->setCornerRadius(19);
    iconView->layer()->setBorderWidth(2);
    iconView->layer()->setBorderColor(UIColor::whiteColor()->CGColor());
    iconView->setClipsToBounds(true);
    iconView->setUserInteractionEnabled(true);
    UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*iconView, [weak](UIGestureRecognizer&) {
        if (auto m = weak.lock())
            m->watchUser();
    }, 1);
    view()->addSubview(iconView);

    accessLabel = UILabel::create(CGRectMake(10, 40 + 38 * k, 226 * k, 14));
    accessLabel->setFont(appFont(13));
    accessLabel->setTextColor(UIColor::whiteColor());
    accessLabel->setBackgroundColor(UIColor::clearColor());
    bottomBackView->addSubview(accessLabel);

    moreBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    moreBtn->setFrame(CGRectMake(W - 55, SH - 60, 40, 40));
    moreBtn->setImage(UIImage::imageNamed("work share_btn_nor"), UIControlStateNormal);
    moreBtn->setAccessibilityLabel(std::string("更多"));
    moreBtn->addAction([weak](UIControl&) {
        if (auto m = weak.lock())
            m->more();
    }, UIControlEventTouchUpInside);
    view()->addSubview(moreBtn);

    commentBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    commentBtn->setFrame(CGRectMake(moreBtn->frame().origin.x - 55, SH - 60, 40, 40));
    UIViewCategory::setCenterY(*commentBtn, UIViewCategory::centerY(*moreBtn));
    commentBtn->setImage(UIImage::imageNamed("message s_btn_nor"), UIControlStateNormal);
    commentBtn->setAccessibilityLabel(std::string("评论"));
    commentBtn->addAction([weak](UIControl&) {
        if (auto m = weak.lock())
            m->comment();
    }, UIControlEventTouchUpInside);
    view()->addSubview(commentBtn);

    // The width starts at 0 because placeCommentBadge measures the text and sets it. The height of
    // 14 stays, and the corner radius of 7 is half of it, which rounds the ends.
    comCountlabel = UILabel::create(CGRectMake(0, 0, 0, 14));
    comCountlabel->setBackgroundColor(badgeRed());
    comCountlabel->setTextAlignment(NSTextAlignmentCenter);
    comCountlabel->setTextColor(UIColor::whiteColor());
    comCountlabel->setFont(appFont(10));
    comCountlabel->layer()->setCornerRadius(7);
    comCountlabel->setClipsToBounds(true);
    comCountlabel->setHidden(true);
    view()->addSubview(comCountlabel);

    goodBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    goodBtn->setFrame(CGRectMake(10, 6, 31.5, 31.5));
    goodBtn->setImage(UIImage::imageNamed("heart_nor"), UIControlStateNormal);
    goodBtn->setImage(UIImage::imageNamed("heart_high"), UIControlStateSelected);
    goodBtn->setAccessibilityLabel(std::string("喜欢"));
    goodBtn->addAction([weak](UIControl&) {
        if (auto m = weak.lock())
            m->goodwork();
    }, UIControlEventTouchUpInside);
    bottomBackView->addSubview(goodBtn);

    goodBackView = UIImageView::create(CGRectMake(0, 6, 24 * k, 24 * k));
    // Centred under the same x as moreBtn, so moreBtn has to be placed first. On a 320-wide screen
    // moreBtn spans 265 to 305, its centre is 285, and the 24-wide badge starts at 273.
    UIViewCategory::setCenterX(*goodBackView, UIViewCategory::centerX(*moreBtn));
    goodBackView->layer()->setCornerRadius(12 * k);
    goodBackView->setClipsToBounds(true);
    goodBackView->setUserInteractionEnabled(true);
    UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*goodBackView, [weak](UIGestureRecognizer&) {
        if (auto m = weak.lock())
            m->watchGooders();
    }, 1);
    bottomBackView->addSubview(goodBackView);

    goodView = UILabel::create(goodBackView->bounds());
    goodView->setBackgroundColor(badgeRed());
    goodView->setFont(appFont(11));
    goodView->setTextColor(UIColor::whiteColor());
    goodView->setTextAlignment(NSTextAlignmentCenter);
    goodBackView->addSubview(goodView);

    const CGRect badge = goodBackView->frame();
    // The row of likers ends where the badge begins: at k 1 it is 224 wide and runs from 49 to
    // 273.
    goodViews = RZCommentHeader::initWithFrame(CGRectMake(badge.origin.x - 224 * k, 0, 224 * k, badge.size.height));
    UIViewCategory::setCenterY(*goodViews, UIViewCategory::centerY(*goodBackView));
    goodViews->delegate = std::static_pointer_cast<RZCommentHeaderDelegate>(me);
    bottomBackView->addSubview(goodViews);

    // Runs only after all labels and buttons exist, since reloadMessage writes to them without
    // testing each one.
    if (!works.empty()) {
        reloadMessage();
        // The first fill has no avatar for a work-list entry without its author.
        if (auto item = currentItem(); item && !RZPlayerItems::user(*item))
            iconView->setImage(UIImage::imageNamed("head_pic"));
    }
    isFrist = true;

    if (isBanner) {
        // The banner form trades the counts line for a two-line title. At k 1 the title moves from
        // y 54 to 49 and, 50 high, ends at 99, inside the 120-high strip.
        titleLabel->setNumberOfLines(2);
        UIViewCategory::setHeight(*titleLabel, 50);
        UIViewCategory::setY(*titleLabel, UIViewCategory::y(*titleLabel) - 5);
        accessLabel->setHidden(true);
        loadTotlesWithArray(works, [weak] {
            if (auto m = weak.lock())
                m->reloadMessage();
        }, [](const RZFailure&) {});
    }
}

void RZFollowingWorksController::placeCommentBadge()
{
    const double k = screenBounds().size.width / 320;
    const std::string text = comCountlabel->text().value_or("");
    const NSAttributes attributes { { NSFontAttributeName, comCountlabel->font() } };
    const CGRect measured = NSStringDrawing::boundingRectWithSize(text, CGSizeMake(250 * k, comCountlabel->frame().size.height),
        NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingUsesFontLeading | NSStringDrawingTruncatesLastVisibleLine, attributes);
    // Four points of room on each side: text 12 wide gives a badge of 20. A text of 6 gives 14,
    // equal to the height, and so a circle.
    UIViewCategory::setWidth(*comCountlabel, measured.size.width + 8);
    const CGRect button = commentBtn->frame();
    // The centre is set after the width, so the badge stays centred on the button's upper right
    // corner whatever the length of its text.
    comCountlabel->setCenter(CGPointMake(CGRectGetMaxX(button) - 2, button.origin.y + 6));
}

std::string RZFollowingWorksController::accessStrinWith(const RZPlayerItem& item)
{
    const std::string comments = RZPlayerItems::commentText(item);
    // Besides returning the counts line this updates the comment badge. The text has to be set
    // before placeCommentBadge, which measures what the label holds; an empty text then hides the
    // badge.
    comCountlabel->setText(comments);
    placeCommentBadge();
    comCountlabel->setHidden(comments.empty());
    return RZPlayerItems::countsText(item);
}

void RZFollowingWorksController::showHeart(const RZPlayerItem& item)
{
    // A like still on its way counts as liked. Without that, a refresh before the answer would
    // empty the heart and let the same work be liked twice.
    const bool liked = RZPlayerItems::total(item)->IsLike || m_liking.count(keyOf(item));
    goodBtn->setSelected(liked);
    // There is no unlike: a liked work's heart does not react.
    goodBtn->setUserInteractionEnabled(!liked);
}

void RZFollowingWorksController::reloadMessage()
{
    auto current = currentItem();
    // Callable at any time: before the view is loaded there is no titleLabel, and with no current
    // work the overlay is left as it is.
    if (!current || !titleLabel)
        return;
    const RZPlayerItem& item = *current;
    m_shown = keyOf(item);
    // Brings back what showNoWork hid. The comment badge is not in the list because
    // accessStrinWith decides whether it shows, and goodBtn needs no entry as it lives inside
    // bottomBackView.
    for (const std::shared_ptr<UIView>& v : std::initializer_list<std::shared_ptr<UIView>> { iconView, bottomBackView, moreBtn, commentBtn })
        v->setHidden(false);
    auto total = RZPlayerItems::total(item);
    titleLabel->setText(RZPlayerItems::title(item));
    accessLabel->setText(accessStrinWith(item));

    goodBackView->setHidden(total->Like == 0);
    goodView->setText(std::to_string(total->Like));

    const auto& likers = RZPlayerItems::likers(item);
    goodViews->setHidden(likers.empty());
    goodViews->setUsers(likers);
    // Asked once per work while the player shows: an empty answer for a liked work does not ask
    // again on every refresh.
    if (likers.empty() && total->Like != 0 && m_likersAsked.insert(keyOf(item)).second)
        loadGoodsWithWork(item);

    showHeart(item);

    auto placeholder = UIImage::imageNamed("head_pic");
    // Three cases: a known author gives their photo, a followed work without one gives the
    // placeholder, and a work-list entry without one gives the signed-in user's picture.
    if (auto user = RZPlayerItems::user(item))
        UIImageViewWebCache::setImageWithURL(iconView, user->HeadPhoto, placeholder);
    else if (RZPlayerItems::isFollowWork(item))
        iconView->setImage(placeholder);
    else {
        auto me = RZUserInfoModel::takeUserToken();
        UIImageViewWebCache::setImageWithURL(iconView, me ? me->headimgurl : std::nullopt, placeholder);
    }
    // The overlay is faded in last, once it has its new content. This is also what ends the
    // fade-out of a switch between works.
    showMeun();
}

void RZFollowingWorksController::goodwork()
{
    auto current = signedInItem();
    if (!current)
        return;
    // A copy, so the callbacks own the model object. Its address therefore cannot be reused for
    // another work while the key waits in m_liking.
    const RZPlayerItem item = *current;
    const void* key = keyOf(item);
    // The heart fills before the server answers and stops taking taps, so a quick second tap sends
    // no second like.
    goodBtn->setSelected(true);
    goodBtn->setUserInteractionEnabled(false);
    m_liking.insert(key);

    auto p = LXMutableDictionary::dictionary();
    p->setObject(Json(RZPlayerItems::workID(item)), "relateId");
    p->setObject(Json(1), "type");
    std::weak_ptr<RZFollowingWorksController> weak = self<RZFollowingWorksController>();
    RZNetWorkTool::rzPostWithURL(RZServiceConfig::socialBase() + "/API/comment/add", p,
        [weak, item, key](const Json&) {
            auto signedInUser = RZUserInfoModel::takeUserToken();
            auto user = std::make_shared<RZUser>();
            if (signedInUser) {
                user->HeadPhoto = signedInUser->headimgurl;
                user->Nickname = signedInUser->nickname;
                user->Id = signedInUser->ID;
                user->ID = signedInUser->ID;
            }
            auto fan = std::make_shared<RZFans>();
            fan->Type = -1;
            fan->User = user;
            // The answer lands on the work that was liked, whichever is current now.
            auto total = RZPlayerItems::total(item);
            // The count rises only on the change from not liked to liked: 4 becomes 5, but if the
            // work was marked liked while the request ran, its count stays.
            const bool wasLiked = total->IsLike;
            total->IsLike = true;
            if (!wasLiked)
                total->Like += 1;
            // The new liker goes to the front and the known ones follow in their old order.
            std::vector<std::shared_ptr<RZFans>> likers { fan };
            for (const auto& f : RZPlayerItems::likers(item))
                likers.push_back(f);
            RZPlayerItems::setLikers(item, std::move(likers));
            // The model is already updated at this point, so a like is kept for other screens that
            // hold the same work even when the player has closed. Only the overlay needs the
            // controller.
            auto me = weak.lock();
            if (!me)
                return;
            // The pending mark goes before the refresh; from here on IsLike alone keeps the heart
            // filled.
            me->m_liking.erase(key);
            me->reloadMessage();
        },
        [weak, item, key](const RZFailure&) {
            auto me = weak.lock();
            if (!me)
                return;
            // Has to come before showHeart, which treats a pending work as liked and would leave
            // the heart filled after the failure.
            me->m_liking.erase(key);
            // A failed like shows the work's real state at once, if it is still the one shown.
            if (auto now = me->currentItem(); now && keyOf(*now) == key)
                me->showHeart(item);
        });
}

void RZFollowingWorksController::loadGoodsWithWork(const RZPlayerItem& item)
{
    auto p = LXMutableDictionary::dictionary();
    p->setObject(Json(RZPlayerItems::workID(item)), "relateId");
    std::weak_ptr<RZFollowingWorksController> weak = self<RZFollowingWorksController>();
    RZNetWorkTool::rzGetWithURL(RZServiceConfig::socialBase() + "/API/comment/like", p,
        [weak, item](const Json& answer) {
            const Json* data = answer.is_object() && answer.contains("data") ? &answer["data"] : nullptr;
            // A "data" that is no list changes nothing shown.
            if (!data || !data->is_array())
                return;
            // The likers go to the work they were requested for, even if another is current by
            // now. The refresh that follows comes back through reloadMessage, where m_likersAsked
            // stops an empty list from starting the same request again.
            RZPlayerItems::setLikers(item, NSObjectDictAndModel::modelArrayWithDictArray<RZFans>(*data).value_or(std::vector<std::shared_ptr<RZFans>> {}));
            if (auto me = weak.lock())
                me->reloadMessage();
        },
        [](const RZFailure&) {});
}
