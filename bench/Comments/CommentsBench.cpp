// The comments screen's costs against named references, each from alternating rounds of the two
// sides in the same run:
// - BM_ScrollComments_vs_plainTable: a 375 x 667 screen at scale 2 scrolling a list of 200 comment
//   rows (avatar, name, time, styled text, reply button, drawn lines; heights from the records)
//   8 points a frame, every frame rendered, against the same scroll of a plain table of 200
//   subtitle rows (as bench/UIKitScreens). Counters: "fps" and "ratio_to_plain".
// - BM_MeasureHeights_vs_boundingRect: 200 new records measuring their text heights (plain and
//   answer texts) against boundingRectWithSize of the same attributed texts. "ratio_to_bounding".
#include <Host/HeadlessHost.h>
#include <Relationship/Model/RZComment.h>
#include <Relationship/View/RZCommentCell.h>
#include <UIKit/NSAttributedString.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITableView.h>
#include <UIKit/UITableViewCell.h>
#include <UIKit/UIWindow.h>

#include <benchmark/benchmark.h>

#include <cfloat>
#include <chrono>
#include <string>
#include <vector>

namespace {

// Both tables and the height benchmark use this count, so the two sides of each ratio do the same
// number of rows or texts.
constexpr long kRecords = 200;
constexpr CGFloat kStep = 8;
// Frames one table scrolls before the other takes its turn: 40 frames of 8 points move it 320
// points per round.
constexpr int kRound = 40;
using Clock = std::chrono::steady_clock;

const char* const kTexts[] = { "好看", "湖边的柳树真好看，下次也想去。", "三月底去最好，人也不多。早上七点前到，湖面上还有雾，拍出来像画一样。",
    "第三张的光线很棒!", "胖橘!" };

// Everything is derived from the index alone, so two calls with the same index give equal texts.
// The height benchmark relies on this when it compares new records with texts built earlier.
std::shared_ptr<RZComment> record(long i)
{
    auto c = std::make_shared<RZComment>();
    c->User = std::make_shared<RZUser>();
    c->User->Id = i % 7;
    c->User->Nickname = "用户" + std::to_string(i % 7);
    // Every third record joins two texts, which varies the row heights. For i = 9 the content is
    // kTexts[4] followed by kTexts[1], since (9 + 2) % 5 = 1.
    c->Content = std::string(kTexts[i % 5]) + (i % 3 == 0 ? std::string(kTexts[(i + 2) % 5]) : std::string());
    c->CreateAt = "2015-07-01T11:30:00";
    c->Id = std::to_string(1000 - i);
    // One record in four is a reply (i = 1, 5, 9 and so on, 50 of the 200), so both text forms are
    // exercised.
    if (i % 4 == 1) {
        c->ReplyUser = std::make_shared<RZUser>();
        c->ReplyUser->Nickname = "兰兰";
    }
    return c;
}

class CommentRows : public UITableViewDataSource, public UITableViewDelegate {
public:
    std::vector<std::shared_ptr<RZComment>> comments;
    long numberOfRowsInSection(UITableView&, long) override { return long(comments.size()); }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, const NSIndexPath& ip) override
    {
        // The identifier must match the one given to initWithStyle below, or no cell would be
        // found for reuse and each row would build a new one.
        auto cell = std::dynamic_pointer_cast<RZCommentCell>(table.dequeueReusableCellWithIdentifier("RZCommentCellID"));
        if (!cell)
            cell = RZCommentCell::initWithStyle(UITableViewCellStyleDefault, std::string("RZCommentCellID"));
        // Set on reused cells too, as they still show the record of an earlier row.
        cell->setComment(comments[size_t(ip.row)]);
        return cell;
    }
    // The row's height follows its record's text, plus a fixed 60 points for the rest of the row.
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath& ip) override { return RZCommentCell::textHeightOf(*comments[size_t(ip.row)]) + 60; }
};

class PlainRows : public UITableViewDataSource, public UITableViewDelegate {
public:
    long numberOfRowsInSection(UITableView&, long) override { return kRecords; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, const NSIndexPath& ip) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell)
            cell = UITableViewCell::create(UITableViewCellStyleSubtitle, std::string("row"));
        cell->textLabel()->setText("第 " + std::to_string(ip.row) + " 行 Row");
        cell->detailTextLabel()->setText(std::string("副标题 subtitle"));
        return cell;
    }
};

// Members are destroyed in reverse order of declaration: the tables go first, then their row
// sources and the window, and the host last.
struct Screen {
    Screen()
        : host(HostOptions { { 375, 667 }, 2, false })
    {
        window = UIWindow::create(UIScreen::mainScreen()->bounds());
        window->makeKeyAndVisible();
        for (long i = 0; i < kRecords; ++i)
            commentRows->comments.push_back(record(i));
        comments = UITableView::create(window->bounds());
        comments->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
        comments->setDataSource(commentRows);
        comments->setDelegate(commentRows);
        plain = UITableView::create(window->bounds());
        plain->rowHeight = 60;
        plain->setDataSource(plainRows);
        plain->setDelegate(plainRows);
        window->addSubview(plain);
        window->addSubview(comments);
        // The first pass over both tables is done here, so its cost stays out of the timed rounds.
        host.drain();
        host.renderScreen();
    }
    ~Screen() { window->setHidden(true); }
    // Shows one table, the other hidden.
    void show(const std::shared_ptr<UITableView>& table)
    {
        // The comparison is by pointer, so a table other than these two would leave both hidden.
        comments->setHidden(table != comments);
        plain->setHidden(table != plain);
    }
    HeadlessHost host;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<CommentRows> commentRows = std::make_shared<CommentRows>();
    std::shared_ptr<PlainRows> plainRows = std::make_shared<PlainRows>();
    std::shared_ptr<UITableView> comments, plain;
};

