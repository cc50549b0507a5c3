#pragma once
// A mask of a page (categories 57 and 60): a coloured, optionally pictured, translucent and turned
// panel lying over the page content in its place in the page's media order. It takes no touches
// and has no delegate. A special mask shows only its colour: its picture clips the picture element
// of its media group instead.
#include <Edit/View/EditCellViews/RZEditBasicView.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class UIColor;
class UIImageView;

class RZEditMaskView : public RZEditBasicView {
public:
    static std::shared_ptr<RZEditMaskView> initWithFrame(CGRect frame = CGRectZero);
    // A slot's or media's SpecialMask, which the service sends as a flag, a number or a text.
    static bool isSpecialMask(const Json& value);

    const std::optional<std::string>& url() const { return m_url; }
    // Loads the picture into imageView, unless the text is empty or the mask is special.
    void setUrl(const std::optional<std::string>& url);
    const std::shared_ptr<UIColor>& Color() const { return m_Color; }
    // The element's background; nil gives a clear one.
    void setColor(const std::shared_ptr<UIColor>& color);
    double viewAlpha() const { return m_viewAlpha; }
    // 0 leaves the element fully opaque.
    void setViewAlpha(double alpha);
    // Made on first read with the element's bounds then, aspect fill, added to the element.
    std::shared_ptr<UIImageView> imageView();
    bool hasImageView() const { return m_imageView != nullptr; }

    void layoutSubviews() override;

    // The clipping of a view by a mask picture: only where the picture is opaque stays visible.
    // A picture with no contents (a failed download, an undecodable answer) gives no mask, so a
    // missing mask leaves the view shown whole rather than hiding it.
    static bool installMask(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIImage>& picture);
    // Loads the picture at `url` (percent-escaped) and installs it as the view's mask; `done` tells
    // whether a mask was installed.
    static void clipViewWithMaskURL(const std::shared_ptr<UIView>& view, const std::string& url, std::function<void(bool installed)> done = {});

protected:
    explicit RZEditMaskView(CGRect frame) : RZEditBasicView(frame) {}

private:
    std::optional<std::string> m_url;
    std::shared_ptr<UIColor> m_Color;
    double m_viewAlpha = 0;
    std::shared_ptr<UIImageView> m_imageView;
};
