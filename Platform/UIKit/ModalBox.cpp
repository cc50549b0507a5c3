#include <UIKit/ModalBox.h>

#include <Foundation/NSObject.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIWindow.h>

#include <algorithm>

namespace {

struct Shown {
    ModalBox* box;
    std::shared_ptr<NSObject> owner;
    std::shared_ptr<UIWindow> window;
};

// Every box shown, alerts and sheets together, in the order they came (the front one last).
std::vector<Shown>& shownBoxes()
{
    static std::vector<Shown> boxes;
    return boxes;
}

// The app's key window from before the boxes came.
std::weak_ptr<UIWindow>& appKeyWindow()
{
    static std::weak_ptr<UIWindow> window;
    return window;
}

bool isBoxWindow(const UIWindow* window)
{
    return std::any_of(shownBoxes().begin(), shownBoxes().end(), [&](const Shown& s) { return s.window.get() == window; });
}

} // namespace

std::vector<std::shared_ptr<NSObject>> ModalBox::shownOwners()
{
    std::vector<std::shared_ptr<NSObject>> out;
    for (const auto& s : shownBoxes())
        out.push_back(s.owner);
    return out;
}

void ModalBox::open(CGRect screen, std::weak_ptr<NSObject> owner)
{
    m_object = std::move(owner);
    // A box over a box hands back to the same app window as the first one.
    if (auto key = UIWindow::keyWindow(); key && !isBoxWindow(key.get()))
        appKeyWindow() = key;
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
    shownBoxes().push_back({ this, m_object.lock(), m_window });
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
    const unsigned closes = m_closes;
    m_owner.modalBoxWillDismiss(index);
    // A delegate that closed every box from will-dismiss has taken this one's views already.
    if (closes != m_closes)
        return;
    auto finish = [this, keep, index, closes] {
        // Closed meanwhile (dismissAll): that promised no more delegate calls.
        if (closes != m_closes)
            return;
        close();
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
    // Off the list the owner may have no other holder: it stays until this returns.
    auto keep = m_object.lock();
    ++m_closes;
    auto& boxes = shownBoxes();
    std::erase_if(boxes, [this](const Shown& s) { return s.box == this; });
    if (m_window)
        m_window->setHidden(true);
    m_window.reset();
    m_box.reset();
    m_buttonViews.clear();
    m_dismissing = false;

    // The key stays where it is unless it was on a window now hidden (this box's): then the front
    // box that stays gets it, else the app window it came from.
    if (auto key = UIWindow::keyWindow(); key && !key->isHidden())
        return;
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it)
        if (!it->box->m_dismissing && it->window && !it->window->isHidden()) {
            it->window->makeKeyWindow();
            return;
        }
    if (auto app = appKeyWindow().lock(); app && !app->isHidden()) {
        app->makeKeyWindow();
        return;
    }
    // That window has gone: the front one the app still shows.
    auto visible = UIWindow::visibleWindows();
    for (auto it = visible.rbegin(); it != visible.rend(); ++it)
        if (!isBoxWindow(it->get())) {
            (*it)->makeKeyWindow();
            return;
        }
    if (auto key = UIWindow::keyWindow())
        key->resignKeyWindow();
}
