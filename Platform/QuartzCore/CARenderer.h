#pragma once
// The one software renderer: draws a layer tree with cairo, with the presentation values at the
// current media time. renderInContext:, snapshots and the hosts' frames all come from here.
//
// Each layer is drawn through the plane-to-plane map of its transforms (3-D transforms flattened
// into the parent's plane, as the platform draws them). Where that map is affine the layer is drawn
// straight through cairo's matrix; where it has perspective the layer and its sublayers are drawn
// flat into a picture of their own, which is then mapped onto the target pixel by pixel through the
// inverse projective map (bilinear sampling).
#include <CoreGraphics/CGImage.h>
#include <QuartzCore/CALayer.h>

typedef struct _cairo cairo_t;

class CARenderer {
public:
    // Draws `root` and its sublayers into cr's current user space (the root's visible bounds at the
    // origin; its own position and transform are not applied). `scale` is device pixels per point
    // (offscreen pictures, blurs). Pending layout and display run first.
    static void renderLayer(CALayer& root, cairo_t* cr, double scale);
    // A picture of the root's bounds at `scale`; transparent where nothing is drawn unless
    // `opaque` (then black below). With `remember` it becomes the root's last rendering, from which
    // transitions blend.
    static CGImageRef renderToImage(CALayer& root, double scale, bool opaque = false, bool remember = false);

    // Time split of the drawing (for the benchmark): the tree walk (presentation values, matrices,
    // sorting) and the cairo drawing itself. Off unless enabled.
    struct Stats {
        double walkSeconds = 0;
        double cairoSeconds = 0;
        size_t layersDrawn = 0;
        // Shadows blurred afresh and shadows drawn from the blur kept from an earlier frame.
        size_t shadowsBlurred = 0, shadowsKept = 0;
        size_t keptContentsDrawn = 0; // layer pictures copied from the scaled, rounded ones kept
    };
    static void setStatsEnabled(bool on);
    static Stats& stats();
};
