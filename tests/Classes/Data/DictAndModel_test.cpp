/*
 * Checks the mapping between service or stored JSON and the app's records. Reading goes through
 * modelWithKeyValues, setKeyValues and modelArrayWithDictArray, writing through toDictionary and
 * toJSONString, and many tests chain the two and compare the results. A DictScope decides whether
 * fields meant for this device alone take part. Two smaller tests at the end cover the ordered
 * parameter dictionary and the texts that records compute from their fields.
 */
#include "support/FolioTest.h"

#include <ChooseModel/Model/RZModelLayout.h>
#include <ChooseModel/Model/RZModelMedia.h>
#include <Edit/Model/RZPublishModel.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Model/RZAttention.h>
#include <Main/Model/RZFollowWork.h>
#include <Main/Model/RZTopic.h>
#include <Main/Model/RZWorkList.h>
#include <MainSetting/Model/RZBgmModel.h>
#include <MainSetting/Model/RZMainSettingModel.h>
#include <Message/Model/RZNewMessage.h>

#include <algorithm>
#include <limits>
#include <tuple>

using namespace NSObjectDictAndModel;

namespace {

// A text that does not parse is reported, and the test carries on with a null value.
Json parse(const char* text)
{
    auto v = JSON::parse(text);
    EXPECT_TRUE(v) << text;
    return v.value_or(Json());
}

// A work with every kind of field set, for round trips.
Json sampleWork()
{
    // Nests page, media and media item, so a round trip has to descend three levels. The work's ID
    // is 2^53 + 1, the first whole number a double cannot hold; passing through floating point
    // would turn it into 9007199254740992.
    return parse(R"({"ID":9007199254740993,"Guid":"g-1","Name":"我的作品","Thumbnail":"http://img/1.jpg",
        "BackgroundColor":"#FFFFFF","BackgroundMusic":"http://m/1.mp3","Switch":"cube","Mode":"push","ThemeId":7,
        "IsModel":true,"PraiseEnable":false,
        "Pages":[{"ID":11,"Guid":"p1","LayoutGuid":"lg","LayoutID":258,"deletaMediaIds":[3,4],"AllowCustom":true,
                  "CustomEnable":true,"upDating":false,"upDateSuccess":true,
                  "Medias":[{"ID":21,"Guid":"m1","Category":8,"Type":2,"X":1.5,"Y":-2,"W":320,"H":0.25,"R":0.785,
                             "Text":"a\nb","Uri":"http://u/1.jpg","contount":"/tmp/p.jpg","Size":18,"Color":"#333333",
                             "TextAlignment":10,"FontStyle":12,"LineHeight":1.5,"Animation":{"Name":"fadeIn"},
                             "originalImagePath":"/c/o.jpg","countImagePath":"/c/c.jpg","uploadImageGuid":"ug",
                             "isLayoutChange":1,"needUpdate":true,"HasBorder":true,"Shape":3,"Alpha":0.5,
                             "MediaItems":[{"ID":31,"Category":2,"Uri":"http://u/2.jpg"}]}]}]})");
}

} // namespace

class DictAndModelTest : public FolioTest {};

