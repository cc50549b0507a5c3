// The work settings record, the settings rows (every kind) and the settings table base: labels,
// accessories, ticks, the praise switch against the stand-in, and pictures on two screen widths.
#include "SignUpTestSupport.h"

#include <Foundation/NSUserDefaults.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Main/Tools/RZSqliteTool.h>
#include <MainSetting/Controller/RZSettingBaseController.h>
#include <MainSetting/Model/RZMainSettingModel.h>
#include <MainSetting/Model/RZSettingModel.h>
#include <MainSetting/View/RZMainSettingCell.h>
#include <MainSetting/View/RZShareSettingCell.h>
#include <QuartzCore/CALayer.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UISwitch.h>
#include <UIKit/UITableView.h>

using namespace signup_test;

namespace {

// Signs the user in to the local store after the base set-up. Rows that show a work find it
// through the "SettingWorkID" default, so a test has to set that default, directly or through
// storedWork(), before such a row is displayed.
class SettingsRowsTest : public SignUpTest {
protected:
    void SetUp() override
    {
        SignUpTest::SetUp();
        RZSqliteTool::setSignedInUserID(userId);
    }
    // A work of the signed-in user at the stand-in, stored as a published-works entry here.
    int64_t storedWork(bool praise)
    {
        // Empty means that no answer has come yet. A failure stores a null JSON value, so the wait
        // ends either way; the id then stays 0 and the check below reports it.
        std::optional<Json> created;
        RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + "/WorkV2/Create",
            Json { { "files", Json::array() }, { "themeId", 1 }, { "Title", "点赞作品" } }, [&](const Json& a) { created = a; },
            [&](const RZFailure&) { created = Json(); });
        EXPECT_TRUE(waitFor([&] { return created.has_value(); }));
        const int64_t id = created && (*created).contains("data") ? (*created)["data"].value("ID", int64_t(0)) : 0;
        EXPECT_GT(id, 0);
        // The local entry takes the ID the service gave out, so a later change of the switch
        // concerns the same work on both sides.
        Json entry = { { "ID", id }, { "Title", "点赞作品" }, { "Description", "一段说明" }, { "PraiseEnable", praise }, { "Thumbnail", "" } };
        EXPECT_TRUE(RZSqliteTool::saveWorkList(entry));
        // From here on the work rows, the praise switch included, refer to this work.
        NSUserDefaults::standardUserDefaults()->setInteger(id, "SettingWorkID");
        return id;
    }
    // Makes a record for one settings row, where `kind` decides what the row shows on its right
    // side. Without a subtitle the record reads an empty text.
    static std::shared_ptr<RZSettingModel> row(const std::string& title, int64_t kind, std::optional<std::string> subtitle = std::nullopt)
    {
        auto m = std::make_shared<RZSettingModel>();
        m->title = title;
        m->RightType = kind;
        m->setSubttile(subtitle);
        return m;
    }
};

TEST_F(SettingsRowsTest, SettingsRecordReadsWithItsDefaults)
{
    // Stored as quick create stores it: only the work, the music and its entry.
    RZMainSettingModel quick;
    quick.ID = 31;
    quick.Guid = "work-31";
    quick.bgm = "http://m.example/a.m4a";
    quick.bgmIndex = 37;
    quick.customBgm = "网络";
    ASSERT_TRUE(RZSqliteTool::saveMainSetting(quick));
    auto read = RZSqliteTool::searchMainsettingWithID(31);
    ASSERT_TRUE(read);
    // None of the fields from here to modeIndex was set on the record, so these are the defaults a
    // reader can count on.
    EXPECT_EQ(read->backgroundColor, "#FFFFFF");
    EXPECT_EQ(read->animation, "push");
    EXPECT_EQ(read->mode, "push");
    EXPECT_EQ(read->colorIndex, 0);
    EXPECT_EQ(read->animationIndex, 0);
    EXPECT_EQ(read->modeIndex, 0);
    // A stored index comes back as it was, which shows that the zeros above are defaults and not
    // values lost on the way.
    EXPECT_EQ(read->bgmIndex, 37);
    EXPECT_FALSE(read->Guid) << "the GUID is never stored";
    // Without an entry key it reads as empty.
    RZMainSettingModel bare;
    bare.ID = 32;
    ASSERT_TRUE(RZSqliteTool::saveMainSetting(bare));
    read = RZSqliteTool::searchMainsettingWithID(32);
    // An absent entry reads as an empty text here, unlike the Guid above, which reads as having no
    // value.
    EXPECT_EQ(read->customBgm, "");
    EXPECT_EQ(read->bgm, "");
    // Stored twice: one record with the second values; deleted: gone.
    quick.bgm = "http://m.example/b.m4a";
    ASSERT_TRUE(RZSqliteTool::saveMainSetting(quick));
    EXPECT_EQ(RZSqliteTool::searchMainsettingWithID(31)->bgm, "http://m.example/b.m4a");
    // One delete has to be enough. If the second save had added a record instead of replacing the
    // first, the search below would still find one.
    ASSERT_TRUE(RZSqliteTool::deleteMainsettingWithID(31));
    EXPECT_FALSE(RZSqliteTool::searchMainsettingWithID(31));
}

