/*
 * Checks that user defaults keep typed values in a JSON file, convert between text, numbers and
 * flags on reading, and recover from missing, damaged or unwritable files. Setters change the
 * values in memory and write the file themselves. Resetting the shared instance makes the next
 * standardUserDefaults() load from disk, which is how the tests tell stored values from those held
 * only in memory. Some tests damage, delete or block the file between calls to see what is read or
 * written.
 */
#include "support/FolioTest.h"

#include <Foundation/NSData.h>
#include <Foundation/NSUserDefaults.h>
#include <Foundation/Sandbox.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <utility>

namespace fs = std::filesystem;

namespace {

using DefaultsTest = FolioTest;

// The path is spelled out here rather than taken from the object, because tests also need it while
// no instance is loaded. The first test checks that the two agree.
std::string defaultsFile() { return Sandbox::preferencesDirectory() + "/com.orchid.folio.json"; }

TEST_F(DefaultsTest, ValuesOfEveryKindSurviveAReload)
{
    auto d = NSUserDefaults::standardUserDefaults();
    EXPECT_EQ(d->path(), defaultsFile());
    d->setString("12", "SettingWorkID");
    d->setInteger(3, "MusicVersion");
    d->setDouble(0.5, "ratio");
    d->setBool(true, "haveNewsystemMessage");
    d->setDate(NSDate { 1435752000.25 }, "oldLoginDate");
    d->setObject(Json::array({ "a", 1 }), "list");
    d->setObject(Json { { "k", "中文/x" } }, "dict");

    // No synchronize() comes before this, so whatever is read below was written by the setters.
    NSUserDefaults::resetStandardUserDefaults();
    auto again = NSUserDefaults::standardUserDefaults();
    ASSERT_NE(again, d);
    EXPECT_EQ(again->stringForKey("SettingWorkID"), "12");
    EXPECT_EQ(again->integerForKey("SettingWorkID"), 12); // a text reads as a number
    EXPECT_EQ(again->integerForKey("MusicVersion"), 3);
    EXPECT_EQ(again->stringForKey("MusicVersion"), "3");
    EXPECT_DOUBLE_EQ(again->doubleForKey("ratio"), 0.5);
    EXPECT_TRUE(again->boolForKey("haveNewsystemMessage"));
    EXPECT_EQ(again->dateForKey("oldLoginDate"), NSDate { 1435752000.25 });
    // A date is kept as plain seconds, and objectForKey returns that number. What makes it a date
    // is recorded separately, which is why the integer MusicVersion does not read as one below.
    EXPECT_EQ(again->objectForKey("oldLoginDate"), Json(1435752000.25));
    EXPECT_EQ(again->arrayForKey("list"), Json::array({ "a", 1 }));
    EXPECT_EQ(again->dictionaryForKey("dict"), (Json { { "k", "中文/x" } }));
    // Asking for the wrong container gives no value rather than a conversion.
    EXPECT_FALSE(again->arrayForKey("dict").has_value());
    EXPECT_FALSE(again->dateForKey("MusicVersion").has_value()); // only dates read as dates
    // The keys come back sorted by character code, so capitals stand before small letters.
    EXPECT_EQ(again->allKeys(), (std::vector<std::string> { "MusicVersion", "SettingWorkID", "dict", "haveNewsystemMessage", "list", "oldLoginDate", "ratio" }));
}

TEST_F(DefaultsTest, MissingKeysReadAsNilZeroAndNo)
{
    auto d = NSUserDefaults::standardUserDefaults();
    EXPECT_FALSE(d->objectForKey("NewFeature").has_value());
    EXPECT_FALSE(d->stringForKey("NewFeature").has_value());
    // Zero and false also stand for "not set"; only objectForKey or stringForKey can tell a
    // missing key from a stored zero.
    EXPECT_EQ(d->integerForKey("NewFeature"), 0);
    EXPECT_FALSE(d->boolForKey("NewFeature"));
    EXPECT_FALSE(d->dateForKey("oldLoginDate").has_value());
    // Texts such as "YES" and "no" are understood as flags.
    d->setString("YES", "Addtip");
    EXPECT_TRUE(d->boolForKey("Addtip"));
    d->setString("no", "Addtip");
    EXPECT_FALSE(d->boolForKey("Addtip"));
}

TEST_F(DefaultsTest, RegisteredDefaultsAnswerUntilSetAndAreNotStored)
{
    auto d = NSUserDefaults::standardUserDefaults();
    d->registerDefaults(Json { { "UserAgent", "Mozilla/5.0 Folio/2.3.0" }, { "n", 1 } });
    EXPECT_EQ(d->stringForKey("UserAgent"), "Mozilla/5.0 Folio/2.3.0");
    // A second registration is merged into the first: UserAgent is replaced, while n, which is not
    // mentioned here, still answers 1 further down.
    d->registerDefaults(Json { { "UserAgent", "Mozilla/5.0 Folio/2.3.0 FolioNoMusic FolioPreview" } });
    EXPECT_EQ(d->stringForKey("UserAgent"), "Mozilla/5.0 Folio/2.3.0 FolioNoMusic FolioPreview");
    // A set value hides the registered one without replacing it, so removing it brings the 1 back.
    d->setInteger(5, "n");
    EXPECT_EQ(d->integerForKey("n"), 5);
    d->removeObjectForKey("n");
    EXPECT_EQ(d->integerForKey("n"), 1); // back to the registered value
    EXPECT_EQ(d->dictionaryRepresentation()["UserAgent"], "Mozilla/5.0 Folio/2.3.0 FolioNoMusic FolioPreview");
    NSUserDefaults::resetStandardUserDefaults();
    // Registered values live only in memory and have to be registered again after each load.
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->objectForKey("UserAgent").has_value());
}

