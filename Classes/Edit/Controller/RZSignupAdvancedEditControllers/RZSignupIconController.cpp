/*
 * Shows the five button pictures in a grid and reports a tap to the delegate at once, without
 * closing; the back button only pops. One number from 0 to 4 ties it all together: the item in the
 * grid, the local picture, the remote address and selectedIndex. The opener sets selectedIndex
 * before showing the grid. selectedCell remembers the marked cell, so a tap can clear the old mark
 * without a reload.
 */
#include <Edit/Controller/RZSignupAdvancedEditControllers/RZSignupIconController.h>

#include <ChooseModel/View/RZNarBackButton.h>
#include <Edit/Controller/RZSignupAdvancedEditControllers/RZSignUpImageCell.h>
#include <Edit/View/Panels/RZEditNavBar.h>
#include <Main/Tools/RZServiceConfig.h>
#include <UIKit/UICollectionViewFlowLayout.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImage.h>
#include <UIKit/UINavigationController.h>

RZSignupIconController::RZSignupIconController(std::shared_ptr<UICollectionViewLayout> layout)
    : UICollectionViewController(std::move(layout))
{
}

std::shared_ptr<RZSignupIconController> RZSignupIconController::init()
{
    auto layout = UICollectionViewFlowLayout::create();
    // On a grid 320 wide the insets leave 295 points. Four cells and three gaps take 4 * 68 + 3 *
    // 6 = 290, so the fifth picture goes to a second row.
    layout->itemSize = CGSizeMake(68, 68);
    layout->minimumInteritemSpacing = 6;
    layout->minimumLineSpacing = 10;
    layout->sectionInset = UIEdgeInsetsMake(0, 15, 15, 10);
    return makeObject<RZSignupIconController>(layout);
}

// The order is part of the contract: entry n is the address of the picture that imageOf(n) loads,
// so a change here needs the same change in the pictures and in the fixed limits of 5 and 4 below.
const std::vector<std::string>& RZSignupIconController::fileNames()
{
    static const std::vector<std::string> names {
        "09af374940fbfe480b6cbfe872527a19.png",
        "62a2aa38945459663f2167b1f7f12a49.png",
        "0afd78c6c9d725f9837b62f141b1d74e.png",
        "7381fa2e75171c8dc4fa82ceec1ab2e6.png",
        "b5a498121520b01f0cbebcb2d8303fd7.png",
    };
    return names;
}

std::string RZSignupIconController::addressOf(long number)
{
    if (number < 0 || size_t(number) >= fileNames().size())
        return {};
    // Scheme and host follow the configuration (a fixed plain-HTTP host would not).
    std::string base = RZServiceConfig::imageHost();
    // One trailing slash is dropped, so a host set with or without it gives the same address with
    // a single slash before the file name.
    if (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + "/" + fileNames()[size_t(number)];
}

std::shared_ptr<UIImage> RZSignupIconController::imageOf(long number)
{
    if (number < 0 || number > 4)
        return nullptr;
    // Numbers start at 0 and picture names at 1: number 0 loads "signup_btn_01" and number 4
    // "signup_btn_05".
    return UIImage::imageNamed("signup_btn_0" + std::to_string(number + 1));
}

// Filled on the first call. A picture that fails to load still takes its place in the list, which
// keeps the later ones at their numbers.
const std::vector<std::shared_ptr<UIImage>>& RZSignupIconController::items()
{
    if (m_items.empty())
        for (long i = 0; i < 5; ++i)
            m_items.push_back(imageOf(i));
    return m_items;
}

const std::vector<std::string>& RZSignupIconController::urls()
{
    // Built once for this screen, so a host configured afterwards does not alter the addresses it
    // reports.
    if (m_urls.empty())
        for (long i = 0; i < 5; ++i)
            m_urls.push_back(addressOf(i));
    return m_urls;
}

void RZSignupIconController::viewDidLoad()
{
    UICollectionViewController::viewDidLoad();
    auto grid = collectionView();
    grid->setBackgroundColor(UIColor::whiteColor());
    grid->registerClassForCellWithReuseIdentifier<RZSignUpImageCell>("RZSignUpImageCell");

    navBar = RZEditNavBar::init();
    navBar->setTitle("选择按钮图片");
    navBar->setTitleWidth(180);
    navBar->backBtn->setTitle("返回", UIControlStateNormal);
    navBar->setRightBtnHidden(true);
    std::weak_ptr<RZSignupIconController> weak = self<RZSignupIconController>();
    navBar->setLeftBlock([weak] {
        if (auto me = weak.lock())
            if (auto nav = me->navigationController())
                nav->popViewControllerAnimated(true);
    });
    // The bar sits above the first row of the grid (the screen's view is the grid itself), and the
    // grid starts below it; no further inset for the status bar, which the bar covers.
    setAutomaticallyAdjustsScrollViewInsets(false);
    const CGRect bar = navBar->frame();
    // For a bar 64 high the frame starts at -64, the inset reserves those 64 points and the offset
    // scrolls to them, so the bar is in view at the start. As a subview of the grid it scrolls
    // along with the pictures.
    navBar->setFrame(CGRectMake(0, -bar.size.height, bar.size.width, bar.size.height));
    grid->addSubview(navBar);
    grid->setContentInset(UIEdgeInsetsMake(bar.size.height, 0, 0, 0));
    grid->setContentOffset(CGPointMake(0, -bar.size.height));
}

void RZSignupIconController::viewWillAppear(bool animated)
{
    UICollectionViewController::viewWillAppear(animated);
    if (auto nav = navigationController())
        nav->setNavigationBarHidden(true, false);
}

std::shared_ptr<UICollectionViewCell> RZSignupIconController::cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<RZSignUpImageCell>(view.dequeueReusableCellWithReuseIdentifier("RZSignUpImageCell", indexPath));
    if (!cell)
        return nullptr;
    cell->setImage(items().at(size_t(indexPath.item())));
    const bool marked = indexPath.item() == selectedIndex;
    cell->setSelected(marked);
    if (marked)
        selectedCell = cell;
    return cell;
}

void RZSignupIconController::willDisplayCell(UICollectionView&, const std::shared_ptr<UICollectionViewCell>& cell, const NSIndexPath& indexPath)
{
    auto picture = std::dynamic_pointer_cast<RZSignUpImageCell>(cell);
    if (!picture)
        return;
    // Worked out again because a cell can be prepared before a tap and displayed after it; the
    // mark has to follow selectedIndex as it is now.
    const bool marked = indexPath.item() == selectedIndex;
    picture->setSelected(marked);
    if (marked)
        selectedCell = picture;
}

void RZSignupIconController::didSelectItemAtIndexPath(UICollectionView& view, const NSIndexPath& indexPath)
{
    const long n = indexPath.item();
    if (n < 0 || n > 4)
        return;
    // The old mark goes first. When the marked picture is tapped again both are the same cell, and
    // the reverse order would leave it unmarked.
    if (auto old = selectedCell.lock())
        old->setSelected(false);
    auto cell = std::dynamic_pointer_cast<RZSignUpImageCell>(view.cellForItemAtIndexPath(indexPath));
    // There may be no cell when the item is off screen. The choice is still recorded and reported,
    // and the mark appears once the cell is displayed.
    if (cell) {
        cell->setSelected(true);
        selectedCell = cell;
    }
    // Updated before the delegate is called, so the delegate finds the new number if it looks back
    // at this screen. Tapping the current picture reports it again.
    selectedIndex = n;
    if (auto d = delegate.lock())
        d->changeImage(items().at(size_t(n)), n, urls().at(size_t(n)));
}
