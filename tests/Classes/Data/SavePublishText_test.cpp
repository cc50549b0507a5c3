/*
 * Saves works through RZSqliteTool into a real SQLite file, reads the pages and work columns back
 * with its own query, and compares them with the same work turned into a dictionary and written by
 * the JSON library. One test also holds the result against literal text, a length and a digest, so
 * a change that hits both writers at once still shows. The last two tests use no database: they
 * drive BNXTextCache and the field table directly, counting reused page texts and checking which
 * edits make noted values differ. Pages are shared pointers edited in place between writes, so the
 * order of steps matters.
 */
#include "support/FolioTest.h"

#include <Database/SQLiteDatabase.h>
#include <Foundation/Digest.h>
#include <Main/Libs/BNXExtension/BNXTextCache.h>
#include <Main/Tools/RZSqliteTool.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <limits>

using namespace NSObjectDictAndModel;

// The exact text the store keeps for a work: what later versions of the app read back, so a faster
// writer must not change a byte of it. And the store's page text cache: a kept page text is only
// used for a page whose values are as they were, whatever was changed, moved or copied.
namespace {

// A work touching every kind of field and every form the writer has: escapes, CJK, invalid UTF-8,
// number forms, nil and empty texts, JSON values, nested items, device-only paths, a null page.
RZPublishModel pinnedWork()
{
    RZPublishModel work;
    // This is 2^53 + 1, the first integer a double cannot hold: passed through a double it would
    // come back ending in 992, while the pinned text ends in 993.
    work.ID = 9007199254740993;
    work.Guid = "w/guid";
    work.Name = "周末 \"旅行\"\\ / Weekend";
    // The length 10 is 3 + 1 + 4 + 2 bytes. Each bad byte becomes one replacement character, so
    // the pinned text has one after "bad" for ff and two after "utf8" for the cut-off sequence e4
    // b8.
    work.Thumbnail = std::string("bad\xff" "utf8\xe4\xb8", 10);
    // An empty text is written as "", while a text left nil loses its key altogether, as the
    // missing Guid of the nested items shows. The two must stay distinct.
    work.BackgroundColor = "";
    work.Switch = "cube";
    work.ThemeId = -7;
    work.IsModel = true;
    // Set to true, yet the pinned work text has no such key: this field stays out of what is
    // stored.
    work.needPublish = true;
    // The 18 numbers are dealt out through n, seven to an element, and wrap round. For the third
    // element n starts at 14: X gets 1.0 / 3, then Y, W and H the next three; index 18 % 18 = 0
    // gives R 0.1, and LineHeight and Alpha follow with 1e20 and -0.0, the last written as 0.
    // Adding or moving a number therefore changes the pinned texts.
    const double numbers[] = { 0.1, 1e20, -0.0, 1e-7, 123.456, std::nan(""), std::numeric_limits<double>::infinity(), 1e15, 0.001,
        5e-324, 9007199254740993.0, -2.5, 296, 0.1 + 0.2, 1.0 / 3, 999999999999999.9, 12345678.125, -1e-3 };
    int n = 0;
    for (int p = 0; p < 2; ++p) {
        auto page = std::make_shared<RZPublishPageModel>();
        // The largest and the smallest 64-bit integers. The smallest has no positive counterpart,
        // so a writer that negates before taking the digits would overflow on it.
        page->ID = p ? INT64_MIN : INT64_MAX;
        page->Guid = "page-" + std::to_string(p);
        page->LayoutID = 258;
        // The list is optional. Page 0 has entries, one of them negative, and page 1 has a list
        // that is present but empty, which is not the same as having none.
        page->deletaMediaIds = p ? std::vector<int64_t> {} : std::vector<int64_t> { 5, -6 };
        page->AllowCustom = p == 1;
        page->upDating = true;
        for (int m = 0; m < 3; ++m) {
            auto e = std::make_shared<RZPublishMedias>();
            e->ID = p * 10 + m;
            e->Guid = "m-" + std::to_string(p) + "-" + std::to_string(m);
            e->Category = m == 2 ? 8 : 1;
            e->X = numbers[n++ % std::size(numbers)];
            e->Y = numbers[n++ % std::size(numbers)];
            e->W = numbers[n++ % std::size(numbers)];
            e->H = numbers[n++ % std::size(numbers)];
            e->R = numbers[n++ % std::size(numbers)];
            e->LineHeight = numbers[n++ % std::size(numbers)];
            e->Alpha = numbers[n++ % std::size(numbers)];
            static const char text[] = "第一行\n\t\"q\" \\ </b> \x01\x1f\x7f\r\b\f\0 end \xf0\x9f\x98\x80";
            // The text has a NUL byte before " end", so the length comes from the array; built
            // from the pointer alone, the string would stop at the NUL. The minus one drops the
            // literal's own terminator.
            e->Text = std::string(text, sizeof text - 1);
            e->TextType = m ? "Content" : "";
            e->Uri = "https://img.example.com/m/" + std::to_string(m) + ".jpg";
            e->countImagePath = "/caches/w/" + std::to_string(m) + ".jpg";
            e->originalImagePath = "/caches/w/o" + std::to_string(m) + ".jpg";
            e->uploadImageGuid = "up-" + std::to_string(m);
            e->needUpdate = m == 1;
            // The keys are written in the order given here, not sorted, and the floating 2.0 comes
            // out as a bare 2.
            e->Animation = Json { { "Name", "fadeIn" }, { "Duration", 0.8 }, { "Delay", 2.0 }, { "Loop", -1 }, { "Path", "a/b" } };
            if (m == 1)
                e->SpecialMask = Json::array({ Json::array({ 0.5, 1 }), Json::array({ 1e21, nullptr }) });
            // Only the third element gets a font type; the others hold a JSON null here.
            e->fontType = m == 2 ? Json("bold") : Json();
            if (m == 2)
                for (int k = 0; k < 2; ++k) {
                    auto item = std::make_shared<RZPublishMedias>();
                    item->ID = 100 + k;
                    item->Uri = "/local/item" + std::to_string(k) + ".jpg";
                    item->ImagePinch = 1.25 * (k + 1);
                    item->contount = "assets-library://x?id=" + std::to_string(k);
                    e->MediaItems.push_back(item);
                }
            page->Medias.push_back(e);
        }
        // A null element writes nothing, not even "null": in the pinned text the third element is
        // followed directly by the closing bracket of the list.
        page->Medias.push_back(nullptr);
        work.Pages.push_back(page);
    }
    // The null page sits between the two real ones, so the separators around it are tested as
    // well.
    work.Pages.insert(work.Pages.begin() + 1, nullptr);
    return work;
}

// The texts as the app's JSON writer writes the work's dictionary: the reference the store's
// direct writer must match.
std::pair<std::string, std::string> referenceTexts(const RZPublishModel& work)
{
    Json dict = toDictionary(work);
    // The pages are copied out before the key is erased, because the store keeps them in one
    // column and the rest of the work in another. The pair has the same order as the one stored()
    // returns, so the two can be compared directly.
    Json pages = dict["Pages"];
    dict.erase("Pages");
    return { JSON::write(pages), JSON::write(dict) };
}

// A plain work: pages of elements, every element of its own.
RZPublishModel plainWork(int pages = 4, int elements = 3)
{
    // Each call makes new pages and elements, so two plain works have equal values but share no
    // object. Element IDs are p * 10 + m and stay distinct up to ten elements a page; the defaults
    // give 0 to 2, 10 to 12, 20 to 22 and 30 to 32.
    RZPublishModel work;
    work.ID = 5;
    work.Name = "w";
    for (int p = 0; p < pages; ++p) {
        auto page = std::make_shared<RZPublishPageModel>();
        page->ID = 100 + p;
        page->Guid = "p" + std::to_string(p);
        for (int m = 0; m < elements; ++m) {
            auto e = std::make_shared<RZPublishMedias>();
            e->ID = p * 10 + m;
            e->Text = "文字 " + std::to_string(m);
            e->X = 0.5 * m;
            e->Animation = Json { { "Name", "fadeIn" }, { "Duration", 1 } };
            page->Medias.push_back(e);
        }
        work.Pages.push_back(page);
    }
    return work;
}

} // namespace

