// Animated row and section updates of tables and item updates of collections, on the manual clock:
// where the rows are during and after the animation, which cells go back to the reuse pool and
// when, batches, and updates whose counts do not add up. With FOLIO_LIST_UPDATE_PNG set, the screen
// halfway through an insertion is written there.
#include "ScreensTest.h"

#include <Foundation/Log.h>
#include <UIKit/UICollectionView.h>
#include <UIKit/UICollectionViewFlowLayout.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIListUpdate.h>
#include <UIKit/UITableView.h>
#include <UIKit/UITableViewCell.h>

#include <cstdlib>
#include <map>
#include <set>

namespace {

// The row comes first and the section second, the reverse of the printed form: row(9) reads {0, 9}
// in the reports.
NSIndexPath row(long r, long s = 0) { return NSIndexPath::indexPathForRow(r, s); }

// Where a view is drawn now (its animation applied).
CGRect shown(const std::shared_ptr<UIView>& v) { return v->layer()->presentationLayer()->frame(); }
// The opacity on screen at this moment of the animation; the view's own alpha may already hold the
// final value.
double shownAlpha(const std::shared_ptr<UIView>& v) { return v->layer()->presentationLayer()->opacity(); }

// --- The planner on its own ---

TEST(ListUpdateTest, DeletionsCountBeforeAndInsertionsAfterWhateverTheOrder)
{
    // Insertions and deletions are given in mixed order, for both rows and sections, to show that
    // the order of calls does not change what the indices mean.
    ListUpdate u;
    // Section 1 is meant in the new numbering here, which is old section 0 pushed down by the
    // inserted one.
    u.insertRows({ row(0, 1), row(4, 1) });
    u.deleteRows({ row(1), row(2) });
    u.deleteSections({ 1 });
    u.insertSections({ 0 });
    // The source is in old numbers and the target in new ones. Both say section 2, because one
    // section goes and one comes ahead of it.
    u.moveRow(row(5, 2), row(0, 2));
    // Before: section 0 of 6 rows, section 1 (deleted), section 2 of 7. After: a new section 0, old 0
    // as 1 (6 - 2 + 2 rows), old 2 as 2 (7 rows, one moved to the front).
    EXPECT_EQ(u.check({ 6, 3, 7 }, { 2, 6, 7 }), "");
    struct Case {
        NSIndexPath old;
        std::optional<NSIndexPath> now;
    } cases[] = {
        { row(0, 0), row(1, 1) }, // row 0 inserted before it
        { row(1, 0), std::nullopt },
        { row(3, 0), row(2, 1) }, // two deleted above, one inserted above
        { row(5, 0), row(5, 1) }, // ... and the one at 4 too
        { row(0, 1), std::nullopt }, // its section went
        { row(5, 2), row(0, 2) }, // moved
        { row(0, 2), row(1, 2) },
        { row(6, 2), row(6, 2) },
    };
    for (const auto& c : cases) {
        // Row 5 of old section 0 drops to 3 for the two deleted rows, then rises to 4 for the
        // insertion at 0 and to 5 for the one at 4.
        EXPECT_EQ(u.newIndexPath(c.old), c.now) << c.old.description();
        if (c.now) {
            // A row that survives has to map back to where it came from; deleted rows have no new
            // path to start from.
            EXPECT_EQ(u.oldIndexPath(*c.now), c.old) << c.now->description();
        }
    }
    EXPECT_EQ(u.oldIndexPath(row(0, 1)), std::nullopt) << "inserted";
    EXPECT_EQ(u.oldIndexPath(row(3, 0)), std::nullopt) << "in an inserted section";

    // Counts that do not add up are named.
    EXPECT_EQ(u.check({ 6, 3, 7 }, { 2, 5, 7 }), "invalid number of rows in section 1: 5 after the update, 6 before, 2 inserted and 2 deleted");
    // Three sections less one deleted plus one inserted make 3, so 2 is reported by the section
    // counts, before any row count is named.
    EXPECT_EQ(u.check({ 6, 3, 7 }, { 2, 6 }), "invalid number of sections: 2 after the update, 3 before, 1 inserted and 1 deleted");
    ListUpdate outOfRange;
    // The counts do add up here (3 - 1 = 2), so only the test that the row existed can find this
    // mistake.
    outOfRange.deleteRows({ row(9) });
    EXPECT_EQ(outOfRange.check({ 3 }, { 2 }), "row {0, 9} to delete, reload or move does not exist before the update");
}

// --- Tables ---

class Sections : public UITableViewDataSource, public UITableViewDelegate {
public:
    long numberOfSectionsInTableView(UITableView&) override { return long(data.size()); }
    long numberOfRowsInSection(UITableView&, long s) override { return long(data[size_t(s)].size()); }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, const NSIndexPath& ip) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell)
            cell = UITableViewCell::create(UITableViewCellStyleDefault, std::string("row"));
        // Set on every call, because a dequeued cell still has the text of the row it last showed.
        cell->textLabel()->setText(data[size_t(ip.section)][size_t(ip.row)]);
        return cell;
    }
    std::optional<std::string> titleForHeaderInSection(UITableView&, long s) override
    {
        // With titles on, every section needs at least one row, as front() on an empty one is
        // undefined.
        return titles ? std::optional<std::string>("Section " + data[size_t(s)].front()) : std::nullopt;
    }
    void didEndDisplayingCell(UITableView&, const std::shared_ptr<UITableViewCell>& cell, const NSIndexPath&) override { ended.push_back(cell); }

    // Outer index section, inner index row. The table reads its counts and texts from here, so a
    // test changes this before the update that describes the change is applied.
    std::vector<std::vector<std::string>> data;
    bool titles = false;
    // The cells reported as no longer displayed, in order, so that a test can tell when a cell was
    // let go and that it happened once.
    std::vector<std::shared_ptr<UITableViewCell>> ended;
};

class TableUpdateTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        // Warnings and anything graver are collected, since an update that does not add up is
        // reported through the log. An empty list afterwards means the update was accepted.
        Log::setSink([this](LogLevel level, const std::string& line) {
            if (level >= LogLevel::Warning)
                warnings.push_back(line);
        });
    }
    void TearDown() override
    {
        // The sink holds `this`, so it has to be removed before the fixture is destroyed.
        Log::setSink(nullptr);
        ScreensTest::TearDown();
    }
    // One section of `rows` rows named "0", "1", ... in a 320 x 440 table (ten rows of 44 show).
    void make(std::vector<size_t> counts, bool titles = false)
    {
        // `counts` has one entry per section. With several sections a row is named "section.row",
        // such as "1.0". Sections are appended to what the source already holds, so make({})
        // builds a table over data filled in beforehand.
        source->titles = titles;
        for (size_t s = 0; s < counts.size(); ++s) {
            source->data.emplace_back();
            for (size_t r = 0; r < counts[s]; ++r)
                source->data.back().push_back(counts.size() > 1 ? std::to_string(s) + "." + std::to_string(r) : std::to_string(r));
        }
        table = UITableView::create(CGRectMake(0, 0, 320, 440));
        table->setDataSource(source);
        table->setDelegate(source);
        window->addSubview(table);
        // Lets the pending layout run, so that the visible cells exist when a test asks for them.
        host->drain();
    }
    // Null for a row that has no cell on screen; text() turns that into "(none)", so a comparison
    // fails legibly instead of crashing.
    std::shared_ptr<UITableViewCell> cell(long r, long s = 0) { return table->cellForRowAtIndexPath(row(r, s)); }
    std::string text(long r, long s = 0)
    {
        auto c = cell(r, s);
        return c ? c->textLabel()->text().value_or("") : "(none)";
    }
    // The cells among the table's subviews (the visible ones plus those still animating out).
    size_t cellSubviews()
    {
        // Compared with visibleCells(), this shows whether cells are left over: one more means a
        // cell is still on its way out.
        size_t n = 0;
        for (auto& v : table->subviews())
            n += std::dynamic_pointer_cast<UITableViewCell>(v) != nullptr;
        return n;
    }
    // Every visible row shows its own data and sits at its place.
    void expectRowsMatchData()
    {
        // The frames compared are the final ones, not those being drawn, so this holds right after
        // an update as well as when its animation is over.
        for (auto& ip : table->indexPathsForVisibleRows()) {
            EXPECT_EQ(text(ip.row, ip.section), source->data[size_t(ip.section)][size_t(ip.row)]) << ip.description();
            EXPECT_EQ(cell(ip.row, ip.section)->frame(), table->rectForRowAtIndexPath(ip)) << ip.description();
        }
    }
    std::shared_ptr<Sections> source = std::make_shared<Sections>();
    std::shared_ptr<UITableView> table;
    std::vector<std::string> warnings;
};