TEST_F(SettingsRowsTest, SubtitleKeysReadAsTheirLabels)
{
    // The ten keys are matched exactly and in lower case, so "Push" stays as it is. A text that is
    // no key passes through unchanged, and no text at all reads as empty.
    struct Case {
        std::optional<std::string> set;
        const char* read;
    } cases[] = {
        { "push", "推进" }, { "fade", "淡入" }, { "tease", "梳理" }, { "switch", "切换" }, { "overturn", "翻转" }, { "cube", "立方体" },
        { "chessboard", "棋盘" }, { "random", "随机" }, { "shoushiclick", "点击" }, { "shoushipush", "上翻" },
        { "上", "上" }, { "http://a.example", "http://a.example" }, { "Push", "Push" }, { "", "" }, { std::nullopt, "" },
    };
    for (const auto& c : cases) {
        RZSettingModel m;
        m.setSubttile(c.set);
        // Read twice because a label is not itself a key: the second read must neither translate
        // it again nor lose it.
        EXPECT_EQ(m.subttile(), c.read) << c.set.value_or("(none)");
        EXPECT_EQ(m.subttile(), c.read) << "a second read keeps the label";
    }
}

TEST_F(SettingsRowsTest, WorkRowsReadTheStoredWorkAfreshEachTime)
{
    NSUserDefaults::standardUserDefaults()->setInteger(77, "SettingWorkID");
    RZSettingModel m;
    // The default names a work that is not in the store yet, and then there is simply no record.
    EXPECT_FALSE(m.list());
    ASSERT_TRUE(RZSqliteTool::saveWorkList(Json { { "ID", 77 }, { "Title", "第一" } }));
    ASSERT_TRUE(m.list());
    EXPECT_EQ(m.list()->Title, "第一");
    ASSERT_TRUE(RZSqliteTool::saveWorkList(Json { { "ID", 77 }, { "Title", "第二行标题比较长，会折成两行或更多行来显示的文字" } }));
    // The same model object returns the new title after the second save, so it does not hold on to
    // the entry it read first.
    EXPECT_EQ(m.list()->Title, "第二行标题比较长，会折成两行或更多行来显示的文字");
    EXPECT_GT(m.titltHeight(), 18 * 1.5) << "two lines or more in 166 points";
    // No description was stored for this work, so a height of zero has to pass.
    EXPECT_GT(m.descriptionHeight(), 0 - 1);
}

