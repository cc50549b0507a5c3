// The folio executable as a person starts it: its command line, its exit statuses and messages, and
// what a run leaves behind. Each run gets a temporary folder of its own as TMPDIR (where the fresh
// sandbox goes) and a working folder of its own (where the default ./screenshots would go); both
// are checked afterwards.
#include "support/FolioTest.h"
#include "app/program/ProgramRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Runs the folio executable as a separate process and judges it from outside: exit status, the
// text on its two output streams, and the files left in its folders. Each test gets empty folders
// from the fixture and passes its arguments through folio(), which waits for the end; the stop
// test starts the process itself because it has to act while it runs. Cases in a loop share the
// same folders, so each round's check for emptiness also vouches for the start of the next one.
class FolioProgramTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        tmp = tempDir / "tmp";
        cwd = tempDir / "cwd";
        logs = tempDir / "logs";
        for (auto& d : { tmp, cwd, logs })
            fs::create_directories(d);
    }

    // The logs go to a third folder, so they cannot upset the checks that tmp and cwd are empty.
    ProgramRun::Result folio(const std::vector<std::string>& args, double timeout = 120)
    {
        return ProgramRun::run(FOLIO_EXECUTABLE, args, { cwd, tmp, logs }, timeout);
    }

    std::string writeFile(const std::string& name, const std::string& text)
    {
        // Placed beside tmp and cwd, not in them, for the same checks.
        const fs::path path = tempDir / name;
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the program is started.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    fs::path tmp, cwd, logs;
};

// A closing newline adds no empty line: "a\nb\n" gives a and b, and empty text gives nothing. A
// blank line inside does count, so "a\n\n" gives two, which the tests for a single message rely
// on.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

TEST_F(FolioProgramTest, HelpListsEveryOptionWithItsDefaultAndStartsNothing)
{
    for (const char* flag : { "--help", "-h" }) {
        SCOPED_TRACE(flag);
        auto r = folio({ flag });
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        for (const char* option : { "--desktop", "--headless", "--first-frame" })
            EXPECT_NE(r.out.find(option), std::string::npos) << option;
        // Options with a value show it and their default on their line.
        for (const char* option : { "--screenshots=DIR", "--home=DIR", "--service-config=FILE", "--screen=WxH", "--scale=NUMBER",
                 "--window-scale=NUMBER", "--photos=DIR", "--camera=FILE" }) {
            const size_t at = r.out.find(option);
            // Has to stop the test here, because substr() throws when given npos as its start.
            ASSERT_NE(at, std::string::npos) << option;
            // On a last line without a newline, find() gives npos and the count stays large enough
            // to take the rest.
            const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
            EXPECT_NE(line.find("(default: "), std::string::npos) << line;
        }
        EXPECT_NE(r.out.find("--screen=WxH"), std::string::npos);
        EXPECT_NE(r.out.find("(default: 375x667)"), std::string::npos);
        EXPECT_NE(r.out.find("(default: screenshots)"), std::string::npos);
        EXPECT_TRUE(fs::is_empty(tmp));
        EXPECT_TRUE(fs::is_empty(cwd));
    }
}

