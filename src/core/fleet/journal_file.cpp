#include "core/fleet/journal_file.h"

#include "core/settings/safe_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace netvora {

std::optional<std::string> AppendJournalLine(const std::string &path, std::string_view line)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                          kPrivateFileMode);
    if (fd < 0)
        return std::string(std::strerror(errno));
    const auto fail = [fd](std::string reason) {
        ::close(fd); // and with it the lock
        return std::optional<std::string>(std::move(reason));
    };
    // Every writer appends under the lock: the end of the file read here stays the end until
    // this line is written.
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR)
            return fail(std::strerror(errno));
    }
    struct stat status = {};
    if (::fstat(fd, &status) != 0)
        return fail(std::strerror(errno));
    const off_t end = status.st_size;
    std::string text;
    text.reserve(line.size() + 2);
    if (end > 0) {
        // A line cut short before (a full disk, a crash) is ended first, so it stays one damaged
        // line and this one stays whole.
        char last = '\n';
        if (::pread(fd, &last, 1, end - 1) != 1)
            return fail(std::strerror(errno));
        if (last != '\n')
            text += '\n';
    }
    text += line;
    text += '\n';
    // One write: appended as a whole, or cut back to where the file ended.
    const ssize_t written = ::write(fd, text.data(), text.size());
    const int writeError = errno;
    if (written >= 0 && static_cast<std::size_t>(written) == text.size()) {
        if (::fdatasync(fd) != 0)
            return fail(std::strerror(errno));
        ::close(fd);
        return std::nullopt;
    }
    if (written > 0 && ::ftruncate(fd, end) != 0)
        return fail(std::string("the disk took only part of the line, which could not be cut "
                                "off again: ") +
                    std::strerror(errno));
    return fail(written < 0 ? std::strerror(writeError) : "the disk took only part of the line");
}

JournalLines ReadJournalLines(const std::string &path)
{
    JournalLines journal;
    const FileRead read = ReadWholeFile(path, kJournalMaxBytes);
    if (!read.content) {
        journal.reason = read.reason;
        return journal;
    }
    const std::string &text = *read.content;
    int number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        ++number;
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty()) {
            journal.lines.push_back(std::move(line));
            journal.numbers.push_back(number);
        }
        start = end + 1;
    }
    return journal;
}

} // namespace netvora
