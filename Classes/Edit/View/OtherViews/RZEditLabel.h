#pragma once
// The two views a styled text element draws its text with. RZEditLabel: horizontal text in one
// attributed label whose font size, line spacing and letter spacing are scaled together until the
// text, each hard line unbroken, fills the label in its tighter direction. RZEditLabels: vertical
// text, one column label per line (the first line on the right, or on the left for alignment 10),
// each one character wide so the characters stack, scaled so the block and the longest column fit.
//
// A view serves one element: setMedia once, then setSelfText / setText with the sizes the last
// layout left, so the sizes always describe the drawn text. The attributes are only ever added to:
// a colour or font that cannot be made keeps the entry of the previous build.
//
// Two guards keep a text from vanishing for good: both views take the sizes and build their
// attributes before an empty text stops setMedia (the first text typed later is laid out from the
// element's size), and a layout in a view without area changes nothing (the next one with area
// fits the text again instead of dividing sizes that went to 0).
#include <Edit/Model/RZPublishMedias.h>
#include <UIKit/NSAttributedString.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIView.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The measuring both views use: the bounding box in an unlimited box with options 0x23
// (line-fragment origin, font leading, truncated last line).
CGSize RZEditLabelMeasure(const std::string& text, const NSAttributes& attributes);

class RZEditLabel : public UILabel {
public:
    static std::shared_ptr<RZEditLabel> initWithFrame(CGRect frame);

    const std::string& fontName() const { return m_fontName; }
    // Does not lay the text out again.
    void setFontName(const std::string& name) { m_fontName = name; }
    void setMedia(const std::shared_ptr<RZPublishMedias>& media);
    void setSelfText(const std::string& text);
    void setttingAttributed();

    const NSAttributes& Attributed() const { return m_attributed; }
    const std::shared_ptr<RZPublishMedias>& media() const { return m_media; }
    const std::optional<std::string>& selfText() const { return m_selfText; }
    float fontSize = 0;
    float LetterSpace = 0;
    float LineHeight = 0;

protected:
    explicit RZEditLabel(CGRect frame);

private:
    bool fit(const std::string& text);
    std::optional<std::string> m_selfText;
    std::shared_ptr<RZPublishMedias> m_media;
    NSAttributes m_attributed;
    std::string m_fontName;
};

class RZEditLabels : public UIView {
public:
    static std::shared_ptr<RZEditLabels> initWithFrame(CGRect frame);

    const std::string& fontName() const { return m_fontName; }
    void setFontName(const std::string& name) { m_fontName = name; }
    void setMedia(const std::shared_ptr<RZPublishMedias>& media);
    void setText(const std::string& text);
    void setttingAttributed();
    // UTF-16 length with every U+0020 removed (other white space counts).
    int64_t getTextLengthWith(const std::string& text) const;
    // maxLengthText := the longest (UTF-16, spaces counted; the later of equals); none for no lines.
    void getMaxLengthTextWith(const std::vector<std::string>& lines);

    const NSAttributes& Attributed() const { return m_attributed; }
    const std::shared_ptr<RZPublishMedias>& media() const { return m_media; }
    const std::optional<std::string>& text() const { return m_text; }
    const std::optional<std::string>& maxLengthText() const { return m_maxLengthText; }
    const std::vector<std::shared_ptr<UILabel>>& lables() const { return m_lables; }
    float LetterSpace = 0;
    float LineHeight = 0;
    float fontSize = 0;

protected:
    explicit RZEditLabels(CGRect frame);

private:
    // The scale that makes the block of n columns and the longest column fit; 0 when nothing fits.
    double scaleFor(const std::vector<std::string>& lines);
    void divideSizes(double scale);
    void layOutColumn(const std::shared_ptr<UILabel>& label, const std::string& line, size_t k, size_t n);
    void buildColumns(const std::vector<std::string>& lines);
    std::optional<std::string> m_text;
    std::shared_ptr<RZPublishMedias> m_media;
    NSAttributes m_attributed;
    std::optional<std::string> m_maxLengthText;
    std::string m_fontName;
    std::vector<std::shared_ptr<UILabel>> m_lables;
};
