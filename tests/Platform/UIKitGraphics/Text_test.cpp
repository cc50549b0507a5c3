/*
 * Exercises string measuring, layout and drawing by comparing three sources: the sizes that
 * measuring reports, the lines that a TextLayout builds, and the pixels that end up in a bitmap. A
 * test builds an attribute set, measures or lays out a short Chinese or Latin string, and checks
 * the result against the font's own metrics. Where drawing matters, the string is painted into a
 * transparent image context at scale 1, and the bounds, colours or differences of the painted
 * pixels are examined. The shadow test at the end works the same way, with its own pixel summary
 * and a second run at scale 2.
 */
#include "support/FolioTest.h"

#include <UIKit/NSAttributedString.h>
#include <UIKit/NSStringDrawing.h>
#include <UIKit/TextLayout.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>

#include <pango/pangocairo.h>

#include <cmath>
#include <limits>

namespace {

// Stands for "no limit" on a width or height. It is the largest float, so it stays finite even if
// a CGFloat is narrowed to float on the way to the layout.
constexpr CGFloat kMax = std::numeric_limits<float>::max();

class TextTest : public FolioTest {
protected:
    // A null style leaves the paragraph key out altogether, so the text gets default paragraph
    // behaviour and no attribute holds a null pointer.
    static NSAttributes attrs(const std::shared_ptr<UIFont>& font, std::shared_ptr<NSParagraphStyle> style = nullptr)
    {
        NSAttributes a { { NSFontAttributeName, font } };
        if (style)
            a[NSParagraphStyleAttributeName] = style;
        return a;
    }
    // The box of every pixel with some ink.
    static CGRect inkBox(const CGImageRef& img)
    {
        // The bounds start inverted, so the first inked pixel replaces all four. If no pixel
        // qualifies, x1 stays at -1, which is the test for an empty picture below.
        int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
        // A pixel counts as ink when its alpha, the top byte, is above 40 of 255. Fainter
        // antialiased fringes therefore do not widen the box.
        for (size_t y = 0; y < img->height(); ++y)
            for (size_t x = 0; x < img->width(); ++x)
                if ((img->pixelAt(x, y) >> 24) > 40) {
                    x0 = std::min(x0, (int)x), y0 = std::min(y0, (int)y);
                    x1 = std::max(x1, (int)x), y1 = std::max(y1, (int)y);
                }
        // Without this exit, a blank picture would produce a rectangle computed from the inverted
        // start values.
        if (x1 < 0)
            return CGRectNull;
        // Both ends are inclusive, hence the + 1: ink in columns 3 to 5 is 5 - 3 + 1 = 3 pixels
        // wide.
        return CGRectMake(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    }
    // Runs `f` with a fresh transparent context as the current one. Scale 1 makes one point equal
    // one pixel, so an ink box can be compared directly with a rectangle in points.
    static CGImageRef draw(CGSize canvas, const std::function<void()>& f)
    {
        UIGraphicsBeginImageContextWithOptions(canvas, false, 1);
        f();
        // The picture has to be taken before the context is ended, since ending it removes it as
        // the current context.
        auto img = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        return img->CGImage();
    }
    // The family pango actually draws a character with.
    static std::string familyFor(const std::shared_ptr<UIFont>& font, const char* text)
    {
        // Pango owns the default font map, so it is not released here. The context and layout are
        // created by this function and are unreferenced at its end.
        PangoFontMap* map = pango_cairo_font_map_get_default();
        PangoContext* ctx = pango_font_map_create_context(map);
        PangoLayout* layout = pango_layout_new(ctx);
        pango_layout_set_font_description(layout, font->pangoDescription());
        pango_layout_set_text(layout, text, -1);
        // The line belongs to the layout, so everything read from it must be used before the
        // layout is unreferenced.
        PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
        std::string family;
        // An empty line has no runs. Otherwise the first run alone is described, so a text that
        // mixes fonts reports the font of its beginning.
        if (line && line->runs) {
            auto* run = static_cast<PangoGlyphItem*>(line->runs->data);
            PangoFontDescription* d = pango_font_describe(run->item->analysis.font);
            // The family name points into the description; assigning it to the string copies it
            // before the description is freed.
            family = pango_font_description_get_family(d);
            pango_font_description_free(d);
            // Pango still names a font for characters it has no glyph for, so the name alone would
            // not reveal missing glyphs. The count covers the whole layout and overrides the
            // family.
            if (pango_layout_get_unknown_glyphs_count(layout) > 0)
                family = "(missing glyphs)";
        }
        g_object_unref(layout);
        g_object_unref(ctx);
        return family;
    }
};

TEST_F(TextTest, FontNamesResolveToRealCJKFonts)
{
    const char* names[] = { "FZLanTingHei-L-GBK", "FZYunDongHeiS-M-GB", "HYPPTiJ", "FZJDJW", "FZJingLeiS-R-GB", "FZQingKeBenYueSongS-R-GB",
        "FZXingKai-S04S", "HYNanGongJ", "FZYouXian-Z09S" };
    for (const char* name : names) {
        auto f = UIFont::fontWithName(name, 16);
        ASSERT_TRUE(f) << name;
        // The font keeps the name it was asked for although another family does the drawing: none
        // of the names above contains "CJK" or "WenQuanYi", yet the drawn family must contain one
        // of them.
        EXPECT_EQ(f->fontName(), name);
        EXPECT_EQ(f->pointSize(), 16);
        std::string fam = familyFor(f, "中");
        EXPECT_TRUE(fam.find("CJK") != std::string::npos || fam.find("WenQuanYi") != std::string::npos) << name << " draws with " << fam;
        EXPECT_GT(f->lineHeight(), 16);
    }
    // Unknown names give nil (the caller then takes the system font), which draws CJK too.
    EXPECT_FALSE(UIFont::fontWithName("NoSuchFont-Regular", 16));
    // An empty name counts as unknown too and does not fall back to a default font.
    EXPECT_FALSE(UIFont::fontWithName("", 16));
    auto sys = UIFont::systemFontOfSize(15);
    EXPECT_NE(familyFor(sys, "汉字").find("CJK"), std::string::npos);
    EXPECT_NE(familyFor(UIFont::boldSystemFontOfSize(15), "汉").find("CJK"), std::string::npos);
    EXPECT_TRUE(UIFont::boldSystemFontOfSize(15)->isBold());
    // Metrics scale with the size.
    auto f10 = UIFont::fontWithName("FZLanTingHei-L-GBK", 10), f20 = f10->fontWithSize(20);
    // Metrics must not be rounded to whole points: a height of 11.6 at size 10, rounded to 12,
    // would predict 24 for size 20 instead of 23.2.
    EXPECT_NEAR(f20->lineHeight(), 2 * f10->lineHeight(), 0.01);
    EXPECT_GT(f20->ascender(), 0);
    // The descender is measured from the baseline with up as positive, so it is negative.
    EXPECT_LT(f20->descender(), 0);
    EXPECT_GT(f20->capHeight(), 0);
}

TEST_F(TextTest, MeasuringIsDeterministicAndAgreesWithTheDrawnExtent)
{
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", 20);
    auto a = attrs(font);
    std::string text = "作品展示 Folio";
    // With both sides unlimited the text stays on one line. Measuring it twice must give identical
    // rectangles, not merely close ones.
    CGRect r1 = NSStringDrawing::boundingRectWithSize(text, { kMax, kMax }, 35, a);
    CGRect r2 = NSStringDrawing::boundingRectWithSize(text, { kMax, kMax }, 35, a);
    EXPECT_EQ(r1, r2);
    EXPECT_EQ(r1.origin, CGPointZero);
    // A single line is exactly as tall as the font's line height, with no spacing or padding
    // added.
    EXPECT_NEAR(r1.size.height, font->lineHeight(), 1e-9);
    // For a text that fits on one line, the options 1 and 35 give the same size.
    EXPECT_EQ(NSStringDrawing::boundingRectWithSize(text, { kMax, kMax }, 1, a).size, r1.size);
    auto img = draw({ 300, 60 }, [&] { NSStringDrawing::drawInRect(text, CGRectMake(10, 10, 300, 40), a); });
    CGRect ink = inkBox(img);
    ASSERT_FALSE(CGRectIsNull(ink));
    // The measured size is placed at the origin used for drawing, which makes it comparable with
    // the ink.
    CGRect box = CGRectMake(10, 10, r1.size.width, r1.size.height);
    // A negative inset grows the box by one pixel on each side, because antialiasing may colour a
    // partly covered pixel just outside the measured edge.
    EXPECT_TRUE(CGRectContainsRect(CGRectInset(box, -1, -1), ink)) << NSStringFromCGRect(ink) << " in " << NSStringFromCGRect(box);
    // Containment alone would also pass for a measure that is far too large, so the ink must fill
    // 85% of the width and, below, 70% of the point size, which is 14 of 20 pixels.
    EXPECT_GT(ink.size.width, r1.size.width * 0.85);
    EXPECT_GT(ink.size.height, font->pointSize() * 0.7);
    // drawAtPoint and the single-line measure agree too.
    CGSize one = NSStringDrawing::sizeWithAttributes(text, a);
    EXPECT_NEAR(one.width, r1.size.width, 1e-9);
    auto img2 = draw({ 300, 60 }, [&] { NSStringDrawing::drawAtPoint(text, { 10, 10 }, a); });
    // Drawing at a point and drawing in a roomy rectangle with the same origin must put the ink in
    // the same place.
    EXPECT_EQ(inkBox(img2), ink);
    // An empty text measures nothing but keeps a caret of one line (of the default font: an empty
    // attributed string holds no attributes).
    EXPECT_EQ(NSStringDrawing::boundingRectWithSize("", { kMax, kMax }, 35, a).size, CGSizeZero);
    TextLayout empty(NSAttributedString::create("", a), TextContainer::withOptions({ 100, kMax }, 35));
    EXPECT_NEAR(empty.caretRectForIndex(0).size.height, UIFont::fontWithName("Helvetica", 12)->lineHeight(), 1e-9);
    // The old form rounds up.
    CGSize old = NSStringDrawing::sizeWithFont(text, font);
    // Compared exactly, because both sides are whole numbers: a width of 146.2 becomes 147.
    EXPECT_EQ(old.width, std::ceil(r1.size.width));
    EXPECT_EQ(old.height, std::ceil(r1.size.height));
}

TEST_F(TextTest, KernAddsAfterEveryCharacter)
{
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", 16);
    std::string text = "中文字体";
    // The width without kerning is the baseline that the widths below are compared with.
    CGFloat base = NSStringDrawing::sizeWithAttributes(text, attrs(font)).width;
    for (double kern : { 2.0, -1.0, 10.0 }) {
        auto a = attrs(font);
        a[NSKernAttributeName] = kern;
        CGFloat w = NSStringDrawing::sizeWithAttributes(text, a).width;
        // Four characters get four kerns, the last one included, so a kern of 10 adds 40 and not
        // 30, and a kern of -1 takes away 4.
        EXPECT_NEAR(w, base + 4 * kern, 0.05) << "kern " << kern;
    }
}

TEST_F(TextTest, LineAndParagraphSpacingAddBetweenLines)
{
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", 16);
    CGFloat lh = font->lineHeight();
    std::string three = "第一行\n第二行\n第三行";
    CGFloat plain = NSStringDrawing::boundingRectWithSize(three, { kMax, kMax }, 35, attrs(font)).size.height;
    // Each newline starts a new line, and plain lines stack without a gap. The sums below build on
    // this.
    EXPECT_NEAR(plain, 3 * lh, 1e-6);
    auto spaced = NSParagraphStyle::defaultParagraphStyle();
    spaced->lineSpacing = 5;
    // Three lines have two gaps, so a spacing of 5 adds 10. Nothing is added after the last line.
    EXPECT_NEAR(NSStringDrawing::boundingRectWithSize(three, { kMax, kMax }, 35, attrs(font, spaced)).size.height, 3 * lh + 2 * 5, 1e-6);
    // A single line gets no spacing.
    EXPECT_NEAR(NSStringDrawing::boundingRectWithSize("一行", { kMax, kMax }, 35, attrs(font, spaced)).size.height, lh, 1e-6);
    // A new style is taken for each setting. The expected sum below holds only if the line spacing
    // of 5 set earlier does not carry over.
    auto para = NSParagraphStyle::defaultParagraphStyle();
    para->paragraphSpacing = 7;
    para->paragraphSpacingBefore = 3;
    // Every newline is a paragraph boundary. The 7 after one paragraph and the 3 before the next
    // add up to 10 at each of the two boundaries, so 20 in all; the outer edges of the text add
    // nothing.
    EXPECT_NEAR(NSStringDrawing::boundingRectWithSize(three, { kMax, kMax }, 35, attrs(font, para)).size.height, 3 * lh + 2 * (7 + 3), 1e-6);
    auto multiple = NSParagraphStyle::defaultParagraphStyle();
    multiple->lineHeightMultiple = 1.5;
    // Unlike spacing, the multiple applies to each line, so all three grow by half.
    EXPECT_NEAR(NSStringDrawing::boundingRectWithSize(three, { kMax, kMax }, 35, attrs(font, multiple)).size.height, 3 * lh * 1.5, 1e-6);
    auto limits = NSParagraphStyle::defaultParagraphStyle();
    limits->maximumLineHeight = 10;
    // The cap of 10 is below the font's natural height, so three lines take 30.
    EXPECT_NEAR(NSStringDrawing::boundingRectWithSize(three, { kMax, kMax }, 35, attrs(font, limits)).size.height, 30, 1e-6);
    // Zero lifts the maximum. Left at 10, it would conflict with the minimum of 40 set next.
    limits->maximumLineHeight = 0;
    limits->minimumLineHeight = 40;
    // The minimum raises each line to 40, which gives 120.
    EXPECT_NEAR(NSStringDrawing::boundingRectWithSize(three, { kMax, kMax }, 35, attrs(font, limits)).size.height, 120, 1e-6);
}

TEST_F(TextTest, OneGlyphColumnWrapsEveryCharacter)
{
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", 20);
    auto a = attrs(font);
    // The line height serves as the column width below. It has to hold one 20-point character but
    // not two.
    CGFloat h = NSStringDrawing::boundingRectWithSize("中", { kMax, kMax }, 35, a).size.height;
    // Column labels are one measured line height wide.
    auto s = NSAttributedString::create("竖排文字", a);
    TextLayout col(s, TextContainer::withOptions({ h, kMax }, 35));
    // Stops the test if the count is wrong, since the loop indexes the lines directly.
    ASSERT_EQ(col.lines().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        // Each line covers one UTF-16 unit, in text order and with no unit skipped.
        EXPECT_EQ(col.lines()[i].range, NSMakeRange(i, 1));
        EXPECT_NEAR(col.lines()[i].width, 20, 0.01);
    }
    EXPECT_NEAR(col.usedSize().height, 4 * h, 1e-6);
    // A space at a wrap point takes no row.
    TextLayout spaced(NSAttributedString::create("中 文", a), TextContainer::withOptions({ h, kMax }, 35));
    // The space is absorbed at the break, which leaves two lines rather than three.
    EXPECT_EQ(spaced.lines().size(), 2u);
    // Character wrapping breaks Latin words too.
    auto style = NSParagraphStyle::defaultParagraphStyle();
    style->lineBreakMode = NSLineBreakByCharWrapping;
    // At 20 points no two of these letters fit in a width of 14, so each one gets its own line
    // although there is no space to break at.
    TextLayout latin(NSAttributedString::create("abc", attrs(font, style)), TextContainer::withOptions({ 14, kMax }, 35));
    EXPECT_EQ(latin.lines().size(), 3u);
    // The drawn column stacks the characters from top to bottom.
    auto img = draw({ 40, 200 }, [&] { NSAttributedString::create("竖排文字", a)->drawInRect(CGRectMake(0, 0, h, 200)); });
    CGRect ink = inkBox(img);
    // Four rows are drawn. Ink taller than three of them shows that the fourth was reached, and
    // ink narrower than the column shows that no two characters stand side by side.
    EXPECT_GT(ink.size.height, 3 * h);
    EXPECT_LT(ink.size.width, h);
}

TEST_F(TextTest, WrappingAndTruncation)
{
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", 10);
    auto a = attrs(font);
    std::string text = "这是一段比较长的中文文字，用来检查换行和截断的效果。";
    // Sixty points hold about six characters of 10 points, so these 26 characters need well over
    // three lines.
    CGRect wrapped = NSStringDrawing::boundingRectWithSize(text, { 60, kMax }, 35, a);
    EXPECT_LE(wrapped.size.width, 60);
    // Subtracting 1e-6 keeps a rounding error from failing a height of exactly three lines.
    EXPECT_GT(wrapped.size.height, 3 * font->lineHeight() - 1e-6);
    // A height for two lines keeps two, the last one cut with "…".
    TextLayout two(NSAttributedString::create(text, a), TextContainer::withOptions({ 60, 2 * font->lineHeight() + 1 }, 35));
    // The container is one point taller than two lines, enough to absorb rounding but too little
    // for a third line.
    ASSERT_EQ(two.lines().size(), 2u);
    EXPECT_TRUE(two.isTruncated());
    EXPECT_TRUE(two.lines()[1].truncated);
    // The ellipsis has to fit inside the width as well, so characters must give way to it.
    EXPECT_LE(two.lines()[1].width, 60);
    // Tail truncation in the paragraph style makes the paragraph one line.
    auto tail = NSParagraphStyle::defaultParagraphStyle();
    tail->lineBreakMode = NSLineBreakByTruncatingTail;
    CGRect one = NSStringDrawing::boundingRectWithSize(text, { 60, kMax }, 35, attrs(font, tail));
    // The height is unlimited here, so it is the line break mode and not a lack of room that
    // limits the text to one line.
    EXPECT_NEAR(one.size.height, font->lineHeight(), 1e-6);
    EXPECT_LE(one.size.width, 60);
    // A label with two lines and tail truncation wraps the first and cuts the second.
    TextContainer label;
    // With an unlimited height, the line count below is what stops the layout.
    label.size = { 60, kMax };
    label.maximumNumberOfLines = 2;
    // The mode is set on the container and not in the text's paragraph style, where it would
    // reduce the paragraph to one line as above.
    label.labelLineBreakMode = NSLineBreakByTruncatingTail;
    TextLayout lab(NSAttributedString::create(text, a), label);
    ASSERT_EQ(lab.lines().size(), 2u);
    EXPECT_FALSE(lab.lines()[0].truncated);
    EXPECT_TRUE(lab.lines()[1].truncated);
}

TEST_F(TextTest, AlignmentPlacesLinesInTheBox)
{
    auto font = UIFont::systemFontOfSize(14);
    // The second value of each pair is the share of the free width that lies to the left of the
    // line.
    for (auto [al, expect] : { std::pair { NSTextAlignmentLeft, 0.0 }, { NSTextAlignmentCenter, 0.5 }, { NSTextAlignmentRight, 1.0 } }) {
        auto style = NSParagraphStyle::defaultParagraphStyle();
        style->alignment = al;
        TextLayout l(NSAttributedString::create("居中", attrs(font, style)), TextContainer::withOptions({ 200, kMax }, 35));
        ASSERT_EQ(l.lines().size(), 1u);
        EXPECT_NEAR(l.lines()[0].rect.origin.x, (200 - l.lines()[0].width) * expect, 1e-6);
    }
    // Right-to-left base direction: natural alignment is right.
    auto rtl = NSParagraphStyle::defaultParagraphStyle();
    // The alignment is deliberately left at its default, so the direction alone decides the side.
    rtl->baseWritingDirection = NSWritingDirectionRightToLeft;
    TextLayout r(NSAttributedString::create("abc", attrs(font, rtl)), TextContainer::withOptions({ 200, kMax }, 35));
    // The right edge of the line, not its start, must touch the edge of the box.
    EXPECT_NEAR(r.lines()[0].rect.origin.x + r.lines()[0].width, 200, 1e-6);
}

TEST_F(TextTest, RightToLeftOverrideMirrorsTheOrder)
{
    auto font = UIFont::systemFontOfSize(20);
    auto a = attrs(font);
    a[NSForegroundColorAttributeName] = UIColor::blackColor();
    // A copy of the plain attributes, so the direction is the single difference between the two
    // sets.
    auto rtl = a;
    rtl[NSWritingDirectionAttributeName] = std::vector<double> { 3 };
    auto drawnRTL = draw({ 100, 40 }, [&] { NSStringDrawing::drawAtPoint("上下", { 5, 5 }, rtl); });
    auto drawnSwapped = draw({ 100, 40 }, [&] { NSStringDrawing::drawAtPoint("下上", { 5, 5 }, a); });
    auto drawnPlain = draw({ 100, 40 }, [&] { NSStringDrawing::drawAtPoint("上下", { 5, 5 }, a); });
    // Counts the pixels in which the overridden text differs from the swapped text and from the
    // plain text.
    int diffSwapped = 0, diffPlain = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x) {
            diffSwapped += drawnRTL->pixelAt(x, y) != drawnSwapped->pixelAt(x, y);
            diffPlain += drawnRTL->pixelAt(x, y) != drawnPlain->pixelAt(x, y);
        }
    // The overridden "上下" must match a plain "下上" in every pixel, including its starting position.
    EXPECT_EQ(diffSwapped, 0);
    // Guards the check above: two blank pictures would also match, and an ignored attribute would
    // make this count zero.
    EXPECT_GT(diffPlain, 20);
}

TEST_F(TextTest, ColoursUnderlineStrikeAndObliqueness)
{
    auto font = UIFont::systemFontOfSize(20);
    auto s = NSMutableAttributedString::create("红蓝", attrs(font));
    // Each range covers one character, so the two colours meet between the glyphs.
    s->addAttribute(NSForegroundColorAttributeName, UIColor::redColor(), NSMakeRange(0, 1));
    s->addAttribute(NSForegroundColorAttributeName, UIColor::blueColor(), NSMakeRange(1, 1));
    auto img = draw({ 60, 40 }, [&] { s->drawAtPoint({ 0, 0 }); });
    int red = 0, blue = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            uint32_t p = img->pixelAt(x, y);
            // The pixel is read as ARGB. The limits admit nearly solid pixels of a clear colour
            // and pass over antialiased edges.
            if ((p >> 24) > 200 && (p >> 16 & 0xFF) > 200 && (p & 0xFF) < 50)
                red += x < 20;
            if ((p >> 24) > 200 && (p & 0xFF) > 200 && (p >> 16 & 0xFF) < 50)
                blue += x >= 20;
        }
    // A character is 20 points wide, so red was counted left of column 20 and blue from there on.
    // Swapped colours would leave both counts at zero.
    EXPECT_GT(red, 10);
    EXPECT_GT(blue, 10);
    // Underline adds ink below the baseline across the whole width.
    auto plain = NSAttributedString::create("一一", attrs(font));
    auto ua = attrs(font);
    ua[NSUnderlineStyleAttributeName] = 1.0;
    auto under = NSAttributedString::create("一一", ua);
    CGRect a = inkBox(draw({ 60, 40 }, [&] { plain->drawAtPoint({ 0, 0 }); }));
    CGRect b = inkBox(draw({ 60, 40 }, [&] { under->drawAtPoint({ 0, 0 }); }));
    // The character is a single horizontal stroke in the middle of its box, so the underline has
    // to lower the bottom edge of the ink by more than two pixels.
    EXPECT_GT(CGRectGetMaxY(b), CGRectGetMaxY(a) + 2);
    // Full stops have ink near the baseline and nowhere higher, so a line struck through the text
    // must raise the top edge of the ink.
    auto sa = attrs(font);
    sa[NSStrikethroughStyleAttributeName] = 1.0;
    CGRect c = inkBox(draw({ 60, 40 }, [&] { NSAttributedString::create("..", sa)->drawAtPoint({ 0, 0 }); }));
    CGRect d = inkBox(draw({ 60, 40 }, [&] { NSAttributedString::create("..", attrs(font))->drawAtPoint({ 0, 0 }); }));
    EXPECT_LT(c.origin.y, d.origin.y - 2); // the strike lies above the dots
    // Obliqueness slants the glyphs: the ink leans, the measure stays.
    auto oa = attrs(font);
    // A slant of 0.3 shifts the top of a stroke 15 pixels tall by about 4.5 pixels against its
    // foot. The upright stroke is thin, so the extra width shows clearly.
    oa[NSObliquenessAttributeName] = 0.3;
    auto slanted = draw({ 60, 40 }, [&] { NSAttributedString::create("丨", oa)->drawAtPoint({ 10, 0 }); });
    auto upright = draw({ 60, 40 }, [&] { NSAttributedString::create("丨", attrs(font))->drawAtPoint({ 10, 0 }); });
    EXPECT_GT(inkBox(slanted).size.width, inkBox(upright).size.width + 1);
}

