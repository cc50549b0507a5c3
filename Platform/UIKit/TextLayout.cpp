/*
 * Lays out attributed text with Pango and answers drawing, caret and hit-test questions about the
 * result. The constructor does the work: it splits the text at separators, gives each paragraph
 * its own Pango layout, stacks the lines, drops those beyond the limits, may rebuild the last kept
 * line with an ellipsis, and then aligns what remains. The public lines and the Pango references
 * behind them are filled in step and share an index, which the later methods rely on. Callers
 * count in UTF-16 units and Pango in UTF-8 bytes, so each paragraph carries a table from byte
 * offset to UTF-16 index.
 */
#include <Foundation/NSString.h>
#include <UIKit/FontSystem.h>
#include <UIKit/TextLayout.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kUnlimited = 1e7;

// Infinite, NaN, zero, negative and very large sizes count as no limit, so a box of width 0 does
// not wrap its text.
bool limited(double v) { return std::isfinite(v) && v > 0 && v < kUnlimited; }

std::shared_ptr<UIFont> defaultFont()
{
    // Built on first use and then kept for the thread; the system font steps in when the named one
    // cannot be had.
    thread_local std::shared_ptr<UIFont> f = [] {
        auto font = UIFont::fontWithName("Helvetica", 12);
        return font ? font : UIFont::systemFontOfSize(12);
    }();
    return f;
}

// Turns a 0 to 1 colour component into Pango's 16-bit range, with NaN read as 0 and outliers
// clamped. 0.5 gives 32768.
guint16 c16(double v) { return (guint16)std::lround(std::clamp(std::isnan(v) ? 0.0 : v, 0.0, 1.0) * 65535); }

struct FontSpan {
    size_t begin, end; // bytes in the paragraph text
    std::shared_ptr<UIFont> font;
    std::shared_ptr<NSShadow> shadow;
    double kern = 0;
};

// One stretch of text between separators. The table never decreases and has one entry more than
// the text has bytes, so the end offset can be looked up too. The raw Pango pointers are
// references that Impl releases.
struct Paragraph {
    size_t start16 = 0, end16 = 0;      // UTF-16 range of the text, separator excluded
    std::string text;                   // UTF-8, with direction controls added
    std::vector<size_t> index16;        // byte offset -> UTF-16 index (size text.size() + 1)
    std::vector<FontSpan> spans;
    PangoAttrList* attrs = nullptr;
    PangoLayout* layout = nullptr;
    std::shared_ptr<NSParagraphStyle> style;
    bool clip = false;
    bool rtl = false;
};

// Says where a line's glyphs live. The layout is borrowed from the paragraph or from the list of
// cut lines, so it must not outlive Impl.
struct LineRef {
    PangoLayout* layout;  // the paragraph's layout or a cut line's own
    int lineIndex;
    int paragraph;
    double logicalX;      // pango x of the line's logical start
    bool clip;
};

// Pango counts in 1/1024 of a unit, so 1536 becomes 1.5.
double pu(int v) { return v / double(PANGO_SCALE); }

} // namespace

// Owns the Pango objects behind the lines. The destructor drops one reference for each cut line,
// paragraph layout and attribute list; refs only points into these.
struct TextLayout::Impl {
    std::vector<Paragraph> paragraphs;
    std::vector<LineRef> refs;
    std::vector<PangoLayout*> cuts;
    double boxWidth = 0;
    bool boxLimited = false;
    ~Impl()
    {
        for (auto* l : cuts)
            g_object_unref(l);
        for (auto& p : paragraphs) {
            if (p.layout)
                g_object_unref(p.layout);
            if (p.attrs)
                pango_attr_list_unref(p.attrs);
        }
    }
};

TextContainer TextContainer::withOptions(CGSize size, unsigned options)
{
    TextContainer c;
    c.size = size;
    c.usesLineFragmentOrigin = options & NSStringDrawingUsesLineFragmentOrigin;
    c.usesFontLeading = options & NSStringDrawingUsesFontLeading;
    c.truncatesLastVisibleLine = options & NSStringDrawingTruncatesLastVisibleLine;
    return c;
}

// Defined here because Impl is a complete type only from this file on.
TextLayout::~TextLayout() = default;
TextLayout::TextLayout(TextLayout&&) noexcept = default;
TextLayout& TextLayout::operator=(TextLayout&&) noexcept = default;

