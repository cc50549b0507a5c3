#pragma once
// The handset: model, system, name and how it is held. The facts come from the device
// configuration (Foundation/Device.h), which hosts and tests set.
#include <Foundation/NSObject.h>

#include <memory>
#include <string>

enum UIDeviceOrientation {
    UIDeviceOrientationUnknown,
    UIDeviceOrientationPortrait,
    UIDeviceOrientationPortraitUpsideDown,
    UIDeviceOrientationLandscapeLeft,
    UIDeviceOrientationLandscapeRight,
    UIDeviceOrientationFaceUp,
    UIDeviceOrientationFaceDown,
};

enum UIUserInterfaceIdiom { UIUserInterfaceIdiomPhone, UIUserInterfaceIdiomPad };

inline bool UIDeviceOrientationIsLandscape(UIDeviceOrientation o) { return o == UIDeviceOrientationLandscapeLeft || o == UIDeviceOrientationLandscapeRight; }
inline bool UIDeviceOrientationIsPortrait(UIDeviceOrientation o) { return o == UIDeviceOrientationPortrait || o == UIDeviceOrientationPortraitUpsideDown; }

class UIDevice : public NSObject {
public:
    static std::shared_ptr<UIDevice> currentDevice();

    std::string model() const;
    std::string name() const;
    std::string systemName() const;
    std::string systemVersion() const;
    std::string identifierForVendor() const;
    UIUserInterfaceIdiom userInterfaceIdiom() const { return UIUserInterfaceIdiomPhone; }
    // Landscape when the device facts say so (held with the home button on the right), else portrait.
    UIDeviceOrientation orientation() const;
    void beginGeneratingDeviceOrientationNotifications() {}
    void endGeneratingDeviceOrientationNotifications() {}

protected:
    UIDevice() = default;
};
