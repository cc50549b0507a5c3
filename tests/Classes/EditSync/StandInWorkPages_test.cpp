// The stand-in's page calls: a work made by "/WorkV2/Create" has full-page picture pages, and every
// page call naming a page or an element the work does not hold is refused with 404, changing nothing.
#include "SyncTestSupport.h"

using namespace edit_sync_test;

namespace {

class StandInWorkPagesTest : public SyncTest {};

TEST_F(StandInWorkPagesTest, CreatedPagesUseTheFullPagePictureLayout)
{
    makeWork(2);
    const Json service = serviceWork();
    // The layout is checked on the service's pages and again on the device's, since the device
    // holds its own copy, and a value lost on the way there would show up in the second loop
    // alone.
    for (const auto& page : service["Pages"])
        EXPECT_EQ(page["LayoutID"], 257);
    for (const auto& page : work->Pages)
        EXPECT_EQ(page->LayoutID, 257);
}

TEST_F(StandInWorkPagesTest, UnknownPagesAndElementsAreRefusedAndChangeNothing)
{
    makeWork(2);
    const int64_t page = work->Pages[0]->ID, other = work->Pages[1]->ID;
    const int64_t media = work->Pages[0]->Medias[0]->ID, otherMedia = work->Pages[1]->Medias[0]->ID;
    // The offset of 1000 keeps these IDs clear of the few that the two pages and their elements
    // use.
    const int64_t unknownPage = page + 1000, unknownMedia = media + 1000;
    // Builds the smallest page body with one text element. ID 0 asks for something new, for the
    // page and the element alike; a nonzero ID has to name something the work holds.
    auto viewModel = [](int64_t pageId, int64_t mediaId) {
        return Json { { "ID", pageId }, { "LayoutID", 257 }, { "Medias", Json::array({ { { "ID", mediaId }, { "Category", 1 }, { "Text", "x" } } }) } };
    };
    struct Case {
        const char* name;
        const char* path;
        Json params;
        int code;
    };
    // Several rows mix valid and invalid IDs to show that a call is refused as a whole: the known
    // element must survive beside the one from another page, a new page must not be left behind by
    // its unknown element, and editorVer 9 must not be taken over.
    const std::vector<Case> cases = {
        { "UptPage, an unknown page", "/WorkV2/UptPage", { { "workId", work->ID }, { "viewModel", viewModel(unknownPage, 0) }, { "preid", 0 }, { "editorVer", 9 } }, 404 },
        { "UptPage, an unknown element", "/WorkV2/UptPage", { { "workId", work->ID }, { "viewModel", viewModel(page, unknownMedia) }, { "editorVer", 9 } }, 404 },
        { "UptPage, a new page with an unknown element", "/WorkV2/UptPage", { { "workId", work->ID }, { "viewModel", viewModel(0, unknownMedia) }, { "preid", 0 } }, 404 },
        { "RemoveMedias, an unknown page", "/WorkV2/RemoveMedias", { { "workId", work->ID }, { "pageId", unknownPage }, { "mediaIds", Json::array({ media }) } }, 404 },
        { "RemoveMedias, page 0", "/WorkV2/RemoveMedias", { { "workId", work->ID }, { "pageId", 0 }, { "mediaIds", Json::array({ media }) } }, 404 },
        { "RemoveMedias, an element of another page", "/WorkV2/RemoveMedias", { { "workId", work->ID }, { "pageId", page }, { "mediaIds", Json::array({ media, otherMedia }) } }, 404 },
        { "RemoveMedias, an unknown element", "/WorkV2/RemoveMedias", { { "workId", work->ID }, { "pageId", page }, { "mediaIds", Json::array({ unknownMedia }) } }, 404 },
        { "DelPage, an unknown page", "/WorkV2/DelPage", { { "workId", work->ID }, { "pid", unknownPage }, { "editorVer", 9 } }, 404 },
        { "SortPage, an unknown page", "/WorkV2/SortPage", { { "workId", work->ID }, { "pids", Json::array({ other, unknownPage, page }) } }, 404 },
    };
    for (const auto& c : cases) {
        // The snapshot is taken for each row, so a call that does change something is reported
        // under its own name and does not make the later rows fail too. Comparing the whole work
        // covers pages, their order and the version.
        const Json before = serviceWork();
        Json answer = post(c.path, c.params);
        EXPECT_EQ(JSON::integerOr(answer, "code", -1), c.code) << c.name << ": " << answer.dump();
        EXPECT_EQ(serviceWork(), before) << c.name << ": the refused call changed the work";
    }

    // What the same calls do with IDs the work holds.
    EXPECT_EQ(post("/WorkV2/UptPage", { { "workId", work->ID }, { "viewModel", viewModel(page, 0) }, { "editorVer", 3 } })["code"], 200);
    Json pages = serviceWork()["Pages"];
    // The body held just the new text, yet the picture remains: 1 + 1 = 2 elements. Leaving an
    // element out of a post does not delete it, which is why deletions need RemoveMedias.
    ASSERT_EQ(pages[0]["Medias"].size(), 2u) << "stored elements not posted again are kept";
    EXPECT_EQ(pages[0]["Medias"][0]["ID"], media);
    // A lower version is accepted but not stored: the work stays at 3. The post still counts, and
    // its element with ID 0 adds another text, making three.
    EXPECT_EQ(post("/WorkV2/UptPage", { { "workId", work->ID }, { "viewModel", viewModel(page, 0) }, { "editorVer", 2 } })["code"], 200);
    EXPECT_EQ(serviceWork()["EditorVer"], 3) << "the edit version never goes back";
    EXPECT_EQ(post("/WorkV2/RemoveMedias", { { "workId", work->ID }, { "pageId", page }, { "mediaIds", Json::array({ media }) } })["code"], 200);
    // Three elements less the removed picture leaves the two texts.
    EXPECT_EQ(serviceWork()["Pages"][0]["Medias"].size(), 2u);
    EXPECT_EQ(post("/WorkV2/SortPage", { { "workId", work->ID }, { "pids", Json::array({ other, page }) } })["code"], 200);
    EXPECT_EQ(serviceWork()["Pages"][0]["ID"], other);
    // After the sort, other is the first page, and deleting it leaves one. Version 4 is above the
    // stored 3, so this time it is taken over.
    EXPECT_EQ(post("/WorkV2/DelPage", { { "workId", work->ID }, { "pid", other }, { "editorVer", 4 } })["code"], 200);
    EXPECT_EQ(serviceWork()["Pages"].size(), 1u);
    EXPECT_EQ(serviceWork()["EditorVer"], 4);
}

} // namespace
