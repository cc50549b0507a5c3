#pragma once
// The one clock every timer, delayed call, display link and animation reads. The host chooses it:
// real monotonic time in the app, a manual clock in tests (driven by RunLoop::advance).
#include <memory>

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds on a monotonic scale; only differences matter.
    virtual double now() const = 0;
    // True when time moves only when told to (tests). The run loop then never waits for time.
    virtual bool isManual() const { return false; }
};

class RealClock final : public Clock {
public:
    double now() const override;
};

class ManualClock final : public Clock {
public:
    explicit ManualClock(double start = 1000.0) : m_now(start) {}
    double now() const override { return m_now; }
    bool isManual() const override { return true; }
    // Only the run loop moves it, so due work runs in time order; see RunLoop::advance.
    void setNow(double t) { if (t > m_now) m_now = t; }

private:
    double m_now;
};

// The process's clock. Defaults to a RealClock; hosts and tests replace it before anything runs.
Clock& currentClock();
void setCurrentClock(std::shared_ptr<Clock> clock);
