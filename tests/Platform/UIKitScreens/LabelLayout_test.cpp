/*
 * Checks that labels are measured and drawn anew when something that affects their text changes,
 * and keep their picture when nothing does. The drawing tests put a view in the fixture's window,
 * render the screen through the host and then look at the dark pixels or at the contents of the
 * label's layer. The measuring tests compare sizeThatFits with a newly made reference label.
 * Measures are shared between labels, so the answer under test has to be taken first, then the
 * shared measures discarded, and only then the reference asked.
 */
#include "ScreensTest.h"

#include <UIKit/NSAttributedString.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>
#include <QuartzCore/CALayer.h>

#include <functional>

namespace {

using LabelLayoutTest = ScreensTest;

// The horizontal extent (points) of dark pixels in a row band of the screen (scale 2).
std::pair<double, double> inkColumns(const CGImageRef& screen, double top, double bottom)
{
    // The two start the wrong way round, so a band without ink comes back with its right end at
    // -0.5, far below its left. The caller's check that hi is above lo catches that.
    int lo = INT32_MAX, hi = -1;
    for (int y = int(top * 2); y < int(bottom * 2); ++y)
        for (int x = 0; x < int(screen->width()); ++x)
            if ((screen->pixelAt(size_t(x), size_t(y)) >> 8 & 0xFF) < 128) {
                // Both ends are pixel columns that hold ink themselves, so columns 80 to 119 come
                // back as 40.0 and 59.5 points.
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
    return { lo / 2.0, hi / 2.0 };
}

} // namespace

TEST_F(LabelLayoutTest, AResizedLabelLaysItsTextOutAgainRatherThanStretchingTheOldPicture)
{
    window->setBackgroundColor(UIColor::whiteColor());
    auto label = UILabel::create(CGRectMake(0, 100, 100, 30));
    label->setText(std::string("Folio"));
    label->setFont(UIFont::systemFontOfSize(20));
    label->setTextAlignment(NSTextAlignmentCenter);
    window->addSubview(label);
    auto [lo1, hi1] = inkColumns(host->renderScreen(), 100, 130);
    ASSERT_GT(hi1, lo1);
    // The label spans 0 to 100, so centred text has its middle near 50. The tolerance leaves room
    // for the blank margins of the outer glyphs.
    EXPECT_NEAR((lo1 + hi1) / 2, 50, 3);

    label->setFrame(CGRectMake(0, 100, 300, 30)); // no new text
    auto [lo2, hi2] = inkColumns(host->renderScreen(), 100, 130);
    EXPECT_NEAR((lo2 + hi2) / 2, 150, 3) << "centred in the new width";
    // This is the check that tells the two apart: an old picture stretched to 300 points would
    // also be centred at 150, but three times as wide.
    EXPECT_NEAR(hi2 - lo2, hi1 - lo1, 2) << "the same size of text, not stretched";
}

TEST_F(LabelLayoutTest, AMeasureKeptForTheSameTextFollowsEveryChangeThatMovesIt)
{
    const std::string longText = "一段要换行的很长很长的文字，在窄的地方会折成好几行";
    auto label = UILabel::create();
    label->setText(longText);
    label->setNumberOfLines(0);
    const CGSize narrow = CGSizeMake(80, 0);
    const CGSize first = label->sizeThatFits(narrow);
    // Asked twice with nothing changed, so a kept measure has to agree with the one first worked
    // out.
    EXPECT_EQ(label->sizeThatFits(narrow), first);
    // Each change against a label made fresh with the same settings.
    struct Case {
        const char* what;
        std::function<void(UILabel&)> change;
        CGSize box;
    };
    const std::vector<Case> cases = {
        { "wider room", [](UILabel&) {}, CGSizeMake(300, 0) },
        { "other text", [](UILabel& l) { l.setText(std::string("短")); }, narrow },
        { "bigger font", [](UILabel& l) { l.setFont(UIFont::systemFontOfSize(30)); }, narrow },
        { "one line", [](UILabel& l) { l.setNumberOfLines(1); }, narrow },
        { "two lines", [](UILabel& l) { l.setNumberOfLines(2); }, narrow },
        { "attributed", [](UILabel& l) { l.setAttributedText(NSAttributedString::create("长长长长长长长长长长长长", { { NSFontAttributeName, UIFont::systemFontOfSize(12) } })); }, narrow },
        { "plain again", [&](UILabel& l) { l.setText(longText); }, narrow },
    };
    // The reference: a label never measured, given every change so far, its text laid out afresh
    // (nothing kept by any label).
    std::vector<std::function<void(UILabel&)>> applied;
    // The changes pile up on the one label, so their order matters: at "one line" the text is
    // already "短" in size 30. That is why the reference is given the whole of `applied` and not
    // just the latest change.
    for (const Case& c : cases) {
        c.change(*label);
        applied.push_back(c.change);
        // Has to come before the shared measures are discarded; afterwards this label too might be
        // laid out afresh, and a stale measure would go unnoticed.
        const CGSize got = label->sizeThatFits(c.box);
        auto reference = UILabel::create();
        reference->setText(longText);
        reference->setNumberOfLines(0);
        for (const auto& change : applied)
            change(*reference);
        UILabel::discardSharedMeasures();
        const CGSize want = reference->sizeThatFits(c.box);
        EXPECT_EQ(got, want) << c.what;
        EXPECT_EQ(label->sizeThatFits(c.box), want) << c.what << ", asked again";
    }
    // If sizeThatFits gave the same size for everything, every comparison above would still hold;
    // this one would not.
    EXPECT_NE(first, label->sizeThatFits(CGSizeMake(300, 0)));
}

TEST_F(LabelLayoutTest, ALabelLikeOneMeasuredBeforeGetsTheMeasureOfItsOwnSettings)
{
    // A text measured once by one label; then labels that differ from it in one setting each. Every
    // answer must be that of its own text laid out afresh, not the earlier label's.
    const std::string text = "返回编辑 a title to measure";
    // The common starting point of the three labels in each round; a case then changes one thing
    // on top of it.
    auto configure = [&](UILabel& l) {
        l.setText(text);
        l.setFont(UIFont::systemFontOfSize(17));
        l.setNumberOfLines(0);
    };
    const CGSize box = CGSizeMake(90, 0);
    struct Case {
        const char* what;
        std::function<void(UILabel&)> change;
        CGSize box;
    };
    const std::vector<Case> cases = {
        { "the same settings", [](UILabel&) {}, box },
        { "other text", [](UILabel& l) { l.setText(std::string("返回编辑 a title to measure!")); }, box },
        { "other font size", [](UILabel& l) { l.setFont(UIFont::systemFontOfSize(16)); }, box },
        { "bold font", [](UILabel& l) { l.setFont(UIFont::boldSystemFontOfSize(17)); }, box },
        { "other family", [](UILabel& l) { l.setFont(UIFont::fontWithName("FZLanTingHei-L-GBK", 17)); }, box },
        { "one line", [](UILabel& l) { l.setNumberOfLines(1); }, box },
        { "two lines", [](UILabel& l) { l.setNumberOfLines(2); }, box },
        { "wrapping by character", [](UILabel& l) { l.setLineBreakMode(NSLineBreakByCharWrapping); }, box },
        { "wider box", [](UILabel&) {}, CGSizeMake(200, 0) },
        { "low box", [](UILabel&) {}, CGSizeMake(90, 20) },
        { "a shadow", [](UILabel& l) { l.shadowColor = UIColor::blackColor(); l.shadowOffset = CGSizeMake(0, 3); }, box },
    };
    // Unlike in the test before, every round makes new labels, so the cases don't build on each
    // other and can be reordered.
    for (const Case& c : cases) {
        auto earlier = UILabel::create();
        configure(*earlier);
        // The result is dropped: the call is there to leave a measure behind that the next label
        // could wrongly be given.
        earlier->sizeThatFits(box);
        auto label = UILabel::create();
        configure(*label);
        c.change(*label);
        const CGSize got = label->sizeThatFits(c.box);
        auto fresh = UILabel::create();
        configure(*fresh);
        c.change(*fresh);
        UILabel::discardSharedMeasures();
        // `got` was taken while the earlier label's measure could still be found, this one after
        // it was discarded. A setting overlooked in the sharing shows up as a difference between
        // them.
        EXPECT_EQ(got, fresh->sizeThatFits(c.box)) << c.what;
    }
}

TEST_F(LabelLayoutTest, SettingWhatALabelAlreadyShowsKeepsItsPictureAndAChangeDrawsAgain)
{
    window->setBackgroundColor(UIColor::whiteColor());
    auto label = UILabel::create(CGRectMake(0, 100, 200, 30));
    label->setText(std::string("Folio"));
    label->setFont(UIFont::systemFontOfSize(20));
    label->setTextColor(UIColor::colorWithRed(0.2, 0.3, 0.4, 1));
    label->setNumberOfLines(2);
    window->addSubview(label);
    host->renderScreen();
    const auto first = label->layer()->contents();
    ASSERT_TRUE(first);

    // Equal values (new objects for the font and the colour) leave the picture as it is.
    label->setText(std::string("Folio"));
    label->setFont(UIFont::systemFontOfSize(20));
    label->setTextColor(UIColor::colorWithRed(0.2, 0.3, 0.4, 1));
    // Alignment and line break mode were not set before, so this line and the one for the line
    // break rely on left and truncating tail being a label's initial values.
    label->setTextAlignment(NSTextAlignmentLeft);
    label->setNumberOfLines(2);
    label->setLineBreakMode(NSLineBreakByTruncatingTail);
    // Looked at before rendering, since drawing a layer clears its needsDisplay flag.
    EXPECT_FALSE(label->layer()->needsDisplay());
    host->renderScreen();
    EXPECT_EQ(label->layer()->contents(), first);

    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        { "text", [&] { label->setText(std::string("Folio2")); } },
        { "no text", [&] { label->setText(std::nullopt); } },
        { "empty text", [&] { label->setText(std::string()); } },
        { "font", [&] { label->setFont(UIFont::systemFontOfSize(21)); } },
        { "colour", [&] { label->setTextColor(UIColor::redColor()); } },
        { "alignment", [&] { label->setTextAlignment(NSTextAlignmentCenter); } },
        { "lines", [&] { label->setNumberOfLines(1); } },
        { "line break", [&] { label->setLineBreakMode(NSLineBreakByWordWrapping); } },
    };
    // The changes pile up here as well. After "empty text" the label has no characters, so the
    // font, colour and later cases change nothing to be seen, yet each must ask for drawing and
    // end with new contents.
    for (const auto& c : cases) {
        const auto before = label->layer()->contents();
        c.change();
        EXPECT_TRUE(label->layer()->needsDisplay()) << c.what;
        host->renderScreen();
        EXPECT_NE(label->layer()->contents(), before) << c.what;
    }

