/*
 * Builds the bar from subviews and keeps them in step with its settings. Setters store their
 * value, then go through updateBackground() for colours and pictures or showItems() for the title
 * and buttons. Both end by asking for layout, and layoutSubviews() then works out the frames from
 * the bar's bounds. The views in m_itemViews are kept in the order left items, then right items,
 * and the layout relies on that order. The subviews must exist before items are shown, which
 * create() sees to.
 */
#include <UIKit/UINavigationBar.h>

#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationItem.h>

#include <algorithm>

namespace {

constexpr CGFloat kStatusBar = 20;
// Used both as the margin at the bar's ends and as the gap between neighbouring items.
constexpr CGFloat kEdge = 8;

std::shared_ptr<UIColor> defaultTint()
{
    return UIColor::colorWithRed(0, 122 / 255.0, 1, 1);
}

} // namespace

// The constructor only passes the frame on, so setup() has to follow it: showItems() and
// layoutSubviews() use the label and the background without a null check.
std::shared_ptr<UINavigationBar> UINavigationBar::create(CGRect frame)
{
    auto bar = makeObject<UINavigationBar>(frame);
    bar->setup();
    return bar;
}

UINavigationBar::UINavigationBar(CGRect frame)
    : UIView(frame)
{
}

void UINavigationBar::setup()
{
    // The order of adding is the stacking order: the background goes in first and so lies behind
    // the shadow, the title and the buttons added later.
    m_background = UIView::create();
    m_background->setUserInteractionEnabled(false);
    addSubview(m_background);
    m_backgroundImageView = UIImageView::create();
    m_backgroundImageView->setHidden(true);
    m_background->addSubview(m_backgroundImageView);
    m_shadow = UIView::create();
    m_shadow->setUserInteractionEnabled(false);
    addSubview(m_shadow);
    m_titleLabel = UILabel::create();
    m_titleLabel->setFont(UIFont::boldSystemFontOfSize(17));
    m_titleLabel->setTextAlignment(NSTextAlignmentCenter);
    addSubview(m_titleLabel);
    updateBackground();
}

void UINavigationBar::setTranslucent(bool t)
{
    m_translucent = t;
    updateBackground();
}

void UINavigationBar::setBarTintColor(const std::shared_ptr<UIColor>& c)
{
    m_barTint = c;
    updateBackground();
}

void UINavigationBar::setTintColor(const std::shared_ptr<UIColor>& c)
{
    m_tint = c;
    showItems();
}

// The metrics argument is ignored: one picture serves for both values.
void UINavigationBar::setBackgroundImage(const std::shared_ptr<UIImage>& image, UIBarMetrics)
{
    m_backgroundImage = image;
    updateBackground();
}

std::shared_ptr<UIImage> UINavigationBar::backgroundImageForBarMetrics(UIBarMetrics) const
{
    return m_backgroundImage;
}

void UINavigationBar::setShadowImage(const std::shared_ptr<UIImage>& image)
{
    m_shadowImage = image;
    updateBackground();
}

CGFloat UINavigationBar::shadowHeight() const
{
    if (!m_shadowImage)
        return 0.5;
    return m_shadowImage->size().height;
}

void UINavigationBar::updateBackground()
{
    if (!m_background)
        return;
    // An explicit bar tint wins over barStyle, which only picks between the near-black and the
    // near-white default.
    std::shared_ptr<UIColor> color = m_barTint;
    if (!color)
        color = barStyle == UIBarStyleBlack ? UIColor::colorWithWhite(0.1, 1) : UIColor::colorWithRed(247 / 255.0, 247 / 255.0, 247 / 255.0, 1);
    // Translucency is plain alpha on the fill. It replaces the colour's own alpha, so a tint with
    // alpha 0.5 is drawn at 0.92 too.
    if (m_translucent && !m_backgroundImage)
        color = color->colorWithAlphaComponent(0.92);
    // A picture takes the place of the fill even when it is empty. A picture of zero width
    // therefore gives a clear bar: no colour, and the image view hidden.
    m_background->setBackgroundColor(m_backgroundImage ? nullptr : color);
    m_backgroundImageView->setImage(m_backgroundImage);
    m_backgroundImageView->setHidden(!m_backgroundImage || m_backgroundImage->size().width <= 0);
    if (m_shadowImage) {
        m_shadow->setBackgroundColor(nullptr);
        m_shadow->setHidden(m_shadowImage->size().height <= 0);
    } else {
        m_shadow->setBackgroundColor(UIColor::colorWithWhite(0, 0.3));
        m_shadow->setHidden(false);
    }
    setNeedsLayout();
}

void UINavigationBar::setItems(const std::shared_ptr<UINavigationItem>& top, const std::shared_ptr<UINavigationItem>& back, bool showsBack)
{
    m_top = top;
    m_back = back;
    m_showsBack = showsBack;
    showItems();
}

