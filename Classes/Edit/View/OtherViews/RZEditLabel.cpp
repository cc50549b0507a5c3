/*
 * Fits styled text to a view by measuring it at the current sizes and dividing font size, line
 * spacing and letter spacing by how far it overshoots the bounds. setMedia takes the starting
 * sizes from the record, and later text changes go on from the sizes the last fit left. The
 * attribute dictionary is a snapshot of those size fields, so it has to be rebuilt with
 * setttingAttributed after each change and before text is measured or drawn. RZEditLabel does this
 * for one block of text, RZEditLabels for a row of columns that share one scale.
 */
#include <Edit/View/OtherViews/RZEditLabel.h>

#include <Foundation/NSString.h>
#include <Main/Category/UIColorCategory.h>
#include <UIKit/NSParagraphStyle.h>
#include <UIKit/NSStringDrawing.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr unsigned kMeasureOptions = 0x23;
// The largest finite float. With no practical limit on the width, only hard line breaks end a
// line, so the measured width is that of the longest unbroken line.
constexpr double kUnlimited = 3.4028234663852886e38;

// The dictionary's rule: a missing value leaves the entry as it was.
template<class T>
void setIfMade(NSAttributes& attributes, const std::string& key, const std::shared_ptr<T>& value)
{
    if (value)
        attributes[key] = value;
}

// The platform's alignment codes end at 4; the vertical-only 10 (and anything else) reads as left.
NSTextAlignment alignmentFor(int64_t code)
{
    return code >= 0 && code <= 4 ? NSTextAlignment(code) : NSTextAlignmentLeft;
}

// Both fits divide by the width and the height, so this has to hold first. A zero side makes the
// product 0, and a NaN side makes the comparison false.
bool hasArea(const UIView& view) { return view.bounds().size.width * view.bounds().size.height > 0; }

// Colour, font and a new paragraph style: what both views' attributes start with.
void setCommon(NSAttributes& attributes, const RZPublishMedias* media, const std::string& fontName, float fontSize)
{
    setIfMade(attributes, NSForegroundColorAttributeName, UIColorCategory::colorWithHexString(media ? media->Color : std::nullopt));
    setIfMade(attributes, NSFontAttributeName, UIFont::fontWithName(fontName, double(fontSize)));
}

} // namespace

CGSize RZEditLabelMeasure(const std::string& text, const NSAttributes& attributes)
{
    return NSStringDrawing::boundingRectWithSize(text, CGSizeMake(kUnlimited, kUnlimited), kMeasureOptions, attributes).size;
}

// --- RZEditLabel ---

RZEditLabel::RZEditLabel(CGRect frame)
    : UILabel(frame)
{
}

std::shared_ptr<RZEditLabel> RZEditLabel::initWithFrame(CGRect frame)
{
    auto label = makeObject<RZEditLabel>(frame);
    label->setNumberOfLines(0);
    return label;
}

// Adds to the existing dictionary instead of starting a new one, so entries not written in this
// pass stay as they were.
void RZEditLabel::setttingAttributed()
{
    const RZPublishMedias* m = m_media.get();
    setCommon(m_attributed, m, m_fontName, fontSize);
    auto style = NSMutableParagraphStyle::defaultParagraphStyle();
    style->alignment = alignmentFor(m ? m->TextAlignment : 0);
    style->lineSpacing = double(LineHeight);
    m_attributed[NSParagraphStyleAttributeName] = style;
    // The style is compared as a whole value, not as bits: 4 underlines, while 6 adds none of the
    // three entries.
    const int64_t fontStyle = m ? m->FontStyle : 0;
    if (fontStyle == 2)
        m_attributed[NSObliquenessAttributeName] = double(0.3f);
    else if (fontStyle == 4)
        m_attributed[NSUnderlineStyleAttributeName] = 1.0;
    else if (fontStyle == 8)
        m_attributed[NSStrikethroughStyleAttributeName] = 1.0;
    if (m && m->FontDirection == 1)
        m_attributed[NSWritingDirectionAttributeName] = std::vector<double> { 3 };
    // Whole points in a signed byte: a spacing outside it is held at the nearest end.
    const double whole = std::trunc(double(LetterSpace));
    // Truncation goes toward zero, so 2.7 gives 2 and -2.7 gives -2, while 300 is held at 127. NaN
    // and infinity both become 0. Only the attribute is rounded; LetterSpace keeps its fraction
    // for the next division.
    m_attributed[kCTKernAttributeName] = std::clamp(std::isfinite(whole) ? whole : 0.0, -128.0, 127.0);
}

