// The property list reader: XML and binary lists into Json, and every failure reading as nothing
// (files: as an empty array or dictionary), never as a partial value.
#include "support/FolioTest.h"

#include <Foundation/Log.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSData.h>
#include <Foundation/NSPropertyList.h>

#include <plist/plist.h>

#include <LayoutResources.h>

namespace {

// Runs property lists through the reader as text, as binary data and as files, and writes one
// back. xml() wraps a body in the plist envelope and binaryOf() has libplist turn the result into
// the binary form, so one source serves both. Data that is not a whole list yields no value, while
// the file readers answer with an empty container of the requested kind and log the failure. The
// last test ties the bundled category list to the JSON file of the same categories.
class PropertyListTest : public FolioTest {};

// The body is inserted as it stands, without escaping or checking, which lets the failure cases
// below build broken lists with the same helper.
std::string xml(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n";
}

// The binary form of an XML list, written by libplist itself.
std::string binaryOf(const std::string& text)
{
    plist_t root = nullptr;
    plist_from_xml(text.data(), uint32_t(text.size()), &root);
    // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns a string.
    EXPECT_TRUE(root);
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bin, &length);
    // The length is needed because binary data may contain zero bytes. The copy is made before
    // libplist's buffer is freed on the next line.
    std::string out(bin, length);
    plist_to_bin_free(bin);
    plist_free(root);
    return out;
}

TEST_F(PropertyListTest, ReadsEveryKindInBothForms)
{
    const std::string text = xml(R"(<dict>
        <key>Title</key><string>全部</string>
        <key>count</key><integer>-42</integer>
        <key>big</key><integer>9007199254740993</integer>
        <key>ratio</key><real>0.5</real>
        <key>on</key><true/>
        <key>off</key><false/>
        <key>when</key><date>2015-07-01T12:00:00Z</date>
        <key>bytes</key><data>AAEC/w==</data>
        <key>list</key><array><string>a</string><dict/><array/></array>
      </dict>)");
    // The same expectations run on both forms, so a value that is read differently from binary
    // data than from XML fails here.
    for (const std::string& form : { text, binaryOf(text) }) {
        auto v = NSPropertyListSerialization::propertyListWithData(form);
        ASSERT_TRUE(v) << form.substr(0, 8);
        ASSERT_TRUE(v->is_object());
        EXPECT_EQ((*v)["Title"], "全部");
        EXPECT_EQ((*v)["count"].get<int64_t>(), -42);
        // 9007199254740993 is 2^53 + 1, which a double cannot hold. Going through one would give
        // 9007199254740992.
        EXPECT_EQ((*v)["big"].get<int64_t>(), 9007199254740993LL);
        EXPECT_EQ((*v)["ratio"].get<double>(), 0.5);
        EXPECT_EQ((*v)["on"], true);
        EXPECT_EQ((*v)["off"], false);
        // Dates arrive as seconds since 1970: midnight of that day is 1435708800, and 12 hours add
        // 43200.
        EXPECT_DOUBLE_EQ((*v)["when"].get<double>(), 1435752000.0);
        ASSERT_TRUE((*v)["bytes"].is_binary());
        EXPECT_EQ((*v)["bytes"].get_binary(), (std::vector<uint8_t> { 0, 1, 2, 255 }));
        EXPECT_EQ((*v)["list"], Json::parse(R"(["a",{},[]])"));
    }
}

TEST_F(PropertyListTest, KeepsTheFilesKeyOrder)
{
    auto v = NSPropertyListSerialization::propertyListWithData(xml("<dict><key>z</key><integer>1</integer><key>a</key><integer>2</integer></dict>"));
    ASSERT_TRUE(v);
    // A container that sorts its keys would put "a" first.
    EXPECT_EQ(v->begin().key(), "z");
}

// A binary list whose one dictionary key is "T\0tle": the object table patched by hand from
// libplist's own output.
std::string binaryKeyWithNul()
{
    std::string bin = binaryOf(xml("<dict><key>Title</key><string>x</string></dict>"));
    const size_t at = bin.find("Title");
    EXPECT_NE(at, std::string::npos);
    // One character is replaced by one zero byte, so the key's stored length and the offsets after
    // it stay correct, and only the NUL makes the list unacceptable.
    bin[at + 1] = '\0';
    return bin;
}

