/*
 * A sync is a chain of callbacks: pending pictures are uploaded first, then a page's changed
 * elements are collected, its queued removals are sent, the page is posted, and the answer's IDs
 * and hashes are merged into the model. One page can go through this silently, or the whole work
 * can as a batch, which the preview and the sorter's close then continue from. The steps share the
 * work model, the edit version, the `upDating` flags with `m_inFlight`, and the waiters of pages
 * already in flight. None of this is locked, so calls and callbacks have to run one at a time. The
 * object must be held by a shared_ptr, because pending requests keep it alive through
 * shared_from_this.
 */
#include <Edit/Model/RZPageSync.h>

#include <Edit/View/EditCellViews/RZEditBasicView.h>
#include <Foundation/Device.h>
#include <Foundation/Log.h>
#include <Foundation/NSBundle.h>
#include <HUD/ProgressHUD.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Model/RZWorkList.h>
#include <MainSetting/Model/RZMainSettingModel.h>
#include <Main/Tools/RZCleanCaches.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZSqliteTool.h>

#include <algorithm>
#include <fstream>

namespace {

using PageList = std::vector<std::shared_ptr<RZPublishPageModel>>;
using MediaList = std::vector<std::shared_ptr<RZPublishMedias>>;

std::string mainURL(const char* path) { return RZServiceConfig::mainBase() + path; }

// Nothing is read from the stream, so an empty file still counts as readable; the test fails when
// the file is missing or cannot be opened.
bool readable(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return in.good();
}

// Callers dereference `countImagePath` without a further test, relying on this check for a null
// record, an absent path and an empty one.
bool pending(const std::shared_ptr<RZPublishMedias>& m) { return m && m->countImagePath && !m->countImagePath->empty(); }

// The records of a page that wait for an upload, in page order (a multi-picture element's items
// stand for themselves).
MediaList pendingPictures(const RZPublishPageModel& page)
{
    MediaList out;
    for (const auto& m : page.Medias) {
        if (!m)
            continue;
        // For this category the element's own `countImagePath` is not looked at, only those of its
        // items.
        if (m->Category == 8) {
            for (const auto& item : m->MediaItems)
                if (pending(item))
                    out.push_back(item);
        } else if (pending(m)) {
            out.push_back(m);
        }
    }
    return out;
}

void logVanishedFile(const std::string& path)
{
    RZLogRecord record;
    record.Method = "UPLOAD";
    record.Level = "Error";
    record.Code = "0";
    record.URL = path;
    record.Error = std::string("pending picture missing");
    record.ErrorDescription = "the picture waiting for upload cannot be read; the element keeps its address";
    const DeviceFacts facts = Device::current();
    record.Device = facts.model;
    record.SystemVersion = facts.systemVersion;
    record.Carrier = facts.carrier;
    record.AppVersion = NSBundle::mainBundle()->shortVersion();
    // The record only reports what was dropped; the sync goes on whether or not it was written.
    (void)RZSqliteTool::saveLogRecord(record);
    Log::warning("page sync: pending picture missing: " + path);
}

// Lets an answer that arrived but cannot be used travel through the same error callback as a
// failed request.
RZFailure malformed(const std::string& what)
{
    return RZFailure::withError(NSError::errorWithDomain("RZPageSync", -1, what));
}

} // namespace

std::shared_ptr<RZPageSync> RZPageSync::create(std::shared_ptr<RZPublishModel> work, int64_t workVer)
{
    // The constructor is protected, which puts it out of reach of make_shared, hence the plain
    // new.
    auto sync = std::shared_ptr<RZPageSync>(new RZPageSync());
    // A null work is replaced by an empty one, so the other methods can use `m_work` without
    // testing it.
    sync->m_work = work ? std::move(work) : std::make_shared<RZPublishModel>();
    sync->m_workVer = workVer;
    // A flag left set would make uploadPages treat the page as in flight: it would not be posted,
    // and a batch would wait for an answer that no request is going to bring.
    for (const auto& page : sync->m_work->Pages)
        if (page)
            page->upDating = false;
    return sync;
}

int64_t RZPageSync::nextEditorVer()
{
    // Raised in memory before the write, so a failed store still yields a new number: from 7 the
    // caller gets 8 either way. A number is used up even if its request fails later.
    m_workVer += 1;
    if (!RZSqliteTool::saveWorkVerWith(m_work->ID, m_workVer))
        Log::error("page sync: the edit version could not be stored: " + RZSqliteTool::lastError());
    return m_workVer;
}

