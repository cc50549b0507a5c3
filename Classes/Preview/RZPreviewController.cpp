/*
 * Shows a work's page in a web view and leads from there to the editor, the share page and the
 * music chooser. Loading starts at the end of viewDidLoad, from the address in m_list or through
 * publishWork when there is none, so the opener sets list, model and music beforehand. The page
 * talks back by navigating: shouldStartLoadWithRequest turns its links into pageReturn,
 * editAnimation or setttingAnimationWithPageID. Button actions and network answers hold the
 * controller weakly and leave it alone once it is gone. These paths share m_list, pulishModel,
 * music and index.
 */
#include <Preview/RZPreviewController.h>

#include <AVFoundation/AVPlayer.h>
#include <Edit/Controller/RZFolioEditController.h>
#include <Edit/Model/RZPublishModel.h>
#include <Foundation/Dispatch.h>
#include <Foundation/Log.h>
#include <Foundation/NSUserDefaults.h>
#include <Main/Category/NSObject+Transtion.h>
#include <Main/Category/NSObjectCategory.h>
#include <Main/Category/UIView+Animation.h>
#include <Main/Category/UIView+Category.h>
#include <Main/Controller/RZNavigationController.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Model/RZTopic.h>
#include <Main/Model/RZWorkList.h>
#include <Main/Other/RZHUDToast.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <MainSetting/Model/RZMainSettingModel.h>
#include <Preview/RZPreviewBridge.h>
#include <Share/Controller/RZShareMessageEditController.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <UIKit/NSHTTPCookie.h>
#include <UIKit/NSHTTPCookieStorage.h>
#include <UIKit/UIActivityIndicatorView.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UIScreen.h>

namespace {

// viewWillAppear and viewWillDisappear must log the same name, or the begin and end of a page view
// would not pair up.
constexpr const char* kPageName = "编辑预览";

// fontWithName gives null when the font is not available, so the system font of the same size
// stands in and callers get a usable font.
std::shared_ptr<UIFont> appFont(CGFloat size)
{
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", size);
    return font ? font : UIFont::systemFontOfSize(size);
}

// Colour parts run from 0 to 255 and are scaled to 0–1; the alpha is already on the 0–1 scale.
std::shared_ptr<UIColor> rgb(int r, int g, int b, double a = 1) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, a); }

bool nonEmpty(const std::optional<std::string>& s) { return s && !s->empty(); }

// Plain joining with no separator added, so the path has to bring its own leading "/".
std::string mainURL(const std::string& path) { return RZServiceConfig::mainBase() + path; }

// One app-wide default names the work whose settings are being edited. setList and gotoEdit both
// write it, so the last of them to run wins.
void writeSettingWorkID(int64_t id)
{
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setInteger(id, "SettingWorkID");
    defaults->synchronize();
}

} // namespace

std::shared_ptr<RZPreviewController> RZPreviewController::create() { return makeObject<RZPreviewController>(); }

RZPreviewController::~RZPreviewController()
{
    // Playback is paused before the reference goes, so the sound ends with the screen even if
    // something else still holds the player.
    if (player)
        player->pause();
    player.reset();
}

std::string RZPreviewController::previewUserAgent() { return NSObjectCategory::getUserAgent() + " FolioNoMusic FolioPreview"; }

// Reads music, so music must be set before the list or the tip stays off. The tip is due when the
// work still plays its topic's own tune: with "a.mp3" in both it shows, with "b.mp3" chosen it
// does not. A null list clears the tip but leaves the stored work id as it was.
void RZPreviewController::setList(const std::shared_ptr<RZWorkList>& list)
{
    m_list = list;
    showTips = false;
    if (list && nonEmpty(music))
        if (auto topic = RZSqliteTool::searchTopicWithID(list->ThemeId))
            showTips = topic->BgMusic && *topic->BgMusic == *music;
    if (list)
        writeSettingWorkID(list->ID);
}

// --- building ---

