// Arbitrary bytes as an address the edit preview or the work viewer is asked to open: the preview's
// "folioapp:" links (page return, effect edit and request, other app links) and the viewer's
// "folioiosapp:" share data links. Nothing may crash, and each reading keeps to its rules: only a
// "folioapp:" address is a command, a share link needs its scheme and four "$" pieces, and the
// pieces it reports come from the address.
#include "support/FuzzCheck.h"

#include <Preview/RZPreviewBridge.h>

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string address(reinterpret_cast<const char*>(data), size);
    const bool app = address.rfind("folioapp:", 0) == 0;

    const auto link = RZPreviewBridge::readLink(address);
    if (!app)
        FUZZ_CHECK(link.kind == RZPreviewBridge::LinkKind::Web);
    else
        FUZZ_CHECK(link.kind != RZPreviewBridge::LinkKind::Web);
    if (link.kind == RZPreviewBridge::LinkKind::PageReturn)
        FUZZ_CHECK(address.rfind("folioapp://page/", 0) == 0);
    (void)RZPreviewBridge::pageIndexOf(address);

    const auto share = RZPreviewBridge::readShareData(address);
    if (share) {
        FUZZ_CHECK(address.rfind("folioiosapp:", 0) == 0);
        size_t pieces = 1;
        for (char c : address)
            pieces += c == '$';
        FUZZ_CHECK(pieces >= 4);
        // The thumbnail is the last piece, unchanged.
        const std::string_view whole(address);
        FUZZ_CHECK(whole.substr(whole.size() - share->thumbnail.size()) == share->thumbnail);
        FUZZ_CHECK(whole.find('$' + share->thumbnail) != std::string_view::npos);
    } else if (address.rfind("folioiosapp:", 0) == 0) {
        size_t pieces = 1;
        for (char c : address)
            pieces += c == '$';
        FUZZ_CHECK(pieces < 4);
    }
    return 0;
}
