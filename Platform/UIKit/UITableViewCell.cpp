/*
 * Builds a table row from lazily made subviews and keeps frames, backgrounds and hairlines in step
 * with its state. Setters store a value, add or remove views and mark the cell for layout;
 * layoutSubviews then derives the frames from the bounds, accessory, delete button and style.
 * Selection and highlight instead go through updateBackgrounds, which swaps the selection
 * background in or out and ends in layoutSeparators. The content view must exist before layout
 * runs, so create() calls setup() right after construction.
 */
#include <UIKit/UITableViewCell.h>

#include <QuartzCore/CALayer.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITableView.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr CGFloat kMargin = 15;
// Room kept at the right for a built-in accessory whatever its own width, so text ends at the same
// place beside either kind.
constexpr CGFloat kAccessoryWidth = 33;
// Both the button's width and the distance the content moves left, so the button fills exactly the
// gap that opens.
constexpr CGFloat kDeleteButtonWidth = 82;
// Above the cell's subviews, whatever order they were added in.
constexpr CGFloat kSeparatorZPosition = 1000;

// The disclosure chevron, drawn as a view so that no picture file is needed.
class DisclosureIndicator : public UIView {
public:
    static std::shared_ptr<DisclosureIndicator> create() { return makeObject<DisclosureIndicator>(CGRectMake(0, 0, 8, 13)); }
    void drawRect(CGRect) override
    {
        auto c = UIGraphicsGetCurrentContext();
        if (!c)
            return;
        UIColor::colorWithRed(199 / 255.0, 199 / 255.0, 204 / 255.0, 1)->setStroke();
        // A stroke 2 wide reaches 1 point to either side of its path, so the path stays 1 point
        // inside the 8 by 13 frame.
        CGContextSetLineWidth(c, 2);
        CGContextMoveToPoint(c, 1, 1);
        CGContextAddLineToPoint(c, 7, 6.5);
        CGContextAddLineToPoint(c, 1, 12);
        CGContextStrokePath(c);
    }

protected:
    explicit DisclosureIndicator(CGRect frame) : UIView(frame) { setBackgroundColor(nullptr); setUserInteractionEnabled(false); }
};

class Checkmark : public UIView {
public:
    static std::shared_ptr<Checkmark> create() { return makeObject<Checkmark>(CGRectMake(0, 0, 14, 11)); }
    void drawRect(CGRect) override
    {
        auto c = UIGraphicsGetCurrentContext();
        if (!c)
            return;
        UIColor::colorWithRed(0, 122 / 255.0, 1, 1)->setStroke();
        CGContextSetLineWidth(c, 2);
        CGContextMoveToPoint(c, 1, 6);
        CGContextAddLineToPoint(c, 5, 10);
        CGContextAddLineToPoint(c, 13, 1);
        CGContextStrokePath(c);
    }

protected:
    explicit Checkmark(CGRect frame) : UIView(frame) { setBackgroundColor(nullptr); setUserInteractionEnabled(false); }
};

} // namespace

std::shared_ptr<UITableViewCell> UITableViewCell::create(UITableViewCellStyle style, const std::optional<std::string>& reuseIdentifier)
{
    auto cell = makeObject<UITableViewCell>(style, reuseIdentifier);
    cell->setup();
    return cell;
}

UITableViewCell::UITableViewCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UIView(CGRectMake(0, 0, 320, 44))
    , m_style(style)
    , m_reuseIdentifier(std::move(reuseIdentifier))
{
    setBackgroundColor(UIColor::whiteColor());
}

// Does nothing once the content view exists, so the label and image getters can call it first. A
// subclass with its own factory must call it before layout, since layoutSubviews relies on
// m_contentView.
void UITableViewCell::setup()
{
    if (m_contentView)
        return;
    m_contentView = UIView::create(bounds());
    m_contentView->setBackgroundColor(nullptr);
    addSubview(m_contentView);
}

std::shared_ptr<UILabel> UITableViewCell::textLabel()
{
    setup();
    if (!m_textLabel) {
        m_textLabel = UILabel::create();
        m_textLabel->setFont(m_style == UITableViewCellStyleSubtitle ? UIFont::systemFontOfSize(18) : UIFont::systemFontOfSize(17));
        m_contentView->addSubview(m_textLabel);
        setNeedsLayout();
    }
    return m_textLabel;
}