TEST_F(TableUpdateTest, AnInsertedRowFadesInWhileTheRowsBelowGlideDown)
{
    make({ 200 });
    // The cells are held from before the update, so that the test can follow the objects and not
    // just the row numbers.
    auto third = cell(2);
    auto last = cell(9);
    size_t created = table->cellsCreated();
    // The data changes first. The table asks for the new count when the update is applied and
    // compares it with the old one plus the insertions: 200 + 1 = 201.
    source->data[0].insert(source->data[0].begin() + 2, "new");
    table->insertRowsAtIndexPaths({ row(2) }, UITableViewRowAnimationFade);

    // The old third row is now the fourth: its place is already the new one, its picture starts
    // from the old one.
    EXPECT_EQ(cell(3), third);
    EXPECT_EQ(third->frame().origin.y, 3 * 44);
    EXPECT_EQ(shown(third).origin.y, 2 * 44);
    auto inserted = cell(2);
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ(text(2), "new");
    EXPECT_EQ(inserted->frame().origin.y, 2 * 44);
    EXPECT_EQ(shownAlpha(inserted), 0);
    // Only the new row needed a cell; the others kept theirs under new row numbers.
    EXPECT_EQ(table->cellsCreated(), created + 1);

    // Somewhere in the middle of the animation. The bounds below stay 5 points clear of either
    // end, so they ask for movement without fixing its curve.
    advance(0.15);
    if (const char* out = std::getenv("FOLIO_LIST_UPDATE_PNG")) {
        EXPECT_TRUE(host->screenshot(out));
    }
    EXPECT_GT(shown(third).origin.y, 2 * 44 + 5);
    EXPECT_LT(shown(third).origin.y, 3 * 44 - 5);
    EXPECT_GT(shownAlpha(inserted), 0.1);
    EXPECT_LT(shownAlpha(inserted), 0.9);
    // The last row, pushed below the bounds, slides out before it goes back to the pool.
    EXPECT_EQ(last->superview(), table);
    EXPECT_GT(shown(last).origin.y, 9 * 44);
    // The one extra is `last`, gliding from row 9 to row 10, which starts at 440, just below the
    // bounds.
    EXPECT_EQ(cellSubviews(), table->visibleCells().size() + 1);

    // With the 0.15 s before, 0.4 s have passed and the animation is over.
    advance(0.25);
    EXPECT_EQ(shown(third).origin.y, 3 * 44);
    EXPECT_EQ(shownAlpha(inserted), 1);
    EXPECT_EQ(last->superview(), nullptr);
    EXPECT_EQ(cellSubviews(), table->visibleCells().size());
    EXPECT_EQ(table->dequeueReusableCellWithIdentifier("row"), last) << "back in the pool after its slide";
    expectRowsMatchData();
    EXPECT_TRUE(warnings.empty());
}

