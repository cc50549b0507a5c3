// The music records, the search tip, the group strip and the two music rows, alone on the headless
// host: texts, frames and marks, and the looks checked on the rendered picture.
#include <Host/HeadlessHost.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZSqliteTool.h>
#include <MainSetting/Model/RZBgmModel.h>
#include <MainSetting/Model/RZWebBgmModel.h>
#include <MainSetting/View/RZBGMTipsView.h>
#include <MainSetting/View/RZBgmCell.h>
#include <MainSetting/View/RZBgmGroupView.h>
#include <MainSetting/View/RZWebBgmCell.h>
#include <Database/SQLiteDatabase.h>
#include <Foundation/NSURL.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITableView.h>

#include "support/FolioTest.h"

#include <cstdlib>

namespace {

constexpr uint32_t kAccent = 0xFFFA6143; // (250, 97, 67)

// Alpha sits above bit 23 and is left out; red, green and blue must each lie within the tolerance,
// limits included. With the default 6, a red of 0xFA (250) still accepts 244 but not 243.
bool near(uint32_t a, uint32_t b, int tolerance = 6)
{
    for (int shift : { 16, 8, 0 })
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > tolerance)
            return false;
    return true;
}

// Pixels of `colour` inside the rectangle (points) of a picture at scale 2.
int countColour(const CGImageRef& picture, CGRect r, uint32_t colour, int tolerance = 6)
{
    int n = 0;
    // Points are doubled into pixels and truncated, with the right and bottom edges excluded: a
    // rectangle from x 0 to 375 covers columns 0 to 749. Parts beyond the picture are skipped, but
    // the origin must not be negative, because size_t cannot hold it.
    for (size_t y = size_t(r.origin.y * 2); y < size_t(CGRectGetMaxY(r) * 2) && y < picture->height(); ++y)
        for (size_t x = size_t(r.origin.x * 2); x < size_t(CGRectGetMaxX(r) * 2) && x < picture->width(); ++x)
            if (near(picture->pixelAt(x, y), colour, tolerance))
                ++n;
    return n;
}

class MusicRowsTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        host = std::make_unique<HeadlessHost>();
        // The factor 2 is written into countColour and into the pixel positions of the tests, so a
        // different scale here would make them look in the wrong place.
        UIScreen::configure(CGSizeMake(375, 667), 2);
        UIApplication::reset();
    }
    void TearDown() override
    {
        // The databases are closed while the base fixture is still up, since the first test opens
        // them under its tempDir.
        RZSqliteTool::closeDatabases();
        UIApplication::reset();
        host.reset();
        UIScreen::resetToDefault();
        FolioTest::TearDown();
    }
    CGImageRef render(const std::shared_ptr<UIView>& v)
    {
        // layoutIfNeeded acts on pending layout alone, so the view is marked first. Frames checked
        // after a render therefore reflect the latest state and size.
        v->setNeedsLayout();
        v->layoutIfNeeded();
        return host->renderView(v);
    }
    std::unique_ptr<HeadlessHost> host;
};

// The answers are plain fields, so a test can change the choice between cases while keeping one
// delegate object.
struct Chooser : RZBgmCellDelegate {
    int64_t id = 0;
    std::optional<std::string> key;
    int64_t returnSelectedBgmID() override { return id; }
    std::optional<std::string> returnSelectedCustomBgm() override { return key; }
};

// Both callbacks write into one list, so a comparison with it checks the order and the number of
// calls as well as their positions.
struct Listener : RZWebBgmCellDelegate {
    std::vector<std::string> calls;
    void webBgmCell(RZWebBgmCell&, const NSIndexPath& at) override { calls.push_back("listen " + at.description()); }
    void webBgmCellDidSelected(RZWebBgmCell&, const NSIndexPath& at) override { calls.push_back("choose " + at.description()); }
};

