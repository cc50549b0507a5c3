/*
 * Lays out one picture in a scroll view when the view loads; the back button's closure leads to
 * back(), which pops the screen.
 */
#include <Main/Controller/RZTipsController.h>

#include <Main/Category/UIBarButtonItem+Category.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UIScrollView.h>

std::shared_ptr<RZTipsController> RZTipsController::create() { return makeObject<RZTipsController>(); }

void RZTipsController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    const CGRect bounds = view()->bounds();
    scrollView = UIScrollView::create(bounds);
    scrollView->setBackgroundColor(UIColor::whiteColor());
    view()->addSubview(scrollView);

    auto picture = UIImage::imageNamed(imageName);
    imageView = UIImageView::create(bounds);
    imageView->setImage(picture);
    imageView->setContentMode(UIViewContentModeScaleAspectFit);
    scrollView->addSubview(imageView);
    // The content height keeps the picture's proportions at the view's width: 640 x 1920 in a
    // 320-wide view gives 960. The width test also rules out a division by zero; without a picture
    // no content size is set.
    if (picture && picture->size().width > 0)
        scrollView->setContentSize(CGSizeMake(bounds.size.width, bounds.size.width * picture->size().height / picture->size().width));

    // Weak, because the button sits in this screen's own navigation item and a strong capture
    // could keep the screen alive.
    std::weak_ptr<RZTipsController> weak = self<RZTipsController>();
    navigationItem()->setLeftBarButtonItem(UIBarButtonItemCategory::backItem([weak] {
        if (auto me = weak.lock())
            me->back();
    }));
}

void RZTipsController::back()
{
    if (auto nav = navigationController())
        nav->popViewControllerAnimated(true);
}