// Returns true only when new text was put into the label. Text measuring 200 x 50 in a 100 x 100
// label gives ratios 2 and 0.5; the larger wins, so a font size of 40 becomes 20. A scale below 1
// enlarges: 50 x 20 in the same label gives 0.5, and 20 becomes 40.
bool RZEditLabel::fit(const std::string& text)
{
    if (!hasArea(*this))
        return false;
    const CGSize used = RZEditLabelMeasure(text, m_attributed);
    const double rW = used.width / bounds().size.width, rH = used.height / bounds().size.height;
    const double scale = rW > rH ? rW : rH;
    // Dividing by 0 or by a non-finite scale would ruin the sizes for later fits, so this returns
    // before any field is changed.
    if (scale == 0 || !std::isfinite(scale))
        return false;
    fontSize = float(double(fontSize) / scale);
    LineHeight = float(double(LineHeight) / scale);
    LetterSpace = float(double(LetterSpace) / scale);
    // The dictionary still holds the sizes from before the division; without this the text would
    // be drawn at the old ones.
    setttingAttributed();
    setAttributedText(NSAttributedString::create(text, m_attributed));
    return true;
}

void RZEditLabel::setMedia(const std::shared_ptr<RZPublishMedias>& media)
{
    // A null record is stored too, but the sizes, the attributes and the drawn text stay as they
    // were.
    m_media = media;
    if (!media)
        return;
    fontSize = float(media->Size);
    LetterSpace = float(media->LetterSpace);
    LineHeight = float(media->LineHeight);
    setttingAttributed();
    const std::string text = media->Text.value_or("");
    if (text.empty())
        return;
    setTextAlignment(alignmentFor(media->TextAlignment));
    // The alignment is applied again only when fit has replaced the attributed text, so that it
    // covers the new string as well.
    if (fit(text))
        setTextAlignment(alignmentFor(media->TextAlignment));
}

// Empty text is ignored, and both the stored and the drawn text remain. Other text is stored even
// if fit then refuses to lay it out. setMedia has to come first, because it gives the sizes their
// starting values; a font size of 0 stays 0 however it is divided.
void RZEditLabel::setSelfText(const std::string& text)
{
    if (text.empty())
        return;
    m_selfText = text;
    fit(text);
}

// --- RZEditLabels ---

RZEditLabels::RZEditLabels(CGRect frame)
    : UIView(frame)
{
}

std::shared_ptr<RZEditLabels> RZEditLabels::initWithFrame(CGRect frame) { return makeObject<RZEditLabels>(frame); }

// The characters are stacked, so LetterSpace becomes spacing before and after paragraphs instead
// of kerning. LineHeight is not part of these attributes: layOutColumn uses it as the gap between
// columns.
void RZEditLabels::setttingAttributed()
{
    const RZPublishMedias* m = m_media.get();
    setCommon(m_attributed, m, m_fontName, fontSize);
    auto style = NSMutableParagraphStyle::defaultParagraphStyle();
    style->alignment = alignmentFor(m ? m->TextAlignment : 0);
    style->paragraphSpacing = double(LetterSpace);
    style->paragraphSpacingBefore = double(LetterSpace);
    m_attributed[NSParagraphStyleAttributeName] = style;
}

int64_t RZEditLabels::getTextLengthWith(const std::string& text) const
{
    return int64_t(NSString::length(NSString::stringByReplacingOccurrencesOfString(text, " ", "")));
}

void RZEditLabels::getMaxLengthTextWith(const std::vector<std::string>& lines)
{
    m_maxLengthText.reset();
    size_t longest = 0;
    for (auto& line : lines) {
        const size_t len = NSString::length(line);
        // The first line is taken even when it is empty, so a non-empty list always leaves a value
        // for scaleFor.
        if (!m_maxLengthText || len >= longest) {
            m_maxLengthText = line;
            longest = len;
        }
    }
}

double RZEditLabels::scaleFor(const std::vector<std::string>& lines)
{
    if (!hasArea(*this) || !m_maxLengthText)
        return 0;
    // One line's height serves as the side of a square character cell. With h 20, two lines, a
    // longest line of 3 characters and a 100 x 30 view, the ratios are 40 / 100 = 0.4 and 60 / 30
    // = 2, so the scale is 2.
    const double h = RZEditLabelMeasure(*m_maxLengthText, m_attributed).height;
    const double columnHeight = h * double(getTextLengthWith(*m_maxLengthText));
    const double rW = h * double(lines.size()) / bounds().size.width;
    const double rH = columnHeight / bounds().size.height;
    const double scale = rW > rH ? rW : rH;
    return std::isfinite(scale) ? scale : 0;
}

