/*
 * Shows a button from per-state tables of titles, colours and images. Setters and state changes
 * lead to updateContent, which resolves the tables for the current state, makes the label and
 * image views when they are first needed, and asks for layout. layoutSubviews then turns the
 * bounds into a content rectangle and that into the image and title rectangles, each of which
 * counts the other's width so that the pair lines up. sizeThatFits adds up the same measured
 * sizes.
 */
#include <UIKit/UIButton.h>

#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>

#include <algorithm>
#include <cmath>

namespace {

std::shared_ptr<UIColor> systemTint()
{
    return UIColor::colorWithRed(0, 122 / 255.0, 1, 1);
}

} // namespace

std::shared_ptr<UIButton> UIButton::buttonWithType(UIButtonType type)
{
    auto b = makeObject<UIButton>(CGRectZero, type);
    b->updateContent();
    return b;
}

std::shared_ptr<UIButton> UIButton::create(CGRect frame)
{
    auto b = makeObject<UIButton>(frame, UIButtonTypeCustom);
    b->updateContent();
    return b;
}

UIButton::UIButton(CGRect frame, UIButtonType type)
    : UIControl(frame)
    , m_type(type)
{
    // Only the custom type stores a normal colour. A system button starts without one, so
    // titleColorForState can fall through to the grey or the tint.
    if (type == UIButtonTypeCustom)
        m_titleColors[UIControlStateNormal] = UIColor::whiteColor();
}

// Tries the exact state, then selected, then normal. Other combinations are not split up: disabled
// with highlighted goes straight to normal. No match gives an empty T, which for the pointer
// tables is null.
template<class T>
T UIButton::lookup(const std::map<unsigned, T>& m, unsigned state)
{
    if (auto it = m.find(state); it != m.end())
        return it->second;
    // Highlighted-and-selected falls back to selected, then to normal.
    if (state & UIControlStateSelected)
        if (auto it = m.find(UIControlStateSelected); it != m.end())
            return it->second;
    if (auto it = m.find(UIControlStateNormal); it != m.end())
        return it->second;
    return T {};
}

void UIButton::setTitle(const std::optional<std::string>& title, unsigned state)
{
    if (title)
        m_titles[state] = *title;
    else
        m_titles.erase(state);
    updateContent();
}

std::optional<std::string> UIButton::titleForState(unsigned state) const
{
    // Same order as lookup, but with an optional result: lookup would return an empty string for
    // no title, and updateContent would then show the label.
    if (auto it = m_titles.find(state); it != m_titles.end())
        return it->second;
    if ((state & UIControlStateSelected))
        if (auto it = m_titles.find(UIControlStateSelected); it != m_titles.end())
            return it->second;
    if (auto it = m_titles.find(UIControlStateNormal); it != m_titles.end())
        return it->second;
    return std::nullopt;
}

void UIButton::setTitleColor(const std::shared_ptr<UIColor>& color, unsigned state)
{
    if (color)
        m_titleColors[state] = color;
    else
        m_titleColors.erase(state);
    updateContent();
}

std::shared_ptr<UIColor> UIButton::tintColor() const
{
    return m_tint ? m_tint : systemTint();
}

std::shared_ptr<UIColor> UIButton::titleColorForState(unsigned state) const
{
    // lookup already falls back to the normal colour, so the disabled grey and the tint below
    // apply only to a state with neither its own colour nor a normal one.
    if (auto c = lookup(m_titleColors, state))
        return c;
    if (m_type == UIButtonTypeSystem) {
        if (state & UIControlStateDisabled)
            return UIColor::colorWithWhite(0.56, 1);
        return tintColor();
    }
    return UIColor::whiteColor();
}

void UIButton::setTitleShadowColor(const std::shared_ptr<UIColor>& color, unsigned state)
{
    m_titleShadowColors[state] = color;
    updateContent();
}

void UIButton::setAttributedTitle(const std::shared_ptr<NSAttributedString>& title, unsigned state)
{
    if (title)
        m_attributedTitles[state] = title;
    else
        m_attributedTitles.erase(state);
    updateContent();
}

std::shared_ptr<NSAttributedString> UIButton::attributedTitleForState(unsigned state) const
{
    return lookup(m_attributedTitles, state);
}

void UIButton::setImage(const std::shared_ptr<UIImage>& image, unsigned state)
{
    if (image)
        m_images[state] = image;
    else
        m_images.erase(state);
    updateContent();
}

std::shared_ptr<UIImage> UIButton::imageForState(unsigned state) const
{
    return lookup(m_images, state);
}

void UIButton::setBackgroundImage(const std::shared_ptr<UIImage>& image, unsigned state)
{
    if (image)
        m_backgroundImages[state] = image;
    else
        m_backgroundImages.erase(state);
    updateContent();
}

std::shared_ptr<UIImage> UIButton::backgroundImageForState(unsigned state) const
{
    return lookup(m_backgroundImages, state);
}

