#pragma once
// Transactions group layer changes. Layers here have no implicit animations of their own; the one
// setting that matters is disableActions, which also stops a view's animation block from turning
// the changes made under it into animations. Nested begin/commit pairs each keep their settings.
#include <functional>

class CATransaction {
public:
    static void begin();
    static void commit();
    // Runs the pending layout pass at once (the run loop otherwise runs it at the end of the turn).
    static void flush();
    static bool disableActions();
    static void setDisableActions(bool disable);
    static double animationDuration();
    static void setAnimationDuration(double d);
    // Runs in the turn after commit (layers add no implicit animations to wait for).
    static void setCompletionBlock(std::function<void()> block);
};
