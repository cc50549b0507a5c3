#include <UIKit/UILabel.h>

#include <CoreGraphics/CGBlur.h>
#include <QuartzCore/CALayer.h>
#include <UIKit/TextLayout.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIGraphics.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

std::shared_ptr<UILabel> UILabel::create(CGRect frame)
{
    return makeObject<UILabel>(frame);
}

UILabel::UILabel(CGRect frame)
    : UIView(frame)
    , m_font(UIFont::systemFontOfSize(17))
    , m_textColor(UIColor::blackColor())
{
    setUserInteractionEnabled(false);
    setBackgroundColor(nullptr);
    // As on the platform: a label lays its text out again when its size changes.
    UIView::setContentMode(UIViewContentModeRedraw);
}

// Setting what a label already shows keeps its picture: a list that configures its rows again
// redraws only what changed. (An attributed text always draws again: it may be the same object,
// changed since.)
void UILabel::setText(const std::optional<std::string>& text)
{
    if (!m_attributedText && m_text == text)
        return;
    m_text = text;
    m_attributedText.reset();
    setNeedsDisplay();
}

std::shared_ptr<NSAttributedString> UILabel::attributedText() const
{
    if (m_attributedText)
        return m_attributedText;
    if (!m_text)
        return nullptr;
    return drawingText(1);
}

void UILabel::setAttributedText(const std::shared_ptr<NSAttributedString>& text)
{
    m_attributedText = text;
    m_text = text ? std::optional<std::string>(text->string()) : std::nullopt;
    setNeedsDisplay();
}

void UILabel::setFont(const std::shared_ptr<UIFont>& font)
{
    auto next = font ? font : UIFont::systemFontOfSize(17);
    if (m_font && m_font->isEqual(next))
        return;
    m_font = std::move(next);
    setNeedsDisplay();
}

void UILabel::setTextColor(const std::shared_ptr<UIColor>& color)
{
    auto next = color ? color : UIColor::blackColor();
    if (m_textColor && m_textColor->isEqual(next))
        return;
    m_textColor = std::move(next);
    setNeedsDisplay();
}

void UILabel::setTextAlignment(NSTextAlignment alignment)
{
    if (m_alignment == alignment)
        return;
    m_alignment = alignment;
    setNeedsDisplay();
}

void UILabel::setNumberOfLines(long lines)
{
    if (m_numberOfLines == std::max(0L, lines))
        return;
    m_numberOfLines = std::max(0L, lines);
    setNeedsDisplay();
}

void UILabel::setLineBreakMode(NSLineBreakMode mode)
{
    if (m_lineBreakMode == mode)
        return;
    m_lineBreakMode = mode;
    setNeedsDisplay();
}

void UILabel::setAdjustsFontSizeToFitWidth(bool adjusts)
{
    m_adjustsFontSize = adjusts;
    setNeedsDisplay();
}

// The text to lay out: the attributed text as set, or the plain text in the label's font and colour
// (fonts scaled by `scale` when shrinking to fit).
std::shared_ptr<NSAttributedString> UILabel::drawingText(CGFloat scale) const
{
    std::shared_ptr<UIColor> color = m_textColor;
    if (m_highlighted && m_highlightedTextColor)
        color = m_highlightedTextColor;
    if (!m_enabled)
        color = UIColor::colorWithWhite(0.56, 1);
    if (m_attributedText) {
        if (scale == 1)
            return m_attributedText;
        auto copy = m_attributedText->mutableCopy();
        size_t index = 0;
        for (const auto& run : m_attributedText->runs()) {
            auto f = NSAttributesFont(run.attributes);
            if (!f)
                f = m_font;
            copy->addAttribute(NSFontAttributeName, f->fontWithSize(f->pointSize() * scale), NSMakeRange(index, run.length));
            index += run.length;
        }
        return copy;
    }
    if (!m_text)
        return nullptr;
    NSAttributes attrs;
    attrs[NSFontAttributeName] = scale == 1 ? m_font : m_font->fontWithSize(m_font->pointSize() * scale);
    attrs[NSForegroundColorAttributeName] = color;
    if (shadowColor) {
        auto shadow = NSShadow::create();
        shadow->shadowColor = shadowColor;
        shadow->shadowOffset = shadowOffset;
        attrs[NSShadowAttributeName] = shadow;
    }
    return NSAttributedString::create(*m_text, attrs);
}

namespace {

TextContainer labelContainer(CGSize size, long lines, NSLineBreakMode mode, NSTextAlignment alignment, bool alignmentFromLabel)
{
    TextContainer c;
    c.size = size;
    c.maximumNumberOfLines = size_t(lines);
    c.labelLineBreakMode = mode;
    if (alignmentFromLabel)
        c.alignment = alignment;
    return c;
}

} // namespace

