/*
 * Lets the user choose who may see a work and hands the choice to a delegate. The base screen
 * supplies the navigation bar, page logging and bar buttons; the options screen adds a table whose
 * mark starts from the entry's code and whose last tap is kept until report() runs. Row 1 of the
 * first screen pushes the second, and row 1 of the second pushes the password screen. Each push
 * passes on list, type and delegate, so these must be set before the first screen's view loads.
 * The back arrows of the second and third screens send nothing.
 */
#include <Share/Controller/RZPrivacyController.h>

#include <Main/Model/RZWorkList.h>
#include <Main/Other/RZHUDToast.h>
#include <MainSetting/View/RZBasicSettingCell.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UITextField.h>

namespace {

constexpr const char* kCellID = "RZBasicSettingCell";

// A device without the named font yields null here, so the system font of the same size stands in
// and callers can use the result unchecked.
std::shared_ptr<UIFont> appFont(CGFloat size)
{
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", size);
    return font ? font : UIFont::systemFontOfSize(size);
}

// UTF-8 text length in characters.
size_t characters(const std::string& s)
{
    // UTF-8 continuation bytes have the form 10xxxxxx, so masking with 0xC0 gives 0x80 for them
    // and they are skipped. "12é4" has five bytes, one of them a continuation, and counts as 4.
    size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

} // namespace

// --- shared ---

RZPrivacyScreen::RZPrivacyScreen(std::string pageName)
    : m_pageName(std::move(pageName))
{
}

// The bar is shown again at each appearance because the share page that pushes these screens hides
// it. The page log opened here is closed in viewWillDisappear under the same name, so m_pageName
// has to stay constant.
void RZPrivacyScreen::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    if (auto nav = navigationController())
        nav->setNavigationBarHidden(false, animated);
    UMAnalytics::beginLogPageView(m_pageName);
}

void RZPrivacyScreen::viewWillDisappear(bool animated)
{
    UIViewController::viewWillDisappear(animated);
    UMAnalytics::endLogPageView(m_pageName);
}

std::shared_ptr<UIButton> RZPrivacyScreen::makeBackButton()
{
    auto b = UIButton::buttonWithType(UIButtonTypeCustom);
    b->setFrame(CGRectMake(0, 0, 13, 21));
    b->setImage(UIImage::imageNamed("back_btn"), UIControlStateNormal);
    return b;
}

std::shared_ptr<UIButton> RZPrivacyScreen::makeDoneButton()
{
    auto b = UIButton::buttonWithType(UIButtonTypeCustom);
    b->setFrame(CGRectMake(0, 0, 32, 23));
    b->setTitle(std::string("完成"), UIControlStateNormal);
    b->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    b->setTitleColor(UIColor::colorWithRed(24 / 255.0, 26 / 255.0, 27 / 255.0, 1), UIControlStateNormal);
    b->setTitleColor(UIColor::colorWithRed(171 / 255.0, 171 / 255.0, 171 / 255.0, 0.5), UIControlStateHighlighted);
    return b;
}

// A null member pointer leaves that side of the bar untouched. The buttons end up owned by the
// screen's navigation item, so their closures hold the screen weakly; a strong pointer would keep
// the screen alive through its own button.
template<class T>
void RZPrivacyScreen::setBarButtons(void (T::*left)(), void (T::*right)())
{
    std::weak_ptr<T> weak = self<T>();
    if (left) {
        auto b = makeBackButton();
        b->addAction([weak, left](UIControl&) {
            if (auto me = weak.lock())
                ((*me).*left)();
        }, UIControlEventTouchUpInside);
        navigationItem()->setLeftBarButtonItem(UIBarButtonItem::initWithCustomView(b));
    }
    if (right) {
        auto b = makeDoneButton();
        b->addAction([weak, right](UIControl&) {
            if (auto me = weak.lock())
                ((*me).*right)();
        }, UIControlEventTouchUpInside);
        navigationItem()->setRightBarButtonItem(UIBarButtonItem::initWithCustomView(b));
    }
}

