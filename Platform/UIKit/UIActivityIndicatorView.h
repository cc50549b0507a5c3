/*
 * Declares a view whose running state is just a timer id and whose picture depends on the style,
 * an optional colour and a phase. Setters that change the picture also ask for a redraw.
 */
#pragma once
// The spinner: twelve spokes turning on the clock while animating; hidden when stopped unless told
// otherwise.
#include <UIKit/UIView.h>

#include <Foundation/RunLoop.h>

class UIColor;

enum UIActivityIndicatorViewStyle {
    UIActivityIndicatorViewStyleWhiteLarge,
    UIActivityIndicatorViewStyleWhite,
    UIActivityIndicatorViewStyleGray,
};

class UIActivityIndicatorView : public UIView {
public:
    static std::shared_ptr<UIActivityIndicatorView> create(UIActivityIndicatorViewStyle style = UIActivityIndicatorViewStyleWhite);
    ~UIActivityIndicatorView() override;
    UIActivityIndicatorViewStyle activityIndicatorViewStyle() const { return m_style; }
    void setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle s);
    // Null means the style's own colour, grey or white. Assigning the field directly skips the
    // redraw that setColor requests.
    std::shared_ptr<UIColor> color;
    void setColor(const std::shared_ptr<UIColor>& c) { color = c; setNeedsDisplay(); }
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool h);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_timer != 0; }
    // The spoke drawn brightest now (0 ... 11).
    int phase() const { return m_phase; }
    void drawRect(CGRect rect) override;
    CGSize sizeThatFits(CGSize) override;

protected:
    explicit UIActivityIndicatorView(UIActivityIndicatorViewStyle style);

private:
    UIActivityIndicatorViewStyle m_style;
    bool m_hidesWhenStopped = true;
    // Zero means no timer. isAnimating relies on that, so stopping has to clear it as well as
    // cancel.
    RunLoop::TimerID m_timer = 0;
    // Kept when stopped, so the next start goes on from the same spoke.
    int m_phase = 0;
};
