/*
 * Holds text as UTF-16 beside a list of runs that carry only a length and attributes, so a run's
 * position is the sum of the lengths before it. Reads walk that list from the start. Range edits
 * clamp the range, split runs at its two ends, change what lies between and merge equal neighbours
 * again. This keeps the run lengths adding up to the text's length, with no empty run and no two
 * equal neighbours. Measuring and drawing build a new TextLayout on each call.
 */
#include <UIKit/NSAttributedString.h>

#include <Foundation/NSString.h>
#include <UIKit/TextLayout.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIGraphics.h>

#include <algorithm>

const std::string NSFontAttributeName = "NSFont";
const std::string NSForegroundColorAttributeName = "NSColor";
const std::string NSBackgroundColorAttributeName = "NSBackgroundColor";
const std::string NSParagraphStyleAttributeName = "NSParagraphStyle";
const std::string NSKernAttributeName = "NSKern";
const std::string kCTKernAttributeName = "NSKern";
const std::string NSObliquenessAttributeName = "NSObliqueness";
const std::string NSUnderlineStyleAttributeName = "NSUnderline";
const std::string NSUnderlineColorAttributeName = "NSUnderlineColor";
const std::string NSStrikethroughStyleAttributeName = "NSStrikethrough";
const std::string NSStrikethroughColorAttributeName = "NSStrikethroughColor";
const std::string NSWritingDirectionAttributeName = "NSWritingDirection";
const std::string NSShadowAttributeName = "NSShadow";
const std::string NSBaselineOffsetAttributeName = "NSBaselineOffset";

namespace {

// T is the whole shared_ptr type, since get_if needs an exact alternative of the variant and the
// misses return nullptr as a T.
template<class T>
T getPtr(const NSAttributes& a, const std::string& key)
{
    auto it = a.find(key);
    if (it == a.end())
        return nullptr;
    if (auto* v = std::get_if<T>(&it->second))
        return *v;
    return nullptr;
}

// Numbers and number lists compare by value, but fonts, colours, styles and shadows by identity:
// two separate font objects with the same settings keep their runs apart. The index check comes
// first because std::get throws when the variant holds another type.
bool sameValue(const NSAttributeValue& a, const NSAttributeValue& b)
{
    if (a.index() != b.index())
        return false;
    return std::visit([&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        const T& y = std::get<T>(b);
        if constexpr (std::is_same_v<T, double> || std::is_same_v<T, std::vector<double>>)
            return x == y;
        else
            return x == y; // same object
    }, a);
}

// Both maps iterate in key order, so one pass in step compares them. Equal sizes keep `j` from
// running past its end.
bool sameAttributes(const NSAttributes& a, const NSAttributes& b)
{
    if (a.size() != b.size())
        return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i->first != j->first || !sameValue(i->second, j->second))
            return false;
    return true;
}

// For a length of 5, {3, 10} becomes {3, 2} and {9, 1} becomes {5, 0}. The location is checked
// first so that the subtraction cannot wrap below zero, and location + length is never added up,
// which could overflow for huge lengths.
NSRange clampRange(NSRange r, size_t length)
{
    if (r.location == NSNotFound || r.location > length)
        return { length, 0 };
    r.length = std::min(r.length, length - r.location);
    return r;
}

} // namespace

std::shared_ptr<UIFont> NSAttributesFont(const NSAttributes& a) { return getPtr<std::shared_ptr<UIFont>>(a, NSFontAttributeName); }
std::shared_ptr<UIColor> NSAttributesColor(const NSAttributes& a, const std::string& key) { return getPtr<std::shared_ptr<UIColor>>(a, key); }
std::shared_ptr<NSParagraphStyle> NSAttributesParagraphStyle(const NSAttributes& a) { return getPtr<std::shared_ptr<NSParagraphStyle>>(a, NSParagraphStyleAttributeName); }
std::shared_ptr<NSShadow> NSAttributesShadow(const NSAttributes& a) { return getPtr<std::shared_ptr<NSShadow>>(a, NSShadowAttributeName); }
// The pointer leads into the dictionary itself, so it is good only while that entry lives; do not
// keep one taken from a temporary dictionary.
const double* NSAttributesNumber(const NSAttributes& a, const std::string& key)
{
    auto it = a.find(key);
    return it == a.end() ? nullptr : std::get_if<double>(&it->second);
}
const std::vector<double>* NSAttributesNumbers(const NSAttributes& a, const std::string& key)
{
    auto it = a.find(key);
    return it == a.end() ? nullptr : std::get_if<std::vector<double>>(&it->second);
}

