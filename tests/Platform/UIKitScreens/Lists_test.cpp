// Scroll views, tables and collections driven by synthetic drags on the clock.
#include "ScreensTest.h"

#include <Foundation/RunLoop.h>
#include <QuartzCore/CALayer.h>
#include <UIKit/UICollectionView.h>
#include <UIKit/UICollectionViewFlowLayout.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScrollView.h>
#include <UIKit/UITableView.h>
#include <UIKit/UITableViewCell.h>

#include <map>
#include <set>

namespace {

// --- Scroll views ---

class ScrollLog : public UIScrollViewDelegate {
public:
    // Counts each offset report without logging it, so the number of frames in a drag does not
    // disturb the exact event lists the tests compare.
    void scrollViewDidScroll(UIScrollView&) override { ++scrolls; }
    void scrollViewWillBeginDragging(UIScrollView&) override
    {
        events.push_back("willBeginDragging");
        // Sampled inside the callback because the tracking mode lasts only as long as the drag; by
        // the time the pan call returns, the main loop is back in its default mode.
        modeWhileDragging = RunLoop::main().currentMode();
    }
    // The flag is folded into the logged text, so one string comparison checks both the order of
    // the call and whether deceleration followed.
    void scrollViewDidEndDragging(UIScrollView&, bool decelerate) override { events.push_back(decelerate ? "didEndDragging(decelerate)" : "didEndDragging"); }
    void scrollViewWillBeginDecelerating(UIScrollView&) override { events.push_back("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(UIScrollView& s) override
    {
        events.push_back("didEndDecelerating");
        // Taken at the moment of the callback, so a test can check where the content was when the
        // delegate heard about the stop, not where it is later.
        restingOffset = s.contentOffset();
    }
    void scrollViewDidEndScrollingAnimation(UIScrollView&) override { events.push_back("didEndScrollingAnimation"); }
    std::vector<std::string> events;
    int scrolls = 0;
    std::string modeWhileDragging;
    CGPoint restingOffset;
};

class ScrollTest : public ScreensTest { };

// Four pages of 320 points give resting offsets 0, 320, 640 and 960. The steps build on each
// other: each drag starts from the page the previous one settled on, so changing one shifts the
// expectations below it.
TEST_F(ScrollTest, PagingSettlesOnPagesAfterDragsAndFlicks)
{
    auto pager = UIScrollView::create(CGRectMake(0, 0, 320, 200));
    pager->setContentSize(CGSizeMake(320 * 4, 200));
    pager->pagingEnabled = true;
    window->addSubview(pager);
    auto log = std::make_shared<ScrollLog>();
    pager->setDelegate(log);

    // A slow drag past half a page lands on the next page.
    host->pan(CGPointMake(250, 100), CGPointMake(50, 100), 2.0, 40);
    EXPECT_EQ(log->modeWhileDragging, UITrackingRunLoopMode);
    EXPECT_EQ(RunLoop::main().currentMode(), NSDefaultRunLoopMode) << "the tracking mode ends with the drag";
    // The pan returns when the finger lifts, with the content still between pages. The clock has
    // to move on before the resting page and the end of deceleration can be checked.
    advance(1);
    // The finger travelled 200 points, more than the 160 of half a page, so the pager goes on to
    // 320 instead of back to 0.
    EXPECT_EQ(pager->contentOffset(), CGPointMake(320, 0));
    EXPECT_EQ(log->events, (std::vector<std::string> { "willBeginDragging", "didEndDragging(decelerate)", "willBeginDecelerating", "didEndDecelerating" }));
    EXPECT_GT(log->scrolls, 10);

    // A short slow drag springs back to the same page.
    log->events.clear();
    // Fifty points from page offset 320 reaches at most 370, short of the halfway mark at 480, and
    // the finger is too slow to count as a flick.
    host->pan(CGPointMake(200, 100), CGPointMake(150, 100), 2.0, 40);
    advance(1);
    EXPECT_EQ(pager->contentOffset(), CGPointMake(320, 0));

    // A quick flick turns one page, however short.
    host->pan(CGPointMake(200, 100), CGPointMake(140, 100), 0.1, 5);
    advance(1);
    // The flick covers 60 points in 0.1 seconds, about 600 points a second. By distance alone it
    // would fall back to 320, so only its speed can explain the turn to 640.
    EXPECT_EQ(pager->contentOffset(), CGPointMake(640, 0));

    // Beyond the last page the content rubber-bands and comes back.
    pager->setContentOffset(CGPointMake(960, 0));
    // The last page rests at 1280 - 320 = 960, so this pull of 100 points to the left goes wholly
    // past the end. It also drifts 50 points upward, which must leave no vertical offset because
    // the content is exactly as tall as the pager.
    host->pan(CGPointMake(100, 100), CGPointMake(0, 50), 1.0, 20);
    // Checked before the clock moves on, while the content is still pulled out. Without resistance
    // the offset would be 960 + 100 = 1060, so it has to lie strictly between the two.
    EXPECT_GT(pager->contentOffset().x, 960);
    EXPECT_LT(pager->contentOffset().x, 960 + 100) << "the pull is resisted";
    advance(1);
    EXPECT_EQ(pager->contentOffset(), CGPointMake(960, 0));
    EXPECT_FALSE(pager->isDecelerating());
}

// The content is 5000 points tall in a 400 point view, so the offset can run from 0 to 4600 and
// leaves the flick plenty of room to coast without meeting the end.
TEST_F(ScrollTest, DecelerationCoastsAndALaterPlainSetCancelsAnAnimation)
{
    auto scroll = UIScrollView::create(CGRectMake(0, 0, 320, 400));
    scroll->setContentSize(CGSizeMake(320, 5000));
    window->addSubview(scroll);
    auto log = std::make_shared<ScrollLog>();
    scroll->setDelegate(log);

    host->pan(CGPointMake(160, 350), CGPointMake(160, 150), 0.15, 6);
    // The offset at the moment the finger lifts is the baseline: any growth after this comes from
    // deceleration, not from the drag.
    CGFloat released = scroll->contentOffset().y;
    EXPECT_TRUE(scroll->isDecelerating());
    // A short step lands in the middle of the coast; the longer one further down lets it run out.
    advance(0.2);
    EXPECT_GT(scroll->contentOffset().y, released) << "it coasts on";
    advance(4);
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(log->events.back(), "didEndDecelerating");
    EXPECT_GT(log->restingOffset.y, released + 100);
    EXPECT_LE(log->restingOffset.y, 5000 - 400);

    // An animated move ends with its delegate call; a plain set during one stops it silently.
    log->events.clear();
    scroll->setContentOffset(CGPointMake(0, 100), true);
    advance(0.5);
    EXPECT_EQ(scroll->contentOffset(), CGPointMake(0, 100));
    // An exact match, so it also shows that an animated move reports neither dragging nor
    // decelerating.
    EXPECT_EQ(log->events, (std::vector<std::string> { "didEndScrollingAnimation" }));
    log->events.clear();
    scroll->setContentOffset(CGPointMake(0, 1000), true);
    // Stops part way through the animation; letting it finish here would log its end call and
    // leave nothing for the plain set to cancel.
    advance(0.1);
    scroll->setContentOffset(CGPointMake(0, 20));
    // Waits well past the time the animation would have needed. If it were still alive, it would
    // move the offset away from 20 or log its end within this second.
    advance(1);
    EXPECT_EQ(scroll->contentOffset(), CGPointMake(0, 20));
    EXPECT_TRUE(log->events.empty());
}

// --- Tables ---

class Rows : public UITableViewDataSource, public UITableViewDelegate {
public:
    // Reads the live vector, so a test that edits rows changes the answer at once. The table has
    // to be told about such an edit with a matching update or a reload.
    long numberOfRowsInSection(UITableView&, long) override { return long(rows.size()); }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, const NSIndexPath& ip) override
    {
        // Gives null while no finished cell waits for reuse, and only then is a new one created,
        // under the same identifier so that it can come back here later.
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell)
            cell = UITableViewCell::create(UITableViewCellStyleSubtitle, std::string("row"));
        // Set for new and reused cells alike, because a reused one still carries the text of the
        // row it showed before.
        cell->textLabel()->setText(rows[ip.row]);
        return cell;
    }
    bool canEditRowAtIndexPath(UITableView&, const NSIndexPath&) override { return true; }
    void commitEditingStyle(UITableView& table, UITableViewCellEditingStyle style, const NSIndexPath& ip) override
    {
        // Any other editing style leaves both the data and the table untouched.
        if (style != UITableViewCellEditingStyleDelete)
            return;
        // The data goes first and the table second, because the table compares its update with the
        // row count it gets from this object. The other way round the count would still be the old
        // one when the deletion is announced.
        rows.erase(rows.begin() + ip.row);
        table.deleteRowsAtIndexPaths({ ip }, UITableViewRowAnimationFade);
    }
    void didSelectRowAtIndexPath(UITableView&, const NSIndexPath& ip) override { selected.push_back(ip.row); }
    std::vector<std::string> rows;
    std::vector<long> selected;
};

class TableTest : public ScreensTest {
protected:
    void SetUp() override
    {
        // The base fixture has to be set up first, since the window and the host used below come
        // from it.
        ScreensTest::SetUp();
        rows = std::make_shared<Rows>();
        for (int i = 0; i < 200; ++i)
            rows->rows.push_back("Row " + std::to_string(i));
        table = UITableView::create(CGRectMake(0, 0, 320, 440));
        table->setDataSource(rows);
        table->setDelegate(rows);
        window->addSubview(table);
        // Lets pending work run, so that each test starts with a table that already shows its
        // first screen of rows.
        host->drain();
    }
    std::shared_ptr<Rows> rows;
    std::shared_ptr<UITableView> table;
};

// Drags a long way through the table and checks that the number of cells created stays near one
// screenful, while the rows shown keep changing and keep their right texts.
TEST_F(TableTest, ReusesCellsWhileDraggedThroughHundredsOfRows)
{
    EXPECT_EQ(table->contentSize().height, 200 * 44);
    // Rows are 44 points tall and the table 440, so exactly ten fit while the offset is 0.
    EXPECT_EQ(table->indexPathsForVisibleRows().size(), 10u);
    size_t firstScreen = table->cellsCreated();
    std::set<std::string> seen;
    for (int i = 0; i < 12; ++i) {
        // Each drag moves 360 points, less than the 440 of the table. Twelve of them come to 4320
        // points, or some 98 rows, before any coasting is added.
        host->pan(CGPointMake(160, 400), CGPointMake(160, 40), 0.6, 12);
        advance(0.4);
        // Collected after every drag, because a cell's text is overwritten once it is reused for a
        // row further down.
        for (auto& c : table->visibleCells())
            seen.insert(*c->textLabel()->text());
    }
    EXPECT_GT(table->contentOffset().y, 12 * 300);
    // At an offset that is not a multiple of 44 the table touches eleven rows instead of ten, so a
    // few cells beyond the first screen are legitimate; one for each new row would be far over the
    // limit.
    EXPECT_LE(table->cellsCreated(), firstScreen + 3) << "rows come from the reuse pool";
    EXPECT_GT(seen.size(), 100u);
    // Every visible cell shows its own row.
    for (auto& ip : table->indexPathsForVisibleRows())
        EXPECT_EQ(*table->cellForRowAtIndexPath(ip)->textLabel()->text(), "Row " + std::to_string(ip.row));
}

// Goes from selection through the swipe to the deletion. The row numbers matter: row 2 is selected
// and row 3 deleted, so the selection must survive without being renumbered.
TEST_F(TableTest, TapSelectsAndSwipeOffersDeleteWithItsConfirmationText)
{
    // Row 2 covers 88 to 132 points, so a tap at 108 falls well inside it.
    host->tap(CGPointMake(100, 44 * 2 + 20));
    EXPECT_EQ(rows->selected, (std::vector<long> { 2 }));
    EXPECT_EQ(table->indexPathForSelectedRow(), NSIndexPath::indexPathForRow(2, 0));
    EXPECT_TRUE(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(2, 0))->isSelected());

