#pragma once
// The text editing panel of a styled text element: a W x 176 strip holding a multi-line text box,
// a counter of the typed length against the element's maximum and a done button. Done hands the
// text and the style values it was given back to the delegate, then runs `sureBtn`. One panel serves
// every styled text element of an editing screen; the caller hands the element's values in again
// on every use.
#include <Edit/Model/RZPublishMedias.h>
#include <Foundation/Json.h>
#include <Foundation/NSNotificationCenter.h>
#include <UIKit/UITextView.h>
#include <UIKit/UIView.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class RZTipsTextView;
class RZTitleClickView;
class UIButton;
class UIImage;
class UILabel;

class RZTitleClickViewDelegate {
public:
    virtual ~RZTitleClickViewDelegate() = default;
    virtual void returnTitleView(RZTitleClickView& view, const std::shared_ptr<UIImage>& Image, const std::optional<std::string>& andPath,
        const std::string& Guid, const std::string& Text, const std::string& andAnimation, const std::string& andFontColor,
        const std::string& andFont, const std::string& andBackColor, bool andIsEqual) = 0;
};

class RZTitleClickView : public UIView, public UITextViewDelegate {
public:
    // A zero frame; the pieces are laid out against the screen's width.
    static std::shared_ptr<RZTitleClickView> init();
    ~RZTitleClickView() override;

    std::function<void(const std::shared_ptr<NSObject>&)> sureBtn;
    std::function<void(const std::shared_ptr<NSObject>&)> titleBlock; // kept, never run
    std::weak_ptr<RZTipsTextView> tipsTextView;
    std::weak_ptr<UIButton> returnBtn;
    std::weak_ptr<UILabel> labalStr;

    std::shared_ptr<RZTitleClickViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<RZTitleClickViewDelegate>& delegate) { m_delegate = delegate; }

    // 0: no limit, the counter hidden. Above 0: the counter shows and every change is checked.
    void setMaxlength(int64_t maxlength);
    int64_t Maxlength() const { return m_maxlength; }
    // Puts the text into the box and sets the counter to its length over the limit; an over-long
    // text stays uncut until the first edit.
    void setText(const std::string& text);
    const std::string& text() const { return m_text; }
    void setOldGuid(const std::string& guid) { oldGuid = guid; }
    void setAnimation(const std::string& animation) { Animation = animation; }
    void setColor(const std::string& colour) { color = colour; }
    void setFontFamily(const std::string& font) { FontFamily = font; }
    void setSureBtn(std::function<void(const std::shared_ptr<NSObject>&)> block) { sureBtn = std::move(block); }
    void setTitleBlock(std::function<void(const std::shared_ptr<NSObject>&)> block) { titleBlock = std::move(block); }

    // Values of the element kept for its editor; they change nothing here.
    void setThemeID(int64_t v) { themeID = v; }
    void setMediaID(int64_t v) { mediaID = v; }
    void setLayoutID(int64_t v) { layoutID = v; }
    void setMedia(const std::shared_ptr<RZPublishMedias>& m) { media = m; }
    void setPreviewRect(CGRect r) { previewRect = r; }
    void setTextToImageAlignment(int64_t v) { textToImageAlignment = v; }
    void setRichMeadis(const std::vector<std::shared_ptr<RZPublishMedias>>& v) { richMeadis = v; }
    void setPreviewImage(const std::shared_ptr<UIImage>& image) { previewImage = image; }
    void setTextType(const std::string& v) { TextType = v; }
    void setPrame(const Json& v) { prame = v; }

    std::string oldGuid;
    std::string Animation;
    std::string FontFamily;
    std::string color;
    std::string shdowColor; // no caller sets it: handed back empty
    int64_t mediaID = 0;
    CGRect previewRect {};
    std::weak_ptr<UIImage> previewImage;
    int64_t textToImageAlignment = 0;
    std::vector<std::shared_ptr<RZPublishMedias>> richMeadis;
    std::shared_ptr<RZPublishMedias> media;
    int64_t themeID = 0;
    int64_t layoutID = 0;
    std::string TextType;
    Json prame;

    // The done button's action.
    void returnBtnClick(const std::shared_ptr<UIButton>& sender);
    // The limit check, run on every change of the box's text.
    void textViewEditChanged(const NSNotification& notification);
    bool shouldChangeTextInRange(UITextView& textView, NSRange range, const std::string& replacementText) override;

protected:
    explicit RZTitleClickView(CGRect frame);
    void build();

private:
    std::weak_ptr<RZTitleClickViewDelegate> m_delegate;
    int64_t m_maxlength = 0;
    std::string m_text;
};
