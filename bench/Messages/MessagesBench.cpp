// The messages screen's costs against named references, each from alternating rounds of the two
// sides in the same run, on a 375 x 667 screen at scale 2 with 2,000 messages stored:
// - BM_OpenMessages_vs_cacheMessage: the screen's pages made, the stored list read and the
//   messages table laid out with its visible rows filled (every row's height asked), against
//   RZSqliteTool::cacheMessage alone. Counter "x_cacheMessage". The messages were shown before, so
//   their heights are stored; "fresh" is the same with heights never measured (a first showing).
// - BM_LeaveMessages_vs_rawUpsert: the back button's read marks (every listed message unread, its
//   height measured as the opening's table asked for it, turned into its stored form and written in
//   one transaction) against a raw SQLite upsert of the same
//   2,000 texts in one transaction on a connection with the store's settings. Counter "x_raw".
#include <Host/HeadlessHost.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Message/Model/RZNewMessage.h>
#include <Message/View/RZMessageContentView.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITableView.h>
#include <UIKit/UIWindow.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int64_t kUser = 42;
constexpr int kMessages = 2000;

const char* const kTexts[] = { "", "拍得真好!", "湖边的柳树真好看，下次也想去。", "三月底去最好，人也不多。早上七点前到，湖面上还有雾，拍出来像画一样。", "胖橘!" };

class BenchDirectory {
public:
    BenchDirectory()
        : m_path(std::filesystem::temp_directory_path() / ("folio-bench-" + std::to_string(std::random_device {}())))
    {
        std::filesystem::create_directories(m_path);
    }
    ~BenchDirectory()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

Json item(int i)
{
    const int type = i % 3 + 1;
    char at[32];
    std::snprintf(at, sizeof at, "2015-%02d-%02dT%02d:%02d:00.5", 1 + i % 6, 1 + i % 28, i % 24, i % 60);
    return { { "Commenter", { { "Id", 100 + i % 50 }, { "Nickname", "用户" + std::to_string(i % 50) }, { "HeadPhoto", "http://127.0.0.1:1/img/a" + std::to_string(i % 50) + ".png" } } },
        { "Comment", { { "Content", type == 1 ? "" : kTexts[i % 5] }, { "Type", type }, { "CreateAt", at } } },
        { "Work", { { "Id", 1000 + i % 40 }, { "Title", "作品" + std::to_string(i % 40) }, { "Thumbnail", "http://127.0.0.1:1/img/w" + std::to_string(i % 40) + ".jpg" } } } };
}

// 2,000 stored messages; with `measured`, read once and stored back read, so their heights are kept.
struct Store {
    explicit Store(bool measured)
    {
        RZSqliteTool::setDatabaseDirectory(dir.path().string());
        RZSqliteTool::setSignedInUserID(kUser);
        Json items = Json::array();
        for (int i = 0; i < kMessages; ++i)
            items.push_back(item(i));
        (void)RZSqliteTool::saveReceivedMessages(items);
        if (measured) {
            Json read = Json::array();
            for (const auto& m : RZSqliteTool::cacheMessage()) {
                m->readed = true;
                read.push_back(m->storedDictionary());
            }
            (void)RZSqliteTool::saveMessages(read);
        }
    }
    ~Store()
    {
        RZSqliteTool::setSignedInUserID(0);
        RZSqliteTool::closeDatabases();
    }
    std::filesystem::path file() const { return dir.path() / ("user_" + std::to_string(kUser) + ".sqlite"); }
    BenchDirectory dir;
};

struct Screen {
    Screen()
        : host(HostOptions { { 375, 667 }, 2, false })
    {
        window = UIWindow::create(UIScreen::mainScreen()->bounds());
        window->makeKeyAndVisible();
    }
    ~Screen() { window->setHidden(true); }
    HeadlessHost host;
    std::shared_ptr<UIWindow> window;
};

void openMessages(benchmark::State& state, bool measured)
{
    Screen screen;
    Store store(measured);
    Clock::duration openTime {}, readTime {};
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto pages = RZMessageContentView::initWithFrame(screen.window->bounds());
        screen.window->addSubview(pages);
        benchmark::DoNotOptimize(pages->messages().size());
        pages->itemViews[0]->layoutIfNeeded();
        auto t1 = Clock::now();
        pages->removeFromSuperview();
        auto t2 = Clock::now();
        auto list = RZSqliteTool::cacheMessage();
        benchmark::DoNotOptimize(list.size());
        auto t3 = Clock::now();
        openTime += t1 - t0;
        readTime += t3 - t2;
    }
    state.counters["x_cacheMessage"] = std::chrono::duration<double>(openTime).count() / std::chrono::duration<double>(readTime).count();
    state.counters["open_ms"] = std::chrono::duration<double, std::milli>(openTime).count() / double(state.iterations());
}

