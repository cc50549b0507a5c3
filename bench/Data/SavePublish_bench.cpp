// savePublish of a 20-page work with 10 elements per page (mapping, JSON text, upsert into the
// per-user store) against its reference: the very bytes savePublish stores, inserted with raw SQLite
// through one prepared statement of the same SQL on a connection with the same settings — the same
// SQLite work without the model-to-text step, so the ratio is what the text costs on top.
//
// Two cases, each run as alternating rounds of the two sides in one loop (counter "x_raw"; "cpu_x_raw"
// is the same ratio of the time each side spent on the processor, without waits for the disk):
// - warm: the work edited in place, one element (to a text of the same length, as most edits are)
//   between saves, so the text of the other elements comes from the element cache and SQLite
//   rewrites the one page that changed;
// - cold: every element changed between saves, so every element is written anew and SQLite rewrites
//   every page of the row.
#include <Database/SQLiteDatabase.h>
#include <Main/Tools/RZSqliteTool.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <time.h>

using namespace NSObjectDictAndModel;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int64_t kUser = 42;
constexpr int kRound = 20; // calls of one side before the other side's round

// A folder of its own per benchmark, removed when the benchmark ends.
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
    BenchDirectory(const BenchDirectory&) = delete;
    BenchDirectory& operator=(const BenchDirectory&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// `version` changes one element's text (warm) or the text of every element (cold); the lengths
// stay the same from version to version.
RZPublishModel makeWork(int version, bool everyElement)
{
    RZPublishModel work;
    work.ID = 123456789;
    work.Guid = "5f0c6a52-1d0e-4c1e-9d8b-1b3c0c7f0a11";
    work.Name = "周末的旅行 / Weekend";
    work.Thumbnail = "https://img.example.com/works/123456789/cover.jpg";
    work.BackgroundMusic = "https://music.example.com/tracks/42.mp3";
    work.BackgroundColor = "#FFFFFF";
    work.Switch = "cube";
    work.Mode = "push";
    work.ThemeId = 7;
    for (int p = 0; p < 20; ++p) {
        auto page = std::make_shared<RZPublishPageModel>();
        page->ID = 1000 + p;
        page->Guid = "page-guid-" + std::to_string(p);
        page->LayoutGuid = "layout-guid-258";
        page->LayoutID = 258;
        page->CustomEnable = true;
        for (int m = 0; m < 10; ++m) {
            auto e = std::make_shared<RZPublishMedias>();
            e->ID = 100000 + p * 10 + m;
            e->Guid = "media-guid-" + std::to_string(p) + "-" + std::to_string(m);
            e->Category = m % 2 ? 2 : 1;
            e->Type = 2;
            e->X = 12.5 * m;
            e->Y = 30.25 * m;
            e->W = 296;
            e->H = 180.5;
            e->R = 0.1;
            e->Text = "第" + std::to_string(p) + "页的文字，第" + std::to_string(m) + "段\n第二行";
            if (everyElement)
                *e->Text += " v" + std::to_string(version);
            e->TextType = "Content";
            e->Uri = "https://img.example.com/media/" + std::to_string(e->ID) + ".jpg";
            e->OriginalImage = *e->Uri;
            e->FontFamily = "FZLanTingHei-L-GBK";
            e->Size = 16;
            e->Color = "#333333";
            e->LineHeight = 1.5;
            e->filterName = "Original";
            e->mediaHash = "0123456789abcdef0123456789abcdef";
            page->Medias.push_back(e);
        }
        work.Pages.push_back(page);
    }
    if (!everyElement)
        work.Pages[7]->Medias[3]->Text = "edited " + std::to_string(version);
    return work;
}

// The texts savePublish stores for this work: its pages, and the rest of the work.
struct Texts {
    std::string pages, work;
};

Texts workTexts(const RZPublishModel& work)
{
    Json dict = toDictionary(work);
    Json pages = dict["Pages"];
    dict.erase("Pages");
    return { JSON::write(pages), JSON::write(dict) };
}

// The stored row as it is in the file (a connection of its own).
std::optional<Texts> storedTexts(const std::filesystem::path& file, int64_t workID)
{
    sqlite3* db = nullptr;
    std::optional<Texts> found;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT pages, work FROM t_publish WHERE userId = ? AND workid = ?;", -1, &stmt, nullptr);
        sqlite3_bind_int64(stmt, 1, kUser);
        sqlite3_bind_int64(stmt, 2, workID);
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            auto column = [&](int i) { return std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)), size_t(sqlite3_column_bytes(stmt, i))); };
            found = Texts { column(0), column(1) };
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return found;
}

