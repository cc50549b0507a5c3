#pragma once
// The layout chooser's category bar: one button per entry of the bundle's "SelectLayout.plist"
// (each entry's "Title"), side by side in a horizontally scrolling strip, with an underline in the
// accent colour that slides under the chosen button. The first entry starts chosen without telling
// the delegate; every tap afterwards tells it, a tap on the chosen button too.
#include <Foundation/Json.h>
#include <UIKit/UIView.h>

#include <memory>
#include <string>

class RZSiftLayoutView;
class UIButton;
class UIScrollView;

class RZSiftModelViewDelegate {
public:
    virtual ~RZSiftModelViewDelegate() = default;
    virtual void siftModelViewDidSelectedWith(RZSiftLayoutView& view, const std::string& title) {}
};

class RZSiftLayoutView : public UIView {
public:
    // Builds the whole bar from the bundle's category list.
    static std::shared_ptr<RZSiftLayoutView> initWithFrame(CGRect frame);
    // The same from a list given by the caller (an array of dictionaries with "Title").
    static std::shared_ptr<RZSiftLayoutView> initWithFrame(CGRect frame, Json categories);

    void setDelegate(const std::shared_ptr<RZSiftModelViewDelegate>& d) { m_delegate = d; }
    std::shared_ptr<RZSiftModelViewDelegate> delegate() const { return m_delegate.lock(); }

    // The categories in display order; a missing or malformed list reads as empty.
    const Json& selectInfoArray() const { return m_selectInfoArray; }
    // The bundle's list: "SelectLayout.plist" read as an array of dictionaries.
    static Json bundleCategories();

    std::shared_ptr<UIScrollView> scrollView() const { return m_scrollView; }
    std::shared_ptr<UIButton> selectedBtn() const { return m_selectedBtn.lock(); }
    std::shared_ptr<UIView> lineView() const { return m_lineView; }
    // The buttons in list order (tag = position).
    const std::vector<std::shared_ptr<UIButton>>& buttons() const { return m_buttons; }

    void selectModel(const std::shared_ptr<UIButton>& sender);
    void drawRect(CGRect rect) override;

    // The accent colour of the chosen title and the underline: (250, 97, 67).
    static std::shared_ptr<UIColor> accentColor();

protected:
    RZSiftLayoutView(CGRect frame, Json categories);
    void stupSubViews();
    void stupBtnsWith(const Json& list);

private:
    // The title's width in the buttons' font, unlimited in width, the bar's height high, char wrapped.
    CGFloat titleWidth(const std::string& title) const;
    static std::string titleAt(const Json& list, size_t i);

    std::weak_ptr<RZSiftModelViewDelegate> m_delegate;
    Json m_selectInfoArray;
    std::shared_ptr<UIScrollView> m_scrollView;
    std::weak_ptr<UIButton> m_selectedBtn;
    std::shared_ptr<UIView> m_lineView;
    std::vector<std::shared_ptr<UIButton>> m_buttons;
};
