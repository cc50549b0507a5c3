/*
 * Checks resource lookup and identity in bundles, the configurable device facts, the ordering of
 * index paths, and the filtering and masking of log lines. The main bundle path, the device facts
 * and the log's sink, level and output are shared by the whole process, so a test sets them before
 * it reads anything that depends on them. Bundle tests build a small resource tree in the
 * fixture's temporary folder; log tests collect lines through a sink or read back a log file.
 */
#include "support/FolioTest.h"

#include <Foundation/Device.h>
#include <Foundation/Log.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSData.h>
#include <Foundation/NSIndexPath.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using BundleTest = FolioTest;

TEST_F(BundleTest, TheProjectBundleCarriesTheIdentityFromConfiguration)
{
    auto bundle = NSBundle::mainBundle();
    EXPECT_EQ(bundle->bundleIdentifier(), "com.orchid.folio");
    EXPECT_FALSE(bundle->shortVersion().empty());
    EXPECT_TRUE(bundle->pathForResource("Info", "json").has_value());
}

TEST_F(BundleTest, ResourcesAreFoundByNameTypeAndSubBundle)
{
    // The tree lies one level below tempDir, which leaves room for a file outside the bundle.
    const fs::path res = tempDir / "Resources";
    fs::create_directories(res / "PicaAssetPickerController.bundle");
    ASSERT_TRUE(NSData::writeToFile(R"({"CFBundleIdentifier":"com.example.test","CFBundleVersion":"7"})", (res / "Info.json").string()));
    ASSERT_TRUE(NSData::writeToFile("x", (res / "lines.data").string()));
    ASSERT_TRUE(NSData::writeToFile("z", (res / "258.zip").string()));
    ASSERT_TRUE(NSData::writeToFile("p", (res / "PicaAssetPickerController.bundle/check.png").string()));
    // This file really exists beside the bundle folder, so when "../secret" is not found below,
    // the reason is that the path leaves the bundle and not that the file is absent.
    ASSERT_TRUE(NSData::writeToFile("s", (tempDir / "secret.txt").string()));
    // Has to come before mainBundle(), which answers for the path set at that time.
    NSBundle::setMainBundlePath(res.string());
    auto b = NSBundle::mainBundle();
    EXPECT_EQ(b->bundleIdentifier(), "com.example.test");
    EXPECT_EQ(b->shortVersion(), "7"); // falls back to CFBundleVersion
    // Expected paths start from the bundle's own root, so the comparisons do not depend on how it
    // spells the temporary path.
    const std::string root = b->bundlePath();
    EXPECT_EQ(b->pathForResource("lines", "data"), root + "/lines.data");
    // The extension may be part of the name, and in the next check the type may start with a dot:
    // "258" with ".zip" finds 258.zip, not 258..zip.
    EXPECT_EQ(b->pathForResource("lines.data"), root + "/lines.data");
    EXPECT_EQ(b->pathForResource("258", ".zip"), root + "/258.zip");
    EXPECT_EQ(b->pathForResource("PicaAssetPickerController.bundle/check", "png"), root + "/PicaAssetPickerController.bundle/check.png");
    EXPECT_EQ(b->pathForResource("check", "png", "PicaAssetPickerController.bundle"), root + "/PicaAssetPickerController.bundle/check.png");
    // Only "../secret" is asked for with a type, so that it names the existing secret.txt. A bare
    // "lines" must not match lines.data, and neither an empty name nor an absolute path may match.
    for (const char* missing : { "lines", "nothing", "../secret", "", "/etc/passwd" })
        EXPECT_FALSE(b->pathForResource(missing, std::string(missing) == "../secret" ? "txt" : "").has_value()) << missing;
    EXPECT_EQ(b->pathsForResourcesOfType("zip"), (std::vector<std::string> { root + "/258.zip" }));
    auto sub = NSBundle::bundleWithPath(root + "/PicaAssetPickerController.bundle");
    ASSERT_TRUE(sub);
    EXPECT_TRUE(sub->pathForResource("check", "png").has_value());
    EXPECT_EQ(NSBundle::bundleWithPath(root + "/nope.bundle"), nullptr);
}

TEST_F(BundleTest, MissingOrCorruptConfigurationGivesEmptyIdentity)
{
    const fs::path res = tempDir / "Broken";
    fs::create_directories(res);
    // The JSON stops after the colon, so the file exists but cannot be parsed.
    ASSERT_TRUE(NSData::writeToFile("{\"CFBundleIdentifier\":", (res / "Info.json").string()));
    NSBundle::setMainBundlePath(res.string());
    EXPECT_EQ(NSBundle::mainBundle()->bundleIdentifier(), "");
    EXPECT_EQ(NSBundle::mainBundle()->objectForInfoDictionaryKey("CFBundleIdentifier"), nullptr);
    // With no folder at all, mainBundle() must still give an object that can be called, only with
    // empty answers.
    NSBundle::setMainBundlePath((tempDir / "Nowhere").string());
    EXPECT_EQ(NSBundle::mainBundle()->shortVersion(), "");
}

using DeviceTest = FolioTest;