void RZPageSync::storeWork() const
{
    if (!RZSqliteTool::savePublish(*m_work))
        Log::error("page sync: the work could not be stored: " + RZSqliteTool::lastError());
}

// --- Provisional IDs ---

int64_t RZPageSync::getPageIdWith(const RZPublishModel& work)
{
    // Pages with IDs 12, 40 and 31 give 42, and a work without pages gives 2. Provisional IDs are
    // counted as well, so once the page with 42 is in the work the next one gets 44.
    int64_t largest = 0;
    for (const auto& page : work.Pages)
        if (page)
            largest = std::max(largest, page->ID);
    return largest + 2;
}

void RZPageSync::assignProvisionalID(RZPublishPageModel& page) const
{
    page.ID = getPageIdWith(*m_work);
    // The provisional ID is positive just like a stored one; this flag is what makes isStoredPage
    // false and wireID 0.
    page.provisionalID = true;
}

// A queued ID has two effects on the next sync: deleteMeidaWithPage asks for its removal, and
// changedMediasOf selects all the page's elements instead of the changed ones.
void RZPageSync::queueDeletedMedia(RZPublishPageModel& page, const RZPublishMedias& media)
{
    if (media.ID <= 0)
        return;
    if (!page.deletaMediaIds)
        page.deletaMediaIds.emplace();
    // Queuing the same element twice leaves its ID in the list once.
    if (std::find(page.deletaMediaIds->begin(), page.deletaMediaIds->end(), media.ID) == page.deletaMediaIds->end())
        page.deletaMediaIds->push_back(media.ID);
}

void RZPageSync::deletePage(const std::shared_ptr<RZPublishPageModel>& page, std::function<void()> success,
    std::function<void(const RZFailure&)> error)
{
    // A null page counts as deleted already. `success` is called without a test, so it must not be
    // empty.
    if (!page || !isStoredPage(*page)) {
        success();
        return;
    }
    auto params = LXMutableDictionary::dictionary();
    params->setObject(Json(m_work->ID), "workId");
    params->setObject(Json(page->ID), "pid");
    params->setObject(Json(nextEditorVer()), "editorVer");
    RZNetWorkTool::rzPostWithURL(mainURL("/WorkV2/DelPage"), params, [success](const Json&) { success(); }, error);
}

// --- Single mode ---

void RZPageSync::updateSinglePage(int64_t currentIndex, int64_t shownIndex, bool sorterOpen)
{
    if (sorterOpen)
        return;
    const auto& pages = m_work->Pages;
    if (pages.empty() || currentIndex == shownIndex)
        return;
    // With three pages the add tile sits at index 3, which is past the last page and is turned
    // away here.
    if (currentIndex < 0 || currentIndex >= static_cast<int64_t>(pages.size()))
        return;
    syncPage(pages[static_cast<size_t>(currentIndex)]);
}

void RZPageSync::syncPage(const std::shared_ptr<RZPublishPageModel>& page, std::function<void(bool)> done)
{
    if (!page) {
        if (done)
            done(false);
        return;
    }
    auto self = std::static_pointer_cast<RZPageSync>(shared_from_this());
    // Held in one shared place because the failure path and the success path both need the
    // callback after this call has returned.
    auto finished = std::make_shared<std::function<void(bool)>>(std::move(done));
    auto failed = [finished] {
        if (*finished)
            (*finished)(false);
    };
    // Pictures go first so that the page post carries their new `Uri`; if an upload fails, the
    // page is not posted at all.
    uploadImagesWithViews(
        { page }, false,
        [self, page, finished, failed] {
            self->uploadPages({ page }, true,
                [finished] {
                    if (*finished)
                        (*finished)(true);
                },
                [failed](const RZFailure&, int64_t) { failed(); });
        },
        failed);
}

// --- Picture upload ---

void RZPageSync::forgetVanishedFiles(const PageList& pages)
{
    bool changed = false;
    for (const auto& page : pages) {
        if (!page)
            continue;
        // pendingPictures returns its own list, so clearing a path inside the loop does not
        // disturb the iteration.
        for (const auto& m : pendingPictures(*page)) {
            if (readable(*m->countImagePath))
                continue;
            // Logged before the reset, which discards the path the record needs.
            logVanishedFile(*m->countImagePath);
            m->countImagePath.reset();
            changed = true;
        }
    }
    // Stored once for all the pages, and only after a change, so that a reopened work does not
    // bring the dead paths back.
    if (changed)
        storeWork();
}

