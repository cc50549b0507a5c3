/*
 * Builds a title bar with a button at each end, and a pill-shaped collection cell that shows one
 * text. Both come from static factories that construct the object first and then call build(),
 * because the bar needs a weak pointer to itself there. A tap runs from the button's action
 * through cancel() or sure() to the delegate, with animationStr as it stands at that moment. The
 * two classes do not call each other and share only the font helper.
 */
#include <Edit/View/OtherViews/RZAnimationSettingView.h>

#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>

namespace {

// Falls back to the system font at the same size, since fontWithName gives null for a font that is
// not registered.
std::shared_ptr<UIFont> appFont(CGFloat size)
{
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", size);
    return font ? font : UIFont::systemFontOfSize(size);
}

std::shared_ptr<UIColor> chipBorder() { return UIColor::colorWithRed(51 / 255.0, 51 / 255.0, 51 / 255.0, 1); }

} // namespace

RZAnimationSettingView::RZAnimationSettingView(CGRect frame)
    : UIView(frame)
{
}

std::shared_ptr<RZAnimationSettingView> RZAnimationSettingView::initWithFrame(CGRect frame)
{
    auto bar = makeObject<RZAnimationSettingView>(frame);
    bar->build();
    return bar;
}

void RZAnimationSettingView::build()
{
    setBackgroundColor(UIColor::blackColor());
    // The layout follows the screen's width, not the frame's, so the bar is expected to span the
    // screen. At 375 points wide, the confirm button runs from 311 to 375.
    const CGFloat W = UIScreen::mainScreen()->bounds().size.width;
    label = UILabel::create(CGRectMake(0, 0, W, 64));
    label->setText(std::string("设置本页动画"));
    label->setTextColor(UIColor::whiteColor());
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setFont(appFont(18));
    label->setBackgroundColor(UIColor::clearColor());
    addSubview(label);

    // The bar owns its buttons and they own their actions, so a strong capture would keep the bar
    // alive for good.
    std::weak_ptr<RZAnimationSettingView> weak = self<RZAnimationSettingView>();
    leftBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    leftBtn->setFrame(CGRectMake(0, 0, 64, 64));
    leftBtn->setImage(UIImage::imageNamed("cancel animate_btn"), UIControlStateNormal);
    leftBtn->addAction([weak](UIControl&) {
        if (auto me = weak.lock())
            me->cancel();
    }, UIControlEventTouchUpInside);
    // Added after the label, which spans the full width, so the button lies over it.
    addSubview(leftBtn);

    rightBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    rightBtn->setFrame(CGRectMake(W - 64, 0, 64, 64));
    rightBtn->setImage(UIImage::imageNamed("confirm animate_btn"), UIControlStateNormal);
    rightBtn->addAction([weak](UIControl&) {
        if (auto me = weak.lock())
            me->sure();
    }, UIControlEventTouchUpInside);
    addSubview(rightBtn);
}

void RZAnimationSettingView::cancel()
{
    // Without a living delegate the tap has no effect; the bar does not hide itself either way.
    if (auto d = delegate.lock())
        d->animationSettingViewCancelWith(*this, animationStr);
}

void RZAnimationSettingView::sure()
{
    if (auto d = delegate.lock())
        d->animationSettingViewSureWith(*this, animationStr);
}

// --- the chip ---

RZAnimationSettingViewCell::RZAnimationSettingViewCell(CGRect frame)
    : UICollectionViewCell(frame)
{
}

std::shared_ptr<RZAnimationSettingViewCell> RZAnimationSettingViewCell::create(CGRect frame)
{
    auto cell = makeObject<RZAnimationSettingViewCell>(frame);
    cell->build();
    return cell;
}

void RZAnimationSettingViewCell::build()
{
    contentView()->setBackgroundColor(UIColor::clearColor());
    label = UILabel::create(bounds());
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setTextColor(UIColor::whiteColor());
    label->setFont(appFont(12));
    label->setBackgroundColor(UIColor::clearColor());
    // Without clipping, the label's selected fill would not be held to the rounded corners.
    label->setClipsToBounds(true);
    label->layer()->setCornerRadius(bounds().size.height / 2);
    label->layer()->setBorderWidth(1);
    label->layer()->setBorderColor(chipBorder()->CGColor());
    contentView()->addSubview(label);
}

void RZAnimationSettingViewCell::layoutSubviews()
{
    UICollectionViewCell::layoutSubviews();
    // The frame is set first because the radius is read from the label's new height: a
    // 30-point-high cell gets 15, which keeps the ends half circles after a resize.
    label->setFrame(contentView()->bounds());
    label->layer()->setCornerRadius(label->bounds().size.height / 2);
}

void RZAnimationSettingViewCell::setAnimationStr(const std::optional<std::string>& text)
{
    m_animationStr = text;
    label->setText(text);
}

void RZAnimationSettingViewCell::setSelected(bool selected)
{
    UICollectionViewCell::setSelected(selected);
    if (selected) {
        label->setBackgroundColor(UIColor::colorWithRed(254 / 255.0, 36 / 255.0, 84 / 255.0, 1));
        // Only the border's colour is cleared, so the fill shows without an outline; the other
        // branch brings the grey back when the cell is deselected.
        label->layer()->setBorderColor(UIColor::clearColor()->CGColor());
    } else {
        label->setBackgroundColor(UIColor::clearColor());
        label->layer()->setBorderWidth(1);
        label->layer()->setBorderColor(chipBorder()->CGColor());
    }
}