TEST_F(DeviceTest, FactsHaveDefaultsAndTestsCanSetThem)
{
    // Held by value, so this copy keeps the defaults while the shared facts are changed below.
    DeviceFacts d = Device::current();
    EXPECT_EQ(d.model, "iPhone7,2");
    EXPECT_EQ(d.systemVersion, "8.4");
    EXPECT_EQ(d.screenWidth, 375);
    EXPECT_EQ(d.screenHeight, 667);
    EXPECT_EQ(d.screenScale, 2);
    EXPECT_EQ(d.networkType, "WIFI");
    EXPECT_DOUBLE_EQ(Device::systemVersionNumber(), 8.4);
    Device::update([](DeviceFacts& f) {
        f.systemVersion = "10.3.1";
        f.networkType = "4G";
    });
    // Only the first two parts of the version count: "10.3.1" reads as 10.3.
    EXPECT_DOUBLE_EQ(Device::systemVersionNumber(), 10.3);
    EXPECT_EQ(Device::current().networkType, "4G");
    EXPECT_TRUE(Device::isKnownNetworkType("notReachable"));
    EXPECT_FALSE(Device::isKnownNetworkType("5G"));
    // Undoes the update for the whole process; networkType goes from 4G back to WIFI.
    Device::reset();
    EXPECT_EQ(Device::current().networkType, "WIFI");
}

TEST_F(DeviceTest, IndexPathsCompareBySectionThenRow)
{
    // The row comes first in the arguments but second in the ordering: row 5 of section 0 sorts
    // before row 0 of section 1.
    EXPECT_LT(NSIndexPath::indexPathForRow(5, 0), NSIndexPath::indexPathForRow(0, 1));
    EXPECT_EQ(NSIndexPath::indexPathForItem(3, 2).item(), 3);
    EXPECT_EQ(NSIndexPath::indexPathForItem(3, 2), NSIndexPath::indexPathForRow(3, 2));
}

using LogTest = FolioTest;

TEST_F(LogTest, SecretsAreMaskedInEveryForm)
{
    std::vector<std::string> lines;
    Log::setSink([&](LogLevel, const std::string& line) { lines.push_back(line); });
    // Secrets are found by key at any depth shown here: at the top, in a nested object under a
    // capitalised key, and in an object inside a list.
    Log::info("request", Json { { "usr_token", "abc123" }, { "name", "x" }, { "nested", { { "Password", "p@ss" }, { "list", Json::array({ Json { { "access_token", "t1" } } }) } } } });
    Log::warning("GET /api/User?token=abc123&page=2 failed");
    // Masking has to cover both the scheme word's token and stop at the comma, since the
    // Content-Type after it is expected to survive.
    Log::error("headers Authorization: _token abc123def, Content-Type: application/json");
    Log::info(R"(body {"usr_token":"abc123","ok":1} cookie=sid=abc123; path=/)");
    // One line for each call; the fixed indexes used below depend on it.
    ASSERT_EQ(lines.size(), 4u);
    // Each message holds at least one secret, so each line must show the mask as well as lack the
    // original values.
    for (const auto& l : lines) {
        EXPECT_EQ(l.find("abc123"), std::string::npos) << l;
        EXPECT_EQ(l.find("p@ss"), std::string::npos) << l;
        EXPECT_EQ(l.find("t1"), std::string::npos) << l;
        EXPECT_NE(l.find("***"), std::string::npos) << l;
    }
    // Masking must leave the rest readable: harmless keys, other query parameters and later
    // headers stay.
    EXPECT_NE(lines[0].find("\"name\":\"x\""), std::string::npos);
    EXPECT_NE(lines[1].find("page=2"), std::string::npos);
    EXPECT_NE(lines[2].find("Content-Type: application/json"), std::string::npos) << lines[2];
    // Here the header name decides. The whole value is replaced, so "_token x" becomes "***" with
    // no scheme left.
    auto headers = Log::redactedHeaders({ { "Authorization", "_token x" }, { "Date", "Wed" }, { "Cookie", "a=b" } });
    EXPECT_EQ(headers["Authorization"], "***");
    EXPECT_EQ(headers["Cookie"], "***");
    EXPECT_EQ(headers["Date"], "Wed");
}

TEST_F(LogTest, LevelsFilterAndFileOutputWorks)
{
    std::vector<std::string> lines;
    Log::setSink([&](LogLevel, const std::string& line) { lines.push_back(line); });
    Log::setLevel(LogLevel::Warning);
    Log::debug("d");
    Log::info("i");
    Log::warning("w");
    Log::error("e");
    // Debug and info fall below the warning level and are dropped; the others arrive with their
    // level in brackets.
    EXPECT_EQ(lines, (std::vector<std::string> { "[warning] w", "[error] e" }));
    Log::setSink(nullptr);
    const std::string path = (tempDir / "folio.log").string();
    ASSERT_TRUE(Log::toFile(path));
    Log::error("password=hunter2");
    // Moves the output away from the file before it is read back.
    Log::toStandardError();
    // Masking applies to file output too, and each entry ends with a newline.
    EXPECT_EQ(NSData::dataWithContentsOfFile(path), "[error] password=***\n");
    EXPECT_FALSE(Log::toFile((tempDir / "no/such/dir/x.log").string()));
}

} // namespace
