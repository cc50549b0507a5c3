// The app's JSON text writer against nlohmann's own dump() of the same document (a work of 20 pages
// with 10 elements each, texts with "/" (URLs) and CJK): both turn the same tree into compact text,
// so the ratio is the writer's cost against the library's. The writer must cost no more than 1.2x
// the dump; BM_WriterVersusDump alternates the two in one loop and reports the ratio ("ratio").
#include <Foundation/Json.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

Json makeWork()
{
    Json work = Json::object();
    work["ID"] = 1024;
    work["Guid"] = "3f2a9c1e-5b7d-4e8f-9a0b-1c2d3e4f5a6b";
    work["Name"] = "春天的旅行/第一天";
    work["Thumbnail"] = "http://img.folio.example.com/works/1024/cover.jpg?imageView2/1/w/320";
    work["BackgroundColor"] = "#ffffff";
    work["BackgroundMusic"] = "http://music.folio.example.com/theme/spring.mp3";
    work["Switch"] = 1;
    work["IsModel"] = false;
    work["PraiseEnable"] = true;
    Json pages = Json::array();
    for (int p = 0; p < 20; ++p) {
        Json page = Json::object();
        page["ID"] = 50000 + p;
        page["Guid"] = std::string("a1b2c3d4-0000-4000-8000-") + std::to_string(100000000000 + p);
        page["LayoutID"] = 258;
        page["LayoutGuid"] = "layout-258";
        page["AllowCustom"] = true;
        page["CustomEnable"] = false;
        Json medias = Json::array();
        for (int m = 0; m < 10; ++m) {
            Json e = Json::object();
            e["X"] = 12.5 * m;
            e["Y"] = 40.25 + p;
            e["W"] = 296;
            e["H"] = 180.75;
            e["R"] = 0.0872664626;
            e["Category"] = m % 3 == 0 ? 2 : 56;
            e["Type"] = 1;
            e["ID"] = 900000 + p * 10 + m;
            e["Guid"] = std::string("e") + std::to_string(p) + "-" + std::to_string(m) + "-7c9d-4b1e-8f2a-6d5c4b3a2910";
            e["Text"] = std::string("第") + std::to_string(p + 1) + "页的文字：阳光/花朵/微风，\"引号\"和换行\n以及 http://folio.example.com/s/" + std::to_string(m);
            e["Uri"] = std::string("http://img.folio.example.com/u/1024/p") + std::to_string(p) + "/m" + std::to_string(m) + ".jpg";
            e["contount"] = nullptr;
            e["ActionLink"] = "";
            e["FontFamily"] = "FZLanTingHei-L-GBK";
            e["Size"] = 16;
            e["Color"] = "#333333";
            e["TextAlignment"] = 1;
            e["LineHeight"] = 1.5;
            e["LetterSpace"] = 0;
            e["Animation"] = Json { { "Type", "fadeIn" }, { "Duration", 0.8 }, { "Delay", 0.2 } };
            e["MediaItems"] = Json::array({ Json { { "Uri", "http://img.folio.example.com/a.jpg" }, { "Text", "图一" } } });
            medias.push_back(std::move(e));
        }
        page["Medias"] = std::move(medias);
        page["deletaMediaIds"] = Json::array({ 1, 2, 3 });
        pages.push_back(std::move(page));
    }
    work["Pages"] = std::move(pages);
    return work;
}

const Json& work()
{
    static const Json w = makeWork();
    return w;
}

void BM_JsonWrite(benchmark::State& state)
{
    size_t bytes = 0;
    for (auto _ : state) {
        std::string s = JSON::write(work());
        bytes += s.size();
        benchmark::DoNotOptimize(s);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_JsonWrite);

void BM_JsonWriteSorted(benchmark::State& state)
{
    for (auto _ : state) {
        std::string s = JSON::writeSorted(work());
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_JsonWriteSorted);

// The reference: nlohmann's compact dump (which writes "/" unescaped).
void BM_NlohmannDump(benchmark::State& state)
{
    size_t bytes = 0;
    for (auto _ : state) {
        std::string s = work().dump();
        bytes += s.size();
        benchmark::DoNotOptimize(s);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_NlohmannDump);

// Both in one loop, alternating so that both see the same machine state; reports writer / dump.
void BM_WriterVersusDump(benchmark::State& state)
{
    using clock = std::chrono::steady_clock;
    clock::duration writer {}, dump {};
    for (auto _ : state) {
        auto t0 = clock::now();
        std::string a = JSON::write(work());
        auto t1 = clock::now();
        std::string b = work().dump();
        auto t2 = clock::now();
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        writer += t1 - t0;
        dump += t2 - t1;
    }
    state.counters["ratio"] = std::chrono::duration<double>(writer).count() / std::chrono::duration<double>(dump).count();
}
BENCHMARK(BM_WriterVersusDump)->MinTime(2.0);

} // namespace
