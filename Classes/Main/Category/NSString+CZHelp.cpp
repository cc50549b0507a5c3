/*
 * Measures a text in one font by asking NSStringDrawing for its bounding rectangle.
 */
#include <Main/Category/NSString+CZHelp.h>

#include <UIKit/NSStringDrawing.h>
#include <UIKit/UIFont.h>

namespace NSStringCZHelp {

CGSize sizeWithFont(const std::string& text, const std::shared_ptr<UIFont>& font, CGSize andMaxSize)
{
    NSAttributes attributes;
    // A null font is left out of the attributes, so the drawing code's own default font is
    // measured.
    if (font)
        attributes[NSFontAttributeName] = font;
    return NSStringDrawing::boundingRectWithSize(text, andMaxSize, NSStringDrawingUsesLineFragmentOrigin, attributes).size;
}

} // namespace NSStringCZHelp