    // Starts and ends inside row 3, which covers 132 to 176. The finger moves 160 points left and
    // drifts 2 down, so the sideways direction has to win over scrolling.
    host->pan(CGPointMake(280, 44 * 3 + 20), CGPointMake(120, 44 * 3 + 22), 0.15, 5);
    // An assertion rather than an expectation, since everything after it needs the delete button
    // of this row.
    ASSERT_EQ(table->rowShowingDeleteConfirmation(), NSIndexPath::indexPathForRow(3, 0));
    EXPECT_EQ(table->contentOffset().y, 0) << "a sideways swipe does not scroll";
    auto cell = table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(3, 0));
    // The button is needed as a view, both for its accessibility text and as the target of a tap.
    // The dynamic cast gives null if it is not one, and the next line ends the test then.
    auto button = std::dynamic_pointer_cast<UIView>(cell->deleteConfirmationButton());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->accessibilityText(), std::optional<std::string>("删除"));
    host->drain();
    host->tap(button);
    EXPECT_EQ(rows->rows.size(), 199u);
    // The tap reached the data source's commit method, which erased index 3, so the old row 4 now
    // stands there.
    EXPECT_EQ(rows->rows[3], "Row 4");
    // Lets the deletion's animation finish, so that the frame read below is the final one.
    advance(0.5);
    EXPECT_EQ(*table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(3, 0))->textLabel()->text(), "Row 4");
    EXPECT_EQ(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(3, 0))->frame().origin.y, 3 * 44);
    EXPECT_EQ(table->contentSize().height, 199 * 44);
    EXPECT_EQ(table->indexPathForSelectedRow(), NSIndexPath::indexPathForRow(2, 0)) << "the selection above stays";
}