// One frame of a table scrolling down by a step (back to the top at its end), rendered.
void scrollFrame(Screen& s, UITableView& table, CGFloat& y)
{
    // For the plain table this is 200 * 60 - 667 = 11333, so y climbs to 11328 and the next step
    // returns it to 0.
    const CGFloat limit = table.contentSize().height - table.bounds().size.height;
    y += kStep;
    if (y > limit)
        y = 0;
    table.setContentOffset(CGPointMake(0, y));
    s.host.drain();
    benchmark::DoNotOptimize(s.host.renderScreen());
}

void BM_ScrollComments_vs_plainTable(benchmark::State& state)
{
    Screen s;
    CGFloat commentsY = 0, plainY = 0;
    Clock::duration commentsTime {}, plainTime {};
    size_t frames = 0;
    for (auto _ : state) {
        // Switching tables happens outside the timed spans. Each table keeps its own offset, so it
        // resumes where its last round stopped.
        s.show(s.comments);
        auto t0 = Clock::now();
        for (int i = 0; i < kRound; ++i)
            scrollFrame(s, *s.comments, commentsY);
        auto t1 = Clock::now();
        s.show(s.plain);
        auto t2 = Clock::now();
        for (int i = 0; i < kRound; ++i)
            scrollFrame(s, *s.plain, plainY);
        auto t3 = Clock::now();
        commentsTime += t1 - t0;
        plainTime += t3 - t2;
        // Counts one side's frames; the other side renders as many, so the same number serves both
        // fps counters.
        frames += kRound;
    }
    const double c = std::chrono::duration<double>(commentsTime).count(), p = std::chrono::duration<double>(plainTime).count();
    state.counters["fps"] = double(frames) / c;
    state.counters["plain_fps"] = double(frames) / p;
    // Time over time for equal frame counts: 4 s against 2 s gives 2, and a value above 1 means
    // the comments table is slower.
    state.counters["ratio_to_plain"] = c / p;
}

void BM_MeasureHeights_vs_boundingRect(benchmark::State& state)
{
    // No HeadlessHost is created in this benchmark, so the screen size and scale are set here,
    // before any text is built or measured.
    UIScreen::configure(CGSizeMake(375, 667), 2);
    // The reference measures the very texts the records show, built beforehand.
    std::vector<std::shared_ptr<NSAttributedString>> texts;
    for (long i = 0; i < kRecords; ++i) {
        auto c = record(i);
        // A record with a ReplyUser is measured by its reply text, others by the plain one. The
        // casts give both arms of the conditional one type.
        texts.push_back(c->ReplyUser ? std::static_pointer_cast<NSAttributedString>(c->replyText()) : std::static_pointer_cast<NSAttributedString>(c->comText()));
    }
    // The height is practically unbounded, so only the width shapes the result.
    const CGSize box = CGSizeMake(RZComment::measuringWidth(), double(FLT_MAX));
    Clock::duration records {}, reference {};
    for (auto _ : state) {
        // New records in each iteration, so no height a record might keep from an earlier pass can
        // shorten the timed one. They are built before the clock starts.
        std::vector<std::shared_ptr<RZComment>> fresh;
        fresh.reserve(kRecords);
        for (long i = 0; i < kRecords; ++i)
            fresh.push_back(record(i));
        auto t0 = Clock::now();
        double sum = 0;
        for (auto& c : fresh)
            sum += RZCommentCell::textHeightOf(*c);
        auto t1 = Clock::now();
        for (const auto& t : texts)
            sum += t->boundingRectWithSize(box, NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingUsesFontLeading | NSStringDrawingTruncatesLastVisibleLine).size.height;
        auto t2 = Clock::now();
        // Both loops add to the same sum, and using it here keeps the compiler from dropping
        // either measurement.
        benchmark::DoNotOptimize(sum);
        records += t1 - t0;
        reference += t2 - t1;
    }
    const double r = std::chrono::duration<double>(records).count(), b = std::chrono::duration<double>(reference).count();
    state.counters["ratio_to_bounding"] = r / b;
    state.counters["records_per_s"] = double(state.iterations() * kRecords) / r;
}

} // namespace

// The reported time covers a whole iteration with both sides in it, so the comparison is read from
// the counters. In 20 iterations each table moves 20 * 40 * 8 = 6400 points, short of the plain
// table's end.
BENCHMARK(BM_ScrollComments_vs_plainTable)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_MeasureHeights_vs_boundingRect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
