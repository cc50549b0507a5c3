#pragma once
// The device's screen. The default device is a 375 x 667-point screen at scale 2 with a 20-point
// status bar; hosts and tests configure another (320 x 568, scale 2, for instance) before making
// windows.
#include <CoreGraphics/CGGeometry.h>
#include <Foundation/NSObject.h>
#include <UIKit/UIKitDefines.h>

#include <memory>

class UIScreen : public NSObject {
public:
    static std::shared_ptr<UIScreen> mainScreen();
    // Sets the main screen's size in points and its scale (pixels per point); also the scale of
    // image contexts opened with scale 0.
    static void configure(CGSize size, CGFloat scale);
    // Back to 375 x 667 at scale 2.
    static void resetToDefault();

    CGRect bounds() const { return { { 0, 0 }, m_size }; }
    CGFloat scale() const { return m_scale; }
    CGFloat nativeScale() const { return m_scale; }
    // The bounds less the status bar.
    CGRect applicationFrame() const;

    // Status bar facts: a 20-point bar across the top, hidden or shown, with its style.
    CGRect statusBarFrame() const;
    CGFloat statusBarHeight() const { return m_statusBarHidden ? 0 : 20; }
    bool isStatusBarHidden() const { return m_statusBarHidden; }
    void setStatusBarHidden(bool h) { m_statusBarHidden = h; }
    UIStatusBarStyle statusBarStyle() const { return m_statusBarStyle; }
    void setStatusBarStyle(UIStatusBarStyle s) { m_statusBarStyle = s; }

protected:
    UIScreen() = default;

private:
    CGSize m_size { 375, 667 };
    CGFloat m_scale = 2;
    bool m_statusBarHidden = false;
    UIStatusBarStyle m_statusBarStyle = UIStatusBarStyleDefault;
};