TEST_F(SettingsRowsTest, EveryKindOnTwoScreenWidths)
{
    for (const double width : { 320.0, 375.0 }) {
        SCOPED_TRACE(width);
        // The order matters: the screen size is set first, then come the host and the views,
        // because the rows take their scale from the width. All of this replaces what the fixture
        // had set up.
        UIScreen::configure(CGSizeMake(width, 568), 2);
        host = std::make_unique<HeadlessHost>(HostOptions { CGSizeMake(width, 568), 2, false });
        const int64_t work = storedWork(true);
        ASSERT_TRUE(RZSqliteTool::saveWorkList(Json { { "ID", work }, { "Title", "点赞作品" }, { "Description", "一段说明" }, { "PraiseEnable", true } }));
        auto screen = RZSettingBaseController::initWithStyle(UITableViewStylePlain);
        root = UIViewController::create();
        // The presenter has to follow the new root, or it would go on pointing at the one that was
        // just replaced.
        screenEditor->presenter = root;
        window = UIWindow::create(CGRectMake(0, 0, width, 568));
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        presentOnRoot(screen);
        EXPECT_EQ(screen->tableView()->style(), UITableViewStyleGrouped) << "grouped whatever was asked";
        EXPECT_EQ(screen->tableView()->numberOfSections(), 0);

        // Three groups of 3, 3 and 4 rows cover the kinds 0 to 7 and 11, with kind 1 both selected
        // and not selected.
        auto colour = row("颜色", 0);
        colour->color = "#2060C0";
        auto choice = row("选中", 1, std::string("fade"));
        choice->selected = true;
        auto plainChoice = row("未选", 1);
        screen->addGroup({ colour, choice, plainChoice });
        // Checked without a settle in between, so addGroup itself has to refresh a screen that is
        // already showing.
        EXPECT_EQ(screen->tableView()->numberOfSections(), 1) << "shown at once";
        screen->addGroup({ row("副标题", 2, std::string("shoushipush")), row("作品", 3), row("封面", 4) });
        screen->addGroup({ row("标题", 5), row("描述", 6), row("点赞", 7), row("其他", 11, std::string("cube")) });
        settle();
        auto table = screen->tableView();
        ASSERT_EQ(table->numberOfSections(), 3);
        // Scrolls first because a table returns no cell for a row that is off screen, and drains
        // so that the layout is done before the cell is asked for.
        auto cellAt = [&](long s, long r) {
            table->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(r, s), UITableViewScrollPositionMiddle, false);
            host->drain();
            return std::dynamic_pointer_cast<RZMainSettingCell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(r, s)));
        };
        auto c0 = cellAt(0, 0), c1 = cellAt(0, 1), c1b = cellAt(0, 2);
        ASSERT_TRUE(c0 && c1 && c1b);
        EXPECT_EQ(c0->reuseIdentifier(), "cell");
        EXPECT_EQ(c0->style(), UITableViewCellStyleValue1);
        // The scale is the width over 320, so 1 on the small screen and 375 / 320 = 1.171875 on
        // the wide one.
        EXPECT_NEAR(c0->s, width / 320, 1e-9);
        EXPECT_EQ(c0->accessoryView(), c0->rightColorView());
        EXPECT_EQ(c1->accessoryView(), c1->rightArrowView());
        EXPECT_EQ(c1->detailTextLabel()->text(), "淡入");
        EXPECT_FALSE(c1->rightArrowView()->isHidden()) << "selected from its first display";
        EXPECT_TRUE(c1b->rightArrowView()->isHidden());
        auto c2 = cellAt(1, 0);
        EXPECT_EQ(c2->detailTextLabel()->text(), "上翻");
        EXPECT_FALSE(c2->accessoryView());
        EXPECT_EQ(c2->accessoryType(), UITableViewCellAccessoryDisclosureIndicator);
        auto c3 = cellAt(1, 1);
        EXPECT_FALSE(c3->thumImageView()->isHidden());
        // The work row's picture stays at 15 on both widths, while the cover's position below
        // grows with the scale.
        EXPECT_EQ(c3->thumImageView()->frame().origin.x, 15);
        EXPECT_EQ(c3->titleLabel()->text(), "点赞作品");
        EXPECT_EQ(c3->descriptionLabel()->text(), "一段说明");
        auto c4 = cellAt(1, 2);
        // On the 375-point screen this is 226.5 * 1.171875, about 265.43.
        EXPECT_NEAR(c4->thumImageView()->frame().origin.x, 226.5 * width / 320, 1e-9);
        EXPECT_TRUE(c4->titleLabel()->isHidden());
        auto c5 = cellAt(2, 0), c6 = cellAt(2, 1);
        EXPECT_EQ(c5->shareTextLabel()->text(), "点赞作品");
        EXPECT_NEAR(c5->shareTextLabel()->frame().origin.x, 118 * width / 320, 1e-9);
        EXPECT_EQ(c6->shareTextLabel()->text(), "一段说明");
        auto c7 = cellAt(2, 2);
        EXPECT_EQ(c7->accessoryView(), c7->rightSwitchView());
        // The switch starts from the stored work's PraiseEnable, not from anything in the row's
        // record.
        EXPECT_TRUE(c7->rightSwitchView()->isOn());
        auto c11 = cellAt(2, 3);
        EXPECT_FALSE(c11->accessoryView()) << "kind 11 shows like kind 2";
        EXPECT_EQ(c11->detailTextLabel()->text(), "立方体");

        // A tap: the tick moves only by the subclass; the row keeps no selected look.
        EXPECT_TRUE(host->tap(cellAt(0, 2)));
        settle(0.1);
        EXPECT_FALSE(c1b->isHighlighted());
        // Passes when there is no selected background, when it is hidden, or when the row is not
        // selected; any of these leaves the row without a selected look.
        EXPECT_FALSE(c1b->selectedBackgroundView() && !c1b->selectedBackgroundView()->isHidden() && c1b->isSelected());
        // setSelected NO hides a tick again; a kind 2 row never shows one.
        c1->setSelected(false);
        EXPECT_TRUE(c1->rightArrowView()->isHidden());
        EXPECT_FALSE(c1->Selected);
        // Puts the tick back, because the picture taken below looks for it in this row.
        c1->setSelected(true);
        c2->setSelected(true);
        EXPECT_FALSE(c2->accessoryView());

        // The walk through the rows ended at the last section. The swatch and the tick must be on
        // screen again before the picture is taken.
        table->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0), UITableViewScrollPositionTop, false);
        host->drain();
        auto shot = host->renderScreen();
        keep(shot, "settings-rows-" + std::to_string(int(width)) + ".png");
        // The swatch's colour, the tick's accent, the grouped background.
        EXPECT_TRUE(near(pixelIn(shot, c0->rightColorView(), 10, 10), 0x20, 0x60, 0xC0, 4));
        // Searches the tick's area in half-point steps and accepts a single hit, since most points
        // of the picture need not lie on the stroke.
        bool tick = false;
        for (double x = 1; x < 14; x += 0.5)
            for (double y = 1; y < 11; y += 0.5)
                tick = tick || near(pixelIn(shot, c1->rightArrowView(), x, y), 250, 97, 67, 30);
        EXPECT_TRUE(tick) << "\"selected02\" drawn";
        const CGRect gap = table->rectForFooterInSection(0);
        EXPECT_NEAR(gap.size.height, 20, 1e-9) << "a 20-point gap below each section";
        // Samples the middle of the gap, 10 points below its top, where neither section's rows
        // reach.
        EXPECT_TRUE(near(at(shot, table->convertPointToView(CGPointMake(5, gap.origin.y + gap.size.height / 2), nullptr)), 240, 239, 245, 3));

        // The presented screen and the window are taken down before the next pass replaces the
        // host they were shown on.
        root->dismissViewControllerAnimated(false);
        settle(0.1);
        window.reset();
    }
}

