/*
 * Shows a small spinner with a caption and later fades it out. The static method creates, places
 * and starts the view, then returns it so the caller can call hide.
 */
#include <Main/View/RZLoadingView.h>

#include <UIKit/UIActivityIndicatorView.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>

RZLoadingView::RZLoadingView(CGRect frame)
    : UIView(frame)
{
}

void RZLoadingView::build()
{
    const CGSize size = frame().size;
    ac = UIActivityIndicatorView::create(UIActivityIndicatorViewStyleGray);
    ac->setFrame(CGRectMake(0, 0, 20, 20));
    // Moves only the x centre; y stays at 10 from the 20-point frame, so a view 55 wide has its
    // spinner at (27.5, 10).
    ac->setCenter(CGPointMake(size.width / 2, ac->center().y));
    addSubview(ac);

    textlabel = UILabel::create(CGRectMake(8, size.height - 15, size.width, 15));
    textlabel->setTextColor(UIColor::colorWithRed(142 / 255.0, 145 / 255.0, 147 / 255.0, 1));
    textlabel->setText("加载中...");
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", 13);
    textlabel->setFont(font ? font : UIFont::systemFontOfSize(13));
    addSubview(textlabel);
}

std::shared_ptr<RZLoadingView> RZLoadingView::showFormView(const std::shared_ptr<UIView>& view)
{
    const double screenHeight = UIScreen::mainScreen()->bounds().size.height;
    // The top edge scales from a layout 568 points high: a 667-point screen puts it near 409.8.
    // The size stays fixed, and build reads it from the frame.
    auto loading = makeObject<RZLoadingView>(CGRectMake(0, screenHeight / 568 * 349, 55, 41));
    loading->build();
    // Without a host view, the result is still returned with its spinner started, but it is
    // attached to nothing.
    if (view)
        loading->setCenter(CGPointMake(view->frame().size.width / 2, loading->center().y));
    loading->ac->startAnimating();
    if (view)
        view->addSubview(loading);
    return loading;
}

void RZLoadingView::hide()
{
    // The superview keeps the view while it fades; the animation's blocks must not (a view whose
    // screen went before the fade ended would keep itself through its own layer's animation).
    std::weak_ptr<RZLoadingView> weak = this->self<RZLoadingView>();
    UIView::animateWithDuration(0.1, [weak] {
        if (auto me = weak.lock())
            me->setAlpha(0);
    }, [weak](bool) {
        // Removal waits for the fade to end; done earlier, it would cut the fade short.
        if (auto me = weak.lock())
            me->removeFromSuperview();
    });
}
