/*
 * Carries out actions on a user's own works: opening one in the editor, changing its visibility,
 * closing it into the drafts and deleting it. Opening uses the stored copy or downloads a new one,
 * as editPlan decides, and both ways end in openEditor. The other changes go to the service first,
 * and the local tables, counts and home feed follow from the success handler. The host screen is
 * held weakly, so an answer may arrive after it has gone; handlers keep the entry and the HUD
 * themselves for that reason.
 */
#include <Profile/Model/RZOwnWorkActions.h>

#include <Edit/Controller/RZFolioEditController.h>
#include <Edit/Model/RZPublishModel.h>
#include <Foundation/Log.h>
#include <HUD/HUDView.h>
#include <Foundation/NSURL.h>
#include <Foundation/NSUserDefaults.h>
#include <Main/Controller/RZNavigationController.h>
#include <Main/Controller/RZTabBarController.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Model/RZWorkList.h>
#include <Main/Other/RZAlert.h>
#include <Main/Other/RZHUDToast.h>
#include <Main/Tools/RZCleanCaches.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <Relationship/Controller/RZHomePageController.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UIViewController.h>

#include <algorithm>

namespace {

// Looked up again when an answer arrives instead of being kept, because a captured view would
// outlive its screen. The result is null once the host is gone.
std::shared_ptr<UIView> viewOf(const std::weak_ptr<UIViewController>& host)
{
    auto screen = host.lock();
    return screen ? screen->view() : nullptr;
}

// A download answer is a work when its "data" is a dictionary holding a list of pages.
std::shared_ptr<RZPublishModel> workOf(const Json& answer)
{
    // Checked before the conversion so that an answer without pages does not become an empty work
    // that download() would store. An empty "Pages" list passes; a missing one, or a "data" that
    // is null, does not.
    const Json* data = JSON::find(answer, "data");
    if (!data || !data->is_object())
        return nullptr;
    const Json* pages = JSON::find(*data, "Pages");
    if (!pages || !pages->is_array())
        return nullptr;
    return NSObjectDictAndModel::modelWithKeyValues<RZPublishModel>(*data, DictScope::Service);
}

bool isOldEditionAnswer(const RZFailure& failure)
{
    if (!failure.isAnswer())
        return false;
    // The case is recognised by the words "旧版" in the message, not by a code. If the service words
    // it differently, the user gets the general error instead of the download offer.
    const Json* message = JSON::find(failure.answer, "message");
    return message && message->is_string() && message->get<std::string>().find("旧版") != std::string::npos;
}

void showOldEditionAlert()
{
    RZAlert::show(std::string("提示"), std::string("抱歉！新版不支持修改旧版作品。您可以下载Folio怀旧版\n修改此作品。"), std::string("知道了"),
        { "去下载" }, RZOwnWorkActions::kOldEditionTag, [](long button) {
            // Button 0 is the cancel button; the listed buttons count from 1. The two
            // confirmations below rely on the same numbering.
            if (button == 0)
                return;
            if (auto url = NSURL::URLWithString(RZOwnWorkActions::oldEditionPage()))
                if (auto app = UIApplication::sharedApplication())
                    app->openURL(url);
        });
}

// The sign-in record's counts after a close (-1 published, +1 draft) or a delete (-1 draft), never
// below 0, written through a fresh copy.
void changeCounts(int64_t published, int64_t drafts)
{
    auto record = RZUserInfoModel::takeUserToken();
    if (!record)
        return;
    // Each count is clamped by itself: closing a work with AllWorks at 0 and RecycleWorks at 3
    // leaves 0 and 4.
    record->AllWorks = std::max<int64_t>(0, record->AllWorks + published);
    record->RecycleWorks = std::max<int64_t>(0, record->RecycleWorks + drafts);
    RZUserInfoModel::archiveUserModel(record);
}

} // namespace