class SavePublishTextTest : public FolioTest {
protected:
    void SetUp() override
    {
        // The base class goes first because the database directory is built from tempDir. User 42
        // is the one stored() asks for; saved under another user, a work would not be found there.
        FolioTest::SetUp();
        RZSqliteTool::setDatabaseDirectory((tempDir / "db").string());
        RZSqliteTool::setSignedInUserID(42);
    }
    void TearDown() override
    {
        // The directory, the connections and the user are set through static calls and outlive the
        // fixture object, so they are undone here, ahead of the base class's own teardown.
        RZSqliteTool::closeDatabases();
        RZSqliteTool::setSignedInUserID(0);
        FolioTest::TearDown();
    }
    // The (pages, work) texts stored for a work.
    static std::pair<std::string, std::string> stored(int64_t workID)
    {
        auto rs = RZSqliteTool::userDatabase()->executeQuery("SELECT pages, work FROM t_publish WHERE userId = 42 AND workid = ?;", { sqlInt(workID) });
        // No row gives two empty strings, and a NULL column reads as empty too. Neither can pass
        // for a match, since a written JSON text is never empty.
        if (!rs || !rs->next())
            return {};
        return { rs->stringForColumn(0).value_or(""), rs->stringForColumn(1).value_or("") };
    }
};