TEST_F(TableUpdateTest, ADeletedRowGoesOutAndItsCellIsReusedOnlyAfterItsAnimation)
{
    struct Case {
        const char* name;
        UITableViewRowAnimation animation;
        // Whether the leaving row grows transparent in place; the others are expected to move
        // sideways.
        bool fades;
        CGFloat dx; // where the leaving row goes sideways, in widths
    } cases[] = {
        { "fade", UITableViewRowAnimationFade, true, 0 },
        { "automatic", UITableViewRowAnimationAutomatic, true, 0 },
        { "left", UITableViewRowAnimationLeft, false, -1 },
        { "right", UITableViewRowAnimationRight, false, 1 },
    };
    make({ 200 });
    // The rounds share one table, which is one row shorter each time. What to expect is therefore
    // read from the data at the start of a round, not written out as numbers.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        source->ended.clear();
        auto doomed = cell(3);
        auto below = cell(4);
        // Read before the erase: row 10 now, row 9 after it.
        auto enteringBelow = source->data[0][10];
        source->data[0].erase(source->data[0].begin() + 3);
        table->deleteRowsAtIndexPaths({ row(3) }, c.animation);

        EXPECT_EQ(cell(3), below);
        EXPECT_EQ(table->indexPathForCell(doomed), std::nullopt);
        EXPECT_EQ(doomed->superview(), table) << "still on screen while it goes";
        // The row that comes up from below the bounds slides in from where it was.
        auto entering = cell(9);
        ASSERT_NE(entering, nullptr);
        EXPECT_EQ(text(9), enteringBelow);
        // It starts at 440, exactly at the lower edge, and glides up to 396.
        EXPECT_EQ(shown(entering).origin.y, 10 * 44);

        advance(0.15);
        EXPECT_GT(shown(below).origin.y, 3 * 44 + 5);
        EXPECT_LT(shown(below).origin.y, 4 * 44 - 5);
        EXPECT_LT(shown(entering).origin.y, 10 * 44 - 5);
        if (c.fades) {
            EXPECT_LT(shownAlpha(doomed), 0.9);
            EXPECT_EQ(shown(doomed).origin.x, 0);
        } else {
            // Multiplying by dx turns leftward travel positive, so one check serves both
            // directions: -100 * -1 and 100 * 1 both pass the 32 points asked for.
            EXPECT_GT(shown(doomed).origin.x * c.dx, 320 * 0.1);
        }
        // Null passes too, as when the pool is empty; what matters is that the leaving cell is not
        // handed out.
        EXPECT_NE(table->dequeueReusableCellWithIdentifier("row"), doomed) << "not reusable while it animates";
        EXPECT_TRUE(source->ended.empty());

        advance(0.25);
        EXPECT_EQ(doomed->superview(), nullptr);
        // The fade must not stay on the cell, or the next row to reuse it would be invisible.
        EXPECT_EQ(doomed->alpha(), 1);
        EXPECT_EQ(source->ended, (std::vector<std::shared_ptr<UITableViewCell>> { doomed }));
        EXPECT_EQ(cellSubviews(), table->visibleCells().size());
        expectRowsMatchData();
        // The next row to come on screen takes the deleted row's cell.
        size_t created = table->cellsCreated();
        // At offset 30 row 10 (440 to 484) comes into view while row 0 (0 to 44) still shows. No
        // cell is freed by the scrolling, so the new row has to take one from the pool.
        table->setContentOffset(CGPointMake(0, 30));
        EXPECT_EQ(cell(10), doomed);
        EXPECT_EQ(text(10), source->data[0][10]);
        EXPECT_EQ(table->cellsCreated(), created);
        // Back to the top, since the next round counts on rows 0 to 9 being the visible ones.
        table->setContentOffset(CGPointZero);
    }
    EXPECT_TRUE(warnings.empty());
}

TEST_F(TableUpdateTest, WithoutAnimationRowsJumpAndCellsGoBackAtOnce)
{
    make({ 50 });
    auto doomed = cell(0);
    source->data[0].erase(source->data[0].begin());
    source->data[0].insert(source->data[0].begin() + 5, "new");
    // The data already holds both changes. Sent singly, the deletion would be checked against 50
    // rows where 49 are expected; as a batch, 50 - 1 + 1 = 50 adds up.
    table->beginUpdates();
    table->deleteRowsAtIndexPaths({ row(0) }, UITableViewRowAnimationNone);
    table->insertRowsAtIndexPaths({ row(5) }, UITableViewRowAnimationNone);
    table->endUpdates();
    // No time has been advanced, so the cell must have left the table within endUpdates.
    EXPECT_EQ(doomed->superview(), nullptr);
    EXPECT_EQ(shown(cell(0)).origin.y, 0);
    EXPECT_EQ(text(5), "new");
    EXPECT_EQ(cellSubviews(), table->visibleCells().size());
    expectRowsMatchData();
    EXPECT_TRUE(warnings.empty());
}