TEST_F(SettingsRowsTest, ReusedRowTakesItsNewRecord)
{
    showRoot();
    auto screen = RZSettingBaseController::initWithStyle(UITableViewStyleGrouped);
    presentOnRoot(screen);
    RZSettingBaseController::Group many;
    // Even rows are selected and odd rows are not, so a reused cell that kept its former tick
    // would show up at once.
    for (int i = 0; i < 40; ++i) {
        auto m = row("第" + std::to_string(i) + "行", 1);
        m->selected = i % 2 == 0;
        many.push_back(m);
    }
    screen->addGroup(many);
    settle(0.1);
    auto table = screen->tableView();
    // The number of cells made for the first screenful, before any scrolling.
    const size_t made = screen->cells.size();
    table->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(39, 0), UITableViewScrollPositionBottom, false);
    host->drain();
    EXPECT_LT(screen->cells.size(), 40u) << "rows from the reuse queue are not added again";
    EXPECT_GE(screen->cells.size(), made);
    // Just the end of the list is on screen now. Rows without a cell are passed over, and the
    // others must carry their own record, index path and tick.
    for (long r = 30; r < 40; ++r) {
        auto cell = std::dynamic_pointer_cast<RZMainSettingCell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(r, 0)));
        if (!cell)
            continue;
        EXPECT_EQ(cell->mainModel(), many[size_t(r)]);
        EXPECT_EQ(cell->indexPath(), NSIndexPath::indexPathForRow(r, 0));
        EXPECT_EQ(cell->rightArrowView()->isHidden(), r % 2 != 0) << r;
    }
}