// Rebuilds the title and buttons from scratch, so it can be called after any change of items, tint
// or text attributes.
void UINavigationBar::showItems()
{
    // The old views must leave the bar before the list is cleared, as nothing else here remembers
    // them.
    for (auto& v : m_itemViews)
        v->removeFromSuperview();
    m_itemViews.clear();
    if (m_titleView)
        m_titleView->removeFromSuperview();
    m_titleView.reset();
    if (m_backButton)
        m_backButton->removeFromSuperview();
    m_backButton.reset();
    auto tint = m_tint ? m_tint : defaultTint();
    if (!m_top) {
        m_titleLabel->setText(std::nullopt);
        setNeedsLayout();
        return;
    }
    m_titleLabel->setText(m_top->title());
    auto titleColor = NSAttributesColor(titleTextAttributes, NSForegroundColorAttributeName);
    m_titleLabel->setTextColor(titleColor ? titleColor : UIColor::blackColor());
    if (auto f = NSAttributesFont(titleTextAttributes))
        m_titleLabel->setFont(f);
    if (auto tv = m_top->titleView()) {
        m_titleView = tv;
        addSubview(tv);
    }
    // The label keeps its text under a title view; only its visibility changes.
    m_titleLabel->setHidden(m_titleView != nullptr);
    // Left items take the back button's place; the two are never shown together.
    bool left = !m_top->leftBarButtonItems().empty();
    if (!left && m_showsBack && !m_top->hidesBackButton()) {
        auto back = UIButton::buttonWithType(UIButtonTypeSystem);
        back->setTintColor(tint);
        std::string title = "返回";
        if (m_back) {
            // The back item's title comes first, then the previous screen's own title, then the
            // default. The limit of 24 counts bytes, not characters: in UTF-8, where a Chinese
            // character takes three, eight fit and nine fall back to the default.
            if (auto item = m_back->backBarButtonItem(); item && item->title())
                title = *item->title();
            else if (m_back->title() && !m_back->title()->empty() && m_back->title()->size() <= 24)
                title = *m_back->title();
        }
        back->setTitle("\u2039 " + title, UIControlStateNormal);
        back->titleLabel()->setFont(UIFont::systemFontOfSize(17));
        // The font is set before this, as the width is measured with it. The origin is left to
        // layoutSubviews().
        back->setFrame(CGRectMake(0, 0, back->sizeThatFits(CGSizeZero).width, 44));
        // The bar owns the button and the button its action, so a strong pointer here would keep
        // the bar alive in a cycle. onBack is looked up at the tap and may be set after the button
        // is made.
        std::weak_ptr<UINavigationBar> weak = weakSelf<UINavigationBar>();
        back->addAction([weak](UIControl&) {
            if (auto strong = weak.lock())
                if (strong->onBack)
                    strong->onBack();
        }, UIControlEventTouchUpInside);
        m_backButton = back;
        addSubview(back);
    }
    for (const auto& item : m_top->leftBarButtonItems()) {
        auto v = item->barView(tint);
        v->setTag(v->tag());
        addSubview(v);
        m_itemViews.push_back(v);
    }
    for (const auto& item : m_top->rightBarButtonItems()) {
        auto v = item->barView(tint);
        addSubview(v);
        m_itemViews.push_back(v);
    }
    setNeedsLayout();
}

void UINavigationBar::layoutSubviews()
{
    UIView::layoutSubviews();
    CGRect b = bounds();
    // Starts above the bar's own bounds: a bar of 320 by 44 gets a background at y -20 that is 64
    // high.
    m_background->setFrame(CGRectMake(0, -kStatusBar, b.size.width, b.size.height + kStatusBar));
    m_backgroundImageView->setFrame(m_background->bounds());
    CGFloat sh = shadowHeight();
    m_shadow->setFrame(CGRectMake(0, b.size.height, b.size.width, sh > 0 ? sh : 0));
    CGFloat leftEdge = kEdge, rightEdge = b.size.width - kEdge;
    if (m_backButton) {
        CGSize s = m_backButton->frame().size;
        m_backButton->setFrame(CGRectMake(leftEdge, (b.size.height - s.height) / 2, s.width, s.height));
        // A back button 60 wide sits at x 8 and moves leftEdge to 8 + 60 + 8 = 76.
        leftEdge += s.width + kEdge;
    }
    if (m_top) {
        // One index runs through both loops, matching the order in which showItems() filled the
        // list. The size checks are needed because the item's lists can grow before the views are
        // rebuilt.
        size_t i = 0;
        for (const auto& item : m_top->leftBarButtonItems()) {
            if (i >= m_itemViews.size())
                break;
            auto v = m_itemViews[i++];
            CGSize s = v->frame().size;
            v->setFrame(CGRectMake(leftEdge, (b.size.height - s.height) / 2, s.width, s.height));
            leftEdge += s.width + kEdge;
            (void)item;
        }
        // Placed from the right edge inwards, so the first item is the outermost. On a bar 320
        // wide, an item 40 wide lands at x 272 and the next one must end at 264.
        for (const auto& item : m_top->rightBarButtonItems()) {
            if (i >= m_itemViews.size())
                break;
            auto v = m_itemViews[i++];
            CGSize s = v->frame().size;
            rightEdge -= s.width;
            v->setFrame(CGRectMake(rightEdge, (b.size.height - s.height) / 2, s.width, s.height));
            rightEdge -= kEdge;
            (void)item;
        }
    }
    // The title is centred on the bar, as far as the side items leave room.
    CGFloat room = std::max<CGFloat>(0, std::min(b.size.width / 2 - leftEdge, rightEdge - b.size.width / 2));
    if (m_titleView) {
        CGSize s = m_titleView->frame().size;
        CGFloat w = std::min(s.width, b.size.width);
        m_titleView->setFrame(CGRectMake((b.size.width - w) / 2, (b.size.height - s.height) / 2, w, s.height));
    } else {
        CGSize s = m_titleLabel->sizeThatFits(CGSizeZero);
        // The narrower half sets the limit for both, which keeps the title centred. With width
        // 320, leftEdge 76 and rightEdge 264 the halves leave 84 and 104, so the label gets at
        // most 168.
        CGFloat w = std::min(s.width, room * 2);
        m_titleLabel->setFrame(CGRectMake((b.size.width - w) / 2, (b.size.height - s.height) / 2, w, s.height));
    }
}

// The height is fixed; a width of zero or less means the current width is kept.
CGSize UINavigationBar::sizeThatFits(CGSize size)
{
    return CGSizeMake(size.width > 0 ? size.width : bounds().size.width, 44);
}
