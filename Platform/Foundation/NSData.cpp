/*
 * Reads and writes whole files through POSIX descriptors. Reads funnel into readAll, and both
 * write overloads end in the string_view one, which either truncates the target directly or fills
 * a temporary file and renames it. Failures are reported by return value, with optional text built
 * from errno, so that text must be made before another system call can change errno.
 */
#include <Foundation/NSData.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NSData {

namespace {

bool readAll(const std::string& path, std::string& out)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    // Opening a folder read-only can succeed, so the file type is checked on the open descriptor.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    out.clear();
    // The size is only a hint for the allocation; the loop reads until end of file, so a file
    // whose size changes meanwhile is still read to its end.
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

// write() may accept only part of the data, so the pointer and the remaining count advance until
// nothing is left. A call interrupted by a signal is retried.
bool writeAll(int fd, std::string_view data)
{
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

void setError(std::string* error, const std::string& what)
{
    if (error)
        *error = what + ": " + std::strerror(errno);
}

} // namespace

std::optional<std::string> dataWithContentsOfFile(const std::string& path)
{
    std::string out;
    if (path.empty() || !readAll(path, out))
        return std::nullopt;
    return out;
}

std::optional<std::vector<uint8_t>> bytesWithContentsOfFile(const std::string& path)
{
    auto data = dataWithContentsOfFile(path);
    if (!data)
        return std::nullopt;
    return std::vector<uint8_t>(data->begin(), data->end());
}

bool writeToFile(std::string_view data, const std::string& path, bool atomically, std::string* error)
{
    if (path.empty() || path.back() == '/') {
        // No system call has failed here, so errno is set by hand for setError to describe.
        errno = EISDIR;
        setError(error, "bad path");
        return false;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        setError(error, path);
        return false;
    }
    if (!atomically) {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            setError(error, path);
            return false;
        }
        bool ok = writeAll(fd, data);
        if (!ok)
            setError(error, path);
        return ::close(fd) == 0 && ok;
    }
    // Temporary file in the same folder, so the rename stays on one file system and is atomic.
    std::string tmpl = path + ".tmp-XXXXXX";
    // mkostemp fills in the X characters inside tmpl, which then holds the real name for rename
    // and unlink. It creates the file for its owner only, hence the wider mode set next.
    int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) {
        setError(error, path);
        return false;
    }
    ::fchmod(fd, 0644);
    // The bytes must reach the disk before the rename, or a crash could leave the new name on
    // incomplete content.
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    if (!ok)
        setError(error, path);
    // The ok test keeps an earlier error text from being overwritten by a later close failure.
    if (::close(fd) != 0 && ok) {
        setError(error, path);
        ok = false;
    }
    if (ok && ::rename(tmpl.c_str(), path.c_str()) != 0) {
        setError(error, path);
        ok = false;
    }
    if (!ok)
        ::unlink(tmpl.c_str());
    return ok;
}

bool writeToFile(const std::vector<uint8_t>& data, const std::string& path, bool atomically, std::string* error)
{
    return writeToFile(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), path, atomically, error);
}

} // namespace NSData
