#pragma once
// A dark overlay form for a button title and a link address, with save and cancel buttons. No
// screen shows it.
#include <UIKit/UITextField.h>
#include <UIKit/UIView.h>

#include <memory>
#include <optional>
#include <string>

class UIButton;
class UILabel;
class RZSigUpInPutView;

class RZSigUpInputViewDelegate {
public:
    virtual ~RZSigUpInputViewDelegate() = default;
    virtual void sigUpInputView(RZSigUpInPutView& view, const std::optional<std::string>& returnTitle, const std::optional<std::string>& andURL) = 0;
};

class RZSigUpInPutView : public UIView, public UITextFieldDelegate {
public:
    static std::shared_ptr<RZSigUpInPutView> initWithFrame(CGRect frame);

    std::weak_ptr<RZSigUpInputViewDelegate> delegate;
    std::optional<std::string> title() const { return m_title; }
    void setTitle(const std::optional<std::string>& title);
    std::optional<std::string> addressURL() const { return m_addressURL; }
    void setAddressURL(const std::optional<std::string>& address);

    std::shared_ptr<UITextField> titleTextFiled, URLTextFiled;
    std::shared_ptr<UIButton> cancelBtn, completeBtn;
    std::shared_ptr<UILabel> titleLabel, addressLabel;
    CGRect rect {};

    // Hands both fields' texts to the delegate, then closes.
    void complete();
    // Fades and shrinks to nothing over 0.25 s, then hides.
    void cancel();
    bool textFieldShouldReturn(UITextField& field) override;
    void layoutSubviews() override;

protected:
    explicit RZSigUpInPutView(CGRect frame);
    void build();

private:
    std::optional<std::string> m_title, m_addressURL;
};
