/*
 * Builds a screen-wide bar and keeps its title centred while text and width change. The `made`
 * template constructs the object and then runs setUp, so a subclass's override is reached, which a
 * call from the constructor would not do. The title label appears on first use and takes its
 * height from the bar's frame, so setUp has to come first.
 */
#include <Main/View/RZNavBar.h>

#include <Foundation/Device.h>
#include <Main/Category/UIImage+Category.h>
#include <UIKit/NSStringDrawing.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>

#include <limits>

namespace {
bool modernSystem() { return Device::systemVersionNumber() >= 7; }
} // namespace

RZNavBar::RZNavBar(CGRect frame)
    : UIImageView(frame)
{
}

std::shared_ptr<RZNavBar> RZNavBar::create() { return made<RZNavBar>(); }
std::shared_ptr<RZNavBar> RZNavBar::initWithFrame(CGRect) { return made<RZNavBar>(); }

void RZNavBar::setUp()
{
    // From version 7 the bar also covers the 20-point status bar: 44 + 20 = 64, and the label's
    // top moves likewise from 11 to 31.
    setFrame(CGRectMake(0, 0, UIScreen::mainScreen()->bounds().size.width, modernSystem() ? 64 : 44));
    setImage(UIImageCategory::resizeImageWithName("navbar_background"));
    setUserInteractionEnabled(true);
}

std::shared_ptr<UILabel> RZNavBar::titleLabel()
{
    if (!m_titleLabel) {
        m_titleLabel = UILabel::create(CGRectMake(0, modernSystem() ? 31 : 11, 145, frame().size.height));
        m_titleLabel->setTextColor(UIColor::colorWithRed(61 / 255.0, 66 / 255.0, 69 / 255.0, 1));
        m_titleLabel->setBackgroundColor(UIColor::clearColor());
        m_titleLabel->setTextAlignment(NSTextAlignmentCenter);
        m_titleLabel->setFont(UIFont::systemFontOfSize(18));
        addSubview(m_titleLabel);
    }
    return m_titleLabel;
}

void RZNavBar::setTitle(const std::string& title)
{
    m_title = title;
    auto label = titleLabel();
    label->setText(title);
    const NSAttributes attributes { { NSFontAttributeName, label->font() } };
    const CGRect measured = NSStringDrawing::boundingRectWithSize(title,
        CGSizeMake(std::numeric_limits<double>::max(), frame().size.height),
        NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingUsesFontLeading | NSStringDrawingTruncatesLastVisibleLine, attributes);
    // The new height goes into the frame before the centre's y is read back, so the label's top
    // stays where it was; the measured width is not used.
    CGRect f = label->frame();
    f.size.height = measured.size.height;
    label->setFrame(f);
    label->setCenter(CGPointMake(center().x, label->center().y));
}

void RZNavBar::setTitleWidth(CGFloat width)
{
    m_titleWidth = width;
    auto label = titleLabel();
    CGRect f = label->frame();
    f.size.width = width;
    label->setFrame(f);
    // The bar's own centre serves as x for its subview because setUp puts the bar at x 0.
    label->setCenter(CGPointMake(center().x, label->center().y));
}

void RZNavBar::setTitleColor(const std::shared_ptr<UIColor>& color)
{
    titleLabel()->setTextColor(color);
}

void RZNavBar::layoutSubviews() {}