std::shared_ptr<NSAttributedString> NSAttributedString::create(const std::string& text, const NSAttributes& attributes)
{
    auto s = makeObject<NSAttributedString>();
    s->m_text = NSString::toUTF16(text);
    // An empty text gets no run, so its attributes are dropped rather than kept for text added
    // later.
    if (!s->m_text.empty())
        s->m_runs.push_back({ s->m_text.size(), attributes });
    return s;
}

std::string NSAttributedString::string() const { return NSString::fromUTF16(m_text); }

// With runs of 3 and 2 units, index 3 fails 3 < 3 and lands in the second run, giving the range
// {3, 2}. Past the end the range is {NSNotFound, 0}.
NSAttributes NSAttributedString::attributesAtIndex(size_t index, NSRange* eff) const
{
    size_t start = 0;
    for (const auto& r : m_runs) {
        if (index < start + r.length) {
            if (eff)
                *eff = { start, r.length };
            return r.attributes;
        }
        start += r.length;
    }
    if (eff)
        *eff = { NSNotFound, 0 };
    return {};
}

// The result points into the run, so an edit of the string can leave it dangling. A null result
// with a valid range means the run lacks the attribute; NSNotFound means the index was past the
// end.
const NSAttributeValue* NSAttributedString::attributeAtIndex(const std::string& name, size_t index, NSRange* eff) const
{
    size_t start = 0;
    for (const auto& r : m_runs) {
        if (index < start + r.length) {
            if (eff)
                *eff = { start, r.length };
            auto it = r.attributes.find(name);
            return it == r.attributes.end() ? nullptr : &it->second;
        }
        start += r.length;
    }
    if (eff)
        *eff = { NSNotFound, 0 };
    return nullptr;
}

// With runs of 3 and 4 units, the range {2, 3} yields {2, 1} and {3, 2}, both counted from the
// start of this string. `f` must not edit the string, because the loop is still walking its runs.
void NSAttributedString::enumerateAttributesInRange(NSRange range, const std::function<void(const NSAttributes&, NSRange)>& f) const
{
    range = clampRange(range, length());
    size_t start = 0;
    for (const auto& r : m_runs) {
        size_t a = std::max(start, range.location), b = std::min(start + r.length, range.end());
        if (a < b)
            f(r.attributes, { a, b - a });
        start += r.length;
    }
}

std::shared_ptr<NSAttributedString> NSAttributedString::attributedSubstringFromRange(NSRange range) const
{
    // Clamping comes before substr, which throws when the location is past the end. Text and runs
    // are then cut by the same range, so their lengths agree.
    range = clampRange(range, length());
    auto s = makeObject<NSAttributedString>();
    s->m_text = m_text.substr(range.location, range.length);
    enumerateAttributesInRange(range, [&](const NSAttributes& a, NSRange r) { s->m_runs.push_back({ r.length, a }); });
    return s;
}

// Text and runs are copied, but fonts, styles and other object values stay shared with the source.
std::shared_ptr<NSMutableAttributedString> NSAttributedString::mutableCopy() const
{
    auto s = makeObject<NSMutableAttributedString>();
    s->m_text = m_text;
    s->m_runs = m_runs;
    return s;
}

// Lengths 2, 0 and 3, where the outer two have equal attributes, end as one run of 5: the empty
// run is skipped before neighbours are compared.
void NSAttributedString::normalise()
{
    std::vector<Run> out;
    for (auto& r : m_runs) {
        if (r.length == 0)
            continue;
        if (!out.empty() && sameAttributes(out.back().attributes, r.attributes))
            out.back().length += r.length;
        else
            out.push_back(std::move(r));
    }
    m_runs = std::move(out);
}