// Category and address are the same for all entries, which leaves Id, name and key as the
// differences between rows.
std::shared_ptr<RZBgmModel> entry(int64_t id, const char* name, const char* key)
{
    auto b = std::make_shared<RZBgmModel>();
    b->Id = id;
    b->Name = name;
    b->customBgm = key;
    b->Category = "轻音乐";
    b->_Url = "http://m/a.mp3";
    return b;
}

} // namespace

TEST_F(MusicRowsTest, TheEntryAddressIsReadAndStoredWithoutSpaces)
{
    // Has to come before the first save, so that the database is created in the test's own
    // directory.
    RZSqliteTool::setDatabaseDirectory((tempDir / "db").string());
    RZBgmModel b;
    b.Category = "自定义";
    b.Name = "我的音乐1";
    // Spaces stand in front, in the middle and before the extension, so trimming the ends alone
    // would not give the expected address.
    b._Url = " http://m/a b .mp3";
    b.customBgm = "k-1";
    EXPECT_EQ(b.Url(), "http://m/ab.mp3");
    EXPECT_EQ(*b._Url, " http://m/a b .mp3") << "the entry keeps its text";
    ASSERT_TRUE(RZSqliteTool::saveBGMlist(b));
    // The column is read directly because Url() strips spaces on every read: a model loaded back
    // would look right even if the spaces had been stored.
    auto rs = RZSqliteTool::catalogueDatabase()->executeQuery("SELECT list FROM t_newbgmlist WHERE customBgm = 'k-1';");
    ASSERT_TRUE(rs && rs->next());
    // A NULL column becomes an empty object, so the next check fails with an empty address instead
    // of the parser throwing.
    const Json stored = Json::parse(rs->stringForColumn("list").value_or("{}"));
    EXPECT_EQ(stored.value("Url", std::string()), "http://m/ab.mp3");
    EXPECT_EQ(RZSqliteTool::searchBgmWithCustomBgm("k-1")->Url(), "http://m/ab.mp3");
    RZBgmModel spaces;
    // An address made of spaces gives a present but empty string, while an entry without any
    // address gives no value at all. The two results must stay distinct.
    spaces._Url = "   ";
    EXPECT_EQ(spaces.Url(), "");
    EXPECT_FALSE(RZBgmModel().Url());

    // Results are read by "Title" and "Url"; the listening mark stays on the device.
    auto r = NSObjectDictAndModel::modelWithKeyValues<RZWebBgmModel>(Json { { "Title", "海浪" }, { "Url", "http://m/w.mp3" }, { "selectIndex", 104 } }, DictScope::Service);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Title, "海浪");
    // The 104 in the input is dropped on reading and the field keeps its default of 0; the next
    // check covers the way out.
    EXPECT_EQ(r->selectIndex, 0);
    EXPECT_FALSE(NSObjectDictAndModel::toDictionary(*r, DictScope::Service).contains("selectIndex"));
}