TEST_F(TextTest, AttributedStringEditing)
{
    auto font = UIFont::systemFontOfSize(12);
    auto s = NSMutableAttributedString::create("ab😀cd", attrs(font));
    EXPECT_EQ(s->length(), 6u); // the emoji is two UTF-16 units
    // The range covers both halves of the emoji: "ab" takes units 0 and 1, the emoji 2 and 3, "cd"
    // 4 and 5.
    s->addAttribute(NSKernAttributeName, 2.0, NSMakeRange(2, 2));
    NSRange eff;
    // Index 3 is the second half of the emoji. The effective range is still the whole run,
    // starting at 2.
    auto at = s->attributesAtIndex(3, &eff);
    EXPECT_EQ(eff, NSMakeRange(2, 2));
    EXPECT_EQ(*NSAttributesNumber(at, NSKernAttributeName), 2.0);
    // Two units become three, so the emoji moves from index 2 to 3. The new characters take over
    // the font of the text they replace.
    s->replaceCharactersInRange(NSMakeRange(0, 2), "XYZ");
    EXPECT_EQ(s->string(), "XYZ😀cd");
    EXPECT_TRUE(NSAttributesFont(s->attributesAtIndex(0)));
    // Removes both halves of the emoji at its new position, and its kern with them.
    s->deleteCharactersInRange(NSMakeRange(3, 2));
    EXPECT_EQ(s->string(), "XYZcd");
    s->appendAttributedString(NSAttributedString::create("!", {}));
    EXPECT_EQ(s->string(), "XYZcd!");
    // An appended string keeps its own attributes: "!" came without any and does not inherit the
    // font before it.
    EXPECT_FALSE(NSAttributesFont(s->attributesAtIndex(5)));
    EXPECT_EQ(s->attributedSubstringFromRange(NSMakeRange(1, 3))->string(), "YZc");
    // The range reaches far beyond the six units of the text and is cut to its end.
    s->removeAttribute(NSFontAttributeName, NSMakeRange(0, 100));
    EXPECT_FALSE(NSAttributesFont(s->attributesAtIndex(0)));
    // With the font gone no attributes are left to tell the parts apart, so the runs merge into
    // one.
    EXPECT_EQ(s->runs().size(), 1u);
}

} // namespace