TEST_F(DefaultsTest, RemovingAndSettingNullDeleteTheKeyFromTheFile)
{
    auto d = NSUserDefaults::standardUserDefaults();
    d->setString("x", "a");
    d->setString("y", "b");
    d->removeObjectForKey("a");
    // Setting null has the same effect as removing the key; no null is stored.
    d->setObject(nullptr, "b");
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->allKeys().empty());
}

TEST_F(DefaultsTest, CorruptOrForeignFilesReadAsEmptyDefaults)
{
    // The texts fail at different depths: not JSON, cut short, wrong top-level type, wrong format
    // name, wrong type of values, and a date list that names a text. The last one is given a
    // length because it contains a zero byte, which would otherwise end the string.
    const std::string cases[] = {
        "",
        "garbage",
        "{\"format\":\"FolioUserDefaults\",\"values\":{\"a\":1",                 // truncated
        "[1,2,3]",
        "{\"format\":\"Other\",\"values\":{\"a\":1}}",
        "{\"format\":\"FolioUserDefaults\",\"values\":[1]}",
        "{\"format\":\"FolioUserDefaults\",\"values\":{\"d\":\"x\"},\"dates\":[\"d\",5,null]}",
        std::string("\xff\xfe\x00\x01", 4),
    };
    for (const auto& text : cases) {
        ASSERT_TRUE(NSData::writeToFile(text, defaultsFile()));
        // The file has to be in place before the reset, since the next instance reads it on
        // loading.
        NSUserDefaults::resetStandardUserDefaults();
        auto d = NSUserDefaults::standardUserDefaults();
        EXPECT_FALSE(d->dateForKey("d").has_value()) << text;
        // In the one case left out, the values are sound and only the date list is wrong, so the
        // key d may remain as text; it just must not read as a date.
        if (text.find("\"d\":\"x\"") == std::string::npos) {
            EXPECT_TRUE(d->allKeys().empty()) << text;
        }
        // The next change writes a sound file over the damaged one.
        d->setBool(true, "NewFeature");
        NSUserDefaults::resetStandardUserDefaults();
        EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->boolForKey("NewFeature")) << text;
        fs::remove(defaultsFile());
    }
}

