/*
 * Encodes bytes as a QR module matrix with libqrencode and paints such a matrix into a square
 * bitmap. The matrix from the first step is the input of the second, and a failure in either comes
 * back as an empty result.
 */
#include <CoreImage/QRCode.h>

#include <CoreGraphics/CGContext.h>

#include <qrencode.h>

#include <string>

std::optional<QRCodeMatrix> QRCodeEncode(std::string_view data, QRCodeLevel level)
{
    if (data.empty())
        return std::nullopt;
    QRecLevel l = level == QRCodeLevel::L ? QR_ECLEVEL_L : level == QRCodeLevel::M ? QR_ECLEVEL_M : level == QRCodeLevel::Q ? QR_ECLEVEL_Q : QR_ECLEVEL_H;
    QRcode* code = QRcode_encodeData((int)data.size(), reinterpret_cast<const unsigned char*>(data.data()), 0, l);
    if (!code)
        return std::nullopt;
    QRCodeMatrix m;
    m.width = code->width;
    m.modules.resize(size_t(code->width) * code->width);
    // Bit 0 of a libqrencode byte is the dark flag; the higher bits describe the module's role and
    // are dropped.
    for (size_t i = 0; i < m.modules.size(); ++i)
        m.modules[i] = code->data[i] & 1;
    QRcode_free(code);
    return m;
}

CGImageRef QRCodeCreateImage(const QRCodeMatrix& code, size_t n, int margin)
{
    if (code.width <= 0 || n == 0 || margin < 0)
        return nullptr;
    auto ctx = CGBitmapContextCreate(nullptr, n, n, 8, n * 4, CGColorSpaceCreateDeviceRGB(), kCGImageAlphaPremultipliedLast);
    if (!ctx)
        return nullptr;
    // Row 0 of the code at the top: flip the bitmap's y-up space.
    CGContextTranslateCTM(ctx, 0, (CGFloat)n);
    CGContextScaleCTM(ctx, 1, -1);
    CGContextSetRGBFillColor(ctx, 0, 0, 0, 1);
    // With 21 modules, margin 3 and n = 270 the divisor is 27 and z is 10, so module (0, 0) starts
    // at (30, 30).
    double z = double(n) / double(code.width + 2 * margin);
    for (int r = 0; r < code.width; ++r)
        for (int c = 0; c < code.width; ++c)
            if (code.dark(c, r))
                CGContextAddRect(ctx, CGRectMake((c + margin) * z, (r + margin) * z, z, z));
    CGContextFillPath(ctx);
    return CGBitmapContextCreateImage(ctx);
}