// The data source is two rows shorter but the table hears of only one deletion: from 200 rows it
// would expect 199 and finds 198. The data source's count must win, with the visible cells filled
// afresh from it.
TEST_F(TableTest, AnUpdateThatDisagreesWithTheDataSourceReloadsInsteadOfStopping)
{
    rows->rows.erase(rows->rows.begin(), rows->rows.begin() + 2);
    // Claims one deletion where two happened.
    table->deleteRowsAtIndexPaths({ NSIndexPath::indexPathForRow(0, 0) }, UITableViewRowAnimationFade);
    EXPECT_EQ(table->numberOfRowsInSection(0), 198);
    EXPECT_EQ(*table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0))->textLabel()->text(), "Row 2");
}

// --- Collections ---

class Tile : public UICollectionViewCell {
public:
    // The label is added after construction, once the content view can be reached through the
    // finished object. It gets no frame here, so a test that wants it drawn has to set one.
    static std::shared_ptr<Tile> create(CGRect frame)
    {
        auto t = makeObject<Tile>(frame);
        t->label = UILabel::create();
        t->contentView()->addSubview(t->label);
        return t;
    }
    // How often the cell entered a view tree and was laid out.
    void didMoveToSuperview() override { superviewMoves += superview() != nullptr; }
    void layoutSubviews() override
    {
        // The base class does its own layout first; the counter only records that a pass took
        // place.
        UICollectionViewCell::layoutSubviews();
        ++layouts;
    }
    std::shared_ptr<UILabel> label;
    int superviewMoves = 0;
    int layouts = 0;

protected:
    explicit Tile(CGRect frame) : UICollectionViewCell(frame) {}
};

