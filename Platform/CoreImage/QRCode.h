#pragma once
// QR codes through libqrencode: the module matrix and the code drawn as a picture.
#include <CoreGraphics/CGImage.h>

#include <optional>
#include <string_view>
#include <vector>

enum class QRCodeLevel { L, M, Q, H };

struct QRCodeMatrix {
    int width = 0;                 // modules per side
    std::vector<uint8_t> modules;  // width x width, row 0 at the top; 1 = dark
    bool dark(int column, int row) const { return modules[size_t(row) * width + column] != 0; }
};

// The bytes encoded in 8-bit mode, automatic version, case-sensitive. nullopt for empty data or when
// the encoder fails (too long for any version).
std::optional<QRCodeMatrix> QRCodeEncode(std::string_view data, QRCodeLevel level = QRCodeLevel::L);

// The code on an n x n bitmap, row 0 of the code at the top: with w modules per side each module is
// z = n / (w + 2 x margin) pixels; a dark module at (column c, row r) is a black square of side z at
// ((c + margin) z, (r + margin) z); light modules and the quiet zone stay transparent.
CGImageRef QRCodeCreateImage(const QRCodeMatrix& code, size_t n, int margin = 3);
