#pragma once
// A strip of music group buttons: ten prepared buttons, hidden and without frames, titled with the
// names of the entries handed in; a tap tells the delegate the tapped group's name.
#include <UIKit/UIImageView.h>

#include <memory>
#include <string>
#include <vector>

class UIButton;

class RZBgmGroupViewDelegate {
public:
    virtual ~RZBgmGroupViewDelegate() = default;
    virtual void changeWithGroup(const std::string& group) {}
};

class RZBgmGroupView : public UIImageView {
public:
    static constexpr size_t kButtonCount = 10;
    static std::shared_ptr<RZBgmGroupView> create(CGRect frame = CGRectZero);

    // Anything with a name: the group names in order.
    const std::vector<std::string>& bgmGroupArray() const { return m_groups; }
    void setBgmGroupArray(const std::vector<std::string>& groups);
    std::weak_ptr<RZBgmGroupViewDelegate> delegate;
    // Made empty on first use.
    std::vector<std::shared_ptr<UIButton>>& btns() { return m_btns; }

    void stupSubViews();
    void click(UIButton& button);

protected:
    explicit RZBgmGroupView(CGRect frame);

private:
    std::vector<std::string> m_groups;
    std::vector<std::shared_ptr<UIButton>> m_btns;
};
