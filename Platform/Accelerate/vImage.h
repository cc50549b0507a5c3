#pragma once
// vImage over caller memory: 8-bit, 4-channel pixels (ARGB8888, any channel order; the operations
// treat the four bytes of a pixel as channels 0...3 in memory order).
//
// Integer rules, exact and testable:
// - Box convolution: the sum of the kernel's pixels per channel, then (sum + n / 2) / n with n the
//   number of pixels in the kernel (rounded half up). kvImageEdgeExtend repeats the edge pixels,
//   kvImageBackgroundColorFill reads the background colour outside, kvImageTruncateKernel divides by
//   the pixels inside only, kvImageCopyInPlace copies pixels whose kernel leaves the image.
// - Matrix multiply: out[j] = (sum over i of (in[i] + preBias[i]) * matrix[i * 4 + j] + postBias[j])
//   / divisor, with int32 sums and C's division (towards zero), then clamped to 0...255. Callers
//   wanting rounding pass postBias = divisor / 2, as with the platform.
// - Scale: separable Lanczos-3 resampling (the kernel widened by the reduction factor when shrinking),
//   weights in 14-bit fixed point, results clamped to 0...255.
#include <cstddef>
#include <cstdint>

using vImagePixelCount = unsigned long;
using vImage_Error = long;
using vImage_Flags = uint32_t;
using Pixel_8888 = uint8_t[4];

struct vImage_Buffer {
    void* data = nullptr;
    vImagePixelCount height = 0;
    vImagePixelCount width = 0;
    size_t rowBytes = 0;
};

inline constexpr vImage_Flags kvImageNoFlags = 0;
inline constexpr vImage_Flags kvImageLeaveAlphaUnchanged = 1;
inline constexpr vImage_Flags kvImageCopyInPlace = 2;
inline constexpr vImage_Flags kvImageBackgroundColorFill = 4;
inline constexpr vImage_Flags kvImageEdgeExtend = 8;
inline constexpr vImage_Flags kvImageDoNotTile = 16;
inline constexpr vImage_Flags kvImageHighQualityResampling = 32;
inline constexpr vImage_Flags kvImageTruncateKernel = 64;
inline constexpr vImage_Flags kvImageGetTempBufferSize = 128;

inline constexpr vImage_Error kvImageNoError = 0;
inline constexpr vImage_Error kvImageRoiLargerThanInputBuffer = -21766;
inline constexpr vImage_Error kvImageInvalidKernelSize = -21767;
inline constexpr vImage_Error kvImageInvalidEdgeStyle = -21768;
inline constexpr vImage_Error kvImageInvalidOffset_X = -21769;
inline constexpr vImage_Error kvImageInvalidOffset_Y = -21770;
inline constexpr vImage_Error kvImageMemoryAllocationError = -21771;
inline constexpr vImage_Error kvImageNullPointerArgument = -21772;
inline constexpr vImage_Error kvImageInvalidParameter = -21773;
inline constexpr vImage_Error kvImageBufferSizeMismatch = -21774;

// dest may be src (in place). The region of src read starts at the offsets and has dest's size.
// Runs on the calling thread (kvImageDoNotTile is implied).
// Kernel sides must be odd. Exactly one edge flag. tempBuffer is not needed (may be null); with
// kvImageGetTempBufferSize the call returns 0 and does nothing.
vImage_Error vImageBoxConvolve_ARGB8888(const vImage_Buffer* src, const vImage_Buffer* dest, void* tempBuffer, vImagePixelCount srcOffsetToROI_X,
    vImagePixelCount srcOffsetToROI_Y, uint32_t kernel_height, uint32_t kernel_width, const uint8_t* backgroundColor, vImage_Flags flags);

// dest may be src. divisor must not be 0; the biases may be null.
vImage_Error vImageMatrixMultiply_ARGB8888(const vImage_Buffer* src, const vImage_Buffer* dest, const int16_t matrix[16], int32_t divisor,
    const int16_t* pre_bias, const int32_t* post_bias, vImage_Flags flags);

// Resamples src to dest's size. src and dest must not overlap.
vImage_Error vImageScale_ARGB8888(const vImage_Buffer* src, const vImage_Buffer* dest, void* tempBuffer, vImage_Flags flags);
