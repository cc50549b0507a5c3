#pragma once
// The actions on one of the signed-in user's own works, shared by the profile page and the own-work
// viewer: editing (the editor version check, the download, opening the editor), visibility and access
// password, closing a published work (back to the drafts) and deleting a draft for good.
//
// How the two screens use it. Each makes one with its own screen as `host` (the view that carries the
// HUDs and toasts, the stack the editor is pushed on) and keeps it as long as it lives.
//   - Edit: `edit(entry, shareBack)`. The profile page hands a share-back block that shows its works
//     tab again (header index 111); the viewer hands none.
//   - Visibility and password: the privacy screen's answers go to `setVisibility` / `setAccessPassword`;
//     on success the entry's `Public` and the works cache are already changed, and the page reloads its
//     grid (the viewer has nothing to add).
//   - Close and delete: `confirmClose(workID, then)` / `confirmDelete(workID, then)` show the
//     confirmation (alert tag 1012) and call `then` with the ID that was named when it showed, never a
//     list position. The caller looks that ID up in the list it shows now (a refresh may have landed
//     under the alert); when it is still listed it calls `close(entry, done)` / `remove(entry, done)`.
//     Both show a HUD until the service answers and change anything locally only on code 200: the
//     works and drafts caches, the stored work and its settings (and, for a delete, Caches/<ID>), the
//     sign-in record's counts (never below 0) and, for a close, the Home feed. Otherwise "出错啦" and
//     nothing changes. `done(true)` follows the local change: the page then removes the grid item and
//     takes `workCount`/`recycleWorks` from the record; the viewer sends `deleteWork` and pops.
#include <Foundation/NSObject.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class UIViewController;
struct RZPublishModel;
struct RZWorkList;

class RZOwnWorkActions : public NSObject {
public:
    static std::shared_ptr<RZOwnWorkActions> create(const std::shared_ptr<UIViewController>& host);

    // --- Editing ---------------------------------------------------------------------------------
    // What the version check decided for one entry.
    struct EditPlan {
        std::shared_ptr<RZPublishModel> stored; // the stored work to edit; nullptr: download it
        int64_t version = 0;                    // the editor version the editor gets
        bool download() const { return stored == nullptr; }
    };
    // The check alone: V = the stored version, or (none stored) the entry's `EditorVer`, which is then
    // stored. The stored work is edited when there is one and V is at least the entry's `EditorVer`
    // (its `ThemeId` taken from the entry); otherwise the work is downloaded.
    static EditPlan editPlan(const RZWorkList& entry);
    // The check, then the editor on the stored work or after the download.
    void edit(const std::shared_ptr<RZWorkList>& entry, std::function<void()> shareBack = {});
    // "/WorkV2/WorkData" under the HUD "努力加载中": a work is stored with the entry's ID and `ThemeId`,
    // the entry's `EditorVer` stored as its version, and the editor opened. A "message" holding "旧版"
    // shows the old-edition alert (tag 2000; "去下载" opens "/oldlove.html" on the main service's
    // host); any other failure, or an answer that is no work, shows "出错啦" and stores nothing.
    void download(const std::shared_ptr<RZWorkList>& entry, std::function<void()> shareBack = {});
    // "SettingWorkID" written and synchronized, then the editor pushed on the host's stack (bottom bar
    // hidden) with the work, the version and the share-back block.
    void openEditor(const std::shared_ptr<RZPublishModel>& work, int64_t version, std::function<void()> shareBack = {});
    // The legacy edition's download page: "/oldlove.html" on the main service's host.
    static std::string oldEditionPage();

    // --- Visibility ------------------------------------------------------------------------------
    // "/WorkV2/VisibilityWork" with "Visibility" and "workId" (the password also "accessPwd" and 4).
    // On success the entry's `Public` is the new code and it is stored in the works cache.
    void setVisibility(const std::shared_ptr<RZWorkList>& entry, int64_t visibility, std::function<void(bool ok)> done = {});
    void setAccessPassword(const std::shared_ptr<RZWorkList>& entry, const std::string& password, std::function<void(bool ok)> done = {});

    // --- Close and delete ------------------------------------------------------------------------
    static constexpr long kConfirmTag = 1012;
    static constexpr long kOldEditionTag = 2000;
    // "确定关闭该作品？" / "它将被放进草稿" and "确定删除该作品？" / "删除后将无法恢复", "取消" and "确定":
    // "确定" calls `then` with `workID`.
    void confirmClose(int64_t workID, std::function<void(int64_t workID)> then);
    void confirmDelete(int64_t workID, std::function<void(int64_t workID)> then);
    // A published work back to the drafts ("/WorkV2/Recycle"); see the header comment.
    void close(const std::shared_ptr<RZWorkList>& entry, std::function<void(bool ok)> done = {});
    // A draft deleted for good ("/WorkV2/Delete"); see the header comment.
    void remove(const std::shared_ptr<RZWorkList>& entry, std::function<void(bool ok)> done = {});

    // The local halves, run on the service's code 200 (true when every store change was made).
    static bool applyClose(const RZWorkList& entry);
    static bool applyDelete(const RZWorkList& entry);
    // Every Home feed item of the work removed (the feed is shared by the Home tab).
    static void removeFromHomeFeed(int64_t workID);

protected:
    RZOwnWorkActions() = default;

private:
    std::weak_ptr<UIViewController> m_host;
};
