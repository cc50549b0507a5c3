/*
 * Declares a control whose look comes from tables keyed by control state, with the label and image
 * views made lazily on top. The getters for the current title, colour and images resolve the same
 * tables for state() that updateContent uses, so they agree with what it puts in the views.
 * Buttons come from the two static factories, since the constructor is protected.
 */
#pragma once
// A push button: a title, an image and a background image for each control state (a state without
// its own falls back to the normal one), laid out in the content rectangle with edge insets.
// Subclasses may override where the title and the image go.
#include <UIKit/UIControl.h>

#include <UIKit/NSAttributedString.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

class UIColor;
class UIImage;
class UIImageView;
class UILabel;

// The button's own code tests only for custom and system. The other kinds get the 18 point font
// and, with no colour set, a white title; rounded rect is the same value as system.
enum UIButtonType {
    UIButtonTypeCustom = 0,
    UIButtonTypeSystem = 1,
    UIButtonTypeRoundedRect = UIButtonTypeSystem,
    UIButtonTypeDetailDisclosure = 2,
    UIButtonTypeInfoLight = 3,
    UIButtonTypeInfoDark = 4,
    UIButtonTypeContactAdd = 5,
};

class UIButton : public UIControl {
public:
    static std::shared_ptr<UIButton> buttonWithType(UIButtonType type);
    static std::shared_ptr<UIButton> create(CGRect frame = CGRectZero);

    UIButtonType buttonType() const { return m_type; }

    void setTitle(const std::optional<std::string>& title, unsigned state);
    std::optional<std::string> titleForState(unsigned state) const;
    void setTitleColor(const std::shared_ptr<UIColor>& color, unsigned state);
    std::shared_ptr<UIColor> titleColorForState(unsigned state) const;
    void setTitleShadowColor(const std::shared_ptr<UIColor>& color, unsigned state);
    void setAttributedTitle(const std::shared_ptr<NSAttributedString>& title, unsigned state);
    std::shared_ptr<NSAttributedString> attributedTitleForState(unsigned state) const;
    void setImage(const std::shared_ptr<UIImage>& image, unsigned state);
    std::shared_ptr<UIImage> imageForState(unsigned state) const;
    void setBackgroundImage(const std::shared_ptr<UIImage>& image, unsigned state);
    std::shared_ptr<UIImage> backgroundImageForState(unsigned state) const;

    std::optional<std::string> currentTitle() const { return titleForState(state()); }
    std::shared_ptr<UIColor> currentTitleColor() const { return titleColorForState(state()); }
    std::shared_ptr<UIImage> currentImage() const { return imageForState(state()); }
    std::shared_ptr<UIImage> currentBackgroundImage() const { return backgroundImageForState(state()); }

    // Made on first use; the button sets their text, colour and picture from the current state.
    std::shared_ptr<UILabel> titleLabel();
    std::shared_ptr<UIImageView> imageView();

    // Assigning these directly does not ask for layout; the setters below do. Only the content
    // insets count in sizeThatFits.
    UIEdgeInsets contentEdgeInsets;
    UIEdgeInsets titleEdgeInsets;
    UIEdgeInsets imageEdgeInsets;
    void setContentEdgeInsets(UIEdgeInsets i) { contentEdgeInsets = i; setNeedsLayout(); }
    void setTitleEdgeInsets(UIEdgeInsets i) { titleEdgeInsets = i; setNeedsLayout(); }
    void setImageEdgeInsets(UIEdgeInsets i) { imageEdgeInsets = i; setNeedsLayout(); }
    // Read by updateContent, so a new value shows at its next run and not at once.
    bool adjustsImageWhenHighlighted = true;
    bool adjustsImageWhenDisabled = true;
    bool showsTouchWhenHighlighted = false;
    bool reversesTitleShadowWhenHighlighted = false;
    std::shared_ptr<UIColor> tintColor() const;
    // Null brings back the default blue. The tint colours the title only on a system button that
    // has no title colour for the state.
    void setTintColor(const std::shared_ptr<UIColor>& color) { m_tint = color; updateContent(); }

    // Override points for layout: layoutSubviews passes the bounds to the first two and the
    // resulting content rectangle to the title and image methods.
    virtual CGRect backgroundRectForBounds(CGRect bounds);
    virtual CGRect contentRectForBounds(CGRect bounds);
    virtual CGRect titleRectForContentRect(CGRect contentRect);
    virtual CGRect imageRectForContentRect(CGRect contentRect);

    CGSize sizeThatFits(CGSize size) override;
    void layoutSubviews() override;
    std::optional<std::string> accessibilityText() const override { return currentTitle(); }

protected:
    explicit UIButton(CGRect frame, UIButtonType type = UIButtonTypeCustom);
    void stateDidChange() override;
    void updateContent();

private:
    template<class T>
    static T lookup(const std::map<unsigned, T>& m, unsigned state);
    CGSize titleSize();
    CGSize imageSize() const;

    UIButtonType m_type;
    // A missing key means falling back to selected or normal, so the title, title colour and image
    // setters erase an entry on null instead of storing it.
    std::map<unsigned, std::string> m_titles;
    std::map<unsigned, std::shared_ptr<UIColor>> m_titleColors;
    std::map<unsigned, std::shared_ptr<UIColor>> m_titleShadowColors;
    std::map<unsigned, std::shared_ptr<NSAttributedString>> m_attributedTitles;
    std::map<unsigned, std::shared_ptr<UIImage>> m_images;
    std::map<unsigned, std::shared_ptr<UIImage>> m_backgroundImages;
    // Null until first needed; from then on they are kept, and hidden while the current state has
    // nothing for them.
    std::shared_ptr<UILabel> m_titleLabel;
    std::shared_ptr<UIImageView> m_imageView;
    std::shared_ptr<UIImageView> m_backgroundView;
    std::shared_ptr<UIColor> m_tint;
};