// The caller has to keep the returned object while a download runs. The download's handlers hold
// it weakly, and without it they hide the HUD and open nothing.
std::shared_ptr<RZOwnWorkActions> RZOwnWorkActions::create(const std::shared_ptr<UIViewController>& host)
{
    auto actions = makeObject<RZOwnWorkActions>();
    actions->m_host = host;
    return actions;
}

// --- Editing -------------------------------------------------------------------------------------

RZOwnWorkActions::EditPlan RZOwnWorkActions::editPlan(const RZWorkList& entry)
{
    EditPlan plan;
    auto stored = RZSqliteTool::searchPublishWithID(entry.ID);
    int64_t version = RZSqliteTool::searchWorkVerWith(entry.ID);
    // Version 0 stands for none recorded. The entry's own version is then adopted and stored, so
    // an existing local copy counts as current. A failed write is logged, and this plan goes on
    // with the adopted number.
    if (version == 0) {
        version = entry.EditorVer;
        if (!RZSqliteTool::saveWorkVerWith(entry.ID, version))
            Log::warning("own work: the editor version was not stored");
    }
    plan.version = version;
    // A local copy is used only if it is at least as new as the list entry. With version 3
    // recorded and 5 in the entry, stored stays empty; with 5 and 5 the copy opens. The theme
    // comes from the entry, as it does after a download.
    if (stored && version >= entry.EditorVer) {
        stored->ThemeId = entry.ThemeId;
        plan.stored = stored;
    }
    return plan;
}

void RZOwnWorkActions::edit(const std::shared_ptr<RZWorkList>& entry, std::function<void()> shareBack)
{
    if (!entry)
        return;
    EditPlan plan = editPlan(*entry);
    if (plan.download())
        download(entry, std::move(shareBack));
    else
        openEditor(plan.stored, plan.version, std::move(shareBack));
}

void RZOwnWorkActions::download(const std::shared_ptr<RZWorkList>& entry, std::function<void()> shareBack)
{
    if (!entry)
        return;
    std::shared_ptr<HUDView> hud = RZHUDToast::showMessage(std::string("努力加载中"), viewOf(m_host));
    std::weak_ptr<RZOwnWorkActions> weak = self<RZOwnWorkActions>();
    const int64_t workID = entry->ID;
    RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + "/WorkV2/WorkData", Json { { "workId", workID } },
        [weak, hud, entry, workID, shareBack](const Json& answer) {
            // Hidden before the weak check, since returning first would leave the HUD on a screen
            // that may still be showing.
            if (hud)
                hud->hide(true);
            auto me = weak.lock();
            if (!me)
                return;
            auto view = viewOf(me->m_host);
            auto work = workOf(answer);
            if (!work) {
                // What is not a work opens nothing and stores nothing.
                RZHUDToast::showError(std::string("出错啦"), view);
                return;
            }
            // The ID and theme come from the request and the entry, not from the answer. They are
            // set before saving because editPlan later looks the work up by this ID.
            work->ID = workID;
            work->ThemeId = entry->ThemeId;
            // The version is written only after the work itself was stored, so a failed save does
            // not mark an older local copy as current. With both stored, the next edit of the same
            // version needs no download. The editor opens even when storing failed.
            if (!RZSqliteTool::savePublish(*work) || !RZSqliteTool::saveWorkVerWith(workID, entry->EditorVer))
                Log::warning("own work: the downloaded work was not stored");
            me->openEditor(work, entry->EditorVer, shareBack);
        },
        [weak, hud](const RZFailure& failure) {
            if (hud)
                hud->hide(true);
            auto me = weak.lock();
            if (!me)
                return;
            auto view = viewOf(me->m_host);
            if (isOldEditionAnswer(failure))
                showOldEditionAlert();
            else
                RZHUDToast::showError(std::string("出错啦"), view);
        });
}

