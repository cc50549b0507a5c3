// The sign-up form editor's written form (`backText`) of a 50-field form (5 groups of 10 fields,
// some switched), against `JSON::write` of the same object: both turn the same tree into the same
// compact text, so the ratio ("vs_write") is what the editor adds to the writer. Aim: at most 2x.
// The two sides alternate in one loop.
#include <Edit/Controller/RZSignupAdvancedEditControllers/RZSignupAdvancedCell.h>
#include <Edit/Controller/RZSignupAdvancedEditControllers/RZSignupAdvancedEditController.h>
#include <Foundation/Json.h>
#include <UIKit/UITableView.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

Json form()
{
    Json f = Json::object();
    for (int g = 0; g < 5; ++g) {
        Json fields = Json::array();
        for (int i = 0; i < 10; ++i)
            fields.push_back(Json { { "字段" + std::to_string(g) + "-" + std::to_string(i), (i % 3) ? 1 : 0 } });
        f["group" + std::to_string(g)] = { { "Title", "第" + std::to_string(g) + "组" }, { "description", "这一组的说明文字" }, { "FieldsItem", fields }, { "Order", g } };
    }
    return f;
}

void BM_BackText50Fields_vs_write(benchmark::State& state)
{
    using clock = std::chrono::steady_clock;
    const std::string text = JSON::write(form());
    auto editor = RZSignupAdvancedEditController::init();
    editor->setText(text);
    auto cell = RZSignupAdvancedCell::cellWithTableView(nullptr);
    // A few switched fields, as after an edit.
    for (long s = 0; s < 5; ++s)
        editor->rzSignupAdvancedCell(*cell, NSIndexPath::indexPathForRow(s, s), s % 2 == 0);
    const Json same = *JSON::parse(*editor->backText());
    clock::duration mine {}, reference {};
    for (auto _ : state) {
        auto t0 = clock::now();
        auto a = editor->backText();
        auto t1 = clock::now();
        std::string b = JSON::write(same);
        auto t2 = clock::now();
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        mine += t1 - t0;
        reference += t2 - t1;
    }
    state.counters["vs_write"] = std::chrono::duration<double>(mine).count() / std::chrono::duration<double>(reference).count();
}
BENCHMARK(BM_BackText50Fields_vs_write)->MinTime(1.0);

} // namespace

