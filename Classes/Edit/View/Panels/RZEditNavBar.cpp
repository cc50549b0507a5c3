/*
 * Builds the editor's top bar and hands its taps on as plain callbacks. setUp creates both buttons
 * and binds their taps to back and addModel, which run the block the owner has set. The button
 * pointers are null until setUp has run, so setRightBtnHidden may only be called after it.
 */
#include <Edit/View/Panels/RZEditNavBar.h>

#include <ChooseModel/View/RZNarBackButton.h>
#include <UIKit/UIImage.h>

RZEditNavBar::RZEditNavBar(CGRect frame)
    : RZNavBar(frame)
{
}

std::shared_ptr<RZEditNavBar> RZEditNavBar::init() { return made<RZEditNavBar>(); }

void RZEditNavBar::setUp()
{
    RZNavBar::setUp();
    const CGFloat h = frame().size.height, w = frame().size.width;
    nextBtn = RZNarNextButton::initWithFrame(CGRectZero);
    addSubview(nextBtn);
    backBtn = RZNarBackButton::initWithFrame(CGRectZero);
    addSubview(backBtn);

    nextBtn->setFrame(CGRectMake(w - 49, 0, 49, h));
    nextBtn->setImage(UIImage::imageNamed("order_btn_normal"), UIControlStateNormal);
    nextBtn->setImage(UIImage::imageNamed("order_btn_highlighted"), UIControlStateHighlighted);

    // The back button is a square as wide as the bar is high: a bar 44 high gives it 44 by 44.
    backBtn->setFrame(CGRectMake(0, 0, h, h));
    backBtn->setTitle(std::string("我的Folio"), UIControlStateNormal);

    nextBtn->addTarget(self<RZEditNavBar>(), &RZEditNavBar::addModel, UIControlEventTouchUpInside);
    backBtn->addTarget(self<RZEditNavBar>(), &RZEditNavBar::back, UIControlEventTouchUpInside);
}

void RZEditNavBar::setRightBtnHidden(bool hidden)
{
    m_rightBtnHidden = hidden;
    nextBtn->setHidden(hidden);
}

void RZEditNavBar::back()
{
    if (leftBlock)
        leftBlock();
}

void RZEditNavBar::addModel()
{
    if (rightBlock)
        rightBlock();
}