TEST_F(TableUpdateTest, ABatchIsCheckedAndAnimatedAsOne)
{
    make({ 30 });
    auto second = cell(1);
    auto fifth = cell(4);
    // Deleted rows are named as they were, inserted ones as they are, whatever the order.
    source->data[0].erase(source->data[0].begin()); // "0"
    source->data[0].insert(source->data[0].begin() + 2, "new A");
    source->data[0].insert(source->data[0].begin() + 3, "new B");
    // Now: 1, 2, new A, new B, 3, 4 ...: old 1 -> 0, old 4 -> 5.
    table->beginUpdates();
    table->insertRowsAtIndexPaths({ row(2), row(3) }, UITableViewRowAnimationFade);
    table->beginUpdates(); // nested: still one batch
    table->deleteRowsAtIndexPaths({ row(0) }, UITableViewRowAnimationFade);
    table->endUpdates();
    // Row 1 still means the old row 1, because the inner endUpdates applies nothing.
    EXPECT_EQ(cell(1), second) << "nothing happens before the outer end";
    // A reloaded row is named by its old number: old row 2 is row 1 once "0" is gone. Its text is
    // changed only after this call, so the new cell has to be filled at the outer endUpdates.
    table->reloadRowsAtIndexPaths({ row(2) }, UITableViewRowAnimationFade);
    source->data[0][1] = "2 again";
    table->endUpdates();
    ASSERT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_EQ(cell(0), second);
    EXPECT_EQ(cell(5), fifth);
    EXPECT_EQ(text(1), "2 again") << "the reloaded row has a new cell";
    EXPECT_EQ(text(2), "new A");
    EXPECT_EQ(text(3), "new B");
    advance(0.15);
    EXPECT_GT(shown(fifth).origin.y, 4 * 44);
    EXPECT_LT(shown(fifth).origin.y, 5 * 44);
    advance(0.25);
    expectRowsMatchData();
    EXPECT_EQ(cellSubviews(), table->visibleCells().size());
}

TEST_F(TableUpdateTest, SectionsComeAndGoWithTheirHeaders)
{
    // Each section is 22 + 2 * 44 = 110 points high, so removing one moves everything below it up
    // by 110.
    make({ 2, 2, 2 }, true);
    // Section header height 22 in a plain table: 0 at 0, rows 22 and 66; 1 at 110; 2 at 220.
    auto header2 = table->headerViewForSection(2);
    ASSERT_NE(header2, nullptr);
    EXPECT_EQ(header2->frame().origin.y, 220);
    auto row20 = cell(0, 2);
    // The middle section goes, so old section 2 becomes 1 and its cells and header have to be
    // found under that number.
    source->data.erase(source->data.begin() + 1);
    table->deleteSections({ 1 }, UITableViewRowAnimationFade);
    ASSERT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(cell(0, 1), row20);
    EXPECT_EQ(table->headerViewForSection(1), header2) << "the header follows its section";
    EXPECT_EQ(header2->frame().origin.y, 110);
    EXPECT_EQ(shown(header2).origin.y, 220);
    advance(0.15);
    // Well away from both ends (220 and 110), so the header really is between them.
    EXPECT_GT(shown(header2).origin.y, 115);
    EXPECT_LT(shown(header2).origin.y, 215);
    advance(0.25);
    expectRowsMatchData();
    EXPECT_EQ(cellSubviews(), table->visibleCells().size());

    // The new section takes 22 + 3 * 44 = 154 points at the top, and the followed section becomes
    // 2 again.
    source->data.insert(source->data.begin(), std::vector<std::string> { "new.0", "new.1", "new.2" });
    table->insertSections({ 0 }, UITableViewRowAnimationTop);
    ASSERT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_EQ(cell(0, 2), row20);
    EXPECT_EQ(text(1, 0), "new.1");
    advance(0.4);
    expectRowsMatchData();
    // 154 for the new section and 110 for the next put this header at 264.
    EXPECT_EQ(table->rectForHeaderInSection(2).origin.y, 22 + 3 * 44 + 22 + 2 * 44);
    EXPECT_EQ(table->headerViewForSection(2), header2);
    EXPECT_EQ(header2->frame(), table->rectForHeaderInSection(2));
}

