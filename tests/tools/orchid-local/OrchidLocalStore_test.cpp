// The stand-in keeps its state: a restart on the same data folder finds every user, token, work,
// follow, comment, message, log and uploaded picture; a stand-in killed while it writes starts
// again from its last committed state; a write the database refuses leaves nothing behind.
#include "StandInCall.h"
#include "support/FolioTest.h"

#include <Database/SQLiteDatabase.h>
#include <Foundation/Gzip.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using standin::call;
using standin::code;

class OrchidLocalStoreTest : public FolioTest {
protected:
    std::string dataDir() const { return (tempDir / "orchid-local").string(); }
};

// Everything a user does, through the service as the app does it.
struct Session {
    int64_t workId = 0, otherId = 0;
    std::string token, blobURL;
    // The explicit length is needed because the text holds a NUL, where a plain C string would
    // end. The upload round trip thus covers bytes that are not text.
    std::string picture = std::string("\xff\xd8\xff\xe0picture bytes\0\x01", 18);
};

// Makes at least one entry of each kind that the restart test compares, and returns the IDs, token
// and address needed to find them again. The checks are EXPECT and not ASSERT because a fatal
// check can only stand in a function that returns void.
Session useTheService(orchid::OrchidLocal& server)
{
    Session s;
    int port = server.port();
    s.otherId = server.addUser("other", "other123", "别人");
    int64_t me = server.addUser("me", "me123456", "我");
    EXPECT_GT(me, 0);
    auto login = call(port, "POST", "/signin/api/User/Login?v=2", "", { { "Folio", { { "Username", "me" }, { "Password", "me123456" } } } });
    s.token = login.json["data"].value("Token", "");
    EXPECT_FALSE(s.token.empty()) << login.body;
    auto made = call(port, "POST", "/main/WorkV2/Create", s.token, { { "files", { "a.jpg", "b.jpg" } }, { "Title", "春天" }, { "themeId", 2 } });
    s.workId = made.json["data"].value("ID", int64_t(0));
    EXPECT_GT(s.workId, 0) << made.body;
    // The two files above already gave the work two pages; this call adds a third, and the restart
    // test counts all three.
    EXPECT_EQ(code(call(port, "POST", "/main/WorkV2/UptPage", s.token, { { "workId", s.workId }, { "viewModel", { { "LayoutID", 2 }, { "Medias", Json::array() } } } })), 200);
    EXPECT_EQ(code(call(port, "POST", "/main/WorkV2/Publish", s.token, { { "workId", s.workId } })), 200);
    EXPECT_EQ(code(call(port, "POST", "/main/Media/Media", s.token, { { "Guid", "g-1" }, { "Text", "正文" } })), 200);
    EXPECT_EQ(code(call(port, "POST", "/social/API/follow/add", s.token, { { "userid", s.otherId } })), 200);
    EXPECT_EQ(code(call(port, "POST", "/social/API/Comment/Add", s.token, { { "relateId", s.workId }, { "type", 1 } })), 200);
    std::string otherToken = server.issueToken(s.otherId);
    // After the restart the author has one message waiting, though two entries were added: the
    // author's own like and this comment from someone else.
    EXPECT_EQ(code(call(port, "POST", "/social/API/Comment/Add", otherToken, { { "relateId", s.workId }, { "type", 2 }, { "content", "好看" } })), 200);
    EXPECT_EQ(code(call(port, "POST", "/main/Feedback/Feedback", s.token, { { "Content", "意见" } })), 200);
    // A picture through the blob provider, with the grant the service hands out.
    auto grant = call(port, "GET", "/main/Upload/Provider", s.token);
    std::string sas = grant.json["data"]["Blob"].value("Sas", "");
    httplib::Client client("127.0.0.1", port);
    // The grant travels in the query string, and the upload carries no token header.
    auto put = client.Put(("/blob/folio/p1.jpg?" + sas).c_str(), httplib::Headers { { "x-ms-blob-type", "BlockBlob" } }, s.picture, "image/jpeg");
    EXPECT_TRUE(put && put->status == 201);
    s.blobURL = server.baseURL() + "/blob/folio/p1.jpg";
    // The client's log, gzip of a JSON list.
    httplib::Headers headers;
    std::string logBody = *Gzip::compress(R"([{"level":"info","text":"hello"}])");
    const std::string date = standin::httpDate(), url = server.baseURL() + "/log/api/Log/Upload";
    headers.emplace("Date", date);
    // The signature covers the compressed bytes, the full address and the same date as the header,
    // so the log text has to be compressed before this line.
    headers.emplace("Authorization", "_token " + s.token + Digest::md5Hex(orchid::signatureText("POST", url, date, s.token, logBody)));
    auto log = client.Post("/log/api/Log/Upload", headers, logBody, "application/octet-stream");
    EXPECT_TRUE(log && log->status == 200);
    return s;
}

