// Table separators, checked on the rendered table (scale 2, so a hairline is one pixel row): where
// they are, how far they are inset, their colour, the grouped style's section edges, the plain
// style's empty rows, selection, reuse and updates.
#include "ScreensTest.h"

#include <CoreGraphics/CGImage.h>
#include <UIKit/UIColor.h>
#include <UIKit/UILabel.h>
#include <UIKit/UITableView.h>
#include <UIKit/UITableViewCell.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

struct RGB {
    int r, g, b;
    bool operator==(const RGB&) const = default;
};

std::ostream& operator<<(std::ostream& os, const RGB& c) { return os << "rgb(" << c.r << "," << c.g << "," << c.b << ")"; }

const RGB kWhite { 255, 255, 255 };
const RGB kStandardLine { 200, 199, 204 };
const RGB kGroupedBackground { 239, 239, 244 };

class Rows : public UITableViewDataSource, public UITableViewDelegate {
public:
    long numberOfSectionsInTableView(UITableView&) override { return long(counts.size()); }
    long numberOfRowsInSection(UITableView&, long s) override { return counts[size_t(s)]; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, const NSIndexPath& ip) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell)
            cell = UITableViewCell::create(UITableViewCellStyleDefault, std::string("row"));
        cell->textLabel()->setText("Row " + std::to_string(ip.row));
        if (auto it = ownInsets.find(ip.row); it != ownInsets.end())
            cell->setSeparatorInset(it->second);
        return cell;
    }
    std::vector<long> counts { 3 };
    std::map<long, UIEdgeInsets> ownInsets; // by row, in every section
};

class SeparatorTest : public ScreensTest {
protected:
    void make(UITableViewStyle style, std::vector<long> counts, CGFloat height = 400)
    {
        source->counts = std::move(counts);
        table = UITableView::create(CGRectMake(0, 0, 320, height), style);
        table->setDataSource(source);
        table->setDelegate(source);
        window->addSubview(table);
        host->drain();
    }
    void render() { picture = host->renderView(table); }
    // The colour at `x` points across, pixel row `py`.
    RGB at(CGFloat x, long py) const
    {
        uint32_t v = picture->pixelAt(size_t(x * 2), size_t(py));
        return { int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff) };
    }
    // The pixel row of a hairline whose bottom edge is at `y` points.
    static long lineRow(CGFloat y) { return long(y * 2) - 1; }
    // Mid-animation the lines may sit a fraction of a pixel off: close to the line's colour.
    static bool nearLine(const RGB& c) { return std::abs(c.r - 200) <= 16 && std::abs(c.g - 199) <= 16 && std::abs(c.b - 204) <= 16; }

    std::shared_ptr<Rows> source = std::make_shared<Rows>();
    std::shared_ptr<UITableView> table;
    CGImageRef picture;
};