TEST_F(PropertyListTest, RefusesWhatIsNotAWholeList)
{
    const std::string good = xml("<array><dict><key>Title</key><string>单图</string></dict></array>");
    std::string deep;
    // 300 arrays are opened and then closed again, so the list is well formed and only its depth
    // can be the reason for refusal.
    for (int i = 0; i < 300; ++i)
        deep += "<array>";
    for (int i = 0; i < 300; ++i)
        deep += "</array>";
    const std::string binary = binaryOf(good);
    // Cutting 9 bytes off the binary form damages the 32 byte trailer the format ends with. The
    // NUL case passes the length 45 explicitly, because a string built from a plain C literal
    // would stop at the zero byte.
    const struct {
        const char* what;
        std::string data;
    } cases[] = {
        { "empty", "" },
        { "not a plist", "hello" },
        { "JSON", "[{\"Title\":\"单图\"}]" },
        { "cut in the middle", good.substr(0, good.size() / 2) },
        { "unclosed tag", xml("<array><dict><key>Title</key><string>x</dict></array>") },
        { "nested past the limit", xml(deep) },
        { "binary cut short", binary.substr(0, binary.size() - 9) },
        { "binary header alone", "bplist00" },
        // libplist would stop the process on a dictionary key holding a NUL byte: refused before.
        { "XML key with a NUL reference", xml("<dict><key>a&#0;b</key><string>x</string></dict>") },
        { "XML key with a hex NUL reference", xml("<dict><key>a&#x00;</key><string>x</string></dict>") },
        { "XML with a NUL byte", xml(std::string("<dict><key>a\0b</key><string>x</string></dict>", 45)) },
        { "binary key with a NUL byte", binaryKeyWithNul() },
    };
    for (const auto& c : cases)
        EXPECT_FALSE(NSPropertyListSerialization::propertyListWithData(c.data)) << c.what;
}

TEST_F(PropertyListTest, FilesReadAsEmptyOnEveryFailure)
{
    const auto dir = tempDir / "plists";
    std::filesystem::create_directories(dir);
    auto write = [&](const std::string& name, const std::string& text) {
        EXPECT_TRUE(NSData::writeToFile(text, (dir / name).string()));
        return (dir / name).string();
    };
    std::vector<std::string> logged;
    Log::setSink([&](LogLevel, const std::string& line) { logged.push_back(line); });
    const std::string list = write("list.plist", xml("<array><dict><key>Title</key><string>单图</string></dict></array>"));
    const std::string dict = write("dict.plist", xml("<dict><key>Title</key><string>单图</string></dict>"));
    const std::string broken = write("broken.plist", xml("<array><dict><key>Title</key>"));

    EXPECT_EQ(NSPropertyList::arrayWithContentsOfFile(list), Json::parse(R"([{"Title":"单图"}])"));
    EXPECT_EQ(NSPropertyList::dictionaryWithContentsOfFile(dict), Json::parse(R"({"Title":"单图"})"));
    // Drops whatever the two successful reads logged, so that the final count belongs to the
    // failures alone.
    logged.clear();
    // A file of the wrong kind counts as a failure too: a valid dictionary asked for as an array,
    // a valid array asked for as a dictionary, and a folder in place of a file.
    const struct {
        std::string path;
        bool wantArray;
    } failures[] = { { (dir / "missing.plist").string(), true }, { broken, true }, { dict, true }, { list, false }, { dir.string(), true } };
    for (const auto& f : failures) {
        const Json v = f.wantArray ? NSPropertyList::arrayWithContentsOfFile(f.path) : NSPropertyList::dictionaryWithContentsOfFile(f.path);
        EXPECT_TRUE(f.wantArray ? v.is_array() : v.is_object()) << f.path;
        EXPECT_TRUE(v.empty()) << f.path;
    }
    EXPECT_EQ(logged.size(), std::size(failures)) << "each failure is logged";
    // The sink holds a reference to the local vector, which ends with this test.
    Log::setSink(nullptr);
}

TEST_F(PropertyListTest, WritesWhatItReads)
{
    const Json value = Json::parse(R"([{"Title":"全部","n":-3,"r":2.25,"f":true,"inner":{"k":["x"]}}])");
    auto text = NSPropertyListSerialization::dataWithPropertyList(value);
    ASSERT_TRUE(text);
    // Strings, a negative integer, a real, a boolean and nested containers must all survive the
    // round trip. 2.25 is exact in binary, so plain equality is enough.
    EXPECT_EQ(NSPropertyListSerialization::propertyListWithData(*text), value);
    EXPECT_FALSE(NSPropertyListSerialization::dataWithPropertyList(Json::parse(R"([1,null])"))) << "null has no plist form";
}

TEST_F(PropertyListTest, TheBundlesCategoryListFollowsTheSharedCategories)
{
    // SelectLayout.plist is drawn from LayoutCategories.json, the list the stand-in's catalogue reads.
    auto bundle = NSBundle::mainBundle();
    auto categoriesPath = bundle->pathForResource("LayoutCategories", "json");
    auto plistPath = bundle->pathForResource("SelectLayout", "plist");
    // Both paths are dereferenced below, so the test stops here if either file is absent from the
    // bundle.
    ASSERT_TRUE(categoriesPath && plistPath);
    auto categories = LayoutResources::readCategories(*categoriesPath);
    ASSERT_TRUE(categories);
    EXPECT_EQ(*categories, (std::vector<std::string> { "纯文字", "单图", "二三图", "多图" }));
    EXPECT_EQ(NSPropertyList::arrayWithContentsOfFile(*plistPath), LayoutResources::selectLayoutEntries(*categories));
    // This first title is not among the four categories compared above, so selectLayoutEntries()
    // puts it in front of them.
    EXPECT_EQ(NSPropertyList::arrayWithContentsOfFile(*plistPath).front()["Title"], "全部");
}

} // namespace