CGFloat UILabel::drawnFontSize() const
{
    if (!m_adjustsFontSize || !m_text || m_text->empty())
        return m_font->pointSize();
    CGRect b = bounds();
    auto text = drawingText(1);
    TextContainer one = labelContainer(CGSizeMake(1e7, 1e7), 1, NSLineBreakByClipping, m_alignment, !m_attributedText);
    CGFloat width = TextLayout(text, one).usedSize().width;
    if (width <= b.size.width || width <= 0)
        return m_font->pointSize();
    CGFloat minimumScale = m_minimumScaleFactor > 0 ? m_minimumScaleFactor : 0.0;
    CGFloat scale = std::max(minimumScale, b.size.width / width);
    // Shrink until it fits: sizes do not scale exactly linearly with the font.
    for (int i = 0; i < 8; ++i) {
        CGFloat w = TextLayout(drawingText(scale), one).usedSize().width;
        if (w <= b.size.width || scale <= minimumScale)
            break;
        scale = std::max(minimumScale, scale * b.size.width / w * 0.99);
    }
    return m_font->pointSize() * scale;
}

CGRect UILabel::textRectForBounds(CGRect b, long numberOfLines) const
{
    auto text = drawingText(1);
    if (!text || text->length() == 0)
        return CGRectMake(b.origin.x, b.origin.y, 0, 0);
    TextLayout layout(text, labelContainer(b.size, numberOfLines, m_lineBreakMode, m_alignment, !m_attributedText));
    CGSize used = layout.usedSize();
    return CGRectMake(b.origin.x, b.origin.y, std::min(b.size.width, std::ceil(used.width)), std::min(b.size.height, std::ceil(used.height)));
}