TEST_F(SavePublishTextTest, StoredTextIsPinnedByteForByte)
{
    const RZPublishModel work = pinnedWork();
    ASSERT_TRUE(RZSqliteTool::savePublish(work));
    const auto [pages, dict] = stored(work.ID);
    // The work text has no Pages key, as the pages go to the other column, and its slashes are
    // escaped as \/.
    EXPECT_EQ(dict,
        R"J({"ID":9007199254740993,"Guid":"w\/guid","Name":"周末 \"旅行\"\\ \/ Weekend","Thumbnail":"bad�utf8��","Ba)J"
        R"J(ckgroundColor":"","Switch":"cube","ThemeId":-7,"IsModel":true,"PraiseEnable":false,"orderDirty":false})J");
    // The third element of the first page, the one with nested items, written out in full. Control
    // bytes below 0x20 become escapes, but 7f passes through as it is, which is why an ordinary
    // literal stands between the raw ones.
    const std::string element =
        R"J({"ID":2,"Guid":"m-0-2","Category":8,"Type":0,"X":0.3333333333333333,"Y":999999999999999.9,"W":123456)J"
        R"J(78.125,"H":-0.001,"R":0.1,"Text":"第一行\n\t\"q\" \\ <\/b> \u0001\u001f)J"
        "\x7f"
        R"J(\r\b\f\u0000 end 😀","TextType":"Content","Uri":"https:\/\/img.example.com\/m\/2.jpg","MediaItems":[{)J"
        R"J("ID":100,"Category":0,"Type":0,"X":0,"Y":0,"W":0,"H":0,"R":0,"Uri":"\/local\/item0.jpg","contount":")J"
        R"J(assets-library:\/\/x?id=0","MediaItems":[],"Size":0,"TextAlignment":0,"FontDirection":0,"FontStyle":)J"
        R"J(0,"LineHeight":0,"LetterSpace":0,"ImageScale":0,"ImagePinch":1.25,"CenterX":0,"CenterY":0,"needUpdat)J"
        R"J(e":false,"isLayoutChange":0,"Customable":false,"MediaGroup":0,"CustomEnable":false,"HasBorder":false)J"
        R"J(,"HasBackground":false,"ShadowEnabled":false,"BorderRadius":0,"BorderWidth":0,"Shape":0,"Alpha":0,"s)J"
        R"J(electedItem":0},{"ID":101,"Category":0,"Type":0,"X":0,"Y":0,"W":0,"H":0,"R":0,"Uri":"\/local\/item1.)J"
        R"J(jpg","contount":"assets-library:\/\/x?id=1","MediaItems":[],"Size":0,"TextAlignment":0,"FontDirectio)J"
        R"J(n":0,"FontStyle":0,"LineHeight":0,"LetterSpace":0,"ImageScale":0,"ImagePinch":2.5,"CenterX":0,"Cente)J"
        R"J(rY":0,"needUpdate":false,"isLayoutChange":0,"Customable":false,"MediaGroup":0,"CustomEnable":false,")J"
        R"J(HasBorder":false,"HasBackground":false,"ShadowEnabled":false,"BorderRadius":0,"BorderWidth":0,"Shape)J"
        R"J(":0,"Alpha":0,"selectedItem":0}],"Size":0,"TextAlignment":0,"FontDirection":0,"FontStyle":0,"LineHei)J"
        R"J(ght":1e+20,"LetterSpace":0,"Animation":{"Name":"fadeIn","Duration":0.8,"Delay":2,"Loop":-1,"Path":"a)J"
        R"J(\/b"},"originalImagePath":"\/caches\/w\/o2.jpg","ImageScale":0,"ImagePinch":0,"CenterX":0,"CenterY":)J"
        R"J(0,"needUpdate":false,"countImagePath":"\/caches\/w\/2.jpg","isLayoutChange":0,"uploadImageGuid":"up-)J"
        R"J(2","Customable":false,"MediaGroup":0,"CustomEnable":false,"HasBorder":false,"HasBackground":false,"S)J"
        R"J(hadowEnabled":false,"BorderRadius":0,"BorderWidth":0,"Shape":0,"Alpha":0,"selectedItem":0,"fontType")J"
        R"J(:"bold"})J";
    EXPECT_NE(pages.find("," + element + "],\"deletaMediaIds\":[5,-6]"), std::string::npos) << pages;
    // The length and the digest cover what no literal spells out, such as the null page and the
    // second page. Both have to be renewed whenever pinnedWork() changes.
    EXPECT_EQ(pages.size(), 7486u);
    EXPECT_EQ(Digest::md5Hex(pages), "a8add49272d4c22af73571b990b25b2b") << pages;
    // Ties the pins to the JSON library. If this fails while the pins hold, it is the dictionary
    // or its writer that has moved, not the stored text.
    EXPECT_EQ(std::make_pair(pages, dict), referenceTexts(work));

    // Saved again (the page texts now come from the cache): the same bytes.
    ASSERT_TRUE(RZSqliteTool::savePublish(work));
    EXPECT_EQ(stored(work.ID), std::make_pair(pages, dict));
}

