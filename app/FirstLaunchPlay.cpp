#include "FirstLaunchPlay.h"
#include "Player.h"
#include "PlayProfile.h"
#include "PlayFeedback.h"
#include "PlayMessages.h"
#include "PlaySettings.h"

#include <OrchidLocal.h>

#include <Foundation/Digest.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSData.h>
#include <Foundation/NSDate.h>
#include <Foundation/NSUserDefaults.h>
#include <Foundation/RunLoop.h>
#include <Foundation/Sandbox.h>
#include <Host/HeadlessHost.h>
#include <Edit/Controller/RZChooseThemeController.h>
#include <Edit/Controller/RZFolioEditController.h>
#include <Edit/Controller/RZImageCropperViewController.h>
#include <Edit/Controller/RZRichImageEditController.h>
#include <Edit/View/OtherViews/RZRichImageCell.h>
#include <Profile/View/RZControlbuteCell.h>
#include <Main/Category/NSObjectGuid.h>
#include <Main/Category/UIImage+Category.h>
#include <UIKit/UICollectionView.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImagePickerController.h>
#include <UIKit/UIScreen.h>
#include <Edit/Model/RZPublishModel.h>
#include <Edit/Model/RZPublishPageModel.h>
#include <Edit/View/EditCellViews/RZEditBasicView.h>
#include <Edit/View/EditCellViews/RZEditImageView.h>
#include <Edit/View/EditCellViews/RZEditMainView.h>
#include <Edit/View/Panels/RZEditTabarView.h>
#include <Edit/Controller/RZSignUpControllers/RZSignUpSettingController.h>
#include <Edit/Controller/RZSignUpControllers/RZSignUpTitleController.h>
#include <Edit/Controller/RZSignUpControllers/RZSignUpURLViewController.h>
#include <Edit/Controller/RZSignupAdvancedEditControllers/RZSignupAdvancedEditController.h>
#include <Edit/Controller/RZSignupAdvancedEditControllers/RZSignupIconController.h>
#include <Edit/View/EditCellViews/RZEditSignUpView.h>
#include <Edit/View/EditCellViews/RZEditSignupAdvancedView.h>
#include <Edit/View/EditCellViews/RZEditVideoView.h>
#include <Edit/View/Panels/RZEditNavBar.h>
#include <Edit/View/OtherViews/RZVideoTipImageView.h>
#include <ChooseModel/View/RZChooseModelNavBar.h>
#include <Foundation/NSUserDefaults.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Main/Tools/RZSqliteTool.h>
#include <UIKit/UITableView.h>
#include <HotWork/View/RZHotWorkContentView.h>
#include <HotWork/View/RZNewfeatureView.h>
#include <Login/RZLoginController.h>
#include <Login/RZOrchidLoginController.h>
#include <Main/Controller/RZNavigationController.h>
#include <Newfeature/RZNewfeatureController.h>
#include <HotWork/Controller/RZMorePopleController.h>
#include <HotWork/Controller/RZMoreTopicController.h>
#include <HotWork/Controller/RZSearchController.h>
#include <HotWork/Controller/RZTopicController.h>
#include <Refresh/RefreshControl.h>
#include <Main/Controller/RZPlaceholderController.h>
#include <Main/Controller/RZQuickCreatePicker.h>
#include <Relationship/Controller/RZFollowingWorksController.h>
#include <Relationship/Controller/RZGoodViewController.h>
#include <Relationship/Controller/RZHomePageController.h>
#include <Relationship/View/RZGoodBtn.h>
#include <UIKit/ScriptableWebEngine.h>
#include <Main/Controller/RZTabBarController.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Main/Other/RZAlert.h>
#include <Main/View/RZActionSheet.h>
#include <Main/Other/RZQuickCreate.h>
#include <Main/View/GlazeView.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Main/Tools/RZUploadProvider.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <Main/View/GlazeView.h>
#include <Share/Controller/RZShareMessageEditController.h>
#include <UIKit/UIImageView.h>
#include <Share/View/RZHotWorksShareView.h>
#include <Share/View/RZQRCodeShowView.h>
#include <UIKit/UIScreen.h>
#include <MainSetting/Controller/RZBGMSettingController.h>
#include <MainSetting/View/RZBGMTipsView.h>
#include <MainSetting/View/RZBgmCell.h>
#include <MainSetting/View/RZWebBgmCell.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UISearchBar.h>
#include <UIKit/UITableView.h>
#include <UIKit/UITextField.h>
#include <Main/Model/RZWorkList.h>
#include <Preview/RZHotWorkPreViewController.h>
#include <Edit/MutableImagePicker/PicaAssetsPickerController.h>
#include <Preview/RZLocalPreViewController.h>
#include <Preview/RZPreviewController.h>
#include <Relationship/Controller/RZCommentController.h>
#include <Relationship/Controller/RZReportController.h>
#include <Relationship/Model/RZComment.h>
#include <Main/Model/RZFollowWork.h>
#include <Refresh/RefreshControl.h>
#include <Share/Controller/RZPrivacyController.h>
#include <Network/HTTPClient.h>
#include <QuartzCore/CAAnimation.h>
#include <QuartzCore/CALayer.h>
#include <UIKit/UIActionSheet.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UICollectionView.h>
#include <UIKit/UIImagePickerController.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UIWebView.h>
#include <UIKit/UITabBarController.h>
#include <UIKit/UIViewController.h>
#include <UIKit/UIWindow.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <thread>

namespace {

using FirstLaunchPlay::Player;
using FirstLaunchPlay::kStep;
using FirstLaunchPlay::kAnswerWait;
using FirstLaunchPlay::kCreationHold;

// Quick create's photo step, the way a person goes through it: in the create-mode picker three
// photos of the grid's second row are ticked (right, left, middle), the album list is opened
// and closed, the camera is opened and cancelled, then "开始制作" pushes the style step, where a
// theme is chosen. Each screen is shot. The style step, ready for "下一步", or nullptr.
// The theme preview on the same photos, over the style step: a theme chosen, its page shown, left
// through its back arrow.
void playThemePreview(Player& play, RZChooseThemeController& step)
{
    auto nav = step.navigationController();
    if (!nav)
        return;
    auto screen = RZLocalPreViewController::create();
    screen->picker = step.picker();
    screen->setAssets(step.assets());
    nav->pushViewController(screen, true);
    play.waitFor([&] { return screen->conversion().allDone() && !screen->topics().empty(); }, 10);
    play.settle(0.5);
    if (screen->topics().size() > 2) {
        if (auto tile = screen->themesView->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(2, 0)))
            play.host().tap(tile);
    }
    play.waitFor([&] { return screen->pageLoads() > 0 && !screen->webView->isLoading(); }, 10);
    play.shoot("theme-preview");
    if (auto back = screen->backBtn.lock())
        play.host().tap(back);
    play.settle(1);
    if (nav->topViewController() == screen)
        play.fail("the theme preview did not close through its back arrow");
}

