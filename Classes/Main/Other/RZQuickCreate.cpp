/*
 * Creates a work in three stages: upload the pictures, post their URLs to the service, and store
 * the answered work on the device. start() opens a run, the upload callbacks fill m_urls,
 * uploaded() and post() send the request, and store() keeps the result before onCreated is called.
 * Failures end in finish(), which calls onFailed. Callbacks hold the object weakly and compare the
 * run number, so late answers of an earlier run are dropped.
 */
#include <Main/Other/RZQuickCreate.h>

#include <Foundation/Log.h>
#include <Foundation/NSDate.h>
#include <Main/Category/NSDateQX.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Main/Tools/RZUserInfoModel.h>

Json RZQuickCreate::createParameters(const std::vector<std::string>& photoURLs, const std::vector<std::string>& pictureURLs,
    int64_t themeSerialNumber, const Json& options)
{
    auto p = LXMutableDictionary::dictionary();
    Json files = Json::array();
    for (const auto& u : photoURLs)
        files.push_back(u);
    p->setObject(files, "files");
    p->setObject(Json(themeSerialNumber), "themeId");
    // A missing or non-string option becomes a null value rather than an error.
    auto optionText = [&](const char* key) -> Json {
        const Json* v = JSON::find(options, key);
        return v && v->is_string() ? *v : Json();
    };
    p->setObject(optionText("url"), "bgMusic");
    p->setObject(optionText("folioTitle"), "Title");
    p->setObject(optionText("folioDescription"), "Desc");
    // The first picture belongs to the title and the second to the description; further ones are
    // not sent.
    if (!pictureURLs.empty())
        p->setObject(Json(pictureURLs[0]), "TitleUrl");
    if (pictureURLs.size() > 1)
        p->setObject(Json(pictureURLs[1]), "DescUrl");
    return p->json();
}

bool RZQuickCreate::start(const std::vector<std::string>& photoPaths, int64_t themeSerialNumber, const Json& options)
{
    if (m_running || photoPaths.empty())
        return false;
    m_running = true;
    m_answered = 0;
    m_posting = false;
    m_theme = themeSerialNumber;
    m_options = options.is_object() ? options : Json::object();
    // Marks where photos end in the joint upload list, so post() can split the URLs again. With 3
    // photos and 2 PNGs, indexes 0 to 2 go to "files", 3 to "TitleUrl" and 4 to "DescUrl".
    m_photoCount = photoPaths.size();

    std::vector<std::string> files = photoPaths;
    if (const Json* pngs = JSON::array(m_options, "PNGs"))
        for (const auto& f : *pngs)
            if (f.is_string() && !f.get<std::string>().empty())
                files.push_back(f.get<std::string>());
    // One slot per file, empty until its URL arrives; answers are placed by index, so the order of
    // arrival doesn't matter.
    m_urls.assign(files.size(), std::nullopt);

    auto weak = weakSelf<RZQuickCreate>();
    const size_t total = files.size();
    const uint64_t run = ++m_generation;
    // Answers of an earlier, abandoned run must not touch this one.
    auto current = [weak, run]() -> std::shared_ptr<RZQuickCreate> {
        auto me = weak.lock();
        return me && me->m_running && me->m_generation == run ? me : nullptr;
    };
    RZNetWorkTool::upLoadImagesWithPaths(files, std::nullopt,
        [current, total](double fraction) {
            auto me = current();
            if (!me)
                return;
            if (me->onProgress)
                me->onProgress(fraction, me->m_answered, total);
            // The post starts from the progress callback, so it needs a progress call after the
            // last URL is in. m_posting keeps further calls from posting a second time.
            if (me->m_answered == total && !me->m_posting)
                me->uploaded();
        },
        [current](const std::string& url, int64_t index) {
            auto me = current();
            // A repeated answer for a filled slot is ignored, so m_answered counts distinct files
            // and cannot reach the total early.
            if (!me || index < 0 || size_t(index) >= me->m_urls.size() || me->m_urls[index])
                return;
            me->m_urls[index] = url;
            ++me->m_answered;
        },
        [current](const RZFailure&, const std::string&, int64_t) {
            // One picture missing means no work: stop at the first failure.
            if (auto me = current())
                me->finish(false, uploadFailedMessage);
        });
    return true;
}

void RZQuickCreate::uploaded()
{
    m_posting = true;
    post();
}