TEST_F(SavePublishTextTest, EveryEditReachesTheStoredText)
{
    // One work is edited step by step and never reset, so each save meets what the one before left
    // behind. Later edits also build on earlier ones: "page id list grows" needs the list set just
    // before it, and "nested item in place" needs the item added just before it. Keep the order.
    RZPublishModel work = plainWork();
    struct Edit {
        const char* name;
        std::function<void(RZPublishModel&)> apply;
    };
    // Several steps would slip past a loose comparison: Guid goes from "a" to "b" at equal length,
    // and Y goes from 0 to -0.0, which == calls equal, and then to a NaN, which is unequal even to
    // itself.
    const Edit edits[] = {
        { "unchanged", [](RZPublishModel&) {} },
        { "element text in place", [](RZPublishModel& w) { w.Pages[1]->Medias[2]->Text = "改了"; } },
        { "text to nil", [](RZPublishModel& w) { w.Pages[1]->Medias[2]->Text.reset(); } },
        { "text of equal length", [](RZPublishModel& w) { w.Pages[0]->Medias[0]->Guid = "a"; } },
        { "text of equal length again", [](RZPublishModel& w) { w.Pages[0]->Medias[0]->Guid = "b"; } },
        { "device-only path", [](RZPublishModel& w) { w.Pages[2]->Medias[0]->countImagePath = "/c/x.jpg"; } },
        { "integer", [](RZPublishModel& w) { w.Pages[3]->Medias[1]->Size = 18; } },
        { "flag", [](RZPublishModel& w) { w.Pages[3]->Medias[1]->HasBorder = true; } },
        { "number", [](RZPublishModel& w) { w.Pages[0]->Medias[1]->X = 0.1 + 0.2; } },
        { "negative zero", [](RZPublishModel& w) { w.Pages[0]->Medias[1]->Y = -0.0; } },
        { "not a number", [](RZPublishModel& w) { w.Pages[0]->Medias[1]->Y = std::nan(""); } },
        { "page field", [](RZPublishModel& w) { w.Pages[2]->CustomEnable = true; } },
        { "page id list", [](RZPublishModel& w) { w.Pages[2]->deletaMediaIds = std::vector<int64_t> { 7 }; } },
        { "page id list grows", [](RZPublishModel& w) { w.Pages[2]->deletaMediaIds->push_back(8); } },
        // Equal for the JSON library, written differently: 1e15 as an integer and as a number.
        { "json integer", [](RZPublishModel& w) { w.Pages[1]->Medias[0]->Animation["Duration"] = int64_t(1000000000000000); } },
        { "json same value as a float", [](RZPublishModel& w) { w.Pages[1]->Medias[0]->Animation["Duration"] = 1e15; } },
        { "json key order", [](RZPublishModel& w) {
             // The same two entries in the opposite order. Keys are written in insertion order, so
             // the text changes although no value does.
             w.Pages[1]->Medias[0]->Animation = Json { { "Duration", 1e15 }, { "Name", "fadeIn" } };
         } },
        { "json to null", [](RZPublishModel& w) { w.Pages[1]->Medias[0]->Animation = Json(); } },
        { "nested item added", [](RZPublishModel& w) {
             // The page keeps its own fields and its element pointers; only a list one level
             // further down grows.
             auto item = std::make_shared<RZPublishMedias>();
             item->Uri = "/a.jpg";
             w.Pages[3]->Medias[0]->MediaItems.push_back(item);
         } },
        { "nested item in place", [](RZPublishModel& w) { w.Pages[3]->Medias[0]->MediaItems[0]->Uri = "/b.jpg"; } },
        { "nested item to nil", [](RZPublishModel& w) { w.Pages[3]->Medias[0]->MediaItems[0] = nullptr; } },
        { "element removed", [](RZPublishModel& w) { w.Pages[1]->Medias.pop_back(); } },
        { "element replaced by an equal copy", [](RZPublishModel& w) {
             // The address changes and the values do not, so the stored text has to stay the same.
             w.Pages[1]->Medias[0] = std::make_shared<RZPublishMedias>(*w.Pages[1]->Medias[0]);
         } },
        { "page inserted first", [](RZPublishModel& w) {
             // Calling the first pages P0 to P3, the list is now 99, P0, P1, P2, P3. The swap
             // makes it 99, P2, P1, P0, P3, and repeating index 2 appends P1, so the LayoutID edit
             // that follows shows at both index 2 and index 5.
             auto page = std::make_shared<RZPublishPageModel>();
             page->ID = 99;
             w.Pages.insert(w.Pages.begin(), page);
         } },
        { "pages swapped", [](RZPublishModel& w) { std::swap(w.Pages[1], w.Pages[3]); } },
        { "page repeated", [](RZPublishModel& w) { w.Pages.push_back(w.Pages[2]); } },
        { "page edited where it is repeated", [](RZPublishModel& w) { w.Pages[2]->LayoutID = 7; } },
        { "page to nil", [](RZPublishModel& w) { w.Pages[0] = nullptr; } },
        { "page removed", [](RZPublishModel& w) { w.Pages.erase(w.Pages.begin() + 1); } },
        { "work field", [](RZPublishModel& w) { w.Name = "新名"; } },
        { "every page new", [](RZPublishModel& w) {
             // The new pages carry IDs 100 and 101 and the GUIDs p0 and p1 again, but two elements
             // instead of three, so a text looked up by ID would be the wrong one. The pages
             // outlive `other` because w shares their ownership.
             const RZPublishModel other = plainWork(2, 2);
             w.Pages = other.Pages;
             w.Pages[1]->Medias[1]->Text = "x";
         } },
        { "no pages", [](RZPublishModel& w) { w.Pages.clear(); } },
    };
    for (const auto& edit : edits) {
        edit.apply(work);
        // A failed save ends the test, as the row would still hold the text of an earlier step. A
        // mismatch is only recorded, and the remaining edits still run.
        ASSERT_TRUE(RZSqliteTool::savePublish(work)) << edit.name;
        EXPECT_EQ(stored(work.ID), referenceTexts(work)) << edit.name;
    }
}