std::shared_ptr<RZChooseThemeController> playPhotoPicker(Player& play, RZTabBarController& tabBar)
{
    auto& host = play.host();
    tabBar.createButtonTapped();
    play.waitFor([&] { return tabBar.presentedPicker() != nullptr; }, 3);
    auto picker = std::dynamic_pointer_cast<RZQuickCreatePicker>(tabBar.presentedPicker());
    if (!picker) {
        play.fail("the create button did not open the photo picker");
        return nullptr;
    }
    bool loaded = false;
    picker->whenPhotosLoaded([&] { loaded = true; });
    play.waitFor([&] { return loaded; }, 10);
    play.settle(0.5);
    auto grid = picker->collectionView();
    // The second row, clear of the tip banner: its right photo, its left one, its middle one.
    for (long item : { 5L, 3L, 4L })
        if (auto cell = grid->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(item, 0))) {
            host.tap(cell);
            play.settle(0.3);
        }
    if (picker->selectedItems().size() != 3)
        play.fail("the picker did not tick three photos");
    play.shoot("photo-picker");
    // The album list over the dimmed grid; a tap on the dimming closes it.
    host.tap(picker->groupBtn());
    play.shoot("album-list");
    host.tap(CGPointMake(grid->bounds().size.width / 2, 110));
    play.settle(0.5);
    // The camera from the grid's first item; its "取消" closes it.
    if (auto camera = grid->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(0, 0)))
        host.tap(camera);
    play.settle(0.5);
    if (std::dynamic_pointer_cast<UIImagePickerController>(picker->navigationController()->presentedViewController())) {
        play.shoot("camera");
        if (auto cancel = host.findByText("取消"))
            host.tap(cancel);
        play.settle(0.6);
    } else {
        play.fail("the camera did not open");
    }
    host.tap(picker->makeButton());
    play.waitFor([&] { return picker->styleStep() != nullptr; }, 3);
    auto step = picker->styleStep();
    if (!step) {
        play.fail("\"开始制作\" did not push the style step");
        return nullptr;
    }
    play.waitFor([&] { return step->allPhotosDone() && !step->topics().empty(); }, 10);
    step->chooseRow(1);
    play.shoot("style-step");
    playThemePreview(play, *step);
    return step;
}

// The editor's menus, strip and text panels on the new work, each shot and closed again the way a
// person closes it.
void playEditor(Player& play, RZFolioEditController& editor)
{
    auto& host = play.host();
    const int64_t page = editor.flowView ? editor.flowView->currentItemIndex() : 0;
    auto canvas = editor.canvasAt(page);
    if (!canvas) {
        play.fail("the editor shows no page");
        return;
    }
    // The page menu behind the top-right button; "取消" closes it.
    host.tap(editor.pageMenuBtn);
    play.shoot("page-menu");
    if (auto sheet = editor.pageMenu())
        sheet->pressButtonAtIndex(sheet->cancelButtonIndex());
    else
        play.fail("the page menu did not open");
    play.settle(0.5);
    // The page's add button: the add menu; a tap above it closes it.
    host.tap(canvas->addBtn);
    play.shoot("add-menu");
    host.tap(CGPointMake(40, 120));
    play.settle(0.5);
    // The page's layout button: the layout strip.
    host.tap(canvas->changeBtn);
    play.shoot("layout-strip");
    host.tap(CGPointMake(40, 120));
    play.settle(0.5);
    // A new text on the page (the add menu's text entry; the new work's pages are on a layout that
    // greys it out, so the play asks for the text itself), then its two panels.
    host.tap(canvas->addBtn);
    play.settle(0.5);
    editor.addTextViewWith(page);
    play.settle(0.5);
    host.tap(CGPointMake(40, 120));
    play.settle(0.5);
    canvas = editor.canvasAt(page);
    // The element of the new text: the last one of the page.
    std::shared_ptr<RZEditBasicView> text = canvas && !canvas->editViews.empty() ? canvas->editViews.back() : nullptr;
    if (!text || !text->media()) {
        play.fail("the new text is not on its page");
        return;
    }
    const auto& m = text->media();
    editor.precentTextToImageVcFromView(text, canvas, text->frame(), nullptr, m->ID, m->Text, 0, text->anewGuid(), m->TextAlignment, {}, Json(), m->Color,
        m->FontFamily, m, 0, canvas->oldPage ? canvas->oldPage->LayoutID : 0, m->TextType, Json::object());
    play.shoot("text-panel");
    if (auto back = editor.textBgBtn())
        host.tap(back);
    play.settle(1);
    editor.editmainViewBasicViewAndLongPressGesture(canvas, text, nullptr);
    play.shoot("style-panel");
    editor.editmainViewBasicViewEndSettingWith(canvas, text, Json());
    play.settle(0.5);
}

// The demo account's draft "元素一览" (a page per element family) in the editor, opened the way the
// profile's list opens a draft: each page shot as the carousel swipes on to the next, and the
// picture page's filter panel, closed again by a tap on the backdrop.
void playDemoWork(Player& play, RZTabBarController& tabBar)
{
    auto& host = play.host();
    // The multi-picture cells' random backgrounds show along the strip's smoothed edge: every cell
    // takes the same colour (the four components in turn), however many were made before.
    RZControlbuteCell::componentDraw() = [turn = std::make_shared<int>(0)] {
        static const int kComponents[4] = { 214, 221, 232, 160 };
        return kComponents[(*turn)++ % 4];
    };
    auto nav = tabBar.navigationController();
    if (!nav)
        return;
    // The new work's editor closes first: it is a new draft, so it asks, and "确定" closes it.
    if (auto open = std::dynamic_pointer_cast<RZFolioEditController>(nav->topViewController())) {
        host.tap(open->backBtn);
        play.settle(0.5);
        RZAlert::dismissTop(1);
        play.settle(1);
    }
    bool answered = false;
    Json drafts;
    RZNetWorkTool::rzGetWithURL(RZServiceConfig::mainBase() + "/WorkV2/MyList", Json { { "lastId", 0 }, { "status", "Draft" } },
        [&](const Json& a) {
            drafts = a;
            answered = true;
        },
        [&](const RZFailure&) { answered = true; });
    play.waitForAnswer([&] { return answered; });
    int64_t workID = 0, editorVer = 0;
    const Json* draftsData = JSON::find(drafts, "data");
    if (const Json* list = draftsData ? JSON::array(*draftsData, "Works") : nullptr)
        for (const auto& entry : *list)
            if (entry.is_object() && entry.value("Title", std::string()) == "元素一览") {
                workID = JSON::integerOr(entry, "ID", 0);
                editorVer = JSON::integerOr(entry, "EditorVer", 0);
            }
    if (workID <= 0) {
        play.fail("the demo work is not among the demo account's drafts");
        return;
    }
    answered = false;
    Json data;
    RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + "/WorkV2/WorkData", Json { { "workId", workID } },
        [&](const Json& a) {
            data = a;
            answered = true;
        },
        [&](const RZFailure&) { answered = true; });
    play.waitForAnswer([&] { return answered; });
    const Json* body = JSON::dictionary(data, "data");
    auto work = body ? NSObjectDictAndModel::modelWithKeyValues<RZPublishModel>(*body, DictScope::Service) : nullptr;
    if (!work || work->Pages.empty() || !RZSqliteTool::savePublish(*work) || !RZSqliteTool::saveWorkVerWith(workID, editorVer)) {
        play.fail("the demo work could not be read and stored");
        return;
    }
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setInteger(workID, "SettingWorkID");
    defaults->synchronize();
    auto editor = RZFolioEditController::create();
    editor->hidesBottomBarWhenPushed = true;
    editor->publishModel = work;
    editor->workVer = editorVer;
    nav->pushViewController(editor, true);
    play.settle(1.5);
    if (!editor->flowView) {
        play.fail("the demo work did not open in the editor");
        return;
    }
    static const char* const kPages[] = { "elements-texts", "elements-picture", "elements-multi-picture", "elements-replaceable", "elements-map",
        "elements-video", "elements-signup", "elements-panorama" };
    const size_t pages = std::min(work->Pages.size(), std::size(kPages));
    const CGRect strip = editor->flowView->frame();
    const double y = strip.origin.y + strip.size.height / 2;
    for (size_t i = 0; i < pages; ++i) {
        if (editor->flowView->currentItemIndex() != int64_t(i)) {
            play.fail(std::string("the swipe did not reach ") + kPages[i]);
            return;
        }
        play.shoot(kPages[i], 1.0);
        auto canvas = editor->canvasAt(int64_t(i));
        if (canvas && i == 1 && !canvas->imageItems.empty()) {
            // A tap on the photo: its filter panel; a tap on the backdrop above the pages ends it.
            host.tap(host.screenPointOf(canvas->imageItems[0]));
            play.shoot("filter-panel");
            host.tap(CGPointMake(strip.size.width / 2, strip.origin.y / 2));
            play.settle(0.5);
        }
        if (i + 1 < pages) {
            host.pan(CGPointMake(300, y), CGPointMake(160, y), 0.3, 10);
            play.settle(2);
        }
    }
}

