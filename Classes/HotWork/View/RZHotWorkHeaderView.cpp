/*
 * Lays out a row of equal buttons from the menus and keeps one of them selected. Taps and setIndex
 * both go through select, which moves the selection and records the index; a tap then also reports
 * to the delegate. The marker is separate from the selection: after setMenus has placed it,
 * setOffset is what moves it, so a host has to drive both.
 */
#include <HotWork/View/RZHotWorkHeaderView.h>

#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>

namespace {
std::shared_ptr<UIColor> accent() { return UIColor::colorWithRed(254 / 255.0, 36 / 255.0, 84 / 255.0, 1); }
} // namespace

RZHotWorkHeaderView::RZHotWorkHeaderView(CGRect frame)
    : UIView(frame)
{
}

std::shared_ptr<RZHotWorkHeaderView> RZHotWorkHeaderView::initWithFrame(CGRect frame)
{
    auto header = makeObject<RZHotWorkHeaderView>(frame);
    header->setBackgroundColor(UIColor::clearColor());
    return header;
}

void RZHotWorkHeaderView::setMenus(const Json& menus)
{
    m_menus = menus.is_array() ? menus : Json::array();
    for (auto& b : m_btns)
        b->removeFromSuperview();
    m_btns.clear();
    if (m_arrow)
        m_arrow->removeFromSuperview();

    const double W = UIScreen::mainScreen()->bounds().size.width;
    const double m = 10 * W / 320;
    const CGSize size = frame().size;
    const size_t count = m_menus.size();
    // With a 320-point screen and bar, the margin is 10 and three menus give (320 - 20) / 3 = 100
    // points each. No menus gives 0 instead of a division by zero.
    m_btnWidth = count ? (size.width - 2 * m) / double(count) : 0;

    m_arrow = UIView::create(CGRectMake(0, size.height - 2, 40, 2));
    m_arrow->setBackgroundColor(accent());
    addSubview(m_arrow);

    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", 17);
    std::weak_ptr<RZHotWorkHeaderView> weak = self<RZHotWorkHeaderView>();
    for (size_t i = 0; i < count; ++i) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setFrame(CGRectMake(m + m_btnWidth * double(i), 0, m_btnWidth, size.height));
        button->setTitle(JSON::string(m_menus[i], "Title"), UIControlStateNormal);
        button->titleLabel()->setFont(font ? font : UIFont::systemFontOfSize(17));
        button->setTag(long(i));
        button->setTitleColor(UIColor::colorWithRed(24 / 255.0, 26 / 255.0, 27 / 255.0, 1), UIControlStateNormal);
        button->setTitleColor(accent(), UIControlStateSelected);
        std::weak_ptr<UIButton> weakButton = button;
        button->addAction([weak, weakButton](UIControl&) {
            auto me = weak.lock();
            auto b = weakButton.lock();
            if (me && b)
                me->click(b);
        }, UIControlEventTouchUpInside);
        if (i == 0) {
            select(button);
            // The marker was created at the left edge, so it is centred under the first button
            // here; later moves are relative to this position.
            m_arrow->setCenter(CGPointMake(button->center().x, m_arrow->center().y));
        } else {
            button->setSelected(false);
            button->setUserInteractionEnabled(true);
        }
        addSubview(button);
        m_btns.push_back(button);
    }
}

// The old button is released before the new one is set, so selecting the same button again leaves
// it selected. The selected button takes no touches, so tapping it does not report again.
void RZHotWorkHeaderView::select(const std::shared_ptr<UIButton>& button)
{
    if (auto old = m_selectedBtn.lock()) {
        old->setSelected(false);
        old->setUserInteractionEnabled(true);
    }
    button->setSelected(true);
    button->setUserInteractionEnabled(false);
    m_selectedBtn = button;
    m_index = button->tag();
}

void RZHotWorkHeaderView::click(const std::shared_ptr<UIButton>& button)
{
    if (!button)
        return;
    // Selecting first means index() already gives the new page when the delegate is called.
    select(button);
    if (auto d = delegate.lock())
        d->hotWorkViewSubViewSelectedAtIndex(self<UIView>(), button->tag(), 0.0);
}

void RZHotWorkHeaderView::setIndex(long i)
{
    if (i < 0 || size_t(i) >= m_btns.size())
        return;
    select(m_btns[size_t(i)]);
}

void RZHotWorkHeaderView::setOffset(double d)
{
    m_offset = d;
    if (!m_arrow)
        return;
    CGPoint c = m_arrow->center();
    // Moves add up: with 100-point buttons, two calls with 0.5 shift the marker by 100 in total,
    // while m_offset keeps just the last 0.5.
    c.x += d * m_btnWidth;
    m_arrow->setCenter(c);
}