CGSize NSAttributedString::size() const
{
    CGRect r = boundingRectWithSize(CGSizeMake(std::numeric_limits<float>::max(), std::numeric_limits<float>::max()), 0);
    return r.size;
}

// Without the line fragment option, y = 0 is the first baseline. A baseline 10 down in a text 14
// high gives a rectangle from -10 to 4.
CGRect NSAttributedString::boundingRectWithSize(CGSize size, unsigned options, const void*) const
{
    TextLayout layout(self<NSAttributedString>(), TextContainer::withOptions(size, options));
    CGSize used = layout.usedSize();
    if (options & NSStringDrawingUsesLineFragmentOrigin)
        return CGRectMake(0, 0, used.width, used.height);
    return CGRectMake(0, -layout.firstBaseline(), used.width, used.height);
}

// The point goes to the layout as its origin, with no baseline shift.
void NSAttributedString::drawAtPoint(CGPoint point) const
{
    TextLayout layout(self<NSAttributedString>(), TextContainer::withOptions(CGSizeMake(std::numeric_limits<float>::max(), std::numeric_limits<float>::max()), 0));
    layout.drawInContext(UIGraphicsGetCurrentContext(), point);
}

void NSAttributedString::drawInRect(CGRect rect) const
{
    drawWithRect(rect, NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingTruncatesLastVisibleLine);
}

void NSAttributedString::drawWithRect(CGRect rect, unsigned options, const void*) const
{
    auto ctx = UIGraphicsGetCurrentContext();
    if (!ctx)
        return;
    // A negative width or height is turned positive and the origin moved to match before the size
    // limits the layout.
    rect = CGRectStandardize(rect);
    TextLayout layout(self<NSAttributedString>(), TextContainer::withOptions(rect.size, options));
    CGPoint origin = rect.origin;
    if (!(options & NSStringDrawingUsesLineFragmentOrigin))
        origin.y -= layout.firstBaseline(); // the point is the first baseline
    layout.drawInContext(ctx, origin);
}

std::shared_ptr<NSMutableAttributedString> NSMutableAttributedString::create(const std::string& text, const NSAttributes& attributes)
{
    auto s = makeObject<NSMutableAttributedString>();
    s->m_text = NSString::toUTF16(text);
    if (!s->m_text.empty())
        s->m_runs.push_back({ s->m_text.size(), attributes });
    return s;
}

// A null source gives an empty string. The public accessors are needed because C++ bars a derived
// class from the protected members of a plain base object.
std::shared_ptr<NSMutableAttributedString> NSMutableAttributedString::createWithAttributedString(const std::shared_ptr<const NSAttributedString>& src)
{
    auto s = makeObject<NSMutableAttributedString>();
    if (src) {
        s->m_text = src->utf16();
        s->m_runs = src->runs();
    }
    return s;
}

// Splitting a run of 5 at 2 leaves 2 and 3 with the same attributes. An index at 0, at the end or
// on an existing boundary changes nothing. Callers must normalise afterwards, as the halves are
// equal neighbours.
void NSMutableAttributedString::splitAt(size_t index)
{
    size_t start = 0;
    for (size_t i = 0; i < m_runs.size(); ++i) {
        size_t len = m_runs[i].length;
        if (index > start && index < start + len) {
            Run tail { start + len - index, m_runs[i].attributes };
            m_runs[i].length = index - start;
            m_runs.insert(m_runs.begin() + i + 1, tail);
            return;
        }
        start += len;
    }
}

namespace {
// Visits only runs lying wholly inside the range, so both ends must be split first; a run crossing
// an end would be skipped.
template<class F>
void forRunsIn(std::vector<NSAttributedString::Run>& runs, NSRange range, F f)
{
    size_t start = 0;
    for (auto& r : runs) {
        if (start >= range.location && start + r.length <= range.end())
            f(r.attributes);
        start += r.length;
    }
}
}

void NSMutableAttributedString::addAttribute(const std::string& name, const NSAttributeValue& value, NSRange range)
{
    addAttributes({ { name, value } }, range);
}

