#pragma once
// The text engine: lays an attributed string out in a box and draws it into a CGContext. Measuring
// (boundingRectWithSize, sizeWithFont), string drawing (drawInRect, drawAtPoint), labels, text views
// and buttons all use this one layout, so what is measured is what is drawn.
//
// Rules (pango shapes the runs; lines are stacked here):
// - The text is split into paragraphs at "\n", "\r\n", "\r" and U+2029; the paragraph style at a
//   paragraph's first character governs it.
// - Lines wrap to the box width at word boundaries (a word longer than the line breaks between
//   characters) or, for NSLineBreakByCharWrapping, between any two characters; a column narrower
//   than one character still holds one character per line. Spaces at a wrap point hang past the end
//   of the line and take no width.
// - A truncating paragraph style (head, middle, tail) or clipping makes each of its paragraphs one
//   line, cut with "…" (clipping: cut at the box edge), as the platform's string drawing does. With
//   `labelLineBreakMode` set (labels) lines wrap at words and only the last visible line is cut.
// - Line height: the largest ascender - descender (+ leading with usesFontLeading) of the fonts on
//   the line; times lineHeightMultiple when set; then limited by minimumLineHeight and
//   maximumLineHeight. Extra height goes above the text. lineSpacing is added between lines,
//   paragraphSpacing after every paragraph but the last, paragraphSpacingBefore before every
//   paragraph but the first.
// - Kern adds its points after every character (the last one included); obliqueness slants the
//   glyphs; a writing direction list with the override flag shows the run's characters right to
//   left; a right-to-left base direction makes natural alignment right.
// - Lines that do not fit the box height are dropped (the first line always stays); with
//   truncatesLastVisibleLine the last kept line ends in "…" when text was dropped.
// - usedSize: the width of the widest line and the height of all kept lines, unrounded (callers round
//   up, as on the platform); zero for an empty text (which still has one empty line for its caret).
#include <CoreGraphics/CGContext.h>
#include <CoreGraphics/CGGeometry.h>
#include <Foundation/NSRange.h>
#include <UIKit/NSAttributedString.h>
#include <UIKit/NSParagraphStyle.h>

#include <limits>
#include <memory>
#include <optional>
#include <vector>

struct TextContainer {
    // The box; the largest float (or any value above 1e7) means no limit.
    CGSize size { std::numeric_limits<float>::max(), std::numeric_limits<float>::max() };
    // false: the whole text on one line, no wrapping (the platform's drawing without
    // NSStringDrawingUsesLineFragmentOrigin, and sizeWithFont: without a width).
    bool usesLineFragmentOrigin = true;
    bool usesFontLeading = false;
    bool truncatesLastVisibleLine = false;
    // 0: no limit (a label's numberOfLines).
    size_t maximumNumberOfLines = 0;
    // Labels: wrap at words, cut only the last visible line by this mode.
    std::optional<NSLineBreakMode> labelLineBreakMode;
    // Labels: overrides the paragraph style's alignment.
    std::optional<NSTextAlignment> alignment;

    // From the platform's drawing options bits.
    static TextContainer withOptions(CGSize size, unsigned options);
};

class TextLayout {
public:
    struct Line {
        NSRange range;        // UTF-16 range of the text on the line (before any cut)
        CGRect rect;          // the line's box: x where its text starts, full line height
        CGFloat baseline = 0; // y of the baseline from the layout's top
        CGFloat width = 0;    // typographic width of the drawn text
        bool truncated = false;
    };

    TextLayout(std::shared_ptr<const NSAttributedString> text, const TextContainer& container);
    ~TextLayout();
    TextLayout(TextLayout&&) noexcept;
    TextLayout& operator=(TextLayout&&) noexcept;
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    CGSize usedSize() const { return m_used; }
    const std::vector<Line>& lines() const { return m_lines; }
    // True when text was dropped or cut.
    bool isTruncated() const { return m_truncated; }
    // The ascender of the first line's fonts (the baseline of a one-line layout drawn at y 0).
    CGFloat firstBaseline() const { return m_lines.empty() ? 0 : m_lines.front().baseline; }

    // Draws with the layout's top left at `origin` (user space, y down as UIKit draws). Clipping
    // paragraphs are clipped to the box width.
    void drawInContext(const CGContextRef& context, CGPoint origin) const;
    // The caret before UTF-16 index `index` (clamped), in layout coordinates.
    CGRect caretRectForIndex(size_t index) const;
    // The UTF-16 index nearest to `point` (layout coordinates).
    size_t indexForPoint(CGPoint point) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::vector<Line> m_lines;
    CGSize m_used;
    bool m_truncated = false;
};