void RZPreviewController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    // Lets viewDidAppear show the music tip one time; it is cleared there when the tip is actually
    // shown.
    isFirst = true;
    automaticallyAdjustsScrollViewInsets = false;
    view()->setBackgroundColor(UIColor::blackColor());
    // Goes before the close and music buttons: later subviews lie on top, and those two sit over
    // the web view's area. It also sets webView, without which previewLoadData returns at once.
    setupWebView();
    const CGFloat W = view()->bounds().size.width;
    // The button belongs to this controller, so an action holding it strongly would form a cycle
    // and the destructor would never run.
    std::weak_ptr<RZPreviewController> weak = self<RZPreviewController>();
    // With the editor already beneath this screen there is no close button; the way out is then
    // the edit button and the page's return link.
    if (!editVcisAppear) {
        // Sizes scale from a 320-point-wide layout: 34 points there, about 39.8 on a 375-point
        // screen.
        const CGFloat S = W * 34 / 320;
        closeBtn = UIButton::buttonWithType(UIButtonTypeCustom);
        closeBtn->setFrame(CGRectMake(10, 10, S, S));
        closeBtn->setAccessibilityLabel(std::string("关闭"));
        closeBtn->setBackgroundImage(UIImage::imageNamed("edit closed_btn_nor"), UIControlStateNormal);
        closeBtn->setBackgroundImage(UIImage::imageNamed("edit closed_btn_high"), UIControlStateHighlighted);
        closeBtn->addAction([weak](UIControl&) {
            if (auto me = weak.lock())
                me->back();
        }, UIControlEventTouchUpInside);
        view()->addSubview(closeBtn);
    }
    musicBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    // The x of W - 43 leaves a margin of 10 beside the 33-point button. endEditAnimation slides
    // the button back to this same x and the tip is placed against it, so the three must change
    // together.
    musicBtn->setFrame(CGRectMake(W - 43, 15, 33, 33));
    musicBtn->setImage(UIImage::imageNamed("music edit_btn"), UIControlStateNormal);
    musicBtn->addAction([weak](UIControl&) {
        if (auto me = weak.lock())
            me->editMusic();
    }, UIControlEventTouchUpInside);
    view()->addSubview(musicBtn);
    // The page is asked for once the screen is built: the request and its answer then run while
    // the screen waits, not in turns with the building of its buttons.
    previewLoadData();
}

void RZPreviewController::setupWebView()
{
    // Done before the web view is created, because UIWebView takes its agent from this default
    // when it starts up. Registered defaults are a fallback: a value stored under the same key
    // would win.
    NSUserDefaults::standardUserDefaults()->registerDefaults(Json { { "UserAgent", previewUserAgent() } });
    const CGFloat W = view()->bounds().size.width;
    const CGFloat H = view()->bounds().size.height;
    // The bottom 64 points are left to the two buttons. On a 320 by 568 view the page gets 504
    // points of height, the edit button 230 of width and the done button the remaining 90.
    auto web = UIWebView::create(CGRectMake(0, 0, W, H - 64));
    web->setBackgroundColor(UIColor::blackColor());
    web->setDelegate(std::static_pointer_cast<UIWebViewDelegate>(self<RZPreviewController>()));
    view()->addSubview(web);
    // The member is a weak reference and the view hierarchy keeps the web view alive, which is why
    // users of webView lock it and handle null.
    webView = web;

    std::weak_ptr<RZPreviewController> weak = self<RZPreviewController>();
    editBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    editBtn->setFrame(CGRectMake(0, H - 64, W - 90, 64));
    editBtn->setBackgroundColor(rgb(25, 26, 28));
    editBtn->setTitle(std::string("返回编辑"), UIControlStateNormal);
    editBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    editBtn->titleLabel()->setFont(appFont(17));
    editBtn->setImage(UIImage::imageNamed("previous_btn"), UIControlStateNormal);
    editBtn->setImageEdgeInsets(UIEdgeInsetsMake(0, 0, 0, 15));
    editBtn->addAction([weak](UIControl&) {
        if (auto me = weak.lock())
            me->edit();
    }, UIControlEventTouchUpInside);
    view()->addSubview(editBtn);

    doneBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    doneBtn->setFrame(CGRectMake(W - 90, H - 64, 90, 64));
    doneBtn->setBackgroundColor(rgb(239, 46, 89));
    doneBtn->setTitle(std::string("完成"), UIControlStateNormal);
    doneBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    doneBtn->titleLabel()->setFont(appFont(16));
    doneBtn->addAction([weak](UIControl&) {
        if (auto me = weak.lock())
            me->share();
    }, UIControlEventTouchUpInside);
    view()->addSubview(doneBtn);
}