    // Plain text again after an attributed one is a change, though the characters are the same.
    label->setAttributedText(NSAttributedString::create("Folio", NSAttributes { { NSForegroundColorAttributeName, UIColor::blueColor() } }));
    host->renderScreen();
    // The attributed text was rendered first, so the flag checked below can come only from this
    // call.
    label->setText(std::string("Folio"));
    EXPECT_TRUE(label->layer()->needsDisplay());
}

TEST_F(LabelLayoutTest, AButtonsNewTitleShadowIsDrawnThoughItsTitleStaysTheSame)
{
    window->setBackgroundColor(UIColor::whiteColor());
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(20, 100, 200, 40));
    button->setTitle(std::string("Folio"), UIControlStateNormal);
    button->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
    window->addSubview(button);
    host->renderScreen();
    const auto plain = button->titleLabel()->layer()->contents();
    ASSERT_TRUE(plain);
    button->setTitleShadowColor(UIColor::redColor(), UIControlStateNormal);
    // The offset is assigned on the title label directly and nobody calls setNeedsDisplay, so the
    // new picture has to come from the shadow settings themselves.
    button->titleLabel()->shadowOffset = CGSizeMake(0, 3);
    host->renderScreen();
    EXPECT_NE(button->titleLabel()->layer()->contents(), plain);
}