namespace {

// Builds one paragraph's text and pango attributes from the attributed runs.
void buildParagraph(Paragraph& p, const NSAttributedString& s)
{
    const std::u16string& t = s.utf16();
    p.index16.clear();
    size_t runStart = 0;
    PangoAttrList* list = pango_attr_list_new();
    for (const auto& run : s.runs()) {
        // Takes the part of the run that lies in this paragraph. For a paragraph at 6 to 10 and a
        // run at 4 to 8 that is 6 to 8; a run that covers just a separator leaves nothing and is
        // skipped.
        size_t a = std::max(runStart, p.start16), b = std::min(runStart + run.length, p.end16);
        runStart += run.length;
        if (a >= b)
            continue;
        const NSAttributes& at = run.attributes;
        const auto* dir = NSAttributesNumbers(at, NSWritingDirectionAttributeName);
        uint32_t open = 0;
        if (dir && !dir->empty()) {
            int v = (int)(*dir)[0];
            // Bit 0 picks right-to-left and bit 1 picks override over embedding, so 3 opens with
            // U+202E and 0 with U+202A. Only the first number of the attribute is used.
            bool rtl = v & 1, override = v & 2;
            open = override ? (rtl ? 0x202E : 0x202D) : (rtl ? 0x202B : 0x202A);
        }
        size_t byteStart = p.text.size();
        if (open) {
            NSString::appendUTF8(p.text, open);
            // The added control has no place in the source text, so its three bytes map to the
            // run's first unit. This keeps the table as long as the text, which the resize calls
            // below depend on.
            p.index16.resize(p.text.size(), a);
        }
        // A run ends where its attributes do, so a pair split across two runs is read as two
        // lone halves, each U+FFFD.
        const std::u16string_view run16(t.data() + a, b - a);
        // The decoder reports how many units it took, and the bytes of a character all map to its
        // first unit. A surrogate pair at unit 4 fills four entries with 4, and the next character
        // starts at 6.
        for (size_t i = 0, units = 1; i < run16.size(); i += units) {
            NSString::appendUTF8(p.text, NSString::decodeUTF16(run16, i, units));
            p.index16.resize(p.text.size(), a + i);
        }
        if (open) {
            NSString::appendUTF8(p.text, 0x202C);
            // The closing control maps to the run's end, so a position after it counts as after
            // the run's last character.
            p.index16.resize(p.text.size(), b);
        }
        size_t byteEnd = p.text.size();
        auto font = NSAttributesFont(at);
        if (!font)
            font = defaultFont();
        const double* kern = NSAttributesNumber(at, NSKernAttributeName);
        // Spans are added in text order without gaps and include the direction controls, so a
        // lookup by byte finds the run's font even on a control.
        p.spans.push_back({ byteStart, byteEnd, font, NSAttributesShadow(at), kern ? *kern : 0 });
        // Pango attributes start out covering the whole text, so the byte range is narrowed to
        // this run first. The list then owns the attribute.
        auto add = [&](PangoAttribute* attr) {
            attr->start_index = (guint)byteStart;
            attr->end_index = (guint)byteEnd;
            pango_attr_list_insert(list, attr);
        };
        add(pango_attr_font_desc_new(font->pangoDescription()));
        if (auto c = NSAttributesColor(at, NSForegroundColorAttributeName)) {
            CGFloat r, g, bl, al;
            c->getRed(&r, &g, &bl, &al);
            add(pango_attr_foreground_new(c16(r), c16(g), c16(bl)));
            add(pango_attr_foreground_alpha_new(std::max<guint16>(1, c16(al))));
            if (al <= 0)
                add(pango_attr_foreground_alpha_new(1)); // pango has no zero alpha; near-invisible
        }
        if (auto c = NSAttributesColor(at, NSBackgroundColorAttributeName)) {
            CGFloat r, g, bl, al;
            c->getRed(&r, &g, &bl, &al);
            // With no zero alpha in Pango, a fully clear background is left out rather than passed
            // on.
            if (al > 0) {
                add(pango_attr_background_new(c16(r), c16(g), c16(bl)));
                add(pango_attr_background_alpha_new(c16(al)));
            }
        }
        if (const double* k = NSAttributesNumber(at, NSKernAttributeName))
            if (*k != 0)
                add(pango_attr_letter_spacing_new((int)std::lround(*k * PANGO_SCALE)));
        if (const double* o = NSAttributesNumber(at, NSObliquenessAttributeName))
            if (*o != 0)
                add(pango_attr_style_new(PANGO_STYLE_OBLIQUE));
        if (const double* u = NSAttributesNumber(at, NSUnderlineStyleAttributeName)) {
            // Only the low byte of the style counts. Any non-zero value other than double draws a
            // single line.
            int v = (int)*u & 0xFF;
            if (v) {
                add(pango_attr_underline_new(v == NSUnderlineStyleDouble ? PANGO_UNDERLINE_DOUBLE : PANGO_UNDERLINE_SINGLE));
                if (auto c = NSAttributesColor(at, NSUnderlineColorAttributeName)) {
                    CGFloat r, g, bl;
                    c->getRed(&r, &g, &bl, nullptr);
                    add(pango_attr_underline_color_new(c16(r), c16(g), c16(bl)));
                }
            }
        }
        if (const double* st = NSAttributesNumber(at, NSStrikethroughStyleAttributeName)) {
            if ((int)*st & 0xFF) {
                add(pango_attr_strikethrough_new(TRUE));
                if (auto c = NSAttributesColor(at, NSStrikethroughColorAttributeName)) {
                    CGFloat r, g, bl;
                    c->getRed(&r, &g, &bl, nullptr);
                    add(pango_attr_strikethrough_color_new(c16(r), c16(g), c16(bl)));
                }
            }
        }
        if (const double* bo = NSAttributesNumber(at, NSBaselineOffsetAttributeName))
            if (*bo != 0)
                add(pango_attr_rise_new((int)std::lround(*bo * PANGO_SCALE)));
    }
    // The platform never hyphenates when it breaks inside a word.
    PangoAttribute* noHyphens = pango_attr_insert_hyphens_new(FALSE);
    noHyphens->start_index = 0;
    // The range is open-ended, so code that moves attributes to other offsets has to cap this end
    // at the text size before using it as an int.
    noHyphens->end_index = G_MAXUINT;
    pango_attr_list_insert_before(list, noHyphens);
    // The extra entry for the end of the text. An empty paragraph has just this one.
    p.index16.push_back(p.end16);
    if (p.index16.size() != p.text.size() + 1)
        p.index16.resize(p.text.size() + 1, p.end16);
    p.attrs = list;
    // An empty paragraph after a final separator has no character of its own and takes the
    // separator's attributes. In "a\n" the second paragraph starts at 2, the length of the text,
    // so index 1 is read.
    size_t at = p.start16 < s.length() ? p.start16 : (p.start16 > 0 ? p.start16 - 1 : 0);
    auto attrs = s.attributesAtIndex(at);
    p.style = NSAttributesParagraphStyle(attrs);
    if (!p.style)
        p.style = NSParagraphStyle::defaultParagraphStyle();
    // An empty paragraph still needs a line height, so it gets a zero-length span that carries a
    // font. fontAt() reaches it through its fallback.
    if (p.spans.empty()) {
        auto font = NSAttributesFont(attrs);
        p.spans.push_back({ 0, 0, font ? font : defaultFont(), nullptr });
    }
}

// Spans are half-open, so a byte on a border belongs to the later one. A byte at or past the end
// of the text gets the last span's font, which gives empty lines a height.
std::shared_ptr<UIFont> fontAt(const Paragraph& p, size_t byte)
{
    for (const auto& s : p.spans)
        if (byte >= s.begin && byte < s.end)
            return s.font;
    return p.spans.empty() ? defaultFont() : p.spans.back().font;
}

// Unlike fontAt(), a byte outside the spans gets no kern rather than that of the last span.
double kernAt(const Paragraph& p, size_t byte)
{
    for (const auto& s : p.spans)
        if (byte >= s.begin && byte < s.end)
            return s.kern;
    return 0;
}

// Creates a layout that the caller must release; the attribute list stays the caller's too, since
// the layout takes its own reference. Pango's alignment stays left because the constructor works
// out each line's x itself. Justifying is left to Pango, as it widens the gaps inside a line.
PangoLayout* newLayout(const Paragraph& p, const std::string& text, PangoAttrList* attrs)
{
    PangoLayout* l = pango_layout_new(FontSystem::context());
    pango_layout_set_auto_dir(l, FALSE);
    pango_layout_set_text(l, text.c_str(), (int)text.size());
    pango_layout_set_attributes(l, attrs);
    pango_layout_set_alignment(l, PANGO_ALIGN_LEFT);
    if (p.style->alignment == NSTextAlignmentJustified)
        pango_layout_set_justify(l, TRUE);
    return l;
}

} // namespace

