/*
 * Shows a list of albums in a table on a panel that slides up from the bottom edge of the screen
 * and back. The albums sit in a vector shared with the caller, so after changing it the caller has
 * to run reloadData for the table to follow. show and dismiss animate the frame and record the
 * state in isOpen, while toggle decides by the frame's position. Taps are passed on as row numbers
 * through blockTouchCell, and the panel does not close itself.
 */
#include <Edit/MutableImagePicker/PicaGroupPickerView.h>

#include <AssetsLibrary/ALAssetsLibrary.h>
#include <Edit/MutableImagePicker/PicaGroupViewCell.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIScreen.h>

namespace {

CGRect screenBounds() { return UIScreen::mainScreen()->bounds(); }

} // namespace

// Scales with the screen width: 154 at a width of 320, about 180.5 at 375.
double PicaGroupPickerView::openTop() { return 154 * screenBounds().size.width / 320; }

// Leaves 56 points free below the open list. On a 320 by 568 screen that is 568 - 154 - 56 = 358.
double PicaGroupPickerView::listHeight() { return screenBounds().size.height - openTop() - 56; }

std::shared_ptr<PicaGroupPickerView> PicaGroupPickerView::initWithGroups(const Groups& groups)
{
    auto view = makeObject<PicaGroupPickerView>(CGRectZero);
    // The table callbacks dereference groups without a check, so a null list is replaced by an
    // empty one before build connects the table.
    view->groups = groups ? groups : std::make_shared<std::vector<std::shared_ptr<ALAssetsGroup>>>();
    view->build();
    return view;
}

void PicaGroupPickerView::build()
{
    const CGRect s = screenBounds();
    // Starts with its top exactly at the screen height, the position toggle recognises as closed.
    setFrame(CGRectMake(0, s.size.height, s.size.width, listHeight()));
    layer()->setCornerRadius(4);
    setClipsToBounds(true);
    setBackgroundColor(UIColor::whiteColor());
    tableView = UITableView::create(CGRectMake(0, 0, s.size.width, listHeight()), UITableViewStylePlain);
    tableView->setAutoresizingMask(UIViewAutoresizing(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight | UIViewAutoresizingFlexibleTopMargin));
    tableView->setContentInset(UIEdgeInsetsMake(1, 0, 0, 0));
    tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    tableView->setBackgroundColor(UIColor::whiteColor());
    tableView->setDataSource(self<PicaGroupPickerView>());
    tableView->setDelegate(self<PicaGroupPickerView>());
    addSubview(tableView);
}

void PicaGroupPickerView::reloadData()
{
    // The selected row survives the reload (the picker marks the current album).
    const auto selected = tableView->indexPathForSelectedRow();
    tableView->reloadData();
    // The list may have shrunk: with row 3 selected and 3 albums left, 3 < 3 fails and nothing is
    // selected again.
    if (selected && selected->row < long(groups->size()))
        tableView->selectRowAtIndexPath(selected, false, UITableViewScrollPositionNone);
}

void PicaGroupPickerView::show()
{
    const CGRect s = screenBounds();
    const double T = openTop(), h = listHeight();
    std::weak_ptr<PicaGroupPickerView> weak = self<PicaGroupPickerView>();
    UIView::animateWithDuration(0.25, 0, UIViewAnimationOptionBeginFromCurrentState,
        [weak, s, T, h] {
            if (auto me = weak.lock())
                me->setFrame(CGRectMake(0, T - 5, s.size.width, h));
        },
        [weak, s, T, h](bool) {
            // Closed meanwhile: the list does not come back.
            auto me = weak.lock();
            if (!me || !me->isOpen)
                return;
            UIView::animateWithDuration(0.15, 0, UIViewAnimationOptions(UIViewAnimationOptionBeginFromCurrentState | UIViewAnimationOptionCurveEaseOut),
                [weak, s, T, h] {
                    if (auto me = weak.lock())
                        me->setFrame(CGRectMake(0, T, s.size.width, h));
                },
                nullptr);
        });
    // The completion of the first leg reads this flag, so it has to be true by the time that leg
    // ends; otherwise the panel would stay 5 points too high.
    isOpen = true;
}

void PicaGroupPickerView::dismiss(bool animated)
{
    const CGRect s = screenBounds();
    const CGRect closed = CGRectMake(0, s.size.height, s.size.width, s.size.height);
    if (animated) {
        std::weak_ptr<PicaGroupPickerView> weak = self<PicaGroupPickerView>();
        UIView::animateWithDuration(0.3, [weak, closed] {
            if (auto me = weak.lock())
                me->setFrame(closed);
        });
    } else {
        setFrame(closed);
    }
    isOpen = false;
}

void PicaGroupPickerView::toggle()
{
    // The exact comparison works because build and dismiss set y from this same screen height. The
    // animation block assigns the final frame at once, so a toggle while the panel is still
    // sliding down opens it again.
    if (frame().origin.y == screenBounds().size.height)
        show();
    else
        dismiss(true);
}

long PicaGroupPickerView::numberOfRowsInSection(UITableView&, long) { return long(groups->size()); }

std::shared_ptr<UITableViewCell> PicaGroupPickerView::cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<PicaGroupViewCell>(table.dequeueReusableCellWithIdentifier(PicaGroupViewCell::reuseIdentifier));
    if (!cell)
        cell = PicaGroupViewCell::initWithStyle(UITableViewCellStyleSubtitle, std::string(PicaGroupViewCell::reuseIdentifier));
    const long row = indexPath.row;
    // The shared vector can change before the table is reloaded, so a row outside it gets a null
    // album, which applyData turns into a blank row.
    cell->applyData(row >= 0 && row < long(groups->size()) ? (*groups)[size_t(row)] : nullptr);
    return cell;
}

CGFloat PicaGroupPickerView::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return 80 * screenBounds().size.width / 320; }

void PicaGroupPickerView::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    if (blockTouchCell)
        blockTouchCell(indexPath.row);
}