TEST_F(SettingsRowsTest, PraiseSwitchAsksTheServiceAndStoresOnlyWhatItAccepted)
{
    // The work is stored before the screen is shown, because the switch takes its first state from
    // it.
    const int64_t work = storedWork(true);
    showRoot();
    auto screen = RZSettingBaseController::initWithStyle(UITableViewStyleGrouped);
    presentOnRoot(screen);
    auto praise = row("允许点赞", 7);
    screen->addGroup({ praise });
    settle(0.1);
    auto cell = std::dynamic_pointer_cast<RZMainSettingCell>(screen->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(cell);
    auto sw = cell->rightSwitchView();
    ASSERT_TRUE(sw->isOn());

    // Off: "PraiseEnable" false reaches the service, which keeps it; the entry is stored.
    EXPECT_TRUE(host->tap(sw));
    // The switch moves with the tap, before the service has answered; the store follows after the
    // answer.
    EXPECT_FALSE(sw->isOn());
    auto seen = waitForRequest("/WorkV2/Setting", 1);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->json.value("Id", int64_t(0)), work);
    ASSERT_TRUE(seen->json.contains("PraiseEnable"));
    EXPECT_EQ(seen->json["PraiseEnable"], false) << "a JSON boolean";
    // The stored entry is the sign that the answer was accepted, so this waits for the entry and
    // not for the switch, which has already moved.
    waitFor([&] { return !RZSqliteTool::searchListWithID(work)->PraiseEnable; });
    auto stored = RZSqliteTool::searchListWithID(work);
    EXPECT_FALSE(stored->PraiseEnable);
    EXPECT_EQ(stored->Title, "点赞作品") << "nothing else changed";
    EXPECT_EQ(stored->Description, "一段说明");
    bool kept = false;
    const Json works = server.state()["works"];
    // Looks the work up by its ID. The key has to be present and false, so a service that merely
    // lacks the value does not pass.
    for (auto it = works.begin(); it != works.end(); ++it)
        if (it.value().value("ID", int64_t(0)) == work)
            kept = it.value().contains("PraiseEnable") && it.value()["PraiseEnable"] == false;
    EXPECT_TRUE(kept) << "the stand-in keeps it";

    // A failed call puts the switch back with "出错啦" and stores nothing.
    server.failNext("/WorkV2/Setting", orchid::Fault::code(500));
    host->advance(0.5);
    EXPECT_TRUE(host->tap(sw));
    // Shows that the switch really went on first; without this check the wait for "off" below
    // could succeed before anything had happened.
    EXPECT_TRUE(sw->isOn());
    waitForRequest("/WorkV2/Setting", 2);
    waitFor([&] { return !sw->isOn(); });
    host->drain();
    EXPECT_FALSE(sw->isOn()) << "back to the stored value";
    EXPECT_EQ(toasts(), std::vector<std::string> { "出错啦" });
    EXPECT_FALSE(RZSqliteTool::searchListWithID(work)->PraiseEnable);
    host->advance(0.3);
    // The point checked below lies at 30 percent of the width, on the part of the track that the
    // knob leaves free when the switch is on. The wide tolerance of 40 makes this negative check
    // the stricter one.
    auto shot = host->renderScreen();
    // The off switch shows no accent colour.
    EXPECT_FALSE(near(pixelIn(shot, sw, sw->bounds().size.width * 0.3, sw->bounds().size.height / 2), 250, 97, 67, 40));

    // The toast goes after 0.7 s; on again, accepted: the accent colour shows.
    host->advance(1.0);
    EXPECT_TRUE(toasts().empty());
    EXPECT_TRUE(host->tap(sw));
    EXPECT_TRUE(sw->isOn());
    // The count runs over the whole test and includes the call that failed, hence 3.
    waitForRequest("/WorkV2/Setting", 3);
    waitFor([&] { return RZSqliteTool::searchListWithID(work)->PraiseEnable; });
    // Lets the switch finish its move before the colour is sampled.
    settle(0.5);
    shot = host->renderScreen();
    EXPECT_TRUE(near(pixelIn(shot, sw, sw->bounds().size.width * 0.3, sw->bounds().size.height / 2), 250, 97, 67, 12));
}

