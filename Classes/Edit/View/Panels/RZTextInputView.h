#pragma once
// The single-line text input bar: a black strip with a counter, a one-line field and "完成", riding
// on the keyboard by a transform (its frame never changes). One bar serves every single-line text
// element of the editor; the selected element is its delegate and takes the text on "完成".
#include <Foundation/NSNotificationCenter.h>
#include <UIKit/UIView.h>

#include <memory>
#include <string>

class UIButton;
class UILabel;
class UITextField;

class RZEditTextFiledDelegate {
public:
    virtual ~RZEditTextFiledDelegate() = default;
    virtual void inputText(const std::string& text) = 0;
};

class RZTextInputView : public UIView {
public:
    // A new bar with a zero frame.
    static std::shared_ptr<RZTextInputView> inputView();
    static std::shared_ptr<RZTextInputView> initWithFrame(CGRect frame);
    ~RZTextInputView() override;

    std::shared_ptr<RZEditTextFiledDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<RZEditTextFiledDelegate>& d) { m_delegate = d; }

    // Puts the text into the field uncut and sets the counter to its length over the limit.
    void setText(const std::string& text);
    const std::string& text() const { return m_text; }
    // 0 means no limit: nothing is cut and the counter is hidden.
    void setMaxlength(int64_t maxlength);
    int64_t Maxlength() const { return m_maxlength; }
    // Hiding ends editing (the keyboard goes down); showing makes the field first responder.
    void setHidden(bool hidden) override;

    // The done button's action.
    void complete();
    void textFiledEditChanged(const NSNotification& notification);
    void keyboardWillChange(const NSNotification& notification);
    void layoutSubviews() override;

    std::shared_ptr<UITextField> inputTextFiled;
    std::shared_ptr<UILabel> textLimitLabel;
    std::shared_ptr<UIButton> completeBtn;

protected:
    explicit RZTextInputView(CGRect frame);
    void setupSubviews();
    void addNotificationCenter();

private:
    void showCount(const std::string& text);
    std::weak_ptr<RZEditTextFiledDelegate> m_delegate;
    std::string m_text;
    int64_t m_maxlength = 0;
};