TEST_F(OrchidLocalStoreTest, ARestartOnTheSameFolderFindsEverythingKept)
{
    // Declared outside the block because they have to outlive the first server, whose destruction
    // closes the store.
    Json before;
    Session s;
    int firstPort = 0;
    {
        orchid::OrchidLocal server(dataDir());
        EXPECT_TRUE(server.storeWasEmpty());
        firstPort = server.start();
        ASSERT_GT(firstPort, 0);
        s = useTheService(server);
        before = server.state();
    }
    ASSERT_TRUE(fs::exists(fs::path(dataDir()) / "orchid.db")) << "a named data folder stays";
    orchid::OrchidLocal server(dataDir());
    EXPECT_FALSE(server.storeWasEmpty());
    // The port is part of the picture address saved in the session, so a new port would leave that
    // address pointing nowhere.
    ASSERT_EQ(server.start(), firstPort) << "the addresses handed out before still reach it";
    Json after = server.state();
    // Comparing one kind at a time lets a failure name the part of the state that was lost.
    for (const char* kind : { "users", "tokens", "works", "medias", "follows", "comments", "likes", "messages", "logs", "feedback", "uploads" })
        EXPECT_EQ(after[kind], before[kind]) << kind;
    ASSERT_EQ(after["works"].size(), 1u);
    EXPECT_EQ(after["works"][std::to_string(s.workId)]["Pages"].size(), 3u);

    // The token issued before the restart still signs the user in; the picture is served again.
    auto totals = call(server.port(), "GET", "/social/API/Follow/Total", s.token);
    EXPECT_EQ(code(totals), 200) << totals.body;
    EXPECT_EQ(totals.json["data"].value("Following", 0), 1);
    EXPECT_EQ(server.uploadedObject(s.blobURL), s.picture);
    httplib::Client client("127.0.0.1", server.port());
    auto got = client.Get("/blob/folio/p1.jpg");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->body, s.picture);
    // The message waiting for the author is answered once, and that too is kept.
    auto messages = call(server.port(), "GET", "/message/api/Comment", s.token);
    EXPECT_EQ(messages.json["data"]["msgBody"].size(), 1u) << messages.body;
    // New things get new numbers, never one already handed out.
    auto made = call(server.port(), "POST", "/main/WorkV2/Create", s.token, { { "files", { "c.jpg" } } });
    // The create call runs on the reopened store, so a larger ID shows that numbering carried on
    // and did not start over.
    EXPECT_GT(made.json["data"].value("ID", int64_t(0)), s.workId);
    // The server object lives until the end of the test, so it is stopped by hand before a third
    // one opens the folder.
    server.stop();
    orchid::OrchidLocal third(dataDir());
    // Reading the messages above removed them, and the removal itself has reached the store.
    EXPECT_TRUE(third.state()["messages"].empty());
    EXPECT_EQ(third.state()["works"].size(), 2u);
}