void RZPreviewController::previewLoadData()
{
    auto web = webView.lock();
    if (!web)
        return;
    // Without an address the work is published first, and the answer handler in publishWork loads
    // the page itself.
    if (!m_list || !nonEmpty(m_list->Uri)) {
        publishWork();
        return;
    }
    // Works on a copy, so the fragment does not end up in the stored Uri. An index of 3 adds "#3";
    // 0 means the first page and adds nothing.
    std::string address = *m_list->Uri;
    if (index != 0)
        address += "#" + std::to_string(index);
    auto url = NSURL::URLWithString(address);
    // The cookie has to be in the storage before the request starts, or the first load would go
    // out without the sign-in.
    setCookieWithURL(url);
    try {
        web->loadRequest(url);
    } catch (const std::exception& e) {
        NSObjectCategory::logErrorwith(e, "previewLoadData", "RZPreviewController");
    }
}

void RZPreviewController::setCookieWithURL(const std::shared_ptr<NSURL>& url)
{
    // The sign-in goes only to the service's own pages, as a cookie of the page's host.
    RZPreviewBridge::setTokenCookie(url);
}

// --- publishing an entry without an address ---

void RZPreviewController::publishWork()
{
    // Publishing needs a model with at least one page. Otherwise the user gets a message and no
    // request is sent.
    if (!pulishModel || pulishModel->Pages.empty()) {
        RZHUDToast::showLoadMessage(std::string("作品页数是空哒~"), std::string("1"), view());
        return;
    }
    RZHUDToast::showLoadMessage(std::string("上传中..."), std::nullopt, view());
    // This is a second reference to the same model, not a copy: the settings written below also
    // change pulishModel.
    auto work = pulishModel;
    // Locally stored settings win over the values in the model. When none are stored, a default
    // record is created and the model's own fields are sent unchanged.
    auto settings = RZSqliteTool::searchMainsettingWithID(work->ID);
    if (settings) {
        work->BackgroundColor = settings->backgroundColor;
        work->Switch = settings->animation;
        work->Mode = settings->mode;
        work->BackgroundMusic = settings->bgm;
        settings->Guid = work->Guid;
    } else {
        settings = std::make_shared<RZMainSettingModel>();
        settings->ID = work->ID;
        settings->Guid = work->Guid;
        settings->backgroundColor = "#FFFFFF";
        settings->bgm = "";
        settings->mode = "push";
        settings->animation = "push";
    }
    // Both branches end here, so the record carries the work's current Guid. A failed save is
    // logged and the publishing goes on.
    if (!RZSqliteTool::saveMainSetting(*settings))
        Log::error("preview: the work's settings were not stored");
    std::weak_ptr<RZPreviewController> weak = self<RZPreviewController>();
    RZNetWorkTool::rzPostWithURL(mainURL("/Work/Publish"), NSObjectDictAndModel::toDictionary(*work, DictScope::Service),
        [weak](const Json& answer) {
            // Comes before the check for the screen, so the progress message is taken down even if
            // the controller has gone meanwhile.
            RZHUDToast::hideHUD();
            auto me = weak.lock();
            if (!me)
                return;
            // A missing "data" becomes a null value, which fails the text test below like any
            // other wrong type.
            const Json data = answer.contains("data") ? answer["data"] : Json();
            // The address comes as a text; anything else is no address and nothing is stored.
            if (!data.is_string() || data.get<std::string>().empty()) {
                Log::error("preview: the publish answer holds no address");
                return;
            }
            const std::string address = data.get<std::string>();
            if (auto web = me->webView.lock()) {
                try {
                    web->loadRequest(NSURL::URLWithString(address));
                } catch (const std::exception&) {
                }
            }
            // Fills gaps only: an entry that already has an ID or Guid keeps it, and one without
            // takes it from the published model. An ID of 0 counts as unset.
            if (!me->m_list)
                me->m_list = std::make_shared<RZWorkList>();
            me->m_list->Uri = address;
            if (me->m_list->ID == 0)
                me->m_list->ID = me->pulishModel->ID;
            if (!me->m_list->Guid)
                me->m_list->Guid = me->pulishModel->Guid;
            if (!RZSqliteTool::saveWorkList(NSObjectDictAndModel::toDictionary(*me->m_list)))
                Log::error("preview: the published entry was not stored");
            auto share = LXMutableDictionary::dictionary();
            // A missing Guid, Title or Thumbnail is sent as JSON null, a missing Description as an
            // empty text.
            share->setObject(me->m_list->Guid ? Json(*me->m_list->Guid) : Json(), "Guid");
            share->setObject(me->m_list->Title ? Json(*me->m_list->Title) : Json(), "Title");
            share->setObject(Json(me->m_list->Description.value_or("")), "Description");
            share->setObject(Json("320"), "Width");
            // The height is cut to a whole number before it becomes text: 568.0 is sent as "568".
            share->setObject(Json(std::to_string(int64_t(UIScreen::mainScreen()->bounds().size.height))), "Height");
            share->setObject(me->m_list->Thumbnail ? Json(*me->m_list->Thumbnail) : Json(), "Thumbnail");
            share->setObject(Json("true"), "canceled");
            RZNetWorkTool::UploadShare(share->json());
        },
        [](const RZFailure& failure) {
            // On failure m_list stays as it was; the message is removed and the reason goes to the
            // log.
            RZHUDToast::hideHUD();
            Log::debug("preview: publish failed: " + failure.description());
        });
}