class Tiles : public UICollectionViewDataSource, public UICollectionViewDelegate, public UICollectionViewDelegateFlowLayout {
public:
    long numberOfSectionsInCollectionView(UICollectionView&) override { return long(items.size()); }
    long numberOfItemsInSection(UICollectionView&, long s) override { return long(items[s].size()); }
    std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& ip) override
    {
        // The static cast holds because the fixture registers Tile under this identifier before
        // the view gets its data source. Registering another class for it would make the cast
        // invalid without any error.
        auto cell = std::static_pointer_cast<Tile>(view.dequeueReusableCellWithReuseIdentifier("tile", ip));
        cell->label->setText(items[ip.section][ip.item()]);
        return cell;
    }
    std::shared_ptr<UICollectionReusableView> viewForSupplementaryElementOfKind(UICollectionView& view, const std::string& kind, const NSIndexPath& ip) override
    {
        // Counts requests, not headers: a reused header adds to it just as a new one does, which
        // is how a test can tell that a reload asked again.
        ++headersAsked;
        return view.dequeueReusableSupplementaryViewOfKind(kind, "header", ip);
    }
    std::optional<CGSize> sizeForItemAtIndexPath(UICollectionView&, UICollectionViewFlowLayout&, const NSIndexPath& ip) override
    {
        // With no sizes the delegate gives no answer and the layout's own itemSize applies. The
        // check also keeps the remainder below from dividing by zero.
        if (sizes.empty())
            return std::nullopt;
        // Sizes repeat through the items: with three sizes, item 4 gets the one at index 1.
        return sizes[size_t(ip.item()) % sizes.size()];
    }
    // Item 1 of every section refuses selection, which gives the tests a fixed item to be turned
    // down on.
    bool shouldSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& ip) override { return ip.item() != 1; }
    void didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& ip) override { log.push_back("select " + ip.description()); }
    void didDeselectItemAtIndexPath(UICollectionView&, const NSIndexPath& ip) override { log.push_back("deselect " + ip.description()); }
    bool shouldShowMenuForItemAtIndexPath(UICollectionView&, const NSIndexPath&) override { return true; }
    bool canPerformAction(UICollectionView&, const std::string& action, const NSIndexPath&) override { return action == "copy:"; }
    void performAction(UICollectionView&, const std::string& action, const NSIndexPath& ip) override { log.push_back(action + " " + ip.description()); }

    // The outer index is the section and the inner one the item; the strings are the label texts.
    std::vector<std::vector<std::string>> items;
    std::vector<CGSize> sizes;
    std::vector<std::string> log;
    int headersAsked = 0;
};

class CollectionTest : public ScreensTest {
protected:
    // Registers the cell and header classes before the data source is set, because the data source
    // dequeues by those two identifiers as soon as the view asks for content. Call fill first, so
    // that the initial layout finds the items.
    std::shared_ptr<UICollectionView> make(const std::shared_ptr<UICollectionViewFlowLayout>& layout, CGRect frame = CGRectMake(0, 0, 320, 568))
    {
        auto view = UICollectionView::create(frame, layout);
        view->registerClassForCellWithReuseIdentifier<Tile>("tile");
        view->registerClassForSupplementaryViewOfKind<UICollectionReusableView>(UICollectionElementKindSectionHeader, "header");
        view->setDataSource(tiles);
        view->setDelegate(tiles);
        window->addSubview(view);
        host->drain();
        return view;
    }
    // Builds one section per count with texts made of section and item: { 4, 2 } gives "0.0" to
    // "0.3", then "1.0" and "1.1". An empty list leaves no sections at all. Only the data changes;
    // a view that is already showing needs reloadData afterwards.
    void fill(std::vector<size_t> counts)
    {
        tiles->items.clear();
        for (size_t s = 0; s < counts.size(); ++s) {
            tiles->items.emplace_back();
            for (size_t i = 0; i < counts[s]; ++i)
                tiles->items.back().push_back(std::to_string(s) + "." + std::to_string(i));
        }
    }
    std::shared_ptr<Tiles> tiles = std::make_shared<Tiles>();
};

