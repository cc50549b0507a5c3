/*
 * Checks how cached files are measured and deleted, and how color texts are read. The cache tests
 * work on real files: each one writes some under a sandbox home inside its own temporary folder,
 * calls the cleaner, and looks at what is left on disk. The database is placed under the same
 * home, because clearing consults the saved works to decide which pictures to spare. The color
 * test needs none of this and runs a table of texts against expected components.
 */
#include "support/FolioTest.h"

#include <Foundation/Sandbox.h>
#include <Main/Category/UIColorCategory.h>
#include <Main/Tools/RZCleanCaches.h>
#include <Main/Tools/RZSqliteTool.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

class CleanCachesTest : public FolioTest {
protected:
    void SetUp() override
    {
        // The base goes first, since the paths below are built on its tempDir. The caches path is
        // asked for last, once the home directory it depends on has been moved.
        FolioTest::SetUp();
        Sandbox::setHomeDirectory((tempDir / "home").string());
        RZSqliteTool::setDatabaseDirectory((tempDir / "home/Library/Databases").string());
        RZSqliteTool::setSignedInUserID(42);
        caches = RZCleanCaches::CachesDirectory();
    }
    void TearDown() override
    {
        // Databases are closed before the base tears down, and the user id goes back to 0 so that
        // the next test does not start signed in.
        RZSqliteTool::closeDatabases();
        RZSqliteTool::setSignedInUserID(0);
        FolioTest::TearDown();
    }
    // Creates missing parent folders first. The stream is a temporary, closed at the end of its
    // statement, so the full size is on disk when the path is returned.
    std::string write(const std::string& path, size_t bytes)
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
        return path;
    }
    std::string caches;
};

TEST_F(CleanCachesTest, SizesInMegabytes)
{
    write(caches + "/a/b/one.jpg", 1048576);
    write(caches + "/a/two.jpg", 524288);
    // 1048576 bytes two folders down plus 524288 beside them make 1.5 when divided by 1048576, so
    // the folder's size includes its subfolders. A missing path counts as 0.
    EXPECT_DOUBLE_EQ(RZCleanCaches::sizeWithFilePaht(caches + "/a"), 1.5);
    EXPECT_DOUBLE_EQ(RZCleanCaches::sizeWithFilePaht(caches + "/a/two.jpg"), 0.5);
    EXPECT_EQ(RZCleanCaches::sizeWithFilePaht(caches + "/missing"), 0);
}

TEST_F(CleanCachesTest, ClearCachesKeepsPicturesWaitingForUpload)
{
    const std::string pending = write(caches + "/77/guid.jpg", 10);
    const std::string picked = write(caches + "/photos/p1.jpg", 10);
    const std::string other = write(caches + "/77/old.png", 10);
    const std::string stale = write(caches + "/images/x", 10);
    RZPublishModel work;
    work.ID = 77;
    auto page = std::make_shared<RZPublishPageModel>();
    auto media = std::make_shared<RZPublishMedias>();
    // The two spared pictures are reached differently: one through countImagePath of a media, the
    // other through contount of an item nested in its MediaItems.
    media->countImagePath = pending;
    auto item = std::make_shared<RZPublishMedias>();
    item->contount = picked;
    media->MediaItems.push_back(item);
    page->Medias.push_back(media);
    work.Pages.push_back(page);
    ASSERT_TRUE(RZSqliteTool::savePublish(work));
    // Another account's pending edits on this device count too.
    RZSqliteTool::setSignedInUserID(43);

    RZCleanCaches::clearCaches();
    EXPECT_TRUE(fs::exists(pending));
    EXPECT_TRUE(fs::exists(picked));
    // Shares its folder with a spared picture, so the choice is made file by file. A folder left
    // with nothing in it goes too, while the caches folder itself stays.
    EXPECT_FALSE(fs::exists(other));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(caches + "/images"));
    EXPECT_TRUE(fs::is_directory(caches));
}