void RZPageSync::uploadImagesWithViews(const PageList& pages, bool showHUD, std::function<void()> success, std::function<void()> failure)
{
    if (willUploadPictures)
        willUploadPictures();
    // Has to run before the lists are built: a vanished file counted in `total` would keep the
    // pass from finishing.
    forgetVanishedFiles(pages);

    // State shared by the uploads of one call. `done` and `failed` are both final, and whichever
    // is set first shuts out the other, so either `success` or `failure` runs, and once.
    struct Pass {
        int64_t total = 0, finished = 0;
        double progress = 0;
        bool failed = false, done = false;
        bool hud = false;
        std::function<void()> success, failure;
    };
    auto pass = std::make_shared<Pass>();
    pass->hud = showHUD;
    pass->success = std::move(success);
    pass->failure = std::move(failure);

    std::vector<MediaList> lists;
    for (const auto& page : pages)
        if (page) {
            auto list = pendingPictures(*page);
            if (!list.empty())
                lists.push_back(std::move(list));
        }
    // The total must be complete before the first upload starts, or the first list to finish could
    // match a partial total and end the pass early.
    for (const auto& list : lists)
        pass->total += static_cast<int64_t>(list.size());
    // With nothing to upload, success runs before this method returns, so callers must be ready
    // for a synchronous callback.
    if (lists.empty()) {
        if (pass->success)
            pass->success();
        return;
    }
    // Each page with pictures has an equal part of the bar, however many pictures it holds: with
    // two such pages, each counts for 0.5.
    const double weight = static_cast<double>(1.0f / static_cast<float>(lists.size()));
    if (pass->hud)
        ProgressHUD::showProgress(0, std::string(uploadingText));

    auto self = std::static_pointer_cast<RZPageSync>(shared_from_this());
    for (const auto& list : lists) {
        // Paths keep the order of `list`, since the index handed back with an address is used to
        // find the record it belongs to.
        std::vector<std::string> paths;
        for (const auto& m : list)
            paths.push_back(*m->countImagePath);
        auto share = std::make_shared<double>(0);
        RZNetWorkTool::upLoadImagesWithPaths(paths, std::nullopt,
            [pass, weight, share](double p) {
                if (pass->done || pass->failed)
                    return;
                // The uploader reports a list's progress as a running value, so its previous
                // contribution is taken off first. With a weight of 0.5, a report of 0.4 adds 0.2,
                // and a later 1.0 adds 0.5 - 0.2 = 0.3, leaving this list at 0.5.
                pass->progress += weight * p - *share;
                *share = weight * p;
                // The end of the pass is noticed here and not in the address callback, so success
                // depends on a progress report arriving after the last address.
                if (pass->finished == pass->total) {
                    pass->done = true;
                    if (pass->hud)
                        ProgressHUD::dismiss();
                    if (pass->success)
                        pass->success();
                } else if (pass->hud) {
                    ProgressHUD::showProgress(static_cast<float>(pass->progress), std::string(uploadingText));
                }
            },
            [self, pass, list](const std::string& url, int64_t index) {
                if (index < 0 || index >= static_cast<int64_t>(list.size()))
                    return;
                auto& m = *list[static_cast<size_t>(index)];
                // Accepted even when another picture has failed: what did upload keeps its address
                // and is not pending in the next pass.
                m.Uri = url;
                m.isLayoutChange = 0;
                // The cached file is cleared while the path is still known; the reset after it
                // ends the pending state.
                RZCleanCaches::clearCachesWithFilePath(m.countImagePath);
                m.countImagePath.reset();
                pass->finished += 1;
                // The address is stored at once: the local file is gone, so a work stored with the
                // old path and no address would lose the picture if the page update never came.
                self->storeWork();
            },
            [pass](const RZFailure& failure, const std::string& path, int64_t) {
                Log::warning("page sync: picture upload failed: " + path + ": " + failure.description());
                // Several pictures can fail in one pass; later failures are logged but do not
                // reach the HUD or the caller.
                if (pass->failed || pass->done)
                    return;
                pass->failed = true;
                if (pass->hud)
                    ProgressHUD::showErrorWithStatus(uploadFailedText);
                if (pass->failure)
                    pass->failure();
            });
    }
}

// --- Page update ---

MediaList RZPageSync::changedMedias(const RZPublishPageModel& page)
{
    MediaList out;
    // A page the service has not stored has no elements there to compare with, so it is sent
    // whole; a page with queued deletions is sent whole too.
    const bool all = !isStoredPage(page) || (page.deletaMediaIds && !page.deletaMediaIds->empty());
    for (const auto& m : page.Medias) {
        if (!m)
            continue;
        if (all || m->needUpdate || !m->mediaHash || *m->mediaHash != RZEditBasicView::mediaChangeHash(*m))
            out.push_back(m);
    }
    return out;
}