// The comments of a demo published work, opened as the player opens them: the feed item of
// "春天的西湖" (a work of a user the demo account follows), its comments pushed on the Home tab's
// stack; "好看" is posted and the screen shot. Then the report screen, presented as the player's
// more menu presents it, with a reason chosen, is shot and closed.
void playComments(Player& play, RZTabBarController& tabBar)
{
    auto& host = play.host();
    // The editor of the demo work goes first; the Home tab is chosen.
    if (auto outer = tabBar.navigationController()) {
        if (auto open = std::dynamic_pointer_cast<RZFolioEditController>(outer->topViewController())) {
            // It asks whether to leave; "确定" leaves (the work stays among the drafts).
            host.tap(open->backBtn);
            play.settle(0.5);
            RZAlert::dismissTop(1);
            play.settle(1);
            if (outer->topViewController() == open)
                outer->popToRootViewControllerAnimated(false);
            play.settle(1);
        }
    }
    tabBar.tabButtonTapped(0);
    play.settle(0.5);
    auto home = tabBar.viewControllers().empty() ? nullptr : std::dynamic_pointer_cast<UINavigationController>(tabBar.viewControllers()[0]);
    if (!home) {
        play.fail("the Home tab has no navigation stack for the comments");
        return;
    }
    // The feed page by page, as far as the work (other people's newer works come first).
    std::shared_ptr<RZFollowWork> item;
    Json cursor = 0;
    for (int page = 0; page < 10 && !item && !cursor.is_null(); ++page) {
        bool answered = false;
        Json next = nullptr;
        RZNetWorkTool::rzGetWithURL(RZServiceConfig::socialBase() + "/api/dynamic/latest", Json { { "lastId", cursor } },
            [&](const Json& a) {
                if (const Json* list = JSON::array(a, "data"))
                    for (const auto& entry : NSObjectDictAndModel::modelArrayWithDictArray<RZFollowWork>(*list).value_or(std::vector<std::shared_ptr<RZFollowWork>>())) {
                        if (entry->Title == std::optional<std::string>("春天的西湖"))
                            item = entry;
                        next = entry->Id ? Json(*entry->Id) : Json(nullptr);
                    }
                answered = true;
            },
            [&](const RZFailure&) { answered = true; });
        play.waitForAnswer([&] { return answered; });
        cursor = next;
    }
    if (!item) {
        play.fail("the demo feed has no \"春天的西湖\"");
        return;
    }
    if (!item->Total)
        item->Total = std::make_shared<RZTotal>();
    const int64_t before = item->Total->Text;
    auto comments = RZCommentController::create();
    comments->setHidesBottomBarWhenPushed(true);
    comments->setWorkId(item->RelateId);
    comments->setUserId(item->User ? item->User->Id : 0);
    comments->setIsLike(item->Total->IsLike);
    comments->setWork(item);
    home->pushViewController(comments, true);
    play.waitFor([&] { return comments->refreshHeader() && !comments->refreshHeader()->isRefreshing() && !comments->comments.empty(); });
    // The push ends before a finger reaches the input bar.
    play.settle(1);

    host.tap(comments->textFiled);
    play.settle(0.5);
    host.typeText("好看");
    play.settle(0.2);
    const size_t shown = comments->comments.size();
    if (!comments->doneBtn->isEnabled() || !host.tap(comments->doneBtn))
        play.fail("the comment could not be sent");
    play.waitFor([&] { return comments->comments.size() == shown + 1; });
    if (comments->comments.empty() || comments->comments[0]->Content != std::optional<std::string>("好看") || item->Total->Text != before + 1)
        play.fail("the posted comment is not at the top of the list, or the work's count did not grow");
    play.shoot(60, "comments");

    auto report = RZReportController::create();
    report->setWorkID(item->RelateId);
    comments->presentViewController(RZNavigationController::initWithRootViewController(report), true);
    play.settle(1);
    if (auto row = report->tableView->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)))
        host.tap(row);
    play.shoot(61, "report");
    auto cancel = report->navigationItem()->leftBarButtonItem();
    if (!cancel || !host.tap(cancel->customView()))
        play.fail("the report screen has no \"取消\" to tap");
    play.settle(1);
    if (report->presentingViewController())
        play.fail("the report screen did not close");
    comments->back();
    play.settle(1);
}

// The work player on the works of the users the demo account follows, as the home feed lists them,
// opened at the second: the page's switch to the third work, a like, full screen and back, the
// more menu and the QR panel, each shot; the back button leaves it.
void playPlayer(Player& play, RZTabBarController& tabBar)
{
    auto& host = play.host();
    auto root = tabBar.navigationController();
    // The demo work's editor is left first, as a person leaves it.
    if (auto open = root ? std::dynamic_pointer_cast<RZFolioEditController>(root->topViewController()) : nullptr) {
        host.tap(open->backBtn);
        play.settle(0.5);
        RZAlert::dismissTop(1);
        play.settle(1);
    }
    if (root && root->topViewController() != tabBar.self<UIViewController>())
        root->popToRootViewControllerAnimated(false);
    tabBar.setSelectedIndex(0);
    play.settle(0.5);
    bool answered = false;
    std::vector<std::shared_ptr<RZFollowWork>> feed;
    RZNetWorkTool::rzGetWithURL(RZServiceConfig::socialBase() + "/api/dynamic/latest", Json::object(),
        [&](const Json& a) {
            feed = NSObjectDictAndModel::modelArrayWithDictArray<RZFollowWork>(a.value("data", Json::array())).value_or(feed);
            answered = true;
        },
        [&](const RZFailure&) { answered = true; });
    play.waitForAnswer([&] { return answered; });
    if (feed.size() < 3 || tabBar.controllers().empty()) {
        play.fail("the following feed has no three works to play");
        return;
    }
    auto player = RZFollowingWorksController::init();
    player->setWorks(feed);
    player->setIsNew(true);
    player->setIndex(1);
    player->setCouldBack(true);
    auto home = tabBar.controllers().front();
    home->pushViewController(player, true);
    auto engine = std::dynamic_pointer_cast<ScriptableWebEngine>(player->folioWebView->engine());
    auto link = [&](const std::string& prefix) {
        for (const auto& l : engine ? engine->links() : std::vector<std::string> {})
            if (l.rfind(prefix, 0) == 0) {
                engine->clickLink(l);
                return true;
            }
        play.fail("the work page has no link " + prefix);
        return false;
    };
    play.waitFor([&] { return engine && !engine->links().empty() && !engine->evaluatedScripts.empty(); }, 10);
    play.numberFrom(50);
    // The page moves to the third work; the overlay follows it.
    link("folioapp:switchWorkStart");
    play.settle(0.6);
    link("folioapp:switchWorkEnd:2");
    if (player->index != 2)
        play.fail("the page's switch did not make the third work current");
    // The overlay fades back in before the heart can be tapped.
    play.settle(0.6);
    host.tap(player->goodBtn);
    if (!play.waitForAnswer([&] { return RZPlayerItems::total(player->works[2])->IsLike; }))
        play.fail("the like did not land");
    play.shoot("player");
    link("folioapp:enterFullScreen");
    play.shoot("player-full-screen");
    link("folioapp:leaveFullScreen");
    play.settle(0.6);
    host.tap(player->moreBtn);
    play.shoot("player-more-menu");
    if (auto sheet = host.findByClass<RZActionSheet>()) {
        for (const auto& b : sheet->buttons)
            if (b->tag() == 9)
                host.tap(b);
    } else {
        play.fail("the more button opened no menu");
    }
    play.shoot("player-qr-code");
    if (auto panel = player->qrshowView(); panel && !panel->isHidden())
        host.tap(panel->cancelBtn);
    play.settle(0.6);
    host.tap(player->backBtn);
    play.settle(1);
    if (home->topViewController() == std::static_pointer_cast<UIViewController>(player))
        play.fail("the player did not close through its back button");
}