// --- web view ---

bool RZPreviewController::shouldStartLoadWithRequest(UIWebView& web, const std::shared_ptr<NSURL>& request, UIWebViewNavigationType)
{
    if (!request)
        return true;
    const std::string address = request->absoluteString();
    // Ordinary web links leave right after this reading, so the host check below touches app links
    // alone. That check looks at the document now shown, not at the link's own address.
    const RZPreviewBridge::Link link = RZPreviewBridge::readLink(address);
    if (link.kind == RZPreviewBridge::LinkKind::Web)
        return true;
    // App links count only from the service's own pages; a foreign page's go nowhere.
    if (!RZPreviewBridge::isServiceHost(web.request()))
        return false;
    // The answer says whether the web view may follow the link. Page return refuses, because it is
    // a message from the page and not a place to go; the others are let through after their action
    // has run.
    switch (link.kind) {
    case RZPreviewBridge::LinkKind::PageReturn:
        pageReturn(link.pageIndex);
        return false;
    case RZPreviewBridge::LinkKind::StartAnimation:
        editAnimation();
        return true;
    case RZPreviewBridge::LinkKind::SelectAnimation:
        setttingAnimationWithPageID(link.pageID, link.effectID);
        return true;
    default:
        return true;
    }
}

void RZPreviewController::pageReturn(int64_t pageIndex)
{
    index = pageIndex;
    if (auto d = delegate.lock())
        d->previewControllerBackWithPageIndex(*this, pageIndex);
    // Opened by quick create the editor comes from the edit action, which pushes it over this
    // screen: the link must not pop it (or this screen) away again.
    if (!editVcisAppear)
        return;
    if (auto nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void RZPreviewController::webViewDidStartLoad(UIWebView& web)
{
    // Created at the first load and reused afterwards; hidesWhenStopped makes it vanish between
    // loads without being removed.
    if (!ac) {
        ac = UIActivityIndicatorView::create(UIActivityIndicatorViewStyleGray);
        ac->setFrame(CGRectMake(0, 0, 40, 40));
        ac->setCenter(CGPointMake(web.bounds().size.width / 2, web.bounds().size.height / 2));
        ac->setHidesWhenStopped(true);
        web.addSubview(ac);
    }
    ac->startAnimating();
}

void RZPreviewController::webViewDidFinishLoad(UIWebView& web)
{
    if (ac)
        ac->stopAnimating();
    // With no music chosen the page keeps its own sound. Otherwise the page is silenced first, so
    // the two tunes do not play over each other.
    if (!nonEmpty(music))
        return;
    web.stringByEvaluatingJavaScriptFromString(RZPreviewBridge::stopAudio);
    auto p = ensurePlayer();
    // Replacing the item on the one player means a further load restarts the tune instead of
    // adding a second player.
    p->replaceCurrentItemWithPlayerItem(AVPlayerItem::playerItemWithURL(NSURL::URLWithString(*music)));
    p->play();
}

std::shared_ptr<AVPlayer> RZPreviewController::ensurePlayer()
{
    // Starts without an item, which the caller supplies. stopMusic drops the player, so a new one
    // is made here at the next finished load.
    if (!player)
        player = AVPlayer::playerWithPlayerItem(nullptr);
    return player;
}

void RZPreviewController::stopMusic()
{
    // Mirrors webViewDidFinishLoad: chosen music plays in the native player, which is dropped,
    // while without it the sound comes from the page, which is stopped by script together with any
    // load still running.
    if (nonEmpty(music)) {
        if (player)
            player->pause();
        player.reset();
        return;
    }
    if (auto web = webView.lock()) {
        web->stopLoading();
        web->stringByEvaluatingJavaScriptFromString(RZPreviewBridge::stopAudio);
    }
}

// --- screen ---

void RZPreviewController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    // Runs at every appearance, so a bar shown by a pushed screen is hidden again on return.
    if (auto nav = navigationController())
        nav->setNavigationBarHidden(true, animated);
    UMAnalytics::beginLogPageView(kPageName);
}

void RZPreviewController::viewDidAppear(bool animated)
{
    UIViewController::viewDidAppear(animated);
    // isFirst is used up only when the tip is due, so an appearance without a tip leaves the
    // chance open for a later one.
    if (!(isFirst && showTips))
        return;
    isFirst = false;
    if (!musicTipView) {
        const CGFloat W = view()->bounds().size.width;
        // On a 320-point screen the tip is 46.5 wide at x 230.5, so its right edge meets the music
        // button's left edge at 277.
        const CGFloat T = W * 46.5 / 320;
        musicTipView = UIImageView::createWithImage(UIImage::imageNamed("musicedit_tip"));
        musicTipView->setFrame(CGRectMake(W - 43 - T, 5.5, T, W * 17 / 320));
    }
    view()->addSubview(musicTipView);
    UIViewAnimation::leftRightShake(*musicTipView);
}

void RZPreviewController::viewWillDisappear(bool animated)
{
    UIViewController::viewWillDisappear(animated);
    UMAnalytics::endLogPageView(kPageName);
}

void RZPreviewController::removeMusicTip()
{
    // Harmless when there is no tip. isFirst stays false after the tip was shown, so it does not
    // return on this screen.
    if (musicTipView)
        musicTipView->removeFromSuperview();
    musicTipView.reset();
}

// --- actions ---

void RZPreviewController::edit()
{
    if (auto web = webView.lock()) {
        web->stringByEvaluatingJavaScriptFromString(RZPreviewBridge::defineShowAlert);
        web->stringByEvaluatingJavaScriptFromString(RZPreviewBridge::askCurrentPage);
    }
    stopMusic();
    // With the editor beneath, pageReturn pops back to it, and opening another one here would
    // stack a duplicate.
    if (editVcisAppear || !m_list)
        return;
    // A locally stored work is preferred and opens at once; the service is asked only when there
    // is none. The theme id comes from the list entry, overriding the stored one.
    if (auto stored = RZSqliteTool::searchPublishWithID(m_list->ID)) {
        pulishModel = stored;
        pulishModel->ThemeId = m_list->ThemeId;
        gotoEdit();
    } else {
        loadPulishMdelWithID(m_list->ID);
    }
}

void RZPreviewController::loadPulishMdelWithID(int64_t workID)
{
    RZHUDToast::showMessage(std::string("努力加载中"), view());
    std::weak_ptr<RZPreviewController> weak = self<RZPreviewController>();
    RZNetWorkTool::rzPostWithURL(mainURL("/WorkV2/WorkData"), Json { { "workId", workID } },
        [weak, workID](const Json& answer) {
            auto me = weak.lock();
            if (!me)
                return;
            RZHUDToast::hideHUDForView(me->view());
            const Json data = answer.contains("data") ? answer["data"] : Json();
            std::shared_ptr<RZPublishModel> work;
            if (data.is_object())
                work = NSObjectDictAndModel::modelWithKeyValues<RZPublishModel>(data, DictScope::Service);
            if (!work) {
                // A malformed work is no work: nothing stored, the screen stays.
                RZHUDToast::showError(std::string("出错啦"), me->view());
                return;
            }
            // The id that was asked for is set on the model rather than relying on the answer, and
            // the list's theme id wins when there is a list.
            work->ID = workID;
            work->ThemeId = me->m_list ? me->m_list->ThemeId : work->ThemeId;
            me->pulishModel = work;
            // A failed save is logged, yet the editor still opens with the model held in memory.
            if (!RZSqliteTool::savePublish(*work))
                Log::error("preview: the fetched work was not stored");
            me->gotoEdit();
        },
        [weak](const RZFailure&) {
            auto me = weak.lock();
            if (!me)
                return;
            // The progress message must go before the error appears; the user stays on the preview
            // and can tap edit again.
            RZHUDToast::hideHUDForView(me->view());
            RZHUDToast::showError(std::string("出错啦"), me->view());
        });
}

void RZPreviewController::gotoEdit()
{
    if (!pulishModel)
        return;
    // Refreshes the app-wide work id from the model about to be edited, before the editor is
    // created.
    writeSettingWorkID(pulishModel->ID);
    auto editor = RZFolioEditController::create();
    editor->hidesBottomBarWhenPushed = true;
    editor->publishModel = pulishModel;
    if (auto nav = navigationController())
        nav->pushViewController(editor, true);
}

// Passes the music now chosen and presents without the standard animation; the fade call in
// presentSharePage follows the presentation.
void RZPreviewController::share() { presentSharePage(music, false); }

void RZPreviewController::presentSharePage(const std::optional<std::string>& withMusic, bool animated)
{
    auto page = RZShareMessageEditController::init();
    // List, music and presenting screen are handed over before the page is presented.
    page->setList(m_list);
    page->setMusic(withMusic);
    page->setPrecentVc(self<RZPreviewController>());
    std::weak_ptr<RZPreviewController> weak = self<RZPreviewController>();
    // A finished share: the share page closes itself; this screen's stack goes back to its root, then
    // the opener's block runs.
    page->setShareBackBlock([weak] {
        auto me = weak.lock();
        if (!me)
            return;
        if (auto nav = me->navigationController())
            nav->popToRootViewControllerAnimated(true);
        if (me->shareBackBlock)
            me->shareBackBlock();
    });
    // The share page becomes the root of a navigation stack of its own, separate from the one this
    // screen is in.
    auto stack = RZNavigationController::initWithRootViewController(page);
    sharePageStack = stack;
    presentViewController(stack, animated);
    NSObjectTranstion::topTranstionFade();
}

void RZPreviewController::back()
{
    auto web = webView.lock();
    // Steps through the page history first: after one followed link, the first tap returns to the
    // earlier page and the second leaves for the root screen.
    if (web && web->canGoBack()) {
        web->goBack();
        return;
    }
    if (auto nav = navigationController())
        nav->popToRootViewControllerAnimated(true);
}

// --- page effects ---

void RZPreviewController::editAnimation()
{
    const CGFloat W = view()->bounds().size.width;
    const CGFloat H = view()->bounds().size.height;
    // The panel is made once and then reused. It takes the same 64-point strip as the edit and
    // done buttons, and adding it again brings it to the front, so it covers them while effects
    // are edited.
    if (!aniSettingView) {
        aniSettingView = RZAnimationSettingView::initWithFrame(CGRectMake(0, H - 64, W, 64));
        aniSettingView->delegate = std::static_pointer_cast<RZAnimationSettingViewDelegate>(self<RZPreviewController>());
    }
    view()->addSubview(aniSettingView);
    aniSettingView->setHidden(false);
    // Held strongly on purpose of the delay: the controller stays alive until the block has run,
    // which takes a tenth of a second plus the animation.
    auto me = self<RZPreviewController>();
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(0.1 * NSEC_PER_SEC)), dispatch_get_main_queue(), [me, W] {
        UIView::animateWithDuration(0.2, [me, W] {
            // An x of W places the button just past the right edge: on a 320-point screen it
            // slides from 277 to 320.
            if (me->musicBtn)
                UIViewCategory::setX(*me->musicBtn, W);
        });
        me->removeMusicTip();
    });
}

