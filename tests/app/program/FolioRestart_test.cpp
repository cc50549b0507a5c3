// A person's second launch: folio run with a home signs the demo account in and creates a work (the
// headless play), stops, and is started again with the same home. The second run must find the
// user still signed in (no sign-in screen, the same token, accepted by the stand-in, which keeps its
// state in the home) and the work in both the per-user database and the stand-in's store. The first
// launch fills the empty photo library with the sample photos; the second leaves it alone.
#include "app/program/ProgramRun.h"
#include "support/FolioTest.h"

#include <Foundation/Sandbox.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Main/Tools/RZUserInfoModel.h>

#include <OrchidLocal.h>

#include <gtest/gtest.h>

#include <set>

namespace fs = std::filesystem;

namespace {

class FolioRestartTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        for (auto* d : { &tmp, &cwd, &logs }) {
            *d = tempDir / (d == &tmp ? "tmp" : d == &cwd ? "cwd" : "logs");
            fs::create_directories(*d);
        }
        home = tempDir / "home";
    }
    void TearDown() override
    {
        RZSqliteTool::closeDatabases();
        FolioTest::TearDown();
    }

    ProgramRun::Result play(const std::string& shots)
    {
        return ProgramRun::run(FOLIO_EXECUTABLE, { "--headless", "--home=" + home.string(), "--screenshots=" + (tempDir / shots).string() },
            { cwd, tmp, logs }, 240);
    }

    // What the home holds now, read as the app reads it.
    struct Kept {
        std::shared_ptr<RZUserInfoModel> record;
        Json standIn;
    };
    Kept kept()
    {
        Kept k;
        RZSqliteTool::closeDatabases();
        Sandbox::setHomeDirectory(home.string());
        k.record = RZUserInfoModel::takeUserToken();
        if (k.record)
            RZSqliteTool::setSignedInUserID(k.record->ID);
        orchid::OrchidLocal store((home / "orchid-local").string());
        k.standIn = store.state();
        return k;
    }

    // The newest work of `user` in the stand-in's state (0: none).
    static int64_t newestWork(const Json& state, int64_t user)
    {
        int64_t newest = 0;
        const Json& works = state.at("works");
        for (auto it = works.begin(); it != works.end(); ++it) {
            const Json& w = it.value();
            const int64_t id = w.contains("ID") ? w["ID"].get<int64_t>() : std::stoll(it.key());
            if (w.value("UserId", int64_t(0)) == user && id > newest)
                newest = id;
        }
        return newest;
    }
    // The stand-in's ID of the account named `name` (0: none).
    static int64_t userNamed(const Json& state, const std::string& name)
    {
        const Json& users = state.at("users");
        for (auto it = users.begin(); it != users.end(); ++it)
            if (it.value().value("Username", "") == name)
                return std::stoll(it.key());
        return 0;
    }
    static size_t worksNamed(const Json& state, const std::string& name)
    {
        size_t n = 0;
        for (const auto& w : state.at("works"))
            n += w.value("Name", "") == name;
        return n;
    }

    // The picture files below a folder, by their path inside it.
    static std::set<std::string> photoFiles(const fs::path& folder)
    {
        std::set<std::string> out;
        std::error_code ec;
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file() && it->path().filename().string()[0] != '.')
                out.insert(fs::relative(it->path(), folder).string());
        return out;
    }

    fs::path tmp, cwd, logs, home;
};

TEST_F(FolioRestartTest, SecondLaunchWithTheSameHomeSignsInAgainAndFindsTheWork)
{
    auto first = play("first");
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    ASSERT_NE(first.out.find("signed in as folio: code 200"), std::string::npos) << first.out;

    // The play ends with "退出登录": the sign-in file is gone.
    Kept before = kept();
    EXPECT_FALSE(before.record && before.record->isSignedIn()) << "the first run's sign-out left the user signed in";
    const int64_t user = userNamed(before.standIn, "folio");
    ASSERT_GT(user, 0) << before.standIn.dump();
    const int64_t work = newestWork(before.standIn, user);
    ASSERT_GT(work, 0) << before.standIn.dump();
    RZSqliteTool::setSignedInUserID(user);
    EXPECT_TRUE(RZSqliteTool::searchPublishWithID(work)) << "work " << work << " is not in the per-user database";
    EXPECT_EQ(worksNamed(before.standIn, "春天的西湖"), 1u);
    RZSqliteTool::closeDatabases();
    // The fresh library got the build's sample photos; the second launch keeps the library as the
    // user left it (one photo deleted stays deleted).
    const fs::path library = home / "Media" / "DCIM";
    const auto photos = photoFiles(library);
    EXPECT_EQ(photos, photoFiles(FOLIO_SAMPLE_PHOTOS_DIR)) << "the sample photos, albums included";
    ASSERT_FALSE(photos.empty());
    fs::remove(library / *photos.begin());

    // Signed out: the second play meets the sign-in screen again and signs in through it.
    auto second = play("second");
    ASSERT_EQ(second.status, 0) << second.out << second.err;
    EXPECT_NE(second.out.find("signed in as folio: code 200"), std::string::npos) << second.out;
    EXPECT_EQ(second.out.find("登录过期"), std::string::npos) << second.out;

    Kept after = kept();
    EXPECT_FALSE(after.record && after.record->isSignedIn()) << "the second run's sign-out left the user signed in";
    RZSqliteTool::setSignedInUserID(user);
    EXPECT_TRUE(RZSqliteTool::searchPublishWithID(work)) << "work " << work << " left the per-user database";
    ASSERT_TRUE(after.standIn.at("works").contains(std::to_string(work))) << "work " << work << " left the stand-in";
    EXPECT_EQ(after.standIn["works"][std::to_string(work)].value("UserId", int64_t(0)), user);
    // Demo data goes into an empty store only, and the sample photos into an empty library.
    EXPECT_EQ(worksNamed(after.standIn, "春天的西湖"), 1u);
    EXPECT_EQ(photoFiles(library).size(), photos.size() - 1);
    EXPECT_GT(newestWork(after.standIn, user), work) << "the second run's own work";
}

} // namespace