// The photo library's largest photo, upright.
std::shared_ptr<UIImage> largestLibraryPhoto()
{
    std::shared_ptr<UIImage> best;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(UIImagePickerController::photoLibraryPath(), ec)) {
        if (!entry.is_regular_file(ec))
            continue;
        auto picture = UIImage::imageWithContentsOfFile(entry.path().string());
        if (!picture)
            continue;
        const CGSize s = picture->size();
        // A landscape photo, as a camera takes them.
        if (s.width > s.height && s.width < s.height * 2 && (!best || s.width * s.height > best->size().width * best->size().height))
            best = picture;
    }
    return best ? UIImageCategory::fixOrientation(best) : nullptr;
}

// The crop screen over a picture of the page (a large photo, redrawn under "处理中..."), and the
// multi-picture editor with pictures added through its picker while their uploads are held back.
void playCropAndRichPictures(Player& play, RZFolioEditController& editor, orchid::OrchidLocal* service)
{
    auto& host = play.host();
    const int64_t page = editor.flowView ? editor.flowView->currentItemIndex() : 0;
    auto canvas = editor.canvasAt(page);
    std::shared_ptr<RZEditBasicView> element = canvas && !canvas->imageItems.empty() ? canvas->imageItems[0] : nullptr;
    auto photo = largestLibraryPhoto();
    if (!element || !photo) {
        play.fail("no picture element or library photo for the crop screen");
        return;
    }
    editor.precentImagePickerVcFromView(element);
    play.settle(0.5);
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    const CGSize size = element->bounds().size;
    editor.precentImageCroperVcFromView(element, CGRectMake((screen.width - size.width) / 2, (screen.height - size.height) / 2, size.width, size.height), photo);
    auto picker = std::dynamic_pointer_cast<UINavigationController>(editor.imagePicker.lock());
    auto cropper = picker ? std::dynamic_pointer_cast<RZImageCropperViewController>(picker->topViewController()) : nullptr;
    if (!cropper) {
        play.fail("the crop screen did not open");
        return;
    }
    // The redraw of the large photo runs on the screen's own queue, in real time.
    if (!play.waitForAnswer([&] { return !cropper->isRedrawing(); }))
        play.fail("the crop screen's redraw did not finish");
    play.shoot("crop-screen");
    picker->dismissViewControllerAnimated(true);
    play.settle(0.5);

    // The multi-picture editor on two of the work's pictures; three more through its picker.
    RZRichImageEditController::MediaList pictures;
    for (const auto& m : canvas->medias())
        if (m && m->Uri && !m->Uri->empty() && pictures.size() < 2) {
            auto r = std::make_shared<RZPublishMedias>();
            r->Category = 2;
            r->Type = 1;
            r->Uri = m->Uri;
            r->OriginalImage = m->Uri;
            pictures.push_back(r);
        }
    editor.precentRichImageEditerVcFromView(nullptr, pictures);
    auto rich = std::dynamic_pointer_cast<RZRichImageEditController>(editor.presentedScreenNow());
    if (!rich) {
        play.fail("the multi-picture editor did not open");
        return;
    }
    play.settle(0.5);
    auto add = rich->collectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(long(rich->ImageMedias()->size()) - 1, 0));
    host.tap(add);
    play.settle(0.5);
    auto pickerStack = std::dynamic_pointer_cast<UINavigationController>(rich->presentedViewController());
    auto photos = pickerStack ? std::dynamic_pointer_cast<PicaAssetsPickerController>(pickerStack->topViewController()) : nullptr;
    if (!photos) {
        play.fail("the multi-picture editor's picker did not open");
        return;
    }
    bool loaded = false;
    photos->whenPhotosLoaded([&] { loaded = true; });
    play.waitFor([&] { return loaded; }, 10);
    play.settle(0.5);
    // Three photos of the grid's second row, ticked as a finger does.
    for (long item : { 3L, 4L, 5L })
        if (auto cell = photos->collectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(item, 0))) {
            host.tap(cell);
            play.settle(0.3);
        }
    if (photos->selectedItems().size() != 3)
        play.fail("the multi-picture editor's picker did not tick three photos");
    if (service) {
        // The uploads wait for their grant while the screen is shot, then go slowly.
        service->setUploadProvider("upyun");
        RZUploadProvider::invalidate();
        service->failNext("/Upload/Provider", orchid::Fault::delay(kCreationHold));
        service->failNext("/upyun/folio", orchid::Fault::throttle(20), 3);
    }
    host.tap(photos->btnDone());
    // The picker writes its files and closes; the held answers must not land yet.
    play.settle(0.8, false);
    if (rich->presentedViewController())
        play.fail("the multi-picture editor's picker did not close after \"完成\"");
    play.shoot("multi-picture-editor", 1.0, false);
    std::vector<std::shared_ptr<RZPublishMedias>> added;
    for (const auto& r : *rich->ImageMedias())
        if (r->Type == 2)
            added.push_back(r);
    play.waitForAnswer([&] {
        for (const auto& r : added)
            if (RZRichImageCell::isUploading(*r))
                return false;
        return true;
    });
    rich->cancel();
    play.settle(0.5);
}

// From the editor: the preview button opens the edit preview on the work's page; "完成" its share
// page, whose visibility screen is shot; the work's page in the viewer; then back to the editor
// through the page's own return link.
void playPreview(Player& play, RZFolioEditController& editor)
{
    auto& host = play.host();
    auto nav = editor.navigationController();
    if (!nav || !editor.tabarView || !editor.tabarView->middleBlock) {
        play.fail("the editor has no preview button");
        return;
    }
    editor.tabarView->middleBlock();
    std::shared_ptr<RZPreviewController> preview;
    play.waitFor([&] { return bool(preview = std::dynamic_pointer_cast<RZPreviewController>(nav->topViewController())); }, 15);
    if (!preview) {
        play.fail("the preview did not open");
        return;
    }
    play.waitFor([&] { return preview->webView.lock() && !preview->webView.lock()->isLoading(); }, 10);
    play.shoot("preview");

    // "完成": the share page over the preview, and its visibility screen pushed on its stack.
    host.tap(preview->doneBtn);
    play.settle(1);
    auto shareStack = preview->sharePageStack.lock();
    auto page = shareStack ? std::dynamic_pointer_cast<RZShareMessageEditController>(shareStack->topViewController()) : nullptr;
    if (page) {
        // The visibility row opens the visibility screen on the page's own stack.
        if (auto row = page->tableView->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)))
            host.tap(row);
        play.settle(1);
        auto privacy = std::dynamic_pointer_cast<RZPrivacyController>(shareStack->topViewController());
        if (privacy) {
            play.shoot("visibility");
            host.tap(privacy->navigationItem()->leftBarButtonItem()->customView());
            play.settle(1);
        } else {
            play.fail("the share page's visibility row opened no visibility screen");
        }
        // The share page's back button closes it without publishing.
        host.tap(page->backBtn);
        play.settle(1);
        if (page->presentingViewController())
            play.fail("the share page did not close through its back button");
    } else {
        play.fail("the share page did not open");
    }

    // The work's page in the viewer, left with its back arrow.
    if (preview->list() && preview->list()->Uri) {
        auto viewer = RZHotWorkPreViewController::create();
        viewer->setUrl(preview->list()->Uri);
        nav->pushViewController(viewer, true);
        play.waitFor([&] { return viewer->webView.lock() && !viewer->webView.lock()->isLoading(); }, 10);
        play.shoot("viewer");
        host.tap(viewer->backButton);
        play.settle(1);
    }
    // "返回编辑": the page answers with its return link and the editor shows again.
    host.tap(preview->editBtn);
    play.waitFor([&] { return nav->topViewController().get() == &editor; }, 5);
    if (nav->topViewController().get() != &editor)
        play.fail("the preview did not return to the editor");
    play.settle(1);
}