void RZOwnWorkActions::openEditor(const std::shared_ptr<RZPublishModel>& work, int64_t version, std::function<void()> shareBack)
{
    auto host = m_host.lock();
    if (!work || !host)
        return;
    // The editor reads the work's ID from the defaults as it starts.
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setInteger(work->ID, "SettingWorkID");
    defaults->synchronize();
    auto editor = RZFolioEditController::create();
    editor->publishModel = work;
    // Has to be set before the push, which is when UIKit reads it. The work, its version and the
    // callback are also in place by then.
    editor->setHidesBottomBarWhenPushed(true);
    editor->workVer = version;
    editor->shareBackBlock = std::move(shareBack);
    if (auto nav = host->navigationController())
        nav->pushViewController(editor, true);
}

std::string RZOwnWorkActions::oldEditionPage()
{
    // Keeps the scheme, host and port of the service base and drops its path: a base with port
    // 8080 and path /api keeps the 8080 but loses /api. A base without scheme or host leaves just
    // the page's path.
    auto base = NSURL::URLWithString(RZServiceConfig::mainBase());
    if (!base || base->scheme().empty() || base->host().empty())
        return "/oldlove.html";
    std::string address = base->scheme() + "://" + base->host();
    if (base->port())
        address += ":" + std::to_string(*base->port());
    return address + "/oldlove.html";
}

// --- Visibility ----------------------------------------------------------------------------------

namespace {

void sendVisibility(const std::shared_ptr<RZWorkList>& entry, int64_t visibility, const std::optional<std::string>& password,
    std::function<void(bool)> done)
{
    // Without an entry the callback is answered at once, before this function returns, so callers
    // should be ready for it to run during the call.
    if (!entry) {
        if (done)
            done(false);
        return;
    }
    auto p = LXMutableDictionary::dictionary();
    if (password)
        p->setObject(Json(*password), "accessPwd");
    p->setObject(Json(visibility), "Visibility");
    p->setObject(Json(entry->ID), "workId");
    RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + "/WorkV2/VisibilityWork", p,
        [entry, visibility, done](const Json&) {
            // The shared entry changes only after the service agreed, so whoever else holds it
            // sees the new value then, and after a refusal still the old one. A failed local write
            // does not turn the result into false.
            entry->Public = visibility;
            if (!RZSqliteTool::saveWorkList(NSObjectDictAndModel::toDictionary(*entry)))
                Log::warning("own work: the new visibility was not stored");
            if (done)
                done(true);
        },
        [done](const RZFailure& failure) {
            Log::info("own work: visibility refused: " + failure.description());
            if (done)
                done(false);
        });
}

} // namespace

void RZOwnWorkActions::setVisibility(const std::shared_ptr<RZWorkList>& entry, int64_t visibility, std::function<void(bool)> done)
{
    sendVisibility(entry, visibility, std::nullopt, std::move(done));
}

void RZOwnWorkActions::setAccessPassword(const std::shared_ptr<RZWorkList>& entry, const std::string& password, std::function<void(bool)> done)
{
    // Visibility 4 goes out together with the password here; setVisibility sends no password,
    // whatever value it is given.
    sendVisibility(entry, 4, password, std::move(done));
}

// --- Close and delete ----------------------------------------------------------------------------

void RZOwnWorkActions::confirmClose(int64_t workID, std::function<void(int64_t)> then)
{
    RZAlert::show(std::string("确定关闭该作品？"), std::string("它将被放进草稿"), std::string("取消"), { "确定" }, kConfirmTag,
        [workID, then](long button) {
            // This only asks. Cancelling calls nothing, and the close itself is left to the
            // callback, which receives the ID alone.
            if (button != 0 && then)
                then(workID);
        });
}

void RZOwnWorkActions::confirmDelete(int64_t workID, std::function<void(int64_t)> then)
{
    RZAlert::show(std::string("确定删除该作品？"), std::string("删除后将无法恢复"), std::string("取消"), { "确定" }, kConfirmTag,
        [workID, then](long button) {
            if (button != 0 && then)
                then(workID);
        });
}