// Null for the default style, which has no detail text; callers must check.
std::shared_ptr<UILabel> UITableViewCell::detailTextLabel()
{
    setup();
    if (m_style == UITableViewCellStyleDefault)
        return nullptr;
    if (!m_detailTextLabel) {
        m_detailTextLabel = UILabel::create();
        if (m_style == UITableViewCellStyleSubtitle) {
            m_detailTextLabel->setFont(UIFont::systemFontOfSize(12));
        } else {
            m_detailTextLabel->setFont(UIFont::systemFontOfSize(17));
            m_detailTextLabel->setTextColor(UIColor::colorWithRed(142 / 255.0, 142 / 255.0, 147 / 255.0, 1));
            m_detailTextLabel->setTextAlignment(NSTextAlignmentRight);
        }
        m_contentView->addSubview(m_detailTextLabel);
        setNeedsLayout();
    }
    return m_detailTextLabel;
}

std::shared_ptr<UIImageView> UITableViewCell::imageView()
{
    setup();
    if (!m_imageView) {
        m_imageView = UIImageView::create();
        m_imageView->setContentMode(UIViewContentModeCenter);
        m_contentView->addSubview(m_imageView);
        setNeedsLayout();
    }
    return m_imageView;
}

// The type is stored even while a custom accessory view is set, though no built-in view is made
// then. setAccessoryView(nullptr) calls this with the stored type to bring the built-in one back.
void UITableViewCell::setAccessoryType(UITableViewCellAccessoryType type)
{
    m_accessoryType = type;
    if (m_builtInAccessory) {
        m_builtInAccessory->removeFromSuperview();
        m_builtInAccessory.reset();
    }
    if (!m_accessoryView) {
        if (type == UITableViewCellAccessoryDisclosureIndicator)
            m_builtInAccessory = DisclosureIndicator::create();
        else if (type == UITableViewCellAccessoryCheckmark)
            m_builtInAccessory = Checkmark::create();
        if (m_builtInAccessory)
            addSubview(m_builtInAccessory);
    }
    setNeedsLayout();
}

void UITableViewCell::setAccessoryView(const std::shared_ptr<UIView>& view)
{
    if (m_accessoryView)
        m_accessoryView->removeFromSuperview();
    m_accessoryView = view;
    if (view) {
        if (m_builtInAccessory) {
            m_builtInAccessory->removeFromSuperview();
            m_builtInAccessory.reset();
        }
        addSubview(view);
    } else {
        setAccessoryType(m_accessoryType);
    }
    setNeedsLayout();
}

void UITableViewCell::setBackgroundView(const std::shared_ptr<UIView>& view)
{
    if (m_backgroundView)
        m_backgroundView->removeFromSuperview();
    m_backgroundView = view;
    // Index 0 lies below the content and below a selection background already showing, which
    // updateBackgrounds leaves in place.
    if (view)
        insertSubviewAtIndex(view, 0);
    updateBackgrounds();
    setNeedsLayout();
}

// The view isn't added here: updateBackgrounds inserts it if the row is selected or highlighted
// now. Passing null during a selection brings back the default grey.
void UITableViewCell::setSelectedBackgroundView(const std::shared_ptr<UIView>& view)
{
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->removeFromSuperview();
    m_selectedBackgroundView = view;
    updateBackgrounds();
    setNeedsLayout();
}

// Picks the custom selection view or else a grey one made on first need, then inserts or removes
// it. Either flag is enough, so ending the highlight on a selected row keeps the background.
void UITableViewCell::updateBackgrounds()
{
    bool on = (m_selected || m_highlighted) && m_selectionStyle != UITableViewCellSelectionStyleNone;
    std::shared_ptr<UIView> selected = m_selectedBackgroundView;
    if (!selected && on) {
        if (!m_defaultSelectedBackground) {
            m_defaultSelectedBackground = UIView::create();
            m_defaultSelectedBackground->setBackgroundColor(UIColor::colorWithRed(217 / 255.0, 217 / 255.0, 217 / 255.0, 1));
        }
        selected = m_defaultSelectedBackground;
    }
    // Drops the grey view when the selection has ended or a custom view has taken its place.
    if (m_defaultSelectedBackground && m_defaultSelectedBackground != selected)
        m_defaultSelectedBackground->removeFromSuperview();
    if (selected) {
        if (on) {
            // Inserting only when it isn't a child yet keeps the order: background view, selection
            // background, content view.
            if (selected->superview().get() != this) {
                if (m_backgroundView)
                    insertSubviewAboveSubview(selected, m_backgroundView);
                else
                    insertSubviewAtIndex(selected, 0);
            }
            selected->setFrame(bounds());
        } else {
            selected->removeFromSuperview();
        }
    }
    if (m_textLabel)
        m_textLabel->setHighlighted(on);
    if (m_detailTextLabel)
        m_detailTextLabel->setHighlighted(on);
    if (m_imageView)
        m_imageView->setHighlighted(on);
    layoutSeparators();
}

void UITableViewCell::setSelected(bool selected, bool)
{
    m_selected = selected;
    updateBackgrounds();
}

