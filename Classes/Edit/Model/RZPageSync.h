#pragma once
// The work editor's page sync: it sends the work being edited to the service page by page and keeps
// the device and the service holding the same pages, elements, order and edit version.
//
// One sync object per editor, made with the work and the edit version the opener handed over. It
// owns the Editor version counter (`workVer`: raised and stored before every request that carries
// `editorVer`), runs the three steps of a sync (pending picture upload, page update with the media
// removal before it, answer merge), the batch before the preview and before the page sorter closes,
// the publish request, the page-order request, and the sorter's moves as model operations. The
// editor keeps its screens: it plugs its carousel and its preview into the hooks below.
//
// Rules kept here beyond the plain steps:
// - A page made on the device carries a Provisional ID as its local key (`provisionalID` YES). It is
//   posted as new (`ID` 0 on the wire), adopts the answer's `ID`, never appears in a page-order or
//   media-removal request, and deleting it needs no request.
// - `deletaMediaIds` only ever holds IDs the service issued (`queueDeletedMedia`).
// - Before a picture pass, a pending file that cannot be read is forgotten (its `Uri` kept, a client
//   log record written), so one vanished file cannot block every later sync.
// - An answer without a usable `data`, or with fewer `Medias` than posted, is a failed update:
//   nothing is merged and the page is sent again next time.
// - A batch waits for pages already in flight; their failure fails the batch.
// - The page order is owed to the service while the work's `orderDirty` is set (stored, never
//   sent): set by every sorter move, cleared only by a successful page-order request built from the
//   current `Pages` after the sync; the sorter's close and the next preview send it.
#include <Edit/Model/RZPublishModel.h>
#include <Foundation/Json.h>
#include <Foundation/NSObject.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct RZFailure;
struct RZWorkList;

// What the preview is opened with (the editor adds the page to show first and its own blocks).
struct RZPreviewArguments {
    std::shared_ptr<RZWorkList> list;          // the published entry, else the draft entry, else nil
    std::optional<std::string> music;          // the stored settings' music, else the work's
    int64_t workVer = 0;
    int64_t selectedBgmID = 0;
    std::optional<std::string> selectedCustomBgm;
};

// Where a sorter step put the page: the carousel mirrors it with an item inserted at `insertAt`,
// then the item at `removeAt` removed (both not animated).
struct RZPageMove {
    int64_t insertAt = -1;
    int64_t removeAt = -1;
    bool moved() const { return insertAt >= 0; }
};

class RZPageSync : public NSObject {
public:
    // The HUD texts of the batch roads.
    static constexpr const char* uploadingText = "图片上传中...";
    static constexpr const char* updatingText = "更新中";
    static constexpr const char* uploadFailedText = "上传出错!";
    static constexpr const char* failedText = "出错啦";

    // Nothing is in flight when an editor opens: a page stored while its request was out is freed.
    static std::shared_ptr<RZPageSync> create(std::shared_ptr<RZPublishModel> work, int64_t workVer);

    const std::shared_ptr<RZPublishModel>& publishModel() const { return m_work; }
    int64_t workVer() const { return m_workVer; }
    // The next edit version: `workVer` + 1, stored for the work before it is returned. Every page
    // update, page delete and music change sends it as `editorVer`.
    int64_t nextEditorVer();

    // --- The editor's side ---
    std::function<void()> willUploadPictures;                      // the editor drops its `oldPage`
    std::function<void(int64_t at)> insertItem;                    // carousel insert, not animated
    std::function<void(int64_t at)> removeItem;                    // carousel remove, not animated
    std::function<void()> renumberItems;                           // item view i gets `index` i
    std::function<void(int64_t index, bool animated)> scrollToItem;
    std::function<void(const RZPreviewArguments&)> openPreview;   // push the preview

    // --- Provisional IDs ---
    // The largest page `ID` of the work (at least 0) plus 2.
    static int64_t getPageIdWith(const RZPublishModel& work);
    // Gives a page made on the device its Provisional ID and marks it as such.
    void assignProvisionalID(RZPublishPageModel& page) const;
    // The page is one the service stored (its `ID` is the service's).
    static bool isStoredPage(const RZPublishPageModel& page) { return page.ID > 0 && !page.provisionalID; }
    // The `ID` a request names the page by: 0 for a page the service has not stored.
    static int64_t wireID(const RZPublishPageModel& page) { return isStoredPage(page) ? page.ID : 0; }
    // Notes an element deleted from a page for the next sync; an element the service never stored
    // (`ID` 0) is simply gone.
    static void queueDeletedMedia(RZPublishPageModel& page, const RZPublishMedias& media);

    // The request of a page delete: "/WorkV2/DelPage" with `workId`, `pid` and the next `editorVer`
    // for a page the service stored; a page it never stored needs none (success at once, no version
    // used). The caller removes the page from the work and the carousel on success.
    void deletePage(const std::shared_ptr<RZPublishPageModel>& page, std::function<void()> success, std::function<void(const RZFailure&)> error);

