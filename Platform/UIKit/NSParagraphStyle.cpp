/*
 * Creates, copies and compares paragraph styles field by field, so a field added to the class has
 * to be added to both the copy and the comparison.
 */
#include <UIKit/NSParagraphStyle.h>

// Makes a new object on each call because styles are writable; with a shared one, a caller's
// change would show up in other texts.
std::shared_ptr<NSParagraphStyle> NSParagraphStyle::defaultParagraphStyle() { return makeObject<NSParagraphStyle>(); }

std::shared_ptr<NSParagraphStyle> NSParagraphStyle::mutableCopy() const
{
    auto s = makeObject<NSParagraphStyle>();
    s->alignment = alignment;
    s->lineBreakMode = lineBreakMode;
    s->lineSpacing = lineSpacing;
    s->paragraphSpacing = paragraphSpacing;
    s->paragraphSpacingBefore = paragraphSpacingBefore;
    s->lineHeightMultiple = lineHeightMultiple;
    s->minimumLineHeight = minimumLineHeight;
    s->maximumLineHeight = maximumLineHeight;
    s->baseWritingDirection = baseWritingDirection;
    return s;
}

bool NSParagraphStyle::isEqual(const NSParagraphStyle& o) const
{
    // Numbers are compared exactly, without a tolerance.
    return alignment == o.alignment && lineBreakMode == o.lineBreakMode && lineSpacing == o.lineSpacing && paragraphSpacing == o.paragraphSpacing
        && paragraphSpacingBefore == o.paragraphSpacingBefore && lineHeightMultiple == o.lineHeightMultiple && minimumLineHeight == o.minimumLineHeight
        && maximumLineHeight == o.maximumLineHeight && baseWritingDirection == o.baseWritingDirection;
}
