/*
 * Declares a view whose only private state is the progress, with two optional tint colours for
 * which drawRect uses its own defaults while they are null.
 */
#pragma once
// A bar filled to the progress (0 ... 1).
#include <UIKit/UIView.h>

class UIColor;

class UIProgressView : public UIView {
public:
    static std::shared_ptr<UIProgressView> create(CGRect frame = CGRectZero);
    float progress() const { return m_progress; }
    void setProgress(float p, bool animated = false);
    std::shared_ptr<UIColor> progressTintColor;
    std::shared_ptr<UIColor> trackTintColor;
    void drawRect(CGRect rect) override;

protected:
    explicit UIProgressView(CGRect frame) : UIView(frame) {}

private:
    float m_progress = 0;
};