const std::string& RZPageSync::changeHash(const std::shared_ptr<RZPublishMedias>& media)
{
    // The key is a bare address, which a new element can reuse after an old one is freed. The weak
    // pointer reveals that case, and the comparison of field values reveals an edit to the same
    // element. `media` must not be null.
    auto& memo = m_hashes[media.get()];
    const auto& table = RZPublishMedias::fieldTable();
    if (memo.media.lock() == media && !memo.hash.empty() && table.sameValues(*media, memo.values))
        return memo.hash;
    memo.media = media;
    memo.hash = RZEditBasicView::mediaChangeHash(*media);
    table.takeValues(memo.values, *media);
    // Elements gone from the work leave their entries; drop them now and then.
    if (m_hashes.size() > 64 && m_hashes.size() % 64 == 0)
        for (auto it = m_hashes.begin(); it != m_hashes.end();)
            it = it->second.media.expired() ? m_hashes.erase(it) : std::next(it);
    // The sweep first runs at 128 entries, as 64 is not above the limit. It cannot drop this
    // entry, because `media` keeps the element alive. The returned reference lasts as long as the
    // entry, but its text changes when the element is hashed again.
    return m_hashes[media.get()].hash;
}

MediaList RZPageSync::changedMediasOf(const RZPublishPageModel& page)
{
    MediaList out;
    const bool all = !isStoredPage(page) || (page.deletaMediaIds && !page.deletaMediaIds->empty());
    for (const auto& m : page.Medias) {
        if (!m)
            continue;
        // The hash comes last in the test, so it is not computed for elements that are going to be
        // sent anyway.
        if (all || m->needUpdate || !m->mediaHash || *m->mediaHash != changeHash(m))
            out.push_back(m);
    }
    return out;
}

Json RZPageSync::viewModelFor(const RZPublishPageModel& page, const MediaList& medias)
{
    // Only the fields set here are filled in; the rest of the page keeps its defaults. The
    // elements are shared with the real page, not copied, and must not be altered through this
    // object.
    RZPublishPageModel fresh;
    fresh.ID = wireID(page);
    fresh.LayoutID = page.LayoutID;
    fresh.CustomEnable = page.CustomEnable;
    fresh.upDating = true;
    fresh.Medias = medias;
    return NSObjectDictAndModel::toDictionary(fresh, DictScope::Service);
}

void RZPageSync::deleteMeidaWithPage(const std::shared_ptr<RZPublishPageModel>& page, std::function<void()> success,
    std::function<void(const RZFailure&)> error)
{
    // The page is used without a null test, so callers must pass a real one.
    if (page->deletaMediaIds && !isStoredPage(*page))
        page->deletaMediaIds.reset(); // nothing of it is on the service to remove
    if (!page->deletaMediaIds || page->deletaMediaIds->empty()) {
        success();
        return;
    }
    auto params = LXMutableDictionary::dictionary();
    params->setObject(Json(m_work->ID), "workId");
    params->setObject(Json(wireID(*page)), "pageId");
    // Copied because the queue can grow while the request is out; the request, the settling and
    // the one-by-one retry must all work from the same list.
    const std::vector<int64_t> ids = *page->deletaMediaIds;
    params->setObject(Json(ids), "mediaIds");
    // Only what was sent is settled; an element deleted while the request was out waits.
    auto settle = [page](const std::vector<int64_t>& settled) {
        if (!page->deletaMediaIds)
            return;
        auto& left = *page->deletaMediaIds;
        // If 15 and 16 were sent and 17 was queued in the meantime, 17 is what remains.
        left.erase(std::remove_if(left.begin(), left.end(), [&](int64_t id) { return std::find(settled.begin(), settled.end(), id) != settled.end(); }), left.end());
        if (left.empty())
            page->deletaMediaIds.reset();
    };
    const int64_t workID = m_work->ID;
    const int64_t pageID = wireID(*page);
    RZNetWorkTool::rzPostWithURL(mainURL("/WorkV2/RemoveMedias"), params,
        [ids, settle, success](const Json& answer) {
            Log::debug("page sync: media removed: " + JSON::write(answer));
            settle(ids);
            success();
        },
        [ids, settle, success, error, workID, pageID](const RZFailure& failure) {
            Log::debug("page sync: media removal failed: " + failure.description());
            // The service refuses the whole list when one of its elements is gone already (a
            // removal whose answer was lost): ask again one by one and let the gone ones go,
            // or the page could never be sent again.
            if (!failure.isAnswer() || failure.code() != 404) {
                // Other failures leave the queue untouched, so the same removals are asked for
                // again on the next sync.
                error(failure);
                return;
            }
            // Lives on the heap because each step is started from the answer to the one before it,
            // long after this callback has returned.
            auto next = std::make_shared<std::function<void(size_t)>>();
            *next = [next, ids, settle, success, error, workID, pageID](size_t i) {
                // Reached once each ID was either removed or found gone. For 15 and 16, with 16
                // already gone: step 0 removes 15, step 1 gets a 404 for 16, and step 2 settles
                // both.
                if (i == ids.size()) {
                    settle(ids);
                    success();
                    *next = nullptr; // breaks the cycle the function holds on itself
                    return;
                }
                auto one = LXMutableDictionary::dictionary();
                one->setObject(Json(workID), "workId");
                one->setObject(Json(pageID), "pageId");
                one->setObject(Json(std::vector<int64_t> { ids[i] }), "mediaIds");
                RZNetWorkTool::rzPostWithURL(mainURL("/WorkV2/RemoveMedias"), one,
                    [next, i](const Json&) { (*next)(i + 1); },
                    [next, i, ids, error](const RZFailure& f) {
                        if (f.isAnswer() && f.code() == 404) {
                            Log::info("page sync: element " + std::to_string(ids[i]) + " was gone from the service already");
                            (*next)(i + 1);
                            return;
                        }
                        *next = nullptr;
                        // Nothing is settled when the walk stops here, not even IDs removed a
                        // moment ago; on the next sync they can be passed over as 404s.
                        error(f);
                    });
            };
            (*next)(0);
        });
}

