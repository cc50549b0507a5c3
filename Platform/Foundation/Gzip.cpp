/*
 * Packs bytes into a gzip stream in a single pass over a buffer sized up front, and unpacks them
 * chunk by chunk because the output size isn't known beforehand.
 */
#include <Foundation/Gzip.h>

#include <zlib.h>

namespace Gzip {

std::optional<std::string> compress(std::string_view data, int level)
{
    z_stream zs {};
    // 15 window bits + 16: write a gzip header and trailer.
    if (deflateInit2(&zs, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    std::string out;
    // deflateBound gives the worst-case size, so one Z_FINISH call can end the stream; the spare
    // tail is cut off below.
    out.resize(deflateBound(&zs, static_cast<uLong>(data.size())) + 32);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&zs, Z_FINISH);
    size_t written = zs.total_out;
    deflateEnd(&zs);
    if (rc != Z_STREAM_END)
        return std::nullopt;
    out.resize(written);
    return out;
}

std::optional<std::string> decompress(std::string_view data, size_t maxSize)
{
    z_stream zs {};
    // 15 + 32: accept gzip and zlib headers alike.
    if (inflateInit2(&zs, 15 + 32) != Z_OK)
        return std::nullopt;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    std::string out;
    char buf[65536];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        // Empty input lands here too: inflate can make no progress and returns Z_BUF_ERROR.
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&zs);
            return std::nullopt;
        }
        out.append(buf, sizeof buf - zs.avail_out);
        // The cap is tested after each append, so `out` may briefly pass it by up to 65536 bytes.
        // A completely filled chunk proves nothing about truncation, since zlib may still hold
        // output, so the loop goes round again.
        if (out.size() > maxSize || (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0)) {
            inflateEnd(&zs); // too large, or the input ended before the stream did
            return std::nullopt;
        }
    }
    inflateEnd(&zs);
    return out;
}

} // namespace Gzip