TEST_F(OrchidLocalStoreTest, WithoutAFolderTheStoreIsTemporaryAndGoesWithTheObject)
{
    std::string folder;
    {
        // Both are alive at once, so a shared default folder would show up as equal paths.
        orchid::OrchidLocal a, b;
        // The path is copied out because the folder is looked for after its server has gone.
        folder = a.dataDirectory();
        EXPECT_TRUE(a.storeWasEmpty());
        EXPECT_NE(a.dataDirectory(), b.dataDirectory());
        EXPECT_TRUE(fs::exists(fs::path(folder) / "orchid.db"));
        EXPECT_GT(a.addUser("x", "xxxxxx"), 0);
    }
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(OrchidLocalStoreTest, AFolderThatCannotBeUsedIsAnErrorNotAnEmptyService)
{
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // server looks at it. A directory cannot be made beneath a regular file, which makes the path
    // unusable.
    std::ofstream(tempDir / "file") << "x";
    orchid::OrchidLocal server((tempDir / "file" / "data").string());
    EXPECT_FALSE(server.storeError().empty());
    // The constructor does not throw: it keeps the reason in storeError(), and start() then
    // answers -1 in place of a port.
    EXPECT_EQ(server.start(), -1);

    // A file that is not a store is refused and left as it was.
    fs::create_directories(tempDir / "foreign");
    // These 4096 bytes lack the SQLite header, so the file cannot be opened as a database. The
    // size check below would notice if it were replaced or cut short.
    std::ofstream(tempDir / "foreign" / "orchid.db") << std::string(4096, 'z');
    orchid::OrchidLocal foreign((tempDir / "foreign").string());
    EXPECT_FALSE(foreign.storeError().empty());
    EXPECT_EQ(fs::file_size(tempDir / "foreign" / "orchid.db"), 4096u);
}

TEST_F(OrchidLocalStoreTest, AWriteTheDatabaseRefusesLeavesNothingBehind)
{
    orchid::OrchidLocal server(dataDir());
    ASSERT_GT(server.start(), 0);
    int64_t me = server.addUser("me", "me123456");
    std::string token = server.issueToken(me);
    auto first = call(server.port(), "POST", "/main/WorkV2/Create", token, { { "Title", "kept" } });
    ASSERT_EQ(code(first), 200);
    // Taken after the first work is committed, so it is the state that memory has to return to
    // once the next write fails.
    Json before = server.state();

    // Another connection holds the database's write lock past the stand-in's busy wait.
    auto other = SQLiteDatabase::open((fs::path(dataDir()) / "orchid.db").string());
    ASSERT_TRUE(other);
    // BEGIN IMMEDIATE takes the write lock at once, and the open transaction holds it until the
    // ROLLBACK below, which also drops the probe row.
    ASSERT_TRUE(other->executeStatements("BEGIN IMMEDIATE; INSERT INTO settings (key, value) VALUES ('probe', '1');"));
    auto refused = call(server.port(), "POST", "/main/WorkV2/Create", token, { { "Title", "lost" }, { "files", { "x.jpg" } } });
    EXPECT_EQ(code(refused), 500) << "the failure is told, not reported as success: " << refused.body;
    EXPECT_EQ(server.state()["works"], before["works"]) << "memory went back to the last commit";
    ASSERT_TRUE(other->executeStatements("ROLLBACK;"));
    other->close();

    // With the lock gone the same server must write again, so the refused write may not leave a
    // transaction open or memory out of step.
    auto again = call(server.port(), "POST", "/main/WorkV2/Create", token, { { "Title", "next" } });
    ASSERT_EQ(code(again), 200);
    server.stop();
    orchid::OrchidLocal reopened(dataDir());
    Json works = reopened.state()["works"];
    // "kept" and "next" make two; a third work would be the refused one turning up on disk.
    ASSERT_EQ(works.size(), 2u);
    for (const auto& w : works)
        EXPECT_NE(w.value("Name", ""), "lost");
}

// The stand-in program, killed (SIGKILL) while it writes big works, again and again on one folder.
TEST_F(OrchidLocalStoreTest, AProgramKilledMidWriteStartsFromItsLastCommit)
{
    // Many pages make each write long, so a kill is more likely to land inside one.
    constexpr int kPages = 400;
    // Only the writer thread adds to this set while it runs, and the test reads it after joining,
    // so it needs no lock.
    std::set<int64_t> acknowledged;
    std::atomic<int> interrupted { 0 };
    std::string token;
    for (int round = 0; round < 4; ++round) {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child sends its standard output into the pipe and becomes the program. If exec
        // fails, _exit leaves at once without running the test process's exit handlers.
        if (child == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            std::string data = "--data=" + dataDir();
            execl(ORCHID_LOCAL_PROGRAM, ORCHID_LOCAL_PROGRAM, "--port=0", data.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // The parent has to drop its copy of the write end, or the read loop would never see end
        // of file if the child died before printing a line.
        close(out[1]);
        std::string line;
        char ch;
        // Blocks until the program has printed its configuration line, so no call is made before
        // the address is known.
        while (read(out[0], &ch, 1) == 1 && ch != '\n')
            line += ch;
        close(out[0]);
        auto config = JSON::parse(line);
        ASSERT_TRUE(config && config->is_object()) << line;
        std::string main = config->value("main", "");
        int port = std::stoi(main.substr(main.rfind(':') + 1));
        // Only the first round signs in. Later rounds reuse that token, so a token lost in a kill
        // would make their writes fail.
        if (token.empty()) {
            auto login = call(port, "POST", "/signin/api/User/Login?v=2", "", { { "Folio", { { "Username", "folio" }, { "Password", "folio123" } } } });
            token = login.json["data"].value("Token", "");
            ASSERT_FALSE(token.empty()) << "an empty store gets the demo account: " << login.body;
        }
        Json files = Json::array();
        for (int i = 0; i < kPages; ++i)
            files.push_back("http://127.0.0.1/img/page-" + std::to_string(i) + ".jpg");
        std::atomic<bool> stop { false };
        std::thread writer([&] {
            while (!stop) {
                auto made = call(port, "POST", "/main/WorkV2/Create", token, { { "files", files }, { "Title", "big" } }, 5);
                if (code(made) != 200) {
                    ++interrupted; // the kill came while this write was under way
                    break;
                }
                // An ID is added only after its 200 has arrived, so the set holds exactly the
                // writes the program has promised to keep.
                acknowledged.insert(made.json["data"].value("ID", int64_t(0)));
            }
        });
        // The waits are 300, 410, 520 and 630 ms, which moves the kill to a different point of the
        // writing in each round.
        std::this_thread::sleep_for(std::chrono::milliseconds(300 + 110 * round));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // The writer normally leaves on its failed call, and the flag covers a kill that fell
        // between calls. Joining inside the round matters because the thread uses this round's
        // local variables by reference.
        stop = true;
        writer.join();
        // Shows that the signal ended the program, and that it had not already exited by itself.
        EXPECT_TRUE(WIFSIGNALED(status));
    }
    ASSERT_FALSE(acknowledged.empty());
    EXPECT_GT(interrupted.load(), 0);

    // The store is now opened inside the test process, which has to recover whatever the last kill
    // left in the folder.
    orchid::OrchidLocal reopened(dataDir());
    ASSERT_TRUE(reopened.storeError().empty()) << reopened.storeError();
    Json works = reopened.state()["works"];
    for (int64_t id : acknowledged)
        EXPECT_TRUE(works.contains(std::to_string(id))) << "an answered write is never lost: " << id;
    // At most the write under way at each kill may be there without its answer; none is half there.
    EXPECT_LE(works.size(), acknowledged.size() + 4);
    for (const auto& w : works) {
        ASSERT_EQ(w["Pages"].size(), static_cast<size_t>(kPages)) << w.value("ID", 0);
        // Page 399, the last one written for each work, is checked as well as the count, so a work
        // with the right number of pages but missing content fails too.
        EXPECT_EQ(w["Pages"][kPages - 1]["Medias"][0]["Uri"], "http://127.0.0.1/img/page-" + std::to_string(kPages - 1) + ".jpg");
    }
    // Its token survived every kill, and the numbers go on past every work kept.
    ASSERT_GT(reopened.start(), 0);
    auto made = call(reopened.port(), "POST", "/main/WorkV2/Create", token, { { "Title", "after" } });
    ASSERT_EQ(code(made), 200) << made.body;
    int64_t newest = made.json["data"].value("ID", int64_t(0));
    for (const auto& w : works)
        EXPECT_GT(newest, w.value("ID", int64_t(0)));
}

// The program's command line.
struct Run {
    // Stays at -1 unless the program exits by itself, so death by a signal can be told from any
    // exit code.
    int status = -1;
    std::string out, err;
};

// Runs the program to its end and collects its exit code and both outputs. With stopAfterMs at 0
// it simply waits; a positive value sends SIGTERM after that time, which a run that serves needs
// in order to end. Output goes to files, so the child cannot block on a full pipe while the parent
// waits.
Run runProgram(const fs::path& dir, const std::vector<std::string>& args, int stopAfterMs = 0)
{
    Run r;
    fs::path outFile = dir / "out.txt", errFile = dir / "err.txt";
    pid_t child = fork();
    if (child == 0) {
        // The same two files serve every run in a folder, so they are emptied on opening;
        // otherwise text from an earlier run could remain.
        int o = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), e = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(o, STDOUT_FILENO);
        dup2(e, STDERR_FILENO);
        // execv wants a null-terminated array of non-const pointers. They point into the caller's
        // strings, which stay alive until the program image is replaced.
        std::vector<char*> argv { const_cast<char*>(ORCHID_LOCAL_PROGRAM) };
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(ORCHID_LOCAL_PROGRAM, argv.data());
        _exit(127);
    }
    if (stopAfterMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(stopAfterMs));
        kill(child, SIGTERM);
    }
    int status = 0;
    waitpid(child, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream o(outFile), e(errFile);
    r.out.assign(std::istreambuf_iterator<char>(o), {});
    r.err.assign(std::istreambuf_iterator<char>(e), {});
    return r;
}

TEST_F(OrchidLocalStoreTest, TheProgramsCommandLine)
{
    auto help = runProgram(tempDir, { "--help" });
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--port"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("47800"), std::string::npos) << "the default is shown";
    EXPECT_NE(help.out.find("--data"), std::string::npos);

    // Covers an unknown option, a port that is no number, one above the limit of 65535, an option
    // without its value and a stray word. All have to give exit code 2, which sets them apart from
    // the 1 for an unusable folder.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>> { { "--bogus" }, { "--port=abc" }, { "--port=70000" }, { "--port" }, { "extra" } }) {
        auto r = runProgram(tempDir, bad);
        EXPECT_EQ(r.status, 2) << bad[0];
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
        EXPECT_TRUE(r.out.empty());
    }
    // The child shares the test's working directory, so a store made by a refused run would appear
    // here.
    EXPECT_FALSE(fs::exists(fs::current_path() / "orchid.db"));

    std::ofstream(tempDir / "plain-file") << "x";
    auto unusable = runProgram(tempDir, { "--port=0", "--data=" + (tempDir / "plain-file" / "d").string() });
    EXPECT_EQ(unusable.status, 1);
    EXPECT_NE(unusable.err.find("plain-file"), std::string::npos) << unusable.err;

    // A run with a folder keeps its store there and stops cleanly on SIGTERM.
    auto kept = runProgram(tempDir, { "--port=0", "--data=" + dataDir() }, 700);
    EXPECT_EQ(kept.status, 0) << kept.err;
    EXPECT_NE(kept.out.find("\"main\""), std::string::npos);
    orchid::OrchidLocal reopened(dataDir());
    EXPECT_FALSE(reopened.storeWasEmpty());
    // Reopening through the class adds no demo data, so the one user comes from the program's own
    // first start.
    EXPECT_EQ(reopened.state()["users"].size(), 1u) << "the demo account, once";
}

} // namespace