TEST_F(TableUpdateTest, CountsThatDoNotAddUpAreReportedAndTheTableShowsTheData)
{
    struct Case {
        const char* name;
        std::function<void(Sections&, UITableView&)> change;
        // The part of the message behind "UITableView: invalid update: ", which the loop puts in
        // front.
        std::string report;
    } cases[] = {
        { "two rows gone, one deleted",
            [](Sections& s, UITableView& t) {
                // Twenty rows less one deleted make 19, but the data has 18.
                s.data[0].erase(s.data[0].begin(), s.data[0].begin() + 2);
                t.deleteRowsAtIndexPaths({ row(0) }, UITableViewRowAnimationFade);
            },
            "invalid number of rows in section 0: 18 after the update, 20 before, 0 inserted and 1 deleted" },
        { "an insertion the data source did not make",
            [](Sections&, UITableView& t) { t.insertRowsAtIndexPaths({ row(1) }, UITableViewRowAnimationFade); },
            "invalid number of rows in section 0: 20 after the update, 20 before, 1 inserted and 0 deleted" },
        { "a row that was never there",
            [](Sections& s, UITableView& t) {
                // The count is right here (20 - 1 = 19), so it is the row number, past the end of
                // the old rows, that has to be caught.
                s.data[0].pop_back();
                t.deleteRowsAtIndexPaths({ row(25) }, UITableViewRowAnimationLeft);
            },
            "row {0, 25} to delete, reload or move does not exist before the update" },
        { "a section inserted in the data only",
            [](Sections& s, UITableView& t) {
                s.data.push_back({ "x" });
                // An update naming no row, followed by a reload. The loop expects one warning from
                // the two together, whichever of them meets the extra section.
                t.insertRowsAtIndexPaths({}, UITableViewRowAnimationFade);
                t.reloadRowsAtIndexPaths({ row(0) }, UITableViewRowAnimationFade);
            },
            "invalid number of sections: 2 after the update, 1 before, 0 inserted and 0 deleted" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        warnings.clear();
        // Back to one section, as the last case adds another.
        source->data.assign(1, {});
        for (int i = 0; i < 20; ++i)
            source->data[0].push_back(std::string(c.name) + " " + std::to_string(i));
        // Only in the first round, and after the data is filled: make({}) adds no sections of its
        // own.
        if (!table)
            make({});
        // Gives the table 20 rows as its count before the update, whatever the previous round
        // left.
        table->reloadData();
        c.change(*source, *table);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("UITableView: invalid update: " + c.report), std::string::npos) << warnings[0];
        // Nothing is half done: the rows show the data as it now is, no cell is left behind.
        EXPECT_EQ(table->numberOfSections(), long(source->data.size()));
        EXPECT_EQ(table->numberOfRowsInSection(0), long(source->data[0].size()));
        expectRowsMatchData();
        EXPECT_EQ(cellSubviews(), table->visibleCells().size());
        // Time passes so that an animation wrongly started for the refused update would show
        // itself in leftover cells.
        advance(0.5);
        EXPECT_EQ(cellSubviews(), table->visibleCells().size());
    }
    // An endUpdates without its begin is reported and changes nothing.
    warnings.clear();
    table->endUpdates();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("endUpdates without beginUpdates"), std::string::npos);
}

TEST_F(TableUpdateTest, DeletingTheLastRowsAtTheBottomBringsTheOffsetBack)
{
    make({ 30 });
    // 30 * 44 - 440 = 880 is the end of the content, with rows 20 to 29 in view.
    table->setContentOffset(CGPointMake(0, 30 * 44 - 440));
    host->drain();
    for (int i = 0; i < 5; ++i)
        source->data[0].pop_back();
    table->deleteRowsAtIndexPaths({ row(25), row(26), row(27), row(28), row(29) }, UITableViewRowAnimationFade);
    // The content is now 1100 high, so the furthest offset is 660. Left at 880, the table would
    // show five rows and then blank space.
    EXPECT_EQ(table->contentOffset().y, 25 * 44 - 440);
    advance(0.4);
    expectRowsMatchData();
    EXPECT_EQ(table->indexPathsForVisibleRows().back(), row(24));
    EXPECT_EQ(cellSubviews(), table->visibleCells().size());
}

// --- Collections ---