// One call serves the second and the third screen, since dismissing or popping to the root removes
// however many of these screens are stacked. Without a navigation controller nothing happens.
void RZPrivacyScreen::closeAll()
{
    auto nav = navigationController();
    if (!nav)
        return;
    if (type != 0)
        nav->dismissViewControllerAnimated(true);
    else
        nav->popToRootViewControllerAnimated(true);
}

void RZPrivacyScreen::popSelf()
{
    if (auto nav = navigationController())
        nav->popViewControllerAnimated(true);
}

// --- option screens ---

RZPrivacyOptionsScreen::RZPrivacyOptionsScreen(std::string pageName, std::vector<Row> rows, std::vector<long> reportedRow)
    : RZPrivacyScreen(std::move(pageName))
    , m_rows(std::move(rows))
    , m_reportedRow(std::move(reportedRow))
{
}

// Rows are mapped through m_reportedRow because the display order differs from the code order. On
// the first screen the map is { 0, 2, 1 }: a tap on row 2 (仅自己) reports row 1, which is code 2.
// With no tap row 0 is looked up, and a row outside the map is passed through as it is.
NSIndexPath RZPrivacyOptionsScreen::indexPath() const
{
    const long tapped = m_tapped ? m_tapped->row : 0;
    const long reported = tapped >= 0 && size_t(tapped) < m_reportedRow.size() ? m_reportedRow[size_t(tapped)] : tapped;
    return NSIndexPath::indexPathForRow(reported, 0);
}

void RZPrivacyOptionsScreen::viewDidLoad()
{
    RZPrivacyScreen::viewDidLoad();
    view()->setBackgroundColor(UIColor::whiteColor());
    tableView = UITableView::create(view()->bounds(), UITableViewStylePlain);
    tableView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // shared_from_this() needs an object already owned by a shared_ptr, which is why the
    // constructors are protected and instances come from create().
    tableView->setDataSource(std::dynamic_pointer_cast<UITableViewDataSource>(shared_from_this()));
    tableView->setDelegate(std::dynamic_pointer_cast<UITableViewDelegate>(shared_from_this()));
    // An empty footer keeps a plain table from drawing separator lines below its last row.
    tableView->setTableFooterView(UIView::create());
    view()->addSubview(tableView);
}

void RZPrivacyOptionsScreen::viewWillAppear(bool animated)
{
    RZPrivacyScreen::viewWillAppear(animated);
    // Each appearance starts from the stored code: a row tapped before is no mark.
    if (auto selected = tableView->indexPathForSelectedRow())
        tableView->deselectRowAtIndexPath(*selected, false);
    // Reloading runs willDisplayCell again, which puts the mark back on realIndex(). haveChange
    // needs no reset on return from a pushed screen: the tap that opened it was on moreRow() and
    // set the flag to false.
    tableView->reloadData();
}

long RZPrivacyOptionsScreen::numberOfRowsInSection(UITableView&, long) { return long(m_rows.size()); }

std::shared_ptr<UITableViewCell> RZPrivacyOptionsScreen::cellForRowAtIndexPath(UITableView& table, const NSIndexPath& path)
{
    auto cell = std::dynamic_pointer_cast<RZBasicSettingCell>(table.dequeueReusableCellWithIdentifier(kCellID));
    if (!cell)
        cell = RZBasicSettingCell::initWithStyle(UITableViewCellStyleDefault, std::string(kCellID));
    cell->setFrame(CGRectMake(0, 0, table.bounds().size.width, 53));
    // The index is not checked; it stays in range because numberOfRowsInSection reports the size
    // of this same vector.
    const Row& row = m_rows[size_t(path.row)];
    // Type 2 is set before the test for 10 so that a reused cell loses the type of the row it
    // showed before.
    cell->setType(2);
    cell->setTitle(row.title);
    if (row.cellType == 10)
        cell->setType(10);
    return cell;
}

