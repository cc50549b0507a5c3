/*
 * Checks that record trees written by NSKeyedArchiver come back unchanged from NSKeyedUnarchiver,
 * and that damaged or mismatched archives give a null record, not a partly filled one. A record
 * takes part through a class name stored beside its fields, a method that writes fields under
 * keys, and a factory that reads the same keys back. The archive is JSON text, so broken input is
 * made by editing a good archive or writing one by hand. The round-trip factories return their
 * object without checking for errors, so a wrong type met while decoding has to fail the whole
 * unarchive from inside the unarchiver.
 */
#include "support/FolioTest.h"

#include <Foundation/NSData.h>
#include <Foundation/NSKeyedArchiver.h>
#include <Foundation/NSObject.h>
#include <Foundation/Sandbox.h>

#include <cmath>

namespace {

// A small record tree in the shape of the app's archived records.
struct Counter {
    int64_t works = 0;
    double score = 0;
    // Stored as "$class" next to the fields and compared on decoding: a nested record whose stored
    // name is changed to RZFans makes the whole unarchive fail.
    static const char* archiveClassName() { return "RZTotal"; }
    // The keys are the only link to initWithCoder, so a key renamed here but not there would
    // decode as a missing field, without any error.
    void encodeWithCoder(NSKeyedArchiver& c) const
    {
        c.encodeInteger(works, "works");
        c.encodeDouble(score, "score");
    }
    static std::shared_ptr<Counter> initWithCoder(NSKeyedUnarchiver& c)
    {
        auto t = std::make_shared<Counter>();
        t->works = c.decodeIntegerForKey("works");
        t->score = c.decodeDoubleForKey("score");
        return t;
    }
};

// Holds one field for each kind of value the coder handles: optional text, integer, flag, date,
// free JSON, a nested record, a list of records and lists of points.
class UserRecord : public NSObject {
public:
    static std::shared_ptr<UserRecord> create() { return makeObject<UserRecord>(); }
    static const char* archiveClassName() { return "RZUserInfoModel"; }

    std::optional<std::string> usr_token;
    std::optional<std::string> nickname;
    int64_t ID = 0;
    bool haveNewMessage = false;
    std::optional<NSDate> loginDate;
    Json extra;
    std::shared_ptr<Counter> total;
    std::vector<std::shared_ptr<Counter>> history;
    std::vector<std::vector<NSArchivePoint>> lines;