TEST_F(SavePublishTextTest, CopiesOfAWorkAndOtherWorksGetTheirOwnText)
{
    // Two versions of a work saved in turn (an editor that saves a copy of its model), and a second
    // work in between: each save stores exactly its own text.
    RZPublishModel a = plainWork(), b = plainWork(), other = plainWork(3, 2);
    // The works were built separately, so this changes b alone. Both keep ID 5 and therefore share
    // one row, which each save has to overwrite completely.
    b.Pages[2]->Medias[1]->Text = "另一版";
    other.ID = 6;
    other.Pages[0]->Medias[0]->X = 3;
    // The sequence covers switching versions, another work in between, the same version twice
    // running, and a return to the first.
    for (const RZPublishModel* w : { &a, &b, &a, &other, &b, &b, &a }) {
        ASSERT_TRUE(RZSqliteTool::savePublish(*w));
        EXPECT_EQ(stored(w->ID), referenceTexts(*w));
    }
}

using BNXTextCacheTest = FolioTest;

TEST_F(BNXTextCacheTest, ReusesTheTextsOfUnchangedRecordsOnly)
{
    RZPublishModel work = plainWork(5, 2);
    BNXTextCache<RZPublishPageModel> cache;
    // Writes the list through the cache and directly, and compares the two, so a text reused
    // wrongly fails even when the count is right. The result is a running total over the cache's
    // life: going from 5 to 9 means four texts were reused by that write.
    const auto write = [&](DictScope scope = DictScope::Device) {
        BNXText cached, plain;
        cache.writeList(work.Pages, cached, scope);
        BNXFieldTable<RZPublishPageModel>::writeList(work.Pages, plain, scope);
        EXPECT_EQ(cached.view(), plain.view());
        return cache.reused();
    };
    EXPECT_EQ(write(), 0u);
    EXPECT_EQ(write(), 5u); // all five kept
    work.Pages[3]->Medias[1]->Text = "changed";
    EXPECT_EQ(write(), 9u); // four of five
    // The kept copy is the cache's own: changing a nested item after the save is seen.
    auto item = std::make_shared<RZPublishMedias>();
    work.Pages[0]->Medias[0]->MediaItems.push_back(item);
    EXPECT_EQ(write(), 13u);
    // The page holds this same item, so its values change while no pointer or list length in the
    // page does. Page 0 is written anew and the other four are reused: 13 + 4.
    item->ID = 3;
    EXPECT_EQ(write(), 17u);
    // Moved pages are found by address; a page of equal values is never confused with another.
    std::rotate(work.Pages.begin(), work.Pages.begin() + 1, work.Pages.end());
    // The rotation gave each page another index, and all five are still reused: 17 + 5.
    EXPECT_EQ(write(), 22u);
    // The other scope leaves the device-only fields out: no text kept for one scope serves the other.
    work.Pages[2]->Medias[0]->countImagePath = "/c/1.jpg";
    // The total stands still: after the change of scope even the four unedited pages are written
    // anew.
    EXPECT_EQ(write(DictScope::Service), 22u);
    EXPECT_EQ(write(DictScope::Service), 27u);
    // Back in device scope nothing is reused either, because the service texts have replaced the
    // earlier device ones.
    EXPECT_EQ(write(), 27u);
    work.Pages.resize(2);
    EXPECT_EQ(write(), 29u);
    EXPECT_EQ(cache.size(), 2u); // only the last list's texts are kept
    // Moved and changed in one pass: the changed page written anew, the other found by its address.
    std::swap(work.Pages[0], work.Pages[1]);
    work.Pages[0]->Medias[0]->Text = "moved and changed";
    // Only the unchanged page counts, 29 + 1, although both have moved.
    EXPECT_EQ(write(), 30u);
    EXPECT_EQ(write(), 32u);
}