namespace {

// Text in black casting a red shadow 24 points down (clear of the text), blurred by `blur`.
CGImageRef shadowedText(CGFloat blur, CGFloat scale = 1)
{
    // The offset of 24 is larger than the 20-point font size, which is what moves the shadow clear
    // of the letters.
    auto shadow = NSShadow::create();
    shadow->shadowOffset = CGSizeMake(0, 24);
    shadow->shadowBlurRadius = blur;
    shadow->shadowColor = UIColor::redColor();
    NSAttributes a { { NSFontAttributeName, UIFont::systemFontOfSize(20) }, { NSShadowAttributeName, shadow } };
    // The size is in points, so at scale 2 the picture has 180 x 140 pixels and row numbers
    // double.
    UIGraphicsBeginImageContextWithOptions({ 90, 70 }, false, scale);
    NSAttributedString::create("HIH", a)->drawAtPoint({ 10, 0 });
    auto img = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return img->CGImage();
}

// Summary of the shadow's pixels: the outermost columns, the number of partly covered pixels, the
// highest alpha and the alpha total. The start values describe an empty picture, for which redOnly
// is true, so callers check that the sum is above zero first.
struct ShadowInk {
    int x0 = INT32_MAX, x1 = -1, soft = 0, peak = 0;
    long sum = 0;
    bool redOnly = true;
};

// The shadow's pixels: those below row `top`.
ShadowInk shadowInk(const CGImageRef& img, int top)
{
    ShadowInk s;
    for (int y = top; y < (int)img->height(); ++y)
        for (int x = 0; x < (int)img->width(); ++x) {
            uint32_t p = img->pixelAt(x, y);
            int a = int(p >> 24);
            if (a == 0)
                continue;
            // Any non-zero alpha extends the bounds, so the faint outer reach of a blur is
            // included.
            s.x0 = std::min(s.x0, x), s.x1 = std::max(s.x1, x);
            // Partly covered means an alpha from 9 to 159, which leaves out both near-invisible
            // and nearly solid pixels.
            s.soft += a > 8 && a < 160;
            s.peak = std::max(s.peak, a);
            s.sum += a;
            // The colour is not scaled by alpha, so even a faint shadow pixel must read as almost
            // pure red. The small margins allow for rounding.
            s.redOnly = s.redOnly && (p & 0xFF) <= 3 && (p >> 8 & 0xFF) <= 3 && (p >> 16 & 0xFF) >= 240; // unpremultiplied
        }
    return s;
}

} // namespace