TEST_F(FolioProgramTest, BadOptionPrintsOneLineAndExitsTwoBeforeAnythingIsMade)
{
    // The number cases cover text after a number (2x), a value that parses but is unusable (nan),
    // and zero or negative sizes. Where two modes exclude each other, the message is to name the
    // one given second, tried with --desktop in either place.
    struct Case {
        std::vector<std::string> args;
        std::string named; // what the message must name
    } cases[] = {
        { { "--bogus" }, "--bogus" },
        { { "--scale=abc" }, "--scale" },
        { { "--scale=0" }, "--scale" },
        { { "--scale=2x" }, "--scale" },
        { { "--scale=nan" }, "--scale" },
        { { "--window-scale=-1" }, "--window-scale" },
        { { "--screen=foo" }, "--screen" },
        { { "--screen=375x" }, "--screen" },
        { { "--screen=0x667" }, "--screen" },
        { { "--desktop", "--headless" }, "--headless" },
        { { "--first-frame", "--desktop" }, "--desktop" },
        { { "--home" }, "--home" },
        { { "--screenshots=" }, "--screenshots" },
        { { "--headless", "stray" }, "stray" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        auto r = folio(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        auto said = lines(r.err);
        ASSERT_EQ(said.size(), 1u) << r.err;
        // rfind() from position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(said[0].rfind("folio: ", 0), 0u) << said[0];
        EXPECT_NE(said[0].find(c.named), std::string::npos) << said[0];
        EXPECT_TRUE(fs::is_empty(tmp));
        EXPECT_TRUE(fs::is_empty(cwd));
    }
}

TEST_F(FolioProgramTest, UnusableFolderOrServiceConfigurationExitsOneAndLeavesNothing)
{
    const std::string aFile = writeFile("a-file", "not a folder");
    // Never written, unlike the files around it: the case needs a path that does not exist.
    const std::string missing = (tempDir / "no-such.json").string();
    const std::string notJson = writeFile("broken.json", "{\"main\": ");
    const std::string notObject = writeFile("list.json", "[1, 2]");
    const std::string badAddress = writeFile("address.json", R"({"main": "ftp://127.0.0.1/main"})");
    // The address is well formed, so the timeout is the only thing to object to.
    const std::string badTimeout = writeFile("timeout.json", R"({"main": "http://127.0.0.1:9/main", "timeout": -1})");
    // A home this run has to make, refused later for its screenshot folder: it goes again.
    const fs::path newHome = tempDir / "new" / "home";
    // The messages are searched for as parts of the line, so a case may give just the portion it
    // cares about.
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        { { "--home=/proc/nope" }, "cannot use the home folder /proc/nope" },
        { { "--home=" + aFile }, "cannot use the home folder " + aFile + ": it is not a folder" },
        { { "--headless", "--screenshots=/proc/nope" }, "cannot use the screenshot folder /proc/nope" },
        { { "--headless", "--home=" + newHome.string(), "--screenshots=" + aFile }, "cannot use the screenshot folder" },
        { { "--service-config=" + missing }, "cannot use the service configuration " + missing + ": No such file" },
        { { "--service-config=" + notJson }, "it is not a JSON object" },
        { { "--service-config=" + notObject }, "it is not a JSON object" },
        { { "--service-config=" + badAddress }, "\"main\" is not an http or https address" },
        { { "--service-config=" + badTimeout }, "\"timeout\" is not a positive number of seconds" },
        { { "--photos=" + aFile }, "cannot use the photo folder " + aFile },
        { { "--camera=" + aFile }, "cannot use the camera picture " + aFile + ": it is no picture" },
    };
    for (const auto& c : cases) {
        // The last argument, since in the cases with several it is the one that is refused.
        SCOPED_TRACE(c.args.back());
        auto r = folio(c.args);
        EXPECT_EQ(r.status, 1);
        auto said = lines(r.err);
        ASSERT_EQ(said.size(), 1u) << r.err;
        EXPECT_EQ(said[0].rfind("folio: ", 0), 0u) << said[0];
        EXPECT_NE(said[0].find(c.message), std::string::npos) << said[0];
        EXPECT_EQ(r.out, "");
        // A fresh sandbox made before the refusal has to be gone again too.
        EXPECT_TRUE(fs::is_empty(tmp));
        EXPECT_TRUE(fs::is_empty(cwd));
    }
    // Checks the parent "new", not just "home" inside it: the folders made on the way to the home
    // must be removed as well.
    EXPECT_FALSE(fs::exists(tempDir / "new"));
}

TEST_F(FolioProgramTest, FirstFrameRunRemovesItsFreshSandbox)
{
    // No --home is given, so the sandbox goes to tmp, where a leftover would be seen.
    auto r = folio({ "--first-frame" });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("folio: first frame "), std::string::npos) << r.out;
    EXPECT_TRUE(fs::is_empty(tmp));
    EXPECT_TRUE(fs::is_empty(cwd));
}

TEST_F(FolioProgramTest, StopSignalRemovesTheFreshSandbox)
{
    // A headless play takes seconds; it is stopped once its sandbox is there.
    const fs::path shots = tempDir / "shots";
    // Returns while the program is still running, unlike folio().
    ProgramRun::Running running(FOLIO_EXECUTABLE, { "--headless", "--screenshots=" + shots.string() }, { cwd, tmp, logs });
    ASSERT_TRUE(running.started());
    bool made = false;
    // Looks up to 600 times with 50 ms between, about 30 seconds at most. It waits for Library
    // inside the sandbox, so the signal comes when there is content to remove. The emptiness test
    // must stay first, because the iterator of an empty folder must not be dereferenced.
    for (int i = 0; i < 600 && !made; ++i) {
        made = !fs::is_empty(tmp) && fs::exists(fs::directory_iterator(tmp)->path() / "Library");
        if (!made)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(made);
    EXPECT_EQ(fs::directory_iterator(tmp)->path().filename().string().rfind("folio-run-", 0), 0u);
    running.signal(SIGTERM);
    auto r = running.wait(60);
    // 128 plus the signal number is the shell's way of reporting a stop by signal; for SIGTERM,
    // 15, that is 143.
    EXPECT_EQ(r.status, 128 + SIGTERM) << r.err;
    EXPECT_TRUE(fs::is_empty(tmp));
}

} // namespace