TEST_F(DefaultsTest, SynchronizeReportsAFailedWriteAndKeepsTheValuesInMemory)
{
    auto d = NSUserDefaults::standardUserDefaults();
    d->setString("1", "SettingWorkID");
    ASSERT_TRUE(d->synchronize());
    // Preferences replaced by a file: nothing can be written below it.
    fs::remove_all(Sandbox::preferencesDirectory());
    // A plain file now stands where the folder was, so no path below it can be created.
    ASSERT_TRUE(NSData::writeToFile("x", Sandbox::preferencesDirectory()));
    // The setter reports nothing about its failed write; only synchronize() tells the caller.
    d->setString("2", "SettingWorkID");
    EXPECT_FALSE(d->synchronize());
    EXPECT_EQ(d->stringForKey("SettingWorkID"), "2");
}

TEST_F(DefaultsTest, ANumberReadAsTextIsItsDescriptionInDefaultsAndInJsonAlike)
{
    // One text for a number wherever it is read as one: integers without a fraction, others with up
    // to 15 significant digits.
    const std::pair<Json, const char*> cases[] = {
        { Json(12), "12" },
        { Json(-7), "-7" },
        { Json(std::numeric_limits<uint64_t>::max()), "18446744073709551615" },
        { Json(3.0), "3" },
        { Json(0.5), "0.5" },
        { Json(0.1 + 0.2), "0.3" },
        { Json(1.0 / 3), "0.333333333333333" },
        { Json(1e20), "1e+20" },
        { Json(std::nan("")), "nan" },
        { Json("0.30000000000000004"), "0.30000000000000004" }, // a text stays as it is
    };
    auto d = NSUserDefaults::standardUserDefaults();
    for (const auto& [value, text] : cases) {
        d->setObject(value, "n");
        // The three ways to read a number as text must agree, so a change to the format in one of
        // them shows up here.
        EXPECT_EQ(d->stringForKey("n"), text) << value.dump();
        EXPECT_EQ(JSON::string(Json { { "n", value } }, "n"), text) << value.dump();
        EXPECT_EQ(JSON::text(value), text) << value.dump();
    }
    // Flags, null, lists and objects have no text form. For null the setter removes n, so the
    // lookup finds no key at all.
    for (const Json& notText : { Json(true), Json(nullptr), Json::array({ 1 }), Json::object() }) {
        d->setObject(notText, "n");
        EXPECT_FALSE(d->stringForKey("n").has_value()) << notText.dump();
        EXPECT_FALSE(JSON::string(Json { { "n", notText } }, "n").has_value()) << notText.dump();
    }
}

} // namespace

// Stands after the end of the unnamed namespace, but DefaultsTest and defaultsFile() can still be
// used here because they are in the same source file.
TEST_F(DefaultsTest, AnUnchangedValueIsNotWrittenAgainButAFailedWriteIsRetried)
{
    auto d = NSUserDefaults::standardUserDefaults();
    d->setInteger(7, "SettingWorkID");
    ASSERT_TRUE(fs::exists(defaultsFile()));
    // The file gone behind the defaults' back shows which calls write.
    fs::remove(defaultsFile());
    // The value equals the one in memory and the last write succeeded, so neither this call nor
    // synchronize() touches the disk, and the deleted file stays gone.
    d->setInteger(7, "SettingWorkID");
    EXPECT_TRUE(d->synchronize());
    EXPECT_FALSE(fs::exists(defaultsFile())) << "the same value was written again";
    // A different value writes the file again.
    d->setInteger(8, "SettingWorkID");
    EXPECT_TRUE(fs::exists(defaultsFile()));

    // After a failed write the same value is not "unchanged": the file lags, and the next write
    // brings it up to date.
    fs::remove_all(Sandbox::preferencesDirectory());
    ASSERT_TRUE(NSData::writeToFile("x", Sandbox::preferencesDirectory()));
    // This write fails because the folder is blocked, yet 9 is now the value in memory.
    d->setInteger(9, "SettingWorkID");
    fs::remove(Sandbox::preferencesDirectory());
    fs::create_directories(Sandbox::preferencesDirectory());
    // Comparing with memory alone would skip this call, as 9 is already there. The earlier failure
    // has to be remembered so that the file is written now that the folder is back.
    d->setInteger(9, "SettingWorkID");
    NSUserDefaults::resetStandardUserDefaults();
    // Read from disk after the reset; had the retry been skipped, there would be no file and the
    // answer would be 0.
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->integerForKey("SettingWorkID"), 9);
}