// Checks the grid through a live view first, then calls the layout calculation directly with sizes
// of its own, where no view or delegate is involved.
TEST_F(CollectionTest, FlowLayoutFramesMatchHandComputedOnes)
{
    // The layout gallery's grid: three thumbnails a row at 320 points.
    fill({ 4, 2 });
    auto layout = UICollectionViewFlowLayout::create();
    layout->itemSize = CGSizeMake(95, 95 / 320.0 * 586);
    layout->sectionInset = UIEdgeInsetsMake(0, 9, 16, 9);
    // The spacing fills the row exactly: 320 less the two insets of 9 is 302, and 3 * 95 + 2 * 8.5
    // is also 302. The columns therefore start at 9, 112.5 and 216 with nothing left to spread.
    layout->minimumInteritemSpacing = 8.5;
    layout->minimumLineSpacing = 10;
    layout->headerReferenceSize = CGSizeMake(320, 25);
    auto view = make(layout);
    // The same expression as in the item size, so that heights can be compared exactly; it comes
    // to 173.96875.
    const CGFloat h = 95 / 320.0 * 586;
    struct Case {
        NSIndexPath ip;
        CGRect frame;
    } cases[] = {
        { NSIndexPath::indexPathForItem(0, 0), CGRectMake(9, 25, 95, h) },
        { NSIndexPath::indexPathForItem(1, 0), CGRectMake(112.5, 25, 95, h) },
        { NSIndexPath::indexPathForItem(2, 0), CGRectMake(216, 25, 95, h) },
        { NSIndexPath::indexPathForItem(3, 0), CGRectMake(9, 25 + h + 10, 95, h) },
        // Section 1 starts after the last row, the bottom inset and its own header.
        { NSIndexPath::indexPathForItem(0, 1), CGRectMake(9, 25 + 2 * h + 10 + 16 + 25, 95, h) },
        { NSIndexPath::indexPathForItem(1, 1), CGRectMake(112.5, 25 + 2 * h + 10 + 16 + 25, 95, h) },
    };
    for (const auto& c : cases) {
        auto frame = view->layoutAttributesForItemAtIndexPath(c.ip).frame;
        EXPECT_NEAR(frame.origin.x, c.frame.origin.x, 1e-9) << c.ip.description();
        EXPECT_NEAR(frame.origin.y, c.frame.origin.y, 1e-9) << c.ip.description();
        EXPECT_EQ(frame.size, c.frame.size) << c.ip.description();
    }
    // Two sections each add a header of 25 and a bottom inset of 16. There are three rows in all,
    // but only the two in section 0 have a line gap between them.
    EXPECT_NEAR(view->contentSize().height, 2 * (25 + 16) + 3 * h + 10, 1e-9);
    // The header spans the full width from x 0: the section's side insets apply to its items and
    // not to its header.
    EXPECT_EQ(view->collectionViewLayout()->layoutAttributesForSupplementaryViewOfKind(UICollectionElementKindSectionHeader, NSIndexPath::indexPathForItem(0, 1)).frame,
        CGRectMake(0, 25 + 2 * h + 10 + 16, 320, 25));
    // Item 1 covers x from 112.5 to 207.5. The point at 108 in the next check lies in the gap that
    // begins at 104, and at y 30 both are below the header.
    EXPECT_EQ(view->indexPathForItemAtPoint(CGPointMake(120, 30)), NSIndexPath::indexPathForItem(1, 0));
    EXPECT_EQ(view->indexPathForItemAtPoint(CGPointMake(108, 30)), std::nullopt) << "the gap between items";

    // Delegate sizes, a justified full line and a short last line, horizontally scrolling.
    std::vector<UICollectionViewFlowLayout::SectionInput> input(1);
    input[0].itemSizes = { CGSizeMake(100, 40), CGSizeMake(100, 60), CGSizeMake(100, 40) };
    input[0].interitemSpacing = 10;
    input[0].lineSpacing = 5;
    CGSize content;
    // In a horizontal layout the lines are columns: the height of 130 limits how many items go
    // into one, and lineSpacing separates the columns.
    auto out = UICollectionViewFlowLayout::computeLayout(input, CGSizeMake(320, 130), UICollectionViewScrollDirectionHorizontal, &content);
    // Down the first column: 40 + 10 + 60 = 110 fits in 130 and is justified to 130; the third goes
    // to the next column, 5 after the widest of the first.
    EXPECT_EQ(out[0].items[0], CGRectMake(0, 0, 100, 40));
    // Justifying stretches the gap from the minimum of 10 to 130 - 40 - 60 = 30, which puts the
    // second item at 40 + 30 = 70.
    EXPECT_EQ(out[0].items[1], CGRectMake(0, 70, 100, 60));
    EXPECT_EQ(out[0].items[2], CGRectMake(105, 0, 100, 40));
    // The second column starts at 100 + 5 and is 100 wide, so the content ends at 205.
    EXPECT_EQ(content, CGSizeMake(205, 130));
}