    // --- Single mode ---
    // The page the carousel left (`currentIndex`) now that it shows `shownIndex`; silent. Does nothing
    // while the sorter is open, when the carousel still shows that page, or when it leaves the add tile.
    void updateSinglePage(int64_t currentIndex, int64_t shownIndex, bool sorterOpen);
    // One page, silently; `done` hears whether the page is now in step with the service.
    void syncPage(const std::shared_ptr<RZPublishPageModel>& page, std::function<void(bool)> done = {});

    // --- The steps ---
    // Uploads every pending picture of `pages`, with the progress HUD when `showHUD` ("上传出错!" on a
    // failure). Success runs once every picture has its address (at once when there is none); never
    // after a failure, which runs `failure` once instead.
    void uploadImagesWithViews(const std::vector<std::shared_ptr<RZPublishPageModel>>& pages, bool showHUD, std::function<void()> success,
        std::function<void()> failure = {});
    // Sends every page of `pages` with changed media (single mode: `pages` is one page of the work).
    // Success runs once after every sent page (and, in batch mode, every page already in flight) was
    // answered with success; error runs once for each page that failed, with its place in the send list.
    void uploadPages(const std::vector<std::shared_ptr<RZPublishPageModel>>& pages, bool isSinglePage, std::function<void()> success,
        std::function<void(const RZFailure& failure, int64_t k)> error);
    // "/WorkV2/RemoveMedias" for the page's queued deletions (success at once without any, and for a
    // page the service never stored, whose elements it never had).
    void deleteMeidaWithPage(const std::shared_ptr<RZPublishPageModel>& page, std::function<void()> success,
        std::function<void(const RZFailure& failure)> error);
    // The elements of a page the next update sends, in page order.
    static std::vector<std::shared_ptr<RZPublishMedias>> changedMedias(const RZPublishPageModel& page);
    // The same, with the change hashes of elements unchanged since they were last hashed here taken
    // from memory (every declared field compared) instead of being computed again.
    std::vector<std::shared_ptr<RZPublishMedias>> changedMediasOf(const RZPublishPageModel& page);
    // RZEditBasicView::mediaChangeHash of the element, remembered while the element stays as it was.
    const std::string& changeHash(const std::shared_ptr<RZPublishMedias>& media);
    // The `viewModel` of a page update.
    static Json viewModelFor(const RZPublishPageModel& page, const std::vector<std::shared_ptr<RZPublishMedias>>& medias);

    // --- Batch roads ---
    // Pictures (HUD "图片上传中..." with progress), then every page ("更新中"). `failed` runs once:
    // after "上传出错!" or after "出错啦"; the HUD is left showing "更新中" on success.
    void syncAllPages(std::function<void()> success, std::function<void()> failed = {});
    // The preview: the batch, the page order when it is owed, "/WorkV2/Publish" when `needPublish`,
    // then `openPreview`. Any failure shows "出错啦" and the editor stays.
    void preview();
    // The sorter's close: the batch, then the HUD dismissed and `closingBlock` run. `closed` runs after
    // it (the editor forgets the sorter); on failure neither runs and the sorter stays open.
    void changPageWithChangePageWith(std::function<void()> closingBlock, std::function<void()> closed = {});
    // "/WorkV2/SortPage" with the current page order; success clears and stores `orderDirty`. A work
    // still holding a page the service has not stored fails without a request.
    static void postPageOrder(const std::shared_ptr<RZPublishModel>& work, std::function<void()> success, std::function<void(const RZFailure&)> error);
    // "/WorkV2/Publish"; success clears `needPublish`.
    void publish(std::function<void()> success, std::function<void(const RZFailure&)> error);

    // --- The sorter's moves ---
    // One drag step: the page at `from` goes to `to`, the carousel follows, the work is stored,
    // renumbered and marked for publishing and for the page order.
    RZPageMove willChangeCellFromeIndex(int64_t from, int64_t toIndex);
    // The end of a drag and a tap on a thumbnail: the carousel scrolls (animated) to that page.
    void didChangeCellFromeIndex(int64_t from, int64_t toIndex);
    void removeToIndex(int64_t index);
    // The preview asked for a page: only 0 … pages − 1 jump (not animated).
    void previewControllerBackWithPageIndex(int64_t index);

    // The work as stored (a failed write is logged; the editor goes on with the work in memory).
    void storeWork() const;

protected:
    RZPageSync() = default;

private:
    void pageFinished(RZPublishPageModel* page, bool ok);
    void forgetVanishedFiles(const std::vector<std::shared_ptr<RZPublishPageModel>>& pages);
    bool mergeAnswer(const std::shared_ptr<RZPublishPageModel>& page, const std::vector<std::shared_ptr<RZPublishMedias>>& posted,
        bool postedAsNew, const Json& answer, const std::vector<std::string>& postedHashes);

    std::shared_ptr<RZPublishModel> m_work;
    int64_t m_workVer = 0;
    int64_t m_inFlight = 0;
    // Batches waiting for a page already in flight.
    std::map<RZPublishPageModel*, std::vector<std::function<void(bool)>>> m_waiters;
    struct HashMemo {
        std::weak_ptr<RZPublishMedias> media;
        BNXValues values;
        std::string hash;
    };
    std::map<const RZPublishMedias*, HashMemo> m_hashes;
};
