// Arbitrary bytes as the layout package (a zip archive): unpacking must refuse anything it cannot
// take whole, and whatever it does, every file it leaves lies inside the target folder (no entry
// name, folder entry or earlier file leads out), is a plain file or folder, and is one it reported.
#include "support/FuzzCheck.h"

#include <ChooseModel/Tools/RZLayoutPackage.h>
#include <Foundation/NSData.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One scratch folder per process, removed when the process ends.
    struct Scratch {
        fs::path path = fs::temp_directory_path() / ("folio-fuzz-package-" + std::to_string(getpid()));
        Scratch() { fs::create_directories(path); }
        ~Scratch()
        {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    };
    static const Scratch scratch;
    const fs::path& root = scratch.path;
    const fs::path zip = root / "in.zip";
    const fs::path into = root / "out";
    std::error_code ec;
    fs::remove_all(into, ec);
    FUZZ_CHECK(NSData::writeToFile(std::string_view(reinterpret_cast<const char*>(data), size), zip.string()));

    const auto result = RZLayoutPackage::unzipFileAtPath(zip.string(), into.string());

    // Nothing but the archive and the target folder beside it.
    for (const auto& entry : fs::directory_iterator(root))
        FUZZ_CHECK(entry.path() == zip || entry.path() == into);
    std::set<std::string> reported(result.files.begin(), result.files.end());
    if (fs::exists(into)) {
        for (const auto& entry : fs::recursive_directory_iterator(into)) {
            FUZZ_CHECK(!entry.is_symlink());
            FUZZ_CHECK(entry.is_regular_file() || entry.is_directory());
            const std::string canonical = fs::weakly_canonical(entry.path()).string();
            FUZZ_CHECK(canonical.rfind(fs::weakly_canonical(into).string() + "/", 0) == 0);
            if (result.status == RZLayoutPackage::UnzipStatus::Unpacked && entry.is_regular_file())
                FUZZ_CHECK(reported.count(entry.path().string()) == 1);
        }
    }
    if (result.status != RZLayoutPackage::UnzipStatus::Unpacked)
        FUZZ_CHECK(result.files.size() <= RZLayoutPackage::kMaxEntries);
    return 0;
}
