/*
 * Shows a notice that notifications are off, made of a picture and a button leading to a help
 * screen. viewDidLoad builds the centred content first and then adds the close button to the
 * navigation bar. Closing dismisses the surrounding navigation stack, whereas the help screen is
 * pushed onto that same stack, so the user can return from it to this notice.
 */
#include <Message/Controller/RZNoMessageController.h>

#include <Main/Controller/RZTipsController.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationBar.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UIScreen.h>

std::shared_ptr<RZNoMessageController> RZNoMessageController::create() { return makeObject<RZNoMessageController>(); }

void RZNoMessageController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    stupSubViews();
    setTitle(std::string("通知未打开"));
    view()->setBackgroundColor(UIColor::whiteColor());

    m_closeButton = UIButton::buttonWithType(UIButtonTypeCustom);
    m_closeButton->setFrame(CGRectMake(0, 0, 32, 23));
    m_closeButton->setTitle(std::string("关闭"), UIControlStateNormal);
    m_closeButton->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    m_closeButton->setTitleColor(UIColor::colorWithRed(24 / 255.0, 26 / 255.0, 27 / 255.0, 1), UIControlStateNormal);
    m_closeButton->setTitleColor(UIColor::colorWithRed(171 / 255.0, 171 / 255.0, 171 / 255.0, 0.5), UIControlStateHighlighted);
    m_closeButton->addTarget(self<RZNoMessageController>(), &RZNoMessageController::back, UIControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(UIBarButtonItem::initWithCustomView(m_closeButton));
}

void RZNoMessageController::stupSubViews()
{
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    auto nav = navigationController();
    // Shifts the content below the bars: a navigation bar of 44 plus 20 gives 64. On a screen 320
    // by 568 the picture's centre is then at y = 0.35 × 568 + 64 = 262.8 and the button's at 0.6 ×
    // 568 + 64 = 404.8, which leaves about 32 points between them.
    const double down = (nav ? nav->navigationBar()->frame().size.height : 44) + 20;

    auto container = UIView::create(view()->bounds());
    view()->addSubview(container);

    m_imageView = UIImageView::create(CGRectMake(0, 0, 238.5, 176));
    m_imageView->setImage(UIImage::imageNamed("nomessageright"));
    m_imageView->setContentMode(UIViewContentModeScaleAspectFit);
    // Setting the centre moves the view and keeps the size given by the frame, so the frame has to
    // be set first.
    m_imageView->setCenter(CGPointMake(0.5 * screen.width, 0.35 * screen.height + down));
    container->addSubview(m_imageView);

    m_tipButton = UIButton::buttonWithType(UIButtonTypeCustom);
    m_tipButton->setFrame(CGRectMake(0, 0, 178, 43));
    m_tipButton->setCenter(CGPointMake(0.5 * screen.width, 0.6 * screen.height + down));
    m_tipButton->setBackgroundColor(UIColor::colorWithRed(254 / 255.0, 36 / 255.0, 84 / 255.0, 1));
    m_tipButton->setTitle(std::string("如何开启"), UIControlStateNormal);
    m_tipButton->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    // The lookup gives null when the font is not installed, and the system font of the same size
    // is used instead.
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", 18);
    m_tipButton->titleLabel()->setFont(font ? font : UIFont::systemFontOfSize(18));
    m_tipButton->layer()->setCornerRadius(8);
    m_tipButton->addTarget(self<RZNoMessageController>(), &RZNoMessageController::showPhotoTip, UIControlEventTouchUpInside);
    container->addSubview(m_tipButton);
}

void RZNoMessageController::back()
{
    // The dismissal is sent to the navigation controller when there is one, since that is what was
    // presented; standing alone, the screen dismisses itself.
    if (auto nav = navigationController())
        nav->dismissViewControllerAnimated(true);
    else
        dismissViewControllerAnimated(true);
}

void RZNoMessageController::showPhotoTip()
{
    auto tips = RZTipsController::create();
    // Title and image name are set before the push, so they are in place when the tips screen
    // loads its view. Without a navigation controller nothing is shown.
    tips->setTitle(std::string("如何开启"));
    tips->imageName = "homessage.jpg";
    if (auto nav = navigationController())
        nav->pushViewController(tips, true);
}