    // The order of these calls is the order of the fields in the archive text. The search patterns
    // of the malformed-archive test rely on it, for instance on usr_token being the first field.
    void encodeWithCoder(NSKeyedArchiver& c) const
    {
        c.encodeString(usr_token, "usr_token");
        c.encodeString(nickname, "nickname");
        c.encodeInteger(ID, "ID");
        c.encodeBool(haveNewMessage, "haveNewMessage");
        c.encodeDate(loginDate, "loginDate");
        c.encodeJson(extra, "extra");
        c.encodeObject(total, "total");
        c.encodeObjects(history, "history");
        c.encodePointLists(lines, "lines");
    }
    // Fields absent from the archive keep an empty value, so older archives still load. A wrong
    // type is not noticed here: the object is returned anyway and the unarchiver has to discard
    // it.
    static std::shared_ptr<UserRecord> initWithCoder(NSKeyedUnarchiver& c)
    {
        auto u = create();
        u->usr_token = c.decodeStringForKey("usr_token");
        u->nickname = c.decodeStringForKey("nickname");
        u->ID = c.decodeIntegerForKey("ID");
        u->haveNewMessage = c.decodeBoolForKey("haveNewMessage");
        u->loginDate = c.decodeDateForKey("loginDate");
        u->extra = c.decodeJsonForKey("extra");
        u->total = c.decodeObjectOfClass<Counter>("total");
        u->history = c.decodeArrayOfObjectsOfClass<Counter>("history");
        u->lines = c.decodePointListsForKey("lines");
        return u;
    }
};

// Builds a record whose values are easily lost on the way through text. The malformed-archive test
// searches for these exact values, so changing one means changing its pattern there.
std::shared_ptr<UserRecord> sample()
{
    auto u = UserRecord::create();
    u->usr_token = "tok/123";
    // The slash is written to the archive as "\/", which is why the usr_token pattern further down
    // contains an escaped slash.
    u->nickname = "小明😀";
    u->ID = 9007199254740993LL;
    // This is 2^53 + 1, the first positive integer a double cannot hold. Passing through a double
    // would turn it into 9007199254740992.
    u->haveNewMessage = true;
    u->loginDate = NSDate { 1435752000.5 };
    u->extra = Json { { "a", Json::array({ 1, "x" }) } };
    u->total = std::make_shared<Counter>(Counter { 12, 4.5 });
    // JSON has no number for NaN, so the second score checks that the archiver carries it some
    // other way. The works values 1 and 2 differ from the 12 in total, so a text search can tell
    // the three counters apart.
    u->history = { std::make_shared<Counter>(Counter { 1, 0 }), std::make_shared<Counter>(Counter { 2, NAN }) };
    u->lines = { { { 0, 0 }, { 10.5, 20 } }, { { 3, 4 } } };
    return u;
}

using ArchiveTest = FolioTest;

TEST_F(ArchiveTest, RecordTreesRoundTripThroughAFile)
{
    const std::string path = Sandbox::documentsDirectory() + "/folio_user.data";
    ASSERT_TRUE(NSKeyedArchiver::archiveRootObject(*sample(), path));
    auto back = NSKeyedUnarchiver::unarchiveObjectWithFile<UserRecord>(path);
    // A fatal check, since the lines below dereference the record.
    ASSERT_TRUE(back);
    EXPECT_EQ(back->usr_token, "tok/123");
    EXPECT_EQ(back->nickname, "小明😀");
    EXPECT_EQ(back->ID, 9007199254740993LL);
    EXPECT_TRUE(back->haveNewMessage);
    EXPECT_EQ(back->loginDate, NSDate { 1435752000.5 });
    EXPECT_EQ(back->extra, (Json { { "a", Json::array({ 1, "x" }) } }));
    ASSERT_TRUE(back->total);
    EXPECT_EQ(back->total->works, 12);
    EXPECT_DOUBLE_EQ(back->total->score, 4.5);
    ASSERT_EQ(back->history.size(), 2u);
    // NaN is unequal even to itself, so EXPECT_EQ could not confirm this value.
    EXPECT_TRUE(std::isnan(back->history[1]->score));
    EXPECT_EQ(back->lines, (std::vector<std::vector<NSArchivePoint>> { { { 0, 0 }, { 10.5, 20 } }, { { 3, 4 } } }));
    // Reads the class name from the raw bytes, without naming a record type to decode into.
    EXPECT_EQ(NSKeyedUnarchiver::rootClassName(*NSData::dataWithContentsOfFile(path)), "RZUserInfoModel");
}

TEST_F(ArchiveTest, NilFieldsAndMissingKeysDecodeAsNil)
{
    // Nothing is assigned, so the archive holds only nil, zero and empty values, and each has to
    // come back as such rather than fail the decode.
    auto empty = UserRecord::create();
    auto back = NSKeyedUnarchiver::unarchiveObjectWithData<UserRecord>(NSKeyedArchiver::archivedDataWithRootObject(*empty));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->usr_token.has_value());
    EXPECT_FALSE(back->loginDate.has_value());
    EXPECT_EQ(back->total, nullptr);
    EXPECT_TRUE(back->history.empty());
    EXPECT_TRUE(back->extra.is_null());
    // An archive written before a field existed still reads.
    auto old = NSKeyedUnarchiver::unarchiveObjectWithData<UserRecord>(R"({"$archiver":"FolioKeyedArchive","$version":1,"$root":{"$class":"RZUserInfoModel","$fields":{"ID":7}}})");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->ID, 7);
}

TEST_F(ArchiveTest, MalformedArchivesUnknownClassesAndWrongTypesGiveNil)
{
    const std::string good = NSKeyedArchiver::archivedDataWithRootObject(*sample());
    // Returns a copy of the good archive with the first match of one piece of text replaced. A
    // pattern that is not found is reported as a failure, because the unchanged archive would
    // decode and say nothing about the damage meant.
    auto withField = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            s.replace(at, from.size(), to);
        return s;
    };
    // Each entry breaks one thing. 18446744073709551615 is 2^64 - 1, above the int64_t maximum of
    // 9223372036854775807, and must be refused rather than wrapped to -1. The flag case shows that
    // 1 is not taken for true. The pattern "works":2 matches only the second history entry, as the
    // others hold 12 and 1, so that error sits inside a list of nested records.
    const std::pair<const char*, std::string> cases[] = {
        { "empty", "" },
        { "garbage", "not an archive" },
        { "truncated", good.substr(0, good.size() / 2) },
        { "array", "[]" },
        { "otherArchiver", withField("FolioKeyedArchive", "NSKeyedArchiver") },
        { "newerVersion", withField("\"$version\":1", "\"$version\":2") },
        { "otherRootClass", withField("\"$class\":\"RZUserInfoModel\"", "\"$class\":\"WBAccent\"") },
        { "nestedWrongClass", withField("\"$class\":\"RZTotal\",\"$fields\":{\"works\":12", "\"$class\":\"RZFans\",\"$fields\":{\"works\":12") },
        { "textWhereNumber", withField("\"ID\":9007199254740993", "\"ID\":\"7\"") },
        { "integerPastItsRange", withField("\"ID\":9007199254740993", "\"ID\":18446744073709551615") },
        { "numberWhereText", withField("\"usr_token\":\"tok\\/123\"", "\"usr_token\":5") },
        { "numberWhereFlag", withField("\"haveNewMessage\":true", "\"haveNewMessage\":1") },
        { "deepWrongType", withField("\"works\":2", "\"works\":[2]") },
        { "badPoint", withField("[10.5,20]", "[10.5]") },
        { "badDate", withField("{\"$date\":1435752000.5}", "{\"$date\":\"today\"}") },
        { "plainJsonNotWrapped", withField("{\"$json\":{\"a\":[1,\"x\"]}}", "{\"a\":[1,\"x\"]}") },
        { "missingFields", withField("\"$fields\":{\"usr_token\"", "\"$felds\":{\"usr_token\"") },
    };
    for (const auto& [name, text] : cases)
        EXPECT_EQ(NSKeyedUnarchiver::unarchiveObjectWithData<UserRecord>(text), nullptr) << name;
    // A file that does not exist gives the same null as a damaged one.
    EXPECT_EQ(NSKeyedUnarchiver::unarchiveObjectWithFile<UserRecord>(Sandbox::documentsDirectory() + "/missing.data"), nullptr);
}