// Three items of 100 fit across 320 points, so the 300 items make 100 rows, 110 points apart with
// the line gap, under a header of 30.
TEST_F(CollectionTest, ReusesCellsWhileDraggedAndAsksForHeadersAgainAfterReload)
{
    fill({ 300 });
    auto layout = UICollectionViewFlowLayout::create();
    layout->itemSize = CGSizeMake(100, 100);
    layout->headerReferenceSize = CGSizeMake(320, 30);
    auto view = make(layout);
    size_t first = view->cellsCreated();
    // Rows start at 30, 140, 250, 360 and 470; the sixth would start at 580, below the view's 568.
    // Five rows of three make 15.
    EXPECT_EQ(view->indexPathsForVisibleItems().size(), 15u);
    for (int i = 0; i < 8; ++i) {
        host->pan(CGPointMake(160, 500), CGPointMake(160, 60), 0.5, 10);
        advance(0.5);
    }
    // Eight drags of 440 points come to 3520, so 3000 leaves some slack for what the gesture needs
    // before it starts to scroll.
    EXPECT_GT(view->contentOffset().y, 3000);
    // At some offsets seven rows touch the view, since from the bottom of the first to the top of
    // the seventh is only 6 * 110 - 100 = 560 points. That is 21 cells, six more than the first
    // screen.
    EXPECT_LE(view->cellsCreated(), first + 6);
    for (auto& ip : view->indexPathsForVisibleItems())
        EXPECT_EQ(*std::static_pointer_cast<Tile>(view->cellForItemAtIndexPath(ip))->label->text(), tiles->items[0][ip.item()]);
    int asked = tiles->headersAsked;
    // The only header sits at the top of the content, so the view has to be back there for the
    // reload to need it.
    view->setContentOffset(CGPointMake(0, 0));
    view->reloadData();
    EXPECT_GT(tiles->headersAsked, asked);
}

// Identity is the point here: the same cell object for the same item, and the same picture in its
// label's layer unless the text changed. Handing cells out in any other order would give right
// texts but redraw everything.
TEST_F(CollectionTest, AReloadHandsEachVisibleItemBackTheCellThatShowedIt)
{
    // Away from the top too, where cells came back from scrolling in another order.
    fill({ 300 });
    auto layout = UICollectionViewFlowLayout::create();
    layout->itemSize = CGSizeMake(100, 100);
    auto view = make(layout);
    host->pan(CGPointMake(160, 500), CGPointMake(160, 60), 0.5, 10);
    advance(1);
    // The labels were created without a frame; they need an area before rendering can give their
    // layers a picture to compare.
    for (auto& ip : view->indexPathsForVisibleItems())
        std::static_pointer_cast<Tile>(view->cellForItemAtIndexPath(ip))->label->setFrame(CGRectMake(0, 0, 100, 20));
    host->renderScreen();
    std::map<NSIndexPath, std::shared_ptr<UICollectionViewCell>> before;
    std::map<NSIndexPath, CGImageRef> pictures;
    for (auto& ip : view->indexPathsForVisibleItems()) {
        before[ip] = view->cellForItemAtIndexPath(ip);
        // The image reference stands for one drawing of the label. If it is the same after the
        // reload, the label was not drawn again.
        pictures[ip] = std::static_pointer_cast<Tile>(before[ip])->label->layer()->contents();
        ASSERT_TRUE(pictures[ip]) << ip.description();
    }
    ASSERT_GE(before.size(), 12u);
    const size_t created = view->cellsCreated();

    // The map is sorted by index path, so its first entry is the lowest visible item, and that is
    // the one whose text changes.
    tiles->items[0][before.begin()->first.item()] = "changed";
    view->reloadData();
    host->renderScreen();
    EXPECT_EQ(view->cellsCreated(), created);
    for (auto& [ip, cell] : before) {
        EXPECT_EQ(view->cellForItemAtIndexPath(ip), cell) << ip.description();
        auto label = std::static_pointer_cast<Tile>(cell)->label;
        EXPECT_EQ(*label->text(), tiles->items[0][ip.item()]);
        if (ip == before.begin()->first)
            EXPECT_NE(label->layer()->contents(), pictures[ip]) << "the changed item draws again";
        else
            EXPECT_EQ(label->layer()->contents(), pictures[ip]) << "an unchanged item keeps its picture: " << ip.description();
    }
}

