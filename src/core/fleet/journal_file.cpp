#include "core/fleet/journal_file.h"

#include "core/settings/safe_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace netvora {

std::optional<std::string> AppendJournalLine(const std::string &path, std::string_view line)
{
    std::string text(line);
    text += '\n';
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return std::string(std::strerror(errno));
    // One write: appended as a whole (a regular file takes it whole, or reports an error).
    const ssize_t written = ::write(fd, text.data(), text.size());
    const int writeError = errno;
    std::optional<std::string> error;
    if (written < 0)
        error = std::strerror(writeError);
    else if (static_cast<std::size_t>(written) != text.size())
        error = "the disk took only part of the line";
    else if (::fdatasync(fd) != 0)
        error = std::strerror(errno);
    ::close(fd);
    return error;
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