// For one run of 10 and the range {2, 3}, the splits give 2, 3 and 5, and only the middle run
// changes. If the values were already there, normalise joins all three again.
void NSMutableAttributedString::addAttributes(const NSAttributes& attributes, NSRange range)
{
    range = clampRange(range, length());
    if (range.length == 0)
        return;
    splitAt(range.location);
    splitAt(range.end());
    forRunsIn(m_runs, range, [&](NSAttributes& a) {
        for (const auto& [k, v] : attributes)
            a[k] = v;
    });
    normalise();
}

void NSMutableAttributedString::setAttributes(const NSAttributes& attributes, NSRange range)
{
    range = clampRange(range, length());
    if (range.length == 0)
        return;
    splitAt(range.location);
    splitAt(range.end());
    // Replaces the whole dictionary, so attributes not named in the new one are lost, unlike in
    // addAttributes.
    forRunsIn(m_runs, range, [&](NSAttributes& a) { a = attributes; });
    normalise();
}

void NSMutableAttributedString::removeAttribute(const std::string& name, NSRange range)
{
    range = clampRange(range, length());
    if (range.length == 0)
        return;
    splitAt(range.location);
    splitAt(range.end());
    // Erasing a name that a run lacks does nothing.
    forRunsIn(m_runs, range, [&](NSAttributes& a) { a.erase(name); });
    normalise();
}

// A pure insertion takes the attributes of the character after it: text put at 1 in "ab" looks
// like "b". Only at the end does it follow the character before, and in an empty string it gets
// none.
void NSMutableAttributedString::replaceCharactersInRange(NSRange range, const std::string& text)
{
    range = clampRange(range, length());
    NSAttributes attrs;
    if (range.location < length())
        attrs = attributesAtIndex(range.location);
    else if (range.location > 0)
        attrs = attributesAtIndex(range.location - 1);
    auto piece = NSAttributedString::create(text, attrs);
    replaceCharactersInRange(range, piece);
}

// Replacing {2, 2} in a run of 5 splits it into 2, 2 and 1, and the new runs take the place of the
// middle one. The runs are gathered in `out` and the new text is copied before the replace, so a
// string can be inserted into itself.
void NSMutableAttributedString::replaceCharactersInRange(NSRange range, const std::shared_ptr<const NSAttributedString>& text)
{
    range = clampRange(range, length());
    splitAt(range.location);
    splitAt(range.end());
    std::vector<Run> out;
    size_t start = 0;
    bool inserted = false;
    auto insert = [&] {
        if (inserted)
            return;
        inserted = true;
        if (text)
            for (const auto& r : text->runs())
                out.push_back(r);
    };
    for (auto& r : m_runs) {
        if (start == range.location)
            insert();
        // After the splits each run is wholly inside or outside the range, so its start alone
        // decides. An empty range drops none.
        if (start < range.location || start >= range.end())
            out.push_back(r);
        start += r.length;
    }
    // Covers a location at the end of the text, where no run starts; the flag stops a second
    // insertion otherwise.
    insert();
    m_runs = std::move(out);
    m_text.replace(range.location, range.length, text ? text->utf16() : std::u16string());
    normalise();
}

void NSMutableAttributedString::insertAttributedString(const std::shared_ptr<const NSAttributedString>& text, size_t index)
{
    replaceCharactersInRange({ std::min(index, length()), 0 }, text);
}

void NSMutableAttributedString::appendAttributedString(const std::shared_ptr<const NSAttributedString>& text)
{
    replaceCharactersInRange({ length(), 0 }, text);
}

void NSMutableAttributedString::deleteCharactersInRange(NSRange range)
{
    // The typed null selects the attributed overload, which inserts nothing for it.
    replaceCharactersInRange(range, std::shared_ptr<const NSAttributedString>());
}

// Needs no normalise, as the source's runs are already merged; null clears the string.
void NSMutableAttributedString::setAttributedString(const std::shared_ptr<const NSAttributedString>& text)
{
    m_text = text ? text->utf16() : std::u16string();
    m_runs = text ? text->runs() : std::vector<Run> {};
}