TEST_F(ArchiveTest, RecordThatRefusesOrThrowsGivesNil)
{
    // Uses the same archive name as UserRecord, so a UserRecord archive passes the class check and
    // reaches this factory. It has no encode method because it is only ever decoded.
    struct Refusing {
        static const char* archiveClassName() { return "RZUserInfoModel"; }
        static std::shared_ptr<Refusing> initWithCoder(NSKeyedUnarchiver& c)
        {
            // The stored ID picks the outcome: negative returns null, zero throws, and a positive
            // one succeeds.
            if (c.decodeIntegerForKey("ID") < 0)
                return nullptr;
            // The unarchiver has to catch this and answer null; if it escaped, the test would fail
            // with an exception.
            if (c.decodeIntegerForKey("ID") == 0)
                throw std::runtime_error("bad");
            return std::make_shared<Refusing>();
        }
    };
    auto u = UserRecord::create();
    u->ID = -1;
    EXPECT_EQ(NSKeyedUnarchiver::unarchiveObjectWithData<Refusing>(NSKeyedArchiver::archivedDataWithRootObject(*u)), nullptr);
    u->ID = 0;
    EXPECT_EQ(NSKeyedUnarchiver::unarchiveObjectWithData<Refusing>(NSKeyedArchiver::archivedDataWithRootObject(*u)), nullptr);
    // The control case: the same archive with an accepted ID decodes, so the two nulls above come
    // from the factory and not from a class mismatch.
    u->ID = 1;
    EXPECT_NE(NSKeyedUnarchiver::unarchiveObjectWithData<Refusing>(NSKeyedArchiver::archivedDataWithRootObject(*u)), nullptr);
}

TEST_F(ArchiveTest, DeeplyNestedHostileArchiveIsRefusedNotRecursedInto)
{
    // A linked chain in which each decoded node decodes the next, so call depth grows with the
    // nesting of the archive.
    struct Node {
        std::shared_ptr<Node> next;
        static const char* archiveClassName() { return "Node"; }
        void encodeWithCoder(NSKeyedArchiver& c) const { c.encodeObject(next, "next"); }
        static std::shared_ptr<Node> initWithCoder(NSKeyedUnarchiver& c)
        {
            auto n = std::make_shared<Node>();
            n->next = c.decodeObjectOfClass<Node>("next");
            return n;
        }
    };
    // The chain is built from the inside out. It starts as null, one pass gives
    // {"$class":"Node","$fields":{"next":null}}, and after 500 passes there are 500 nested nodes.
    std::string inner = "null";
    for (int i = 0; i < 500; ++i)
        inner = "{\"$class\":\"Node\",\"$fields\":{\"next\":" + inner + "}}";
    // Every level is well formed and of the right class, so depth is the only reason to refuse it.
    EXPECT_EQ(NSKeyedUnarchiver::unarchiveObjectWithData<Node>("{\"$archiver\":\"FolioKeyedArchive\",\"$version\":1,\"$root\":" + inner + "}"), nullptr);
    // Two levels still decode, which shows that nesting as such is allowed.
    Node shallow;
    shallow.next = std::make_shared<Node>();
    EXPECT_NE(NSKeyedUnarchiver::unarchiveObjectWithData<Node>(NSKeyedArchiver::archivedDataWithRootObject(shallow)), nullptr);
}