void UITableViewCell::setHighlighted(bool highlighted, bool)
{
    m_highlighted = highlighted;
    updateBackgrounds();
}

// Resets the delete button, selection, highlight and alpha. Text, images, accessory and the cell's
// own separator inset survive, so whoever fills the cell must set them again. The virtual setters
// let subclass overrides hear of the change.
void UITableViewCell::prepareForReuse()
{
    hideDeleteConfirmation();
    if (m_selected)
        setSelected(false, false);
    if (m_highlighted)
        setHighlighted(false, false);
    setAlpha(1);
}

// Tries the cell's own inset, then the table's current value, then the inset last handed over in
// the look if there is no table. layoutSeparators skips the middle step and draws from the look.
UIEdgeInsets UITableViewCell::separatorInset() const
{
    if (m_separatorInset)
        return *m_separatorInset;
    if (auto table = tableView())
        return table->separatorInset;
    return m_separatorLook.tableInset;
}

void UITableViewCell::setSeparatorInset(UIEdgeInsets inset)
{
    m_separatorInset = inset;
    layoutSeparators();
}

void UITableViewCell::setSeparatorLook(const SeparatorLook& look)
{
    // Colours compare by pointer, so an equal colour in another object counts as a change and
    // costs one more pass.
    if (look == m_separatorLook)
        return;
    m_separatorLook = look;
    layoutSeparators();
}

void UITableViewCell::layoutSeparators()
{
    const SeparatorLook& look = m_separatorLook;
    // A cell that never needed a line gets no layers. Once made they stay, and a look without
    // lines must run on to hide them.
    if (!m_separator && !look.bottom && !look.bottomFullWidth && !look.top)
        return;
    if (!m_separator) {
        // The two layers are made together, so testing m_separator is enough for both.
        for (auto* line : { &m_separator, &m_topSeparator }) {
            *line = CALayer::layer();
            (*line)->setZPosition(kSeparatorZPosition);
            (*line)->setHidden(true);
            layer()->addSublayer(*line);
        }
    }
    // The selection background runs from line to line, so the lines give way to it.
    const bool selectionShows = (m_selected || m_highlighted) && m_selectionStyle != UITableViewCellSelectionStyleNone;
    const CGRect b = bounds();
    // One device pixel: at scale 2 it is 0.5, putting the bottom line of a 44-point row at y 43.5.
    const CGFloat hairline = 1 / std::max<CGFloat>(1, UIScreen::mainScreen()->scale());
    static const auto standard = UIColor::colorWithRed(200 / 255.0, 199 / 255.0, 204 / 255.0, 1);
    const auto& colour = look.color ? look.color : standard;
    CGRect bottom = CGRectZero;
    if (look.bottomFullWidth) {
        bottom = CGRectMake(0, b.size.height - hairline, b.size.width, hairline);
    } else if (look.bottom) {
        UIEdgeInsets inset = m_separatorInset.value_or(look.tableInset);
        bottom = CGRectMake(inset.left, b.size.height - hairline, std::max<CGFloat>(0, b.size.width - inset.left - inset.right), hairline);
    }
    // With no bottom line wanted the rect is still zero, and its width of 0 hides the layer; so do
    // insets that use up the row.
    m_separator->setHidden(selectionShows || bottom.size.width <= 0);
    m_separator->setFrame(bottom);
    m_separator->setBackgroundColor(colour->CGColor());
    m_topSeparator->setHidden(selectionShows || !look.top);
    m_topSeparator->setFrame(CGRectMake(0, 0, b.size.width, hairline));
    m_topSeparator->setBackgroundColor(colour->CGColor());
}

void UITableViewCell::setEditing(bool editing, bool)
{
    m_editing = editing;
    if (!editing)
        hideDeleteConfirmation();
    setNeedsLayout();
}

// Replaces a button already showing. The tap handler only calls onDelete, which may be empty; the
// button stays until hideDeleteConfirmation runs.
void UITableViewCell::showDeleteConfirmation(const std::string& title, std::function<void()> onDelete)
{
    hideDeleteConfirmation();
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setBackgroundColor(UIColor::colorWithRed(1, 59 / 255.0, 48 / 255.0, 1));
    button->setTitle(title, UIControlStateNormal);
    button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(17));
    button->addAction([onDelete](UIControl&) {
        if (onDelete)
            onDelete();
    }, UIControlEventTouchUpInside);
    m_deleteButton = button;
    addSubview(button);
    setNeedsLayout();
    // Laid out at once, so the button has its frame when the call returns; hiding leaves that to
    // the next pass.
    layoutIfNeeded();
}

void UITableViewCell::hideDeleteConfirmation()
{
    if (!m_deleteButton)
        return;
    m_deleteButton->removeFromSuperview();
    m_deleteButton.reset();
    setNeedsLayout();
}

