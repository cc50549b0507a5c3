#pragma once
// The map element (category 3): the map picture at the media's Uri (a "/map/static" address of the
// map service) with the caption under it, the fourth "$" field of the media's Text; a red dashed
// outline and the change button, which opens the address screen (type 1). When that screen answers
// with an address text, the text is registered ("/Media/Media") and, once the service accepted it,
// becomes the media's Text and is committed.
#include <Edit/View/EditCellViews/RZEditBasicView.h>
#include <Edit/View/EditCellViews/RZEditSettingsElement.h>

#include <memory>
#include <optional>
#include <string>

class UIImageView;
class UILabel;

class RZEditMapView : public RZEditBasicView {
public:
    static std::shared_ptr<RZEditMapView> initWithFrame(CGRect frame = CGRectZero);

    std::shared_ptr<UILabel> signUPtitleLabel;
    std::shared_ptr<UIImageView> imageView;

    // The caption of a map text: its fourth "$" field, or none when it has fewer than four.
    static std::optional<std::string> getRealTextWith(const std::optional<std::string>& text);

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    void change() override;
    // The address screen's answer.
    void backURL(const std::string& address);
    // What the address entry answers through (the screen holds its delegate weakly).
    std::shared_ptr<RZSettingsElement::AddressAnswer> addressAnswer;

protected:
    explicit RZEditMapView(CGRect frame);
    void setUpSubViews();

private:
    std::optional<std::string> m_shownUri;
};
