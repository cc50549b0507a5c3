#pragma once
// Paragraph styles of attributed text. The style at a paragraph's first character applies to the
// whole paragraph.
#include <CoreGraphics/CGGeometry.h>
#include <Foundation/NSObject.h>

#include <memory>

enum NSTextAlignment {
    NSTextAlignmentLeft = 0,
    NSTextAlignmentCenter = 1,
    NSTextAlignmentRight = 2,
    NSTextAlignmentJustified = 3,
    NSTextAlignmentNatural = 4,
};
enum NSLineBreakMode {
    NSLineBreakByWordWrapping = 0,
    NSLineBreakByCharWrapping = 1,
    NSLineBreakByClipping = 2,
    NSLineBreakByTruncatingHead = 3,
    NSLineBreakByTruncatingTail = 4,
    NSLineBreakByTruncatingMiddle = 5,
};
enum NSWritingDirection {
    NSWritingDirectionNatural = -1,
    NSWritingDirectionLeftToRight = 0,
    NSWritingDirectionRightToLeft = 1,
};
// The override flag of NSWritingDirectionAttributeName values (RTL | override = 3).
enum { NSWritingDirectionEmbedding = 0, NSWritingDirectionOverride = 2 };

class NSParagraphStyle : public NSObject {
public:
    // A new default style (left, word wrapping, no spacing).
    static std::shared_ptr<NSParagraphStyle> defaultParagraphStyle();
    static std::shared_ptr<NSParagraphStyle> create() { return defaultParagraphStyle(); }
    std::shared_ptr<NSParagraphStyle> mutableCopy() const;

    NSTextAlignment alignment = NSTextAlignmentNatural;
    NSLineBreakMode lineBreakMode = NSLineBreakByWordWrapping;
    CGFloat lineSpacing = 0;              // added between the lines of the text
    CGFloat paragraphSpacing = 0;         // added after each paragraph but the last
    CGFloat paragraphSpacingBefore = 0;   // added before each paragraph but the first
    CGFloat lineHeightMultiple = 0;       // natural line height times this (0: off)
    CGFloat minimumLineHeight = 0;        // 0: no limit
    CGFloat maximumLineHeight = 0;        // 0: no limit
    NSWritingDirection baseWritingDirection = NSWritingDirectionNatural;

    bool isEqual(const NSParagraphStyle& o) const;

protected:
    NSParagraphStyle() = default;
};
// The platform's mutable class is the same object here: every style is writable.
using NSMutableParagraphStyle = NSParagraphStyle;