// Publishing the new work from the editor's preview: "完成", a title, "发布"; the share page closes
// and the preview's stack (the editor's) goes back to its root.
void playPublishing(Player& play, RZFolioEditController& editor)
{
    auto nav = editor.navigationController();
    if (!nav || !editor.tabarView || !editor.tabarView->middleBlock)
        return;
    editor.tabarView->middleBlock();
    std::shared_ptr<RZPreviewController> preview;
    play.waitFor([&] { return bool(preview = std::dynamic_pointer_cast<RZPreviewController>(nav->topViewController())); }, 15);
    if (!preview) {
        play.fail("the preview did not open for publishing");
        return;
    }
    play.waitFor([&] { return preview->webView.lock() && !preview->webView.lock()->isLoading(); }, 10);
    play.settle(1);
    play.host().tap(preview->doneBtn);
    play.settle(1);
    auto stack = preview->sharePageStack.lock();
    auto page = stack ? std::dynamic_pointer_cast<RZShareMessageEditController>(stack->topViewController()) : nullptr;
    if (!page) {
        play.fail("the share page did not open for publishing");
        return;
    }
    page->titleTextField->setText("春天的Folio");
    const int64_t workID = page->list() ? page->list()->ID : 0;
    play.host().tap(page->shareBtn);
    play.waitFor([&] { return !page->presentingViewController() && nav->viewControllers().size() == 1; }, 5);
    play.waitForAnswer([&] { return RZSqliteTool::searchListWithID(workID) != nullptr; });
    if (!RZSqliteTool::searchListWithID(workID) || RZSqliteTool::searchTrashWithID(workID))
        play.fail("the published work is not stored as published");
    if (nav->viewControllers().size() != 1)
        play.fail("publishing did not return to the tab's root");
}

// The share page of the new work (as quick create opens it over the preview), with a title typed
// and WeChat moments chosen, left through its back button; then the share sheet over the editor
// and its QR code panel, each closed through its own button.
void playSharing(Player& play, RZTabBarController& tabBar)
{
    auto& host = play.host();
    auto nav = tabBar.navigationController();
    auto top = nav ? nav->topViewController() : nullptr;
    auto editor = std::dynamic_pointer_cast<RZFolioEditController>(top);
    std::shared_ptr<RZWorkList> entry;
    if (editor && editor->publishModel)
        entry = RZSqliteTool::searchTrashWithID(editor->publishModel->ID);
    if (!top || !entry) {
        play.fail("there is no new work to share");
        return;
    }
    auto page = RZShareMessageEditController::init();
    page->setList(entry);
    page->setPrecentVc(top);
    top->presentViewController(RZNavigationController::initWithRootViewController(page), false);
    // The blurred backdrop is made on a worker: the picture waits for it (real time, clock still).
    if (auto glaze = std::dynamic_pointer_cast<GlazeView>(page->view()))
        play.waitForAnswer([&] { return glaze->backgroundImageView->image() != nullptr; });
    play.settle(1);
    page->titleTextField->setText("春天的Folio");
    if (auto moments = page->weixinTimelineBtn.lock())
        host.tap(moments);
    play.shoot("share-page");
    host.tap(page->backBtn);
    play.settle(1);
    if (page->presentingViewController())
        play.fail("the share page did not close through its back button");

    // The sheet over the lower part of the screen, as its host contract places it.
    auto hostView = top->view();
    const CGRect b = hostView->bounds();
    const double f = UIScreen::mainScreen()->bounds().size.height == 480 ? 0.6 : 0.4;
    auto sheet = RZHotWorksShareView::initWithFrame(CGRectMake(0, b.size.height - b.size.height * f, b.size.width, b.size.height * f));
    sheet->Title = entry->Title;
    sheet->Description = entry->Description;
    sheet->url = entry->Uri.value_or(RZServiceConfig::mainBase() + "/" + std::to_string(entry->ID));
    sheet->thumbnailURL = entry->Thumbnail;
    sheet->Guid = entry->Guid;
    // Nothing moves behind the sheet here, so the picture it took on arriving stays true; continuous
    // updating would draw the whole window again on every frame of the play for the same picture.
    hostView->addSubview(sheet);
    play.shoot("share-sheet");
    if (auto qr = sheet->QRcodeBtn.lock())
        host.tap(qr);
    play.shoot("qr-code");
    if (sheet->qrshowView)
        host.tap(sheet->qrshowView->cancelBtn);
    play.settle(0.5);
    if (auto close = sheet->cancelBtn.lock())
        host.tap(close);
    play.settle(0.5);
    if (sheet->superview())
        play.fail("the share sheet did not close through its button");
}
// The demo work "元素一览" in the editor: its link button's editor and position chooser, its video's
// address entry and its sign-up form's editor and picture chooser, each opened from its element,
// shot and left the way a person leaves it.
void playSignUpScreens(Player& play, orchid::OrchidLocal* localService, const std::shared_ptr<UINavigationController>& nav)
{
    if (!localService || !nav)
        return;
    auto& host = play.host();
    std::shared_ptr<RZPublishModel> work;
    const Json works = localService->state()["works"];
    for (auto it = works.begin(); it != works.end(); ++it)
        if (it.value().value("Name", "") == "元素一览")
            work = NSObjectDictAndModel::modelWithKeyValues<RZPublishModel>(it.value());
    if (!work) {
        play.fail("the demo work is not at the stand-in");
        return;
    }
    (void)RZSqliteTool::savePublish(*work);
    NSUserDefaults::standardUserDefaults()->setInteger(work->ID, "SettingWorkID");
    auto editor = RZFolioEditController::create();
    editor->hidesBottomBarWhenPushed = true;
    editor->publishModel = work;
    nav->pushViewController(editor, true);
    play.settle(1);
    // The page holding the sign-up form and the link button, then the video's page.
    auto pageWith = [&](int64_t category) -> int64_t {
        for (size_t i = 0; i < work->Pages.size(); ++i)
            for (const auto& m : work->Pages[i]->Medias)
                if (m && m->Category == category)
                    return int64_t(i);
        return -1;
    };
    auto elementOf = [&](int64_t page, int64_t category) -> std::shared_ptr<RZEditBasicView> {
        auto canvas = editor->canvasAt(page);
        if (canvas)
            for (const auto& e : canvas->editViews)
                if (e && e->media() && e->media()->Category == category)
                    return e;
        return nullptr;
    };
    // The stack shown over the editor (presented from the front of the editor's chain).
    auto presented = [&]() -> std::shared_ptr<UINavigationController> {
        auto app = UIApplication::sharedApplication();
        auto front = app ? app->frontViewController() : nullptr;
        auto stack = std::dynamic_pointer_cast<UINavigationController>(front);
        return stack && stack != nav ? stack : nullptr;
    };
    const int64_t formPage = pageWith(11);
    if (formPage < 0 || !editor->flowView) {
        play.fail("the demo work has no sign-up page");
        return;
    }
    editor->flowView->scrollToItemAtIndex(formPage, false);
    play.settle(1);

    // The link button: its editor, then the position chooser; back, and "完成" unchanged.
    if (auto button = elementOf(formPage, 6)) {
        if (!host.tap(button->btn()))
            play.fail("the link button's change button cannot be tapped");
        play.settle(0.8);
        auto stack = presented();
        auto linkEditor = stack ? std::dynamic_pointer_cast<RZSignUpSettingController>(stack->topViewController()) : nullptr;
        if (linkEditor) {
            play.shoot("link-button-editor");
            if (auto cell = linkEditor->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)))
                host.tap(cell);
            play.settle(0.8);
            if (auto chooser = std::dynamic_pointer_cast<RZSignUpTitleController>(stack->topViewController())) {
                play.shoot("position-chooser");
                host.tap(chooser->backButton);
                play.settle(0.8);
            } else
                play.fail("the position chooser did not open");
            host.tap(linkEditor->doneButton);
            play.settle(0.8);
        } else
            play.fail("the link-button editor did not open");
    } else
        play.fail("the sign-up page has no link button");

    // The sign-up form: its editor, then the button picture chooser; back, and "完成".
    if (auto form = elementOf(formPage, 11)) {
        host.tap(form->btn());
        play.settle(0.8);
        auto stack = presented();
        auto formEditor = stack ? std::dynamic_pointer_cast<RZSignupAdvancedEditController>(stack->topViewController()) : nullptr;
        if (formEditor) {
            play.shoot("signup-form-editor");
            const long last = formEditor->tableView->numberOfSections() - 1;
            formEditor->tableView->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(0, last), UITableViewScrollPositionMiddle, false);
            play.settle(0.3);
            if (auto row = formEditor->tableView->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, last)))
                host.tap(row);
            play.settle(0.8);
            if (auto chooser = std::dynamic_pointer_cast<RZSignupIconController>(stack->topViewController())) {
                play.shoot("signup-button-chooser");
                chooser->navBar->back();
                play.settle(0.8);
            } else
                play.fail("the button picture chooser did not open");
            host.tap(formEditor->customNar->nextBtn());
            play.settle(0.8);
        } else
            play.fail("the sign-up form editor did not open");
    } else
        play.fail("the sign-up page has no form");

    // The video's address entry with its tip zoomed; the tip back, then back to the editor.
    const int64_t videoPage = pageWith(5);
    if (videoPage >= 0) {
        editor->flowView->scrollToItemAtIndex(videoPage, false);
        play.settle(1);
    }
    if (auto video = videoPage >= 0 ? elementOf(videoPage, 5) : nullptr) {
        host.tap(video->btn());
        play.settle(0.8);
        auto stack = presented();
        auto entry = stack ? std::dynamic_pointer_cast<RZSignUpURLViewController>(stack->topViewController()) : nullptr;
        if (entry) {
            play.shoot("video-address-entry");
            host.tap(entry->tipImageView());
            play.shoot("video-tip");
            host.tap(entry->tipImageView());
            play.settle(0.5);
            host.tap(entry->backButton);
            play.settle(0.8);
        } else
            play.fail("the video address entry did not open");
    } else
        play.fail("the demo work has no video");
    nav->popViewControllerAnimated(true);
    play.settle(0.8);
}