TEST_F(MusicRowsTest, TheTipSwitchesBetweenThePromptAndTheNoResultsInvitation)
{
    auto tips = RZBGMTipsView::initWithFrame(CGRectMake(0, 0, 375, 559));
    tips->setBackgroundColor(UIColor::whiteColor());
    EXPECT_TRUE(tips->btn->isHidden());
    EXPECT_EQ(tips->lineView->frame().size.width, 0) << "no width before the first state";
    struct Case {
        bool haveResults;
        const char* line1;
        const char* line2;
        bool button;
        double lineWidth;
    };
    // One view goes through prompt, invitation and prompt again, so the last case proves that
    // texts, button and line width all return. The widths come to 150 and 292.5 points.
    for (const Case& c : { Case { false, "搜索更多音乐", "例如: 匆匆那年", false, 0.4 * 375 }, Case { true, "没有你想要的结果?", "到Folio电脑网页版,自定义上传你喜欢的音乐", true, 0.78 * 375 },
             Case { false, "搜索更多音乐", "例如: 匆匆那年", false, 0.4 * 375 } }) {
        SCOPED_TRACE(c.line1);
        tips->setHaveResults(c.haveResults);
        auto picture = render(tips);
        EXPECT_EQ(tips->label1->text(), c.line1);
        EXPECT_EQ(tips->label2->text(), c.line2);
        EXPECT_EQ(tips->btn->isHidden(), !c.button);
        EXPECT_EQ(tips->label1->frame(), CGRectMake(0, 0.25 * 559, 375, 40));
        EXPECT_EQ(tips->label2->frame(), CGRectMake(0, 0.32 * 559, 375, 30));
        EXPECT_EQ(tips->btn->frame(), CGRectMake(0, 0.37 * 559, 375, 30));
        const CGRect line = tips->lineView->frame();
        EXPECT_DOUBLE_EQ(line.size.width, c.lineWidth);
        EXPECT_DOUBLE_EQ(line.size.height, 0.8);
        EXPECT_DOUBLE_EQ(CGRectGetMidX(line), 375 / 2.0);
        // The first label ends at 139.75 + 40 = 179.75 and the second starts at 178.88, so they
        // overlap slightly and the line's centre falls at 179.315.
        EXPECT_DOUBLE_EQ(CGRectGetMidY(line), (CGRectGetMaxY(tips->label1->frame()) + tips->label2->frame().origin.y) / 2);
        // On the picture: the link's accent text only with the invitation; the line as wide as set.
        EXPECT_EQ(countColour(picture, tips->btn->frame(), kAccent, 40) > 20, c.button);
        int grey = 0;
        // The line is 0.8 points high around 179.315 and spans pixels 357.83 to 359.43. Its centre
        // truncates to row 358, which it covers fully, so no half-covered edge row is measured.
        const size_t row = size_t(CGRectGetMidY(line) * 2);
        for (size_t x = 0; x < picture->width(); ++x)
            if (((picture->pixelAt(x, row) >> 8) & 0xff) < 240)
                ++grey;
        // A width of 150 points should give about 300 dark pixels; the margin of 3 allows for
        // blended ends.
        EXPECT_NEAR(grey, c.lineWidth * 2, 3);
    }
    // The button opens its title; a title that is no address opens nothing.
    EXPECT_EQ(tips->btn->titleForState(UIControlStateNormal), RZBGMTipsView::webSiteAddress());
    tips->btn->sendActionsForControlEvents(UIControlEventTouchUpInside);
    ASSERT_EQ(UIApplication::sharedApplication()->openedURLs().size(), 1u);
    EXPECT_EQ(UIApplication::sharedApplication()->openedURLs()[0], RZBGMTipsView::webSiteAddress());
    tips->btn->setTitle(std::string("不是地址"), UIControlStateNormal);
    // The handler is called directly with the retitled button. The count remains 1 from the tap
    // above, so the title is read at the time of the click.
    tips->click(*tips->btn);
    EXPECT_EQ(UIApplication::sharedApplication()->openedURLs().size(), 1u);
}

TEST_F(MusicRowsTest, TheGroupStripTitlesItsPreparedButtonsAndTellsTheTappedGroup)
{
    struct Told : RZBgmGroupViewDelegate {
        std::vector<std::string> groups;
        void changeWithGroup(const std::string& g) override { groups.push_back(g); }
    };
    auto strip = RZBgmGroupView::create();
    auto told = std::make_shared<Told>();
    strip->delegate = told;
    // Stops the test on a wrong count, because buttons 3 and 9 are indexed below.
    ASSERT_EQ(strip->btns().size(), RZBgmGroupView::kButtonCount);
    for (const auto& b : strip->btns())
        EXPECT_TRUE(b->isHidden());
    EXPECT_TRUE(strip->isUserInteractionEnabled());
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i)
        names.push_back("组" + std::to_string(i));
    // Names 组0 to 组11 meet ten buttons: the last one, index 9, gets 组9, and the two names left
    // over must not write past the end.
    strip->setBgmGroupArray(names); // two more than there are buttons
    EXPECT_EQ(strip->btns()[9]->titleForState(UIControlStateNormal), "组9");
    strip->btns()[3]->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(told->groups, std::vector<std::string> { "组3" });
}

