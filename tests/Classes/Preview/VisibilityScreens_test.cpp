// The visibility screens on a real navigation stack, played with taps: the marked rows by code,
// the reported index paths (one table of cases), the password checks, and the way out of each
// screen pushed (type 0) and presented (type 1).
#include "PreviewScreensFixture.h"

#include <Main/Model/RZWorkList.h>
#include <MainSetting/View/RZBasicSettingCell.h>
#include <Share/Controller/RZPrivacyController.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UITextField.h>

using namespace preview_test;

namespace {

// Taps through the screens that choose who can see a work, then checks what a recording delegate
// was told and which rows are marked. open() puts a first screen over a new share page, the tap
// helpers send touches through the host, and top() finds the screen now in front, so a test opens
// before it taps. One recorder serves a whole test, with chosen rows and passwords in separate
// lists, so loops that expect reports empty it before each case.
struct Recorder : RZPrivacyControllerDelegate {
    std::vector<long> rows;
    std::vector<std::string> passwords;
    void settingWorkVisibilityWith(const NSIndexPath& indexPath, const std::shared_ptr<RZWorkList>&) override
    {
        EXPECT_EQ(indexPath.section, 0);
        rows.push_back(indexPath.row);
    }
    void settingWorkPassWordWith(const std::string& passWord, const std::shared_ptr<RZWorkList>&) override { passwords.push_back(passWord); }
};

// Holds the share page and the recorder. The navigation stack under them is the base fixture's
// `nav`, which each open() replaces.
class VisibilityTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        startHost(375);
        recorder = std::make_shared<Recorder>();
        // A placeholder until the first open(), which replaces it.
        root = UIViewController::create();
        root->setTitle(std::string("分享"));
    }
    // Type 0 pushes the screen on the share page's own stack; other values present it in a
    // navigation controller of its own. The wait at the end lets the animation finish, so callers
    // can tap at once.
    std::shared_ptr<RZPrivacyController> open(int64_t code, int64_t type = 0)
    {
        auto list = std::make_shared<RZWorkList>();
        list->ID = 7;
        list->Public = code;
        // A new share page each time (a screen lives on one stack).
        root = UIViewController::create();
        root->setTitle(std::string("分享"));
        auto screen = RZPrivacyController::create();
        // List, delegate and type are set before the screen is shown, since showing it can load
        // its view.
        screen->list = list;
        screen->delegate = recorder;
        screen->type = type;
        if (type == 0) {
            showInNavigation(root);
            nav->pushViewController(screen, true);
        } else {
            // The share page has to be in the window before it can present anything.
            showInNavigation(root);
            root->presentViewController(RZNavigationController::initWithRootViewController(screen), true);
        }
        advance(1);
        return screen;
    }
    // What is presented over the share page (the chain's root presents it).
    std::shared_ptr<UIViewController> presented() const
    {
        // Asks the page first, then its navigation controller; null when nothing is presented or
        // no stack exists yet.
        auto shown = root->presentedViewController();
        return shown ? shown : nav ? nav->presentedViewController() : nullptr;
    }
    // The front screen of the presented stack if there is one, else of `nav`. If something other
    // than a navigation controller is presented the cast fails and the result is null, with no
    // fall back to `nav`.
    std::shared_ptr<UIViewController> top() const
    {
        auto shown = presented();
        auto stack = shown ? std::dynamic_pointer_cast<UINavigationController>(shown) : nav;
        return stack ? stack->topViewController() : nullptr;
    }
    // Taps the middle of a view. A failed assertion here leaves this helper alone, not the calling
    // test, which goes on with nothing tapped.
    void tapView(const std::shared_ptr<UIView>& v, double settle = 1)
    {
        ASSERT_TRUE(v);
        // Converting to a null view gives window coordinates, and the window starts at 0, 0, so
        // they are the host's screen points as well.
        const CGRect f = v->convertRectToView(v->bounds(), nullptr);
        host->tap(CGPointMake(f.origin.x + f.size.width / 2, f.origin.y + f.size.height / 2));
        advance(settle);
    }
    // The table returns no cell for a row that is not on screen; tapView() then records the
    // failure.
    void tapRow(RZPrivacyOptionsScreen& screen, long row) { tapView(screen.tableView->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0))); }
    // The bar item is followed without a check, so the screen must have one: a presented first
    // screen has no left item, and a pushed one has no right item (see tapRight).
    void tapLeft(UIViewController& screen) { tapView(screen.navigationItem()->leftBarButtonItem()->customView()); }
    void tapRight(UIViewController& screen) { tapView(screen.navigationItem()->rightBarButtonItem()->customView()); }
    // Rows whose tick shows.
    std::vector<long> marked(RZPrivacyOptionsScreen& screen)
    {
        std::vector<long> out;
        // Asks the data source for the row count. A row without a visible cell is skipped, so it
        // would count as unmarked.
        for (long r = 0; r < screen.numberOfRowsInSection(*screen.tableView, 0); ++r)
            if (auto cell = std::dynamic_pointer_cast<RZBasicSettingCell>(screen.tableView->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(r, 0))))
                if (!cell->leftArrow->isHidden())
                    out.push_back(r);
        return out;
    }

    std::shared_ptr<Recorder> recorder;
    std::shared_ptr<UIViewController> root;
};

} // namespace