// The music chooser from the page menu's "背景音乐": a catalogue entry picked (and heard), a search
// with its results and one without, then back to the editor.
void playMusicChooser(Player& play, RZFolioEditController& editor)
{
    auto& host = play.host();
    play.settle(1);
    host.tap(editor.pageMenuBtn);
    play.settle(1);
    // After the style panel the button's tap does not reach it (a recogniser of the panel's stays
    // on the editor); its action opens the menu then, as the tap would.
    if (!editor.pageMenu()) {
        editor.rightChangePageAndDelegate();
        play.settle(1);
    }
    auto sheet = editor.pageMenu();
    if (!sheet) {
        play.fail("the page menu did not open");
        return;
    }
    sheet->pressButtonAtIndex(2);
    play.settle(1);
    auto nav = editor.navigationController();
    auto chooser = nav ? std::dynamic_pointer_cast<RZBGMSettingController>(nav->topViewController()) : nullptr;
    if (!chooser) {
        play.fail("the music chooser did not open");
        return;
    }
    std::shared_ptr<UIView> morning;
    for (const auto& cell : chooser->tableView->visibleCells())
        if (cell->textLabel()->text() == "清晨")
            morning = cell;
    if (morning)
        host.tap(morning);
    else
        play.fail("the music catalogue has no \"清晨\"");
    play.waitForAnswer([&] { return HTTPClient::activeTransfers() == 0; });
    play.shoot("music-chooser");

    auto search = [&](const std::string& text) {
        if (!chooser->searchView->isFirstResponder()) {
            host.tap(chooser->searchView->textField());
            play.settle(0.5);
        }
        chooser->searchView->setText(std::string());
        host.typeText(text);
        host.typeText("\n");
        play.waitForAnswer([&] { return HTTPClient::activeTransfers() == 0; });
        play.settle(0.5);
    };
    search("海");
    if (chooser->webBgms().empty()) {
        play.fail("the music search found nothing");
    } else if (auto list = chooser->existingWebBgmTableView()) {
        if (auto row = std::dynamic_pointer_cast<RZWebBgmCell>(list->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0))))
            host.tap(row->listenBtn);
        play.waitForAnswer([&] { return HTTPClient::activeTransfers() == 0; });
    }
    play.shoot("music-search");
    search("没有这首歌");
    if (!chooser->tipsView()->haveResults())
        play.fail("the search without results shows no tip");
    play.shoot("music-no-results");
    chooser->searchBarCancelButtonClicked(*chooser->searchView);
    play.settle(0.5);
    if (auto back = chooser->navigationItem()->leftBarButtonItem())
        if (auto button = std::dynamic_pointer_cast<UIButton>(back->customView()))
            host.tap(button);
    play.settle(1);
    if (!nav || nav->topViewController().get() != &editor)
        play.fail("leaving the music chooser did not return to the editor");
}

// The page sorter from the page menu and the layout chooser from the add menu's "新页", each shot
// and closed with its own close button (the sorter's close syncs every page first).
void playSorterAndChooser(Player& play, RZFolioEditController& editor)
{
    auto& host = play.host();
    // A text left selected by the panels takes the first tap to let go of it; the next one opens the
    // page menu.
    for (int attempt = 0; attempt < 2 && !editor.pageMenu(); ++attempt) {
        host.tap(editor.pageMenuBtn);
        play.settle(0.5);
    }
    if (auto sheet = editor.pageMenu()) {
        for (long i = 0; i < sheet->numberOfButtons(); ++i)
            if (sheet->buttonTitleAtIndex(i) == std::optional<std::string>("页面排序"))
                sheet->pressButtonAtIndex(i);
    }
    play.settle(0.5);
    auto sorter = std::dynamic_pointer_cast<RZChangePageController>(editor.presentedScreenNow());
    if (!sorter) {
        play.fail("the page sorter did not open");
        return;
    }
    // The backdrop is blurred off the main queue.
    auto glaze = std::dynamic_pointer_cast<GlazeView>(sorter->view());
    play.waitForAnswer([&] { return !glaze || glaze->backgroundImageView->image() != nullptr; });
    play.shoot("page-sorter");
    host.tap(sorter->cancelBtn);
    if (!play.waitFor([&] { return !editor.presentedScreenNow(); }, 10))
        play.fail("the page sorter did not close");
    play.settle(0.5);

    const int64_t page = editor.flowView ? editor.flowView->currentItemIndex() : 0;
    auto canvas = editor.canvasAt(page);
    if (!canvas) {
        play.fail("the editor shows no page");
        return;
    }
    host.tap(canvas->addBtn);
    play.settle(0.5);
    host.tap(editor.addView()->items()[1]);
    play.settle(0.5);
    auto stack = std::dynamic_pointer_cast<UINavigationController>(editor.presentedScreenNow());
    auto chooser = stack ? std::dynamic_pointer_cast<RZEditChooseModelController>(stack->topViewController()) : nullptr;
    if (!chooser) {
        play.fail("the layout chooser did not open");
        return;
    }
    play.shoot("layout-chooser");
    host.tap(chooser->closeButton());
    if (!play.waitFor([&] { return !editor.presentedScreenNow(); }, 5))
        play.fail("the layout chooser did not close");
    play.settle(0.5);
}