TEST_F(BNXTextCacheTest, NotedValuesAreComparedExactlyAndOwnNothing)
{
    const auto& table = RZPublishMedias::fieldTable();
    RZPublishMedias a;
    a.Text = "t";
    a.Animation = Json { { "n", 1 } };
    a.MediaItems.push_back(std::make_shared<RZPublishMedias>());
    a.MediaItems.push_back(nullptr);
    BNXValues noted;
    table.takeValues(noted, a);
    EXPECT_TRUE(table.sameValues(a, noted));
    // The list still has the same pointers and length here, so noting just those would miss the
    // change.
    a.MediaItems[0]->Guid = "g"; // a nested record changed in place after the values were noted
    EXPECT_FALSE(table.sameValues(a, noted));
    // Noting into the same object replaces what it held before; nothing is left over from the
    // first time.
    table.takeValues(noted, a);
    EXPECT_TRUE(table.sameValues(a, noted));
    // A null entry becomes an empty record while the list length stays two.
    a.MediaItems[1] = std::make_shared<RZPublishMedias>();
    EXPECT_FALSE(table.sameValues(a, noted));

    RZPublishMedias base;
    // The 41 bytes serve two cases below. Forty of them plus "c" have the same length and differ
    // in the last byte only. Forty in Text and one in Guid add up to the same 41 bytes, so texts
    // compared as one joined run without their lengths would look unchanged.
    base.Text = std::string(41, 'a');
    base.Animation = Json { { "n", 1 } };
    base.fontType = Json::array({ 1.5, "x" });
    // Unlike the edits of the save test, each change starts from a fresh copy of base, so their
    // order does not matter.
    const std::pair<const char*, std::function<void(RZPublishMedias&)>> changes[] = {
        { "first field", [](RZPublishMedias& m) { m.ID = 1; } },
        { "last scalar", [](RZPublishMedias& m) { m.selectedItem = 1; } },
        { "flag among flags", [](RZPublishMedias& m) { m.ShadowEnabled = true; } },
        { "number sign", [](RZPublishMedias& m) { m.Alpha = -0.0; } },
        { "text emptied", [](RZPublishMedias& m) { m.Text = ""; } },
        { "text set", [](RZPublishMedias& m) { m.selfBackColor = "#fff"; } },
        { "text set to empty", [](RZPublishMedias& m) { m.selfBackColor = ""; } },
        { "long text, last byte", [](RZPublishMedias& m) { m.Text = std::string(40, 'a') + "c"; } },
        { "texts trade bytes", [](RZPublishMedias& m) { m.Text = std::string(40, 'a'), m.Guid = "a"; } },
        { "json number type", [](RZPublishMedias& m) { m.Animation["n"] = 1.0; } },
        { "json nested value", [](RZPublishMedias& m) { m.fontType[0] = 2.5; } },
        { "json set", [](RZPublishMedias& m) { m.SpecialMask = Json::object(); } },
        { "nested item", [](RZPublishMedias& m) { m.MediaItems.push_back(nullptr); } },
    };
    for (const auto& [name, change] : changes) {
        RZPublishMedias changed = base;
        table.takeValues(noted, base);
        // The copy has to count as the same first; only then does the later difference come from
        // the change alone.
        ASSERT_TRUE(table.sameValues(changed, noted)) << name;
        change(changed);
        EXPECT_FALSE(table.sameValues(changed, noted)) << name;
    }
}
