// A small screen (navigation bar, grouped table, buttons, an alert) rendered by the headless host and
// checked on its pixels. With FOLIO_UIKIT_DEMO_PNG set, the picture is also written there (the
// picture in docs/ comes from this).
#include "ScreensTest.h"

#include <CoreGraphics/CGImage.h>
#include <Host/AlertDriver.h>
#include <UIKit/UIAlertView.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationBar.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UISwitch.h>
#include <UIKit/UITableViewController.h>

#include <cstdlib>

namespace {

// Serves the table from fixed grids of two sections by three slots. Section 1 has two rows only,
// so the third slot of its grids is padding that numberOfRowsInSection keeps from being asked for;
// the counts and the grids have to be changed together.
class Settings : public UITableViewController {
public:
    static std::shared_ptr<Settings> create() { return makeObject<Settings>(); }
    long numberOfSectionsInTableView(UITableView&) override { return 2; }
    long numberOfRowsInSection(UITableView&, long s) override { return s == 0 ? 3 : 2; }
    std::optional<std::string> titleForHeaderInSection(UITableView&, long s) override { return s == 0 ? "账号" : "通用"; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, const NSIndexPath& ip) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier("cell");
        // A null here means there was no cell to reuse. The new one carries the same identifier,
        // "cell", so that a later dequeue can find it.
        if (!cell)
            cell = UITableViewCell::create(UITableViewCellStyleValue1, std::string("cell"));
        static const char* titles[2][3] = { { "昵称", "手机号", "修改密码" }, { "消息推送", "清除缓存", "" } };
        static const char* details[2][3] = { { "小明", "138****0000", "" }, { "", "12.5MB", "" } };
        cell->textLabel()->setText(std::string(titles[ip.section][ip.row]));
        // The empty strings are set as well, not skipped: a reused cell would otherwise keep the
        // detail text of the row it showed before.
        cell->detailTextLabel()->setText(std::string(details[ip.section][ip.row]));
        cell->setAccessoryType(ip.section == 1 && ip.row == 0 ? UITableViewCellAccessoryNone : UITableViewCellAccessoryDisclosureIndicator);
        if (ip.section == 1 && ip.row == 0) {
            auto sw = UISwitch::create();
            sw->setOn(true);
            cell->setAccessoryView(sw);
        } else {
            // A reused cell may come from the switch row, so the accessory view has to be cleared
            // for the other rows or the switch would turn up on them.
            cell->setAccessoryView(nullptr);
        }
        return cell;
    }

protected:
    Settings() : UITableViewController(UITableViewStyleGrouped) {}
};

class DemoScreenTest : public ScreensTest { };

