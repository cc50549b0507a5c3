#pragma once
// Internal to the platform layer: the one coverage blur, shared by context shadows (CGContext) and
// layer shadows (the QuartzCore renderer). Not part of the platform's interface.
//
// The blur is three box filters in a row, which approximates a Gaussian of the given standard
// deviation; the box widths are chosen so that their combined variance is as close to sigma² as
// odd widths allow. Pixels outside the raster count as transparent, so a caller that wants the whole
// blur pads its raster by blurReach(sigma) on every side. Sums are exact integers over a 16-bit
// working copy, so a filled area keeps its total coverage (to rounding) and a straight edge blurs
// into a profile symmetric about the edge.
#include <cstddef>
#include <cstdint>

typedef struct _cairo_surface cairo_surface_t;

namespace CGBlur {

// The largest deviation blurred (pixels); larger ones are treated as this one. Keeps a runaway
// radius from asking for a raster of gigabytes.
inline constexpr double kMaxSigma = 256;

// How far (whole pixels) the blur spreads coverage beyond the drawn pixels: the sum of the three
// box radii. 0 when sigma is too small to blur.
int blurReach(double sigma);

// Blurs `width` x `height` 8-bit coverage values in place (rows `stride` bytes apart).
void blurCoverage(uint8_t* data, int width, int height, size_t stride, double sigma);

// The same over a cairo A8 image surface (flushed before, marked dirty after).
void blurAlpha(cairo_surface_t* surface, double sigma);

// The deviation, in pixels, of a context shadow of `blur` base-space units at `scale` pixels per
// unit (the platform's blur is about twice the deviation).
inline double shadowSigma(double blur, double scale) { return blur > 0 && scale > 0 ? blur * scale / 2 : 0; }

} // namespace CGBlur
