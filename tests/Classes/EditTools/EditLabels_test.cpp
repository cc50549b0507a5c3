// The styled text labels: fitted sizes, the attribute rules, the vertical columns, what the
// rendered text shows (slant, underline, strike-through, the right-to-left override, stacking,
// colour), and the two layout faults (empty text at set-up, a layout without area).
#include "support/FolioTest.h"

#include <CoreGraphics/CGImage.h>
#include <Edit/View/OtherViews/RZEditLabel.h>
#include <Host/HeadlessHost.h>
#include <UIKit/NSParagraphStyle.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>

#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

// The helpers below pass this name to the views, and the fit test builds its size-20 font from it
// too. The two must agree, or the natural size measured there would belong to another typeface
// than the label's.
const std::string kFont = "FZLanTingHei-L-GBK";

// Builds the smallest element the tests need. The colour is fixed because RenderedStyles looks for
// exactly this value among the pixels; change both together. Its red, 0xd8 = 216, is above the
// limit of 200 in ink(), so a full stroke counts as ink through its green, 0x2c = 44.
std::shared_ptr<RZPublishMedias> media(const std::string& text, int64_t size = 20, int64_t alignment = 0, int64_t style = 0, int64_t direction = 0)
{
    auto m = std::make_shared<RZPublishMedias>();
    m->Text = text;
    m->Size = size;
    m->Color = "#d82c33";
    m->TextAlignment = alignment;
    m->FontStyle = style;
    m->FontDirection = direction;
    return m;
}

// The font name goes in before the media because setMedia already fits the text: callers read
// fontSize and Attributed() straight afterwards with no layout call between. Set the other way
// round, the first fit would measure without the wanted font.
std::shared_ptr<RZEditLabel> label(CGRect frame, const std::shared_ptr<RZPublishMedias>& m, const std::string& font = kFont)
{
    auto l = RZEditLabel::initWithFrame(frame);
    l->setFontName(font);
    l->setMedia(m);
    return l;
}

// The vertical counterpart of label(), with the same order of calls. The view splits its text at
// newlines and keeps one label per line, which tests reach through lables().
std::shared_ptr<RZEditLabels> columns(CGRect frame, const std::shared_ptr<RZPublishMedias>& m)
{
    auto v = RZEditLabels::initWithFrame(frame);
    v->setFontName(kFont);
    v->setMedia(m);
    return v;
}

// Gives each test its own headless host and a way to turn a view into pixels. The base fixture is
// set up before the host and torn down after it, so the host lives wholly inside the base
// fixture's lifetime.
class EditLabelsTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        HostOptions options;
        options.statusBar = false;
        host = std::make_unique<HeadlessHost>(options);
    }
    void TearDown() override
    {
        host.reset();
        FolioTest::TearDown();
    }
    // Paints the view's background white first, replacing whatever it had, since ink() tells text
    // from background by darkness alone. With FOLIO_KEEP_PNG set to a directory, the picture is
    // also written there as name.png, so two renders sharing a name would overwrite each other.
    CGImageRef render(const std::shared_ptr<UIView>& v, const std::string& name)
    {
        v->setBackgroundColor(UIColor::whiteColor());
        auto picture = host->renderView(v);
        if (const char* keep = std::getenv("FOLIO_KEEP_PNG"))
            keepPicture(picture, std::string(keep) + "/" + name + ".png");
        return picture;
    }
    // Only declared here; the body follows the UIImage and NSData includes further down.
    static void keepPicture(const CGImageRef& picture, const std::string& path);
    // Pixels that are clearly ink (not white).
    static bool ink(uint32_t p) { return ((p >> 16) & 0xff) < 200 || ((p >> 8) & 0xff) < 200; }
    std::unique_ptr<HeadlessHost> host;
};

} // namespace

#include <UIKit/UIImage.h>
#include <Foundation/NSData.h>

