// savePublish: a 20-page work with 10 elements per page written to the per-user database (mapping,
// JSON text, upsert), against the reference: the same JSON text inserted with raw SQLite through one
// prepared statement (the same SQL) on a connection with the same settings. Each iteration stores
// the other of two versions of the work (one element's text differs), as an edit would, so SQLite
// really writes every time. The ratio is reported as a counter of the savePublish run ("x_raw").
#include <Database/SQLiteDatabase.h>
#include <Main/Tools/RZSqliteTool.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <random>

using namespace NSObjectDictAndModel;

namespace {

double g_rawSecondsPerOp = 0;

std::filesystem::path benchDirectory()
{
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("folio-bench-" + std::to_string(std::random_device {}()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

RZPublishModel makeWork(int version = 0)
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
    work.Pages[7]->Medias[3]->Text = "edited " + std::to_string(version);
    return work;
}

// The JSON texts savePublish writes for this work (its pages, the rest of the work).
std::pair<std::string, std::string> workTexts(const RZPublishModel& work)
{
    Json dict = toDictionary(work);
    Json pages = dict["Pages"];
    dict.erase("Pages");
    return { JSON::write(pages), JSON::write(dict) };
}

void BM_RawSQLiteInsert(benchmark::State& state)
{
    const RZPublishModel work = makeWork();
    const std::pair<std::string, std::string> texts[2] = { workTexts(makeWork(0)), workTexts(makeWork(1)) };
    const std::string path = (benchDirectory() / "raw.sqlite").string();
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                     "CREATE TABLE IF NOT EXISTS t_publish (userId INTEGER NOT NULL, workid INTEGER NOT NULL, pages TEXT NOT NULL, work TEXT NOT NULL,"
                     " ismodel INTEGER NOT NULL DEFAULT 0, name TEXT, thumbnail TEXT, access_token TEXT NOT NULL DEFAULT 'publish', PRIMARY KEY (userId, workid));",
        nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    // The same statement the store runs, so both sides do the same SQL work.
    sqlite3_prepare_v2(db,
        "INSERT INTO t_publish (userId, workid, pages, work, ismodel, name, thumbnail, access_token) VALUES (?, ?, ?, ?, ?, ?, ?, 'publish') "
        "ON CONFLICT(userId, workid) DO UPDATE SET pages = excluded.pages, work = excluded.work, ismodel = excluded.ismodel, "
        "name = excluded.name, thumbnail = excluded.thumbnail;",
        -1, &stmt, nullptr);
    size_t n = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const auto& [pages, dict] = texts[n++ & 1];
        sqlite3_bind_int64(stmt, 1, 42);
        sqlite3_bind_int64(stmt, 2, work.ID);
        sqlite3_bind_text(stmt, 3, pages.data(), static_cast<int>(pages.size()), SQLITE_STATIC);
        sqlite3_bind_text(stmt, 4, dict.data(), static_cast<int>(dict.size()), SQLITE_STATIC);
        sqlite3_bind_int(stmt, 5, 0);
        sqlite3_bind_text(stmt, 6, work.Name->data(), static_cast<int>(work.Name->size()), SQLITE_STATIC);
        sqlite3_bind_text(stmt, 7, work.Thumbnail->data(), static_cast<int>(work.Thumbnail->size()), SQLITE_STATIC);
        if (sqlite3_step(stmt) != SQLITE_DONE)
            state.SkipWithError("raw insert failed");
        sqlite3_reset(stmt);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    g_rawSecondsPerOp = seconds / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(texts[0].first.size() + texts[0].second.size()));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}
BENCHMARK(BM_RawSQLiteInsert)->Unit(benchmark::kMicrosecond);

void BM_SavePublish(benchmark::State& state)
{
    RZSqliteTool::setDatabaseDirectory(benchDirectory().string());
    RZSqliteTool::setSignedInUserID(42);
    const RZPublishModel works[2] = { makeWork(0), makeWork(1) };
    size_t n = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        if (!RZSqliteTool::savePublish(works[n++ & 1]))
            state.SkipWithError("savePublish failed");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / static_cast<double>(state.iterations());
    if (g_rawSecondsPerOp > 0)
        state.counters["x_raw"] = seconds / g_rawSecondsPerOp;
    RZSqliteTool::closeDatabases();
}
BENCHMARK(BM_SavePublish)->Unit(benchmark::kMicrosecond);

} // namespace
