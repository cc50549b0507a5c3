#pragma once
// The add menu of a page: "文字" (tag 1, a text on this page) and "新页" (tag 2, a new page), with
// captions and a line along the top. The editor opens it for a page and keeps that page's `index`.
#include <UIKit/UIView.h>

#include <memory>
#include <string>
#include <vector>

class RZEditAddView;
class UIButton;
class UILabel;

class RZEditAddViewDelegate {
public:
    virtual ~RZEditAddViewDelegate() = default;
    virtual void editAddView(RZEditAddView& view, int64_t didSelectedWith) = 0;
};

class RZEditAddView : public UIView {
public:
    static std::shared_ptr<RZEditAddView> initWithFrame(CGRect frame);

    std::shared_ptr<RZEditAddViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<RZEditAddViewDelegate>& d) { m_delegate = d; }
    int64_t index() const { return m_index; }
    void setIndex(int64_t i) { m_index = i; }

    // Switches the text button on or off (greyed picture and caption when off).
    void setAllowAddText(bool allow);
    // The buttons' action: tells the delegate the button's tag.
    void btnClick(const std::shared_ptr<UIButton>& sender);

    std::vector<std::shared_ptr<UIButton>>& items() { return m_items; }
    std::vector<std::shared_ptr<UILabel>>& labels() { return m_labels; }
    const std::vector<std::string>& btnImages();
    const std::vector<std::string>& btnTitles();

protected:
    explicit RZEditAddView(CGRect frame);
    void build();

private:
    std::weak_ptr<RZEditAddViewDelegate> m_delegate;
    int64_t m_index = 0;
    std::vector<std::shared_ptr<UIButton>> m_items;
    std::vector<std::shared_ptr<UILabel>> m_labels;
    std::vector<std::string> m_btnImages, m_btnTitles;
};