bool RZOwnWorkActions::applyClose(const RZWorkList& entry)
{
    bool ok = RZSqliteTool::deleteListWithID(entry.ID);
    // The call stands left of && so that it runs even when the step before failed; the other way
    // round, ok being false would skip it. The service has already closed the work, so each local
    // step is tried and the result tells whether the store took them all.
    ok = RZSqliteTool::saveTrashList(NSObjectDictAndModel::toDictionary(entry)) && ok;
    changeCounts(-1, +1);
    removeFromHomeFeed(entry.ID);
    return ok;
}

bool RZOwnWorkActions::applyDelete(const RZWorkList& entry)
{
    bool ok = RZSqliteTool::deleteTrashWithID(entry.ID);
    ok = RZSqliteTool::deletePublishWithID(entry.ID) && ok;
    ok = RZSqliteTool::deleteMainsettingWithID(entry.ID) && ok;
    // A delete takes a work out of the drafts, so the published count stays as it is.
    changeCounts(0, -1);
    // The work's cached files lie in a folder named after its ID, so work 42 loses the folder 42
    // under the caches directory, whatever the tables answered.
    RZCleanCaches::clearCachesWithFilePath(RZCleanCaches::CachesDirectory() + "/" + std::to_string(entry.ID));
    return ok;
}

void RZOwnWorkActions::removeFromHomeFeed(int64_t workID)
{
    auto tabs = RZTabBarController::current();
    if (!tabs || tabs->controllers().empty())
        return;
    // The feed is expected at the root of the first tab. If another screen is there, or no tabs
    // exist yet, nothing happens.
    if (auto home = std::dynamic_pointer_cast<RZHomePageController>(tabs->controllers().front()->selfRootController()))
        home->removeWorksOf(workID);
}

namespace {

// One service call under a HUD on the host's view; the local half runs on code 200 only.
void changeOnService(const std::weak_ptr<UIViewController>& host, const std::shared_ptr<RZWorkList>& entry,
    void (*call)(int64_t, RZNetWorkTool::Success, RZNetWorkTool::Error), bool (*apply)(const RZWorkList&),
    std::function<void(bool)> done)
{
    if (!entry) {
        if (done)
            done(false);
        return;
    }
    // The HUD itself is kept: the screen may be gone when the answer comes.
    std::shared_ptr<HUDView> hud = RZHUDToast::showMessage(std::nullopt, viewOf(host));
    call(entry->ID,
        [hud, entry, apply, done](const Json&) {
            if (hud)
                hud->hide(true);
            // A local failure is logged, but done still gets true, because the service has already
            // made the change.
            if (!apply(*entry))
                Log::warning("own work: the store did not take every change: " + RZSqliteTool::lastError());
            if (done)
                done(true);
        },
        [host, hud, done](const RZFailure& failure) {
            if (hud)
                hud->hide(true);
            auto view = viewOf(host);
            Log::info("own work: the service refused: " + failure.description());
            RZHUDToast::showError(std::string("出错啦"), view);
            if (done)
                done(false);
        });
}

} // namespace

void RZOwnWorkActions::close(const std::shared_ptr<RZWorkList>& entry, std::function<void(bool)> done)
{
    // The service call and the local half have to belong together: RecycleWithID with applyClose
    // here, DeletePublishWithID with applyDelete in remove(). A mixed pair would leave the local
    // tables telling something else than the service.
    changeOnService(m_host, entry, &RZNetWorkTool::RecycleWithID, &RZOwnWorkActions::applyClose, std::move(done));
}

void RZOwnWorkActions::remove(const std::shared_ptr<RZWorkList>& entry, std::function<void(bool)> done)
{
    changeOnService(m_host, entry, &RZNetWorkTool::DeletePublishWithID, &RZOwnWorkActions::applyDelete, std::move(done));
}