TEST_F(ArchiveTest, EveryTypedListDecodesAlikeEmptyWhenMissingAndRefusedWhole)
{
    // One field for each typed list call of the coder, so that all of them can be held to the same
    // rules.
    struct Lists {
        std::vector<NSArchivePoint> points;
        std::vector<std::vector<NSArchivePoint>> strokes;
        std::vector<std::string> names;
        std::vector<std::shared_ptr<Counter>> counters;
        static const char* archiveClassName() { return "Lists"; }
        void encodeWithCoder(NSKeyedArchiver& c) const
        {
            c.encodePoints(points, "points");
            c.encodePointLists(strokes, "strokes");
            c.encodeStrings(names, "names");
            c.encodeObjects(counters, "counters");
        }
        static std::shared_ptr<Lists> initWithCoder(NSKeyedUnarchiver& c)
        {
            auto l = std::make_shared<Lists>();
            l->points = c.decodePointsForKey("points");
            l->strokes = c.decodePointListsForKey("strokes");
            l->names = c.decodeStringsForKey("names");
            l->counters = c.decodeArrayOfObjectsOfClass<Counter>("counters");
            return l;
        }
    };
    Lists full;
    full.points = { { 1, 2 }, { 3.5, -4 } };
    // The empty stroke in the middle must keep its place; dropping it would leave two strokes
    // instead of three.
    full.strokes = { { { 0, 0 }, { 1, 1 } }, {}, { { 5, 6 } } };
    full.names = { "a", "", "中文" };
    full.counters = { std::make_shared<Counter>(Counter { 3, 1.5 }) };
    const std::string good = NSKeyedArchiver::archivedDataWithRootObject(full);
    auto back = NSKeyedUnarchiver::unarchiveObjectWithData<Lists>(good);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->points, full.points);
    EXPECT_EQ(back->strokes, full.strokes);
    EXPECT_EQ(back->names, full.names);
    ASSERT_EQ(back->counters.size(), 1u);
    EXPECT_EQ(back->counters[0]->works, 3);

    // Wraps hand-written fields in a valid header and root, so a case can hold shapes the encoder
    // would not write.
    auto withFields = [](const std::string& fields) {
        return "{\"$archiver\":\"FolioKeyedArchive\",\"$version\":1,\"$root\":{\"$class\":\"Lists\",\"$fields\":{" + fields + "}}}";
    };
    // Missing or null: an empty list, the record still decodes.
    for (const char* fields : { "", R"("points":null,"strokes":null,"names":null,"counters":null)" }) {
        auto empty = NSKeyedUnarchiver::unarchiveObjectWithData<Lists>(withFields(fields));
        ASSERT_TRUE(empty) << fields;
        EXPECT_TRUE(empty->points.empty() && empty->strokes.empty() && empty->names.empty() && empty->counters.empty());
    }
    // Not a list, or one element of the wrong kind: the whole record is refused.
    const char* refused[] = {
        R"("points":{"$point":[1,2]})",
        R"("points":[{"$point":[1,2]},{"$point":[1]}])",
        R"("points":[[1,2]])",
        R"("strokes":[{"$point":[1,2]}])",
        R"("strokes":[[{"$point":[1,2]}],"x"])",
        R"("strokes":[[{"$point":[1,2]},{"$point":["1",2]}]])",
        R"("names":"a")",
        R"("names":["a",1])",
        R"("names":["a",null])",
        R"("counters":{"$class":"RZTotal","$fields":{}})",
        R"("counters":[{"$class":"RZTotal","$fields":{}},{"$class":"RZFans","$fields":{}}])",
        R"("counters":[5])",
    };
    // Each case supplies a single field. The loop above showed that the other three may be
    // missing, so a refusal can only come from the field given. Where a good element stands before
    // the bad one, as in ["a",1], the result must still be null and not a shortened list.
    for (const char* fields : refused)
        EXPECT_EQ(NSKeyedUnarchiver::unarchiveObjectWithData<Lists>(withFields(fields)), nullptr) << fields;
}

TEST_F(ArchiveTest, AFailedArchiveWriteKeepsTheOldFile)
{
    const std::string path = Sandbox::documentsDirectory() + "/folio_user.data";
    ASSERT_TRUE(NSKeyedArchiver::archiveRootObject(*sample(), path));
    // A folder cannot be replaced by an archive, so the write must report false.
    EXPECT_FALSE(NSKeyedArchiver::archiveRootObject(*sample(), Sandbox::documentsDirectory())); // a folder
    // Missing parent folders are not created by the archiver; the write fails instead.
    EXPECT_FALSE(NSKeyedArchiver::archiveRootObject(*sample(), Sandbox::documentsDirectory() + "/no/such/dir.data"));
    // The archive written first still decodes after both failed writes.
    EXPECT_TRUE(NSKeyedUnarchiver::unarchiveObjectWithFile<UserRecord>(path));
}

} // namespace
