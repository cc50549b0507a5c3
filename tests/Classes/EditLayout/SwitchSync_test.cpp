// A stored work's page switched to other layouts and synced to the stand-in (RemoveMedias with the
// rebuilt page's queue, then UptPage, the answer's IDs taken back): the per-user database and the
// service hold the same page, and the elements the switch dropped are gone from both.
#include "Classes/Network/ServiceTest.h"

#include <Edit/Model/RZLayoutSwitch.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>

#include <set>

namespace {

class SwitchSyncTest : public ServiceTest {
protected:
    std::optional<Json> post(const std::string& path, const Json& body)
    {
        std::optional<Json> answer;
        bool done = false;
        RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + path, body, [&](const Json& a) { answer = a; done = true; },
            [&](const RZFailure&) { done = true; });
        EXPECT_TRUE(runUntil([&] { return done; }, 15)) << path;
        return answer;
    }

    // The page sync's steps for one page: its queued removals, then the page itself with the next
    // editor version; the answer's IDs are taken back by posted position and the work is stored.
    bool syncPage(RZPublishModel& work, size_t index)
    {
        auto& page = *work.Pages[index];
        if (page.deletaMediaIds && !page.deletaMediaIds->empty()) {
            Json ids = Json(*page.deletaMediaIds);
            if (!post("/WorkV2/RemoveMedias", Json { { "workId", work.ID }, { "pageId", page.ID }, { "mediaIds", ids } }))
                return false;
            page.deletaMediaIds.reset();
        }
        ++workVer;
        Json body { { "workId", work.ID }, { "viewModel", NSObjectDictAndModel::toDictionary(page, DictScope::Service) },
            { "preid", static_cast<int64_t>(index) - 1 }, { "editorVer", workVer } };
        auto answer = post("/WorkV2/UptPage", body);
        if (!answer)
            return false;
        const Json& data = (*answer)["data"];
        page.ID = data.value("ID", page.ID);
        const Json& medias = data["Medias"];
        if (!medias.is_array() || medias.size() != page.Medias.size())
            return false;
        for (size_t i = 0; i < page.Medias.size(); ++i) {
            page.Medias[i]->ID = medias[i].value("ID", int64_t(0));
            const Json& items = medias[i].value("MediaItems", Json::array());
            for (size_t j = 0; j < page.Medias[i]->MediaItems.size() && j < items.size(); ++j)
                page.Medias[i]->MediaItems[j]->ID = items[j].value("ID", int64_t(0));
        }
        return RZSqliteTool::savePublish(work);
    }

    static std::vector<int64_t> ids(const Json& medias)
    {
        std::vector<int64_t> out;
        for (const auto& m : medias)
            out.push_back(m.value("ID", int64_t(0)));
        return out;
    }
    static std::vector<int64_t> ids(const std::vector<std::shared_ptr<RZPublishMedias>>& medias)
    {
        std::vector<int64_t> out;
        for (const auto& m : medias)
            out.push_back(m->ID);
        return out;
    }

    // Both sides, field by field for what the switch decides: IDs, kinds and texts in page order.
    void expectBothSidesAgree(int64_t workId, int64_t layoutId)
    {
        auto stored = RZSqliteTool::searchPublishWithID(workId);
        ASSERT_TRUE(stored);
        ASSERT_EQ(stored->Pages.size(), 1u);
        const auto& mine = *stored->Pages[0];
        const Json state = server.state();
        const Json& theirs = state["works"][std::to_string(workId)]["Pages"][0];
        EXPECT_EQ(mine.ID, theirs.value("ID", int64_t(0)));
        EXPECT_EQ(mine.LayoutID, layoutId);
        EXPECT_EQ(theirs.value("LayoutID", int64_t(0)), layoutId);
        ASSERT_EQ(ids(mine.Medias), ids(theirs["Medias"]));
        for (size_t i = 0; i < mine.Medias.size(); ++i) {
            EXPECT_EQ(mine.Medias[i]->Category, theirs["Medias"][i].value("Category", int64_t(0))) << i;
            EXPECT_EQ(mine.Medias[i]->Text.value_or(""), theirs["Medias"][i].value("Text", std::string())) << i;
            EXPECT_EQ(mine.Medias[i]->OriginalImage.value_or(""), theirs["Medias"][i].value("OriginalImage", std::string())) << i;
            EXPECT_NE(mine.Medias[i]->ID, 0) << "every element has its service ID";
        }
        EXPECT_FALSE(mine.deletaMediaIds) << "nothing left to remove";
    }