bool RZPageSync::mergeAnswer(const std::shared_ptr<RZPublishPageModel>& page, const MediaList& posted, bool postedAsNew, const Json& answer,
    const std::vector<std::string>& postedHashes)
{
    // Everything is checked before anything is written, so a bad answer leaves the page as it was.
    const Json* data = JSON::dictionary(answer, "data");
    if (!data)
        return false;
    int64_t newID = 0;
    if (postedAsNew) {
        // A page posted as new needs an ID from the answer, or it would stay unknown to the
        // service's later requests. For a stored page this field is not read.
        newID = JSON::integerOr(*data, "ID", 0);
        if (newID <= 0)
            return false;
    }
    // Elements are matched by position, `posted[j]` with `Medias[j]`. Three posted elements and
    // two in the answer fail the merge; surplus entries at the end are ignored.
    const Json* medias = JSON::array(*data, "Medias");
    if (!medias || medias->size() < posted.size())
        return false;
    std::vector<int64_t> ids;
    for (size_t j = 0; j < posted.size(); ++j) {
        const Json& m = (*medias)[j];
        int64_t id = m.is_object() ? JSON::integerOr(m, "ID", 0) : 0;
        if (id <= 0)
            return false;
        ids.push_back(id);
    }
    if (postedAsNew) {
        page->ID = newID;
        page->provisionalID = false;
    }
    for (size_t j = 0; j < posted.size(); ++j) {
        auto& m = *posted[j];
        // Compared before the new ID is written, so that a difference can only come from an edit
        // made since the post. A missing posted hash counts as unchanged.
        const bool changedSince = j < postedHashes.size() && RZEditBasicView::mediaChangeHash(m) != postedHashes[j];
        m.ID = ids[j];
        // The items of a multi-picture element take theirs too when the answer lists them.
        if (const Json* items = JSON::array((*medias)[j], "MediaItems"); items && items->size() >= m.MediaItems.size())
            for (size_t i = 0; i < m.MediaItems.size(); ++i)
                if (m.MediaItems[i] && (*items)[i].is_object())
                    if (int64_t itemID = JSON::integerOr((*items)[i], "ID", 0); itemID > 0)
                        m.MediaItems[i]->ID = itemID;
        if (changedSince) {
            // The old `mediaHash` stays as well, so the next pass selects this element again, this
            // time under the ID just adopted.
            m.needUpdate = true;
            continue;
        }
        // The flags are settled before the hash is taken, so the hash describes the element as it
        // will be found next time.
        m.isLayoutChange = 0;
        m.needUpdate = false;
        m.mediaHash = RZEditBasicView::mediaChangeHash(m);
        // Noted with the hash in place, so the next pass finds the element unchanged.
        auto& memo = m_hashes[posted[j].get()];
        memo.media = posted[j];
        memo.hash = *m.mediaHash;
        RZPublishMedias::fieldTable().takeValues(memo.values, m);
    }
    return true;
}

