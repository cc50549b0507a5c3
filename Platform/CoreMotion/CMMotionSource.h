#pragma once
// The device's motion as the sensors would measure it: one process-wide source that the hosts drive
// (the headless host's rotateDevice, the desktop host's gyroscope sensor or its two turning keys) and
// every CMMotionManager samples. Whether the sensors exist is a device fact (DeviceFacts
// hasGyroscope / hasAccelerometer). Main thread.
#include <cstddef>

// Radians per second about the device's x (across the screen), y (along it) and z (out of it) axes.
struct CMRotationRate {
    double x = 0, y = 0, z = 0;
};

// In units of g; a phone held upright and still measures (0, -1, 0).
struct CMAcceleration {
    double x = 0, y = -1, z = 0;
};

namespace CMMotionSource {
void setRotationRate(CMRotationRate rate);
CMRotationRate rotationRate();
void setAcceleration(CMAcceleration acceleration);
CMAcceleration acceleration();
// Still and upright again.
void reset();
// How many managers are receiving gyroscope (accelerometer) updates now.
size_t activeGyroUpdates();
size_t activeAccelerometerUpdates();
// Kept by the managers.
void gyroUpdatesStarted();
void gyroUpdatesStopped();
void accelerometerUpdatesStarted();
void accelerometerUpdatesStopped();
} // namespace CMMotionSource