namespace {

// Measures of plain, shadowless texts shared by every label: the same title in the same font in the
// same box lays out to the same size wherever it stands (the fonts are fixed for the process), so a
// screen built again, or a row like another, does not lay the text out again. Bounded; emptied
// when full; locked, as text is laid out on more than one thread.
constexpr size_t kSharedMeasureLimit = 512;

struct SharedMeasures {
    std::mutex lock;
    std::unordered_map<std::string, CGSize> sizes;
};

SharedMeasures& sharedMeasures()
{
    static SharedMeasures measures;
    return measures;
}

std::optional<CGSize> keptMeasure(const std::string& key)
{
    SharedMeasures& m = sharedMeasures();
    std::lock_guard<std::mutex> hold(m.lock);
    auto kept = m.sizes.find(key);
    return kept == m.sizes.end() ? std::nullopt : std::optional<CGSize>(kept->second);
}

void keepMeasure(std::string key, CGSize size)
{
    SharedMeasures& m = sharedMeasures();
    std::lock_guard<std::mutex> hold(m.lock);
    if (m.sizes.size() >= kSharedMeasureLimit)
        m.sizes.clear();
    m.sizes.insert_or_assign(std::move(key), size);
}

template <typename T> void appendBytes(std::string& key, const T& value)
{
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

std::string sharedMeasureKey(const std::string& text, const UIFont& font, long lines, NSLineBreakMode mode, NSTextAlignment alignment, CGSize box)
{
    std::string key;
    key.reserve(text.size() + font.fontName().size() + font.resolvedFamilies().size() + 64);
    appendBytes(key, text.size());
    key += text;
    appendBytes(key, font.fontName().size());
    key += font.fontName();
    appendBytes(key, font.resolvedFamilies().size());
    key += font.resolvedFamilies();
    appendBytes(key, font.pointSize());
    key += char(font.isBold());
    key += char(font.isItalic());
    appendBytes(key, lines);
    appendBytes(key, mode);
    appendBytes(key, alignment);
    appendBytes(key, box.width);
    appendBytes(key, box.height);
    return key;
}

} // namespace

void UILabel::discardSharedMeasures()
{
    SharedMeasures& m = sharedMeasures();
    std::lock_guard<std::mutex> hold(m.lock);
    m.sizes.clear();
}

CGSize UILabel::sizeThatFits(CGSize size)
{
    CGSize box = size;
    if (box.width <= 0)
        box.width = 1e7;
    if (box.height <= 0)
        box.height = 1e7;
    if (m_numberOfLines == 1)
        box.width = 1e7;
    // An attributed text may be changed in place by whoever set it, so only plain text is kept.
    const bool plain = !m_attributedText && m_text && !m_text->empty();
    if (plain && m_lastMeasure) {
        const Measure& m = *m_lastMeasure;
        if (m.text == *m_text && m.font == m_font && m.shadowColor == shadowColor && m.shadowOffset == shadowOffset && m.lines == m_numberOfLines
            && m.mode == m_lineBreakMode && m.alignment == m_alignment && m.box == box)
            return m.size;
    }
    std::string key;
    if (plain && !shadowColor) {
        key = sharedMeasureKey(*m_text, *m_font, m_numberOfLines, m_lineBreakMode, m_alignment, box);
        if (auto kept = keptMeasure(key)) {
            m_lastMeasure = Measure { *m_text, m_font, shadowColor, shadowOffset, m_numberOfLines, m_lineBreakMode, m_alignment, box, *kept };
            return *kept;
        }
    }
    auto text = drawingText(1);
    if (!text || text->length() == 0)
        return CGSizeZero;
    TextLayout layout(text, labelContainer(box, m_numberOfLines, m_lineBreakMode, m_alignment, !m_attributedText));
    CGSize used = layout.usedSize();
    const CGSize fitted = CGSizeMake(std::ceil(used.width), std::ceil(used.height));
    if (plain)
        m_lastMeasure = Measure { *m_text, m_font, shadowColor, shadowOffset, m_numberOfLines, m_lineBreakMode, m_alignment, box, fitted };
    if (!key.empty())
        keepMeasure(std::move(key), fitted);
    return fitted;
}

CGSize UILabel::intrinsicContentSize()
{
    return sizeThatFits(CGSizeMake(preferredMaxLayoutWidth > 0 ? preferredMaxLayoutWidth : 0, 0));
}

void UILabel::drawTextInRect(CGRect rect)
{
    CGFloat size = drawnFontSize();
    auto text = drawingText(m_adjustsFontSize ? size / m_font->pointSize() : 1);
    if (!text || text->length() == 0)
        return;
    long lines = m_adjustsFontSize ? 1 : m_numberOfLines;
    TextLayout layout(text, labelContainer(rect.size, lines, m_lineBreakMode, m_alignment, !m_attributedText));
    // Labels centre their text vertically, also text taller than the label (it then overflows, and
    // is clipped, at both edges alike).
    CGFloat y = rect.origin.y + (rect.size.height - layout.usedSize().height) / 2;
    if (auto ctx = UIGraphicsGetCurrentContext())
        layout.drawInContext(ctx, CGPointMake(rect.origin.x, y));
}

void UILabel::drawRect(CGRect)
{
    drawTextInRect(bounds());
}

CGSize UILabel::shadowReach(CGFloat scale) const
{
    CGSize reach = CGSizeZero;
    auto text = drawingText(1);
    if (!text || text->length() == 0 || !(scale > 0))
        return reach;
    for (const auto& run : text->runs()) {
        auto shadow = NSAttributesShadow(run.attributes);
        if (!shadow || (shadow->shadowColor && shadow->shadowColor->CGColor() && shadow->shadowColor->CGColor()->alpha() <= 0))
            continue;
        // The blur's reach in pixels, and a pixel for the antialiased edge of a fractional offset.
        double blur = (CGBlur::blurReach(CGBlur::shadowSigma(shadow->shadowBlurRadius, scale)) + 1) / scale;
        double w = std::fabs(shadow->shadowOffset.width), h = std::fabs(shadow->shadowOffset.height);
        if (!std::isfinite(w) || !std::isfinite(h))
            continue;
        reach.width = std::max(reach.width, w + blur);
        reach.height = std::max(reach.height, h + blur);
    }
    return reach;
}

bool UILabel::displayLayer(CALayer& layer)
{
    if (&layer != this->layer().get())
        return UIView::displayLayer(layer);
    CGRect b = bounds();
    CGFloat scale = layer.contentsScale() > 0 ? layer.contentsScale() : 1;
    CGSize reach = b.size.width > 0 && b.size.height > 0 ? shadowReach(scale) : CGSizeZero;
    if (reach.width <= 0 && reach.height <= 0) {
        if (m_grownPicture) {
            m_grownPicture = false;
            UIView::setContentMode(contentMode()); // its own gravity back
        }
        return UIView::displayLayer(layer);
    }
    // Whole pixels on both sides alike, so the centred picture lands exactly where it was drawn.
    // (The reach is capped: a runaway offset must not ask for a picture of gigabytes.)
    CGFloat limit = 4 * std::max(b.size.width, b.size.height) + 64;
    CGFloat pw = std::ceil((b.size.width + 2 * std::min(reach.width, limit)) * scale - 1e-6);
    CGFloat ph = std::ceil((b.size.height + 2 * std::min(reach.height, limit)) * scale - 1e-6);
    if (int(pw - std::ceil(b.size.width * scale - 1e-6)) % 2)
        ++pw;
    if (int(ph - std::ceil(b.size.height * scale - 1e-6)) % 2)
        ++ph;
    CGSize size = CGSizeMake(pw / scale, ph / scale);
    auto ctx = CGContext::createImageContext(size, false, scale);
    if (!ctx)
        return true;
    CGContextTranslateCTM(ctx, (size.width - b.size.width) / 2 - b.origin.x, (size.height - b.size.height) / 2 - b.origin.y);
    UIGraphicsPushContext(ctx);
    drawRect(b);
    UIGraphicsPopContext();
    layer.setContents(ctx->makeImage());
    layer.setContentsGravity(kCAGravityCenter);
    m_grownPicture = true;
    return true;
}

void UILabel::setContentMode(UIViewContentMode mode)
{
    UIView::setContentMode(mode);
    if (m_grownPicture)
        setNeedsDisplay(); // the grown picture is placed by its own gravity
}
