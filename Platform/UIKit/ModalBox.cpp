#include <UIKit/ModalBox.h>

#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIWindow.h>

#include <algorithm>

void ModalBox::open(CGRect screen, std::weak_ptr<NSObject> owner)
{
    m_object = std::move(owner);
    m_previousKey = UIWindow::keyWindow();
    m_window = UIWindow::create(screen);
    m_window->setWindowLevel(UIWindowLevelAlert);
    m_window->setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
    m_buttonViews.assign(size_t(std::max<long>(0, m_owner.modalBoxButtonCount())), nullptr);
}

std::shared_ptr<UIButton> ModalBox::addButton(UIView& parent, long index, const std::string& title, const std::shared_ptr<UIColor>& color,
    const std::shared_ptr<UIFont>& font, CGRect frame)
{
    auto b = UIButton::buttonWithType(UIButtonTypeSystem);
    b->setTitle(title, UIControlStateNormal);
    b->setTitleColor(color, UIControlStateNormal);
    b->titleLabel()->setFont(font);
    b->setFrame(frame);
    b->setTag(index);
    // The button outlives nothing: a tap after the owner has gone does nothing.
    b->addAction([this, owner = m_object, index](UIControl&) {
        if (auto strong = owner.lock())
            press(index);
    }, UIControlEventTouchUpInside);
    parent.addSubview(b);
    if (index >= 0 && index < long(m_buttonViews.size()))
        m_buttonViews[index] = b;
    return b;
}

void ModalBox::present(const std::shared_ptr<UIView>& box)
{
    m_window->addSubview(box);
    m_box = box;
    m_window->makeKeyAndVisible();
}

std::shared_ptr<UIButton> ModalBox::buttonView(long index) const
{
    if (index < 0 || index >= long(m_buttonViews.size()))
        return nullptr;
    return m_buttonViews[index];
}

void ModalBox::press(long index)
{
    if (!m_window || m_dismissing || index < 0 || index >= m_owner.modalBoxButtonCount())
        return;
    auto keep = m_object.lock();
    m_owner.modalBoxClicked(index);
    dismiss(index, true);
}

void ModalBox::dismiss(long index, bool animated)
{
    if (!m_window || m_dismissing)
        return;
    m_dismissing = true;
    auto keep = m_object.lock();
    m_owner.modalBoxWillDismiss(index);
    auto finish = [this, keep, index] {
        close();
        // Another box of the kind still up keeps the key; otherwise it goes back where it was.
        if (ModalBox* front = m_owner.modalBoxWithdraw(); front && front->m_window)
            front->m_window->makeKeyWindow();
        else if (auto previous = m_previousKey.lock(); previous && !previous->isHidden())
            previous->makeKeyWindow();
        m_owner.modalBoxDidDismiss(index);
    };
    if (!animated) {
        finish();
        return;
    }
    m_owner.modalBoxAnimateOut(m_box, finish);
}

void ModalBox::close()
{
    if (m_window)
        m_window->setHidden(true);
    m_window.reset();
    m_box.reset();
    m_buttonViews.clear();
    m_dismissing = false;
}
