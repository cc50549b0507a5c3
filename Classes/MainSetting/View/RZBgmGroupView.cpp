/*
 * Prepares a fixed set of hidden buttons, titles them by position and reports a tap through the
 * button's current title. The title is thus the only link between a button and its group.
 */
#include <MainSetting/View/RZBgmGroupView.h>

#include <UIKit/UIButton.h>

RZBgmGroupView::RZBgmGroupView(CGRect frame) : UIImageView(frame) {}

std::shared_ptr<RZBgmGroupView> RZBgmGroupView::create(CGRect frame)
{
    auto v = makeObject<RZBgmGroupView>(frame);
    v->setUserInteractionEnabled(true);
    v->stupSubViews();
    return v;
}

void RZBgmGroupView::stupSubViews()
{
    // The view owns the buttons and they own this closure, so a strong capture would keep the view
    // alive forever.
    std::weak_ptr<RZBgmGroupView> weak = self<RZBgmGroupView>();
    for (size_t i = 0; i < kButtonCount; ++i) {
        auto b = UIButton::buttonWithType(UIButtonTypeCustom);
        b->setHidden(true);
        b->addAction([weak](UIControl& sender) {
            if (auto me = weak.lock())
                me->click(static_cast<UIButton&>(sender));
        }, UIControlEventTouchUpInside);
        addSubview(b);
        m_btns.push_back(b);
    }
}

void RZBgmGroupView::setBgmGroupArray(const std::vector<std::string>& groups)
{
    m_groups = groups;
    // Bounded both ways: of twelve names the last two get no button, and with three names the
    // other seven buttons keep their titles.
    for (size_t i = 0; i < m_groups.size() && i < m_btns.size(); ++i)
        m_btns[i]->setTitle(m_groups[i], UIControlStateNormal);
}

void RZBgmGroupView::click(UIButton& button)
{
    auto d = delegate.lock();
    if (!d)
        return;
    d->changeWithGroup(button.titleForState(UIControlStateNormal).value_or(""));
}