TEST_F(VisibilityTest, ScreensShowTheirTitlesRowsAndButtons)
{
    auto screen = open(1);
    EXPECT_EQ(screen->title(), std::optional<std::string>("谁可以看"));
    ASSERT_TRUE(screen->navigationItem()->leftBarButtonItem());
    EXPECT_FALSE(screen->navigationItem()->rightBarButtonItem()) << "pushed: the back arrow only";
    EXPECT_EQ(screen->navigationItem()->leftBarButtonItem()->customView()->frame().size, CGSizeMake(13, 21));
    const char* titles[] = { "所有人", "部分人", "仅自己" };
    // The arrow belongs to 部分人 alone, the row that leads on to another screen.
    const UITableViewCellAccessoryType arrows[] = { UITableViewCellAccessoryNone, UITableViewCellAccessoryDisclosureIndicator, UITableViewCellAccessoryNone };
    for (long r = 0; r < 3; ++r) {
        auto cell = std::dynamic_pointer_cast<RZBasicSettingCell>(screen->tableView->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(r, 0)));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->titleLabel->text(), std::optional<std::string>(titles[r]));
        EXPECT_EQ(cell->accessoryType(), arrows[r]);
        EXPECT_EQ(cell->frame().size.height, 53);
        EXPECT_EQ(cell->reuseIdentifier(), std::optional<std::string>("RZBasicSettingCell"));
    }
    tapRow(*screen, 1);
    auto part = std::dynamic_pointer_cast<RZPrivacyPartController>(top());
    ASSERT_TRUE(part);
    EXPECT_EQ(part->title(), std::optional<std::string>("部分人"));
    EXPECT_TRUE(part->navigationItem()->leftBarButtonItem());
    auto done = std::dynamic_pointer_cast<UIButton>(part->navigationItem()->rightBarButtonItem()->customView());
    ASSERT_TRUE(done);
    EXPECT_EQ(done->frame().size, CGSizeMake(32, 23));
    EXPECT_EQ(done->titleForState(UIControlStateNormal), std::optional<std::string>("完成"));
    tapRow(*part, 1);
    auto pw = std::dynamic_pointer_cast<RZPrivacyPWController>(top());
    ASSERT_TRUE(pw);
    EXPECT_EQ(pw->title(), std::optional<std::string>("设置密码"));
    EXPECT_EQ(pw->tipLabel->text(), std::optional<std::string>("请设置四位数字密码"));
    // The label starts at 64, below the 20-point status bar and the 44-point navigation bar; 64 +
    // 50 = 114 is where the text field starts.
    EXPECT_EQ(pw->tipLabel->frame(), CGRectMake(30, 64, 345, 50));
    EXPECT_EQ(pw->passWordTextField->frame(), CGRectMake(15, 114, 345, 45));
    EXPECT_EQ(pw->passWordTextField->placeholder(), std::optional<std::string>("请设置密码"));
    EXPECT_EQ(pw->passWordTextField->keyboardType, UIKeyboardTypeNumberPad);
    EXPECT_FALSE(pw->passWordTextField->isFirstResponder());
    // The point lies below the text field, which ends at 114 + 45 = 159, so it hits plain
    // background.
    EXPECT_EQ(screenAt(200, 300), 0xEFEFF6u) << "the password screen's background";
    // Back twice: nothing reported, the share page shows again.
    tapLeft(*pw);
    tapLeft(*part);
    tapLeft(*screen);
    EXPECT_EQ(top(), root);
    EXPECT_TRUE(recorder->rows.empty());
}

