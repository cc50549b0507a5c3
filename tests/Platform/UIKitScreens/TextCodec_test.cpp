#include "ScreensTest.h"

#include <Foundation/NSString.h>
#include <UIKit/NSAttributedString.h>
#include <UIKit/TextLayout.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>
#include <UIKit/UITextField.h>

#include <string>
#include <vector>

namespace {

using TextCodecTest = ScreensTest;

// Malformed UTF-8 between "a" and "b": each maximal ill-formed subsequence reads as one U+FFFD.
struct Malformed {
    const char* name;
    std::string bytes;
    std::u16string reads; // what the bytes read as
};

const std::vector<Malformed> kMalformed = {
    { "overlongNul", "\xC0\x80", u"\uFFFD\uFFFD" },                  // C0 never begins a sequence
    { "pastLastCodePoint", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD" }, // F4 takes 80-8F next
    { "truncatedThreeBytes", "\xE2\x82", u"\uFFFD" },                 // well begun, cut short: one
    { "truncatedFourBytes", "\xF0\x9F\x98", u"\uFFFD" },
    { "surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD" },          // ED takes 80-9F next
    { "overlongSlash", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD" },      // E0 takes A0-BF next
    { "strayContinuations", "\x80\xBF", u"\uFFFD\uFFFD" },
    { "neverValidByte", "\xFF", u"\uFFFD" },
    { "fiveByteForm", "\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD" },
    { "truncatedThenValid", "\xE4\xB8\xE4\xB8\xAD", u"\uFFFD\u4E2D" }, // 中 after a cut-short one
    { "validThenStray", "\xF0\x9F\x98\x80\x80", u"\U0001F600\uFFFD" },
    { "wellFormed", "\xE4\xB8\xAD\xF0\x9F\x98\x80", u"\u4E2D\U0001F600" }, // the control case
};

std::shared_ptr<UILabel> labelWith(const std::string& text)
{
    auto label = UILabel::create(CGRectMake(0, 0, 200, 30));
    label->setBackgroundColor(UIColor::whiteColor());
    label->setFont(UIFont::systemFontOfSize(16));
    label->setText(text);
    return label;
}

bool samePixels(const CGImageRef& a, const CGImageRef& b)
{
    if (!a || !b || a->width() != b->width() || a->height() != b->height())
        return false;
    for (size_t y = 0; y < a->height(); ++y)
        for (size_t x = 0; x < a->width(); ++x)
            if (a->pixelAt(x, y) != b->pixelAt(x, y))
                return false;
    return true;
}

size_t inkedPixels(const CGImageRef& img)
{
    size_t n = 0;
    for (size_t y = 0; y < img->height(); ++y)
        for (size_t x = 0; x < img->width(); ++x)
            if ((img->pixelAt(x, y) >> 8 & 0xFF) < 128)
                ++n;
    return n;
}

class RecordingDelegate : public UITextFieldDelegate {
public:
    bool shouldChangeCharactersInRange(UITextField&, NSRange range, const std::string&) override
    {
        ranges.push_back(range);
        return true;
    }
    std::vector<NSRange> ranges;
};

} // namespace

TEST_F(TextCodecTest, MalformedTextReadsTheSameInStringsAttributedTextFieldsAndLabels)
{
    for (const auto& c : kMalformed) {
        SCOPED_TRACE(c.name);
        for (bool atEnd : { false, true }) {
            SCOPED_TRACE(atEnd ? "at the end" : "before b");
            // A sequence cut short at the end of the text reads as it does before an ASCII byte.
            const std::string bytes = "a" + c.bytes + (atEnd ? "" : "b");
            const std::u16string reads = u"a" + c.reads + (atEnd ? u"" : u"b");
            const std::string repaired = NSString::fromUTF16(reads);
            const size_t units = reads.size();

            // NSString: length, UTF-16 form, repair, and the byte offsets its cuts use.
            EXPECT_EQ(NSString::length(bytes), units);
            EXPECT_EQ(NSString::toUTF16(bytes), reads);
            EXPECT_EQ(NSString::sanitizedUTF8(bytes), repaired);
            EXPECT_EQ(NSString::isValidUTF8(bytes), std::string(c.name) == "wellFormed");
            EXPECT_EQ(NSString::byteOffsetOfIndex(bytes, units), bytes.size());
            EXPECT_EQ(NSString::byteOffsetOfIndex(bytes, 1), 1u);
            EXPECT_EQ(NSString::toUTF16(NSString::fromUTF16(NSString::toUTF16(bytes))), reads) << "round trip";

            // NSAttributedString: the same units, and its text is the repaired one.
            auto attributed = NSAttributedString::create(bytes);
            EXPECT_EQ(attributed->length(), units);
            EXPECT_EQ(attributed->utf16(), reads);
            EXPECT_EQ(attributed->string(), repaired);

            // A text field: the caret ends after every unit, and replacing exactly the malformed
            // part's units leaves "a", the typed text and "b".
            auto field = UITextField::create(CGRectMake(0, 0, 200, 30));
            auto delegate = std::make_shared<RecordingDelegate>();
            field->setDelegate(delegate);
            window->addSubview(field);
            field->setText(bytes);
            EXPECT_EQ(field->selectedRange(), (NSRange { units, 0 }));
            ASSERT_TRUE(field->becomeFirstResponder());
            field->setSelectedRange(NSRange { 1, c.reads.size() });
            field->insertText("x");
            ASSERT_EQ(delegate->ranges.size(), 1u);
            EXPECT_EQ(delegate->ranges[0], (NSRange { 1, c.reads.size() }));
            EXPECT_EQ(field->text(), atEnd ? "ax" : "axb");
            EXPECT_EQ(field->selectedRange(), (NSRange { 2, 0 }));
            field->resignFirstResponder();
            field->removeFromSuperview();

            // A label: one line over every unit, the caret after the last at the line's end, and
            // the same picture as the repaired text.
            auto label = labelWith(bytes);
            TextContainer box;
            box.size = CGSizeMake(200, 30);
            TextLayout layout(label->attributedText(), box);
            ASSERT_EQ(layout.lines().size(), 1u);
            EXPECT_EQ(layout.lines()[0].range, (NSRange { 0, units }));
            EXPECT_NEAR(layout.caretRectForIndex(units).origin.x, layout.lines()[0].width, 0.5);
            EXPECT_EQ(layout.indexForPoint(CGPointMake(199, 10)), units);
            auto repairedLabel = labelWith(repaired);
            EXPECT_EQ(label->sizeThatFits(CGSizeMake(200, 30)), repairedLabel->sizeThatFits(CGSizeMake(200, 30)));
            auto drawn = host->renderView(label);
            ASSERT_TRUE(drawn);
            EXPECT_GT(inkedPixels(drawn), 20u);
            EXPECT_TRUE(samePixels(drawn, host->renderView(repairedLabel)));
        }
    }
}