    int64_t workVer = 0;
};

TEST_F(SwitchSyncTest, DroppedElementsAreGoneFromTheDatabaseAndTheService)
{
    signIn();
    std::optional<bool> catalogue;
    RZNetWorkTool::newLoadModelsWith(0, [&](bool ok) { catalogue = ok; });
    ASSERT_TRUE(runUntil([&] { return catalogue.has_value(); }, 15));
    ASSERT_TRUE(*catalogue);

    const std::string picture = server.baseURL() + "/layouts/pic/sample.png";
    auto created = post("/WorkV2/Create", Json { { "files", Json::array({ picture }) }, { "themeId", 1 }, { "Title", "换版式" } });
    ASSERT_TRUE(created);
    auto work = NSObjectDictAndModel::modelWithKeyValues<RZPublishModel>((*created)["data"]);
    ASSERT_TRUE(work);
    ASSERT_EQ(work->Pages.size(), 1u);
    ASSERT_EQ(work->Pages[0]->Medias.size(), 1u);
    // The picture as its element holds it once framed: the original's address.
    work->Pages[0]->Medias[0]->OriginalImage = picture;
    const int64_t photoID = work->Pages[0]->Medias[0]->ID;
    ASSERT_NE(photoID, 0);
    ASSERT_TRUE(RZSqliteTool::savePublish(*work));

    RZLayoutSwitch sw;
    auto first = sw.switchCurrentPage(*work, 0, RZSqliteTool::searchLayoutWithGuid(201), {});
    ASSERT_EQ(first.form, RZLayoutSwitchOutcome::Form::AtOnce);
    EXPECT_EQ(ids(work->Pages[0]->Medias), (std::vector<int64_t> { photoID, 0, 0 }));
    ASSERT_TRUE(syncPage(*work, 0));
    expectBothSidesAgree(work->ID, 201);
    const int64_t titleID = work->Pages[0]->Medias[1]->ID;
    const int64_t subtitleID = work->Pages[0]->Medias[2]->ID;

    // The user writes a subtitle, then switches the page to a text-only layout with one styled text:
    // the picture and the second text find no slot.
    work->Pages[0]->Medias[2]->Text = "我的副标题";
    ASSERT_TRUE(RZSqliteTool::savePublish(*work));
    sw.clearPictureMemory();
    auto second = sw.switchCurrentPage(*work, 0, RZSqliteTool::searchLayoutWithGuid(101), {});
    ASSERT_EQ(second.form, RZLayoutSwitchOutcome::Form::AtOnce);
    ASSERT_TRUE(work->Pages[0]->deletaMediaIds);
    EXPECT_EQ(*work->Pages[0]->deletaMediaIds, (std::vector<int64_t> { photoID, subtitleID }));
    EXPECT_EQ(RZSqliteTool::searchPublishWithID(work->ID)->Pages[0]->deletaMediaIds, work->Pages[0]->deletaMediaIds)
        << "the queue is stored with the work until a sync sends it";

    server.clearRequests();
    ASSERT_TRUE(syncPage(*work, 0));
    auto seen = server.requests();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0].route, "/WorkV2/RemoveMedias") << "removals go before the page";
    EXPECT_EQ(seen[1].route, "/WorkV2/UptPage");
    EXPECT_EQ(seen[0].json["mediaIds"], Json::array({ photoID, subtitleID }));

    expectBothSidesAgree(work->ID, 101);
    auto stored = RZSqliteTool::searchPublishWithID(work->ID);
    std::set<int64_t> left;
    for (const auto& m : stored->Pages[0]->Medias)
        left.insert(m->ID);
    EXPECT_TRUE(left.count(titleID)) << "the styled text kept its ID";
    EXPECT_FALSE(left.count(photoID));
    EXPECT_FALSE(left.count(subtitleID));
    EXPECT_EQ(stored->Pages[0]->Medias.size(), 3u);
    EXPECT_EQ(server.state()["works"][std::to_string(work->ID)].value("EditorVer", int64_t(0)), workVer);
}

} // namespace