// The mark is set on the table and on the cell, and a reused cell that is still selected is
// cleared. A realIndex() of -1 matches no row, so nothing is marked.
void RZPrivacyOptionsScreen::willDisplayCell(UITableView& table, const std::shared_ptr<UITableViewCell>& cell, const NSIndexPath& path)
{
    if (path.row == realIndex()) {
        table.selectRowAtIndexPath(path, false, UITableViewScrollPositionNone);
        cell->setSelected(true, false);
        defultCell = cell;
    } else if (cell->isSelected()) {
        cell->setSelected(false, false);
    }
}

void RZPrivacyOptionsScreen::didSelectRowAtIndexPath(UITableView& table, const NSIndexPath& path)
{
    // The flag says whether the last tap is a choice to report, not whether it differs from the
    // stored code. Tapping the row already marked therefore reports too, while moreRow() leaves
    // the reporting to the next screen.
    haveChange = path.row != moreRow();
    auto tappedCell = table.cellForRowAtIndexPath(path);
    // Comparing with the tapped cell keeps the mark when the user taps the row that already has
    // it.
    if (auto old = defultCell.lock(); old && old != tappedCell)
        old->setSelected(false, false);
    m_tapped = path;
    if (path.row == moreRow())
        openMore();
}

void RZPrivacyOptionsScreen::report()
{
    auto d = delegate.lock();
    if (d && haveChange)
        d->settingWorkVisibilityWith(indexPath(), list);
}

// --- RZPrivacyController ---

RZPrivacyController::RZPrivacyController()
    : RZPrivacyOptionsScreen("设置隐私", { { "所有人", 2 }, { "部分人", 10 }, { "仅自己", 2 } }, { 0, 2, 1 })
{
}

std::shared_ptr<RZPrivacyController> RZPrivacyController::create() { return makeObject<RZPrivacyController>(); }

// The inverse of the { 0, 2, 1 } map: code 2 stands in row 2, and codes 3 and 4 share row 1. A
// missing entry or an unknown code falls back to row 0.
long RZPrivacyController::realIndex() const
{
    const int64_t code = list ? list->Public : 1;
    if (code == 2)
        return 2;
    if (code == 3 || code == 4)
        return 1;
    return 0;
}

void RZPrivacyController::viewDidLoad()
{
    RZPrivacyOptionsScreen::viewDidLoad();
    setTitle(std::string("谁可以看"));
    // Bar buttons are added only when the screen is already on a stack as its view loads. type
    // picks the side here, so setting it later has no effect on the buttons.
    if (!navigationController())
        return;
    if (type == 0)
        setBarButtons<RZPrivacyController>(&RZPrivacyController::back, nullptr);
    else
        setBarButtons<RZPrivacyController>(nullptr, &RZPrivacyController::cancel);
}

void RZPrivacyController::back()
{
    report();
    popSelf();
}

void RZPrivacyController::cancel()
{
    report();
    if (auto nav = navigationController())
        nav->dismissViewControllerAnimated(true);
}

// The next screen gets the same delegate and reports to it directly; nothing is relayed through
// this one.
void RZPrivacyController::openMore()
{
    auto part = RZPrivacyPartController::create();
    part->list = list;
    part->type = type;
    part->delegate = delegate;
    if (auto nav = navigationController())
        nav->pushViewController(part, true);
}

// --- RZPrivacyPartController ---

RZPrivacyPartController::RZPrivacyPartController()
    : RZPrivacyOptionsScreen("隐私部分人", { { "Folio好友可见", 2 }, { "设置密码", 10 } }, { 2, 3 })
{
}

std::shared_ptr<RZPrivacyPartController> RZPrivacyPartController::create() { return makeObject<RZPrivacyPartController>(); }

// Codes 1 and 2 belong to the first screen, so they give -1 and leave both rows unmarked, as does
// a missing entry.
long RZPrivacyPartController::realIndex() const
{
    const int64_t code = list ? list->Public : 0;
    if (code == 3)
        return 0;
    if (code == 4)
        return 1;
    return -1;
}