TEST_F(DictAndModelTest, WorkRoundTripsThroughItsDictionary)
{
    // The device scope is needed here: the sample holds local picture paths, which a read without
    // it drops.
    auto work = modelWithKeyValues<RZPublishModel>(sampleWork(), DictScope::Device);
    ASSERT_TRUE(work);
    EXPECT_EQ(work->ID, 9007199254740993); // 64-bit IDs survive
    EXPECT_EQ(work->Name, "我的作品");
    EXPECT_TRUE(work->IsModel);
    ASSERT_EQ(work->Pages.size(), 1u);
    const auto& page = *work->Pages[0];
    EXPECT_EQ(page.LayoutID, 258);
    EXPECT_EQ(page.deletaMediaIds, (std::vector<int64_t> { 3, 4 }));
    EXPECT_TRUE(page.isCustomEnable());
    ASSERT_EQ(page.Medias.size(), 1u);
    const auto& media = *page.Medias[0];
    EXPECT_EQ(media.Category, 8);
    EXPECT_DOUBLE_EQ(media.H, 0.25);
    EXPECT_EQ(media.Text, "a\nb");
    EXPECT_EQ(media.Animation["Name"], "fadeIn");
    EXPECT_EQ(media.countImagePath, "/c/c.jpg");
    ASSERT_EQ(media.MediaItems.size(), 1u);
    EXPECT_EQ(media.MediaItems[0]->Uri, "http://u/2.jpg");

    // Written without a scope, toDictionary includes the device fields, unlike modelWithKeyValues,
    // whose default leaves them out.
    const Json dict = toDictionary(*work);
    auto again = modelWithKeyValues<RZPublishModel>(dict, DictScope::Device);
    ASSERT_TRUE(again);
    // Both sides are written with sorted keys, so this compares content and not the order of the
    // fields.
    EXPECT_EQ(JSON::writeSorted(toDictionary(*again)), JSON::writeSorted(dict));
    EXPECT_FALSE(dict.contains("needPublish"));

    // The store's direct text writer gives exactly the app writer's text of the dictionary,
    // escapes and number forms included.
    work->Pages[0]->Medias[0]->Text = std::string("q\"b\\s/\x01\t\u00e9 末", 14);
    // Numbers whose text is easy to get wrong: a very large one, a negative zero, a sum that is
    // not exactly 0.3, and an infinity, for which JSON has no number form. Two writers that format
    // them separately would soon differ.
    work->Pages[0]->Medias[0]->X = 1e20;
    work->Pages[0]->Medias[0]->Y = -0.0;
    work->Pages[0]->Medias[0]->W = 0.1 + 0.2;
    work->Pages[0]->Medias[0]->H = std::numeric_limits<double>::infinity();
    // Run for both scopes, so the direct writer must also leave out the same fields as the
    // dictionary.
    for (DictScope scope : { DictScope::Device, DictScope::Service })
        EXPECT_EQ(toJSONString(*work, scope), JSON::write(toDictionary(*work, scope)));
}