void RZPageSync::pageFinished(RZPublishPageModel* page, bool ok)
{
    auto waiting = m_waiters.find(page);
    if (waiting == m_waiters.end())
        return;
    // Taken out of the map before being called: a callback may start another sync that waits for
    // the same page, which would change the list during the loop.
    auto callbacks = std::move(waiting->second);
    m_waiters.erase(waiting);
    for (auto& cb : callbacks)
        cb(ok);
}

void RZPageSync::uploadPages(const PageList& pages, bool isSinglePage, std::function<void()> success,
    std::function<void(const RZFailure&, int64_t)> error)
{
    struct Entry {
        std::shared_ptr<RZPublishPageModel> page;
        MediaList medias;
        int64_t index = 0;
    };
    std::vector<Entry> sendList;
    std::vector<std::shared_ptr<RZPublishPageModel>> waitFor;
    for (size_t i = 0; i < pages.size(); ++i) {
        const auto& page = pages[i];
        if (!page)
            continue;
        if (page->upDating) {
            // In flight already: never posted twice; a batch waits for its answer.
            if (!isSinglePage)
                waitFor.push_back(page);
            continue;
        }
        // Must be collected before deleteMeidaWithPage empties the queue, since a queued deletion
        // is what makes this list cover the whole page.
        auto medias = changedMediasOf(*page);
        // A page the service has not stored is sent even without elements, so it exists there.
        if (medias.empty() && isStoredPage(*page))
            continue;
        int64_t index = static_cast<int64_t>(i);
        // A single page arrives in a list of one, where `i` would be 0 wherever it stands, so its
        // place is looked up in the work instead.
        if (isSinglePage) {
            auto at = std::find(m_work->Pages.begin(), m_work->Pages.end(), page);
            index = at == m_work->Pages.end() ? 0 : static_cast<int64_t>(at - m_work->Pages.begin());
        }
        sendList.push_back({ page, std::move(medias), index });
    }
    if (!isSinglePage)
        ProgressHUD::showWithStatus(std::string(updatingText));

    struct Batch {
        size_t expected = 0, answered = 0;
        std::function<void()> success;
        std::function<void(const RZFailure&, int64_t)> error;
        // Failures are not counted here, so one failed page keeps `answered` below `expected` and
        // success does not run.
        void done()
        {
            if (++answered == expected && success)
                success();
        }
    };
    auto batch = std::make_shared<Batch>();
    batch->expected = sendList.size() + waitFor.size();
    batch->success = std::move(success);
    batch->error = std::move(error);
    // No answer will arrive to trigger done() in this case, so success has to be called directly.
    if (batch->expected == 0) {
        if (batch->success)
            batch->success();
        return;
    }
    if (!sendList.empty())
        m_work->needPublish = true;

    auto self = std::static_pointer_cast<RZPageSync>(shared_from_this());
    for (const auto& page : waitFor) {
        // Pages being waited for have no place in the send list, so their failures are reported
        // with the index just past its end.
        int64_t k = static_cast<int64_t>(sendList.size());
        m_waiters[page.get()].push_back([batch, k](bool ok) {
            if (ok)
                batch->done();
            else if (batch->error)
                batch->error(malformed("a page sent before failed"), k);
        });
    }
    for (size_t k = 0; k < sendList.size(); ++k) {
        const Entry& e = sendList[k];
        auto page = e.page;
        auto medias = e.medias;
        // Fixed before the post, because mergeAnswer clears the provisional mark and has to know
        // how the page was sent.
        const bool asNew = !isStoredPage(*page);
        // Posts overlapping a new page may land it elsewhere than its `preid` says: the order is
        // then owed to the service.
        if (asNew && m_inFlight > 0 && !m_work->orderDirty) {
            // In a batch of two new pages the first can find `m_inFlight` at 0 while the second
            // finds 1. The mark is stored before the post, so the debt outlasts an editor closed
            // in between.
            m_work->orderDirty = true;
            storeWork();
        }
        // Each posted element as it was posted: one that changes before the answer comes (a picture's
        // address arriving) takes the answer's ID but stays to be sent again.
        auto postedHashes = std::make_shared<std::vector<std::string>>();
        // Taken in the same order as `medias` and in the same step as the view model below, so
        // each hash matches what is sent.
        for (const auto& m : medias)
            postedHashes->push_back(m ? RZEditBasicView::mediaChangeHash(*m) : std::string());
        auto params = LXMutableDictionary::dictionary();
        params->setObject(Json(m_work->ID), "workId");
        params->setObject(viewModelFor(*page, medias), "viewModel");
        // This is a position, not a page ID: the page at index 3 sends 2, and the first page sends
        // -1.
        params->setObject(Json(e.index - 1), "preid");
        params->setObject(Json(nextEditorVer()), "editorVer");
        // Set before the removal request, which is already part of the update; otherwise a second
        // sync could post the page while the removal is out.
        page->upDating = true;
        m_inFlight += 1;
        const int64_t kk = static_cast<int64_t>(k);
        // Serves a failed removal, a failed post and an unusable answer alike. Each sent page ends
        // either here or in the success branch, so `m_inFlight` goes down once for each time it
        // went up.
        auto fail = [self, page, batch, kk](const RZFailure& failure) {
            page->upDating = false;
            self->m_inFlight -= 1;
            Log::debug("page sync: page update failed: " + failure.description());
            if (batch->error)
                batch->error(failure, kk);
            self->pageFinished(page.get(), false);
        };
        deleteMeidaWithPage(page,
            [self, page, medias, asNew, params, batch, fail, postedHashes] {
                RZNetWorkTool::rzPostWithURL(mainURL("/WorkV2/UptPage"), params,
                    [self, page, medias, asNew, batch, fail, postedHashes](const Json& answer) {
                        if (!self->mergeAnswer(page, medias, asNew, answer, *postedHashes)) {
                            fail(malformed("the page update's answer cannot be merged"));
                            return;
                        }
                        // The page is freed before the callbacks run, so that one of them can send
                        // it again at once.
                        page->upDating = false;
                        self->m_inFlight -= 1;
                        self->storeWork();
                        batch->done();
                        self->pageFinished(page.get(), true);
                    },
                    fail);
            },
            fail);
    }
}

