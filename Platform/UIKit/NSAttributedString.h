#pragma once
// Attributed text: a text with attribute dictionaries over ranges of UTF-16 code units, and the
// attribute names the app uses. Measuring and drawing go through the text engine (TextLayout.h).
#include <CoreGraphics/CGGeometry.h>
#include <Foundation/NSObject.h>
#include <Foundation/NSRange.h>
#include <UIKit/NSParagraphStyle.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class UIColor;
class UIFont;

// A text shadow: offset in points (positive height moves it down), blur radius, colour.
class NSShadow : public NSObject {
public:
    static std::shared_ptr<NSShadow> create() { return makeObject<NSShadow>(); }
    CGSize shadowOffset { 0, -3 };
    CGFloat shadowBlurRadius = 0;
    std::shared_ptr<UIColor> shadowColor;   // nullptr: black at one third alpha

protected:
    NSShadow() = default;
};

// An attribute value: a font, a colour, a paragraph style, a shadow, a number or a list of numbers
// (the writing direction list).
using NSAttributeValue = std::variant<std::shared_ptr<UIFont>, std::shared_ptr<UIColor>, std::shared_ptr<NSParagraphStyle>,
    std::shared_ptr<NSShadow>, double, std::vector<double>>;
using NSAttributes = std::map<std::string, NSAttributeValue>;

extern const std::string NSFontAttributeName;                 // UIFont
extern const std::string NSForegroundColorAttributeName;      // UIColor (default black)
extern const std::string NSBackgroundColorAttributeName;      // UIColor
extern const std::string NSParagraphStyleAttributeName;       // NSParagraphStyle
extern const std::string NSKernAttributeName;                 // number, points after each character
extern const std::string kCTKernAttributeName;                // the same key
extern const std::string NSObliquenessAttributeName;          // number, skew (0.3: slanted)
extern const std::string NSUnderlineStyleAttributeName;       // number, NSUnderlineStyle
extern const std::string NSUnderlineColorAttributeName;       // UIColor
extern const std::string NSStrikethroughStyleAttributeName;   // number, NSUnderlineStyle
extern const std::string NSStrikethroughColorAttributeName;   // UIColor
extern const std::string NSWritingDirectionAttributeName;     // list of numbers (direction | override)
extern const std::string NSShadowAttributeName;               // NSShadow
extern const std::string NSBaselineOffsetAttributeName;       // number, points up

enum NSUnderlineStyle { NSUnderlineStyleNone = 0, NSUnderlineStyleSingle = 1, NSUnderlineStyleThick = 2, NSUnderlineStyleDouble = 9 };

// Typed reads of an attribute dictionary; nullptr / nullopt when missing or of another type.
std::shared_ptr<UIFont> NSAttributesFont(const NSAttributes& a);
std::shared_ptr<UIColor> NSAttributesColor(const NSAttributes& a, const std::string& key);
std::shared_ptr<NSParagraphStyle> NSAttributesParagraphStyle(const NSAttributes& a);
std::shared_ptr<NSShadow> NSAttributesShadow(const NSAttributes& a);
const double* NSAttributesNumber(const NSAttributes& a, const std::string& key);
const std::vector<double>* NSAttributesNumbers(const NSAttributes& a, const std::string& key);

enum NSStringDrawingOptions : unsigned {
    NSStringDrawingUsesLineFragmentOrigin = 1 << 0,
    NSStringDrawingUsesFontLeading = 1 << 1,
    NSStringDrawingUsesDeviceMetrics = 1 << 3,
    NSStringDrawingTruncatesLastVisibleLine = 1 << 5,
};

class NSMutableAttributedString;

class NSAttributedString : public NSObject {
public:
    static std::shared_ptr<NSAttributedString> create(const std::string& text, const NSAttributes& attributes = {});
    struct Run {
        size_t length = 0;   // UTF-16 code units
        NSAttributes attributes;
    };

    // The text as UTF-8.
    std::string string() const;
    const std::u16string& utf16() const { return m_text; }
    // In UTF-16 code units.
    size_t length() const { return m_text.size(); }
    // The attributes at `index` (empty past the end) and the range of the run they hold in.
    NSAttributes attributesAtIndex(size_t index, NSRange* effectiveRange = nullptr) const;
    // One attribute at `index`, nullptr when the run lacks it.
    const NSAttributeValue* attributeAtIndex(const std::string& name, size_t index, NSRange* effectiveRange = nullptr) const;
    // Runs of equal attributes, in order, covering the text.
    const std::vector<Run>& runs() const { return m_runs; }
    // Calls `f` for each run overlapping `range`, with the overlap.
    void enumerateAttributesInRange(NSRange range, const std::function<void(const NSAttributes&, NSRange)>& f) const;
    std::shared_ptr<NSAttributedString> attributedSubstringFromRange(NSRange range) const;
    std::shared_ptr<NSMutableAttributedString> mutableCopy() const;

    // Measuring and drawing with the text engine (see TextLayout.h for the rules).
    CGSize size() const;
    CGRect boundingRectWithSize(CGSize size, unsigned options, const void* context = nullptr) const;
    void drawAtPoint(CGPoint point) const;
    void drawInRect(CGRect rect) const;
    void drawWithRect(CGRect rect, unsigned options, const void* context = nullptr) const;

protected:
    NSAttributedString() = default;
    void normalise();
    std::u16string m_text;
    std::vector<Run> m_runs;
};

class NSMutableAttributedString : public NSAttributedString {
public:
    static std::shared_ptr<NSMutableAttributedString> create(const std::string& text = {}, const NSAttributes& attributes = {});
    static std::shared_ptr<NSMutableAttributedString> createWithAttributedString(const std::shared_ptr<const NSAttributedString>& s);

    // Ranges are clamped to the text.
    void addAttribute(const std::string& name, const NSAttributeValue& value, NSRange range);
    void addAttributes(const NSAttributes& attributes, NSRange range);
    void setAttributes(const NSAttributes& attributes, NSRange range);
    void removeAttribute(const std::string& name, NSRange range);
    // The new text takes the attributes of the first replaced character (or of the one before).
    void replaceCharactersInRange(NSRange range, const std::string& text);
    void replaceCharactersInRange(NSRange range, const std::shared_ptr<const NSAttributedString>& text);
    void insertAttributedString(const std::shared_ptr<const NSAttributedString>& text, size_t index);
    void appendAttributedString(const std::shared_ptr<const NSAttributedString>& text);
    void deleteCharactersInRange(NSRange range);
    void setAttributedString(const std::shared_ptr<const NSAttributedString>& text);
    void beginEditing() { }
    void endEditing() { }

protected:
    NSMutableAttributedString() = default;

private:
    void splitAt(size_t index);
};
