#pragma once
// The single-line text element (category 1): one line in a fixed slot of the layout, such as a
// title, shown in a label over a red dashed underline. A tap selects it: the editor's one shared
// input bar (RZTextInputView) comes up on the keyboard with the element's text and the slot's
// limit, the page carousel stops scrolling, and the page slides up when the keyboard would cover
// the element. "完成" hands the text back (inputText); the element shows it and commits it, also
// when it did not change. A second tap closes the bar without a commit. The slot's MaxLength 0
// means no limit (the bar cuts nothing then).
#include <Edit/View/EditCellViews/RZEditBasicView.h>
#include <Edit/View/Panels/RZTextInputView.h>
#include <Foundation/NSNotificationCenter.h>

#include <memory>
#include <string>

class RZCarousel;
class UILabel;

// The keyboard rule of the in-place text elements: when the element's bottom + 154 points (its
// frame in its parent, compared with the keyboard's end frame as it is) lies below the keyboard's
// top, the canvas's back view (the element's parent's parent) slides up by the overlap over the
// keyboard's duration; when the keyboard has left the screen it slides back.
enum class RZTextKeyboardSlide { Unchanged, Slid, Returned };
RZTextKeyboardSlide RZTextSlidePageForKeyboard(UIView& element, const NSNotification& notification, double* maxY = nullptr);

class RZEditSingleTextView : public RZEditBasicView, public RZEditTextFiledDelegate {
public:
    static std::shared_ptr<RZEditSingleTextView> initWithFrame(CGRect frame = CGRectZero);
    ~RZEditSingleTextView() override;

    bool selected() const { return m_selected; }
    std::weak_ptr<RZTextInputView> inputView;
    std::shared_ptr<UILabel> label;
    double maxY = 0;
    CGSize textSize = CGSizeZero;

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    // A tap: selects, or deselects without a commit.
    void click();
    void setSelected(bool selected);
    // The bar's answer after "完成": shows the text and commits it.
    void inputText(const std::string& text) override;
    // The page carousel holding the page (none outside one).
    std::shared_ptr<RZCarousel> flowView() const;
    void keyboardWillChange(const NSNotification& notification);
    void addNotificationCenter();
    void removeNotificationCenter();
    bool isObservingKeyboard() const { return m_observing; }

protected:
    explicit RZEditSingleTextView(CGRect frame);
    void setupSubviews();

private:
    bool m_selected = false;
    bool m_observing = false;
};