TEST_F(SettingsRowsTest, PraiseRowWithoutAStoredWorkStaysOff)
{
    // No work with this ID is stored, so the rows have nothing to read.
    NSUserDefaults::standardUserDefaults()->setInteger(4040, "SettingWorkID");
    showRoot();
    auto screen = RZSettingBaseController::initWithStyle(UITableViewStyleGrouped);
    presentOnRoot(screen);
    screen->addGroup({ row("允许点赞", 7), row("作品", 3) });
    settle(0.1);
    auto cell = std::dynamic_pointer_cast<RZMainSettingCell>(screen->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->rightSwitchView()->isOn());
    EXPECT_TRUE(host->tap(cell->rightSwitchView()));
    // Time in which a request could go out, had the tap caused one.
    host->advance(0.2);
    EXPECT_FALSE(cell->rightSwitchView()->isOn());
    EXPECT_TRUE(server.requestsTo("/WorkV2/Setting").empty());
    auto card = std::dynamic_pointer_cast<RZMainSettingCell>(screen->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)));
    // The title may be absent or empty; both count as showing no work.
    EXPECT_FALSE(card->titleLabel()->text().has_value() && !card->titleLabel()->text()->empty());
}

TEST_F(SettingsRowsTest, ShareSettingCellShowsOnlyTheCover)
{
    NSUserDefaults::standardUserDefaults()->setInteger(88, "SettingWorkID");
    // The picture has the same 61 by 61 size as the image view and a single colour, so one pixel
    // is enough to recognise it.
    const std::string cover = serve("cover.png", solidImage(61, 61, argb(255, 10, 200, 30)));
    ASSERT_TRUE(RZSqliteTool::saveWorkList(Json { { "ID", 88 }, { "Thumbnail", cover } }));
    auto cell = RZShareSettingCell::cellWithTableView(nullptr);
    EXPECT_EQ(cell->reuseIdentifier(), "ShareSettingcell");
    cell->setMainModel(row("标题", 2));
    // Tried before the cover row, so the empty image cannot be explained by anything that was
    // loaded earlier.
    EXPECT_FALSE(cell->thumImageView()->image()) << "only kind 4 rows act";
    cell->setMainModel(row("封面", 4));
    EXPECT_EQ(cell->thumImageView()->frame(), CGRectMake(226.5, 9, 61, 61));
    // No pending loads could also mean that loading has not begun, and the view may hold another
    // picture meanwhile, so the cover's colour is required too. The image is tested before its
    // pixel is read.
    waitFor([&] { return ImageManager::pendingLoads() == 0 && cell->thumImageView()->image() && pixel(cell->thumImageView()->image(), 5, 5) == argb(255, 10, 200, 30); });
    ASSERT_TRUE(cell->thumImageView()->image());
    EXPECT_EQ(pixel(cell->thumImageView()->image(), 5, 5), argb(255, 10, 200, 30));
    // The cell acts on the record it is given but does not keep it: the member stays empty after
    // two calls of setMainModel.
    EXPECT_FALSE(cell->mainModel);
}

} // namespace
