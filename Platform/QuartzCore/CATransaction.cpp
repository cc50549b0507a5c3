/*
 * Keeps a stack of settings in which the last frame is the current transaction. begin pushes,
 * commit pops, and the getters and setters touch the top frame, so a change made inside a nested
 * transaction ends with it.
 */
#include <QuartzCore/CATransaction.h>

#include <Foundation/RunLoop.h>

#include <vector>

namespace {

struct Frame {
    bool disableActions = false;
    double duration = 0.25;
    std::function<void()> completion;
};

// The implicit outer transaction is frame 0; it is never popped.
std::vector<Frame>& frames()
{
    static std::vector<Frame> f(1);
    return f;
}

} // namespace

void flushPendingLayerLayout(); // CALayer.cpp

void CATransaction::begin()
{
    // The new frame inherits the settings but not the completion block, which would otherwise run
    // once for each level.
    frames().push_back(frames().back());
    frames().back().completion = nullptr;
}

void CATransaction::commit()
{
    auto& f = frames();
    if (f.size() <= 1)
        return;
    // Taken out before the pop destroys the frame, then posted, so it does not run inside commit.
    auto completion = std::move(f.back().completion);
    f.pop_back();
    if (completion)
        RunLoop::main().post(std::move(completion));
}

void CATransaction::flush() { flushPendingLayerLayout(); }
bool CATransaction::disableActions() { return frames().back().disableActions; }
void CATransaction::setDisableActions(bool d) { frames().back().disableActions = d; }
double CATransaction::animationDuration() { return frames().back().duration; }
void CATransaction::setAnimationDuration(double d) { frames().back().duration = d; }
void CATransaction::setCompletionBlock(std::function<void()> block) { frames().back().completion = std::move(block); }