std::shared_ptr<UILabel> UIButton::titleLabel()
{
    if (!m_titleLabel) {
        // The member is set before updateContent runs below; that call tests it, and would come
        // back here without end if it were still empty.
        m_titleLabel = UILabel::create();
        m_titleLabel->setFont(UIFont::systemFontOfSize(m_type == UIButtonTypeSystem ? 15 : 18));
        m_titleLabel->setTextAlignment(NSTextAlignmentCenter);
        m_titleLabel->setLineBreakMode(NSLineBreakByTruncatingMiddle);
        addSubview(m_titleLabel);
        updateContent();
    }
    return m_titleLabel;
}

std::shared_ptr<UIImageView> UIButton::imageView()
{
    if (!m_imageView) {
        m_imageView = UIImageView::create();
        m_imageView->setContentMode(UIViewContentModeCenter);
        // Keeps the picture under the title whichever of the two views is made first.
        if (m_titleLabel)
            insertSubviewBelowSubview(m_imageView, m_titleLabel);
        else
            addSubview(m_imageView);
        updateContent();
    }
    return m_imageView;
}

void UIButton::stateDidChange()
{
    updateContent();
    UIControl::stateDidChange();
}

// Brings the label and image views in line with the current state. Views once made are kept, and
// hidden while the state has nothing for them, so this can run after every change.
void UIButton::updateContent()
{
    unsigned s = state();
    auto title = titleForState(s);
    auto attributed = attributedTitleForState(s);
    if ((title || attributed) && !m_titleLabel) {
        titleLabel();
        return; // titleLabel() calls back here
    }
    if (m_titleLabel) {
        // An attributed title wins over a plain one, even when it comes from the normal entry and
        // the plain one belongs to the state itself.
        if (attributed)
            m_titleLabel->setAttributedText(attributed);
        else
            m_titleLabel->setText(title);
        m_titleLabel->setTextColor(titleColorForState(s));
        if (auto shadow = lookup(m_titleShadowColors, s); shadow && shadow != m_titleLabel->shadowColor) {
            // The label redraws only for what its setters change; a new shadow is drawn too.
            m_titleLabel->shadowColor = shadow;
            m_titleLabel->setNeedsDisplay();
        }
        m_titleLabel->setHidden(!(title || attributed));
        // System buttons dim their title while pressed.
        m_titleLabel->setAlpha(m_type == UIButtonTypeSystem && isHighlighted() ? 0.2 : 1);
    }
    auto image = imageForState(s);
    if (image && !m_imageView) {
        imageView();
        return;
    }
    if (m_imageView) {
        m_imageView->setImage(image);
        m_imageView->setHidden(!image);
        // Dimming stands in for a missing picture: a highlighted button with just a normal image
        // goes to 0.5, while one with its own highlighted image stays at 1.
        bool dim = (isHighlighted() && adjustsImageWhenHighlighted && !m_images.count(UIControlStateHighlighted))
            || (!isEnabled() && adjustsImageWhenDisabled && !m_images.count(UIControlStateDisabled));
        m_imageView->setAlpha(dim ? 0.5 : 1);
    }
    auto background = backgroundImageForState(s);
    if (background && !m_backgroundView) {
        m_backgroundView = UIImageView::create();
        m_backgroundView->setContentMode(UIViewContentModeScaleToFill);
        // Index 0 puts it behind the image and the title, which may already be there.
        insertSubviewAtIndex(m_backgroundView, 0);
    }
    if (m_backgroundView) {
        m_backgroundView->setImage(background);
        m_backgroundView->setHidden(!background);
        m_backgroundView->setAlpha(isHighlighted() && adjustsImageWhenHighlighted && !m_backgroundImages.count(UIControlStateHighlighted) ? 0.7 : 1);
    }
    setNeedsLayout();
}

CGSize UIButton::titleSize()
{
    // A hidden label means that the state has no title, which then takes no room beside the image.
    if (!m_titleLabel || m_titleLabel->isHidden())
        return CGSizeZero;
    return m_titleLabel->sizeThatFits(CGSizeMake(0, 0));
}

CGSize UIButton::imageSize() const
{
    auto image = imageForState(state());
    return image ? image->size() : CGSizeZero;
}

CGRect UIButton::backgroundRectForBounds(CGRect b)
{
    return b;
}

CGRect UIButton::contentRectForBounds(CGRect b)
{
    return UIEdgeInsetsInsetRect(b, contentEdgeInsets);
}

namespace {

// Where a run of `total` points starts in a line of `width` by the horizontal alignment.
CGFloat runStart(CGFloat width, CGFloat total, UIControlContentHorizontalAlignment h)
{
    // With width 100 and total 60, right gives 40 and centre 20; left and fill start at 0. A total
    // wider than the line gives a negative start for right and centre.
    switch (h) {
    case UIControlContentHorizontalAlignmentRight: return width - total;
    case UIControlContentHorizontalAlignmentCenter: return (width - total) / 2;
    default: return 0;
    }
}

CGFloat columnStart(CGRect area, CGFloat height, UIControlContentVerticalAlignment v)
{
    // For an area from y 10 with height 44 and a piece 20 high, top gives 10, bottom 34 and centre
    // 22.
    switch (v) {
    case UIControlContentVerticalAlignmentTop:
    case UIControlContentVerticalAlignmentFill: return area.origin.y;
    case UIControlContentVerticalAlignmentBottom: return CGRectGetMaxY(area) - height;
    default: return area.origin.y + (area.size.height - height) / 2;
    }
}

} // namespace