// --- Batch roads ---

void RZPageSync::syncAllPages(std::function<void()> success, std::function<void()> failed)
{
    auto self = std::static_pointer_cast<RZPageSync>(shared_from_this());
    // uploadPages reports each failed page separately; this flag reduces those reports to one call
    // of `failed`.
    auto once = std::make_shared<bool>(false);
    auto fail = [once, failed] {
        if (*once)
            return;
        *once = true;
        if (failed)
            failed();
    };
    // The upload step shows its own failure ("上传出错!").
    uploadImagesWithViews(
        m_work->Pages, true,
        [self, success, fail, once] {
            // `Pages` is read again after the uploads, so a page added or moved in the meantime is
            // taken as it stands now.
            self->uploadPages(self->m_work->Pages, false,
                [success, once] {
                    if (!*once && success)
                        success();
                },
                [fail](const RZFailure& failure, int64_t k) {
                    Log::debug("page sync: batch failed at " + std::to_string(k) + ": " + failure.description());
                    ProgressHUD::showErrorWithStatus(failedText);
                    fail();
                });
        },
        fail);
}

void RZPageSync::postPageOrder(const std::shared_ptr<RZPublishModel>& work, std::function<void()> success,
    std::function<void(const RZFailure&)> error)
{
    Json pids = Json::array();
    for (const auto& page : work->Pages) {
        // One such page stops the whole request, which is why the order is posted after a batch
        // that has given the new pages their IDs.
        if (!page || !isStoredPage(*page)) {
            error(malformed("a page the service has not stored cannot be ordered"));
            return;
        }
        pids.push_back(page->ID);
    }
    auto params = LXMutableDictionary::dictionary();
    params->setObject(pids, "pids");
    params->setObject(Json(work->ID), "workId");
    RZNetWorkTool::rzPostWithURL(mainURL("/WorkV2/SortPage"), params,
        [work, pids, success](const Json&) {
            // A move made while the request was out keeps the order owed.
            Json now = Json::array();
            // If 5, 9, 7 was sent and the pages now stand as 9, 5, 7, the lists differ and
            // `orderDirty` stays set. `success` runs in both cases.
            for (const auto& page : work->Pages)
                now.push_back(page ? page->ID : 0);
            if (now == pids) {
                work->orderDirty = false;
                if (!RZSqliteTool::savePublish(*work))
                    Log::error("page sync: the work could not be stored: " + RZSqliteTool::lastError());
            }
            success();
        },
        error);
}

void RZPageSync::publish(std::function<void()> success, std::function<void(const RZFailure&)> error)
{
    auto params = LXMutableDictionary::dictionary();
    params->setObject(Json(m_work->ID), "workId");
    auto work = m_work;
    RZNetWorkTool::rzPostWithURL(mainURL("/WorkV2/Publish"), params,
        [work, success](const Json&) {
            // Cleared on the answer and not when sending, so a failed publish is tried again by
            // the next preview.
            work->needPublish = false;
            success();
        },
        error);
}

