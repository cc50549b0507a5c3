#pragma once
// The responder chain: views, their controllers, windows. Touches a responder does not handle go to
// its next responder. The first responder receives typed text through the text-input hooks.
#include <Foundation/NSObject.h>
#include <UIKit/UIEvent.h>
#include <UIKit/UITouch.h>

#include <memory>
#include <string>

class UIResponder : public NSObject {
public:
    // The next link of the chain: a view's controller or superview, a controller's view's
    // superview; nullptr at the end.
    virtual std::shared_ptr<UIResponder> nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    // Becomes the first responder when it can and the current one resigns.
    virtual bool becomeFirstResponder();
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    static std::shared_ptr<UIResponder> currentFirstResponder();
    // Drops the first responder without asking it (a forced end of editing).
    static void clearFirstResponder();

    // The default passes each call to the next responder.
    virtual void touchesBegan(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event);
    virtual void touchesMoved(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event);
    virtual void touchesEnded(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event);
    virtual void touchesCancelled(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event);

    // Text input (the key-input protocol): the hosts type into the first responder through these.
    // Text fields and text views override them.
    virtual void insertText(const std::string& text) {}
    virtual void deleteBackward() {}
    virtual bool hasText() const { return false; }

protected:
    UIResponder() = default;
};
