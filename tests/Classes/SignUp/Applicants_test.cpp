// Applicant records from the service's answer items, their header (layout by handset, opening and
// closing, the arrow) and detail rows.
#include "SignUpTestSupport.h"

#include <Foundation/Device.h>
#include <Profile/Model/RZSignUpApplicant.h>
#include <Profile/Model/RZSignUpData.h>
#include <Profile/View/RZSignUpHeaderView.h>
#include <Profile/View/RZSignUpTableViewCell.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UITableView.h>

#include <cmath>

using namespace signup_test;

namespace {

// Adds nothing of its own to the shared fixture. The record tests need no window, while the last
// test puts a table on screen through the base's showRoot and drives it with host and settle.
class ApplicantsTest : public SignUpTest {};

// Builds one answer item. The name differs from the label by its "n_" prefix, so a reader that
// matched on "name" would find none of the labels these tests expect.
Json field(const std::string& label, Json value) { return { { "label", label }, { "name", "n_" + label }, { "value", std::move(value) } }; }

TEST_F(ApplicantsTest, RecordsFromAnswerItems)
{
    // 2015-07-01 23:59:30 UTC: on a UTC+8 device it is already 2 July there.
    const int64_t lateInTheDay = (1435795200LL - 30) * 1000;
    // Ten fields: four that fill the header, four that become rows, one label that is used nowhere
    // and a second 姓名. The phone and the date are JSON numbers here, not texts.
    const Json item = { { "TemplateId", 12 },
        { "Data", Json::array({ field("微信头像", "http://img.example/a.png"), field("姓名", "张三"), field("电话", 13800000000LL),
                       field("报名时间", lateInTheDay), field("微信性别", 1), field("邮箱", "a@b.example"), field("公司", "Folio"),
                       field("职位", "工程师"), field("爱好", "跑步"), field("姓名", "李四") }) } };
    auto a = RZSignUpApplicant::applicantWithDict(item);
    EXPECT_EQ(a->TemplateId, 12);
    EXPECT_EQ(a->iconPath, "http://img.example/a.png");
    EXPECT_EQ(a->name, "李四") << "a later field of the same label wins";
    // The phone arrived as a number and must read back as its plain digits, without exponent or
    // decimal point.
    EXPECT_EQ(a->phone, "13800000000");
    EXPECT_EQ(a->date, "2015-07-01") << "the UTC day";
    EXPECT_FALSE(a->isExpanded());
    // Stops the test on a wrong count, because the loop and the checks below index the rows
    // directly.
    ASSERT_EQ(a->Data.size(), 4u) << "sex, e-mail, company, position; nothing else";
    const char* labels[] = { "微信性别", "邮箱", "公司", "职位" };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(a->Data[i]->label, labels[i]);
    // The number 1 was already turned into its word when the record was built, so whoever shows
    // the row needs no translation.
    EXPECT_EQ(a->Data[0]->value, "男");
    EXPECT_EQ(a->Data[1]->value, "a@b.example");

    // Only header fields: no rows. Missing fields: empty header texts.
    auto headerOnly = RZSignUpApplicant::applicantWithDict({ { "Data", Json::array({ field("姓名", "王五"), field("爱好", "x") }) } });
    EXPECT_TRUE(headerOnly->Data.empty());
    // A field that did not come leaves the member without a value, which is not the same as
    // holding an empty text.
    EXPECT_FALSE(headerOnly->phone);
    EXPECT_FALSE(headerOnly->date);
    // "Data" of the wrong JSON type counts as no fields at all: the record is still made and
    // nothing is thrown. The null item below is treated the same way.
    auto broken = RZSignUpApplicant::applicantWithDict({ { "Data", "not a list" } });
    EXPECT_TRUE(broken->Data.empty());
    EXPECT_FALSE(RZSignUpApplicant::applicantWithDict(Json())->name);
}

TEST_F(ApplicantsTest, SexAndDateValues)
{
    // 1 and 2 are accepted as numbers and as texts. Whatever else is tried here, null and 0
    // included, shows an empty text instead of the raw value.
    struct Sex {
        Json value;
        const char* shown;
    } sexes[] = { { 1, "男" }, { 2, "女" }, { 0, "" }, { "1", "男" }, { "2", "女" }, { 3, "" }, { nullptr, "" }, { "未知", "" } };
    for (const auto& s : sexes)
        EXPECT_EQ(RZSignUpData::dataWithDict(field("微信性别", s.value))->value, s.shown) << s.value.dump();
    // Other labels keep their value as it came.
    EXPECT_EQ(RZSignUpData::dataWithDict(field("邮箱", 5))->value, 5);
    // The label without the 微信 prefix is an ordinary one, so its 1 stays the number 1.
    EXPECT_EQ(RZSignUpData::dataWithDict(field("性别", 1))->value, 1);

    // 1435795200000 is midnight at the start of 2 July 2015 UTC. The value 1435795199999.9 must be
    // cut, not rounded, or it would land on that midnight and give the wrong day. Text has to be a
    // number as a whole, so "12abc" gives nothing, while 0 is a real date.
    struct Date {
        Json value;
        const char* date;
    } dates[] = {
        { 0, "1970-01-01" }, { 1435795199000LL, "2015-07-01" }, { 1435795200000LL, "2015-07-02" }, { "1435795199999", "2015-07-01" },
        { 1435795199999.9, "2015-07-01" }, { "昨天", "" }, { "", "" }, { nullptr, "" }, { Json::array(), "" }, { "12abc", "" },
    };
    for (const auto& d : dates)
        EXPECT_EQ(RZSignUpApplicant::dateOfMilliseconds(d.value), d.date) << d.value.dump();
}

TEST_F(ApplicantsTest, HeaderLayoutFollowsTheHandset)
{
    auto a = RZSignUpApplicant::applicantWithDict({ { "Data", Json::array({ field("姓名", "张三"), field("电话", "138"), field("报名时间", 0) }) } });
    // The columns that move with the model are the name's x and width and the x of phone and date.
    // Their y, their height and the other two widths stay fixed.
    struct Case {
        const char* model;
        double nameX, nameW, phoneX, dateX;
    } cases[] = { { "iPhone6,2", 55, 50, 115, 220 }, { "iPhone7,2", 65, 80, 155, 280 }, { "iPhone7,1", 65, 100, 195, 320 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        // The model is set before the header is made, so the header sees it whether it asks at
        // creation or at layout.
        Device::update([&](DeviceFacts& d) { d.model = c.model; });
        auto header = RZSignUpHeaderView::headerViewWithTableView(nullptr);
        EXPECT_EQ(header->reuseIdentifier(), "header");
        header->setApplicant(a);
        // The width is 375 for all three models, so the differing columns below can come from the
        // model alone and not from the header's size.
        header->setFrame(CGRectMake(0, 0, 375, 60));
        // Forces the layout pass now; the frames checked below are read straight afterwards.
        header->layoutIfNeeded();
        EXPECT_EQ(header->nameLabel->text(), "张三");
        EXPECT_EQ(header->phoneLabel->text(), "138");
        EXPECT_EQ(header->dateLabel->text(), "1970-01-01");
        EXPECT_EQ(header->iconImageView->frame(), CGRectMake(5, 5, 48, 48));
        EXPECT_EQ(header->nameLabel->frame(), CGRectMake(c.nameX, 0, c.nameW, 60));
        EXPECT_EQ(header->phoneLabel->frame(), CGRectMake(c.phoneX, 0, 100, 60));
        EXPECT_EQ(header->dateLabel->frame(), CGRectMake(c.dateX, 0, 100, 60));
        // The arrow hangs from the right edge: x is 375 - 20 = 355, and with its width of 12 it
        // ends 8 points before the edge.
        EXPECT_EQ(header->arrowImageView->frame(), CGRectMake(375 - 20, 25, 12, 7));
        // The button covers the whole header, so a tap anywhere on it opens or closes the rows.
        EXPECT_EQ(header->expandingButton->frame(), header->bounds());
        EXPECT_FALSE(header->expandingButton->titleForState(UIControlStateNormal)) << "draws nothing";
        EXPECT_TRUE(header->iconImageView->image()) << "the placeholder while there is no picture";
    }
}

TEST_F(ApplicantsTest, HeaderOpensAndClosesItsRows)
{
    // Plays the screen's part: one section for each applicant, with rows that exist while the
    // applicant is expanded. It never changes the expanded flag itself; it counts the header's
    // report and reloads, so the flip the test sees is the header's work.
    struct List : UITableViewDataSource, UITableViewDelegate, RZSignUpHeaderDelegate {
        std::vector<std::shared_ptr<RZSignUpApplicant>> applicants;
        // Weak, so that the list does not keep the table alive; the click handler has to lock it
        // first.
        std::weak_ptr<UITableView> table;
        int reports = 0;
        long numberOfSectionsInTableView(UITableView&) override { return long(applicants.size()); }
        long numberOfRowsInSection(UITableView&, long s) override
        {
            const auto& a = applicants[size_t(s)];
            return a->isExpanded() ? long(a->Data.size()) : 0;
        }
        std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& t, const NSIndexPath& p) override
        {
            auto cell = RZSignUpTableViewCell::cellWithTableView(t.self<UITableView>());
            const auto& d = applicants[size_t(p.section)]->Data[size_t(p.row)];
            cell->textLabel()->setText(d->label);
            // The value is JSON and may be something other than text, for which get<std::string>
            // would throw; such a value is shown as empty.
            cell->detailTextLabel()->setText(d->value.is_string() ? d->value.get<std::string>() : std::string());
            return cell;
        }
        CGFloat heightForHeaderInSection(UITableView&, long) override { return 60; }
        CGFloat heightForFooterInSection(UITableView&, long) override { return 1; }
        std::shared_ptr<UIView> viewForHeaderInSection(UITableView& t, long s) override
        {
            auto header = RZSignUpHeaderView::headerViewWithTableView(t.self<UITableView>());
            // The aliasing constructor makes a pointer to this object that shares the count of
            // `shared`. It does not keep the list alive, so the list has to outlive its headers.
            header->setDelegate(std::shared_ptr<RZSignUpHeaderDelegate>(shared, this));
            header->setApplicant(applicants[size_t(s)]);
            return header;
        }
        void signUpHeaderViewDidClickExpandingButton(RZSignUpHeaderView&) override
        {
            ++reports;
            if (auto t = table.lock())
                t->reloadData();
        }
        std::shared_ptr<void> shared;
    };
    auto list = std::make_shared<List>();
    // The deleter does nothing because make_shared already owns the list. A second real deleter
    // would free it twice, and a copy of `list` stored here would make the object own itself and
    // never go away.
    list->shared = std::shared_ptr<void>(list.get(), [](void*) {});
    list->applicants.push_back(RZSignUpApplicant::applicantWithDict(
        { { "Data", Json::array({ field("姓名", "张三"), field("微信性别", 2), field("公司", "Folio") }) } }));
    auto table = UITableView::create(CGRectMake(0, 0, 375, 667), UITableViewStylePlain);
    list->table = table;
    table->setDataSource(list);
    table->setDelegate(list);
    showRoot(table);
    settle(0.1);
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);
    auto header = std::dynamic_pointer_cast<RZSignUpHeaderView>(table->headerViewForSection(0));
    ASSERT_TRUE(header);
    EXPECT_TRUE(host->tap(header->expandingButton));
    settle(0.1);
    EXPECT_EQ(list->reports, 1);
    EXPECT_TRUE(list->applicants[0]->isExpanded());
    // Sex and company make the two rows; the name belongs to the header.
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    auto cell = table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "data");
    EXPECT_EQ(cell->textLabel()->text(), "微信性别");
    EXPECT_EQ(cell->detailTextLabel()->text(), "女");
    // The reload may have put another header view in place, so it is looked up again instead of
    // reusing the old pointer.
    header = std::dynamic_pointer_cast<RZSignUpHeaderView>(table->headerViewForSection(0));
    // Leaving the table and joining it again runs the header's change of superview once more, and
    // the arrow's turn is read after that.
    header->removeFromSuperview();
    table->addSubview(header);
    // A rotation by t has a = cos t and b = sin t, so atan2(b, a) gives t back. Half a turn has a
    // = -1 and a tiny positive b, which yields +pi.
    EXPECT_NEAR(std::atan2(header->arrowImageView->transform().b, header->arrowImageView->transform().a), M_PI, 1e-9) << "pointing up";
    EXPECT_TRUE(host->tap(header->expandingButton));
    settle(0.1);
    EXPECT_FALSE(list->applicants[0]->isExpanded());
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);
    header = std::dynamic_pointer_cast<RZSignUpHeaderView>(table->headerViewForSection(0));
    header->removeFromSuperview();
    table->addSubview(header);
    EXPECT_NEAR(header->arrowImageView->transform().b, 0, 1e-9);
}

} // namespace