void UITableViewCell::layoutSubviews()
{
    UIView::layoutSubviews();
    CGRect b = bounds();
    // A showing delete button pushes the content to the left.
    CGFloat shift = m_deleteButton ? kDeleteButtonWidth : 0;
    std::shared_ptr<UIView> accessory = m_accessoryView ? m_accessoryView : m_builtInAccessory;
    CGFloat contentWidth = b.size.width;
    if (accessory) {
        CGSize s = accessory->frame().size;
        CGFloat x = b.size.width - kMargin - s.width - shift;
        accessory->setFrame(CGRectMake(x, std::round((b.size.height - s.height) / 2), s.width, s.height));
        // This is the x where the content ends: 10 points before a custom view, or 38 points from
        // the right edge for a built-in one, which is 282 on a 320-wide row.
        contentWidth = std::max<CGFloat>(0, x - (m_accessoryView ? 10 : kAccessoryWidth - s.width - 5));
        if (!m_accessoryView)
            contentWidth = b.size.width - kAccessoryWidth - 5 - shift;
    } else {
        contentWidth -= shift;
    }
    // Adding the shift back keeps the content's width, so it slides without its text being
    // squeezed. With chevron and delete button on a 320-wide row it starts at -82 and is 282 wide,
    // ending at 200.
    m_contentView->setFrame(CGRectMake(-shift, 0, accessory ? contentWidth + shift : b.size.width, b.size.height));
    if (m_deleteButton)
        m_deleteButton->setFrame(CGRectMake(b.size.width - kDeleteButtonWidth, 0, kDeleteButtonWidth, b.size.height));
    if (m_backgroundView)
        m_backgroundView->setFrame(b);
    if (m_selectedBackgroundView && m_selectedBackgroundView->superview().get() == this)
        m_selectedBackgroundView->setFrame(b);
    if (m_defaultSelectedBackground && m_defaultSelectedBackground->superview().get() == this)
        m_defaultSelectedBackground->setFrame(b);
    layoutSeparators();

    // The style's own subviews.
    CGRect c = m_contentView->bounds();
    CGFloat x = kMargin;
    if (m_imageView && m_imageView->image()) {
        CGSize is = m_imageView->image()->size();
        m_imageView->setFrame(CGRectMake(kMargin, std::round((c.size.height - is.height) / 2), is.width, is.height));
        // An image 29 wide moves the text to 15 + 29 + 15 = 59; without an image it stays at 15.
        x = kMargin + is.width + kMargin;
    } else if (m_imageView) {
        m_imageView->setFrame(CGRectZero);
    }
    CGFloat right = c.size.width - kMargin;
    CGSize ts = m_textLabel ? m_textLabel->sizeThatFits(CGSizeZero) : CGSizeZero;
    CGSize ds = m_detailTextLabel ? m_detailTextLabel->sizeThatFits(CGSizeZero) : CGSizeZero;
    switch (m_style) {
    case UITableViewCellStyleSubtitle: {
        // An empty detail text adds no height, so the title is centred alone. Otherwise the two
        // are centred as a block: heights 21 and 15 in 44 put them at y 4 and 25.
        bool hasDetail = m_detailTextLabel && m_detailTextLabel->text() && !m_detailTextLabel->text()->empty();
        CGFloat total = ts.height + (hasDetail ? ds.height : 0);
        CGFloat y = std::round((c.size.height - total) / 2);
        if (m_textLabel)
            m_textLabel->setFrame(CGRectMake(x, y, std::max<CGFloat>(0, std::min(ts.width, right - x)), ts.height));
        if (m_detailTextLabel)
            m_detailTextLabel->setFrame(CGRectMake(x, y + ts.height, std::max<CGFloat>(0, std::min(ds.width, right - x)), ds.height));
        break;
    }
    case UITableViewCellStyleValue1:
    case UITableViewCellStyleValue2: {
        // The detail text is served first and the title gets the rest, less a gap of 10. With x
        // 15, right 305 and a detail 60 wide, the detail starts at 245 and the title has at most
        // 220.
        CGFloat dw = std::min(ds.width, std::max<CGFloat>(0, right - x));
        if (m_detailTextLabel)
            m_detailTextLabel->setFrame(CGRectMake(right - dw, std::round((c.size.height - ds.height) / 2), dw, ds.height));
        CGFloat tw = std::min(ts.width, std::max<CGFloat>(0, right - dw - 10 - x));
        if (m_textLabel)
            m_textLabel->setFrame(CGRectMake(x, std::round((c.size.height - ts.height) / 2), tw, ts.height));
        break;
    }
    default:
        if (m_textLabel)
            m_textLabel->setFrame(CGRectMake(x, 0, std::max<CGFloat>(0, right - x), c.size.height));
        break;
    }
}