// Rows do not follow the codes: 仅自己 is row 2 but code 2, and codes 3 and 4 both mark 部分人, with the
// sub-screen's row telling them apart. Codes outside 1 to 4, here 0 and 9, mark 所有人.
TEST_F(VisibilityTest, TheStoredCodeMarksItsRow)
{
    struct Case {
        int64_t code;
        std::vector<long> main;
        std::vector<long> part;
    };
    const Case cases[] = {
        { 1, { 0 }, {} }, { 2, { 2 }, {} }, { 3, { 1 }, { 0 } }, { 4, { 1 }, { 1 } }, { 0, { 0 }, {} }, { 9, { 0 }, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        auto screen = open(c.code);
        EXPECT_EQ(marked(*screen), c.main);
        tapRow(*screen, 1);
        auto part = std::dynamic_pointer_cast<RZPrivacyPartController>(top());
        ASSERT_TRUE(part);
        EXPECT_EQ(marked(*part), c.part);
        // Back: the visibility screen reloads, the stored code's row is marked again.
        tapLeft(*part);
        EXPECT_EQ(marked(*screen), c.main);
        tapLeft(*screen);
        EXPECT_TRUE(recorder->rows.empty()) << "部分人 never reports from the first screen";
    }
}

// The reported row comes from the code, not from the row tapped. 仅自己 is tapped at row 2, has code
// 2 and is reported as 1; Folio好友可见 is tapped at row 0 of the sub-screen, has code 3 and is
// reported as 2.
TEST_F(VisibilityTest, TheReportedRowIsTheCodeLessOne)
{
    // Taps (row numbers; -1 the back arrow, -2 "完成") on the screens as they come, and the report.
    struct Case {
        const char* name;
        int64_t code;
        std::vector<long> steps;
        std::vector<long> reported;
        bool backAtShare;
    };
    // A choice is reported on leaving the screen it was made on: by back on the first screen, by
    // 完成 on the sub-screen. Back on the sub-screen drops it, and so does opening 部分人 after tapping
    // 仅自己. Tapping the row already marked still reports.
    const Case cases[] = {
        { "所有人 then back", 2, { 0, -1 }, { 0 }, true },
        { "仅自己 then back", 1, { 2, -1 }, { 1 }, true },
        { "the marked 所有人 again", 1, { 0, -1 }, { 0 }, true },
        { "仅自己, 部分人, back twice", 1, { 2, 1, -1, -1 }, {}, true },
        { "Folio好友可见 then back", 1, { 1, 0, -1, -1 }, {}, true },
        { "Folio好友可见 then 完成", 1, { 1, 0, -2 }, { 2 }, true },
        { "完成 on the sub-screen without a tap", 3, { 1, -2 }, {}, true },
        { "设置密码 then back on the sub-screen", 1, { 1, 1, -1, -1 }, {}, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->rows.clear();
        open(c.code);
        for (long step : c.steps) {
            // Looked up anew for each step, because the step before may have changed the screen.
            // Row 1 means 部分人 on the first screen and 设置密码 on the sub-screen. The second includes
            // its own way back, so { 1, 1, -1, -1 } needs no third -1.
            auto screen = top();
            if (step == -1)
                tapLeft(*screen);
            else if (step == -2)
                tapRight(*screen);
            else if (step == 1 && std::dynamic_pointer_cast<RZPrivacyPartController>(screen)) {
                // 设置密码 opens the password screen; come back from it.
                tapRow(*std::dynamic_pointer_cast<RZPrivacyOptionsScreen>(screen), step);
                ASSERT_TRUE(std::dynamic_pointer_cast<RZPrivacyPWController>(top()));
                tapLeft(*top());
            } else
                tapRow(*std::dynamic_pointer_cast<RZPrivacyOptionsScreen>(screen), step);
        }
        EXPECT_EQ(recorder->rows, c.reported);
        if (c.backAtShare) {
            EXPECT_EQ(top(), root);
        }
        // Clears screens a failed case may have left on the stack.
        nav->popToRootViewControllerAnimated(false);
        advance(1);
    }
}

// The length is counted in characters, not bytes: 密码密码 passes with four characters though it takes
// twelve bytes in UTF-8. Letters pass too, and empty input has its own toast.
TEST_F(VisibilityTest, ThePasswordNeedsFourCharacters)
{
    struct Case {
        const char* typed;
        // Null when the password is accepted.
        const char* toast;
    };
    const Case cases[] = { { "", "密码不能为空" }, { "12", "必须是四位数字哦" }, { "12345", "必须是四位数字哦" }, { "1234", nullptr }, { "abcd", nullptr }, { "密码密码", nullptr } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        recorder->passwords.clear();
        auto screen = open(1);
        tapRow(*screen, 1);
        tapRow(*std::dynamic_pointer_cast<RZPrivacyOptionsScreen>(top()), 1);
        auto pw = std::dynamic_pointer_cast<RZPrivacyPWController>(top());
        ASSERT_TRUE(pw);
        // Set directly, so the number pad does not limit what a case can enter.
        pw->passWordTextField->setText(std::string(c.typed));
        // A short wait, so the toast is still up when it is read; a further second later it must
        // be gone.
        tapView(pw->navigationItem()->rightBarButtonItem()->customView(), 0.1);
        if (c.toast) {
            EXPECT_EQ(toastOn(pw->view()), c.toast);
            advance(1);
            EXPECT_EQ(toastOn(pw->view()), "") << "a short toast";
            EXPECT_EQ(top(), pw) << "the screen stays";
            EXPECT_TRUE(recorder->passwords.empty());
        } else {
            advance(1);
            EXPECT_EQ(recorder->passwords, std::vector<std::string> { c.typed }) << "sent as typed";
            EXPECT_EQ(top(), root) << "straight back to the share page";
        }
        // A password goes out through its own delegate call; no row is reported along with it.
        EXPECT_TRUE(recorder->rows.empty());
        nav->popToRootViewControllerAnimated(false);
        advance(1);
    }
}

// Presented, the first screen has 完成 in place of the back arrow, so a choice is confirmed by
// button. presented() returning null shows that the whole stack went, not just its top screen.
TEST_F(VisibilityTest, PresentedTheScreensDismissTheirStack)
{
    // "完成" on the first screen reports and dismisses.
    auto screen = open(1, 1);
    EXPECT_FALSE(screen->navigationItem()->leftBarButtonItem());
    ASSERT_TRUE(screen->navigationItem()->rightBarButtonItem());
    tapRow(*screen, 2);
    tapRight(*screen);
    EXPECT_EQ(recorder->rows, std::vector<long> { 1 });
    EXPECT_FALSE(presented());

    // The sub-screen's "完成" and the password's "完成" dismiss the whole stack too.
    recorder->rows.clear();
    // Starts from code 4, so the tap on row 0 moves the choice from 设置密码 to Folio好友可见, reported as
    // 3 - 1 = 2.
    screen = open(4, 1);
    ASSERT_TRUE(presented()) << "presented again";
    tapRow(*screen, 1);
    ASSERT_TRUE(std::dynamic_pointer_cast<RZPrivacyOptionsScreen>(top())) << (top() ? top()->title().value_or("?") : "none");
    tapRow(*std::dynamic_pointer_cast<RZPrivacyOptionsScreen>(top()), 0);
    tapRight(*top());
    EXPECT_EQ(recorder->rows, std::vector<long> { 2 });
    EXPECT_FALSE(presented());

    screen = open(4, 1);
    tapRow(*screen, 1);
    tapRow(*std::dynamic_pointer_cast<RZPrivacyOptionsScreen>(top()), 1);
    auto pw = std::dynamic_pointer_cast<RZPrivacyPWController>(top());
    ASSERT_TRUE(pw);
    pw->passWordTextField->setText(std::string("4321"));
    tapRight(*pw);
    EXPECT_EQ(recorder->passwords, std::vector<std::string> { "4321" });
    EXPECT_FALSE(presented());

    // A delegate gone or silent: the screens close all the same.
    recorder.reset();
    // open() now passes on the empty recorder, so this screen has no delegate from the start.
    screen = open(1, 1);
    tapRow(*screen, 0);
    tapRight(*screen);
    EXPECT_FALSE(presented());
}