// A plain table of three rows 44 high in 400 points: the rows' lines at 44, 88, 132 and, below the
// last row, empty rows' lines at 176 ... 396.
TEST_F(SeparatorTest, PlainTablesDrawInsetHairlinesUnderRowsAndEmptyRows)
{
    struct Case {
        const char* name;
        std::function<void(UITableView&)> setUp;
        RGB colour;
        CGFloat left, right; // where the line starts and stops, in points
        int rowLines; // lines under the three rows
        bool emptyRows;
    } cases[] = {
        { "default", [](UITableView&) {}, kStandardLine, 15, 320, 3, true },
        { "style none", [](UITableView& t) { t.setSeparatorStyle(UITableViewCellSeparatorStyleNone); }, kStandardLine, 15, 320, 0, false },
        { "a table footer view, even of no height", [](UITableView& t) { t.setTableFooterView(UIView::create(CGRectZero)); }, kStandardLine, 15, 320, 3, false },
        { "colour and inset of the table",
            [](UITableView& t) {
                t.setSeparatorColor(UIColor::colorWithRed(1, 0, 0, 1));
                t.setSeparatorInset(UIEdgeInsetsMake(0, 50, 0, 20));
            },
            { 255, 0, 0 }, 50, 300, 3, true },
        { "set on the fields before the first layout",
            [](UITableView& t) {
                t.separatorColor = UIColor::colorWithRed(0, 0, 1, 1);
                t.separatorStyle = UITableViewCellSeparatorStyleSingleLine;
                t.reloadData();
            },
            { 0, 0, 255 }, 15, 320, 3, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        source = std::make_shared<Rows>();
        if (table)
            table->removeFromSuperview();
        make(UITableViewStylePlain, { 3 });
        c.setUp(*table);
        host->drain();
        render();
        for (int k = 1; k <= 9; ++k) {
            SCOPED_TRACE("line " + std::to_string(k));
            const long py = lineRow(44 * k);
            const bool drawn = k <= 3 ? k <= c.rowLines : c.emptyRows;
            const RGB background = kWhite; // the cells' and the plain table's
            if (!drawn) {
                EXPECT_EQ(at(160, py), background);
                continue;
            }
            EXPECT_EQ(at(c.left + 0.5, py), c.colour) << "from the inset on";
            EXPECT_EQ(at(c.right - 0.5, py), c.colour);
            EXPECT_EQ(at(c.left - 0.5, py), background) << "not before the inset";
            if (c.right < 320) {
                EXPECT_EQ(at(c.right + 0.5, py), background);
            }
            EXPECT_EQ(at(160, py - 1), background) << "one pixel thick";
            EXPECT_EQ(at(160, py + 1), background);
        }
    }
}

TEST_F(SeparatorTest, ACellsOwnInsetWinsOverTheTables)
{
    source->ownInsets[1] = UIEdgeInsetsMake(0, 0, 0, 0);
    source->ownInsets[2] = UIEdgeInsetsMake(0, 100, 0, 0);
    make(UITableViewStylePlain, { 3 });
    render();
    EXPECT_EQ(at(0.5, lineRow(44)), kWhite) << "row 0 keeps the table's inset";
    EXPECT_EQ(at(15.5, lineRow(44)), kStandardLine);
    EXPECT_EQ(at(0.5, lineRow(88)), kStandardLine) << "row 1 runs from the edge";
    EXPECT_EQ(at(99.5, lineRow(132)), kWhite) << "row 2 from 100 points";
    EXPECT_EQ(at(100.5, lineRow(132)), kStandardLine);
    EXPECT_EQ(at(15.5, lineRow(176)), kStandardLine) << "empty rows keep the table's inset";
    auto cell = table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(2, 0));
    EXPECT_EQ(cell->separatorInset(), UIEdgeInsetsMake(0, 100, 0, 0));
    EXPECT_EQ(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0))->separatorInset(), table->separatorInset);
}

// Two grouped sections of two rows and one row: full-width lines close each section, inset ones
// part its rows, the last row has no inset line, and nothing is drawn below the content.
TEST_F(SeparatorTest, GroupedSectionsAreClosedByFullWidthLines)
{
    make(UITableViewStyleGrouped, { 2, 1 });
    render();
    const CGRect first = table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0));
    const CGRect second = table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0));
    const CGRect only = table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 1));
    ASSERT_GT(only.origin.y, CGRectGetMaxY(second) + 10) << "a gap between the sections";

    struct Probe {
        const char* name;
        long py;
        RGB atEdge, inside; // at 5 points (inside the inset) and at 160 points
    } probes[] = {
        { "above the first row", long(first.origin.y * 2), kStandardLine, kStandardLine },
        { "under the first row", lineRow(CGRectGetMaxY(first)), kWhite, kStandardLine },
        { "under the section's last row", lineRow(CGRectGetMaxY(second)), kStandardLine, kStandardLine },
        { "the gap", long((CGRectGetMaxY(second) + 5) * 2), kGroupedBackground, kGroupedBackground },
        { "above the one-row section", long(only.origin.y * 2), kStandardLine, kStandardLine },
        { "under it", lineRow(CGRectGetMaxY(only)), kStandardLine, kStandardLine },
        { "below the content", lineRow(CGRectGetMaxY(only) + 44), kGroupedBackground, kGroupedBackground },
    };
    for (const auto& p : probes) {
        EXPECT_EQ(at(5, p.py), p.atEdge) << p.name;
        EXPECT_EQ(at(160, p.py), p.inside) << p.name;
    }
    EXPECT_EQ(at(160, long(first.origin.y * 2) + 1), kWhite) << "the top line is one pixel";
    EXPECT_EQ(at(160, lineRow(CGRectGetMaxY(second)) - 1), kWhite);

    table->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    render();
    for (const auto& p : probes)
        EXPECT_NE(at(160, p.py), kStandardLine) << p.name << " with style none";
}