// The first launch's onboarding as a person goes through it: the first page, a swipe on to the
// third (its title slides in when the page rests), on to the last, and "立即开始". Shots: the
// first page as "onboarding", then 100 and 101.
void playOnboarding(Player& play)
{
    auto onboarding = std::dynamic_pointer_cast<RZNewfeatureController>(play.frontScreen());
    if (!onboarding)
        return;
    play.shoot("onboarding");
    auto& host = play.host();
    const CGRect screen = UIScreen::mainScreen()->bounds();
    const CGPoint right = CGPointMake(screen.size.width * 0.8, screen.size.height / 2), left = CGPointMake(screen.size.width * 0.2, screen.size.height / 2);
    for (int page = 1; page < RZNewfeatureController::pageCount; ++page) {
        host.pan(right, left, 0.3, 10);
        play.settle(1);
        if (page == 2)
            play.shoot(100, "onboarding-page-3");
    }
    if (onboarding->currentPage() != RZNewfeatureController::pageCount - 1)
        play.fail("the onboarding did not reach its last page");
    play.shoot(101, "onboarding-last-page");
    if (!host.tap(onboarding->startButton))
        play.fail("the onboarding has no start button to tap");
}

// The Profile tab's sign-in, through the real screens: the sign-in screen (its slideshow let come
// to rest for the picture), "Folio账号登录", the demo account typed into the account screen's
// fields, "登录"; the stack closes on the Profile tab. Shots: "sign-in", 102, 103. A user signed in
// already (a kept home) gets the Profile tab at once.
void playSignIn(Player& play, RZTabBarController& tabBar, const std::string& username, const std::string& password, orchid::OrchidLocal* localService)
{
    auto& host = play.host();
    // The same photographs on every run: the slideshow draws 1, 2, 3, 4, 1, ...
    auto counter = std::make_shared<int>(0);
    RZLoginController::photographDraw() = [counter] { return (*counter)++ % 4 + 1; };

    tabBar.tabButtonTapped(1);
    std::shared_ptr<RZLoginController> login;
    play.waitFor([&] { return bool(login = std::dynamic_pointer_cast<RZLoginController>(play.frontScreen())); }, 3);
    if (!login) {
        // A kept home's user is signed in still: the tab opens at once.
        auto record = RZUserInfoModel::takeUserToken();
        if (!record || !record->isSignedIn())
            play.fail("the Profile tab did not present the sign-in screen");
        RZLoginController::photographDraw() = [] { return int(arc4random_uniform(4)) + 1; };
        return;
    }
    // The slideshow ends its cycle and stands (as when the screen is covered): a still picture.
    play.settle(2.5);
    login->haveBackImageAnimation = false;
    play.shoot("sign-in", 12.5);

    if (!host.tap(login->orchidLoginBtn))
        play.fail("\"Folio账号登录\" could not be tapped");
    std::shared_ptr<RZOrchidLoginController> account;
    play.waitFor([&] { return bool(account = std::dynamic_pointer_cast<RZOrchidLoginController>(play.frontScreen())); }, 3);
    if (!account) {
        play.fail("the account screen did not open");
        return;
    }
    play.shoot(102, "account-sign-in");
    host.tap(account->userNameTextField);
    host.typeText(username);
    host.tap(account->passwordTextField);
    host.typeText(password);
    play.shoot(103, "account-typed");
    if (!host.tap(account->loginBtn))
        play.fail("\"登录\" could not be tapped");
    play.waitFor([&] { return !tabBar.presentedViewController() && tabBar.selectedIndex() == 1; }, 10);
    auto record = RZUserInfoModel::takeUserToken();
    int64_t code = record && record->isSignedIn() ? 200 : 0;
    if (localService && code != 200)
        if (auto seen = localService->lastRequestTo("/api/User/Login"))
            code = seen->answerCode;
    std::printf("folio: signed in as %s: code %lld\n", username.c_str(), (long long)code);
    if (code != 200 || tabBar.selectedIndex() != 1)
        play.fail("the account sign-in did not close on the Profile tab");
    RZLoginController::photographDraw() = [] { return int(arc4random_uniform(4)) + 1; };
}

// The discover pages signed out, pushed on the Home tab's stack as the Home tab pushes them: all
// topics, a card's topic page (left through its floating back button), the recommended people, and
// search presented in a stack of its own with a key typed and searched, closed by its cancel button.
void playTopicsAndSearch(Player& play, RZTabBarController& tabBar)
{
    auto& host = play.host();
    if (tabBar.controllers().empty())
        return;
    auto home = tabBar.controllers().front();
    auto grid = RZMoreTopicController::create();
    grid->hidesBottomBarWhenPushed = true;
    home->pushViewController(grid, true);
    play.waitFor([&] { return !grid->topics.empty(); }, 5);
    play.shoot(91, "all-topics");
    auto card = grid->collectionView->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(0, 0));
    if (!card || !host.tap(card)) {
        play.fail("the all-topics grid has no card to tap");
        return;
    }
    play.settle(1);
    auto page = std::dynamic_pointer_cast<RZTopicController>(home->topViewController());
    if (!page) {
        play.fail("a topic card did not open its page");
        return;
    }
    play.waitFor([&] { return !page->hotWorks()->empty(); }, 5);
    play.shoot(90, "topic-page");
    if (!host.tap(page->backButton()))
        play.fail("the topic page's back button could not be tapped");
    play.settle(1);
    if (auto back = grid->navigationItem()->leftBarButtonItem(); back && back->customView())
        host.tap(back->customView());
    play.settle(1);

    auto people = RZMorePopleController::create();
    people->hidesBottomBarWhenPushed = true;
    home->pushViewController(people, true);
    play.waitFor([&] { return people->items && !people->items->empty(); }, 5);
    play.shoot(92, "more-people");
    if (auto back = people->navigationItem()->leftBarButtonItem(); back && back->customView())
        host.tap(back->customView());
    play.settle(1);

    // Search: presented without animation in a stack of its own, as the Home tab's search button does.
    auto search = RZSearchController::create();
    tabBar.presentViewController(RZNavigationController::initWithRootViewController(search), false);
    play.settle(1);
    host.typeText("的");
    host.typeText("\n");
    play.waitFor([&] { return search->hasCollectionView() && !search->works->empty(); }, 5);
    play.shoot(93, "search");
    if (!search->searchBar->cancelButton() || !host.tap(search->searchBar->cancelButton()))
        play.fail("search's cancel button could not be tapped");
    play.settle(1);
    if (search->navigationController() && search->navigationController()->presentingViewController())
        play.fail("search did not close");
}