TextLayout::TextLayout(std::shared_ptr<const NSAttributedString> text, const TextContainer& c)
    : m_impl(std::make_unique<Impl>())
{
    if (!text)
        return;
    const std::u16string& t = text->utf16();
    Impl& im = *m_impl;
    // The width counts only when the caller asks for line-fragment layout. Otherwise each
    // paragraph stays on one line and lines align against the widest of them.
    im.boxLimited = c.usesLineFragmentOrigin && limited(c.size.width);
    im.boxWidth = im.boxLimited ? c.size.width : 0;

    // Paragraphs.
    size_t start = 0;
    // Runs one step past the end so that the last paragraph is closed as well. An empty text gives
    // one empty paragraph, and "a\n" gives 0 to 1 and an empty one at 2.
    for (size_t i = 0; i <= t.size(); ++i) {
        bool end = i == t.size();
        bool sep = !end && (t[i] == u'\n' || t[i] == u'\r' || t[i] == 0x2029);
        if (!end && !sep)
            continue;
        Paragraph p;
        p.start16 = start;
        p.end16 = i;
        im.paragraphs.push_back(std::move(p));
        // A carriage return with a line feed is one separator. In "a\r\nb" the first paragraph is
        // 0 to 1 and the next starts at 3, with no empty one between.
        if (!end && t[i] == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n')
            ++i;
        start = i + 1;
        if (end)
            break;
    }

    PangoContext* ctx = FontSystem::context();
    for (auto& p : im.paragraphs) {
        buildParagraph(p, *text);
        bool rtl = p.style->baseWritingDirection == NSWritingDirectionRightToLeft;
        p.rtl = rtl;
        pango_context_set_base_dir(ctx, rtl ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
        p.layout = newLayout(p, p.text, p.attrs);
        NSLineBreakMode mode = p.style->lineBreakMode;
        bool truncating = mode == NSLineBreakByTruncatingHead || mode == NSLineBreakByTruncatingMiddle || mode == NSLineBreakByTruncatingTail;
        // A label's mode overrides the paragraph's. Its truncating modes wrap by word here,
        // because a label shortens only its last kept line, further down, and not each paragraph.
        if (c.labelLineBreakMode) {
            mode = *c.labelLineBreakMode == NSLineBreakByCharWrapping ? NSLineBreakByCharWrapping : NSLineBreakByWordWrapping;
            truncating = false;
        }
        if (im.boxLimited) {
            if (mode == NSLineBreakByClipping) {
                // No width is set on the layout, so Pango does not wrap it. Drawing clips it to
                // the box and alignment treats it as no wider than the box.
                p.clip = true; // one line, cut at the box edge
            } else {
                pango_layout_set_width(p.layout, (int)std::lround(c.size.width * PANGO_SCALE));
                // Word wrapping may still break inside a word that is wider than the box;
                // otherwise that word would stick out.
                pango_layout_set_wrap(p.layout, mode == NSLineBreakByCharWrapping ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
                if (truncating) {
                    // A height of -1 asks Pango for one line per paragraph, and the ellipsis then
                    // takes the place of what does not fit.
                    pango_layout_set_height(p.layout, -1);
                    pango_layout_set_ellipsize(p.layout, mode == NSLineBreakByTruncatingHead ? PANGO_ELLIPSIZE_START : mode == NSLineBreakByTruncatingMiddle ? PANGO_ELLIPSIZE_MIDDLE : PANGO_ELLIPSIZE_END);
                }
            }
        }
    }
    pango_context_set_base_dir(ctx, PANGO_DIRECTION_LTR);

    // Lines, stacked.
    struct Pending {
        LineRef ref;
        Line line;
        double descent, natural;
    };
    std::vector<Pending> all;
    double y = 0;
    for (size_t pi = 0; pi < im.paragraphs.size(); ++pi) {
        Paragraph& p = im.paragraphs[pi];
        // Spacing after the previous paragraph and before this one add up: 4 and 6 leave 10. The
        // first paragraph gets no space above it.
        if (pi > 0)
            y += im.paragraphs[pi - 1].style->paragraphSpacing + p.style->paragraphSpacingBefore;
        int n = pango_layout_get_line_count(p.layout);
        for (int li = 0; li < n; ++li) {
            PangoLayoutLine* line = pango_layout_get_line_readonly(p.layout, li);
            double asc = 0, desc = 0, lead = 0;
            bool any = false;
            // Ascent and descent are maximised apart from each other, since fonts on a line share
            // a baseline. The descender is negated because it points below the baseline. Only
            // UIFont metrics count, so a substitute glyph or a baseline offset does not make the
            // line taller.
            auto consider = [&](const std::shared_ptr<UIFont>& f) {
                asc = std::max(asc, f->ascender());
                desc = std::max(desc, -f->descender());
                lead = std::max(lead, f->leading());
                any = true;
            };
            for (GSList* r = line->runs; r; r = r->next) {
                auto* run = static_cast<PangoGlyphItem*>(r->data);
                consider(fontAt(p, (size_t)run->item->offset));
            }
            // A line without runs, as in an empty paragraph, takes its height from the font at its
            // start.
            if (!any)
                consider(fontAt(p, (size_t)line->start_index));
            double natural = asc + desc + (c.usesFontLeading ? lead : 0);
            // The multiple comes first, then the minimum, then the maximum, so the maximum wins a
            // conflict. A natural height of 14 with multiple 1.5, minimum 24 and maximum 20 gives
            // 21, then 24, then 20. Values of zero or less switch a step off.
            double h = natural;
            if (p.style->lineHeightMultiple > 0)
                h *= p.style->lineHeightMultiple;
            if (p.style->minimumLineHeight > 0)
                h = std::max(h, p.style->minimumLineHeight);
            if (p.style->maximumLineHeight > 0)
                h = std::min(h, p.style->maximumLineHeight);
            PangoRectangle logical;
            pango_layout_line_get_extents(line, nullptr, &logical);
            double width = pu(logical.width);
            // Spaces at a wrap point hang: they take no width.
            bool lastOfParagraph = li == n - 1;
            if (!lastOfParagraph && !p.rtl) {
                int endByte = line->start_index + line->length;
                int k = endByte;
                // Walks back over trailing blanks and measures up to the first of them. In "ab "
                // the width ends after b, while the line's range still includes the space, so
                // indexes stay continuous.
                while (k > line->start_index && (p.text[k - 1] == ' ' || p.text[k - 1] == '\t'))
                    --k;
                if (k < endByte) {
                    int x = 0;
                    pango_layout_line_index_to_x(line, k, 0, &x);
                    width = std::max(0.0, pu(x - logical.x));
                }
            }
            // The platform's kern also follows the last character of the line.
            if (line->length > 0) {
                int last = line->start_index + line->length - 1;
                // Steps back over UTF-8 continuation bytes to the first byte of the last
                // character.
                while (last > line->start_index && (static_cast<unsigned char>(p.text[last]) & 0xC0) == 0x80)
                    --last;
                width += kernAt(p, (size_t)last);
            }
            Pending pd;
            pd.ref = { p.layout, li, (int)pi, pu(logical.x), p.clip };
            // The table turns Pango's bytes into UTF-16, so added direction controls do not count
            // and separators fall between ranges. "a\nb" gives {0, 1} and {2, 1}.
            pd.line.range = { p.index16[std::min<size_t>(line->start_index, p.text.size())], 0 };
            size_t endIdx = p.index16[std::min<size_t>(line->start_index + line->length, p.text.size())];
            pd.line.range.length = endIdx - pd.line.range.location;
            pd.line.rect = CGRectMake(0, y, width, h);
            // Extra line height goes above the glyphs. With a height of 24, a natural height of 14
            // and an ascent of 11 the baseline is 21 below the line's top. A height below the
            // natural one moves the baseline up, and glyphs may reach over the top edge.
            pd.line.baseline = y + h - natural + asc;
            pd.line.width = width;
            pd.descent = desc;
            pd.natural = natural;
            all.push_back(pd);
            // Line spacing also follows a paragraph's last line, on top of the paragraph spacing.
            // It does not reach the used height, which ends at the last line's bottom.
            y += h + p.style->lineSpacing;
        }
    }

    // Which lines are kept.
    size_t keep = all.size();
    if (c.maximumNumberOfLines > 0)
        keep = std::min(keep, c.maximumNumberOfLines);
    // The first line stays even when it is taller than the box, so a small box still shows
    // something. The 0.01 absorbs rounding. Lines of 14 in a height of 30 end at 14, 28 and 42, so
    // two are kept.
    if (c.usesLineFragmentOrigin && limited(c.size.height)) {
        size_t k = 0;
        while (k < keep && (k == 0 || all[k].line.rect.origin.y + all[k].line.rect.size.height <= c.size.height + 0.01))
            ++k;
        keep = k;
    }
    m_truncated = keep < all.size();
    all.resize(keep);
    for (const auto& pd : all) {
        if (pd.line.width > 0 || pd.line.rect.size.width >= 0) {
        }
    }
    // A paragraph that Pango shortened has lost text as well, even though no line was dropped.
    for (auto& p : im.paragraphs)
        if (pango_layout_is_ellipsized(p.layout) && keep > 0)
            m_truncated = true;

    // The last kept line shows "…" when text was dropped after it.
    bool cutLast = !all.empty() && keep > 0 && m_truncated && im.boxLimited
        && (c.truncatesLastVisibleLine
            || (c.labelLineBreakMode && (*c.labelLineBreakMode == NSLineBreakByTruncatingTail || *c.labelLineBreakMode == NSLineBreakByTruncatingHead || *c.labelLineBreakMode == NSLineBreakByTruncatingMiddle)));
    if (cutLast) {
        Pending& last = all.back();
        Paragraph& p = im.paragraphs[last.ref.paragraph];
        PangoLayoutLine* line = pango_layout_get_line_readonly(p.layout, last.ref.lineIndex);
        bool paragraphEnds = last.ref.lineIndex == pango_layout_get_line_count(p.layout) - 1;
        // Rebuilds only when text follows the kept line, in its paragraph or in a later one. A
        // line that ends the whole text and was shortened by Pango already has its ellipsis.
        if (!paragraphEnds || (size_t)last.ref.paragraph + 1 < im.paragraphs.size()) {
            // Takes the text from the line's start to the paragraph's end, not just the line, so
            // Pango can fill the width before it cuts.
            std::string rest = p.text.substr((size_t)line->start_index);
            PangoAttrList* attrs = pango_attr_list_copy(p.attrs);
            // Attributes are moved to the cut text's offsets.
            PangoAttrList* shifted = pango_attr_list_new();
            PangoAttrIterator* it = pango_attr_list_get_iterator(attrs);
            // The iterator visits stretches with constant attributes and returns copies, so an
            // attribute that spans several stretches comes back once for each. Every copy is
            // trimmed to its stretch and moved by the line's start. With a line starting at byte
            // 10, an attribute at 4 to 20 becomes 0 to 10. Copies left empty belong to no list and
            // are destroyed here.
            do {
                GSList* list = pango_attr_iterator_get_attrs(it);
                for (GSList* l = list; l; l = l->next) {
                    auto* a = static_cast<PangoAttribute*>(l->data);
                    int s0 = std::max<int>(0, (int)a->start_index - line->start_index);
                    // The end is capped while still unsigned, because an open-ended attribute
                    // would not fit an int.
                    int e0 = (int)std::min<guint>(a->end_index, (guint)p.text.size()) - line->start_index;
                    int segStart, segEnd;
                    pango_attr_iterator_range(it, &segStart, &segEnd);
                    s0 = std::max(s0, segStart - line->start_index);
                    e0 = std::min(e0, segEnd - line->start_index);
                    if (e0 > s0) {
                        a->start_index = (guint)s0;
                        a->end_index = (guint)e0;
                        pango_attr_list_insert(shifted, a);
                    } else {
                        pango_attribute_destroy(a);
                    }
                }
                g_slist_free(list);
            } while (pango_attr_iterator_next(it));
            pango_attr_iterator_destroy(it);
            pango_attr_list_unref(attrs);
            // When the rest of the paragraph fits on the line and only later paragraphs were
            // dropped, Pango has nothing to shorten. The ellipsis for tail truncation is therefore
            // added to the text itself.
            bool addEllipsis = true;
            NSLineBreakMode lm = c.labelLineBreakMode ? *c.labelLineBreakMode : NSLineBreakByTruncatingTail;
            if (lm != NSLineBreakByTruncatingTail)
                addEllipsis = false;
            if (addEllipsis) {
                size_t before = rest.size();
                rest += "\xE2\x80\xA6";
                // The ellipsis takes the look of the last character.
                PangoAttrList* tail = pango_attr_list_new();
                PangoAttrIterator* it2 = pango_attr_list_get_iterator(shifted);
                do {
                    int s0, e0;
                    pango_attr_iterator_range(it2, &s0, &e0);
                    if (s0 < (int)before && e0 >= (int)before) {
                        GSList* list = pango_attr_iterator_get_attrs(it2);
                        for (GSList* l = list; l; l = l->next) {
                            auto* a = static_cast<PangoAttribute*>(l->data);
                            a->start_index = (guint)before;
                            a->end_index = (guint)rest.size();
                            pango_attr_list_insert(tail, a);
                        }
                        g_slist_free(list);
                    }
                } while (pango_attr_iterator_next(it2));
                pango_attr_iterator_destroy(it2);
                pango_attr_list_splice(shifted, tail, (int)before, 0);
                pango_attr_list_unref(tail);
            }
            pango_context_set_base_dir(ctx, p.rtl ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
            PangoLayout* cut = newLayout(p, rest, shifted);
            pango_context_set_base_dir(ctx, PANGO_DIRECTION_LTR);
            pango_attr_list_unref(shifted);
            pango_layout_set_width(cut, (int)std::lround(c.size.width * PANGO_SCALE));
            pango_layout_set_height(cut, -1);
            pango_layout_set_wrap(cut, PANGO_WRAP_WORD_CHAR);
            pango_layout_set_ellipsize(cut, lm == NSLineBreakByTruncatingHead ? PANGO_ELLIPSIZE_START : lm == NSLineBreakByTruncatingMiddle ? PANGO_ELLIPSIZE_MIDDLE : PANGO_ELLIPSIZE_END);
            im.cuts.push_back(cut);
            PangoLayoutLine* cl = pango_layout_get_line_readonly(cut, 0);
            PangoRectangle logical;
            pango_layout_line_get_extents(cl, nullptr, &logical);
            // From here the line draws from its own layout, whose byte offsets do not match the
            // paragraph's. The caret and hit-test code recognise this by comparing layouts. Range,
            // height and baseline stay those of the wrapped line.
            last.ref = { cut, 0, last.ref.paragraph, pu(logical.x), false };
            last.line.width = pu(logical.width);
            last.line.rect.size.width = last.line.width;
            last.line.truncated = true;
        }
    }

    // Alignment and the used size.
    double widest = 0;
    for (const auto& pd : all)
        widest = std::max(widest, pd.line.width);
    // Without a box, lines align against the widest one: centred lines of 80 and 50 start at 0 and
    // 15.
    double W = im.boxLimited ? c.size.width : widest;
    for (auto& pd : all) {
        const Paragraph& p = im.paragraphs[pd.ref.paragraph];
        NSTextAlignment a = c.alignment ? *c.alignment : p.style->alignment;
        if (a == NSTextAlignmentNatural)
            a = p.rtl ? NSTextAlignmentRight : NSTextAlignmentLeft;
        // Pango has already stretched justified lines, so they only need their starting edge, as
        // does a last line that was not stretched.
        if (a == NSTextAlignmentJustified)
            a = p.rtl ? NSTextAlignmentRight : NSTextAlignmentLeft;
        double x = 0;
        // A clipped line counts as no wider than the box. One of 120 right-aligned in 100 then
        // starts at 0 rather than at -20, and its beginning stays visible.
        double w = std::min(pd.line.width, pd.ref.clip ? W : pd.line.width);
        if (a == NSTextAlignmentCenter)
            x = (W - w) / 2;
        else if (a == NSTextAlignmentRight)
            x = W - w;
        pd.line.rect.origin.x = x;
        // Both lists grow together, as a line's index is also the index of its reference.
        m_lines.push_back(pd.line);
        im.refs.push_back(pd.ref);
    }
    double usedW = 0;
    for (const auto& pd : all)
        usedW = std::max(usedW, pd.ref.clip && im.boxLimited ? std::min(pd.line.width, W) : pd.line.width);
    // Measured to the bottom of the last kept line, so spacing after it is left out. Dropped lines
    // do not count.
    double usedH = all.empty() ? 0 : all.back().line.rect.origin.y + all.back().line.rect.size.height;
    m_used = CGSizeMake(usedW, usedH);
    // An empty text measures nothing; its one empty line still gives a caret its height.
    if (t.empty())
        m_used = CGSizeZero;
}

namespace {

// A paragraph's text shadow: that of its first shadowed run.
std::shared_ptr<NSShadow> paragraphShadow(const Paragraph& p)
{
    for (const auto& s : p.spans)
        if (s.shadow)
            return s.shadow;
    return nullptr;
}

} // namespace

void TextLayout::drawInContext(const CGContextRef& context, CGPoint origin) const
{
    if (!context || m_lines.empty())
        return;
    const Impl& im = *m_impl;
    // Draws one line. The save and restore keep its clip and colour from reaching the next line.
    auto drawLine = [&](cairo_t* cr, size_t i) {
        const Line& line = m_lines[i];
        const LineRef& ref = im.refs[i];
        PangoLayoutLine* pl = pango_layout_get_line_readonly(ref.layout, ref.lineIndex);
        if (!pl)
            return;
        cairo_save(cr);
        if (ref.clip && im.boxLimited) {
            cairo_rectangle(cr, origin.x, origin.y + line.rect.origin.y, im.boxWidth, line.rect.size.height);
            cairo_clip(cr);
        }
        // Black is the colour for runs that carry none; a foreground attribute overrides it.
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        // Pango draws from a point on the baseline. Taking off logicalX puts the line's logical
        // start, not Pango's own origin, at the aligned x.
        cairo_move_to(cr, origin.x + line.rect.origin.x - ref.logicalX, origin.y + line.baseline);
        pango_cairo_show_layout_line(cr, pl);
        cairo_restore(cr);
    };
    // What a line may ink: its glyphs' ink and its logical box (backgrounds, underlines), with room
    // for slanted and overhanging glyphs.
    auto lineBounds = [&](size_t i) {
        const Line& line = m_lines[i];
        const LineRef& ref = im.refs[i];
        PangoLayoutLine* pl = pango_layout_get_line_readonly(ref.layout, ref.lineIndex);
        CGRect r = CGRectMake(origin.x + line.rect.origin.x, origin.y + line.rect.origin.y, line.width, line.rect.size.height);
        if (pl) {
            PangoRectangle ink, logical;
            pango_layout_line_get_extents(pl, &ink, &logical);
            // Pango's extents are relative to the baseline, with negative y above it, so they are
            // moved by the same point drawLine() uses.
            double x = origin.x + line.rect.origin.x - ref.logicalX, y = origin.y + line.baseline;
            r = CGRectUnion(r, CGRectMake(x + pu(ink.x), y + pu(ink.y), pu(ink.width), pu(ink.height)));
            r = CGRectUnion(r, CGRectMake(x + pu(logical.x), y + pu(logical.y), pu(logical.width), pu(logical.height)));
        }
        // The margin grows with the line: a height of 20 gives 7 on each side. The negative inset
        // enlarges the rectangle.
        double pad = 2 + line.rect.size.height / 4;
        return CGRectInset(r, -pad, -pad);
    };
    // Consecutive lines with the same text shadow are drawn in one go with it set as the context's
    // shadow (so it blurs and follows the context's clip, alpha and blend mode like any shadow);
    // lines without one draw under whatever shadow the context already has.
    context->preservingPath([&] {
        size_t i = 0;
        while (i < m_lines.size()) {
            auto shadow = paragraphShadow(im.paragraphs[im.refs[i].paragraph]);
            size_t end = i + 1;
            // Shadows are compared by pointer, so equal shadows in separate objects form separate
            // groups. Lines without a shadow group together too.
            while (end < m_lines.size() && paragraphShadow(im.paragraphs[im.refs[end].paragraph]) == shadow)
                ++end;
            if (shadow) {
                context->saveState();
                if (shadow->shadowColor)
                    CGContextSetShadowWithColor(context, shadow->shadowOffset, shadow->shadowBlurRadius, shadow->shadowColor->CGColor());
                else
                    CGContextSetShadow(context, shadow->shadowOffset, shadow->shadowBlurRadius);
            }
            // The group is painted in one call, so the bounds passed along have to cover all its
            // lines.
            CGRect bounds = lineBounds(i);
            for (size_t k = i + 1; k < end; ++k)
                bounds = CGRectUnion(bounds, lineBounds(k));
            context->paint([&](cairo_t* cr) {
                for (size_t k = i; k < end; ++k)
                    drawLine(cr, k);
            }, bounds);
            if (shadow)
                context->restoreState();
            i = end;
        }
    });
}

CGRect TextLayout::caretRectForIndex(size_t index) const
{
    if (m_lines.empty())
        return CGRectMake(0, 0, 2, 0);
    size_t li = 0;
    // Picks the last line that starts at or before the index. An index at a wrap point therefore
    // goes to the start of the following line, while in "ab\ncd" index 2, the separator, stays at
    // the end of the first.
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (index >= m_lines[i].range.location)
            li = i;
    const Line& line = m_lines[li];
    const LineRef& ref = m_impl->refs[li];
    const Paragraph& p = m_impl->paragraphs[ref.paragraph];
    PangoLayoutLine* pl = pango_layout_get_line_readonly(ref.layout, ref.lineIndex);
    double x = line.rect.origin.x;
    // Byte offsets can be used only while the line still draws from the paragraph's layout. For a
    // cut line the caret goes to its start, or to its end once the index reaches the end of its
    // range.
    if (pl && ref.layout == p.layout) {
        size_t byte = 0;
        // Finds the first byte whose UTF-16 index reaches the wanted one, so an index inside a
        // surrogate pair moves on to the next character. The clamp below keeps the result on this
        // line.
        while (byte < p.text.size() && p.index16[byte] < index)
            ++byte;
        byte = std::clamp<size_t>(byte, (size_t)pl->start_index, (size_t)(pl->start_index + pl->length));
        int px = 0;
        pango_layout_line_index_to_x(pl, (int)byte, 0, &px);
        x = line.rect.origin.x + pu(px) - ref.logicalX;
    } else if (index >= line.range.location + line.range.length) {
        x = line.rect.origin.x + line.width;
    }
    return CGRectMake(x, line.rect.origin.y, 2, line.rect.size.height);
}

size_t TextLayout::indexForPoint(CGPoint point) const
{
    if (m_lines.empty())
        return 0;
    size_t li = 0;
    // Picks the last line whose top is at or above the point. Points above the text use the first
    // line, points below it the last, and a gap between lines belongs to the line above.
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (point.y >= m_lines[i].rect.origin.y)
            li = i;
    const Line& line = m_lines[li];
    const LineRef& ref = m_impl->refs[li];
    const Paragraph& p = m_impl->paragraphs[ref.paragraph];
    PangoLayoutLine* pl = pango_layout_get_line_readonly(ref.layout, ref.lineIndex);
    // A cut line has no usable offsets, so the nearer half decides between the start and the end
    // of its range.
    if (!pl || ref.layout != p.layout)
        return point.x < line.rect.origin.x + line.width / 2 ? line.range.location : line.range.location + line.range.length;
    int idx = 0, trailing = 0;
    // Undoes the shift used in drawing to get an x in Pango's own coordinates.
    pango_layout_line_x_to_index(pl, (int)std::lround((point.x - line.rect.origin.x + ref.logicalX) * PANGO_SCALE), &idx, &trailing);
    size_t byte = std::min<size_t>((size_t)idx, p.text.size());
    size_t result = p.index16[byte];
    // A hit on the far half of a character gives the index after it. For a two-byte character at
    // bytes 1 and 2 the search skips the continuation byte and reads the entry at 3.
    if (trailing > 0) {
        size_t next = byte + 1;
        while (next < p.text.size() && (static_cast<unsigned char>(p.text[next]) & 0xC0) == 0x80)
            ++next;
        result = p.index16[std::min(next, p.text.size())];
    }
    // Points left or right of the text still give an index on the line that was hit.
    return std::clamp(result, line.range.location, line.range.location + line.range.length);
}
