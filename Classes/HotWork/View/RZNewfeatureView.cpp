/*
 * Lays out one page from the screen's size, not from the frame passed in, and moves its title
 * between two resting states. initWithFrame builds the subviews, which the setters then use
 * without a check. setAnimationed records the flag and calls show or hide; the slide is seen only
 * after a hide, since a new page starts with its title already in place.
 */
#include <HotWork/View/RZNewfeatureView.h>

#include <Main/Category/UIView+Category.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>

RZNewfeatureView::RZNewfeatureView(CGRect frame)
    : UIView(frame)
{
}

std::shared_ptr<RZNewfeatureView> RZNewfeatureView::initWithFrame(CGRect frame)
{
    auto page = makeObject<RZNewfeatureView>(frame);
    page->stupSubViews();
    return page;
}

void RZNewfeatureView::stupSubViews()
{
    const CGRect screen = UIScreen::mainScreen()->bounds();
    const double k = screen.size.width / 320.0;
    imageView = UIImageView::create(CGRectMake(0, k * 204, k * 205, k * 365));
    UIViewCategory::setCenterX(*imageView, screen.size.width / 2);
    // The short screen has less room above the picture.
    if (screen.size.height == 480)
        UIViewCategory::setY(*imageView, UIViewCategory::y(*imageView) - 32);
    // Comes after the shift above because it measures from the final y and replaces the height of
    // 365 k: on 320 × 568 the picture starts at 204 and is 364 high, on 320 × 480 it starts at 172
    // and is 308 high.
    UIViewCategory::setHeight(*imageView, screen.size.height - UIViewCategory::y(*imageView));
    addSubview(imageView);

    titleLabel = UILabel::create(CGRectMake(0, k * 65, screen.size.width, k * 22));
    titleLabel->setTextColor(UIColor::whiteColor());
    // The point size is the label's height, 22 k; if the font is missing, the system font takes
    // over at the same size.
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", titleLabel->frame().size.height);
    titleLabel->setFont(font ? font : UIFont::systemFontOfSize(titleLabel->frame().size.height));
    titleLabel->setTextAlignment(NSTextAlignmentCenter);
    addSubview(titleLabel);
}

void RZNewfeatureView::setTitle(const std::string& title)
{
    m_title = title;
    titleLabel->setText(title);
}

void RZNewfeatureView::setImageName(const std::string& name)
{
    m_imageName = name;
    imageView->setImage(UIImage::imageNamed(name));
}

void RZNewfeatureView::setAnimationed(bool animationed)
{
    m_animationed = animationed;
    if (animationed)
        show();
    else
        hide();
}

void RZNewfeatureView::show()
{
    std::weak_ptr<UILabel> label = titleLabel;
    const double centre = UIScreen::mainScreen()->bounds().size.width / 2;
    UIView::animateWithDuration(0.3, 0, 0, [label, centre] {
        if (auto l = label.lock()) {
            l->setAlpha(1);
            UIViewCategory::setCenterX(*l, centre);
        }
    }, nullptr);
}

void RZNewfeatureView::hide()
{
    titleLabel->setAlpha(0);
    UIViewCategory::setCenterX(*titleLabel, 0);
}
