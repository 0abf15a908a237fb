#pragma once
// Files read whole and files replaced: the way "Setting.ini", the data sets and the backups reach
// the disk.
//
// A file read whole must be a regular file no larger than the bound its reader gives, so that a
// named pipe, a device or a huge file under a settings file's name cannot hold up the window: the
// file is looked at before it is opened, opened without waiting, and looked at again once open.
//
// A file is replaced through a new file created (never reused) in the same folder under the file's
// name plus "." and six random characters: written, flushed to the disk, given the old file's
// permission bits (a new file is its owner's alone: the files the tool writes may hold a device's
// password) and renamed over the old file. A failure at any step removes the new file and
// leaves the old one as it was. A file without write permission is not replaced. A symbolic link
// is written through: the file it points to is replaced and the link stays as it is; a link that
// points to nothing is refused.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace netvora {

inline constexpr std::uint64_t kMebibyte = 1024 * 1024;
inline constexpr unsigned kPrivateFileMode = 0600; // the mode of every file the tool creates

// The outcome of reading a file whole.
struct FileRead
{
    std::optional<std::string> content; // nothing when the file is missing or was refused
    std::string reason;                 // why the file was refused; empty when read or missing

    bool Missing() const { return !content && reason.empty(); }
};

// Reads the file whole. A file that does not exist is missing, which is no error. A file that is
// not a regular file, is larger than maxBytes or cannot be read is refused, with the reason as a
// clause ("it is a named pipe, not a file", "it is larger than 1 MiB", the system's text).
FileRead ReadWholeFile(const std::string &path, std::uint64_t maxBytes);

// Replaces the file's content, creating the file when it is missing (mode 0600: readable and
// writable by its owner only, whatever the umask allows). Nothing on success; else why the file was
// not written, and the file is as it was.
std::optional<std::string> ReplaceFile(const std::string &path, std::string_view content);

// A file the tool wrote that others than its owner may read (a journal, snapshot or backup kept
// from before, or made so by hand): "<path> can be read by other users (mode 0644; ...)". Nothing
// when it is private or missing. Its mode is left as it is: the user chose it, or must.
std::optional<std::string> OthersMayRead(const std::string &path);

// "<file name> not read: <reason>.": what the tool shows when a file it reads whole is refused.
std::string NotReadText(std::string_view fileName, std::string_view reason);

} // namespace netvora