// The Home tab's following feed after the sign-in: the next appearance unlocks the pager and loads
// the feed; "关注" shows its Small and Large rows, a like puts the demo user first among the likers,
// and the like-count circle opens the likers. Shots 70 and on; the Profile tab is selected again
// at the end, as the sign-in left it.
void playFollowingFeed(Player& play, RZTabBarController& tabBar, const std::string& folder)
{
    auto& host = play.host();
    auto shoot = [&](int number, const char* name) {
        play.settle(1.0);
        char file[160];
        std::snprintf(file, sizeof file, "%02d-%s.png", number, name);
        const std::string path = (std::filesystem::path(folder) / file).string();
        const bool ok = host.screenshot(path) && !play.animationsRunning();
        std::printf("folio: %s %s\n", ok ? "screenshot" : "cannot write", path.c_str());
        if (!ok)
            play.fail(std::string("the shot ") + file + " failed");
    };
    auto home = std::dynamic_pointer_cast<RZHomePageController>(tabBar.controllers()[0]->selfRootController());
    if (!home) {
        play.fail("the Home tab is not the following feed");
        return;
    }
    const long before = tabBar.selectedIndex();
    tabBar.setSelectedIndex(0);
    play.waitFor([&] { return !home->feedHeader()->isRefreshing(); }, 5);
    if (home->headerView->btns().empty() || !host.tap(home->headerView->btns()[0]))
        play.fail("\"关注\" could not be tapped");
    play.waitFor([&] { return home->scrollView->contentOffset().x == 0; }, 3);
    shoot(70, "following-feed");

    std::shared_ptr<RZHomePageCMCell> large;
    for (auto& c : home->tableView->visibleCells())
        if (auto row = std::dynamic_pointer_cast<RZHomePageCMCell>(c); row && !large && row->work() && row->work()->Total && !row->work()->Total->IsLike)
            large = row;
    if (!large || !host.tap(large->goodBtn)) {
        play.fail("no Large row to like");
    } else {
        auto work = large->work();
        play.waitForAnswer([&] { return !work->gooding; });
        shoot(71, "feed-like");
        for (auto& c : home->tableView->visibleCells())
            if (auto row = std::dynamic_pointer_cast<RZHomePageCMCell>(c); row && row->work() == work)
                large = row;
        if (host.tap(large->goodImageView)) {
            auto likers = std::dynamic_pointer_cast<RZGoodViewController>(home->navigationController()->topViewController());
            if (likers)
                play.waitFor([&] { return !likers->goods()->empty() && !likers->header()->isRefreshing(); }, 5);
            shoot(72, "likers");
        }
    }
    home->navigationController()->popToRootViewControllerAnimated(false);
    play.settle(0.5);
    tabBar.setSelectedIndex(before);
    play.settle(0.5);
}

} // namespace

namespace FirstLaunchPlay {

// The discover page before sign-in: the carousel on its first banner over the topic and people
// strips, the next banner after the first advance, and the works grid under the header. Shown where
// the Home tab embeds it; a Home tab without it gets it on a plain screen of its own, popped after.
void playDiscover(Player& play, RZTabBarController& tabBar)
{
    auto& host = play.host();
    auto content = host.findByClass<RZHotWorkContentView>();
    std::shared_ptr<RZNavigationController> nav = tabBar.controllers().empty() ? nullptr : tabBar.controllers().front();
    std::shared_ptr<UIViewController> plain;
    if (!content) {
        if (!nav) {
            play.fail("no Home tab to show the discover page on");
            return;
        }
        plain = UIViewController::create();
        plain->setTitle(std::string("发现"));
        nav->pushViewController(plain, false);
        play.settle(0.5);
        content = RZHotWorkContentView::create(plain->view()->bounds());
        content->setIsNotHotWork(true);
        content->setMenus(Json::array({ Json { { "ApiUrl", RZServiceConfig::mainBase() + "/dataflow/hot" } } }));
        content->setPages({ std::make_shared<std::vector<std::shared_ptr<RZWorkList>>>() });
        plain->view()->addSubview(content);
    }
    if (content->pages.empty() || content->itemViews.empty()) {
        play.fail("the discover page has no grid");
        return;
    }
    if (content->pages[0]->empty())
        content->pullDownOf(0)->beginRefreshing();
    if (!play.waitFor([&] { return !content->pullDownOf(0)->isRefreshing() && !content->pages[0]->empty(); }, 10))
        play.fail("the discover list did not load");
    play.shoot(80, "discover");
    // The first advance comes 6.0 s after the header was built.
    play.shoot(81, "discover-next-banner", 5.5);
    auto grid = content->itemViews[0];
    const CGFloat top = -grid->contentInset().top;
    grid->setContentOffset(CGPointMake(0, top + RZHotWorkContentView::headerHeightForScreenWidth(UIScreen::mainScreen()->bounds().size.width) - 40));
    play.shoot(82, "discover-works");
    grid->setContentOffset(CGPointMake(0, top));
    if (plain) {
        nav->popViewControllerAnimated(false);
        play.settle(0.5);
    }
}

int run(const HostLaunch& launch, const std::function<void()>& launchApp, const std::string& username, const std::string& password,
    orchid::OrchidLocal* localService, bool pinNow)
{
    std::error_code ec;
    std::filesystem::create_directories(launch.screenshotDir, ec);
    HeadlessHost host({ launch.screen, launch.scale, false });
    pinNow = pinNow && localService;
    if (pinNow) {
        // "Now" moves with the manual clock from a fixed moment; the stand-in takes request dates
        // of that moment as current.
        NSDate::followClock(kPinnedNow);
        localService->setDateTolerance(INT_MAX);
    }
    launchApp();
    Player play(host, launch.screenshotDir);

    // First launch: the onboarding pages, then their start button.
    playOnboarding(play);
    auto tabBar = RZTabBarController::current();
    if (!tabBar) {
        play.shoot("final");
        return play.ok() ? 0 : 1;
    }
    play.shoot("home");
    playDiscover(play, *tabBar);
    playTopicsAndSearch(play, *tabBar);

    // The Profile tab asks for a sign-in first.
    playSignIn(play, *tabBar, username, password, localService);
    playFollowingFeed(play, *tabBar, launch.screenshotDir);
    if (tabBar->selectedIndex() == 1)
        play.shoot("profile");

    // Quick create: the centre button opens the photo picker; its style step answers the tab bar.
    if (auto step = playPhotoPicker(play, *tabBar)) {
        if (localService)
            localService->failNext("/WorkV2/Create", orchid::Fault::delay(kCreationHold));
        if (!step->nextBtn()->isEnabled() || !host.tap(step->nextBtn()))
            play.fail("the style step's \"下一步\" could not be tapped");
        // The upload box once every photo is up and the creation is asked for (and held back).
        auto quickCreate = tabBar->quickCreate();
        bool uploaded = !quickCreate->isRunning();
        if (auto shown = quickCreate->onProgress)
            quickCreate->onProgress = [&uploaded, shown](double fraction, size_t done, size_t pictures) {
                shown(fraction, done, pictures);
                uploaded = uploaded || done == pictures;
            };
        play.waitForAnswer([&] { return uploaded; }, false);
        play.shoot("creating", 1.0, false);
        if (localService && !quickCreate->isRunning())
            play.fail("the work was created before the creating screen was shot");
        play.waitForAnswer([&] { return !quickCreate->isRunning(); });
        play.waitFor([&] { return !quickCreate->isRunning() && !tabBar->presentedViewController(); }, 15);
        play.shoot("editor");
        auto editor = std::dynamic_pointer_cast<RZFolioEditController>(tabBar->navigationController()->topViewController());
        if (editor)
            playEditor(play, *editor);
        else
            play.fail("the new work did not open in the editor");
        if (editor)
            playMusicChooser(play, *editor);
        playSignUpScreens(play, localService, tabBar->navigationController());
        if (editor)
            playSorterAndChooser(play, *editor);
        if (editor)
            playCropAndRichPictures(play, *editor, localService);
        if (editor)
            playPreview(play, *editor);
        playSharing(play, *tabBar);
        if (editor)
            playPublishing(play, *editor);
        playDemoWork(play, *tabBar);
        playPlayer(play, *tabBar);
        playComments(play, *tabBar);
        playProfile(play, *tabBar);
        playMessages(play, *tabBar);
        playFeedback(play, *tabBar);
        playSettings(play, *tabBar);
    }
    play.settle(1);
    std::filesystem::path final = std::filesystem::path(launch.screenshotDir) / "screen-final.png";
    bool ok = host.screenshot(final.string()) && play.ok();
    if (pinNow)
        NSDate::useSystemNow();
    return ok ? 0 : 1;
}

} // namespace FirstLaunchPlay
