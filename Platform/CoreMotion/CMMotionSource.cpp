/*
 * Keeps one process-wide record of the latest rotation rate and acceleration and a count of active
 * users per sensor. Nothing here locks, so all calls belong on one thread.
 */
#include <CoreMotion/CMMotionSource.h>

namespace {
struct SourceState {
    CMRotationRate rate;
    CMAcceleration acceleration;
    size_t gyroUsers = 0;
    size_t accelerometerUsers = 0;
};
SourceState& state()
{
    static SourceState s;
    return s;
}
} // namespace

namespace CMMotionSource {
void setRotationRate(CMRotationRate rate) { state().rate = rate; }
CMRotationRate rotationRate() { return state().rate; }
void setAcceleration(CMAcceleration acceleration) { state().acceleration = acceleration; }
CMAcceleration acceleration() { return state().acceleration; }
void reset()
{
    // Empty braces restore the struct defaults, so acceleration returns to (0, -1, 0), not to
    // zero. The user counts stay, since managers may still be running.
    state().rate = {};
    state().acceleration = {};
}
size_t activeGyroUpdates() { return state().gyroUsers; }
size_t activeAccelerometerUpdates() { return state().accelerometerUsers; }
void gyroUpdatesStarted() { ++state().gyroUsers; }
void gyroUpdatesStopped()
{
    // The count is unsigned, so an unmatched stop at 0 would wrap to a huge number.
    if (state().gyroUsers > 0)
        --state().gyroUsers;
}
void accelerometerUpdatesStarted() { ++state().accelerometerUsers; }
void accelerometerUpdatesStopped()
{
    if (state().accelerometerUsers > 0)
        --state().accelerometerUsers;
}
} // namespace CMMotionSource
