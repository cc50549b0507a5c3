// The picker wheel: rows from the data source and delegate, selection in code, and rows chosen by
// dragging that come to rest on the band.
#include "ScreensTest.h"

#include <UIKit/UILabel.h>
#include <UIKit/UIPickerView.h>

namespace {

struct Wheel : UIPickerViewDataSource, UIPickerViewDelegate {
    long rows = 6;
    std::vector<long> chosen;
    int madeViews = 0;
    long numberOfComponentsInPickerView(UIPickerView&) override { return 1; }
    long numberOfRowsInComponent(UIPickerView&, long) override { return rows; }
    CGFloat rowHeightForComponent(UIPickerView&, long) override { return 35; }
    std::shared_ptr<UIView> viewForRow(UIPickerView&, long row, long, const std::shared_ptr<UIView>& reusing) override
    {
        auto label = std::dynamic_pointer_cast<UILabel>(reusing);
        if (!label) {
            label = UILabel::create();
            ++madeViews;
        }
        label->setText(row == 0 ? "请选择" : "风格" + std::to_string(row));
        return label;
    }
    void didSelectRow(UIPickerView&, long row, long component) override
    {
        EXPECT_EQ(component, 0);
        chosen.push_back(row);
    }
};

using PickerViewTest = ScreensTest;

} // namespace

TEST_F(PickerViewTest, RowsComeFromTheDelegateAndCodeSelectionIsSilent)
{
    auto wheel = std::make_shared<Wheel>();
    auto picker = UIPickerView::create(CGRectMake(0, 100, 320, 210));
    picker->setDataSource(wheel);
    picker->setDelegate(wheel);
    window->addSubview(picker);
    host->drain();
    EXPECT_EQ(picker->numberOfRowsInComponent(0), 6);
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    auto first = std::dynamic_pointer_cast<UILabel>(picker->viewForRow(0, 0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text().value_or(""), "请选择");
    // Row 0 sits on the band in the middle of the wheel.
    CGRect onScreen = first->convertRectToView(first->bounds(), window);
    EXPECT_DOUBLE_EQ(onScreen.origin.y, 100 + (210 - 35) / 2.0);
    EXPECT_DOUBLE_EQ(onScreen.size.height, 35);

    picker->selectRow(3, 0, false);
    EXPECT_EQ(picker->selectedRowInComponent(0), 3);
    auto third = picker->viewForRow(3, 0);
    EXPECT_DOUBLE_EQ(third->convertRectToView(third->bounds(), window).origin.y, 100 + (210 - 35) / 2.0);
    EXPECT_TRUE(wheel->chosen.empty()); // code selection is not reported

    // A reload offers the old views again and keeps the selection while the row exists.
    const int made = wheel->madeViews;
    wheel->rows = 3;
    picker->reloadAllComponents();
    EXPECT_EQ(wheel->madeViews, made);
    EXPECT_EQ(picker->numberOfRowsInComponent(0), 3);
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
}

TEST_F(PickerViewTest, ADragComesToRestOnAWholeRowAndReportsIt)
{
    auto wheel = std::make_shared<Wheel>();
    auto picker = UIPickerView::create(CGRectMake(0, 100, 320, 210));
    picker->setDataSource(wheel);
    picker->setDelegate(wheel);
    window->addSubview(picker);
    host->drain();

    // Up by about two rows and a bit (with what momentum the release leaves): it comes to rest on a
    // whole row, which is the selection and is reported once.
    host->pan(CGPointMake(160, 250), CGPointMake(160, 250 - 80), 1.5, 30);
    advance(3);
    const long row = picker->selectedRowInComponent(0);
    EXPECT_GE(row, 2);
    EXPECT_LE(row, 3);
    EXPECT_EQ(wheel->chosen, (std::vector<long> { row }));
    auto scroll = picker->scrollViewForComponent(0);
    EXPECT_NEAR(scroll->contentOffset().y + scroll->contentInset().top, row * 35, 0.5);

    // A hard flick past the end comes back to the last row.
    host->pan(CGPointMake(160, 280), CGPointMake(160, 110), 0.08, 4);
    advance(5);
    EXPECT_EQ(picker->selectedRowInComponent(0), 5);
    EXPECT_EQ(wheel->chosen.back(), 5);
    EXPECT_NEAR(scroll->contentOffset().y + scroll->contentInset().top, 5 * 35, 0.5);
}