double threadCPU()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Checkpoints of one database's log from a connection of its own (the writer holds no
// transaction between calls), the same way for both sides.
class Checkpointer {
public:
    explicit Checkpointer(const std::filesystem::path& file) { sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr); }
    ~Checkpointer() { sqlite3_close(m_db); }
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;
    bool run() { return sqlite3_exec(m_db, "PRAGMA wal_checkpoint(PASSIVE);", nullptr, nullptr, nullptr) == SQLITE_OK; }

private:
    sqlite3* m_db = nullptr;
};

// The reference: the store's table and upsert on a connection with the store's settings.
class RawStore {
public:
    explicit RawStore(const std::filesystem::path& file)
    {
        sqlite3_open(file.c_str(), &m_db);
        sqlite3_busy_timeout(m_db, 2000);
        sqlite3_exec(m_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;"
                           "CREATE TABLE IF NOT EXISTS t_publish (userId INTEGER NOT NULL, workid INTEGER NOT NULL, pages TEXT NOT NULL, work TEXT NOT NULL,"
                           " ismodel INTEGER NOT NULL DEFAULT 0, name TEXT, thumbnail TEXT, access_token TEXT NOT NULL DEFAULT 'publish', PRIMARY KEY (userId, workid));",
            nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(m_db,
            "INSERT INTO t_publish (userId, workid, pages, work, ismodel, name, thumbnail, access_token) VALUES (?, ?, ?, ?, ?, ?, ?, 'publish') "
            "ON CONFLICT(userId, workid) DO UPDATE SET pages = excluded.pages, work = excluded.work, ismodel = excluded.ismodel, "
            "name = excluded.name, thumbnail = excluded.thumbnail;",
            -1, &m_stmt, nullptr);
    }
    ~RawStore()
    {
        sqlite3_finalize(m_stmt);
        sqlite3_close(m_db);
    }
    RawStore(const RawStore&) = delete;
    RawStore& operator=(const RawStore&) = delete;

    bool insert(const RZPublishModel& work, const Texts& texts)
    {
        sqlite3_bind_int64(m_stmt, 1, kUser);
        sqlite3_bind_int64(m_stmt, 2, work.ID);
        sqlite3_bind_text(m_stmt, 3, texts.pages.data(), static_cast<int>(texts.pages.size()), SQLITE_STATIC);
        sqlite3_bind_text(m_stmt, 4, texts.work.data(), static_cast<int>(texts.work.size()), SQLITE_STATIC);
        sqlite3_bind_int(m_stmt, 5, work.IsModel ? 1 : 0);
        sqlite3_bind_text(m_stmt, 6, work.Name->data(), static_cast<int>(work.Name->size()), SQLITE_STATIC);
        sqlite3_bind_text(m_stmt, 7, work.Thumbnail->data(), static_cast<int>(work.Thumbnail->size()), SQLITE_STATIC);
        const bool ok = sqlite3_step(m_stmt) == SQLITE_DONE;
        sqlite3_reset(m_stmt);
        return ok;
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

void savePublishAgainstRaw(benchmark::State& state, bool everyElement)
{
    BenchDirectory dir;
    const RZPublishModel works[2] = { makeWork(0, everyElement), makeWork(1, everyElement) };
    const Texts texts[2] = { workTexts(works[0]), workTexts(works[1]) };
    RZSqliteTool::setDatabaseDirectory((dir.path() / "store").string());
    RZSqliteTool::setSignedInUserID(kUser);
    RawStore raw(dir.path() / "raw.sqlite");
    const std::filesystem::path storeFile = dir.path() / "store" / ("user_" + std::to_string(kUser) + ".sqlite");

    // Both sides must write the same bytes: checked once per version before timing.
    for (int k = 0; k < 2; ++k) {
        if (!RZSqliteTool::savePublish(works[k]) || !raw.insert(works[k], texts[k])) {
            state.SkipWithError("a save failed");
            return;
        }
        auto stored = storedTexts(storeFile, works[k].ID);
        if (!stored || stored->pages != texts[k].pages || stored->work != texts[k].work) {
            state.SkipWithError("savePublish stored other bytes than the reference inserts");
            return;
        }
    }

    // Warm: the work being edited is one object, edited in place between saves as the editor does
    // (one text assignment, a few nanoseconds of the round); cold: the two versions in turn.
    RZPublishModel edited = makeWork(1, everyElement);
    auto& editedText = *edited.Pages[7]->Medias[3]->Text;
    const std::string versionText[2] = { *works[0].Pages[7]->Medias[3]->Text, *works[1].Pages[7]->Medias[3]->Text };
    auto save = [&](size_t k) {
        if (everyElement)
            return RZSqliteTool::savePublish(works[k]);
        editedText = versionText[k];
        return RZSqliteTool::savePublish(edited);
    };

    // Each side's log is checkpointed by a connection of its own, at SQLite's own pace (it
    // checkpoints at 1,000 pages), the same for both sides, so that no round carries a flush to disk
    // that the other side's round does not. A cold round writes about 800 pages: each ends with its
    // side's checkpoint, timed. A warm round writes a few dozen: every 25th round (about 500 saves)
    // is preceded by both checkpoints, untimed.
    Checkpointer storeLog(storeFile), rawLog(dir.path() / "raw.sqlite");
    const bool timedCheckpoint = everyElement;
    Clock::duration saveTime {}, rawTime {};
    size_t n = 0, rounds = 0;
    int64_t failures = 0;
    double saveCPU = 0, rawCPU = 0; // on-CPU seconds of each side (diagnostic: no waits for the disk)
    for (auto _ : state) {
        if (!timedCheckpoint && rounds++ % 25 == 0) {
            failures += storeLog.run() ? 0 : 1;
            failures += rawLog.run() ? 0 : 1;
        }
        const size_t first = n;
        const double c0 = threadCPU();
        auto t0 = Clock::now();
        for (int i = 0; i < kRound; ++i, ++n)
            failures += save(n & 1) ? 0 : 1;
        if (timedCheckpoint)
            failures += storeLog.run() ? 0 : 1;
        auto t1 = Clock::now();
        const double c1 = threadCPU();
        n = first;
        for (int i = 0; i < kRound; ++i, ++n)
            failures += raw.insert(works[n & 1], texts[n & 1]) ? 0 : 1;
        if (timedCheckpoint)
            failures += rawLog.run() ? 0 : 1;
        auto t2 = Clock::now();
        const double c2 = threadCPU();
        saveTime += t1 - t0;
        rawTime += t2 - t1;
        saveCPU += c1 - c0;
        rawCPU += c2 - c1;
    }
    RZSqliteTool::closeDatabases();
    if (failures) {
        state.SkipWithError("a save failed");
        return;
    }
    const double calls = static_cast<double>(state.iterations()) * kRound;
    state.counters["save_us"] = std::chrono::duration<double, std::micro>(saveTime).count() / calls;
    state.counters["raw_us"] = std::chrono::duration<double, std::micro>(rawTime).count() / calls;
    state.counters["cpu_x_raw"] = saveCPU / rawCPU;
    state.counters["x_raw"] = std::chrono::duration<double>(saveTime).count() / std::chrono::duration<double>(rawTime).count();
    state.SetBytesProcessed(static_cast<int64_t>(calls) * static_cast<int64_t>(texts[0].pages.size() + texts[0].work.size()));
}

void BM_SavePublishWarm_vs_raw(benchmark::State& state) { savePublishAgainstRaw(state, false); }
void BM_SavePublishCold_vs_raw(benchmark::State& state) { savePublishAgainstRaw(state, true); }

} // namespace

BENCHMARK(BM_SavePublishWarm_vs_raw)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SavePublishCold_vs_raw)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);