// Runs one view through four states: the same items, fewer items than cells, no items, and items
// again. The cells recorded at the start are followed through the first three to see which stay in
// the tree.
TEST_F(CollectionTest, AReloadLeavesTheCellsItKeepsInPlaceAndRemovesTheRest)
{
    fill({ 300 });
    auto layout = UICollectionViewFlowLayout::create();
    layout->itemSize = CGSizeMake(100, 100);
    layout->headerReferenceSize = CGSizeMake(320, 30);
    auto view = make(layout);
    view->layoutIfNeeded();
    auto header = view->supplementaryViewForElementKind(UICollectionElementKindSectionHeader, NSIndexPath::indexPathForItem(0, 0));
    ASSERT_TRUE(header);
    std::map<NSIndexPath, std::shared_ptr<Tile>> before;
    for (auto& ip : view->indexPathsForVisibleItems())
        before[ip] = std::static_pointer_cast<Tile>(view->cellForItemAtIndexPath(ip));
    ASSERT_EQ(before.size(), 15u);
    // A copy of the subview list, so that the later comparison covers both membership and stacking
    // order.
    const auto order = view->subviews();
    std::map<NSIndexPath, std::pair<int, int>> counts;
    // Recorded after the first layout has finished, so that any later difference comes from the
    // reload alone.
    for (auto& [ip, t] : before)
        counts[ip] = { t->superviewMoves, t->layouts };

    // The same items again: the same cells and header, where they stood, not laid out again.
    tiles->items[0][4] = "changed";
    view->reloadData();
    view->layoutIfNeeded();
    EXPECT_EQ(view->subviews(), order) << "nothing left the tree or moved in its order";
    EXPECT_EQ(view->supplementaryViewForElementKind(UICollectionElementKindSectionHeader, NSIndexPath::indexPathForItem(0, 0)), header);
    for (auto& [ip, t] : before) {
        EXPECT_EQ(view->cellForItemAtIndexPath(ip), t) << ip.description();
        EXPECT_EQ(t->superview(), view) << ip.description();
        EXPECT_EQ(t->superviewMoves, counts[ip].first) << "not taken out and put back: " << ip.description();
        // The loop includes item 4, whose text did change: the new text must reach the label
        // without a layout pass on the tile itself.
        EXPECT_EQ(t->layouts, counts[ip].second) << "an unchanged cell is not laid out again: " << ip.description();
        EXPECT_EQ(*t->label->text(), tiles->items[0][ip.item()]);
    }

    // Fewer items than cells on screen: the cells not handed back leave the tree.
    fill({ 4 });
    view->reloadData();
    view->layoutIfNeeded();
    EXPECT_EQ(view->indexPathsForVisibleItems().size(), 4u);
    size_t tilesInTree = 0;
    for (auto& v : view->subviews())
        tilesInTree += std::dynamic_pointer_cast<Tile>(v) != nullptr;
    EXPECT_EQ(tilesInTree, 4u);
    for (auto& [ip, t] : before) {
        const bool shown = ip.item() < 4;
        // Items 0 to 3 keep their old cells and items 4 to 14 lose theirs, so being in the tree
        // has to match the index exactly.
        EXPECT_EQ(t->superview() == view, shown) << ip.description();
        if (shown) {
            EXPECT_EQ(*t->label->text(), "0." + std::to_string(ip.item()));
        }
    }
    EXPECT_EQ(view->supplementaryViewForElementKind(UICollectionElementKindSectionHeader, NSIndexPath::indexPathForItem(0, 0)), header);

    // No items: nothing stays behind, the header included; items again are shown.
    fill({});
    // With the section itself gone there is nothing for a header to belong to, so it has to leave
    // along with the cells.
    view->reloadData();
    view->layoutIfNeeded();
    EXPECT_TRUE(view->indexPathsForVisibleItems().empty());
    EXPECT_FALSE(header->superview());
    for (auto& [ip, t] : before)
        EXPECT_FALSE(t->superview()) << ip.description();
    fill({ 2 });
    view->reloadData();
    view->layoutIfNeeded();
    EXPECT_EQ(view->indexPathsForVisibleItems().size(), 2u);
    for (auto& ip : view->indexPathsForVisibleItems())
        EXPECT_EQ(view->cellForItemAtIndexPath(ip)->superview(), view);
}

// Taps run through the delegate's veto and its log, first with multiple selection and then with
// single, and a long press ends in the edit menu.
TEST_F(CollectionTest, MultipleSelectionAsksAndTellsTheDelegate)
{
    fill({ 9 });
    auto layout = UICollectionViewFlowLayout::create();
    layout->itemSize = CGSizeMake(100, 100);
    auto view = make(layout);
    view->allowsMultipleSelection = true;
    // Gives the layout's centre of an item as a tap point. That works because the view sits at the
    // window's origin and is not scrolled, so content and window coordinates agree.
    auto centre = [&](long item) {
        CGRect f = view->layoutAttributesForItemAtIndexPath(NSIndexPath::indexPathForItem(item, 0)).frame;
        return CGPointMake(CGRectGetMidX(f), CGRectGetMidY(f));
    };
    host->tap(centre(0));
    host->tap(centre(1));   // refused by shouldSelect
    host->tap(centre(4));
    host->tap(centre(0));   // a second tap deselects
    host->tap(centre(8));
    // The tap on item 1 leaves no entry, since the refusal comes before the selection is
    // announced.
    EXPECT_EQ(tiles->log, (std::vector<std::string> { "select {0, 0}", "select {0, 4}", "deselect {0, 0}", "select {0, 8}" }));
    EXPECT_EQ(view->indexPathsForSelectedItems(), (std::vector<NSIndexPath> { NSIndexPath::indexPathForItem(4, 0), NSIndexPath::indexPathForItem(8, 0) }));
    EXPECT_TRUE(view->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(4, 0))->isSelected());
    EXPECT_FALSE(view->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(0, 0))->isSelected());

    // Single selection replaces.
    tiles->log.clear();
    view->allowsMultipleSelection = false;
    host->tap(centre(2));
    // Items 4 and 8 were still selected from the multiple mode, and one tap has to clear both.
    EXPECT_EQ(view->indexPathsForSelectedItems(), (std::vector<NSIndexPath> { NSIndexPath::indexPathForItem(2, 0) }));

    // The edit menu offers what the delegate allows and performs it.
    host->longPress(centre(3));
    // The menu holds only what canPerformAction accepted, and Tiles accepts nothing but the copy
    // action.
    EXPECT_EQ(view->menuActionsForItemAtIndexPath(NSIndexPath::indexPathForItem(3, 0)), (std::vector<std::string> { "copy:" }));
    ASSERT_NE(view->menuView(), nullptr);
    view->performMenuAction("copy:");
    EXPECT_EQ(tiles->log.back(), "copy: {0, 3}");
}