void BM_OpenMessages_vs_cacheMessage(benchmark::State& state) { openMessages(state, true); }
void BM_OpenMessages_vs_cacheMessage_fresh(benchmark::State& state) { openMessages(state, false); }

// The reference: the same upsert of the same texts with raw SQLite.
class RawStore {
public:
    explicit RawStore(const std::filesystem::path& file)
    {
        sqlite3_open(file.c_str(), &m_db);
        sqlite3_busy_timeout(m_db, 2000);
        sqlite3_exec(m_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(m_db,
            "INSERT INTO t_message (userId, selfId, createat, message, haveread) VALUES (?, ?, ?, ?, ?) "
            "ON CONFLICT(userId, selfId) DO UPDATE SET message = excluded.message, haveread = excluded.haveread;",
            -1, &m_stmt, nullptr);
    }
    ~RawStore()
    {
        sqlite3_finalize(m_stmt);
        sqlite3_close(m_db);
    }
    struct Row {
        std::string selfId, createat, text;
    };
    void upsert(const std::vector<Row>& rows)
    {
        sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
        for (const auto& r : rows) {
            sqlite3_bind_int64(m_stmt, 1, kUser);
            sqlite3_bind_text(m_stmt, 2, r.selfId.data(), int(r.selfId.size()), SQLITE_STATIC);
            sqlite3_bind_text(m_stmt, 3, r.createat.data(), int(r.createat.size()), SQLITE_STATIC);
            sqlite3_bind_text(m_stmt, 4, r.text.data(), int(r.text.size()), SQLITE_STATIC);
            sqlite3_bind_int64(m_stmt, 5, 1);
            sqlite3_step(m_stmt);
            sqlite3_reset(m_stmt);
        }
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    }
    void markUnread() { sqlite3_exec(m_db, "UPDATE t_message SET haveread = 0;", nullptr, nullptr, nullptr); }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

void BM_LeaveMessages_vs_rawUpsert(benchmark::State& state)
{
    Screen screen;
    Store store(false);
    auto list = RZSqliteTool::cacheMessage();
    // Opening measured every row's height (the table asks each one).
    for (const auto& m : list)
        (void)m->Comment->contentHeight();
    // The reference's rows: the texts back would store, made once.
    std::vector<RawStore::Row> rows;
    for (const auto& m : list) {
        auto copy = std::make_shared<RZNewMessage>(*m);
        copy->Comment = std::make_shared<RZMessageComment>(*m->Comment);
        copy->readed = true;
        rows.push_back({ *m->selfId, m->Comment->_CreateAt.value_or(""), copy->storedText() });
    }
    RawStore raw(store.file());
    Clock::duration leaveTime {}, rawTime {};
    for (auto _ : state) {
        state.PauseTiming();
        raw.markUnread();
        for (const auto& m : list)
            m->readed = false;
        state.ResumeTiming();
        auto t0 = Clock::now();
        std::vector<std::pair<std::string, std::string>> read;
        const NSDate now = NSDate::date();
        for (const auto& m : list) {
            if (m->readed)
                continue;
            m->readed = true;
            read.emplace_back(*m->selfId, m->storedText(now));
        }
        benchmark::DoNotOptimize(RZSqliteTool::saveReadMessages(read));
        auto t1 = Clock::now();
        state.PauseTiming();
        raw.markUnread();
        state.ResumeTiming();
        auto t2 = Clock::now();
        raw.upsert(rows);
        auto t3 = Clock::now();
        leaveTime += t1 - t0;
        rawTime += t3 - t2;
    }
    state.counters["x_raw"] = std::chrono::duration<double>(leaveTime).count() / std::chrono::duration<double>(rawTime).count();
    state.counters["leave_ms"] = std::chrono::duration<double, std::milli>(leaveTime).count() / double(state.iterations());
}

} // namespace

BENCHMARK(BM_OpenMessages_vs_cacheMessage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_OpenMessages_vs_cacheMessage_fresh)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_LeaveMessages_vs_rawUpsert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

