#pragma once
// The styled text element (categories 7 and 58): a text the user moves, turns and resizes anywhere
// on the page. The text is drawn by a styled text label (RZEditLabel across, RZEditLabels in
// columns) that is the content of a sticker frame lying above the element in the canvas's content
// view; the element itself is a clear hit area under the frame. Its wording comes from the text
// editing panel, its font, colour, direction and alignment from the text style panel. Because the
// service shows such a text as a picture, the element renders its label to a PNG
// (Caches/<workID>/<uploadImageGuid>.png, three pixels per point) when it is new, switched,
// restyled or closed, and leaves the path in the media's countImagePath for the page sync.
//
// Sound forms kept here: countImagePath names a file only after that file was written (a failed
// write clears it, so the sync never uploads a missing file), and every close commits with Type 2
// and Guid = anewGuid like every other element commit.
#include <Edit/View/EditCellViews/MVStickerView.h>
#include <Edit/View/EditCellViews/RZEditBasicView.h>
#include <Edit/View/Panels/RZTextSettingView.h>
#include <Edit/View/Panels/RZTitleClickView.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class RZCarousel;
class RZEditLabel;
class RZEditLabels;
class RZEditMainView;
class UIGestureRecognizer;

class RZEditTextView : public RZEditBasicView, public MVStickerViewDelegate, public RZTextSettingViewDelegate, public RZTitleClickViewDelegate {
public:
    static std::shared_ptr<RZEditTextView> initWithFrame(CGRect frame = CGRectZero);

    bool isVertical = false; // FontDirection 2 at binding; never reset
    bool isFirst = true;     // until the end of the first layout pass
    int64_t Maxlength = 0;   // the slot's MaxLength, handed to the text editing panel
    int64_t layoutId = 0;
    std::function<void(const std::shared_ptr<MVStickerView>&)> initBlock;
    std::function<void(bool)> editBlock;
    // The key of the work style's font rule (the slot's fontType or the layout's FontRuleType).
    std::optional<std::string> fontType;
    std::string fontName;
    std::optional<std::string> textColor;
    std::shared_ptr<MVStickerView> userResizableView;
    std::shared_ptr<RZEditLabel> textLabel;   // horizontal text
    std::shared_ptr<RZEditLabels> textLabels; // vertical text

    // Binding: the base's, then the sticker frame, the label and the recognizers.
    void setModelMedia(const std::shared_ptr<RZModelMedia>& slot) override;
    // The first pass renders the picture of a new or switched text.
    void layoutSubviews() override;

    // Starting to edit: a tap, or a long press (which also asks for the style panel).
    void textViewclick();
    void longPressMovieTextToImageView(UIGestureRecognizer& recognizer);
    // The edit overlay over the whole page, made on first read.
    std::shared_ptr<RZTextAssistView> tipView();
    bool hasTipView() const { return m_tipView != nullptr; }
    // Ends an edit from the overlay: the page's superClick, the overlay goes, the carousel scrolls.
    void tipViewTapGes();
    // Opens the text editing panel through the delegate.
    void tapGesture();

    // The sticker frame's callbacks.
    void stickerViewDidBeginEditing(MVStickerView& sticker) override;
    void stickerViewEditing(MVStickerView& sticker) override;
    void stickerViewDidEndEditing(MVStickerView& sticker) override;
    void stickerViewDidCancelEditing(MVStickerView& sticker) override;
    void stickerViewDidClose(MVStickerView& sticker) override;
    void stickerViewTap(MVStickerView& sticker) override;
    void stickerViewDelete(MVStickerView& sticker) override;
    void stickerViewLong(MVStickerView& sticker) override;

    // The text editing panel's answer: only the text is taken.
    void returnTitleView(RZTitleClickView& view, const std::shared_ptr<UIImage>& Image, const std::optional<std::string>& andPath,
        const std::string& Guid, const std::string& Text, const std::string& andAnimation, const std::string& andFontColor,
        const std::string& andFont, const std::string& andBackColor, bool andIsEqual) override;
    // The text style panel's answers.
    void textSettingViewDidSelectedFontWhitFontName(RZTextSettingView& view, const std::string& fontName) override;
    void textSettingViewDidSelectedColorWhitColorString(RZTextSettingView& view, const std::string& colorString) override;
    void textSettingViewSettingTextWith(RZTextSettingView& view, int64_t tag) override;

    // The frame's geometry onto the element (the media is not changed).
    void keepCloseWith(MVStickerView& sticker);
    // The commit of a close: geometry in design units, the picture, then the page.
    void keepData();
    // Renders the label to the PNG; false (and no countImagePath) when no file was written.
    bool getTexttoImage();
    // fontName from the media or the theme's font rule.
    void getFontName();
    // Swaps W and H about the same centre (a change of direction).
    void mixWidthAndHeight();
    // Sizes the element and the frame to the text t and shows it (the frame's transform is identity).
    void refit(const std::string& t);

    // The page carousel and the canvas that hold the element (none outside them).
    std::shared_ptr<RZCarousel> flowView() const;
    std::shared_ptr<RZEditMainView> mainView() const;

    ~RZEditTextView() override;

protected:
    explicit RZEditTextView(CGRect frame);

private:
    void startEditing();
    void setCarouselScrolling(bool enabled);
    void showText(const std::string& t);
    std::shared_ptr<RZTextAssistView> m_tipView;
    std::shared_ptr<UIGestureRecognizer> m_tipTap;
};
