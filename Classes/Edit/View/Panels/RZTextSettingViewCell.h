#pragma once
// One swatch of the text style panel: a font swatch (a sample glyph in its font inside a grey
// ring) or a colour swatch (a disc of its colour inside a ring). Marked, a font swatch turns grey
// with a white glyph and a colour swatch's disc shrinks to 0.7 inside its ring.
#include <UIKit/UICollectionViewCell.h>

#include <memory>
#include <string>

class UIColor;
class UILabel;

class RZTextSettingViewCell : public UICollectionViewCell {
public:
    static std::shared_ptr<RZTextSettingViewCell> create(CGRect frame = CGRectZero);

    // 2 font swatch; 3 or 4 colour swatch (the collection's tag).
    int64_t type() const { return m_type; }
    void setType(int64_t type);
    std::shared_ptr<UIColor> color() const { return m_color; }
    void setColor(const std::shared_ptr<UIColor>& color);
    const std::string& fontName() const { return m_fontName; }
    void setFontName(const std::string& fontName);
    bool isWhite() const { return m_isWhite; }
    void setIsWhite(bool white) { m_isWhite = white; }
    const std::string& colorStr() const { return m_colorStr; }
    void setColorStr(const std::string& s) { m_colorStr = s; }
    void setSelected(bool selected) override;

    std::shared_ptr<UIView> backView;  // the ring, on top
    std::shared_ptr<UILabel> label;    // the glyph
    std::shared_ptr<UIView> colorView; // the disc

    // The glyph every font swatch shows.
    static constexpr const char* sampleGlyph = "字";

    void layoutSubviews() override;

protected:
    explicit RZTextSettingViewCell(CGRect frame);
    void stupSubviews();

private:
    int64_t m_type = 0;
    std::shared_ptr<UIColor> m_color;
    std::string m_fontName;
    bool m_isWhite = false;
    std::string m_colorStr;
};
