// Arbitrary bytes as a gzip or zlib stream (a log upload's body, a compressed answer): decompression
// must refuse corrupt or truncated streams without reading out of bounds, never give more than its
// cap, and agree with itself whatever the cap; our own compression must read back byte for byte.
#include "support/FuzzCheck.h"

#include <Foundation/Gzip.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto whole = Gzip::decompress(bytes);
    if (size > 0) {
        // A cap taken from the first byte: 0 to 255 bytes, or from the second byte in kilobytes.
        const size_t cap = size > 1 && (data[0] & 1) ? size_t(data[1]) << 10 : data[0];
        const auto capped = Gzip::decompress(bytes, cap);
        FUZZ_CHECK(!capped || capped->size() <= cap); // never more than the cap
        FUZZ_CHECK(!capped || (whole && *capped == *whole)); // the cap never changes what a stream reads as
        FUZZ_CHECK(!whole || whole->size() > cap || capped); // a stream within the cap is read
    }
    const auto packed = Gzip::compress(bytes, int(size % 11) - 1);
    FUZZ_CHECK(packed);
    const auto unpacked = Gzip::decompress(*packed);
    FUZZ_CHECK(unpacked && *unpacked == bytes); // what we compress reads back exactly
    return 0;
}