// The class lives in an unnamed namespace, but its member may be defined out here because the
// global namespace encloses it.
void EditLabelsTest::keepPicture(const CGImageRef& picture, const std::string& path)
{
    // When no PNG data comes back nothing is written and the test goes on: keeping a picture is a
    // side product, not something a test checks.
    if (auto png = UIImagePNGRepresentation(UIImage::imageWithCGImage(picture, 1, UIImageOrientationUp)))
        NSData::writeToFile(*png, path);
}

namespace {

// Checks the fit by measuring again with the attributes the label ended up with. Dividing the used
// size by the frame gives one ratio per side, and the larger must be 1: the text touches one side
// and does not overflow the other.
TEST_F(EditLabelsTest, HorizontalTextIsScaledUntilItsTighterSideFills)
{
    struct Case {
        const char* text;
        CGRect frame;
    } cases[] = {
        { "你好世界", CGRectMake(0, 0, 200, 100) },     // width decides
        { "你好世界", CGRectMake(0, 0, 400, 40) },      // height decides
        { "第一行\n第二行更长一些", CGRectMake(0, 0, 240, 120) },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto l = label(c.frame, media(c.text));
        const CGSize used = RZEditLabelMeasure(c.text, l->Attributed());
        const double rW = used.width / c.frame.size.width, rH = used.height / c.frame.size.height;
        // The tolerance is relative: 1e-3 of a 200-point width is 0.2 points.
        EXPECT_NEAR(std::max(rW, rH), 1, 1e-3);
        EXPECT_LE(std::min(rW, rH), 1 + 1e-3);
        EXPECT_GT(l->fontSize, 0);
        EXPECT_TRUE(l->attributedText());
        EXPECT_EQ(l->attributedText()->string(), c.text);
    }

    // Twice as wide as the text needs and exactly as high: the sizes stay.
    auto probe = label(CGRectMake(0, 0, 100, 100), media("你好"));
    // A copy of the label's attributes with the font put back to size 20, because the probe's own
    // font has already been scaled to its 100 x 100 frame. Measuring with it gives the size the
    // text has before fitting.
    NSAttributes at20 = probe->Attributed();
    at20[NSFontAttributeName] = UIFont::fontWithName(kFont, 20);
    const CGSize natural = RZEditLabelMeasure("你好", at20);
    // The ratios here are 0.5 for the width and 1 for the height. The larger one decides, so the
    // scale is 1 and the size stays exactly 20, which is why the check needs no tolerance.
    auto wide = label(CGRectMake(0, 0, 2 * natural.width, natural.height), media("你好", 20, 1));
    EXPECT_EQ(wide->fontSize, 20);
    EXPECT_EQ(wide->textAlignment(), NSTextAlignmentCenter);

    // The same text and frame again leaves the sizes; a new frame refits.
    auto l = label(CGRectMake(0, 0, 200, 200), media("你好世界"));
    const float fitted = l->fontSize;
    l->setSelfText("你好世界");
    EXPECT_FLOAT_EQ(l->fontSize, fitted);
    // Only the width is halved. Four characters on one line are limited by width in both frames,
    // so the font size halves as well. The text is set again after the new frame because that call
    // does the fitting.
    l->setFrame(CGRectMake(0, 0, 100, 200));
    l->setSelfText("你好世界");
    EXPECT_NEAR(l->fontSize, fitted / 2, fitted * 0.01);
    EXPECT_EQ(l->selfText(), "你好世界");
    // An empty text changes nothing, not even the kept text.
    l->setSelfText("");
    EXPECT_EQ(l->selfText(), "你好世界");
}

TEST_F(EditLabelsTest, AttributesFollowTheStyleDirectionAndSpacingRules)
{
    // FontStyle is matched as a whole value, not as bit flags: 2, 4 and 8 each switch on one
    // style, while 6 and 12, which would be sums of two of them, switch on none. Direction 1 adds
    // the right-to-left entry; direction 2, used for the columns, adds nothing to a plain label.
    struct Case {
        int64_t style, direction;
        bool oblique, underline, strike, rtl;
    } cases[] = {
        { 0, 0, false, false, false, false },
        { 2, 0, true, false, false, false },
        { 4, 0, false, true, false, false },
        { 8, 0, false, false, true, false },
        { 6, 0, false, false, false, false },
        { 12, 0, false, false, false, false },
        { 0, 1, false, false, false, true },
        { 0, 2, false, false, false, false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.style << "/" << c.direction);
        auto l = label(CGRectMake(0, 0, 200, 60), media("文字", 20, 0, c.style, c.direction));
        const auto& a = l->Attributed();
        auto number = [&](const std::string& key) { return NSAttributesNumber(a, key); };
        EXPECT_EQ(number(NSObliquenessAttributeName) != nullptr, c.oblique);
        if (c.oblique) {
            // This is 0.3 stored as a float and widened to double, so comparing with a plain 0.3
            // would fail.
            EXPECT_EQ(*number(NSObliquenessAttributeName), 0.30000001192092896);
        }
        EXPECT_EQ(number(NSUnderlineStyleAttributeName) != nullptr, c.underline);
        EXPECT_EQ(number(NSStrikethroughStyleAttributeName) != nullptr, c.strike);
        auto direction = NSAttributesNumbers(a, NSWritingDirectionAttributeName);
        EXPECT_EQ(direction != nullptr, c.rtl);
        if (c.rtl) {
            // 3 combines NSWritingDirectionRightToLeft (1) with NSWritingDirectionOverride (2).
            // The override part is what reverses even characters that normally run left to right.
            EXPECT_EQ(*direction, std::vector<double> { 3 });
        }
    }

    // The kern: the spacing truncated to whole points, held inside a signed byte.
    struct Kern {
        // Truncation goes towards zero, so -1.5 becomes -1 and not -2. A spacing of 0.4 becomes 0,
        // yet the kern entry is still written, as the assertion in the loop requires.
        double spacing, kern;
    } kerns[] = { { 2.9, 2 }, { -1.5, -1 }, { 0.4, 0 }, { 127.9, 127 }, { 500, 127 }, { -500, -128 } };
    for (auto& k : kerns) {
        auto l = RZEditLabel::initWithFrame(CGRectMake(0, 0, 100, 40));
        l->setFontName(kFont);
        l->LetterSpace = float(k.spacing);
        // No media is set on this label, so the assigned LetterSpace reaches the attributes
        // without a fit in between, and the kern can be compared exactly.
        l->setttingAttributed();
        ASSERT_TRUE(NSAttributesNumber(l->Attributed(), kCTKernAttributeName));
        EXPECT_EQ(*NSAttributesNumber(l->Attributed(), kCTKernAttributeName), k.kern) << k.spacing;
    }
    // A LetterSpace of 500 set up through the media draws with the clamped kern, not a wild one.
    auto wild = media("AB");
    wild->LetterSpace = 500;
    auto l = label(CGRectMake(0, 0, 300, 60), wild);
    EXPECT_LE(std::fabs(*NSAttributesNumber(l->Attributed(), kCTKernAttributeName)), 128);

    // Paragraph style: alignment and line spacing; the vertical view uses paragraph spacings.
    auto centred = label(CGRectMake(0, 0, 200, 60), media("文字", 20, 2));
    auto style = NSAttributesParagraphStyle(centred->Attributed());
    ASSERT_TRUE(style);
    EXPECT_EQ(style->alignment, NSTextAlignmentRight);
    EXPECT_EQ(style->lineSpacing, double(centred->LineHeight));
    auto vertical = media("竖排", 20, 1);
    vertical->LetterSpace = 4;
    // The vertical view turns LetterSpace into space before and after paragraphs and writes no
    // kern at all, so code reading the kern from these attributes must cope with a missing entry.
    auto v = columns(CGRectMake(0, 0, 100, 200), vertical);
    auto vstyle = NSAttributesParagraphStyle(v->Attributed());
    ASSERT_TRUE(vstyle);
    EXPECT_EQ(vstyle->paragraphSpacing, double(v->LetterSpace));
    EXPECT_EQ(vstyle->paragraphSpacingBefore, double(v->LetterSpace));
    EXPECT_EQ(NSAttributesNumber(v->Attributed(), kCTKernAttributeName), nullptr);
}

TEST_F(EditLabelsTest, AFontOrColourThatCannotBeMadeKeepsThePreviousEntry)
{
    auto m = media("文字");
    auto l = label(CGRectMake(0, 0, 200, 60), m);
    const auto font = NSAttributesFont(l->Attributed());
    ASSERT_TRUE(font);
    // Setting the name does not rebuild the attributes; the explicit call after it does. The
    // unknown font then leaves the old entry in place, so the text always has a font to be
    // measured and drawn with.
    l->setFontName("No Such Font");
    l->setttingAttributed();
    ASSERT_TRUE(NSAttributesFont(l->Attributed()));
    EXPECT_EQ(NSAttributesFont(l->Attributed())->fontName(), font->fontName());

    // Colours: empty draws clear, "#12" white.
    struct Colour {
        std::optional<std::string> text;
        double r, g, b, a;
    } colours[] = { { std::string(""), 0, 0, 0, 0 }, { std::nullopt, 0, 0, 0, 0 }, { std::string("#12"), 1, 1, 1, 1 },
        { std::string("#29b76d"), 0x29 / 255.0, 0xb7 / 255.0, 0x6d / 255.0, 1 } };
    for (auto& c : colours) {
        // The label reads the colour from the media object it was given, so changing that object
        // and rebuilding the attributes is enough; setMedia is not called again.
        m->Color = c.text;
        l->setttingAttributed();
        auto colour = NSAttributesColor(l->Attributed(), NSForegroundColorAttributeName);
        ASSERT_TRUE(colour);
        CGFloat r, g, b, a;
        colour->getRed(&r, &g, &b, &a);
        EXPECT_NEAR(a, c.a, 1e-9) << c.text.value_or("(none)");
        // With an alpha of 0 the colour components make no visible difference, so they are
        // compared only for the opaque cases.
        if (c.a > 0) {
            EXPECT_NEAR(r, c.r, 1e-9);
            EXPECT_NEAR(g, c.g, 1e-9);
            EXPECT_NEAR(b, c.b, 1e-9);
        }
    }
}

// An element created with no text yet still takes its sizes and attributes, so the first text
// typed later is laid out from the element's size and shows.
TEST_F(EditLabelsTest, EmptyTextAtSetUpStillTakesTheSizes)
{
    auto m = media("", 24);
    m->LineHeight = 3;
    m->LetterSpace = 1;
    auto l = label(CGRectMake(0, 0, 200, 60), m);
    EXPECT_EQ(l->fontSize, 24);
    EXPECT_EQ(l->LineHeight, 3);
    EXPECT_EQ(l->LetterSpace, 1);
    EXPECT_TRUE(NSAttributesFont(l->Attributed()));
    l->setSelfText("后来输入的文字");
    EXPECT_GT(l->fontSize, 5);
    auto picture = render(l, "label-typed-later");
    size_t inked = 0;
    for (size_t y = 0; y < CGImageGetHeight(picture); ++y)
        for (size_t x = 0; x < CGImageGetWidth(picture); ++x)
            inked += ink(picture->pixelAt(x, y));
    // At two pixels per point the picture has 400 x 120 = 48000 pixels, so 500 is about one
    // percent: enough to prove that glyphs were drawn without depending on their exact shapes.
    EXPECT_GT(inked, 500u);

    auto vm = media("", 24, 0, 0, 2);
    auto v = columns(CGRectMake(0, 0, 100, 200), vm);
    EXPECT_EQ(v->fontSize, 24);
    EXPECT_TRUE(NSAttributesFont(v->Attributed()));
    // The view was set up without text; this first text has two lines and must produce two
    // columns.
    v->setText("竖排\n文字");
    EXPECT_GT(v->fontSize, 5);
    EXPECT_EQ(v->lables().size(), 2u);
}

// A layout in a view without area changes nothing; the next layout with area fits the text again.
TEST_F(EditLabelsTest, ALayoutWithoutAreaChangesNothing)
{
    // The fit divides by the frame's sides, so a frame without area must be left out of it. The
    // size stays at the element's 20, both here and below, where only the height is 0.
    auto l = label(CGRectMake(0, 0, 0, 0), media("你好世界", 20));
    EXPECT_EQ(l->fontSize, 20);
    l->setFrame(CGRectMake(0, 0, 200, 0));
    l->setSelfText("你好世界");
    EXPECT_EQ(l->fontSize, 20);
    l->setFrame(CGRectMake(0, 0, 200, 60));
    l->setSelfText("你好世界");
    const CGSize used = RZEditLabelMeasure("你好世界", l->Attributed());
    EXPECT_NEAR(std::max(used.width / 200, used.height / 60), 1, 1e-3);

    auto v = columns(CGRectMake(0, 0, 100, 200), media("一二三\n四五", 20, 0, 0, 2));
    const float size = v->fontSize;
    ASSERT_EQ(v->lables().size(), 2u);
    // A copy of the list of shared pointers. Comparing it later checks that the very same label
    // objects are still in use, not merely labels with equal content.
    const auto kept = v->lables();
    v->setFrame(CGRectMake(0, 0, 0, 200));
    v->setText("一二三\n四五");
    EXPECT_EQ(v->fontSize, size);
    EXPECT_EQ(v->lables(), kept);
    // Both sides are halved, so the size halves whichever of them limits the text.
    v->setFrame(CGRectMake(0, 0, 50, 100));
    v->setText("一二三\n四五");
    EXPECT_NEAR(v->fontSize, size / 2, size * 0.01);
    EXPECT_EQ(v->lables(), kept) << "the same number of lines reuses the columns";
}

TEST_F(EditLabelsTest, SizeZeroOrOnlySpacesDrawsNothing)
{
    auto countInk = [&](const CGImageRef& p) {
        size_t n = 0;
        for (size_t y = 0; y < CGImageGetHeight(p); ++y)
            for (size_t x = 0; x < CGImageGetWidth(p); ++x)
                n += ink(p->pixelAt(x, y));
        return n;
    };
    EXPECT_EQ(countInk(render(label(CGRectMake(0, 0, 200, 60), media("文字", 0)), "label-size-zero")), 0u);
    EXPECT_EQ(countInk(render(label(CGRectMake(0, 0, 200, 60), media("   ", 20)), "label-spaces")), 0u);
    // Both lines hold nothing but spaces, so neither has a character to draw, although the newline
    // still divides the text in two.
    auto v = columns(CGRectMake(0, 0, 100, 200), media("   \n ", 20, 0, 0, 2));
    EXPECT_EQ(countInk(render(v, "columns-spaces")), 0u);
    EXPECT_EQ(countInk(render(columns(CGRectMake(0, 0, 100, 200), media("文字", 0, 0, 0, 2)), "columns-size-zero")), 0u);
}

TEST_F(EditLabelsTest, LengthsAndTheLongestLine)
{
    auto v = RZEditLabels::initWithFrame(CGRectMake(0, 0, 100, 100));
    // Spaces are left out of the length but a tab counts, so "a\tb" is 3. Characters are counted
    // in UTF-16 units: the emoji takes two, which makes "😀 x" 2 + 1 = 3.
    struct Row {
        const char* text;
        int64_t length;
    } rows[] = { { "a b c", 3 }, { "   ", 0 }, { "", 0 }, { "a\tb", 3 }, { "中 文", 2 }, { "😀 x", 3 } };
    for (auto& r : rows)
        EXPECT_EQ(v->getTextLengthWith(r.text), r.length) << r.text;

    // On a tie the later line wins, so "cd" replaces "ab".
    v->getMaxLengthTextWith({ "ab", "cd" });
    EXPECT_EQ(v->maxLengthText(), "cd");
    v->getMaxLengthTextWith({ "a b", "abc", "ab" });
    EXPECT_EQ(v->maxLengthText(), "abc");
    v->getMaxLengthTextWith({ "😀", "abc" });
    EXPECT_EQ(v->maxLengthText(), "abc");
    // Unlike getTextLengthWith, this comparison counts spaces: "a  " has 3 against 2 for "ab".
    // Without its spaces it would have 1 and lose.
    v->getMaxLengthTextWith({ "a  ", "ab" });
    EXPECT_EQ(v->maxLengthText(), "a  ");
    // An empty list clears the result of the previous call instead of keeping it.
    v->getMaxLengthTextWith({});
    EXPECT_EQ(v->maxLengthText(), std::nullopt);
}

TEST_F(EditLabelsTest, ColumnFramesFollowTheAlignment)
{
    const double W = 300;
    // Gives the expected left edge of line k, where the pitch is column width plus LineHeight.
    // With a pitch of 40 the block is 120 wide, so the first line stands at 0 for alignment 10, at
    // 80 for 0, at 90 + 80 = 170 for 1 and at 180 + 80 = 260 for 2. The block includes the gap
    // after its last column.
    struct Case {
        int64_t alignment;
        std::function<double(double pitch, size_t k)> x;
    } cases[] = {
        { 10, [](double p, size_t k) { return p * double(k); } },
        { 0, [](double p, size_t k) { return p * double(2 - k); } },
        { 1, [W](double p, size_t k) { return (W - 3 * p) / 2 + p * double(2 - k); } },
        { 2, [W](double p, size_t k) { return (W - 3 * p) + p * double(2 - k); } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.alignment);
        auto m = media("一二\n三四\n五六", 20, c.alignment, 0, 2);
        // A spacing other than 0 makes the pitch differ from the column width, so a gap that was
        // lost or counted twice would show in the positions.
        m->LineHeight = 6;
        auto v = columns(CGRectMake(0, 0, W, 200), m);
        ASSERT_EQ(v->lables().size(), 3u);
        // Columns are made first line first for 10, last line first otherwise.
        const std::string first = c.alignment == 10 ? "一二" : "五六";
        EXPECT_EQ(v->lables().front()->attributedText()->string(), first);
        for (auto& col : v->lables()) {
            const std::string line = col->attributedText()->string();
            // The line number comes from the text, not from the position in lables(), because the
            // order of that list depends on the alignment.
            const size_t k = line == "一二" ? 0 : line == "三四" ? 1 : 2;
            const CGRect f = col->frame();
            const double pitch = f.size.width + double(v->LineHeight);
            EXPECT_NEAR(f.origin.x, c.x(pitch, k), 1e-6) << line;
            EXPECT_EQ(f.origin.y, 0);
            // Each line here has two characters and each character gets a square cell, so a column
            // is twice as high as it is wide.
            EXPECT_NEAR(f.size.height, 2 * f.size.width, 1e-9);
            EXPECT_EQ(col->textAlignment(), NSTextAlignmentCenter);
            EXPECT_EQ(col->numberOfLines(), 0);
        }
    }

    // Five lines where three columns stand: the three go and five are made; the same text again
    // reuses the five.
    auto v = columns(CGRectMake(0, 0, 300, 200), media("一\n二\n三", 20, 0, 0, 2));
    // Holding the old labels keeps them alive after the view lets go of them, so their missing
    // superview can be checked below.
    auto three = v->lables();
    v->setText("一\n二\n三\n四\n五");
    ASSERT_EQ(v->lables().size(), 5u);
    EXPECT_EQ(v->subviews().size(), 5u);
    for (auto& old : three)
        EXPECT_EQ(old->superview(), nullptr);
    auto five = v->lables();
    // The lines are different but their number is not, and the number alone decides whether the
    // columns are reused.
    v->setText("五\n四\n三\n二\n一");
    EXPECT_EQ(v->lables(), five);
    EXPECT_EQ(v->lables()[0]->attributedText()->string(), "五");
}

// The styles on the picture.
TEST_F(EditLabelsTest, RenderedStyles)
{
    // Returns, from top to bottom, the rows whose longest unbroken run of ink reaches the minimum.
    // In the result front() is therefore the highest such row and back() the lowest.
    auto rowsWithInk = [&](const CGImageRef& p, size_t minimumRun) {
        std::vector<size_t> rows;
        for (size_t y = 0; y < CGImageGetHeight(p); ++y) {
            size_t run = 0, best = 0;
            for (size_t x = 0; x < CGImageGetWidth(p); ++x) {
                run = ink(p->pixelAt(x, y)) ? run + 1 : 0;
                best = std::max(best, run);
            }
            if (best >= minimumRun)
                rows.push_back(y);
        }
        return rows;
    };
    const CGRect frame = CGRectMake(0, 0, 240, 60);
    auto plain = render(label(frame, media("Hill Hill", 20)), "label-plain");
    auto underlined = render(label(frame, media("Hill Hill", 20, 0, 4)), "label-underline");
    auto struck = render(label(frame, media("Hill Hill", 20, 0, 8)), "label-strike");
    // Plain text has no long unbroken run of ink (glyphs and the word gap break it); a line under
    // or through it runs along nearly the whole text.
    size_t from = SIZE_MAX, to = 0;
    for (size_t y = 0; y < CGImageGetHeight(plain); ++y)
        for (size_t x = 0; x < CGImageGetWidth(plain); ++x)
            if (ink(plain->pixelAt(x, y))) {
                from = std::min(from, x);
                to = std::max(to, x);
            }
    // If the plain picture had no ink, from would still be SIZE_MAX and to 0, and the test stops
    // here before the subtraction below could wrap around.
    ASSERT_LT(from, to);
    const size_t long_run = size_t(0.9 * double(to - from));
    EXPECT_TRUE(rowsWithInk(plain, long_run).empty());
    auto under = rowsWithInk(underlined, long_run);
    auto strike = rowsWithInk(struck, long_run);
    ASSERT_FALSE(under.empty());
    ASSERT_FALSE(strike.empty());
    EXPECT_GT(under.front(), strike.back()) << "the underline lies below the strike-through";
    // The limits are fractions of the picture height. For 120 pixel rows the underline must start
    // below row 72 and the strike-through between rows 36 and 84.
    EXPECT_GT(under.front(), CGImageGetHeight(underlined) * 0.6);
    EXPECT_LT(strike.front(), CGImageGetHeight(struck) * 0.7);
    EXPECT_GT(strike.front(), CGImageGetHeight(struck) * 0.3);

    // Obliqueness: the ink of upright strokes leans right going up.
    auto lean = [&](const CGImageRef& p) {
        auto meanX = [&](size_t y0, size_t y1) {
            double sum = 0, n = 0;
            for (size_t y = y0; y < y1; ++y)
                for (size_t x = 0; x < CGImageGetWidth(p); ++x)
                    if (ink(p->pixelAt(x, y))) {
                        sum += double(x);
                        ++n;
                    }
            return n ? sum / n : 0.0;
        };
        const size_t h = CGImageGetHeight(p);
        return meanX(h / 4, h / 2) - meanX(h / 2, 3 * h / 4);
    };
    auto upright = render(label(frame, media("IIII", 20)), "label-upright");
    auto slanted = render(label(frame, media("IIII", 20, 0, 2)), "label-oblique");
    EXPECT_NEAR(lean(upright), 0, 1.5);
    EXPECT_GT(lean(slanted), 5);

    // The right-to-left override draws the characters in reverse order.
    auto rtl = render(label(frame, media("文字AB", 20, 0, 0, 1)), "label-rtl");
    auto reversed = render(label(frame, media("BA字文", 20)), "label-reversed");
    auto forward = render(label(frame, media("文字AB", 20)), "label-forward");
    // If the override works, the picture matches "BA字文" drawn plainly and differs from the forward
    // text. Small differences at glyph edges are tolerated up to a tenth. If the override were
    // ignored, differForward would be 0 and the strict comparison would fail.
    size_t differ = 0, differForward = 0;
    for (size_t y = 0; y < CGImageGetHeight(rtl); ++y)
        for (size_t x = 0; x < CGImageGetWidth(rtl); ++x) {
            differ += ink(rtl->pixelAt(x, y)) != ink(reversed->pixelAt(x, y));
            differForward += ink(rtl->pixelAt(x, y)) != ink(forward->pixelAt(x, y));
        }
    EXPECT_LT(differ, differForward / 10);

    // Ink colour: the cores of the strokes carry the element's colour.
    size_t exact = 0;
    for (size_t y = 0; y < CGImageGetHeight(plain); ++y)
        for (size_t x = 0; x < CGImageGetWidth(plain); ++x)
            exact += plain->pixelAt(x, y) == 0xFFD82C33u;
    EXPECT_GT(exact, 50u);
}

TEST_F(EditLabelsTest, RenderedColumnsStackWithTheFirstLineRightmost)
{
    for (int64_t alignment : { 0, 10 }) {
        SCOPED_TRACE(alignment);
        auto v = columns(CGRectMake(0, 0, 160, 240), media("一二三\n四", 20, alignment, 0, 2));
        auto p = render(v, alignment == 10 ? "columns-left" : "columns-right");
        // Ink height of each half: the three-character column is the tall one.
        auto inkHeight = [&](size_t x0, size_t x1) {
            size_t top = SIZE_MAX, bottom = 0;
            for (size_t y = 0; y < CGImageGetHeight(p); ++y)
                for (size_t x = x0; x < x1; ++x)
                    if (ink(p->pixelAt(x, y))) {
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
            return top == SIZE_MAX ? 0 : bottom - top;
        };
        // The block hangs flush left; find where its columns are.
        const auto& labels = v->lables();
        ASSERT_EQ(labels.size(), 2u);
        double tallX = 0, shortX = 0;
        // Finds the columns by their text, since the order of the labels changes with the
        // alignment.
        for (auto& l : labels)
            (l->attributedText()->string() == "一二三" ? tallX : shortX) = l->frame().origin.x;
        if (alignment == 10)
            EXPECT_LT(tallX, shortX);
        else
            EXPECT_GT(tallX, shortX);
        const double s = 2;
        // The dividing line lies in the middle of the gap after the left column, converted from
        // points to pixels. With a left edge of 0, a width of 76 and a LineHeight of 4 it is (0 +
        // 76 + 2) * 2 = 156.
        const size_t mid = size_t((std::min(tallX, shortX) + labels[0]->frame().size.width + double(v->LineHeight) / 2) * s);
        const size_t left = inkHeight(0, mid), right = inkHeight(mid, CGImageGetWidth(p));
        if (alignment == 10)
            EXPECT_GT(left, 2 * right);
        else
            EXPECT_GT(right, 2 * left);
        // The bound is only half the height because "一" is a single stroke in the middle of its
        // cell, so the ink starts well below the top of the column.
        EXPECT_GT(std::max(left, right), CGImageGetHeight(p) / 2) << "the long column fills the height";
    }
}

} // namespace