// The caller must have ruled out a scale of 0, and must rebuild the attributes afterwards.
void RZEditLabels::divideSizes(double scale)
{
    fontSize = float(double(fontSize) / scale);
    LineHeight = float(double(LineHeight) / scale);
    LetterSpace = float(double(LetterSpace) / scale);
}

void RZEditLabels::layOutColumn(const std::shared_ptr<UILabel>& label, const std::string& line, size_t k, size_t n)
{
    const double hk = RZEditLabelMeasure(line, m_attributed).height;
    const double lenk = double(getTextLengthWith(line));
    const double pitch = hk + double(LineHeight);
    const double W = bounds().size.width;
    // The number of columns to the right of line k. With pitch 20, width 100 and three lines, the
    // first line has two columns' offset: x is 40 by default, 60 for alignment 1, 80 for alignment
    // 2 and 0 for alignment 10.
    const double nk = double(n - 1 - k);
    double x;
    switch (m_media ? m_media->TextAlignment : 0) {
    case 10:
        x = pitch * double(k);
        break;
    case 1:
        x = (W - pitch * double(n)) / 2 + pitch * nk;
        break;
    case 2:
        x = (W - pitch * double(n)) + pitch * nk;
        break;
    default:
        x = pitch * nk;
        break;
    }
    // The frame is one cell wide, which makes the characters wrap one below the other: a cell of
    // 20 and 3 characters give 20 x 60.
    label->setFrame(CGRectMake(x, 0, hk, hk * lenk));
    label->setAttributedText(NSAttributedString::create(line, m_attributed));
}

// Appends to m_lables and removes nothing, so earlier columns must be gone before the call.
void RZEditLabels::buildColumns(const std::vector<std::string>& lines)
{
    const size_t n = lines.size();
    const bool leftToRight = m_media && m_media->TextAlignment == 10;
    for (size_t step = 0; step < n; ++step) {
        const size_t k = leftToRight ? step : n - 1 - step;
        auto label = UILabel::create();
        label->setTextAlignment(NSTextAlignmentCenter);
        label->setNumberOfLines(0);
        label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        layOutColumn(label, lines[k], k, n);
        addSubview(label);
        m_lables.push_back(label);
    }
}

void RZEditLabels::setMedia(const std::shared_ptr<RZPublishMedias>& media)
{
    m_media = media;
    if (!media)
        return;
    fontSize = float(media->Size);
    LetterSpace = float(media->LetterSpace);
    LineHeight = float(media->LineHeight);
    setttingAttributed();
    const std::string text = media->Text.value_or("");
    if (text.empty())
        return;
    const auto lines = NSString::componentsSeparatedByString(text, "\n");
    setttingAttributed();
    getMaxLengthTextWith(lines);
    const double scale = scaleFor(lines);
    if (scale == 0)
        return;
    divideSizes(scale);
    setttingAttributed();
    buildColumns(lines);
}

// Unlike setSelfText, this stores empty text as well, but leaves the columns standing. The same
// goes for text that cannot be scaled: m_text is new while columns and sizes stay.
void RZEditLabels::setText(const std::string& text)
{
    m_text = text;
    if (text.empty())
        return;
    const auto lines = NSString::componentsSeparatedByString(text, "\n");
    setttingAttributed();
    getMaxLengthTextWith(lines);
    const double scale = scaleFor(lines);
    if (scale == 0)
        return;
    divideSizes(scale);
    // The columns are drawn at the sizes just fitted, so the sizes describe the drawn text.
    setttingAttributed();
    // With an equal count the labels are reused. Their order in m_lables need not match the lines,
    // because layOutColumn sets both the frame and the text of the label it is given.
    if (m_lables.size() == lines.size()) {
        for (size_t k = 0; k < lines.size(); ++k)
            layOutColumn(m_lables[k], lines[k], k, lines.size());
        return;
    }
    // The superview holds its own reference to each label, so clearing the list alone would leave
    // the old columns on screen.
    for (auto& label : m_lables)
        label->removeFromSuperview();
    m_lables.clear();
    buildColumns(lines);
}