TEST_F(DemoScreenTest, NavigationBarTableButtonsAndAnAlertAreDrawn)
{
    auto settings = Settings::create();
    settings->setTitle(std::string("设置"));
    auto done = UIBarButtonItem::initWithTitle(std::string("完成"), UIBarButtonItemStyleDone, [] {});
    settings->navigationItem()->setRightBarButtonItem(done);
    auto nav = UINavigationController::initWithRootViewController(settings);
    // Red is 254 against a green of 36; the checks on the bar below lean on that gap.
    nav->navigationBar()->setBarTintColor(UIColor::colorWithRed(254 / 255.0, 36 / 255.0, 84 / 255.0, 1));
    nav->navigationBar()->setTitleTextAttributes({ { NSForegroundColorAttributeName, UIColor::whiteColor() } });
    nav->navigationBar()->setTintColor(UIColor::whiteColor());
    window->setRootViewController(nav);

    auto footer = UIView::create(CGRectMake(0, 0, 320, 120));
    auto signOut = UIButton::buttonWithType(UIButtonTypeCustom);
    signOut->setFrame(CGRectMake(20, 30, 280, 44));
    signOut->setBackgroundColor(UIColor::colorWithRed(254 / 255.0, 36 / 255.0, 84 / 255.0, 1));
    signOut->layer()->setCornerRadius(6);
    signOut->setTitle(std::string("退出登录"), UIControlStateNormal);
    footer->addSubview(signOut);
    settings->tableView()->setTableFooterView(footer);
    settings->tableView()->reloadData();

    // There is no delegate, so the answer to this alert shows only in the pixels once it has gone.
    auto alert = UIAlertView::initWithTitle(std::string("提示"), std::string("确定要清除缓存吗？"), nullptr, std::string("取消"), { "确定" });
    alert->show();
    // Gives the alert time to finish appearing before the picture is taken.
    advance(0.5);

    auto picture = host->renderScreen();
    ASSERT_NE(picture, nullptr);
    // The screen is 320 x 568 points at scale 2, hence 640 x 1136 pixels.
    EXPECT_EQ(CGImageGetWidth(picture), 640u);
    EXPECT_EQ(CGImageGetHeight(picture), 1136u);
    if (const char* out = std::getenv("FOLIO_UIKIT_DEMO_PNG")) {
        EXPECT_TRUE(host->screenshot(out));
    }
    // This second picture is written whether or not the variable is set, so saving to a file is
    // tried on every run.
    std::string path = (tempDir / "demo.png").string();
    ASSERT_TRUE(host->screenshot(path));

    // Pixels: the accent bar under the status bar (dimmed by the alert's backdrop), the alert box
    // pale in the middle, the grouped table's grey around it.
    auto pixel = [&](CGFloat x, CGFloat y) {
        // Takes points and doubles them to pixels, so pixel(10, 40) reads (20, 80). Red is in bits
        // 16 to 23, green in 8 to 15 and blue in the lowest eight.
        uint32_t v = picture->pixelAt(size_t(x * 2), size_t(y * 2));
        return std::vector<int> { int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff) };
    };
    auto bar = pixel(10, 40);
    // A difference is compared because the backdrop darkens every channel: at half strength 254
    // and 36 would become 127 and 18, still 109 apart.
    EXPECT_GT(bar[0], bar[1] + 60) << "red accent bar";
    // (160, 284) is the middle of the 320 x 568 screen.
    auto box = pixel(160, 284);
    EXPECT_GT(box[0], 220);
    EXPECT_GT(box[1], 220);
    auto outside = pixel(10, 300);
    EXPECT_LT(outside[1], 180) << "dimmed behind the alert";

    // Answered, the alert goes and the bar shows at full strength.
    ASSERT_TRUE(AlertDriver::tapAlertButton(*host, "取消"));
    // The lambda holds `picture` by reference, so from this assignment on it reads the new
    // picture.
    picture = host->renderScreen();
    auto clear = pixel(10, 40);
    EXPECT_GT(clear[0], 240);
    EXPECT_LT(clear[1], 80);

    // The settings rows are parted by inset hairlines; the section ends with a full-width one.
    auto table = settings->tableView();
    auto lineAt = [&](const NSIndexPath& ip, CGFloat x) {
        // The picture covers the whole screen, so the row's rectangle is brought from the table's
        // coordinates, which scroll, into the window's.
        CGRect r = table->convertRectToView(table->rectForRowAtIndexPath(ip), window);
        // The bottom edge times two is the first pixel row past the cell; one less is the cell's
        // last, where the hairline lies. A bottom at 152 points gives pixel row 303.
        uint32_t v = picture->pixelAt(size_t(x * 2), size_t(CGRectGetMaxY(r) * 2) - 1);
        return std::vector<int> { int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff) };
    };
    const std::vector<int> line { 200, 199, 204 }, white { 255, 255, 255 };
    // Row 0 has a neighbour below in its section, so its line is there at x = 100 but not at x =
    // 5. Row 2 is the last of section 0 and its line reaches the edge.
    EXPECT_EQ(lineAt(NSIndexPath::indexPathForRow(0, 0), 100), line);
    EXPECT_EQ(lineAt(NSIndexPath::indexPathForRow(0, 0), 5), white) << "inset";
    EXPECT_EQ(lineAt(NSIndexPath::indexPathForRow(2, 0), 5), line) << "the section's edge";
}

} // namespace
