#pragma once
// The album list: a white panel (corner radius 4) that rises from below the screen to the top edge
// T = 154·W/320 after a 5-point overshoot, listing the very album list the picker holds and fills.
// A tap on row i calls blockTouchCell with i and leaves that row selected (one selected row).
#include <UIKit/UITableView.h>
#include <UIKit/UIView.h>

#include <functional>
#include <memory>
#include <vector>

class ALAssetsGroup;

class PicaGroupPickerView : public UIView, public UITableViewDataSource, public UITableViewDelegate {
public:
    using Groups = std::shared_ptr<std::vector<std::shared_ptr<ALAssetsGroup>>>;
    static std::shared_ptr<PicaGroupPickerView> initWithGroups(const Groups& groups);

    bool isOpen = false;
    std::shared_ptr<UITableView> tableView;
    Groups groups;
    std::function<void(long)> blockTouchCell;
    void setBlockTouchCell(std::function<void(long)> block) { blockTouchCell = std::move(block); }

    // The top edge of the open list and its height.
    static double openTop();
    static double listHeight();

    void reloadData();
    void show();
    void dismiss(bool animated);
    void toggle();

    long numberOfRowsInSection(UITableView&, long section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView&, const NSIndexPath&) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override;
    void didSelectRowAtIndexPath(UITableView&, const NSIndexPath&) override;

protected:
    explicit PicaGroupPickerView(CGRect frame) : UIView(frame) { }
    void build();
};