void RZPrivacyPartController::viewDidLoad()
{
    RZPrivacyOptionsScreen::viewDidLoad();
    setTitle(std::string("部分人"));
    setBarButtons<RZPrivacyPartController>(&RZPrivacyPartController::back, &RZPrivacyPartController::savePrivacy);
}

void RZPrivacyPartController::back() { popSelf(); }

void RZPrivacyPartController::savePrivacy()
{
    // A tap on row 0 is mapped to row 2, which the share page posts as code 3. Without a reporting
    // tap nothing is sent and the screens still close.
    report();
    closeAll();
}

void RZPrivacyPartController::openMore()
{
    // The password row reports nothing itself: code 4 needs a password, so the next screen sends
    // it by its own delegate call.
    auto pw = RZPrivacyPWController::create();
    pw->list = list;
    pw->type = type;
    pw->delegate = delegate;
    if (auto nav = navigationController())
        nav->pushViewController(pw, true);
}

// --- RZPrivacyPWController ---

RZPrivacyPWController::RZPrivacyPWController()
    : RZPrivacyScreen("隐私设置密码")
{
}

std::shared_ptr<RZPrivacyPWController> RZPrivacyPWController::create() { return makeObject<RZPrivacyPWController>(); }

void RZPrivacyPWController::viewDidLoad()
{
    RZPrivacyScreen::viewDidLoad();
    setTitle(std::string("设置密码"));
    const CGFloat width = view()->bounds().size.width;
    view()->setBackgroundColor(UIColor::colorWithRed(239 / 255.0, 239 / 255.0, 246 / 255.0, 1));

    tipLabel = UILabel::create(CGRectMake(30, 64, width - 30, 50));
    tipLabel->setFont(appFont(14));
    tipLabel->setTextColor(UIColor::colorWithRed(25 / 255.0, 36 / 255.0, 84 / 255.0, 0.5));
    tipLabel->setText(std::string("请设置四位数字密码"));
    view()->addSubview(tipLabel);

    // The field starts at 114, right below the tip, which begins at 64 and is 50 high.
    passWordTextField = UITextField::create(CGRectMake(15, 64 + 50, width - 30, 45));
    passWordTextField->setFont(appFont(16));
    passWordTextField->setPlaceholder(std::string("请设置密码"));
    passWordTextField->setKeyboardType(UIKeyboardTypeNumberPad);
    passWordTextField->setBackgroundColor(UIColor::whiteColor());
    // An empty view of 15 points keeps the text and the placeholder off the rounded border.
    passWordTextField->setLeftView(UIView::create(CGRectMake(0, 0, 15, 45)));
    passWordTextField->setLeftViewMode(UITextFieldViewModeAlways);
    passWordTextField->layer()->setCornerRadius(8);
    passWordTextField->layer()->setBorderWidth(0.5);
    passWordTextField->layer()->setBorderColor(UIColor::colorWithRed(81 / 255.0, 81 / 255.0, 81 / 255.0, 0.3)->CGColor());
    view()->addSubview(passWordTextField);

    setBarButtons<RZPrivacyPWController>(&RZPrivacyPWController::back, &RZPrivacyPWController::savePrivacy);
}

void RZPrivacyPWController::back() { popSelf(); }

void RZPrivacyPWController::savePrivacy()
{
    const std::string text = passWordTextField->text();
    // The length test would also catch an empty field; testing it first gives the user the more
    // exact message.
    if (text.empty()) {
        RZHUDToast::showLoadMessage(std::string("密码不能为空"), std::nullopt, view());
        return;
    }
    // "1234" counts 4 and goes on to the delegate; "123" counts 3, so the toast appears and the
    // screen stays open for another try.
    if (characters(text) != 4) {
        RZHUDToast::showLoadMessage(std::string("必须是四位数字哦"), std::nullopt, view());
        return;
    }
    if (auto d = delegate.lock())
        d->settingWorkPassWordWith(text, list);
    closeAll();
}