TEST_F(SeparatorTest, TheLineGivesWayToTheSelectionBackground)
{
    make(UITableViewStylePlain, { 3 });
    auto first = table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0));
    auto second = table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0));
    table->selectRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0), false, UITableViewScrollPositionNone);
    render();
    const RGB selection = at(160, 20);
    ASSERT_NE(selection, kWhite);
    EXPECT_EQ(at(160, lineRow(44)), selection) << "no line under the selected row";
    EXPECT_EQ(at(160, lineRow(88)), kStandardLine) << "the next row keeps its line";

    // Highlighted rows hide it too; a row that shows no selection keeps it.
    table->deselectRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0), false);
    second->setHighlighted(true);
    first->setSelectionStyle(UITableViewCellSelectionStyleNone);
    first->setSelected(true);
    render();
    EXPECT_EQ(at(160, lineRow(44)), kStandardLine);
    EXPECT_NE(at(160, lineRow(88)), kStandardLine);
    second->setHighlighted(false);
    render();
    EXPECT_EQ(at(160, lineRow(88)), kStandardLine);
}

// Cells scrolled into view come from the pool with their lines; a grouped cell that was a
// section's last and is reused in the middle of one gets an inset line again.
TEST_F(SeparatorTest, ReusedCellsTakeTheLineOfTheirNewRow)
{
    make(UITableViewStyleGrouped, { 1, 1, 1, 30 }, 300);
    const size_t created = table->cellsCreated();
    table->setContentOffset(CGPointMake(0, table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(10, 3)).origin.y));
    host->drain();
    EXPECT_LT(table->cellsCreated() - created, table->visibleCells().size()) << "reused cells among them";
    render();
    for (long r = 10; r < 15; ++r) {
        CGFloat bottom = CGRectGetMaxY(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(r, 3))) - table->contentOffset().y;
        EXPECT_EQ(at(5, lineRow(bottom)), kWhite) << r;
        EXPECT_EQ(at(160, lineRow(bottom)), kStandardLine) << r;
        EXPECT_EQ(at(160, lineRow(bottom - 44) + 1), kWhite) << "no section edge on top of row " << r;
    }
}

// During an animated insertion each line moves with its row and the empty rows' lines move with
// the end of the content; at the end the last row of a grouped section changes its line.
TEST_F(SeparatorTest, LinesFollowTheirRowsThroughAnimatedUpdates)
{
    make(UITableViewStylePlain, { 3 });
    source->counts = { 4 };
    table->insertRowsAtIndexPaths({ NSIndexPath::indexPathForRow(0, 0) }, UITableViewRowAnimationFade);
    advance(0.15); // half way: the curve is symmetric, so every glide is at its middle
    render();
    // Row 0 -> 1 (line 44 -> 88), row 1 -> 2 (88 -> 132) and row 2 -> 3 (132 -> 176) are half way;
    // so is the end of the content, and with it the empty rows' lines (176 -> 220, 220 -> 264).
    for (CGFloat y : { 66.0, 110.0, 154.0, 198.0, 242.0 }) {
        EXPECT_TRUE(nearLine(at(300, lineRow(y)))) << y << ": " << at(300, lineRow(y));
    }
    for (CGFloat y : { 88.0, 132.0, 176.0, 220.0 }) {
        EXPECT_EQ(at(300, lineRow(y)), kWhite) << "nothing left at " << y;
    }
    advance(0.2);
    render();
    for (int k = 1; k <= 9; ++k)
        EXPECT_EQ(at(300, lineRow(44 * k)), kStandardLine) << k;
    EXPECT_EQ(at(300, lineRow(66)), kWhite);

    // Grouped: deleting the last row makes the one above the section's last.
    if (table)
        table->removeFromSuperview();
    source = std::make_shared<Rows>();
    make(UITableViewStyleGrouped, { 3 });
    const CGRect middle = table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0));
    source->counts = { 2 };
    table->deleteRowsAtIndexPaths({ NSIndexPath::indexPathForRow(2, 0) }, UITableViewRowAnimationFade);
    advance(0.4);
    render();
    EXPECT_EQ(at(5, lineRow(CGRectGetMaxY(middle))), kStandardLine) << "now the section's edge";
    EXPECT_EQ(at(5, lineRow(CGRectGetMaxY(middle) + 44)), kGroupedBackground) << "the deleted row's edge has gone";
}

} // namespace
