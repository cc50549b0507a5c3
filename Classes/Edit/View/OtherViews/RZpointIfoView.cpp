/*
 * Shows a title and an address beside a button on a dark panel, and passes the button's tap to the
 * delegate. The factory creates the subviews and layoutSubviews gives them their frames, so they
 * stay zero-sized until the first layout pass. The panel does not close itself: both reports leave
 * that to the delegate.
 */
#include <Edit/View/OtherViews/RZpointIfoView.h>

#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UILabel.h>

RZpointIfoView::RZpointIfoView()
    : UIView(CGRectZero)
{
}

std::shared_ptr<RZpointIfoView> RZpointIfoView::init()
{
    auto view = makeObject<RZpointIfoView>();
    view->setBackgroundColor(UIColor::colorWithWhite(0, 0.7));
    view->titleLabel = UILabel::create(CGRectZero);
    view->titleLabel->setTextColor(UIColor::whiteColor());
    view->titleLabel->setBackgroundColor(UIColor::clearColor());
    view->addSubview(view->titleLabel);
    view->addressLabel = UILabel::create(CGRectZero);
    view->addressLabel->setFont(UIFont::systemFontOfSize(11));
    view->addressLabel->setTextColor(UIColor::colorWithRed(226 / 255.0, 226 / 255.0, 226 / 255.0, 1));
    view->addressLabel->setTextAlignment(NSTextAlignmentLeft);
    view->addressLabel->setNumberOfLines(0);
    view->addressLabel->setBackgroundColor(UIColor::clearColor());
    view->addSubview(view->addressLabel);
    view->fixBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    view->fixBtn->setBackgroundImage(UIImage::imageNamed("fixbtn_normal"), UIControlStateNormal);
    view->fixBtn->setBackgroundImage(UIImage::imageNamed("fixbtn_highlighted"), UIControlStateHighlighted);
    // The panel owns the button that holds this action, so the capture is weak to avoid a cycle.
    std::weak_ptr<RZpointIfoView> weak = view;
    view->fixBtn->addAction([weak](UIControl&) { if (auto v = weak.lock()) v->fixInfo(); }, UIControlEventTouchUpInside);
    view->addSubview(view->fixBtn);
    return view;
}

void RZpointIfoView::layoutSubviews()
{
    UIView::layoutSubviews();
    const double W = bounds().size.width;
    titleLabel->setFrame(CGRectMake(15, 22, W - 30, 16));
    addressLabel->setFrame(CGRectMake(15, 40, 180, 28));
    // Keeps a 15-point right margin: at W = 320 the button spans 220 to 305, clear of the address,
    // which ends at 195. Below W = 295 the two would overlap.
    fixBtn->setFrame(CGRectMake(W - 100, 20, 85, 40));
}

void RZpointIfoView::fixInfo()
{
    if (auto d = delegate.lock())
        d->pointInfoViewFixInfo(*this, nullptr);
}

void RZpointIfoView::cancel()
{
    // The delegate is held weakly, so with none alive the call does nothing; the second argument
    // is null here as in fixInfo().
    if (auto d = delegate.lock())
        d->pointInfoViewCancel(*this, nullptr);
}
