// The main service: start-up, catalogue, works and their pages, feeds, search, upload grants.
#include "LayoutCatalogue.h"
#include "Service.h"

#include <Foundation/Digest.h>

#include <algorithm>

namespace orchid {

namespace {

using T = Store::Table;

Answer bootStart(Call& c)
{
    // Read from the store on each call, so a changed version or message shows in the next start-up
    // answer.
    Json d = Json::object();
    d["LayoutVersion"] = c.s.layoutVersion;
    d["ThemeVersion"] = c.s.themeVersion;
    d["MusicVersion"] = c.s.musicVersion;
    d["ForceUpdate"] = c.s.forceUpdate;
    d["MessageBox"] = c.s.messageBox;
    return answer(d);
}

Answer layoutList(Call& c)
{
    int64_t count = intParam(c.p, "count");
    Json list = Json::array();
    // A count of zero or less sets no limit; otherwise the first `count` layouts are taken in
    // stored order.
    for (const auto& l : c.s.layouts)
        if (count <= 0 || list.size() < static_cast<size_t>(count))
            list.push_back(l);
    // Picture paths are completed in the answer only; the stored layouts keep their relative ones.
    return answer(layoutsAsServed(list, c.s.base()));
}

Answer themeList(Call& c) { return answer(c.s.themes); }

Answer musicList(Call& c)
{
    Json list = Json::array();
    // Each record is copied, so completing its address does not change the stored one. Only a
    // "Url" starting with "/" gets the base; a whole address passes through.
    for (auto m : c.s.musics) {
        if (m.contains("Url") && m["Url"].is_string() && m["Url"].get<std::string>().rfind("/", 0) == 0)
            m["Url"] = c.s.base() + m["Url"].get<std::string>();
        list.push_back(m);
    }
    return answer(list);
}

Answer musicSearch(Call& c)
{
    std::string key = c.p.value("key", "");
    Json list = Json::array();
    // An empty key matches every track. Otherwise the key must occur in the name exactly as typed,
    // upper and lower case included. The answer calls the name "Title".
    for (const auto& m : c.s.musics)
        if (key.empty() || m.value("Name", "").find(key) != std::string::npos)
            list.push_back(Json { { "Title", m.value("Name", "") }, { "Url", c.s.base() + m.value("Url", "") } });
    return answer(list);
}

// "/Media/SignUp" and "/Media/Media": a work's element, kept by its Guid.
Answer storeMedia(Call& c, const char* kind)
{
    std::string guid = c.p.value("Guid", "");
    if (guid.empty())
        return answer(nullptr, 400, "缺少Guid");
    // A work's element belongs to whoever first stored it; another user cannot overwrite it.
    auto owner = c.s.mediaOwners.find(guid);
    // Someone else's Guid is answered like a work that does not exist. This comes before the first
    // write, so a refused call leaves both the owner and the element as they were.
    if (owner != c.s.mediaOwners.end() && owner->second != c.me)
        return noSuchWork();
    c.s.mediaOwners[guid] = c.me;
    // The record is the posted parameters as a whole, so storing again replaces the old one and
    // does not merge with it. "Kind" is set afterwards and overrides a posted value. Both calls
    // share one map by Guid, so the later call decides the kind.
    Json rec = c.p;
    rec["Kind"] = kind;
    // The number is given on first storing and carried over afterwards, so an ID the client
    // already holds stays good when the element is changed.
    if (!c.s.medias.contains(guid))
        rec["StoredID"] = c.s.ids.nextMediaId++;
    else
        rec["StoredID"] = c.s.medias[guid]["StoredID"];
    c.s.medias[guid] = rec;
    c.s.touch(T::Medias, guid);
    return answer(Json { { "ID", rec["StoredID"] }, { "Guid", guid } });
}
Answer mediaSignUp(Call& c) { return storeMedia(c, "SignUp"); }
Answer mediaMedia(Call& c) { return storeMedia(c, "Media"); }

Answer workCreate(Call& c)
{
    auto& ids = c.s.ids;
    // Work, feed, page and media numbers come from separate counters, each moved on as it is used,
    // so a page and an element may have the same number.
    int64_t id = ids.nextWorkId++;
    Json w = Json::object();
    // The ID is stored under both spellings; the code here looks works up and keys them by "ID".
    w["ID"] = id;
    w["Id"] = id;
    w["Guid"] = "work-" + std::to_string(id);
    w["Name"] = c.p.value("Title", "");
    w["Description"] = c.p.value("Desc", "");
    w["ThemeId"] = intParam(c.p, "themeId");
    w["BackgroundMusic"] = c.p.value("bgMusic", "");
    w["BackgroundColor"] = "#FFFFFF";
    w["Switch"] = "push";
    w["Mode"] = "push";
    w["IsModel"] = false;
    w["PraiseEnable"] = true;
    w["UserId"] = c.me;
    w["Status"] = "Draft";
    w["Visibility"] = 1;
    w["EditorVer"] = 0;
    w["CreateAt"] = timeText(nowSeconds());
    w["FeedId"] = ids.nextFeedId++;
    Json pages = Json::array();
    // Each file becomes a page of its own with one picture. Without a list of files the work
    // starts with no pages.
    if (c.p.contains("files") && c.p["files"].is_array()) {
        for (const auto& file : c.p["files"]) {
            Json page = Json::object();
            page["ID"] = ids.nextPageId++;
            page["LayoutID"] = 257; // the full-page picture layout
            Json m = Json::object();
            m["ID"] = ids.nextMediaId++;
            m["Category"] = 2;
            m["Type"] = 1;
            m["Uri"] = file;
            // The picture element frames its photo from the original, as every stored picture has it.
            m["OriginalImage"] = file;
            // Fills the whole 320 × 504 page, the same place as the single slot of layout 257.
            m["X"] = 0; m["Y"] = 0; m["W"] = 320; m["H"] = 504; m["R"] = 0;
            page["Medias"] = Json::array({ m });
            pages.push_back(page);
        }
    }
    // The first page's picture stands for the work. With no pages it is an empty text rather than
    // null, so the field keeps its type.
    w["Thumbnail"] = pages.empty() ? Json("") : pages[0]["Medias"][0]["Uri"];
    w["Pages"] = pages;
    // Works are keyed by their ID written as decimal text; deleteWork() builds the same key to
    // remove one.
    c.s.works[std::to_string(id)] = w;
    c.s.touch(T::Works, std::to_string(id));
    // The answer carries the work's address, as the service's does.
    Json created = w;
    // Added to a copy, so the address is in the answer but not in the stored work.
    created["Url"] = c.s.workEntry(w)["Url"];
    return answer(created);
}

// Calls naming a page or an element the work does not hold change nothing: an unknown ID is a
// client fault (a local key that leaked, a page deleted elsewhere), never a new page.
Answer noSuchPage() { return answer(nullptr, 404, "页面不存在"); }
Answer noSuchMedia() { return answer(nullptr, 404, "元素不存在"); }

Json* findPage(Json& work, int64_t pageId)
{
    // ID 0 marks a page not yet numbered, so it matches nothing, even a stored page that lacks an
    // ID. The pointer returned leads into the work's own list and is no longer good once pages are
    // added or removed.
    if (pageId == 0 || !work.contains("Pages") || !work["Pages"].is_array())
        return nullptr;
    for (auto& pg : work["Pages"])
        if (toInt(pg.value("ID", Json(0))) == pageId)
            return &pg;
    return nullptr;
}

// Every element ID the work holds. A multi-picture element's items are numbered by their place in
// it (1 … n) on the device, so their IDs are not the service's and are never checked.
std::set<int64_t> mediaIdsOf(const Json& work)
{
    // An element without an ID puts 0 in the set, so callers have to treat 0 as "new" before they
    // look here, as updatePage() does.
    std::set<int64_t> ids;
    if (!work.contains("Pages") || !work["Pages"].is_array())
        return ids;
    for (const auto& pg : work["Pages"]) {
        if (!pg.contains("Medias") || !pg["Medias"].is_array())
            continue;
        for (const auto& m : pg["Medias"])
            ids.insert(toInt(m.value("ID", Json(0))));
    }
    return ids;
}

// The work's edit version only goes up: page calls sent together may arrive in any order.
void keepEditorVer(Json& work, const Json& params)
{
    // If 5 arrives before 4, the work stays at 5. A call without the parameter leaves the version
    // alone.
    if (params.contains("editorVer"))
        work["EditorVer"] = std::max(toInt(work.value("EditorVer", Json(0))), toInt(params["editorVer"]));
}

Answer updatePage(Call& c)
{
    Json& w = *c.work;
    if (!c.p.contains("viewModel") || !c.p["viewModel"].is_object())
        return answer(nullptr, 400, "缺少viewModel");
    auto& ids = c.s.ids;
    // A copy of the posted page: IDs are filled in here, and it is stored and answered from here.
    Json page = c.p["viewModel"];
    // An ID of 0, or none, asks for a new page; any other must name a page the work already holds.
    int64_t pageId = toInt(page.value("ID", Json(0)));
    if (!w.contains("Pages") || !w["Pages"].is_array())
        w["Pages"] = Json::array();
    Json& pages = w["Pages"];
    // Points into w["Pages"]. It stays usable because the branch that inserts into that list runs
    // only when this is null.
    Json* existing = findPage(w, pageId);
    if (pageId != 0 && !existing)
        return noSuchPage();
    if (!page.contains("Medias") || !page["Medias"].is_array())
        page["Medias"] = Json::array();
    // Checked before anything is numbered, so a refused call changes nothing.
    const std::set<int64_t> held = mediaIdsOf(w);
    // Checked against the elements of the whole work, not of this page alone, so one that sits on
    // another page of the same work is accepted too.
    for (const auto& m : page["Medias"]) {
        int64_t id = toInt(m.value("ID", Json(0)));
        if (id != 0 && !held.count(id))
            return noSuchMedia();
    }
    // Elements sent with ID 0 are new and get their number here. Because the answer is made from
    // this page, the client learns the new IDs from it.
    for (auto& m : page["Medias"]) {
        if (toInt(m.value("ID", Json(0))) == 0)
            m["ID"] = ids.nextMediaId++;
        // Items numbered by the device keep their numbers; only those with 0 or no ID draw one
        // from the service's counter.
        if (m.contains("MediaItems") && m["MediaItems"].is_array())
            for (auto& item : m["MediaItems"])
                if (toInt(item.value("ID", Json(0))) == 0)
                    item["ID"] = ids.nextMediaId++;
    }
    Answer a;
    if (existing) {
        // Medias not posted again stay as they were; posted ones replace theirs by ID.
        Json merged = (*existing)["Medias"];
        if (!merged.is_array())
            merged = Json::array();
        for (const auto& m : page["Medias"]) {
            // The page's order is kept: with 11 and 12 stored, posting 12 and a new 13 leaves 11,
            // replaces 12 where it stands and appends 13.
            auto same = std::find_if(merged.begin(), merged.end(), [&](const Json& x) { return toInt(x["ID"]) == toInt(m["ID"]); });
            if (same != merged.end())
                *same = m;
            else
                merged.push_back(m);
        }
        // Only the elements are merged. The page's other fields come from the posted page, so one
        // that is not posted again is gone.
        Json stored = page;
        stored["Medias"] = merged;
        *existing = stored;
        // Answers the posted page with its numbers filled in, not the merged one, so elements left
        // out of the call are left out of the answer.
        a = answer(page);
    } else {
        page["ID"] = ids.nextPageId++;
        int64_t preid = intParam(c.p, "preid", -1);
        // preid is a position, not an ID: the new page goes right after it. Without it, or below
        // zero, the page goes first; 0 puts it second; past the end it is appended, so 9 in a work
        // of three pages gives place 3.
        size_t at = preid < 0 ? 0 : std::min<size_t>(static_cast<size_t>(preid) + 1, pages.size());
        pages.insert(pages.begin() + static_cast<std::ptrdiff_t>(at), page);
        a = answer(page);
    }
    // Reached only by calls that were carried out, so a refused one does not raise the version.
    keepEditorVer(w, c.p);
    return a;
}

Answer removeMedias(Call& c)
{
    Json* pg = findPage(*c.work, intParam(c.p, "pageId"));
    if (!pg)
        return noSuchPage();
    // A set, so an ID sent twice counts once. Without a list it stays empty and the page keeps all
    // its elements.
    std::set<int64_t> gone;
    if (c.p.contains("mediaIds") && c.p["mediaIds"].is_array())
        for (const auto& id : c.p["mediaIds"])
            gone.insert(toInt(id));
    std::set<int64_t> onPage;
    if ((*pg)["Medias"].is_array())
        for (const auto& m : (*pg)["Medias"])
            onPage.insert(toInt(m.value("ID", Json(0))));
    // Each ID must be on this page before anything is removed; one unknown ID refuses the whole
    // call, with no half-done removal.
    for (int64_t id : gone)
        if (!onPage.count(id))
            return noSuchMedia();
    Json kept = Json::array();
    for (const auto& m : (*pg)["Medias"])
        if (!gone.count(toInt(m["ID"])))
            kept.push_back(m);
    (*pg)["Medias"] = kept;
    return answer();
}

// c.work is used without a check, here and in the other handlers whose row in mainRoutes() names a
// work parameter.
Answer publishV2(Call& c)
{
    (*c.work)["Status"] = "Published";
    return answer(c.s.workEntry(*c.work));
}

Answer deletePage(Call& c)
{
    Json& w = *c.work;
    const int64_t pid = intParam(c.p, "pid");
    // Finding the page also proves that "Pages" is a list, which the loop below relies on. The
    // page's elements go with it, so their IDs are refused by later page calls.
    if (!findPage(w, pid))
        return noSuchPage();
    Json kept = Json::array();
    for (const auto& pg : w["Pages"])
        if (toInt(pg["ID"]) != pid)
            kept.push_back(pg);
    w["Pages"] = kept;
    keepEditorVer(w, c.p);
    return answer();
}

Answer sortPages(Call& c)
{
    // The order comes either as a JSON list or as one text that idList() takes apart.
    std::vector<int64_t> order;
    if (c.p.contains("pids") && c.p["pids"].is_array())
        for (const auto& id : c.p["pids"])
            order.push_back(toInt(id));
    else if (c.p.contains("pids") && c.p["pids"].is_string())
        order = idList(c.p["pids"].get<std::string>());
    // Checked before the list is rebuilt, so an unknown page leaves the old order standing.
    for (int64_t id : order)
        if (!findPage(*c.work, id))
            return noSuchPage();
    Json sorted = Json::array();
    Json& pages = (*c.work)["Pages"];
    // Takes the pages in the order asked. The search in `sorted` keeps a page from being added
    // twice when its ID is repeated.
    for (int64_t id : order)
        for (const auto& pg : pages)
            if (toInt(pg["ID"]) == id && std::find(sorted.begin(), sorted.end(), pg) == sorted.end())
                sorted.push_back(pg);
    // Pages the call did not name follow in their old order, so none is lost when the client's
    // list is short: pages 1, 2, 3 sorted by 3, 1 become 3, 1, 2.
    for (const auto& pg : pages)
        if (std::find(order.begin(), order.end(), toInt(pg["ID"])) == order.end())
            sorted.push_back(pg);
    pages = sorted;
    return answer();
}

Answer updateMusic(Call& c)
{
    (*c.work)["BackgroundMusic"] = c.p.value("musicUrl", "");
    (*c.work)["EditorVer"] = intParam(c.p, "editorVer");
    return answer();
}

Answer setEffect(Call& c)
{
    for (auto& pg : (*c.work)["Pages"])
        if (toInt(pg["ID"]) == intParam(c.p, "pageId"))
            pg["PageAnimation"] = intParam(c.p, "pageAnimation");
    return answer();
}

Answer workData(Call& c)
{
    // Looked up here because the route names no work parameter, which also means the work need not
    // exist yet when the handler starts.
    Json* w = c.s.findWork(intParam(c.p, "workId"));
    if (!w)
        return noSuchWork();
    // A work made with the old edition cannot be opened by this one.
    if (w->value("legacy", false))
        return answer(nullptr, 1001, "该作品为旧版作品,请使用旧版修改");
    // The fields that are no part of the page content, the password among them, are taken off a
    // copy; the stored work keeps them. Erasing a key the work lacks does nothing.
    Json out = *w;
    for (const char* k : { "UserId", "Status", "Visibility", "Visits", "Shares", "FeedId", "Password", "Description", "EditorVer", "CreateAt", "legacy" })
        out.erase(k);
    return answer(out);
}

Answer workSetting(Call& c)
{
    Json& w = *c.work;
    // Only posted fields change, so a client may send a single setting. "Title" is stored as
    // "Name", as workCreate() does.
    if (c.p.contains("Title")) w["Name"] = c.p["Title"];
    if (c.p.contains("Description")) w["Description"] = c.p["Description"];
    if (c.p.contains("Thumbnail")) w["Thumbnail"] = c.p["Thumbnail"];
    // A value that is not a boolean is ignored, so the stored one keeps its type.
    if (c.p.contains("PraiseEnable") && c.p["PraiseEnable"].is_boolean()) w["PraiseEnable"] = c.p["PraiseEnable"];
    // Zero, like a missing value, means no change here, as visibilities start at 1.
    if (intParam(c.p, "WorkVisibility") != 0)
        w["Visibility"] = toInt(c.p["WorkVisibility"]);
    return answer();
}

Answer workVisibility(Call& c)
{
    int64_t v = intParam(c.p, "Visibility");
    // Visibility runs from 1 to 4, and 4 needs a password that is not empty. Value 2 is the one
    // listAnswer() hides from other users.
    if (v < 1 || v > 4 || (v == 4 && c.p.value("accessPwd", "").empty()))
        return answer(nullptr, 400, "参数错误");
    (*c.work)["Visibility"] = v;
    // The password is written only together with 4; changing to another visibility leaves an
    // earlier one in the work.
    if (v == 4)
        (*c.work)["Password"] = c.p["accessPwd"];
    return answer();
}

Answer publishV1(Call& c)
{
    Json& w = *c.work;
    // The owner is the service's to keep: a posted "UserId" would hand the work to another.
    for (auto it = c.p.begin(); it != c.p.end(); ++it)
        if (it.key() != "UserId")
            w[it.key()] = it.value();
    // Set after the copying loop, so a posted "Status" cannot undo the publishing.
    w["Status"] = "Published";
    // The service answers the work's address as a text.
    return answer(c.s.workEntry(w)["Url"]);
}

Answer shareWork(Call& c)
{
    // An ID that finds no work is answered just like a counted share.
    if (Json* w = c.s.findWork(intParam(c.p, "Id"))) {
        (*w)["Shares"] = w->value("Shares", 0) + 1;
        // Marked here because the work was looked up by hand; the handlers that work on c.work
        // make no such call. The key comes from the work's own ID.
        c.s.touch(T::Works, std::to_string(toInt((*w)["ID"])));
    }
    return answer();
}

// The users' lists answer one page of entries with the user's two counts beside them.
Json listAnswer(Call& c, int64_t uid, bool own, const std::string& status, int64_t last)
{
    // Both counts run over all the user's works, whatever the status or page asked for. With two
    // published works, one of visibility 2, and one draft, the owner gets 2 and 1, anyone else 1
    // and 0.
    int64_t publishes = 0, drafts = 0;
    for (const auto& w : c.s.works) {
        if (w["UserId"].get<int64_t>() != uid)
            continue;
        const std::string st = w.value("Status", "");
        // A work without "Visibility" counts as 1, so it is shown. The filter below applies the
        // same rule, and the two must stay alike or the count will not match the list.
        if (st == "Published" && (own || w.value("Visibility", 1) != 2))
            ++publishes;
        else if (st == "Draft" && own)
            ++drafts;
    }
    Json works = c.s.pagedWorks([&](const Json& w) {
        return w["UserId"].get<int64_t>() == uid && w.value("Status", "") == status && (own || w.value("Visibility", 1) != 2);
    }, last);
    return Json { { "Works", works }, { "Publishes", publishes }, { "Drafts", drafts } };
}

Answer myWorks(Call& c)
{
    std::string status = c.p.value("status", "Published");
    // Takes either spelling of the parameter; "lastId" wins when both are sent.
    int64_t last = toInt(c.p.contains("lastId") ? c.p["lastId"] : c.p.value("lastid", Json(0)));
    return answer(listAnswer(c, c.me, true, status, last));
}

Answer userWorks(Call& c)
{
    int64_t uid = intParam(c.p, "uid");
    int64_t last = intParam(c.p, "lastid");
    // Not the owner's view, even when users ask for their own ID: hidden works are left out and
    // the draft count stays 0.
    return answer(listAnswer(c, uid, false, "Published", last));
}

// Takes a work back from publication without losing its pages; it moves from the published list of
// listAnswer() to the drafts.
Answer recycleWork(Call& c)
{
    (*c.work)["Status"] = "Draft";
    return answer();
}

Answer deleteWork(Call& c)
{
    c.s.works.erase(std::to_string(toInt((*c.work)["ID"])));
    // The erased work no longer exists, so the pointer is cleared to keep later code from reaching
    // it. The key above had to be built from it first.
    c.work = nullptr;
    return answer();
}

Answer noticeList(Call& c)
{
    int64_t last = intParam(c.p, "lastId");
    Json list = Json::array();
    // Answers the notices with an ID above lastId, so a client that sends the highest ID it has
    // gets only the newer ones.
    for (const auto& n : c.s.notices)
        if (toInt(n.value("ID", Json(0))) > last)
            list.push_back(n);
    return answer(list);
}

Answer sendFeedback(Call& c)
{
    c.s.feedback.push_back(c.p);
    // The key is the position of the record just added, hence the size less one after the push.
    c.s.touch(T::Feedback, std::to_string(c.s.feedback.size() - 1));
    return answer();
}

Answer topicWorks(Call& c)
{
    int64_t last = intParam(c.p, "lastid");
    int64_t topic = intParam(c.p, "id");
    // A work without "TopicId" counts as topic 0, so it does not appear under a topic with a real
    // number.
    return answer(c.s.pagedWorks([&](const Json& w) { return w.value("Status", "") == "Published" && w.value("TopicId", int64_t(0)) == topic; }, last));
}

Answer formData(Call& c)
{
    std::string guid = c.p.value("guid", "");
    Json items = c.s.integra.contains(guid) ? c.s.integra[guid] : Json::array();
    // The list goes out as a text that holds JSON, not as a JSON list, so the receiver parses
    // twice. An unknown Guid gives the text "[]".
    return answer(Json(items.dump()));
}

Answer uploadProvider(Call& c)
{
    const std::string base = c.s.base();
    // A point in time in seconds, while "ExpiresIn" is a duration: with a validity of 600 at time
    // 1000, the grants end at 1600 and "ExpiresIn" is 600.
    int64_t expiry = nowSeconds() + c.s.providerValidity;
    Json d = Json::object();
    d["Provider"] = c.s.provider;
    d["ExpiresIn"] = c.s.providerValidity;
    Json policy = Json::object();
    policy["bucket"] = "folio";
    policy["expiration"] = expiry;
    policy["save-key"] = "/{year}/{mon}/{day}/{filemd5}{.suffix}";
    // The signature covers this encoded text, not the JSON, so the policy must be complete by now
    // and the client has to post the text unchanged.
    std::string policyText = Digest::base64Encode(policy.dump());
    // Grants for all three stores are answered whichever one "Provider" names, all with the same
    // end.
    d["UpYun"] = Json { { "Url", base + "/upyun/folio" }, { "Policy", policyText },
        { "Signature", Digest::md5Hex(policyText + "&" + kUpYunFormSecret) }, { "Host", base + "/img/upyun" } };
    d["QCloud"] = Json { { "Url", base + "/qcloud/photos/v2/10001/folio/0" }, { "Sign", c.s.grant("qcloud:10001/folio", expiry) } };
    // The end time stands in readable form as "se" and also goes into the grant, so the two have
    // to come from the same value.
    d["Blob"] = Json { { "Url", base + "/blob/folio" }, { "Sas", "se=" + std::to_string(expiry) + "&sp=cw&sig=" + c.s.grant("blob:folio", expiry) } };
    return answer(d);
}

} // namespace

const RouteTable& mainRoutes()
{
    // The fifth value of a row is the parameter that holds the work's ID, and its spelling differs
    // from call to call. Each handler that uses c.work needs one; workData() and shareWork() have
    // none and look the work up themselves.
    constexpr Access open = Access::Open, signedCall = Access::Signed, user = Access::SignedIn;
    // The envelope services answer a call whatever its method.
    static const RouteTable routes {
        { nullptr, "/boot/start", bootStart, signedCall },
        { nullptr, "/layout/getlist", layoutList, signedCall },
        { nullptr, "/theme/themes", themeList, signedCall },
        { nullptr, "/media/musics", musicList, signedCall },
        { nullptr, "/media/search", musicSearch, signedCall },
        { nullptr, "/media/signup", mediaSignUp, user },
        { nullptr, "/media/media", mediaMedia, user },
        { nullptr, "/workv2/create", workCreate, user },
        { nullptr, "/workv2/uptpage", updatePage, user, "workId" },
        { nullptr, "/workv2/removemedias", removeMedias, user, "workId" },
        { nullptr, "/workv2/publish", publishV2, user, "workId" },
        { nullptr, "/workv2/delpage", deletePage, user, "workId" },
        { nullptr, "/work/delpage", deletePage, user, "workId" },
        { nullptr, "/workv2/sortpage", sortPages, user, "workId" },
        { nullptr, "/workv2/uptbgmusic", updateMusic, user, "workId" },
        { nullptr, "/workv2/seteffect", setEffect, user, "workId" },
        { nullptr, "/workv2/workdata", workData, signedCall },
        { nullptr, "/workv2/setting", workSetting, user, "Id" },
        { nullptr, "/workv2/visibilitywork", workVisibility, user, "workId" },
        { nullptr, "/work/publish", publishV1, user, "ID" },
        { nullptr, "/work/share", shareWork, signedCall },
        { nullptr, "/workv2/mylist", myWorks, user },
        { nullptr, "/workv2/list", userWorks, signedCall },
        { nullptr, "/workv2/recycle", recycleWork, user, "workid" },
        { nullptr, "/workv2/delete", deleteWork, user, "workid" },
        { nullptr, "/sysnotice/list", noticeList, signedCall },
        { nullptr, "/feedback/feedback", sendFeedback, signedCall },
        { nullptr, "/dataflow/hot", discoverHot, signedCall },
        { nullptr, "/dataflow/topicworks", topicWorks, signedCall },
        { nullptr, "/dataflow/activetopics", activeTopics, signedCall },
        { nullptr, "/hotworks/getworkevents", workEvents, signedCall },
        { nullptr, "/dataflow/recommendfollows", recommendFollows, signedCall },
        { nullptr, "/workv2/search", searchWorks, signedCall },
        { nullptr, "/banner/work", bannerTemplateWork, user },
        { nullptr, "/integra/getdatas", formData, open },
        { nullptr, "/upload/provider", uploadProvider, user },
        workPageRoute(),
    };
    return routes;
}

bool OrchidLocal::setWorkLegacy(int64_t workId, bool legacy)
{
    // Held over the lookup, the change and the commit, so the pointer into the store stays good
    // until the change is written.
    std::lock_guard lock(m->mutex);
    Json* work = m->findWork(workId);
    if (!work)
        return false;
    (*work)["legacy"] = legacy;
    // Comes after the change and before commit(), whose result is returned; false can therefore
    // also mean that the commit failed, not just that the work is unknown. A work marked this way
    // is refused by workData() with 1001.
    m->touch(Store::Table::Works, std::to_string(workId));
    return m->commit();
}

bool OrchidLocal::setWorkAge(int64_t workId, int64_t secondsAgo)
{
    std::lock_guard lock(m->mutex);
    Json* work = m->findWork(workId);
    if (!work)
        return false;
    (*work)["CreateAt"] = timeText(nowSeconds() - secondsAgo);
    // "CreateAt" has just been moved back from the present, so 86400 makes the work a day old; the
    // old date is overwritten and not kept.
    m->touch(Store::Table::Works, std::to_string(workId));
    return m->commit();
}

} // namespace orchid
