#pragma once
// A backdrop that shows a blurred, darkened copy of what its parent view displays. The snapshot is
// taken on the main thread, blurred on a background queue and set on the main queue.
#include <Foundation/Dispatch.h>
#include <Foundation/NSObject.h>
#include <UIKit/UIView.h>

#include <cstdint>
#include <memory>

class UIColor;
class UIImage;
class UIImageView;
class NSTimer;

// A blur preset.
class GlazeColorComponents : public NSObject {
public:
    static std::shared_ptr<GlazeColorComponents> create() { return makeObject<GlazeColorComponents>(); }
    static std::shared_ptr<GlazeColorComponents> lightEffect(); // radius 6, black 0.5, saturation 1.8f
    static std::shared_ptr<GlazeColorComponents> darkEffect();  // radius 7, black 0.5, saturation 1.5
    static std::shared_ptr<GlazeColorComponents> coralEffect(); // radius 1, black 0.5, no saturation change
    static std::shared_ptr<GlazeColorComponents> neonEffect();  // radius 8, green 0.1, saturation 3
    static std::shared_ptr<GlazeColorComponents> skyEffect();   // radius 8, blue 0.1, saturation 3

    double radius = 0;
    std::shared_ptr<UIColor> tintColor;
    double saturationDeltaFactor = 0;
    std::shared_ptr<UIImage> maskImage;

protected:
    GlazeColorComponents() = default;
};

class GlazeView : public UIView {
public:
    // A backdrop with `frame`'s size placed just above the parent (y = -(frame y + height)).
    static std::shared_ptr<GlazeView> load(const std::shared_ptr<UIView>& parent, CGRect andFrame);
    static std::shared_ptr<GlazeView> initWithFrame(CGRect frame);

    // The first call fixes the preset (blurType 1); every call blurs again with it.
    void blurWithColor(const std::shared_ptr<GlazeColorComponents>& components);
    // Blurs now and then every `updateInterval` seconds (blurType 2).
    void blurWithColor(const std::shared_ptr<GlazeColorComponents>& components, float updateInterval);
    // Snapshot now, blur in the background, picture set on the main queue.
    void blurBackground();
    void slideDown();
    void slideUp();
    void unload();

    std::weak_ptr<UIView> parent;
    CGPoint location {};
    int32_t blurType = 0;
    std::shared_ptr<GlazeColorComponents> colorComponents;
    std::shared_ptr<UIImageView> backgroundImageView;
    std::shared_ptr<NSTimer> timer;

protected:
    explicit GlazeView(CGRect frame);
    void stupSubViews();
};