class Tiles : public UICollectionViewDataSource, public UICollectionViewDelegate {
public:
    long numberOfSectionsInCollectionView(UICollectionView&) override { return 1; }
    long numberOfItemsInSection(UICollectionView&, long) override { return long(items.size()); }
    std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& ip) override
    {
        auto cell = view.dequeueReusableCellWithReuseIdentifier("tile", ip);
        // The tag stands for the item, so the tests can tell which one a cell shows. It is set on
        // every call because the cell may have shown another.
        cell->setTag(items[size_t(ip.item())]);
        return cell;
    }
    std::vector<long> items;
};

TEST_F(TableUpdateTest, ACollectionBatchAppliesOnceAndReportsABadOne)
{
    auto tiles = std::make_shared<Tiles>();
    for (long i = 0; i < 12; ++i)
        tiles->items.push_back(100 + i);
    auto layout = UICollectionViewFlowLayout::create();
    layout->itemSize = CGSizeMake(100, 100);
    // Three tiles fill the width exactly (3 * 100 + 2 * 10 = 320), so item 1 starts at x = 110.
    layout->minimumInteritemSpacing = 10;
    auto view = UICollectionView::create(CGRectMake(0, 0, 320, 568), layout);
    // The data source dequeues by this identifier without a fallback, so the class has to be
    // registered before any cell is asked for.
    view->registerClassForCellWithReuseIdentifier<UICollectionViewCell>("tile");
    view->setDataSource(tiles);
    view->setDelegate(tiles);
    window->addSubview(view);
    host->drain();
    auto first = view->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(0, 0));
    auto second = view->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(1, 0));
    // Empty until the completion is called, which keeps "not yet called" apart from "called with
    // false".
    std::optional<bool> completed;
    // Delete the first, insert two at the end (new numbering): one change.
    tiles->items.erase(tiles->items.begin());
    // 12 - 1 + 2 = 13 items, so the two new ones are 11 and 12 in the new numbering, even though
    // the insertion is given before the deletion.
    tiles->items.push_back(200);
    tiles->items.push_back(201);
    view->performBatchUpdates([&] {
        view->insertItemsAtIndexPaths({ NSIndexPath::indexPathForItem(11, 0), NSIndexPath::indexPathForItem(12, 0) });
        view->deleteItemsAtIndexPaths({ NSIndexPath::indexPathForItem(0, 0) });
    }, [&](bool finished) { completed = finished; });
    ASSERT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_EQ(view->indexPathForCell(second), NSIndexPath::indexPathForItem(0, 0));
    EXPECT_EQ(first->superview(), view) << "the deleted item fades out first";
    // Already item 0, but still drawn at its old place; it glides to x = 0.
    EXPECT_EQ(shown(second).origin.x, 110);
    advance(0.15);
    EXPECT_GT(shown(second).origin.x, 5);
    EXPECT_LT(shown(second).origin.x, 105);
    // Tests whether the optional is empty, not the value in it: the completion has to wait for the
    // animation.
    EXPECT_FALSE(completed);
    advance(0.25);
    EXPECT_EQ(completed, true);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(shown(second).origin, CGPointMake(0, 0));
    for (auto& ip : view->indexPathsForVisibleItems())
        EXPECT_EQ(view->cellForItemAtIndexPath(ip)->tag(), tiles->items[size_t(ip.item())]);

    // One item too many: reported, reloaded, completion told it did not finish.
    completed.reset();
    // Two items are added but only one is announced: 13 + 1 = 14 against 15.
    tiles->items.push_back(300);
    tiles->items.push_back(301);
    view->performBatchUpdates([&] { view->insertItemsAtIndexPaths({ NSIndexPath::indexPathForItem(0, 0) }); }, [&](bool finished) { completed = finished; });
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("UICollectionView: invalid update: invalid number of rows in section 0: 15 after the update, 13 before, 1 inserted and 0 deleted"),
        std::string::npos) << warnings[0];
    host->drain();
    // An empty optional does not equal false, so this passes only if the completion was really
    // called, and told that the update did not finish.
    EXPECT_EQ(completed, false);
    EXPECT_EQ(view->numberOfItemsInSection(0), 15);
    for (auto& ip : view->indexPathsForVisibleItems())
        EXPECT_EQ(view->cellForItemAtIndexPath(ip)->tag(), tiles->items[size_t(ip.item())]);
}

} // namespace
