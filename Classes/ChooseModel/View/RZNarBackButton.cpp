/*
 * Supplies the bar's two side buttons, which place their contents by overriding the rectangles
 * UIButton asks for during layout. The back button chooses its rectangles by m_normalBtn and the
 * system version; the next button works from its own size.
 */
#include <ChooseModel/View/RZNarBackButton.h>

#include <Foundation/Device.h>
#include <Main/Category/UIImage+Category.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UILabel.h>

namespace {
bool modernSystem() { return Device::systemVersionNumber() >= 7; }
} // namespace

RZNarBackButton::RZNarBackButton(CGRect frame)
    : UIButton(frame)
{
}

std::shared_ptr<RZNarBackButton> RZNarBackButton::initWithFrame(CGRect frame)
{
    auto button = makeObject<RZNarBackButton>(frame);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(15));
    button->setImage(UIImageCategory::imageWithName("back_btn_normal"), UIControlStateNormal);
    button->setImage(UIImage::imageNamed("back_btn_highlighted"), UIControlStateHighlighted);
    button->setTitle("返回", UIControlStateNormal);
    button->setTitleColor(UIColor::colorWithRed(250 / 255.0, 97 / 255.0, 67 / 255.0, 0.5), UIControlStateHighlighted);
    button->setTitleColor(UIColor::colorWithRed(250 / 255.0, 97 / 255.0, 67 / 255.0, 1), UIControlStateNormal);
    return button;
}

CGRect RZNarBackButton::imageRectForContentRect(CGRect contentRect)
{
    if (m_normalBtn)
        return contentRect;
    // The arrow is 19 high, so its middle lies at y 42 from version 7 on and at 22 before.
    return modernSystem() ? CGRectMake(13, 32.5, 11, 19) : CGRectMake(13, 12.5, 11, 19);
}

CGRect RZNarBackButton::titleRectForContentRect(CGRect)
{
    // The title is 14 high and shares the arrow's middle: 35 + 7 is 42, and 15 + 7 is 22. Starting
    // at 27 leaves 3 points after the arrow, which ends at 24; change both rectangles together.
    return CGRectMake(m_normalBtn ? 13 : 27, modernSystem() ? 35 : 15, 80, 14);
}

void RZNarBackButton::setSelected(bool) {}

RZNarNextButton::RZNarNextButton(CGRect frame)
    : UIButton(frame)
{
}

std::shared_ptr<RZNarNextButton> RZNarNextButton::initWithFrame(CGRect frame)
{
    return makeObject<RZNarNextButton>(frame);
}

CGRect RZNarNextButton::imageRectForContentRect(CGRect)
{
    const CGSize size = frame().size;
    // In a button of 49 by 64 the picture lands at x 34, y 27.5.
    return CGRectMake(size.width - 15, (size.height - 9) / 2, 15, 9);
}