// The reverse of editAnimation for the music button, after the same delay. The tip removed there
// is not brought back.
void RZPreviewController::endEditAnimation()
{
    const CGFloat W = view()->bounds().size.width;
    auto me = self<RZPreviewController>();
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(0.1 * NSEC_PER_SEC)), dispatch_get_main_queue(), [me, W] {
        UIView::animateWithDuration(0.2, [me, W] {
            if (me->musicBtn)
                UIViewCategory::setX(*me->musicBtn, W - 43);
        });
    });
}

// Confirming and cancelling differ in the script sent to the page alone; both hide the panel,
// which uncovers the bottom buttons, and bring the music button back.
void RZPreviewController::animationSettingViewSureWith(RZAnimationSettingView&, const std::optional<std::string>&)
{
    if (auto web = webView.lock())
        web->stringByEvaluatingJavaScriptFromString(RZPreviewBridge::completeAnimationEdit);
    if (aniSettingView)
        aniSettingView->setHidden(true);
    endEditAnimation();
}

void RZPreviewController::animationSettingViewCancelWith(RZAnimationSettingView&, const std::optional<std::string>&)
{
    if (auto web = webView.lock())
        web->stringByEvaluatingJavaScriptFromString(RZPreviewBridge::cancelAnimationEdit);
    if (aniSettingView)
        aniSettingView->setHidden(true);
    endEditAnimation();
}

