#pragma once
// A bar of equally wide text buttons, one per menu title, with a short accent marker under the chosen
// page. A tap selects its button and reports (header, index, 0.0) to the delegate; the host pages its
// own pager and feeds the header back: `setIndex` selects a button without a report, `setOffset`
// moves the marker relative to where it stands, by that fraction of one button width. The header
// pages nothing itself. The Home tab's header and the messages header are subclasses.
#include <HotWork/View/RZHotWorkViewSubViewDelegate.h>
#include <UIKit/UIView.h>

#include <memory>
#include <vector>

class UIButton;

class RZHotWorkHeaderView : public UIView {
public:
    static std::shared_ptr<RZHotWorkHeaderView> initWithFrame(CGRect frame);

    // Menus whose "Title" each button shows, in order; builds the bar (set once, after the frame).
    void setMenus(const Json& menus);
    const Json& Menus() const { return m_menus; }
    std::weak_ptr<RZHotWorkViewSubViewDelegate> delegate;
    void setDelegate(const std::shared_ptr<RZHotWorkViewSubViewDelegate>& d) { delegate = d; }

    // Selects button i (no report, the marker stays). An index outside the buttons changes nothing.
    void setIndex(long i);
    long index() const { return m_index; }
    // Moves the marker's centre by d button widths.
    void setOffset(double d);
    double offset() const { return m_offset; }

    const std::vector<std::shared_ptr<UIButton>>& btns() const { return m_btns; }
    std::shared_ptr<UIButton> selectedBtn() const { return m_selectedBtn.lock(); }
    std::shared_ptr<UIView> arrow() const { return m_arrow; }
    double btnWidth() const { return m_btnWidth; }

    // Every button's action: selects it and reports it. Subclasses that override call this.
    virtual void click(const std::shared_ptr<UIButton>& button);

protected:
    explicit RZHotWorkHeaderView(CGRect frame);
    void select(const std::shared_ptr<UIButton>& button);

private:
    Json m_menus = Json::array();
    std::vector<std::shared_ptr<UIButton>> m_btns;
    std::weak_ptr<UIButton> m_selectedBtn;
    std::shared_ptr<UIView> m_arrow;
    double m_btnWidth = 0;
    long m_index = 0;
    double m_offset = 0;
};
