/*
 * Keeps one process-wide reference to the responder that has the typing focus and passes unhandled
 * touches up the chain. becomeFirstResponder checks the newcomer before it asks the holder to
 * resign, so a newcomer that can't take the focus costs the holder nothing. The reference is weak:
 * it keeps no responder alive, and a destroyed one reads as none.
 */
#include <UIKit/UIResponder.h>

namespace {
std::weak_ptr<UIResponder> g_firstResponder;
}

std::shared_ptr<UIResponder> UIResponder::currentFirstResponder() { return g_firstResponder.lock(); }

void UIResponder::clearFirstResponder() { g_firstResponder.reset(); }

bool UIResponder::isFirstResponder() const { return g_firstResponder.lock().get() == this; }

bool UIResponder::becomeFirstResponder()
{
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder())
        return false;
    if (auto current = g_firstResponder.lock()) {
        if (!current->resignFirstResponder())
            return false;
    }
    // Overwrites whatever is left, so an overridden resignFirstResponder that skips the base
    // method can't keep the focus.
    g_firstResponder = self<UIResponder>();
    return true;
}

bool UIResponder::resignFirstResponder()
{
    // Resigning without holding the focus changes nothing and still succeeds.
    if (isFirstResponder()) {
        if (!canResignFirstResponder())
            return false;
        g_firstResponder.reset();
    }
    return true;
}

void UIResponder::touchesBegan(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event)
{
    if (auto n = nextResponder())
        n->touchesBegan(touches, event);
}

void UIResponder::touchesMoved(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event)
{
    if (auto n = nextResponder())
        n->touchesMoved(touches, event);
}

void UIResponder::touchesEnded(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event)
{
    if (auto n = nextResponder())
        n->touchesEnded(touches, event);
}

void UIResponder::touchesCancelled(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event)
{
    if (auto n = nextResponder())
        n->touchesCancelled(touches, event);
}
