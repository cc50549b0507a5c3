// The views nothing shows yet: the link input form, the point panel, the switch cell and the sign-up
// form's switch row on its own.
#include "SignUpTestSupport.h"

#include <Edit/Controller/RZSignupAdvancedEditControllers/RZSignupAdvancedCell.h>
#include <Edit/View/OtherViews/RZSigUpInPutView.h>
#include <Edit/View/OtherViews/RZSignUpSettingCell.h>
#include <Edit/View/OtherViews/RZpointIfoView.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UISwitch.h>
#include <UIKit/UITableView.h>

using namespace signup_test;

namespace {

// An empty subclass, so these tests get their own suite name while set-up and helpers such as
// host, showRoot and settle come from SignUpTest.
class SpareViewsTest : public SignUpTest {};

TEST_F(SpareViewsTest, InputFormHandsBothFieldsThenCloses)
{
    struct Delegate : RZSigUpInputViewDelegate {
        std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> got;
        // Both values are copied as optionals, so a field handed over as nullopt would stay
        // distinct from an empty string.
        void sigUpInputView(RZSigUpInPutView&, const std::optional<std::string>& t, const std::optional<std::string>& u) override { got.emplace_back(t, u); }
    };
    auto form = RZSigUpInPutView::initWithFrame(CGRectMake(0, 100, 375, 400));
    auto delegate = std::make_shared<Delegate>();
    form->delegate = delegate;
    // The form has to be on the host's screen before the tap further down can reach its button.
    showRoot(form);
    EXPECT_EQ(form->rect, CGRectMake(0, 100, 375, 400));
    EXPECT_EQ(form->titleLabel->text(), "按钮文案:");
    EXPECT_EQ(form->addressLabel->text(), "链接地址:");
    EXPECT_EQ(form->titleTextFiled->placeholder(), "编写按钮标题");
    EXPECT_EQ(form->URLTextFiled->placeholder(), "编写连接地址");
    EXPECT_EQ(form->URLTextFiled->frame(), CGRectMake(12, 125.5, 220.5, 39));
    EXPECT_EQ(form->completeBtn->frame(), CGRectMake(135, 330, 75, 34));
    form->setTitle(std::string("立即报名"));
    form->setAddressURL(std::string("https://folio.example/x"));
    EXPECT_EQ(form->titleTextFiled->text(), "立即报名");
    EXPECT_TRUE(host->tap(form->completeBtn));
    // Stops the test here if nothing was reported, since the next lines index got[0]; it also
    // catches a tap reported twice.
    ASSERT_EQ(delegate->got.size(), 1u);
    EXPECT_EQ(delegate->got[0].first, "立即报名");
    EXPECT_EQ(delegate->got[0].second, "https://folio.example/x");
    // Closing takes time, so the clock moves on 0.3 s before the hidden flag and the alpha are
    // read.
    settle(0.3);
    EXPECT_TRUE(form->isHidden());
    EXPECT_EQ(form->alpha(), 0);

    // On a 480-point screen the short layout.
    UIScreen::configure(CGSizeMake(320, 480), 2);
    // Created after the screen size has changed, and never shown on the host, so layout is forced
    // by hand before the frames are read.
    auto small = RZSigUpInPutView::initWithFrame(CGRectMake(0, 0, 320, 300));
    small->layoutIfNeeded();
    // This y is a repeating fraction, 6526/63, so it is compared with a tolerance while the
    // whole-number frame below is compared exactly.
    EXPECT_NEAR(small->URLTextFiled->frame().origin.y, 103.58730158730158, 1e-9);
    EXPECT_EQ(small->cancelBtn->frame(), CGRectMake(30, 272, 61, 28));
}

TEST_F(SpareViewsTest, PointPanelSendsItsReports)
{
    struct Delegate : RZpointIfoViewDelegate {
        int fixes = 0, cancels = 0;
        void pointInfoViewFixInfo(RZpointIfoView&, const std::shared_ptr<void>&) override { ++fixes; }
        void pointInfoViewCancel(RZpointIfoView&, const std::shared_ptr<void>&) override { ++cancels; }
    };
    auto panel = RZpointIfoView::init();
    panel->setFrame(CGRectMake(0, 0, 300, 80));
    panel->layoutIfNeeded();
    // In a 300-point panel the title spans 15 to 285, leaving 15 on each side. The button also
    // ends at 285 (200 + 85), the address ends at 195, 5 short of it, and the button's 40 points
    // sit centred in the height of 80.
    EXPECT_EQ(panel->titleLabel->frame(), CGRectMake(15, 22, 270, 16));
    EXPECT_EQ(panel->addressLabel->frame(), CGRectMake(15, 40, 180, 28));
    EXPECT_EQ(panel->fixBtn->frame(), CGRectMake(200, 20, 85, 40));
    EXPECT_FALSE(panel->cancelBtn);
    // The counts of exactly 1 at the end also show that this early call is not kept and delivered
    // once a delegate is set.
    panel->fixInfo(); // no delegate: nothing
    auto delegate = std::make_shared<Delegate>();
    panel->delegate = delegate;
    showRoot(panel);
    EXPECT_TRUE(host->tap(panel->fixBtn));
    // Called directly because the panel has no cancel button to tap.
    panel->cancel();
    EXPECT_EQ(delegate->fixes, 1);
    EXPECT_EQ(delegate->cancels, 1);
}

TEST_F(SpareViewsTest, SwitchCellAndSwitchRow)
{
    auto cell = RZSignUpSettingCell::initWithStyle(UITableViewCellStyleDefault, std::string("s"));
    ASSERT_TRUE(cell->switchView);
    EXPECT_EQ(cell->accessoryView(), cell->switchView);
    cell->switchView->setOn(true);
    // Run directly, with no table or delegate around the cell; the call only has to return.
    cell->switchSelected();

    struct Delegate : RZSignupAdvancedCellDelegate {
        std::vector<std::pair<NSIndexPath, bool>> reports;
        // Dereferences the path, so the row must have its index path before it can report.
        void rzSignupAdvancedCell(RZSignupAdvancedCell&, const std::optional<NSIndexPath>& p, bool on) override { reports.emplace_back(*p, on); }
    };
    // With no table there is no queue to reuse from, so this gives a new row.
    auto row = RZSignupAdvancedCell::cellWithTableView(nullptr);
    EXPECT_EQ(row->reuseIdentifier(), "RZSignupAdvancedCell");
    EXPECT_EQ(row->style(), UITableViewCellStyleValue1);
    EXPECT_EQ(row->accessoryView(), row->cellSwitch());
    EXPECT_FALSE(row->cellSwitch()->isOn()) << "a new row shows an off switch";
    // Picture kind: setOn stores and leaves the switch alone; back to kind 0 the switch shows again.
    row->setType(1);
    EXPECT_EQ(row->accessoryView(), row->arrowView());
    row->setOn(true);
    EXPECT_TRUE(row->on());
    EXPECT_FALSE(row->cellSwitch()->isOn());
    // A kind other than 0 and 1 is stored as given and shows the arrow too.
    row->setType(5);
    EXPECT_EQ(row->type(), 5);
    EXPECT_EQ(row->accessoryView(), row->arrowView());
    row->setType(0);
    EXPECT_EQ(row->accessoryView(), row->cellSwitch());
    // Clears the true stored under kind 1, so the last check on on() starts from a known false.
    row->setOn(false);
    row->setIndexPath(NSIndexPath::indexPathForRow(2, 1));
    row->setFrame(CGRectMake(0, 0, 375, 44));
    showRoot(row);
    // With no delegate a change sends nothing; with one, exactly one report.
    EXPECT_TRUE(host->tap(row->cellSwitch()));
    auto delegate = std::make_shared<Delegate>();
    row->setDelegate(delegate);
    // The tap without a delegate left the switch on. Turning it off in code makes the next tap
    // report true, and the single report shows that setOn itself sends none.
    row->cellSwitch()->setOn(false);
    EXPECT_TRUE(host->tap(row->cellSwitch()));
    ASSERT_EQ(delegate->reports.size(), 1u);
    EXPECT_EQ(delegate->reports[0].first, NSIndexPath::indexPathForRow(2, 1));
    EXPECT_TRUE(delegate->reports[0].second);
    EXPECT_FALSE(row->on()) << "the row's own state is the owner's";
    // Selecting the row must not stick: it reads as unselected straight afterwards.
    row->setSelected(true, false);
    EXPECT_FALSE(row->isSelected());
}

} // namespace