// Takes each record type through the same three steps: read the input, write it, then read and
// write that result once more. The first dictionary may differ from the input, since values are
// converted and absent numbers are added, but from then on nothing may change.
TEST_F(DictAndModelTest, EveryRecordRoundTrips)
{
    struct Case {
        const char* name;
        std::function<std::tuple<Json, Json, std::string>(const Json&)> roundTrip; // (first dict, dict after a second pass, direct text)
        const char* input;
    };
    // Builds the round trip for one record type. A generic lambda cannot be handed a bare type, so
    // a small tag struct carries it in its type member, and the tag's value is never used. The
    // lambda returned captures nothing and fits the std::function in the table.
    auto trip = [](auto tag) {
        using T = typename decltype(tag)::type;
        return [](const Json& in) {
            // The result is used without a check, so every input in the table has to be a JSON
            // object.
            auto a = modelWithKeyValues<T>(in, DictScope::Device);
            Json first = toDictionary(*a);
            // Starts from the first dictionary and not from the input, which shows that the
            // written keys are ones the reader understands.
            auto b = modelWithKeyValues<T>(first, DictScope::Device);
            return std::make_tuple(first, toDictionary(*b), toJSONString(*a));
        };
    };
    struct L { using type = RZModelLayout; };
    struct Tp { using type = RZTopic; };
    struct W { using type = RZWorkList; };
    struct F { using type = RZFollowWork; };
    struct A { using type = RZAttention; };
    struct S { using type = RZMainSettingModel; };
    struct B { using type = RZBgmModel; };
    struct M { using type = RZNewMessage; };
    // Some inputs give flags as 1 and numbers as true, or name a field by its other key, so
    // conversion and renaming are exercised along with the plain reading.
    const Case cases[] = {
        { "layout", trip(L {}), R"({"ID":5,"Label":"封面","Sort":2,"Category":"cover","AllowSwitch":1,"AllowCustom":true,"FontRuleType":"T","Medias":[{"Category":1,"MaxLength":20,"HasBorder":1,"isLayoutChange":true,"MediaItems":[{"Category":2}]}]})" },
        { "topic", trip(Tp {}), R"({"ThemeName":"春","SerialNumber":3,"BgMusic":"http://m","Rule":{"FontFamilyRules":{"Title":{"Title":"FZ"}}},"Thumbnail":"t"})" },
        { "worklist", trip(W {}), R"({"ID":1,"MID":2,"Url":"http://w/1","ThumbnailUrl":"http://t","Public":4,"EditorVer":9,"CreateAt":"2015-07-05 08:30:00","User":{"id":5,"nickname":"n"},"Total":{"Visit":1,"Like":2,"IsLike":true},"likes":[{"Type":-1,"Id":"x","User":{"ID":8}}]})" },
        { "followwork", trip(F {}), R"({"Id":"c1","RelateId":77,"CreateAt":"2015-07-05T08:30:00","PreviewImgUrl":"a,b","Comments":[{"Id":"k","Content":"好","User":{"nickname":"z"},"ReplyUser":{"id":2}}],"Likes":[{"Type":1}]})" },
        { "attention", trip(A {}), R"({"Type":3,"Id":"9","User":{"headPhoto":"h","introduction":"i","sex":2}})" },
        { "setting", trip(S {}), R"({"ID":4,"backgroundColor":"#000","bgm":"b","animation":"fade","mode":"push","colorIndex":1,"animationIndex":2,"bgmIndex":3,"modeIndex":4,"customBgm":"","Guid":"g"})" },
        { "bgm", trip(B {}), R"({"Category":"流行","Id":12,"Name":"歌","Url":"http://m/a b.mp3","customBgm":"网络"})" },
        { "message", trip(M {}), R"({"Commenter":{"Id":1,"Nickname":"n","HeadPhoto":"h"},"Comment":{"Content":"c","Type":2,"CreateAt":"2015-07-05 08:30:00","contentHeight":20.5},"Work":{"Id":3,"Title":"t"},"readed":true,"selfId":"s"})" },
    };
    for (const auto& c : cases) {
        const Json input = parse(c.input);
        auto [first, second, text] = c.roundTrip(input);
        // Sorted texts show that the second pass is stable; the next check is stricter and
        // includes the key order.
        EXPECT_EQ(JSON::writeSorted(first), JSON::writeSorted(second)) << c.name;
        EXPECT_EQ(text, JSON::write(first)) << c.name; // the direct writer, renamed keys included
        // Every value given comes back under its key (renamed keys included).
        for (auto it = input.begin(); it != input.end(); ++it)
            EXPECT_TRUE(first.contains(it.key()) || it.key() == "id" || it.key() == "nickname") << c.name << " lost " << it.key();
    }
}

// A renamed field has two possible keys when read but one when written, so a record read from its
// own key comes back under the rename.
TEST_F(DictAndModelTest, KeyRuleRenamesAndFallback)
{
    // A rename is read first, then the field's own key; the rename is the key written.
    auto user = modelWithKeyValues<RZUser>(parse(R"({"id":5,"Id":6,"Nickname":"own","headPhoto":"h","ID":7})"));
    ASSERT_TRUE(user);
    // Three keys differ just by case: "id" wins over "Id" for the field Id, while "ID" fills a
    // separate field. Matching without regard to case would mix 5, 6 and 7 up.
    EXPECT_EQ(user->Id, 5);
    EXPECT_EQ(user->ID, 7);
    // There is no "nickname" in the input, so the field's own key is used; the dictionary still
    // writes it as "nickname".
    EXPECT_EQ(user->Nickname, "own");
    EXPECT_EQ(user->HeadPhoto, "h");
    const Json dict = toDictionary(*user);
    EXPECT_EQ(dict["id"], 5);
    EXPECT_EQ(dict["nickname"], "own");
    EXPECT_FALSE(dict.contains("Nickname"));

    // The same rule on another record: "Uri" is read for want of "Url" and is written back as
    // "Url".
    auto entry = modelWithKeyValues<RZWorkList>(parse(R"({"Uri":"own","ThumbnailUrl":"t"})"));
    EXPECT_EQ(entry->Uri, "own");
    EXPECT_EQ(entry->Thumbnail, "t");
    EXPECT_EQ(toDictionary(*entry)["Url"], "own");

    // Underscores are removed from the key: _CreateAt reads and writes "CreateAt".
    auto item = modelWithKeyValues<RZFollowWork>(parse(R"({"CreateAt":"2015-07-05 08:30:00","_CreateAt":"x"})"));
    // With both keys present, the value under "CreateAt" is taken and the one under "_CreateAt"
    // ignored.
    EXPECT_EQ(item->_CreateAt, "2015-07-05 08:30:00");
    EXPECT_TRUE(toDictionary(*item).contains("CreateAt"));
}

// Guards a shortcut in the reader. Looking first at the entry after the last hit is quick when
// keys come in the declared order, but it must never change which value a field receives.
TEST_F(DictAndModelTest, KeysInAnyOrderReadTheSame)
{
    // The reader tries the entry after the last one found first: answers in another order, with
    // extra, missing, null and renamed keys among them, read what the declared order reads.
    const std::vector<std::pair<std::string, Json>> entries = {
        { "ID", 12 }, { "MID", 13 }, { "Guid", "g" }, { "Url", "u-renamed" }, { "Uri", "u-own" }, { "Public", 1 },
        { "extra", "x" }, { "ThemeId", 4 }, { "Title", "t" }, { "Description", nullptr }, { "ThumbnailUrl", nullptr },
        { "Thumbnail", "th-own" }, { "thumbImage", "device only" }, { "CreateAt", "2015-07-05 08:30:00" },
        { "PraiseEnable", true }, { "EditorVer", 3 }, { "User", Json { { "Id", 7 }, { "extra", 1 }, { "Nickname", "n" } } },
        { "likes", 9 },
    };
    // Json keeps its keys in the order they were inserted, so the order of the list is the order
    // the reader meets.
    const auto objectOf = [](const std::vector<std::pair<std::string, Json>>& list) {
        Json o = Json::object();
        for (const auto& [k, v] : list)
            o[k] = v;
        return o;
    };
    auto reversed = entries;
    std::reverse(reversed.begin(), reversed.end());
    auto rotated = entries;
    // Moves the first seven entries to the end, so the object starts at "ThemeId" and "ID" turns
    // up in the middle.
    std::rotate(rotated.begin(), rotated.begin() + 7, rotated.end());
    auto interleaved = entries;
    // Swaps every third entry with its mirror. With 18 entries, 0 goes with 17 and 3 with 14; the
    // mirror of a multiple of three is never one itself, so no swap is undone later.
    for (size_t i = 0; i < interleaved.size(); i += 3)
        std::swap(interleaved[i], interleaved[interleaved.size() - 1 - i]);
    // Read with the default scope, as a service answer is, which is why thumbImage stays nil below
    // although the input has it.
    const auto expected = modelWithKeyValues<RZWorkList>(objectOf(entries));
    ASSERT_TRUE(expected);
    EXPECT_EQ(expected->ID, 12);
    EXPECT_EQ(expected->Uri, "u-renamed") << "the rename first";
    EXPECT_EQ(expected->Thumbnail, "th-own") << "a null rename falls back to the field's own key";
    EXPECT_EQ(expected->Description, std::nullopt);
    EXPECT_EQ(expected->thumbImage, std::nullopt) << "device-only fields are not read from answers";
    EXPECT_TRUE(expected->PraiseEnable);
    EXPECT_TRUE(expected->likes.empty()) << "a list of the wrong type is ignored";
    ASSERT_TRUE(expected->User);
    EXPECT_EQ(expected->User->Nickname, "n");
    // The declared order serves as the reference, and its values are checked one by one above so
    // that the orders cannot merely agree on a wrong result.
    const Json want = toDictionary(*expected);
    for (const auto* order : { &reversed, &rotated, &interleaved }) {
        auto got = modelWithKeyValues<RZWorkList>(objectOf(*order));
        ASSERT_TRUE(got);
        EXPECT_EQ(toDictionary(*got), want) << objectOf(*order).dump();
    }
    // A key left out, in either order: that field keeps what a fresh record holds (or falls back
    // to its own key), every other field reads as before.
    const std::pair<const char*, std::function<void(RZWorkList&)>> missing[] = {
        { "ID", [](RZWorkList& w) { w.ID = 0; } },
        { "Url", [](RZWorkList& w) { w.Uri = "u-own"; } },
        { "Uri", [](RZWorkList&) {} },
        { "Thumbnail", [](RZWorkList& w) { w.Thumbnail.reset(); } },
        { "Title", [](RZWorkList& w) { w.Title.reset(); } },
        { "PraiseEnable", [](RZWorkList& w) { w.PraiseEnable = false; } },
        { "EditorVer", [](RZWorkList& w) { w.EditorVer = 0; } },
        { "User", [](RZWorkList& w) { w.User.reset(); } },
        { "extra", [](RZWorkList&) {} },
    };
    // Nine keys, each left out of the declared and the reversed order, make 18 reads. Dropping
    // "Url" lets Uri fall back to "u-own", while dropping "Uri" changes nothing because "Url" had
    // already won. Dropping "Thumbnail" leaves that field nil, since the rename beside it is null.
    for (const auto& [key, reset] : missing)
        for (bool backwards : { false, true }) {
            auto fewer = backwards ? reversed : entries;
            std::erase_if(fewer, [&](const auto& e) { return e.first == key; });
            // A copy, so that each reset works on the full expected record and not on what the
            // previous key left behind.
            RZWorkList expect = *expected;
            reset(expect);
            auto got = modelWithKeyValues<RZWorkList>(objectOf(fewer));
            ASSERT_TRUE(got);
            EXPECT_EQ(toDictionary(*got), toDictionary(expect)) << key << (backwards ? " (reversed)" : "");
        }
}

// A record that already holds values can be updated from a partial answer: null means "not given",
// not "clear". A null list does not empty the one in place either.
TEST_F(DictAndModelTest, NullAndMissingLeaveFieldsUntouched)
{
    RZPublishMedias media;
    media.Text = "keep";
    media.X = 3;
    media.MediaItems.push_back(std::make_shared<RZPublishMedias>());
    // Reads into the existing record, where modelWithKeyValues would begin with a fresh one and
    // hide whether old values survive.
    setKeyValues(media, parse(R"({"Text":null,"X":null,"MediaItems":null,"Uri":"set"})"));
    EXPECT_EQ(media.Text, "keep");
    EXPECT_EQ(media.X, 3);
    EXPECT_EQ(media.MediaItems.size(), 1u);
    EXPECT_EQ(media.Uri, "set");

    auto fresh = modelWithKeyValues<RZPublishMedias>(Json::object());
    EXPECT_EQ(fresh->Text, std::nullopt);
    // Writing is uneven on purpose of the checks below: a nil text has no key at all, while zeros,
    // false and an empty list are written out, so a reader cannot take a missing number for a zero
    // one.
    const Json dict = toDictionary(*fresh);
    EXPECT_FALSE(dict.contains("Text"));  // nil texts are left out
    EXPECT_EQ(dict["ID"], 0);            // numbers and flags are always there
    EXPECT_EQ(dict["needUpdate"], false);
    EXPECT_EQ(dict["MediaItems"], Json::array());
}

// Values of the wrong type are converted where there is a sensible reading and otherwise leave the
// field at its default; none of them makes the whole record fail.
TEST_F(DictAndModelTest, WrongTypesReadSafely)
{
    struct Case {
        const char* json;
        std::function<void(const RZPublishMedias&)> check;
    };
    // Texts are read as numbers up to the first character that does not fit, so "12abc" gives 12
    // and "junk" gives 0. Out of range differs by form: 1e300 becomes 0, but the whole number 2^64
    // - 1 is held at INT64_MAX. Fractions are cut, 2.9 to 2. A single object is not taken for a
    // list of one, and a mixed list keeps just its objects.
    const Case cases[] = {
        { R"({"ID":"123"})", [](auto& m) { EXPECT_EQ(m.ID, 123); } },
        { R"({"ID":"12abc"})", [](auto& m) { EXPECT_EQ(m.ID, 12); } },
        { R"({"ID":"junk"})", [](auto& m) { EXPECT_EQ(m.ID, 0); } },
        { R"({"ID":1e300})", [](auto& m) { EXPECT_EQ(m.ID, 0); } },
        { R"({"ID":18446744073709551615})", [](auto& m) { EXPECT_EQ(m.ID, INT64_MAX); } },
        { R"({"ID":2.9})", [](auto& m) { EXPECT_EQ(m.ID, 2); } },
        { R"({"ID":true})", [](auto& m) { EXPECT_EQ(m.ID, 1); } },
        { R"({"Text":12})", [](auto& m) { EXPECT_EQ(m.Text, "12"); } },
        { R"({"Text":0.5})", [](auto& m) { EXPECT_EQ(m.Text, "0.5"); } },
        { R"({"Text":{"a":1}})", [](auto& m) { EXPECT_EQ(m.Text, std::nullopt); } },
        { R"({"X":"1.25"})", [](auto& m) { EXPECT_DOUBLE_EQ(m.X, 1.25); } },
        { R"({"needUpdate":1})", [](auto& m) { EXPECT_TRUE(m.needUpdate); } },
        { R"({"needUpdate":"YES"})", [](auto& m) { EXPECT_TRUE(m.needUpdate); } },
        { R"({"needUpdate":"0"})", [](auto& m) { EXPECT_FALSE(m.needUpdate); } },
        { R"({"HasBorder":1,"isLayoutChange":true})", [](auto& m) { EXPECT_TRUE(m.HasBorder); EXPECT_EQ(m.isLayoutChange, 1); } },
        { R"({"MediaItems":{"ID":1}})", [](auto& m) { EXPECT_TRUE(m.MediaItems.empty()); } },
        { R"({"MediaItems":[1,"x",null,{"ID":4},[]]})", [](auto& m) { ASSERT_EQ(m.MediaItems.size(), 1u); EXPECT_EQ(m.MediaItems[0]->ID, 4); } },
    };
    for (const auto& c : cases) {
        auto m = modelWithKeyValues<RZPublishMedias>(parse(c.json));
        ASSERT_TRUE(m) << c.json;
        c.check(*m);
    }
    // At the top level there is no default to fall back on: anything but an object gives no
    // record, so callers have to test the result.
    EXPECT_FALSE(modelWithKeyValues<RZPublishMedias>(parse("[1]")));
    EXPECT_FALSE(modelWithKeyValues<RZPublishMedias>(Json()));
    auto page = modelWithKeyValues<RZPublishPageModel>(parse(R"({"deletaMediaIds":[1,"2",null,{"x":1}],"Medias":"none"})"));
    // In a list of ids, "2" is converted, whereas null and an object are dropped and not turned
    // into 0, which would look like a real entry.
    EXPECT_EQ(page->deletaMediaIds, (std::vector<int64_t> { 1, 2 }));
}

// Entries that are not objects are skipped without leaving a gap, so positions in the result need
// not match those in the input.
TEST_F(DictAndModelTest, ModelArraySkipsNonDictionaries)
{
    auto list = modelArrayWithDictArray<RZFans>(parse(R"([{"Id":"1"},5,"x",{"Id":"2"}])"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[1]->Id, "2");
    // Something other than an array gives no list, which a caller can tell apart from an empty
    // one.
    EXPECT_FALSE(modelArrayWithDictArray<RZFans>(parse(R"({"Id":"1"})")));
    EXPECT_FALSE(modelArrayWithDictArray<RZFans>(Json()));
}

// The same input is read twice, once in each scope, and the local paths may appear only in the
// device reading. Writing for the service applies the rule in the other direction, so paths held
// by a stored record are not sent out.
TEST_F(DictAndModelTest, DeviceOnlyFieldsStayOnTheDevice)
{
    // A service answer cannot point the page sync at a local file.
    const Json answer = parse(R"({"ID":1,"countImagePath":"/etc/passwd","originalImagePath":"../../x","uploadImageGuid":"../../y","contount":"/etc/shadow","Uri":"http://u"})");
    auto fromService = modelWithKeyValues<RZPublishMedias>(answer);
    EXPECT_EQ(fromService->countImagePath, std::nullopt);
    EXPECT_EQ(fromService->originalImagePath, std::nullopt);
    EXPECT_EQ(fromService->uploadImageGuid, std::nullopt);
    EXPECT_EQ(fromService->contount, std::nullopt) << "the picture's source is a local path as often as not";
    // Shows that the answer was read after all and that just the device fields were passed over.
    EXPECT_EQ(fromService->Uri, "http://u");
    auto slot = modelWithKeyValues<RZModelMedia>(answer);
    EXPECT_EQ(slot->contount, std::nullopt) << "nor does a layout slot take one";

    // The device scope is for records this app stored itself, whose paths have to come back.
    auto stored = modelWithKeyValues<RZPublishMedias>(answer, DictScope::Device);
    EXPECT_EQ(stored->countImagePath, "/etc/passwd");
    EXPECT_EQ(stored->contount, "/etc/shadow");
    EXPECT_TRUE(toDictionary(*stored).contains("countImagePath"));
    EXPECT_TRUE(toDictionary(*stored).contains("contount"));
    EXPECT_FALSE(toDictionary(*stored, DictScope::Service).contains("countImagePath"));
    EXPECT_FALSE(toDictionary(*stored, DictScope::Service).contains("contount"));

    // The rule also holds for a field set in code and never read from a dictionary.
    RZWorkList entry;
    entry.thumbImage = "/local/cover.jpg";
    EXPECT_FALSE(toDictionary(entry, DictScope::Service).contains("thumbImage"));
}

// The order in which keys were first added is the order in which they are listed and written.
// Setting a key again changes its value in place; removing it closes the gap.
TEST_F(DictAndModelTest, ParameterDictionaryIgnoresNilAndKeepsOrder)
{
    // Seven values are set, of which three are some form of nil and one repeats a key, so three
    // entries remain.
    auto d = LXMutableDictionary::dictionary();
    std::optional<std::string> none;
    d->setObject(Json("1"), "b");
    d->setObject(none, "skipped");
    d->setObject(Json(), "nullValue");
    // The cast gives the null pointer a type, so that it is passed as a text and not as some other
    // kind of argument.
    d->setObject(static_cast<const char*>(nullptr), "nullText");
    d->setObject(std::optional<std::string>("t"), "a");
    d->setObjectForKeyedSubscript(Json(2), "c");
    d->setObject(Json("replaced"), "b"); // keeps its place
    EXPECT_EQ(d->count(), 3u);
    EXPECT_EQ(d->allKeys(), (std::vector<std::string> { "b", "a", "c" }));
    EXPECT_EQ(d->allValues(), (std::vector<Json> { "replaced", "t", 2 }));
    EXPECT_EQ(JSON::write(d->json()), R"({"b":"replaced","a":"t","c":2})");
    // Lookups return a pointer, null for a missing key, so a result has to be tested before it is
    // followed.
    EXPECT_EQ(d->objectForKey("missing"), nullptr);
    EXPECT_EQ(*d->objectForKeyedSubscript("c"), 2);
    // The second argument fills the place of each key not found, which keeps the answers in line
    // with the keys asked for.
    EXPECT_EQ(d->objectsForKeys({ "a", "zz" }, Json("none")), (std::vector<Json> { "t", "none" }));
    // Removing a key that is not there has no effect on the others.
    d->removeObjectForKey("missing");
    d->removeObjectForKey("b");
    EXPECT_EQ(d->allKeys(), (std::vector<std::string> { "a", "c" }));
}

// These texts are worked out from the stored fields on each call, so changing a field shows at
// once.
TEST_F(DictAndModelTest, ComputedTextsOfRecords)
{
    RZTotal t;
    EXPECT_EQ(t.vandsText(), "");
    t.Like = 3;
    EXPECT_EQ(t.vandsText(), "3赞");
    t.Text = 2;
    EXPECT_EQ(t.vandsText(), "3赞 · 2评论");
    t.Like = 0;
    // The likes lead the text: with Like back at 0 nothing is shown, even though Text is still 2.
    EXPECT_EQ(t.vandsText(), "");
    t.Visit = 10;
    t.Share = 4;
    EXPECT_EQ(t.gandlText(), "10/4");

    RZBgmModel bgm;
    bgm._Url = " http://m/a b.mp3 ";
    // Spaces are removed everywhere, inside the address as well as at its ends, and only in what
    // Url() returns.
    EXPECT_EQ(bgm.Url(), "http://m/ab.mp3");
    EXPECT_EQ(toDictionary(bgm)["Url"], " http://m/a b.mp3 "); // dictionaries hold the stored value

    RZFollowWork item;
    item.RelateId = 77;
    EXPECT_EQ(item.url("https://main.example"), "https://main.example/77");
    // A nil PreviewImgUrl gives no entries, while an empty piece between two commas is kept, so
    // "a,,b" makes three.
    EXPECT_TRUE(item.thumArray().empty());
    item.PreviewImgUrl = "a,,b";
    EXPECT_EQ(item.thumArray(), (std::vector<std::string> { "a", "", "b" }));
    // The method reports nil while the stored _CreateAt has not been set.
    EXPECT_EQ(item.CreateAt(), std::nullopt);
}
