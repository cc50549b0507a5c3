/*
 * One shared object answers questions about the device, reading most answers from the device
 * configuration at each call, so a changed configuration shows at once.
 */
#include <UIKit/UIDevice.h>

#include <Foundation/Device.h>

std::shared_ptr<UIDevice> UIDevice::currentDevice()
{
    // Created on the first call and kept for the life of the process.
    static auto device = makeObject<UIDevice>();
    return device;
}

std::string UIDevice::model() const
{
    return "iPhone";
}

std::string UIDevice::name() const
{
    return Device::current().deviceName;
}

std::string UIDevice::systemName() const
{
    return Device::current().systemName;
}

std::string UIDevice::systemVersion() const
{
    return Device::current().systemVersion;
}

std::string UIDevice::identifierForVendor() const
{
    return Device::current().identifierForVendor;
}

UIDeviceOrientation UIDevice::orientation() const
{
    return Device::current().landscape ? UIDeviceOrientationLandscapeLeft : UIDeviceOrientationPortrait;
}
