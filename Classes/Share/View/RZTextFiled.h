#pragma once
// The cover title bar of the theme preview: a title field, a description field and a done button
// inside a dashed frame. Done is enabled while the title holds text; return moves between the two
// fields and never closes the keyboard.
#include <Foundation/NSNotificationCenter.h>
#include <UIKit/UITextField.h>
#include <UIKit/UIView.h>

#include <memory>
#include <string>

class UIButton;
class RZTextFiled;

class RZTextFiledDelagate {
public:
    virtual ~RZTextFiledDelagate() = default;
    // Optional: a delegate that does not override it gets nothing.
    virtual void textFiled(RZTextFiled& bar, const std::string& didSelectedDoneBtnWithTitle, const std::string& andDescription) {}
};

class RZTextFiled : public UIView, public UITextFieldDelegate {
public:
    static std::shared_ptr<RZTextFiled> initWithFrame(CGRect frame);
    ~RZTextFiled() override;

    std::weak_ptr<RZTextFiledDelagate> delegate;
    bool startEdit() const { return m_startEdit; }
    // YES puts the cursor in the title field.
    void setStartEdit(bool startEdit);

    std::shared_ptr<UITextField> textFiled1; // the cover title
    std::shared_ptr<UITextField> textFiled2; // the description line
    std::shared_ptr<UIButton> doneBtn;

    void done();
    void titleDidChange(const NSNotification& notification);

    bool textFieldShouldReturn(UITextField& field) override;
    void drawRect(CGRect rect) override;

protected:
    explicit RZTextFiled(CGRect frame);
    void build();

private:
    bool m_startEdit = false;
};
