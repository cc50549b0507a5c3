/*
 * Builds a vertical strip of four tagged buttons and keeps the picked one red. The factory runs
 * build once the object exists, because the buttons take the strip itself as their target; a tap
 * then moves the mark and passes the button to the callback.
 */
#include <Edit/View/Panels/RZTipChooseView.h>

#include <Foundation/NSString.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>

RZTipChooseView::RZTipChooseView(CGRect frame)
    : UIView(frame)
{
}

std::shared_ptr<RZTipChooseView> RZTipChooseView::initWithFrame(CGRect frame)
{
    auto strip = makeObject<RZTipChooseView>(frame);
    strip->setBackgroundColor(UIColor::colorWithRed(0, 0, 0, 0.6));
    strip->layer()->setCornerRadius(10);
    strip->setClipsToBounds(true);
    strip->build();
    return strip;
}

void RZTipChooseView::build()
{
    for (long i = 0; i < 4; ++i) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        // Tops fall at 0, 67, 134 and 201, so the strip needs a 20 x 268 frame: it clips to its
        // bounds and would cut off the rest.
        button->setFrame(CGRectMake(0, 67 * CGFloat(i), 20, 67));
        button->setTag(i);
        button->titleLabel()->setFont(UIFont::systemFontOfSize(15));
        if (i == 0)
            setSelectedBtn(button);
        button->setTitle(NSString::format("%ld", i), UIControlStateNormal);
        button->addTarget(self<RZTipChooseView>(), &RZTipChooseView::btnClick, UIControlEventTouchUpInside);
        addSubview(button);
    }
}

void RZTipChooseView::setSelectedBtn(const std::shared_ptr<UIButton>& button)
{
    m_selectedBtn = button;
    if (button)
        button->setTitleColor(UIColor::redColor(), UIControlStateNormal);
}

void RZTipChooseView::btnClick(const std::shared_ptr<UIButton>& sender)
{
    if (!sender)
        return;
    // The old button turns white before the new one turns red, so tapping the marked button again
    // leaves it red.
    if (auto old = selectedBtn())
        old->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    setSelectedBtn(sender);
    if (tipChoose)
        tipChoose(sender);
}
