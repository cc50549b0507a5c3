#pragma once
// The multi-line text element (category 56): a paragraph edited in place in a scrolling text view,
// framed by a red dashed line at all times. A tap in the text starts editing with the keyboard (the
// page slides by the single-line element's rule); the end of editing, such as a touch on the canvas
// outside the text, commits the text as it is. There is no length limit.
//
// The text view is filled once from the slot; later layout passes only restyle it, so an edit is
// never overwritten by the text the page was built with. The keyboard is observed only while the
// element is being edited; at the end the page is put back if this element had slid it, so other
// inputs of the editor never move the page by this element's place.
#include <Edit/View/EditCellViews/RZEditBasicView.h>
#include <Foundation/NSNotificationCenter.h>
#include <UIKit/UITextView.h>

#include <memory>

class UIPlaceholderTextView;

class RZEditMoreTextView : public RZEditBasicView, public UITextViewDelegate {
public:
    static std::shared_ptr<RZEditMoreTextView> initWithFrame(CGRect frame = CGRectZero);
    ~RZEditMoreTextView() override;

    std::shared_ptr<UIPlaceholderTextView> textView;
    double maxY = 0;

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    bool textViewShouldBeginEditing(UITextView& view) override;
    void textViewDidBeginEditing(UITextView& view) override;
    void textViewDidEndEditing(UITextView& view) override;
    void keyboardWillChange(const NSNotification& notification);
    bool isObservingKeyboard() const { return m_observing; }

protected:
    explicit RZEditMoreTextView(CGRect frame);
    void stupSubViews();

private:
    void addNotificationCenter();
    void removeNotificationCenter();
    bool m_observing = false;
    bool m_filled = false;
    bool m_slid = false;       // this element's keyboard rule moved the page
    double m_duration = 0.25;  // the last keyboard animation's duration
};
