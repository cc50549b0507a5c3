// The music host: short tones made at build time by the ffmpeg program (a sine per file, nothing
// downloaded) served at the catalogue's "/music/..." addresses; any other path is what the picture
// host would answer (uploads, or 404).
#include "Service.h"

#include <fstream>
#include <sstream>

#ifndef ORCHID_MUSIC_DIR
#define ORCHID_MUSIC_DIR ""
#endif

namespace orchid {

namespace {

Answer musicFile(Call& c)
{
    const std::string prefix = "/music/";
    const std::string& path = c.r.path;
    if (path.rfind(prefix, 0) == 0) {
        const std::string name = path.substr(prefix.size());
        // Only plain file names of the tone folder.
        const bool plain = !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos;
        const bool mp3 = endsWithIgnoringCase(name, ".mp3"), m4a = endsWithIgnoringCase(name, ".m4a");
        if (plain && (mp3 || m4a)) {
            std::ifstream in(std::string(ORCHID_MUSIC_DIR) + "/" + name, std::ios::binary);
            if (in) {
                std::ostringstream bytes;
                bytes << in.rdbuf();
                return plainStatus(200, bytes.str(), mp3 ? "audio/mpeg" : "audio/mp4");
            }
        }
    }
    auto it = c.s.uploads.find(path);
    if (it != c.s.uploads.end())
        return plainStatus(200, it->second.bytes, it->second.type);
    return plainStatus(404, "not found");
}

} // namespace

const RouteTable& musicFileRoutes()
{
    static const RouteTable routes { { "GET", "/", musicFile, Access::Open, nullptr, true } };
    return routes;
}

} // namespace orchid