TEST_F(MusicRowsTest, ACatalogueRowShowsTheChosenLookByTheDelegatesChoice)
{
    auto table = UITableView::create(CGRectMake(0, 0, 375, 400));
    auto chooser = std::make_shared<Chooser>();
    // chosenID and chosenKey are what the delegate answers, tableSelected is what the table passes
    // to setSelected, and chosen is the look expected from both.
    struct Case {
        const char* name;
        std::shared_ptr<RZBgmModel> model;
        int64_t chosenID;
        std::optional<std::string> chosenKey;
        bool tableSelected;
        bool chosen;
    };
    // Entries keyed 网络 go by Id: 7 against 8 is not chosen although the keys agree. Entries with a
    // key of their own go by that key: k-1 against k-2 is not chosen although both Ids are 0. A
    // mark from the table gives the first kind the look but cannot give it to the second.
    const Case cases[] = {
        { "a server entry by its Id", entry(7, "清晨", "网络"), 7, std::nullopt, false, true },
        { "a server entry not chosen", entry(7, "清晨", "网络"), 8, "网络", false, false },
        { "a server entry the table marks keeps the look", entry(7, "清晨", "网络"), 8, std::nullopt, true, true },
        { "an own entry by its key", entry(0, "我的音乐1", "k-1"), 0, "k-1", false, true },
        { "an own entry whose Id matches but key does not", entry(0, "我的音乐1", "k-1"), 0, "k-2", false, false },
        { "an own entry the table marks loses the look", entry(0, "我的音乐1", "k-1"), 0, "k-2", true, false },
        { "the no-music entry", entry(1, "无音乐", "g-none"), 1, "g-none", false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chooser->id = c.chosenID;
        chooser->key = c.chosenKey;
        auto cell = RZBgmCell::cellWithTableView(table);
        EXPECT_EQ(cell->reuseIdentifier(), "RZBgmCell");
        EXPECT_EQ(cell->style(), UITableViewCellStyleValue1);
        cell->setIndexPath(NSIndexPath::indexPathForRow(0, 0));
        cell->setModel(c.model);
        cell->setDelegate(chooser);
        // Comes after model and delegate, since the look depends on the entry, the delegate's
        // answer and this flag together.
        cell->setSelected(c.tableSelected, false);
        EXPECT_FALSE(cell->isSelected()) << "the platform's own state is never set";
        EXPECT_EQ(cell->showsChosen(), c.chosen);
        EXPECT_EQ(cell->textLabel()->text(), c.model->Name);
        // The tick stays the accessory view in both looks; choosing a row changes its hidden flag,
        // not the view.
        EXPECT_EQ(cell->accessoryView(), cell->rightArrowView());
        EXPECT_EQ(cell->rightArrowView()->frame().size, CGSizeMake(15, 12));
        EXPECT_EQ(cell->rightArrowView()->isHidden(), !c.chosen);
        cell->setFrame(CGRectMake(0, 0, 375, 40));
        auto picture = render(cell);
        const int accent = countColour(picture, CGRectMake(0, 0, 375, 40), kAccent, 30);
        // Compares two truth values, so a row that is not chosen must also stay at or below 30
        // accent pixels.
        EXPECT_EQ(accent > 30, c.chosen) << accent << " accent pixels (tick and title)";
        if (c.chosen) {
            EXPECT_GT(countColour(picture, cell->rightArrowView()->frame(), kAccent, 30), 10) << "the tick";
            EXPECT_GT(countColour(picture, cell->textLabel()->frame(), kAccent, 30), 5) << "the title";
        }
    }
}

TEST_F(MusicRowsTest, AResultRowMarksTheListenedResultAndPassesItsButtons)
{
    auto table = UITableView::create(CGRectMake(0, 0, 375, 400));
    auto listener = std::make_shared<Listener>();
    struct Case {
        long row;
        int64_t selectIndex;
        bool listening;
    };
    // The mark is 100 plus the row: 102 marks row 2 and 101 does not. A plain 0 on row 0 or 1 on
    // row 1 marks nothing, so the default value cannot pass for the first row.
    for (const Case& c : { Case { 0, 100, true }, Case { 0, 0, false }, Case { 2, 102, true }, Case { 2, 101, false }, Case { 1, 1, false } }) {
        SCOPED_TRACE(std::to_string(c.row) + " " + std::to_string(c.selectIndex));
        auto cell = RZWebBgmCell::cellWithTableView(table);
        EXPECT_EQ(cell->reuseIdentifier(), "RZWebBgmCell");
        auto result = std::make_shared<RZWebBgmModel>();
        result->Title = "海浪";
        result->selectIndex = c.selectIndex;
        // The position goes in before the result, because setWebModel compares the mark with the
        // row known at that moment.
        cell->setIndexPath(NSIndexPath::indexPathForRow(c.row, 0));
        cell->setWebModel(result);
        cell->delegate = listener;
        cell->setFrame(CGRectMake(0, 0, 375, 40));
        auto picture = render(cell);
        EXPECT_EQ(cell->listenBtn->isSelected(), c.listening);
        // Both buttons are centred in the 40 point row, 6.5 + 27 + 6.5, with 9 points between them
        // and 9 to the right edge.
        EXPECT_EQ(cell->listenBtn->frame(), CGRectMake(375 - 102, 6.5, 42, 27));
        EXPECT_EQ(cell->selectBtn->frame(), CGRectMake(375 - 51, 6.5, 42, 27));
        EXPECT_EQ(cell->listenBtn->titleForState(UIControlStateNormal), "试听");
        EXPECT_EQ(cell->selectBtn->titleForState(UIControlStateNormal), "确定");
        // A corner of "试听" inside its rounding: accent while listened, the light grey otherwise.
        const uint32_t corner = picture->pixelAt(size_t((375 - 102 + 4) * 2), size_t((6.5 + 4) * 2));
        // The sample lies 4 points inside the button, at pixel (554, 21), away from the title in
        // the middle.
        EXPECT_TRUE(near(corner, c.listening ? kAccent : 0xFFF0EFF5)) << std::hex << corner;
        EXPECT_TRUE(near(picture->pixelAt(size_t((375 - 51 + 4) * 2), size_t((6.5 + 4) * 2)), 0xFFF0EFF5)) << "确定 is light until pressed";
        EXPECT_EQ(countColour(picture, cell->textLabel()->frame(), kAccent, 30) > 5, c.listening) << "the title";
        // The row has no selection of its own.
        cell->setSelected(true, false);
        cell->setHighlighted(true, false);
        EXPECT_FALSE(cell->isSelected());
        EXPECT_FALSE(cell->isHighlighted());
    }
    // A result given before its position compares with the row it had.
    auto cell = RZWebBgmCell::cellWithTableView(table);
    auto result = std::make_shared<RZWebBgmModel>();
    result->selectIndex = 103;
    cell->setIndexPath(NSIndexPath::indexPathForRow(5, 0));
    cell->setWebModel(result);
    // 103 would match row 3, but a new position does not repeat the comparison made against row 5.
    // A reused row therefore needs its result set again after its position.
    cell->setIndexPath(NSIndexPath::indexPathForRow(3, 0));
    EXPECT_FALSE(cell->listenBtn->isSelected());

    // The buttons go to the delegate with the row's position; another tag does nothing.
    cell->delegate = listener;
    // The delegate is told row 3, the latest position, although the mark was worked out for row 5.
    cell->listenBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
    cell->selectBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
    auto other = UIButton::buttonWithType(UIButtonTypeCustom);
    other->setTag(3);
    cell->click(*other);
    // Exactly two entries: the click from the button tagged 3 added none.
    EXPECT_EQ(listener->calls, (std::vector<std::string> { "listen {0, 3}", "choose {0, 3}" }));
}
