#pragma once
// Pictures in docs/ that a test draws: compared pixel for pixel and rewritten (atomically) only when
// the drawing changed, so the documents follow the code without churning on every run.
#include <CoreGraphics/CGImage.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSData.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace folio_test {

// The small grey caption over each part of a sheet.
inline std::shared_ptr<UILabel> sheetCaption(const std::string& text, CGRect frame)
{
    auto label = UILabel::create(frame);
    label->setText(text);
    label->setFont(UIFont::fontWithName("FZLanTingHei-L-GBK", 12));
    label->setTextColor(UIColor::colorWithRed(61 / 255.0, 66 / 255.0, 69 / 255.0, 1));
    return label;
}

inline bool samePixels(const CGImageRef& a, const CGImageRef& b)
{
    if (CGImageGetWidth(a) != CGImageGetWidth(b) || CGImageGetHeight(a) != CGImageGetHeight(b))
        return false;
    for (size_t y = 0; y < CGImageGetHeight(a); ++y)
        for (size_t x = 0; x < CGImageGetWidth(a); ++x)
            if (a->pixelAt(x, y) != b->pixelAt(x, y))
                return false;
    return true;
}

// Writes `picture` to docs/<name> when the file there shows anything else, then checks the file.
inline void keepDocPictureInStep(const CGImageRef& picture, const std::string& name)
{
    const std::string png = CGImageEncodePNG(picture);
    ASSERT_FALSE(png.empty());
    const auto docs = std::filesystem::path(NSBundle::mainBundle()->bundlePath()).parent_path() / "docs";
    ASSERT_TRUE(std::filesystem::is_directory(docs)) << docs;
    const std::string out = (docs / name).string();
    auto existing = NSData::dataWithContentsOfFile(out);
    auto shown = existing ? CGImageCreateWithData(*existing) : nullptr;
    if (!shown || !samePixels(shown, picture)) {
        ASSERT_TRUE(NSData::writeToFile(png, out));
    }
    auto written = NSData::dataWithContentsOfFile(out);
    ASSERT_TRUE(written);
    auto reread = CGImageCreateWithData(*written);
    ASSERT_TRUE(reread);
    EXPECT_TRUE(samePixels(reread, picture)) << out << " shows what the code draws";
}

} // namespace folio_test