void RZPageSync::preview()
{
    auto self = std::static_pointer_cast<RZPageSync>(shared_from_this());
    auto failedRequest = [](const RZFailure& failure) {
        Log::debug("page sync: preview stopped: " + failure.description());
        ProgressHUD::showErrorWithStatus(failedText);
    };
    // The steps are defined from last to first: the sync at the bottom starts the order request,
    // then the publish, then this.
    auto open = [self] {
        ProgressHUD::dismiss();
        const auto& work = *self->m_work;
        RZPreviewArguments args;
        args.list = RZSqliteTool::searchListWithID(work.ID);
        if (!args.list)
            args.list = RZSqliteTool::searchTrashWithID(work.ID);
        auto settings = RZSqliteTool::searchMainsettingWithID(work.ID);
        // A stored settings row wins even when it names no music; the work's own music is used
        // only when there is no row.
        args.music = settings ? settings->bgm : work.BackgroundMusic;
        args.workVer = self->m_workVer;
        args.selectedBgmID = settings ? settings->bgmIndex : 0;
        args.selectedCustomBgm = settings ? settings->customBgm : std::nullopt;
        if (self->openPreview)
            self->openPreview(args);
    };
    auto publishThenOpen = [self, open, failedRequest] {
        // Tested after the sync and not before it, because uploadPages sets the flag when it has
        // something to send.
        if (!self->m_work->needPublish) {
            open();
            return;
        }
        self->publish(open, failedRequest);
    };
    syncAllPages([self, publishThenOpen, failedRequest] {
        // A work with one page has no order to send, so the request is skipped and the flag is
        // left as it is.
        if (self->m_work->orderDirty && self->m_work->Pages.size() > 1)
            postPageOrder(self->m_work, publishThenOpen, failedRequest);
        else
            publishThenOpen();
    });
}

void RZPageSync::changPageWithChangePageWith(std::function<void()> closingBlock, std::function<void()> closed)
{
    syncAllPages([closingBlock, closed] {
        // The batch leaves its status on screen when it succeeds, so it is taken down here before
        // the sorter closes.
        ProgressHUD::dismiss();
        if (closingBlock)
            closingBlock();
        if (closed)
            closed();
    });
}

// --- The sorter's moves ---

RZPageMove RZPageSync::willChangeCellFromeIndex(int64_t from, int64_t toIndex)
{
    auto& pages = m_work->Pages;
    const int64_t n = static_cast<int64_t>(pages.size());
    // The empty result has `insertAt` at -1, so moved() is false, and neither the work nor the
    // carousel is touched.
    if (from == toIndex || from < 0 || toIndex < 0 || from >= n || toIndex >= n)
        return {};
    RZPageMove move;
    // The page is inserted first and removed second, so each index allows for the other step. In A
    // B C D, moving 0 to 2 inserts at 3 (A B C A D) and removes 0, giving B C A D. Moving 3 to 1
    // inserts at 1 (A D B C D) and removes 4, giving A D B C.
    move.insertAt = from < toIndex ? toIndex + 1 : toIndex;
    move.removeAt = from > toIndex ? from + 1 : from;
    // Copied out because the insertion shifts the vector's elements and may reallocate it.
    auto page = pages[static_cast<size_t>(from)];
    pages.insert(pages.begin() + move.insertAt, page);
    // Each hook runs right after its model step, so the carousel's item count can agree with
    // `Pages` at both moments.
    if (insertItem)
        insertItem(move.insertAt);
    pages.erase(pages.begin() + move.removeAt);
    if (removeItem)
        removeItem(move.removeAt);
    // Set before the work is stored, so the owed order is saved together with the new arrangement.
    m_work->orderDirty = true;
    storeWork();
    if (renumberItems)
        renumberItems();
    m_work->needPublish = true;
    return move;
}

void RZPageSync::didChangeCellFromeIndex(int64_t, int64_t toIndex)
{
    if (scrollToItem)
        scrollToItem(toIndex, true);
}

void RZPageSync::removeToIndex(int64_t index)
{
    if (scrollToItem)
        scrollToItem(index, true);
}

void RZPageSync::previewControllerBackWithPageIndex(int64_t index)
{
    // The size is made signed before 1 is subtracted: for an empty work the limit is then -1 and
    // no index passes, where an unsigned value would wrap to a huge one.
    if (index >= 0 && index <= static_cast<int64_t>(m_work->Pages.size()) - 1 && scrollToItem)
        scrollToItem(index, false);
}