void RZQuickCreate::post()
{
    std::vector<std::string> photos, pictures;
    for (size_t i = 0; i < m_urls.size(); ++i) {
        // An empty URL counts as answered during the upload but is refused here, before anything
        // is sent.
        if (!m_urls[i] || m_urls[i]->empty()) {
            finish(false, uploadFailedMessage);
            return;
        }
        (i < m_photoCount ? photos : pictures).push_back(*m_urls[i]);
    }
    auto weak = weakSelf<RZQuickCreate>();
    const uint64_t run = m_generation;
    RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + "/WorkV2/Create", createParameters(photos, pictures, m_theme, m_options),
        [weak, run](const Json& answer) {
            auto me = weak.lock();
            if (!me || !me->m_running || me->m_generation != run)
                return;
            const Json* data = JSON::dictionary(answer, "data");
            // Accepts "Id" or, failing that, "ID". Without a data dictionary the id stays 0 and
            // the run fails below, so data is never null where it is dereferenced later.
            int64_t id = data ? JSON::integerOr(*data, "Id", JSON::integerOr(*data, "ID", 0)) : 0;
            if (id <= 0) {
                me->finish(false, failedMessage);
                return;
            }
            // A work the device could not keep is not opened half-made: the user is told instead.
            if (!me->store(id, *data)) {
                me->finish(false, storeFailedMessage);
                return;
            }
            // Ended before the handler runs, so onCreated can already start the next run.
            me->m_running = false;
            if (me->onCreated)
                me->onCreated(id, *data);
        },
        [weak, run](const RZFailure&) {
            // m_running needs no test here because finish() makes it.
            if (auto me = weak.lock(); me && me->m_generation == run)
                me->finish(false, failedMessage);
        });
}

// Builds the settings, the list entry and the model from the answer and saves them in one call.
// Returns false when the model cannot be built or the save fails.
bool RZQuickCreate::store(int64_t workID, const Json& work)
{
    RZMainSettingModel setting;
    setting.ID = workID;
    if (auto url = JSON::string(m_options, "url"))
        setting.bgm = *url;
    setting.bgmIndex = JSON::integerOr(m_options, "selectedBgmID", 0);
    if (auto custom = JSON::string(m_options, "selectedCustomBgm"))
        setting.customBgm = *custom;

    // The draft-list entry the profile and the editor's close rule look for.
    Json entry = Json::object();
    entry["ID"] = workID;
    if (auto guid = JSON::string(work, "Guid"))
        entry["Guid"] = *guid;
    // The service's name wins, then the title given to start(), then an empty text; the
    // description follows the same order.
    entry["Title"] = JSON::string(work, "Name").value_or(JSON::string(m_options, "folioTitle").value_or(""));
    entry["Description"] = JSON::string(work, "Description").value_or(JSON::string(m_options, "folioDescription").value_or(""));
    if (auto thumb = JSON::string(work, "Thumbnail"))
        entry["ThumbnailUrl"] = *thumb;
    if (auto url = JSON::string(work, "Url"))
        entry["Url"] = *url;
    entry["ThemeId"] = JSON::integerOr(work, "ThemeId", m_theme);
    entry["Public"] = JSON::integerOr(work, "Visibility", 1);
    entry["EditorVer"] = JSON::integerOr(work, "EditorVer", 0);
    // Read back as a service time (UTC) by the lists, like the entries the service sends.
    entry["CreateAt"] = NSDateQX::serviceTimestampText();

    auto model = NSObjectDictAndModel::modelWithKeyValues<RZPublishModel>(work);
    if (!model)
        return false;
    // Set explicitly, so model, settings and entry share the id taken from the answer.
    model->ID = workID;
    if (!RZSqliteTool::saveCreatedWork(setting, entry, *model)) {
        Log::error("the created work " + std::to_string(workID) + " cannot be stored: " + RZSqliteTool::lastError());
        return false;
    }

    // Reached only after a successful save, so a work that was not stored doesn't raise the user's
    // count.
    if (auto record = RZUserInfoModel::takeUserToken(); record && record->isSignedIn()) {
        record->RecycleWorks += 1;
        RZUserInfoModel::archiveUserModel(record);
    }
    return true;
}

void RZQuickCreate::finish(bool ok, const std::string& message)
{
    // Only the first end of a run counts: if several uploads fail, onFailed is called once.
    if (!m_running)
        return;
    // Cleared before the callback, so onFailed can call start() again without being refused.
    m_running = false;
    if (!ok && onFailed)
        onFailed(message);
}
