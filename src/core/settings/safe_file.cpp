#include "core/settings/safe_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace netvora {
namespace {

// A read or write cut short by a signal is tried again, but not forever.
constexpr int kMaxInterruptions = 100;
// Names tried for the new file before giving up (each one is taken only when free).
constexpr int kMaxNameAttempts = 100;
constexpr std::size_t kReadChunk = 64 * 1024;
constexpr mode_t kPermissionBits = S_IRWXU | S_IRWXG | S_IRWXO;

std::string SystemReason(int error)
{
    return std::generic_category().message(error);
}

// An open file, closed when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int Get() const { return m_fd; }
    // Closes now; false (with errno) when the system reports a failure, such as a late write
    // error of a network file system.
    bool Close() { return ::close(std::exchange(m_fd, -1)) == 0; }

private:
    int m_fd;
};

// Why a file of this kind is not read or replaced; nothing for a regular file.
std::optional<std::string> KindRefusal(const struct stat &info)
{
    if (S_ISREG(info.st_mode))
        return std::nullopt;
    if (S_ISDIR(info.st_mode))
        return "it is a folder, not a file";
    if (S_ISFIFO(info.st_mode))
        return "it is a named pipe, not a file";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return "it is a device, not a file";
    if (S_ISSOCK(info.st_mode))
        return "it is a socket, not a file";
    return "it is not a regular file";
}

std::string TooLarge(std::uint64_t maxBytes)
{
    if (maxBytes >= kMebibyte && maxBytes % kMebibyte == 0)
        return "it is larger than " + std::to_string(maxBytes / kMebibyte) + " MiB";
    return "it is larger than " + std::to_string(maxBytes) + " bytes";
}

std::optional<std::string> ReadRefusal(const struct stat &info, std::uint64_t maxBytes)
{
    if (auto refusal = KindRefusal(info))
        return refusal;
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes)
        return TooLarge(maxBytes);
    return std::nullopt;
}

FileRead Refused(std::string reason)
{
    return {std::nullopt, std::move(reason)};
}

// The file a write to path goes to: path itself, or the file a symbolic link there points to.
struct WriteTarget
{
    std::string path;
    std::optional<mode_t> mode; // the permission bits of the file replaced; nothing for a new file
};

// The target, or why path cannot be written.
std::optional<std::string> FindWriteTarget(const std::string &path, WriteTarget &target)
{
    target.path = path;
    struct stat info = {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return std::nullopt; // a new file
        return SystemReason(errno);
    }
    if (S_ISLNK(info.st_mode)) {
        char *resolved = ::realpath(path.c_str(), nullptr);
        if (!resolved) {
            if (errno == ENOENT)
                return "it is a link to a file that does not exist";
            return SystemReason(errno);
        }
        target.path = resolved;
        std::free(resolved);
        if (::stat(target.path.c_str(), &info) != 0)
            return SystemReason(errno);
    }
    if (auto refusal = KindRefusal(info))
        return refusal;
    if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) {
        if (errno == EACCES)
            return "the file is read-only";
        return SystemReason(errno);
    }
    target.mode = info.st_mode & kPermissionBits;
    return std::nullopt;
}

std::string RandomSuffix(std::mt19937 &random)
{
    constexpr std::string_view characters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<std::size_t> pick(0, characters.size() - 1);
    std::string suffix(6, ' ');
    for (char &c : suffix)
        c = characters[pick(random)];
    return suffix;
}

// Creates a file that did not exist under target + "." + six random characters, readable and
// writable by its owner only; -1 (with errno) on failure. A name already taken, by a file or by a
// link, is never opened.
int CreateNewFile(const std::string &target, std::string &name)
{
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        name = target + "." + RandomSuffix(random);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              kPrivateFileMode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// 0 when every byte is written, else the errno of the failure.
int WriteAll(int fd, std::string_view content)
{
    int interruptions = 0;
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR && ++interruptions < kMaxInterruptions)
                continue;
            return errno;
        }
        if (written == 0)
            return EIO;
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// Flushes the folder's list of names, so the rename survives a power loss. The file is in place
// whatever happens here, so a failure is not reported.
void SyncFolder(const std::string &target)
{
    const auto slash = target.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    const Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0)
        ::fsync(dir.Get());
}

} // namespace

FileRead ReadWholeFile(const std::string &path, std::uint64_t maxBytes)
{
    // Looked at before the open, so that opening a device has no effect on it.
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT ? FileRead{} : Refused(SystemReason(errno));
    if (auto refusal = ReadRefusal(info, maxBytes))
        return Refused(std::move(*refusal));

    // Without waiting, in case a named pipe took the file's place since; looked at again once
    // open, since that is the file read.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0)
        return errno == ENOENT ? FileRead{} : Refused(SystemReason(errno));
    if (::fstat(file.Get(), &info) != 0)
        return Refused(SystemReason(errno));
    if (auto refusal = ReadRefusal(info, maxBytes))
        return Refused(std::move(*refusal));

    std::string content;
    content.reserve(static_cast<std::size_t>(info.st_size));
    std::string chunk(kReadChunk, '\0');
    int interruptions = 0;
    // Ends at the end of the file, or once the file has grown past the bound while being read.
    for (;;) {
        const ssize_t got = ::read(file.Get(), chunk.data(), chunk.size());
        if (got < 0) {
            if (errno == EINTR && ++interruptions < kMaxInterruptions)
                continue;
            return Refused(SystemReason(errno));
        }
        if (got == 0)
            break;
        content.append(chunk.data(), static_cast<std::size_t>(got));
        if (content.size() > maxBytes)
            return Refused(TooLarge(maxBytes));
    }
    return {std::move(content), {}};
}

std::optional<std::string> ReplaceFile(const std::string &path, std::string_view content)
{
    WriteTarget target;
    if (auto refusal = FindWriteTarget(path, target))
        return refusal;

    std::string temporary;
    Descriptor file(CreateNewFile(target.path, temporary));
    if (file.Get() < 0)
        return SystemReason(errno);
    const auto fail = [&](int error) -> std::optional<std::string> {
        ::unlink(temporary.c_str());
        return SystemReason(error);
    };
    if (target.mode && ::fchmod(file.Get(), *target.mode) != 0)
        return fail(errno);
    if (const int error = WriteAll(file.Get(), content))
        return fail(error);
    if (::fsync(file.Get()) != 0)
        return fail(errno);
    if (!file.Close())
        return fail(errno);
    if (::rename(temporary.c_str(), target.path.c_str()) != 0)
        return fail(errno);
    SyncFolder(target.path);
    return std::nullopt;
}

std::optional<std::string> OthersMayRead(const std::string &path)
{
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0 || !(info.st_mode & (S_IRGRP | S_IROTH)))
        return std::nullopt;
    char mode[8] = {};
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & kPermissionBits));
    return path + " can be read by other users (mode " + mode + "; chmod 600 makes it private)";
}

std::string NotReadText(std::string_view fileName, std::string_view reason)
{
    return std::string(fileName) + " not read: " + std::string(reason) + ".";
}

} // namespace netvora
