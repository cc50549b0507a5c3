/*
 * Shows the people a search found above its works and reports taps on them. build makes seven
 * avatar views up front, setRelatedUsers fills or hides them, and layoutSubviews places them from
 * the screen width. The avatar row, the band and the lower title all follow from avatarSide, so a
 * changed offset there has to be matched in height. The list is kept whole, though only its first
 * seven people have a view.
 */
#include <HotWork/View/RZSearchHeader.h>

#include <CoreGraphics/CGContext.h>
#include <Main/Category/UIView+GestureRecognizer.h>
#include <QuartzCore/CALayer.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <WebImage/UIImageViewWebCache.h>

namespace {

CGFloat screenWidth() { return UIScreen::mainScreen()->bounds().size.width; }
std::shared_ptr<UIColor> rgb(double r, double g, double b) { return UIColor::colorWithRed(r / 255, g / 255, b / 255, 1); }

} // namespace

std::shared_ptr<RZSearchHeader> RZSearchHeader::create(CGRect frame)
{
    auto header = makeObject<RZSearchHeader>(frame);
    header->build();
    return header;
}

// 68 is a margin of 10 on both sides plus six gaps of 8. At W = 320 the side is 36: the seventh
// avatar starts at 10 + 6 × 44 = 274 and ends at 310.
CGFloat RZSearchHeader::avatarSide() { return (screenWidth() - 68) / 7; }
// 107 is the 51 above the avatars and the 56 below them. At W = 320 the header is 143 high, and
// the works title, ending at a + 97 = 133, keeps 10 free under it.
CGFloat RZSearchHeader::height() { return avatarSide() + 107; }

void RZSearchHeader::build()
{
    auto me = self<RZSearchHeader>();
    setBackgroundColor(UIColor::whiteColor());
    peopleTitle = UILabel::create(CGRectMake(10, 20, 100, 15));
    peopleTitle->setText(std::string("相关的人"));
    peopleTitle->setFont(UIFont::fontWithName("FZLanTingHei-L-GBK", 15));
    peopleTitle->setTextColor(rgb(25, 26, 27));
    addSubview(peopleTitle);

    moreButton = UIButton::buttonWithType(UIButtonTypeCustom);
    moreButton->setTitle(std::string("全部"), UIControlStateNormal);
    moreButton->titleLabel()->setFont(UIFont::fontWithName("FZLanTingHei-L-GBK", 14));
    moreButton->setTitleColor(rgb(142, 145, 147), UIControlStateNormal);
    moreButton->setImage(UIImage::imageNamed("more_topic_right"), UIControlStateNormal);
    UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*moreButton, me, &RZSearchHeader::morePerson, 1);
    addSubview(moreButton);

    for (long i = 0; i < 7; ++i) {
        auto icon = UIImageView::create();
        icon->setTag(i);
        icon->setUserInteractionEnabled(true);
        icon->setClipsToBounds(true);
        icon->setContentMode(UIViewContentModeScaleAspectFill);
        // Weak, because the header owns the icon and the icon's tap would otherwise own the
        // header.
        std::weak_ptr<RZSearchHeader> weak = me;
        UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*icon, [weak, i](UIGestureRecognizer&) {
            if (auto h = weak.lock())
                h->selectedUser(i);
        }, 1);
        icon->setHidden(true);
        addSubview(icon);
        m_iconViews.push_back(icon);
    }

    band = UIView::create();
    band->setBackgroundColor(rgb(240, 239, 245));
    band->setUserInteractionEnabled(false);
    addSubview(band);

    worksTitle = UILabel::create();
    worksTitle->setText(std::string("相关作品"));
    worksTitle->setBackgroundColor(UIColor::clearColor());
    worksTitle->setFont(UIFont::fontWithName("FZLanTingHei-L-GBK", 15));
    worksTitle->setTextColor(rgb(25, 26, 27));
    addSubview(worksTitle);
}

void RZSearchHeader::layoutSubviews()
{
    UICollectionReusableView::layoutSubviews();
    const CGFloat W = screenWidth(), s = W / 320, a = avatarSide();
    moreButton->setFrame(CGRectMake(W - 55 * s, 0, 55 * s, 28 * s));
    moreButton->setCenter(CGPointMake(moreButton->center().x, peopleTitle->center().y));
    // The image inset below is measured from the title label's right edge, so the button has to
    // lay that label out at its new size first.
    moreButton->layoutIfNeeded();
    moreButton->setTitleEdgeInsets(UIEdgeInsetsMake(0, -12, 0, 0));
    moreButton->setImageEdgeInsets(UIEdgeInsetsMake(0, CGRectGetMaxX(moreButton->titleLabel()->frame()) + 2, 0, 10));
    for (size_t i = 0; i < m_iconViews.size(); ++i) {
        m_iconViews[i]->setFrame(CGRectMake(10 + CGFloat(i) * (a + 8), 51, a, a));
        m_iconViews[i]->layer()->setCornerRadius(a / 2);
    }
    band->setFrame(CGRectMake(0, a + 57, W, 5));
    worksTitle->setFrame(CGRectMake(10, a + 82, 100, 15));
}

void RZSearchHeader::drawRect(CGRect)
{
    auto c = UIGraphicsGetCurrentContext();
    if (!c)
        return;
    const CGRect b = bounds();
    CGContextSetLineCap(c, kCGLineCapButt);
    CGContextSetLineWidth(c, 0.5);
    CGContextSetStrokeColorWithColor(c, rgb(210, 210, 210)->CGColor());
    CGContextMoveToPoint(c, 10, 44);
    CGContextAddLineToPoint(c, b.size.width - 10, 44);
    // Set half a point up, the 0.5 wide line covers height − 0.75 to height − 0.25 and is not cut
    // by the bounds. Both segments are in one path, so a single stroke draws them.
    CGContextMoveToPoint(c, 10, b.size.height - 0.5);
    CGContextAddLineToPoint(c, b.size.width - 10, b.size.height - 0.5);
    CGContextStrokePath(c);
}

void RZSearchHeader::setRelatedUsers(const std::vector<std::shared_ptr<RZUser>>& users)
{
    m_users = users;
    // All the views are visited, so a shorter result hides what a longer one left: three people
    // after seven hide views 3 to 6. A null entry keeps its place without a picture, so view and
    // list index stay equal.
    for (size_t i = 0; i < m_iconViews.size(); ++i) {
        if (i < users.size()) {
            m_iconViews[i]->setHidden(false);
            UIImageViewWebCache::setImageWithURL(m_iconViews[i], users[i] ? users[i]->HeadPhoto : std::nullopt, nullptr, ImageLoadOptions {});
        } else {
            m_iconViews[i]->setHidden(true);
            UIImageViewWebCache::setImageWithURL(m_iconViews[i], std::nullopt, nullptr, ImageLoadOptions {});
        }
    }
}

void RZSearchHeader::selectedUser(long tag)
{
    auto d = delegate.lock();
    // Views are filled in list order, so the tag indexes m_users directly; a tag outside the list
    // reports nothing.
    if (d && tag >= 0 && size_t(tag) < m_users.size())
        d->searchHeaderDidSelectedwithUser(*this, m_users[size_t(tag)]);
}

void RZSearchHeader::morePerson()
{
    // Hands on the full list, including people past the seventh; an empty list is reported too.
    if (auto d = delegate.lock())
        d->searchHeaderDidSelectedwithUsers(*this, m_users);
}
