/*
 * Unpacks a layout's zip package into a folder and enters the layout it describes in the local
 * catalogue. The archive is walked twice: the first pass checks names, entry count and stated
 * sizes and lists the targets, the second writes them in the same order, so a refusal in the first
 * pass leaves the disk untouched. Installing then reads the picture and data.json from the folder,
 * looks the layout up by ID and saves it when it is new. A failed step removes the folder and
 * returns a status naming that step.
 */
#include <ChooseModel/Tools/RZLayoutPackage.h>

#include <ChooseModel/Model/RZModelLayout.h>
#include <Foundation/Log.h>
#include <Foundation/NSData.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/Sandbox.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Main/Tools/RZSqliteTool.h>
#include <UIKit/UIImage.h>

#include <minizip/unzip.h>

#include <cstring>
#include <filesystem>

namespace RZLayoutPackage {

namespace {

// Lets a unique_ptr own the archive handle, so each early return below closes it.
struct ZipCloser {
    void operator()(void* zip) const { if (zip) unzClose(zip); }
};
using ZipPtr = std::unique_ptr<void, ZipCloser>;

// One line of the plan made by the first pass: the name as stored, for reports, and the checked
// target path. The size is only what the archive states.
struct Entry {
    std::string name;
    std::string path;
    bool folder = false;
    uint64_t size = 0;
};

const char* statusText(UnzipStatus s)
{
    switch (s) {
    case UnzipStatus::Unpacked: return "unpacked";
    case UnzipStatus::Unreadable: return "not a readable zip archive";
    case UnzipStatus::EntryOutside: return "an entry leaves the folder";
    case UnzipStatus::TooLarge: return "too large";
    case UnzipStatus::Corrupt: return "a corrupt entry";
    case UnzipStatus::WriteFailed: return "could not write";
    }
    // Reached only by a value outside the enumeration; the cases above return for the listed ones.
    return "";
}

// Starts from a fresh result, so a failure does not report files that were already written.
UnzipResult fail(UnzipStatus status, std::string entry = {})
{
    UnzipResult r;
    r.status = status;
    r.entry = std::move(entry);
    return r;
}

// Reads the current entry whole, stopping past `limit` bytes.
bool readCurrent(unzFile zip, uint64_t limit, std::string& out)
{
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return false;
    out.clear();
    char buffer[16384];
    bool ok = true;
    for (;;) {
        // A negative count is a read error, zero is the end of the entry, and a positive one is
        // the number of bytes placed in the buffer.
        int n = unzReadCurrentFile(zip, buffer, sizeof buffer);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        // Tested before appending, so the text never grows past the limit. With a limit of 20000,
        // reads of 16384 and then 5000 bytes stop at the second, since 21384 is too many.
        if (out.size() + size_t(n) > limit) {
            ok = false;
            break;
        }
        out.append(buffer, size_t(n));
    }
    // The CRC check happens on close: a stream that inflated but does not match is refused.
    if (unzCloseCurrentFile(zip) != UNZ_OK)
        ok = false;
    return ok;
}

} // namespace

UnzipResult unzipFileAtPath(const std::string& zipPath, const std::string& destination)
{
    ZipPtr zip(unzOpen64(zipPath.c_str()));
    if (!zip)
        return fail(UnzipStatus::Unreadable);
    unz_global_info64 global {};
    if (unzGetGlobalInfo64(zip.get(), &global) != UNZ_OK)
        return fail(UnzipStatus::Unreadable);
    // A cheap early refusal from the archive's own count; the loop below counts the entries it
    // really meets.
    if (global.number_entry > kMaxEntries)
        return fail(UnzipStatus::TooLarge);

    // First pass: every name is checked and every size added up before a byte is written.
    std::vector<Entry> entries;
    uint64_t total = 0;
    int rc = unzGoToFirstFile(zip.get());
    while (rc == UNZ_OK) {
        unz_file_info64 info {};
        char name[1024];
        if (unzGetCurrentFileInfo64(zip.get(), &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            return fail(UnzipStatus::Corrupt);
        if (info.size_filename >= sizeof name)
            return fail(UnzipStatus::EntryOutside, std::string(name));
        std::string entryName(name);
        // A NUL inside the stored name would cut it short: refuse it rather than write a shorter name.
        if (entryName.size() != info.size_filename)
            return fail(UnzipStatus::EntryOutside, entryName);
        Entry e;
        e.name = entryName;
        // A trailing slash marks a folder entry. "img/" becomes a folder with the relative path
        // "img", while "img/a.png" is a file.
        e.folder = !entryName.empty() && entryName.back() == '/';
        std::string relative = e.folder ? entryName.substr(0, entryName.size() - 1) : entryName;
        // Names written on another system may use backslashes; they are separators there.
        if (relative.find('\\') != std::string::npos)
            return fail(UnzipStatus::EntryOutside, entryName);
        auto path = Sandbox::safeAppend(destination, relative);
        if (!path)
            return fail(UnzipStatus::EntryOutside, entryName);
        // "a//b" and "a/./b" name the file "a/b": the path is written and reported in that form.
        e.path = std::filesystem::path(*path).lexically_normal().string();
        e.size = info.uncompressed_size;
        total += e.size;
        // The size is tested before the push, so the list never holds more than kMaxEntries.
        if (entries.size() >= kMaxEntries || total > kMaxUnpackedBytes)
            return fail(UnzipStatus::TooLarge, entryName);
        entries.push_back(std::move(e));
        rc = unzGoToNextFile(zip.get());
    }
    // The end-of-list code is the one normal way out of the loop; another code means the directory
    // could not be read through.
    if (rc != UNZ_END_OF_LIST_OF_FILE)
        return fail(UnzipStatus::Corrupt);

    auto fm = NSFileManager::defaultManager();
    if (!fm->createDirectoryAtPath(destination, true))
        return fail(UnzipStatus::WriteFailed);
    UnzipResult result;
    result.status = UnzipStatus::Unpacked;
    // Back to the first entry: from here the archive's cursor and the entries list must advance in
    // step, or bytes would go to another entry's path. A failure in this pass can leave earlier
    // files behind, and installLayoutPackage() clears them with the folder.
    rc = unzGoToFirstFile(zip.get());
    uint64_t written = 0;
    for (const auto& e : entries) {
        if (rc != UNZ_OK)
            return fail(UnzipStatus::Corrupt, e.name);
        if (e.folder) {
            if (!fm->createDirectoryAtPath(e.path, true))
                return fail(UnzipStatus::WriteFailed, e.name);
        } else {
            std::string bytes;
            // The stated size may lie: reading stops at what is left of the whole allowance.
            if (!readCurrent(zip.get(), kMaxUnpackedBytes - written, bytes))
                return fail(UnzipStatus::Corrupt, e.name);
            written += bytes.size();
            // An archive may hold "a/b.txt" without an entry for "a/", so the parent folder is
            // created here.
            const auto slash = e.path.rfind('/');
            if (slash != std::string::npos && !fm->createDirectoryAtPath(e.path.substr(0, slash), true))
                return fail(UnzipStatus::WriteFailed, e.name);
            // Checked again now that earlier entries exist: a folder entry cannot lead out either.
            if (!Sandbox::isPathInside(e.path, destination))
                return fail(UnzipStatus::EntryOutside, e.name);
            if (!NSData::writeToFile(bytes, e.path))
                return fail(UnzipStatus::WriteFailed, e.name);
            // Only files are reported; folder entries are created but not listed.
            result.files.push_back(e.path);
        }
        rc = unzGoToNextFile(zip.get());
    }
    return result;
}

InstallResult installLayoutPackage(const std::string& zipPath, const std::string& folder)
{
    InstallResult result;
    auto fm = NSFileManager::defaultManager();
    // Takes the whole folder away, including anything it held before this call.
    auto dropFolder = [&] { fm->removeItemAtPath(folder); };
    if (!fm->fileExistsAtPath(zipPath)) {
        result.status = InstallStatus::PackageMissing;
        dropFolder();
        Log::warning("layout package missing: nothing stored", Json { { "package", zipPath } });
        return result;
    }
    auto unzip = unzipFileAtPath(zipPath, folder);
    result.unzip = unzip.status;
    if (unzip.status != UnzipStatus::Unpacked) {
        result.status = InstallStatus::UnpackFailed;
        dropFolder();
        Log::warning("layout package refused: nothing stored",
            Json { { "package", zipPath }, { "reason", statusText(unzip.status) }, { "entry", unzip.entry } });
        return result;
    }
    // The picture is optional: if it is missing or cannot be decoded, thumb stays null and the
    // installation goes on.
    if (auto thumbPath = Sandbox::safeAppend(folder, "thumb.img"))
        result.thumb = UIImage::imageWithContentsOfFile(*thumbPath);
    // Stays empty when the path is refused, the file cannot be read or the text does not parse.
    // All three end in the same DataUnreadable result below.
    std::optional<Json> dict;
    if (auto dataPath = Sandbox::safeAppend(folder, "data.json"))
        if (auto text = NSData::dataWithContentsOfFile(*dataPath))
            dict = JSON::parse(*text);
    // The model shows that the data can be mapped and supplies the ID; what is saved further down
    // is the parsed JSON itself.
    auto layout = dict ? NSObjectDictAndModel::modelWithKeyValues<RZModelLayout>(*dict) : nullptr;
    if (!layout) {
        result.status = InstallStatus::DataUnreadable;
        dropFolder();
        Log::warning("layout package without a readable data.json: nothing stored", Json { { "package", zipPath } });
        return result;
    }
    // Set before the catalogue is asked, so a SaveFailed result still tells which layout it was.
    result.layoutID = layout->ID;
    if (RZSqliteTool::searchLayoutWithGuid(layout->ID)) {
        result.status = InstallStatus::AlreadyStored;
    } else if (RZSqliteTool::saveLayouts(*dict)) {
        result.status = InstallStatus::Stored;
        dropFolder();
    } else {
        result.status = InstallStatus::SaveFailed;
        dropFolder();
        Log::warning("layout package not stored: the catalogue refused it", Json { { "layout", layout->ID } });
        return result;
    }
    Log::debug("layout package", Json { { "thumb", result.thumb ? "decoded" : "none" }, { "layout", layout->ID } });
    return result;
}

} // namespace RZLayoutPackage