// Follows one cell and one selected item through three updates. In each the data is edited first
// and the view told afterwards, with paths that describe the same edit. The cell goes from index 5
// to 4, 5 and 0, the selection from 4 to 3, 4 and 5.
TEST_F(CollectionTest, InsertDeleteAndMoveKeepCellsAndSelection)
{
    fill({ 6 });
    auto layout = UICollectionViewFlowLayout::create();
    layout->itemSize = CGSizeMake(100, 100);
    layout->minimumInteritemSpacing = 10;
    auto view = make(layout);
    view->selectItemAtIndexPath(NSIndexPath::indexPathForItem(4, 0), false, UICollectionViewScrollPositionNone);
    auto cell5 = view->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(5, 0));

    tiles->items[0].erase(tiles->items[0].begin() + 1);
    view->deleteItemsAtIndexPaths({ NSIndexPath::indexPathForItem(1, 0) });
    // The cell's index path is already the new one before any time passes; only its frame takes
    // the animation to arrive, which is why that is checked after the clock moves.
    EXPECT_EQ(view->indexPathForCell(cell5), NSIndexPath::indexPathForItem(4, 0));
    EXPECT_EQ(view->indexPathsForSelectedItems(), (std::vector<NSIndexPath> { NSIndexPath::indexPathForItem(3, 0) }));
    advance(0.5);
    EXPECT_EQ(cell5->frame(), view->layoutAttributesForItemAtIndexPath(NSIndexPath::indexPathForItem(4, 0)).frame);

    tiles->items[0].insert(tiles->items[0].begin(), "new");
    view->insertItemsAtIndexPaths({ NSIndexPath::indexPathForItem(0, 0) });
    advance(0.5);
    EXPECT_EQ(*std::static_pointer_cast<Tile>(view->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(0, 0)))->label->text(), "new");
    EXPECT_EQ(view->indexPathForCell(cell5), NSIndexPath::indexPathForItem(5, 0));

    // Move the last item to the front.
    auto moved = tiles->items[0].back();
    tiles->items[0].pop_back();
    tiles->items[0].insert(tiles->items[0].begin(), moved);
    // The first path is where the item stood before the move and the second where it stands now.
    // The other five items each shift up by one, which takes the selected item from 4 to 5.
    view->moveItemAtIndexPath(NSIndexPath::indexPathForItem(5, 0), NSIndexPath::indexPathForItem(0, 0));
    advance(0.5);
    EXPECT_EQ(view->indexPathForCell(cell5), NSIndexPath::indexPathForItem(0, 0));
    EXPECT_EQ(cell5->frame().origin, CGPointMake(0, 0));
    EXPECT_EQ(view->indexPathsForSelectedItems(), (std::vector<NSIndexPath> { NSIndexPath::indexPathForItem(5, 0) }));

    // Six items make two rows, 210 points in all, in a view 568 tall. Centring the last item would
    // need an offset outside the valid range, so it stays at 0.
    view->scrollToItemAtIndexPath(NSIndexPath::indexPathForItem(5, 0), UICollectionViewScrollPositionCenteredVertically, false);
    EXPECT_EQ(view->contentOffset().y, 0) << "content shorter than the view stays put";
}

// Each section is a header of 30 and four rows, 460 points in all. The view is only 300 tall, so
// both offsets used here can be reached.
TEST_F(CollectionTest, PinnedHeadersStayOnTopWhileTheirSectionShows)
{
    fill({ 12, 12 });
    auto layout = UICollectionViewFlowLayout::create();
    layout->itemSize = CGSizeMake(100, 100);
    layout->headerReferenceSize = CGSizeMake(320, 30);
    layout->sectionHeadersPinToVisibleBounds = true;
    auto view = make(layout, CGRectMake(0, 0, 320, 300));
    view->setContentOffset(CGPointMake(0, 200));
    // A changed offset moves the pinned header only when pending layout runs, so the frame is read
    // after that.
    host->drain();
    auto header0 = view->supplementaryViewForElementKind(UICollectionElementKindSectionHeader, NSIndexPath::indexPathForItem(0, 0));
    ASSERT_NE(header0, nullptr);
    // Unpinned, this header would lie at 0 and be out of sight; pinned, it follows the top of the
    // visible area.
    EXPECT_EQ(header0->frame().origin.y, 200);
    // Section 0 ends at 30 + 4 rows of 100 + 3 gaps of 10 = 460: the next header pushes it up.
    view->setContentOffset(CGPointMake(0, 450));
    host->drain();
    // Pinned at 450 the header would reach down to 480 and cover the next one by 20 points. It
    // stops at 430 instead, with its lower 10 points still showing.
    EXPECT_EQ(header0->frame().origin.y, 460 - 30);
    auto header1 = view->supplementaryViewForElementKind(UICollectionElementKindSectionHeader, NSIndexPath::indexPathForItem(0, 1));
    ASSERT_NE(header1, nullptr);
    // The second header is still below the visible top at 450, so it keeps its natural place at
    // the start of its section.
    EXPECT_EQ(header1->frame().origin.y, 460);
}

} // namespace