void RZPreviewController::setttingAnimationWithPageID(int64_t pageID, int64_t animationID)
{
    // Without a list the work id is sent as 0. Both handlers are empty, so the outcome of the
    // request changes nothing on this screen.
    Json params = { { "workId", m_list ? m_list->ID : 0 }, { "pageId", pageID }, { "pageAnimation", animationID } };
    RZNetWorkTool::rzPostWithURL(mainURL("/WorkV2/SetEffect"), params, [](const Json&) {}, [](const RZFailure&) {});
}

// --- music ---

void RZPreviewController::editMusic()
{
    // Sound stops before the chooser covers the screen, since this controller stays alive beneath
    // it.
    stopMusic();
    auto chooser = RZBGMSettingController::create();
    // The chooser writes this work's settings, whatever "SettingWorkID" holds by the time it is used.
    if (m_list)
        chooser->settingWorkID = m_list->ID;
    // The current choice is handed in, and a new one comes back through bgmSettingController in
    // the same three parts.
    chooser->selectedCustomBgm = selectedCustomBgm;
    chooser->selectedBgmID = selectedBgmID;
    chooser->selectedURL = music;
    chooser->delegate = std::static_pointer_cast<RZBGMSettingControllerDelegate>(self<RZPreviewController>());
    if (auto nav = navigationController())
        nav->pushViewController(chooser, true);
}

void RZPreviewController::bgmSettingController(const std::shared_ptr<UIViewController>&, const std::optional<std::string>& customBgm,
    int64_t andSelectedBgmID, const std::optional<std::string>& WithURL)
{
    selectedBgmID = andSelectedBgmID;
    selectedCustomBgm = customBgm;
    music = WithURL;
    // The raised number is both stored locally and sent with the music: a version of 4 becomes 5
    // in both places.
    workVer += 1;
    const int64_t workID = m_list ? m_list->ID : 0;
    if (!RZSqliteTool::saveWorkVerWith(workID, workVer))
        Log::error("preview: the raised edit version was not stored");
    // No music is sent as an empty text.
    RZNetWorkTool::settingWork(workID, music.value_or(""), workVer);
    // The reload also starts the new tune: webViewDidFinishLoad runs when it ends and plays
    // whatever music now holds, so no player is touched here.
    if (auto web = webView.lock(); web && m_list && nonEmpty(m_list->Uri))
        web->loadRequest(NSURL::URLWithString(*m_list->Uri));
    removeMusicTip();
}