// Image then title side by side, the pair placed by the content alignment in the content rectangle;
// each then moved by its own edge insets.
CGRect UIButton::imageRectForContentRect(CGRect content)
{
    CGSize img = imageSize();
    if (img.width <= 0 && img.height <= 0)
        return CGRectMake(CGRectGetMidX(content), CGRectGetMidY(content), 0, 0);
    // The insets shrink the area before centring, so a left inset of 10 alone moves a centred
    // image by 5; left 10 with right -10 moves it by 10.
    CGRect area = UIEdgeInsetsInsetRect(content, imageEdgeInsets);
    CGSize size { std::min(img.width, std::max<CGFloat>(0, area.size.width)), std::min(img.height, std::max<CGFloat>(0, area.size.height)) };
    CGFloat total = size.width + titleSize().width;
    if (contentVerticalAlignment == UIControlContentVerticalAlignmentFill)
        size.height = area.size.height;
    // Without insets, in a content 200 wide with a 20 wide image and a 60 wide title, the centred
    // run of 80 starts at 60; titleRectForContentRect finds the same start and adds the 20.
    CGFloat x = area.origin.x + runStart(area.size.width, total, contentHorizontalAlignment);
    return CGRectMake(x, columnStart(area, size.height, contentVerticalAlignment), size.width, size.height);
}

CGRect UIButton::titleRectForContentRect(CGRect content)
{
    CGSize title = titleSize();
    // Also covers a label that was never made, since titleSize is zero then; the code below can
    // use m_titleLabel without a test.
    if (title.width <= 0 && title.height <= 0)
        return CGRectMake(CGRectGetMidX(content), CGRectGetMidY(content), 0, 0);
    CGRect area = UIEdgeInsetsInsetRect(content, titleEdgeInsets);
    CGFloat imageWidth = std::min(imageSize().width, std::max<CGFloat>(0, content.size.width));
    // A title of more than one line wraps within the room beside the image (one line is cut).
    const CGFloat room = std::max<CGFloat>(0, area.size.width - imageWidth);
    // With an area 100 wide and a 20 wide image the room is 80: a 150 wide title that may have
    // several lines is measured again at width 80, a one-line title is just cut to 80.
    if (m_titleLabel->numberOfLines() != 1 && title.width > room && room > 0)
        title = m_titleLabel->sizeThatFits(CGSizeMake(room, 0));
    CGSize size { std::min(title.width, std::max<CGFloat>(0, area.size.width - imageWidth)), std::min(title.height, std::max<CGFloat>(0, area.size.height)) };
    if (contentHorizontalAlignment == UIControlContentHorizontalAlignmentFill)
        size.width = std::max<CGFloat>(0, area.size.width - imageWidth);
    if (contentVerticalAlignment == UIControlContentVerticalAlignmentFill)
        size.height = area.size.height;
    CGFloat x = area.origin.x + runStart(area.size.width, imageWidth + size.width, contentHorizontalAlignment) + imageWidth;
    return CGRectMake(x, columnStart(area, size.height, contentVerticalAlignment), size.width, size.height);
}

void UIButton::layoutSubviews()
{
    UIControl::layoutSubviews();
    CGRect b = bounds();
    if (m_backgroundView)
        m_backgroundView->setFrame(backgroundRectForBounds(b));
    // The rectangle methods are virtual, so a subclass that overrides one moves that part and
    // keeps the rest.
    CGRect content = contentRectForBounds(b);
    if (m_imageView)
        m_imageView->setFrame(imageRectForContentRect(content));
    if (m_titleLabel)
        m_titleLabel->setFrame(titleRectForContentRect(content));
}

// The proposed size is ignored. A 40 by 18 title with a 20 by 20 image and no insets gives 60 by
// 20, raised to 60 by 30 for a system button; a background image can only enlarge the result.
// Title and image insets are not counted.
CGSize UIButton::sizeThatFits(CGSize)
{
    CGSize title = titleSize();
    CGSize img = imageSize();
    CGSize s { title.width + img.width + contentEdgeInsets.left + contentEdgeInsets.right,
        std::max(title.height, img.height) + contentEdgeInsets.top + contentEdgeInsets.bottom };
    if (auto bg = backgroundImageForState(state())) {
        s.width = std::max(s.width, bg->size().width);
        s.height = std::max(s.height, bg->size().height);
    }
    if (m_type == UIButtonTypeSystem)
        s.height = std::max<CGFloat>(s.height, 30);
    return s;
}
