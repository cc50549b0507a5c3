#pragma once
// Fonts by the names the app uses. The bundle's font names and the platform's own names map, in the
// one table Resources/Fonts/fonts.json, to installed font families (Noto CJK, WenQuanYi), so every
// known name draws real CJK glyphs. Metrics come from the font files through pango and do not
// depend on the screen (no hinting), so measurements are the same on every run.
#include <CoreGraphics/CGGeometry.h>
#include <Foundation/NSObject.h>

#include <memory>
#include <string>
#include <vector>

typedef struct _PangoFontDescription PangoFontDescription;

class UIFont : public NSObject {
public:
    // nullptr for a name that is neither in the font table nor an installed family.
    static std::shared_ptr<UIFont> fontWithName(const std::string& fontName, CGFloat fontSize);
    static std::shared_ptr<UIFont> systemFontOfSize(CGFloat fontSize);
    static std::shared_ptr<UIFont> boldSystemFontOfSize(CGFloat fontSize);
    static std::shared_ptr<UIFont> italicSystemFontOfSize(CGFloat fontSize);
    // The names of the font table (bundle and platform names).
    static std::vector<std::string> knownFontNames();
    ~UIFont() override;

    std::shared_ptr<UIFont> fontWithSize(CGFloat fontSize) const;
    const std::string& fontName() const { return m_name; }
    const std::string& familyName() const { return m_familyName; }
    CGFloat pointSize() const { return m_size; }
    // Metrics in points: ascender above the baseline (positive), descender below (negative).
    CGFloat ascender() const { return m_ascender; }
    CGFloat descender() const { return m_descender; }
    CGFloat leading() const { return m_leading; }
    // ascender - descender + leading.
    CGFloat lineHeight() const { return m_ascender - m_descender + m_leading; }
    CGFloat capHeight() const { return m_capHeight; }
    CGFloat xHeight() const { return m_xHeight; }
    bool isEqual(const std::shared_ptr<UIFont>& other) const;

    // For the text engine: the installed family list it draws with and its pango description.
    const std::string& resolvedFamilies() const { return m_families; }
    const PangoFontDescription* pangoDescription() const { return m_desc; }
    bool isBold() const { return m_bold; }
    bool isItalic() const { return m_italic; }

protected:
    UIFont(std::string name, std::string familyName, std::string families, bool bold, bool italic, CGFloat size);

private:
    std::string m_name, m_familyName, m_families;
    bool m_bold = false, m_italic = false;
    CGFloat m_size = 0;
    CGFloat m_ascender = 0, m_descender = 0, m_leading = 0, m_capHeight = 0, m_xHeight = 0;
    PangoFontDescription* m_desc = nullptr;
};
