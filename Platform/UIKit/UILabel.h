#pragma once
// A read-only text: plain or attributed, in a font and colour, aligned, on one or more lines, cut
// by the line-break mode, optionally shrunk to fit its width. Drawn with the text engine, so
// sizeThatFits: measures what is drawn.
#include <UIKit/UIView.h>

#include <UIKit/NSAttributedString.h>
#include <UIKit/NSParagraphStyle.h>

#include <memory>
#include <optional>
#include <string>

class UIColor;
class UIFont;

class UILabel : public UIView {
public:
    static std::shared_ptr<UILabel> create(CGRect frame = CGRectZero);

    // nullopt reads as no text.
    const std::optional<std::string>& text() const { return m_text; }
    void setText(const std::optional<std::string>& text);
    // The attributed text: the one set, or the plain text with the label's font, colour and
    // alignment.
    std::shared_ptr<NSAttributedString> attributedText() const;
    void setAttributedText(const std::shared_ptr<NSAttributedString>& text);

    std::shared_ptr<UIFont> font() const { return m_font; }
    void setFont(const std::shared_ptr<UIFont>& font);
    std::shared_ptr<UIColor> textColor() const { return m_textColor; }
    void setTextColor(const std::shared_ptr<UIColor>& color);
    std::shared_ptr<UIColor> highlightedTextColor() const { return m_highlightedTextColor; }
    void setHighlightedTextColor(const std::shared_ptr<UIColor>& color) { m_highlightedTextColor = color; setNeedsDisplay(); }
    NSTextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(NSTextAlignment alignment);
    // 0: as many lines as fit.
    long numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(long lines);
    NSLineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(NSLineBreakMode mode);
    bool adjustsFontSizeToFitWidth() const { return m_adjustsFontSize; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    CGFloat minimumScaleFactor() const { return m_minimumScaleFactor; }
    void setMinimumScaleFactor(CGFloat f) { m_minimumScaleFactor = f; setNeedsDisplay(); }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool h) { m_highlighted = h; setNeedsDisplay(); }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool e) { m_enabled = e; setNeedsDisplay(); }
    std::shared_ptr<UIColor> shadowColor;
    CGSize shadowOffset { 0, -1 };
    CGFloat preferredMaxLayoutWidth = 0;

    // The text's box for `bounds` and `numberOfLines`, as drawn (vertically centred in drawTextInRect).
    virtual CGRect textRectForBounds(CGRect bounds, long numberOfLines) const;
    // Draws the text into `rect`; overridable (insets, outlines).
    virtual void drawTextInRect(CGRect rect);
    // The font size actually drawn (after shrinking to fit).
    CGFloat drawnFontSize() const;

    CGSize sizeThatFits(CGSize size) override;
    // Forgets the measures of plain texts that every label shares (see sizeThatFits): the next
    // measure of each lays its text out again.
    static void discardSharedMeasures();
    CGSize intrinsicContentSize();
    std::optional<std::string> accessibilityText() const override { return m_text; }
    void drawRect(CGRect rect) override;
    // A label whose text casts a shadow draws into a picture grown by the shadow's reach (offset
    // and blur) on every side, centred on its bounds, so that the shadow shows past the bounds as on
    // the platform; clipsToBounds then cuts it at the bounds.
    bool displayLayer(CALayer& layer) override;
    void setContentMode(UIViewContentMode mode) override;

protected:
    explicit UILabel(CGRect frame);

private:
    std::shared_ptr<NSAttributedString> drawingText(CGFloat scale) const;
    // How far (points, on each side alike) the text's shadows reach past what the text inks.
    CGSize shadowReach(CGFloat scale) const;
    bool m_grownPicture = false;   // the contents are grown for a shadow (and centred)
    std::optional<std::string> m_text;
    std::shared_ptr<NSAttributedString> m_attributedText;
    std::shared_ptr<UIFont> m_font;
    std::shared_ptr<UIColor> m_textColor;
    std::shared_ptr<UIColor> m_highlightedTextColor;
    NSTextAlignment m_alignment = NSTextAlignmentLeft;
    long m_numberOfLines = 1;
    NSLineBreakMode m_lineBreakMode = NSLineBreakByTruncatingTail;
    bool m_adjustsFontSize = false;
    CGFloat m_minimumScaleFactor = 0;
    bool m_highlighted = false;
    bool m_enabled = true;
    // The last measure of a plain text and what it depended on: a button asks for its title's size
    // for the title's place and again for the image's, and laying text out is the costly part.
    struct Measure {
        std::string text;
        std::shared_ptr<UIFont> font;
        std::shared_ptr<UIColor> shadowColor;
        CGSize shadowOffset;
        long lines = 1;
        NSLineBreakMode mode = NSLineBreakByTruncatingTail;
        NSTextAlignment alignment = NSTextAlignmentLeft;
        CGSize box;
        CGSize size;
    };
    std::optional<Measure> m_lastMeasure;
};