TEST_F(CleanCachesTest, DeletionStaysInsideCachesAndTmp)
{
    const std::string inside = write(caches + "/77/a.jpg", 1);
    const std::string tmp = write(Sandbox::temporaryDirectory() + "/t.jpg", 1);
    const std::string documents = write(Sandbox::documentsDirectory() + "/folio_user.data", 1);
    const std::string outside = write((tempDir / "outside.txt").string(), 1);
    EXPECT_FALSE(RZCleanCaches::clearCachesWithFilePath(documents));
    // Begins with the caches path yet leads out of it, so comparing the start of the text would
    // not be enough to refuse it.
    EXPECT_FALSE(RZCleanCaches::clearCachesWithFilePath(caches + "/../Documents/folio_user.data"));
    EXPECT_FALSE(RZCleanCaches::clearCachesWithFilePath(outside));
    EXPECT_FALSE(RZCleanCaches::clearCachesWithFilePath(caches)); // not the folder itself
    EXPECT_FALSE(RZCleanCaches::clearCachesWithFilePath(std::nullopt));
    EXPECT_FALSE(RZCleanCaches::clearCachesWithFilePath(caches + "/missing"));
    // The link lies inside the caches but its target does not; deletion is refused and the target
    // must survive.
    fs::create_symlink(outside, caches + "/link");
    EXPECT_FALSE(RZCleanCaches::clearCachesWithFilePath(caches + "/link"));
    EXPECT_TRUE(fs::exists(documents));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(RZCleanCaches::clearCachesWithFilePath(caches + "/77"));
    EXPECT_FALSE(fs::exists(inside));
    EXPECT_TRUE(RZCleanCaches::clearCachesWithFilePath(tmp));
}

class ColorTest : public FolioTest {};

TEST_F(ColorTest, HexAndRGBATexts)
{
    struct Case {
        std::optional<std::string> text;
        double r, g, b, a;
    };
    // A nil or empty text gives clear black, all four at 0, whereas a text that cannot be read
    // gives opaque white. Hex 80 is 128, hence 128 / 255; in the rgba form 51 / 255 is 0.2, and
    // 300 and -5 are clamped to 1 and 0.
    const Case cases[] = {
        { std::nullopt, 0, 0, 0, 0 },
        { "", 0, 0, 0, 0 },
        { "#FF8000", 1, 128 / 255.0, 0, 1 },
        { " #ff8000\n", 1, 128 / 255.0, 0, 1 },
        { "#FFF", 1, 1, 1, 1 },        // too short
        { "#FF80001", 1, 1, 1, 1 },    // seven digits
        { "##FF8000", 1, 1, 1, 1 },
        { "#GGHHII", 1, 1, 1, 1 },     // not hex: white, not black
        { "FF8000", 1, 1, 1, 1 },      // no "#": not an rgba text either
        { "rgba(255,0,51,0.5)", 1, 0, 0.2, 0.5 },
        { "rgba( 255 , 128 , 0 , 1 )", 1, 128 / 255.0, 0, 1 },
        { "rgba(300,-5,0,2)", 1, 0, 0, 1 }, // clamped
        { "rgba(1,2,3)", 1, 1, 1, 1 },
        { "rgba(a,b,c,d)", 1, 1, 1, 1 },
        { "rgba(", 1, 1, 1, 1 },
    };
    for (const auto& c : cases) {
        auto color = UIColorCategory::colorWithHexString(c.text);
        ASSERT_TRUE(color);
        // Starts below any expected component, so one that getRed leaves unset fails.
        CGFloat r = -1, g = -1, b = -1, a = -1;
        color->getRed(&r, &g, &b, &a);
        const std::string name = c.text.value_or("(nil)");
        EXPECT_NEAR(r, c.r, 1e-6) << name;
        EXPECT_NEAR(g, c.g, 1e-6) << name;
        EXPECT_NEAR(b, c.b, 1e-6) << name;
        EXPECT_NEAR(a, c.a, 1e-6) << name;
    }
}