TEST_F(TextTest, ShadowBlurRadiusSoftensTheTextShadow)
{
    // Where the text itself ends: below it only the shadow draws.
    NSAttributes plain { { NSFontAttributeName, UIFont::systemFontOfSize(20) } };
    // Uses the same canvas, font and origin as the shadowed text, so the rows found here also
    // apply to it.
    CGRect text = inkBox(draw({ 90, 70 }, [&] { NSAttributedString::create("HIH", plain)->drawAtPoint({ 10, 0 }); }));
    ASSERT_FALSE(CGRectIsNull(text));
    // The maximum is already the first row below the counted ink; one more row keeps faint edge
    // pixels of the black text out.
    int top = int(CGRectGetMaxY(text)) + 1;
    ASSERT_LT(top, int(text.origin.y) + 24) << "the shadow must start below the text for this check";

    ShadowInk hard = shadowInk(shadowedText(0), top), soft = shadowInk(shadowedText(6), top);
    // Both sums must be positive before the colour checks mean anything and before the ratio below
    // divides by one of them.
    ASSERT_GT(hard.sum, 0);
    ASSERT_GT(soft.sum, 0);
    EXPECT_TRUE(hard.redOnly);
    EXPECT_TRUE(soft.redOnly);
    // Unblurred: the stems are solid. Blurred (deviation 3): the same coverage, spread wider and
    // softer, with no solid pixel left in 2-point stems.
    EXPECT_EQ(hard.peak, 255);
    EXPECT_LT(soft.peak, 230);
    // A blur radius of 6 must carry the shadow at least 5 pixels further out on the left and,
    // below, on the right.
    EXPECT_GE(hard.x0 - soft.x0, 5);
    EXPECT_GE(soft.x1 - hard.x1, 5);
    EXPECT_GT(soft.soft, 3 * hard.soft);
    // Blurring spreads the alpha but neither adds nor removes it, so the totals agree within 5%.
    EXPECT_NEAR(double(soft.sum) / double(hard.sum), 1.0, 0.05);
    // At scale 2 the blur covers twice the pixels.
    ShadowInk two = shadowInk(shadowedText(6, 2), 2 * top);
    // Subtracting the unblurred width leaves what the blur added. If the widths at scale 1 are 40
    // and 54, the blur added 14, so at scale 2 the width should be 80 + 28 = 108, give or take 4.
    EXPECT_NEAR(double(two.x1 - two.x0) - 2 * (hard.x1 - hard.x0), 2 * double((soft.x1 - soft.x0) - (hard.x1 - hard.x0)), 4);
}
