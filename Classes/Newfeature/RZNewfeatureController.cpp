/*
 * Stacks a background picture, a paging scroll view with the pages and a page control, all built
 * once in viewDidLoad. While the user drags, scrollViewDidScroll moves the dots; when a page
 * settles, scrollViewDidEndDecelerating switches its title animation on and the others off. Both
 * rely on currentPage, whose result is also the index into pages. The button on the last page
 * leads to start, which hands over to startBlock or changes the window's root itself.
 */
#include <Newfeature/RZNewfeatureController.h>

#include <HotWork/View/RZNewfeatureView.h>
#include <Main/Category/UIView+Category.h>
#include <Main/Tools/RZChangeVCsTool.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIPageControl.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>

#include <cmath>

// addImageViewOn reads one title per page without a range check, so this list needs at least
// pageCount entries.
const std::vector<std::string>& RZNewfeatureController::titles() const
{
    // The fifth keeps its leading blank.
    static const std::vector<std::string> all = { "页面可以增加、删除文字", "每页都可以设置动画", "编辑页UI进一步简化", "可以多次批量增加页面", " Folio2.4版啦！" };
    return all;
}

void RZNewfeatureController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    setupScrollView();
}

void RZNewfeatureController::setupScrollView()
{
    const CGRect bounds = view()->bounds();
    auto background = UIImageView::create(bounds);
    background->setImage(UIImage::imageNamed("newfeature-plus-bg.jpg"));
    view()->addSubview(background);

    scrollView = UIScrollView::create(bounds);
    scrollView->setPagingEnabled(true);
    scrollView->setDelegate(std::static_pointer_cast<UIScrollViewDelegate>(self<RZNewfeatureController>()));
    scrollView->showsHorizontalScrollIndicator = false;
    scrollView->setBounces(false);
    // A content height of 0 leaves nothing to scroll vertically; the width is 5 * 320 = 1600 on a
    // 320 point wide view.
    scrollView->setContentSize(CGSizeMake(pageCount * bounds.size.width, 0));
    scrollView->setBackgroundColor(UIColor::clearColor());
    view()->addSubview(scrollView);
    addImageViewOn(scrollView);

    // The dots sit centred on y = 15 (a control of no height would draw nothing here).
    pagecontrol = UIPageControl::create(CGRectMake(0, 15 - 18.5, bounds.size.width, 37));
    pagecontrol->setNumberOfPages(pageCount);
    pagecontrol->setCurrentPageIndicatorTintColor(UIColor::whiteColor());
    pagecontrol->setPageIndicatorTintColor(UIColor::colorWithRed(0xfa / 255.0, 0x61 / 255.0, 0x43 / 255.0, 1));
    // Added after the scroll view, so that the dots lie over the pages.
    view()->addSubview(pagecontrol);
}

void RZNewfeatureController::addImageViewOn(const std::shared_ptr<UIScrollView>& scroll)
{
    // The short screen has pictures of its own.
    const std::string suffix = UIScreen::mainScreen()->bounds().size.height == 480 ? "S" : "L";
    for (int i = 0; i < pageCount; ++i) {
        auto page = RZNewfeatureView::initWithFrame(view()->bounds());
        UIViewCategory::setX(*page, i * page->frame().size.width);
        // The first page gives "01-S.jpg" on a screen 480 points high and "01-L.jpg" on any other.
        // The fixed "0" suits page numbers of one digit.
        page->setImageName("0" + std::to_string(i + 1) + "-" + suffix + ".jpg");
        page->setTitle(titles()[size_t(i)]);
        page->setAnimationed(false);
        scroll->addSubview(page);
        if (i == pageCount - 1)
            addStartBtnOn(page);
        // Appended in page order, which the comparison with currentPage depends on.
        pages.push_back(page);
    }
}

void RZNewfeatureController::addStartBtnOn(const std::shared_ptr<RZNewfeatureView>& page)
{
    startButton = UIButton::buttonWithType(UIButtonTypeCustom);
    startButton->setTitle(std::string("立即开始"), UIControlStateNormal);
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", 15);
    startButton->titleLabel()->setFont(font ? font : UIFont::systemFontOfSize(15));
    startButton->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    startButton->layer()->setCornerRadius(4);
    startButton->layer()->setBorderWidth(1);
    startButton->layer()->setBorderColor(UIColor::whiteColor()->CGColor());
    startButton->setFrame(CGRectMake(0, 0, 129, 34));
    // The centre is set after the frame, which would otherwise move the button back to the corner.
    // On a page 320 by 568 it lies at (160, 488.48).
    startButton->setCenter(CGPointMake(page->frame().size.width / 2, page->frame().size.height * 0.86));
    // The controller holds the button and the button holds its action, so a strong capture would
    // form a cycle.
    std::weak_ptr<RZNewfeatureController> weak = self<RZNewfeatureController>();
    startButton->addAction([weak](UIControl&) {
        if (auto me = weak.lock())
            me->start();
    }, UIControlEventTouchUpInside);
    page->addSubview(startButton);
}

void RZNewfeatureController::viewDidAppear(bool animated)
{
    UIViewController::viewDidAppear(animated);
    setNeedsStatusBarAppearanceUpdate();
    // The first page is at rest from the start and no deceleration announces it, so its title is
    // set going here.
    if (!pages.empty())
        pages.front()->setAnimationed(true);
}

long RZNewfeatureController::currentPage() const
{
    if (!scrollView)
        return 0;
    const double width = scrollView->frame().size.width;
    if (width <= 0)
        return 0;
    // Nearest page: with width 320 and offset 500, (500 - 160) / 320 is 1.06, floored to 1, plus 1
    // gives 2. The clamp below keeps the result between 0 and 4.
    const long page = long(std::floor((scrollView->contentOffset().x - width / 2) / width)) + 1;
    return std::max(0L, std::min(long(pageCount) - 1, page));
}

void RZNewfeatureController::scrollViewDidScroll(UIScrollView&)
{
    // The scroll view gets its delegate before the page control is made, so a scroll reported in
    // between finds none.
    if (pagecontrol)
        pagecontrol->setCurrentPage(currentPage());
}

void RZNewfeatureController::scrollViewDidEndDecelerating(UIScrollView&)
{
    const long current = currentPage();
    for (size_t i = 0; i < pages.size(); ++i)
        pages[i]->setAnimationed(long(i) == current);
}

void RZNewfeatureController::start()
{
    if (startBlock) {
        // The block is run from a copy, because replacing the root may release this controller,
        // and startBlock with it, while the block is still running.
        auto block = startBlock;
        block();
        return;
    }
    // The same root the root screen rule gives every later launch.
    if (auto window = RZChangeVCsTool::appWindow())
        window->setRootViewController(RZChangeVCsTool::mainRootController());
}
