#pragma once
// What CoreGraphics and UIKit share about drawing with cairo: the filter an interpolation quality
// means, and the pixel buffers of opaque images, whose alpha byte cairo's RGB24 format leaves
// undefined while every reader of an opaque CGImage expects 255.
#include <CoreGraphics/CGContext.h>
#include <CoreGraphics/CGImage.h>

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <functional>

cairo_filter_t CGCairoFilter(CGInterpolationQuality quality);

// Sets the alpha byte of every native ARGB32 pixel of `width` x `height` rows to 255.
void CGSetOpaqueAlpha(uint8_t* pixels, size_t width, size_t height, size_t bytesPerRow);

// A width x height image made by `draw` on a cairo context over its fresh pixels (transparent, or
// opaque black for an opaque image); an opaque image's alpha is set to 255 afterwards. nullptr for
// a size CGImage::create refuses.
CGImageRef CGImageCreateByDrawing(size_t width, size_t height, bool opaque, const std::function<void(cairo_t*)>& draw);
