#pragma once
// Settings backup: a device's record saved as hexadecimal lines in an INI file of the program
// folder.

#include "core/record/device_record.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace netvora {

// --- Texts and names of the backup ---------------------------------------------------------------

inline constexpr std::string_view kBackupBoxTitle = "Backup setting";
inline constexpr std::string_view kBackupBoxPromptStart =
    "Please enter setting file name for NDX (";
inline constexpr std::string_view kBackupBoxPromptEnd = ")";
inline constexpr std::string_view kBackupSection = "NDX";
inline constexpr std::string_view kBackupMacKey = "MAC";
inline constexpr std::string_view kBackupBytesKey = "Bytes";
inline constexpr std::string_view kBackupNameInfix = "-NDX"; // between date-time and MAC text
inline constexpr std::string_view kBackupExtension = ".ini";
inline constexpr int kBackupLineBytes = 16;

// Longest file name accepted (without ".ini"), in characters.
inline constexpr std::size_t kBackupNameMaxLength = 200;
// Longest file name accepted (without ".ini"), in bytes of its UTF-8 form: the file is first
// written under the name plus ".ini." and six random characters, which must stay within the
// 255-byte name limit of the usual file systems. 200 characters of A to Z always fit; letters
// beyond them take two to four bytes each.
inline constexpr std::size_t kBackupNameMaxBytes = 255 - 11;
// Largest backup file read when a backup is added to it: one device takes about 10 KiB.
inline constexpr std::uint64_t kBackupFileMaxBytes = 1024 * 1024;

// Refusals of a typed file name, and of a backup that did not reach the disk.
inline constexpr std::string_view kBackupNameEmpty = "Please enter a file name for the backup.";
inline constexpr std::string_view kBackupNameHasSeparator =
    "The backup is saved in the program folder: the file name must not contain \"/\" or \"\\\".";
inline constexpr std::string_view kBackupNameLeadingDot =
    "The file name must not start with \".\".";
inline constexpr std::string_view kBackupNameBadCharacter =
    "The file name must not contain control characters.";
inline constexpr std::string_view kBackupNameTooLong =
    "The file name must not be longer than 200 characters.";
inline constexpr std::string_view kBackupNameTooLongForFiles =
    "The file name is too long for the file system (letters beyond A to Z take more room). "
    "Please choose a shorter name.";
inline constexpr std::string_view kBackupNameReserved =
    "This file name is reserved by the system. Please choose another name.";
inline constexpr std::string_view kBackupNoDevice = "No device is selected: nothing was saved.";
inline constexpr std::string_view kBackupNotWritten = "The backup could not be saved to ";

// --- Pure rules ----------------------------------------------------------------------------------

// Local date and time of the proposal, passed in by the caller (never read from a clock here).
struct BackupDateTime
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0; // 0..23
    int minute = 0;
    int second = 0;
};

// "YYYYMMDDHHNNSS-NDX" followed by the MAC text with every ":" replaced by "-":
// 2026-12-08 10:15:30 and 02:00:5E:12:34:56 give "20261208101530-NDX02-00-5E-12-34-56".
std::string ProposedBackupName(std::string_view macText, const BackupDateTime &when);

// The prompt of the input box: "Please enter setting file name for NDX (" + MAC text + ")".
std::string BackupPrompt(std::string_view macText);

// One dump line: key "001) Hx00000000  " (line number, at least three digits; index of the
// line's first byte, eight upper-case hexadecimal digits; two spaces) and value, two upper-case
// hexadecimal digits per byte.
struct BackupLine
{
    std::string key;
    std::string value;

    bool operator==(const BackupLine &) const = default;
};

// The bytes cut into lines of 16 from index 0; the last line holds the rest (a 3001-byte record
// gives 188 lines, the last with 9 bytes under "188) Hx00000BB0  ").
std::vector<BackupLine> BackupLines(std::span<const std::uint8_t> bytes);

// Nothing when the typed name (in UTF-8, the file names' encoding) can be used, else the refusal
// to show. The backup must stay one visible file in the program folder, so these are refused: an
// empty or all-space name; "/" or "\"; a leading "." (so "." and ".." too, and hidden files);
// control characters (0..31, 127, and U+0080..U+009F); more than kBackupNameMaxLength characters
// or kBackupNameMaxBytes bytes; the device names Windows reserves (CON, PRN, AUX, NUL,
// COM1..COM9, LPT1..LPT9, in any letter case). Everything else is kept as typed: dots inside the
// name ("rack..1"), spaces inside or around it, letters beyond ASCII, and < > : " | ? *, which
// are ordinary characters of a file name here.
std::optional<std::string_view> CheckBackupName(std::string_view name);

// folder + "/" + name + ".ini".
std::string BackupFilePath(const std::string &folder, std::string_view name);

// --- Writing -------------------------------------------------------------------------------------

enum class BackupStatus
{
    Written,     // every key is in the file
    NameRefused, // CheckBackupName refused the name; nothing was touched
    NotWritten,  // no key was written; the file, if any, is as it was
};

struct BackupResult
{
    BackupStatus status = BackupStatus::NotWritten;
    std::string path;    // the backup file (empty when the name was refused)
    std::string message; // what to tell the user; empty when written
    std::string reason;  // why the file was not written, when it was tried; else empty
};

// Writes section "NDX" (keys "MAC" and "Bytes" = highest byte index, 3000) and the section named
// by the MAC text with one key per dump line into folder/name.ini, with the private-profile rules
// of ini_file.h: other sections and keys of an existing file stay, these keys are replaced.
// All keys go into the file in one atomic replacement, so the backup is either complete or not
// written at all. An existing file that cannot be read (not a regular file, larger than
// kBackupFileMaxBytes, unreadable) or replaced (read-only) is left as it is: not written, with
// the message kBackupNotWritten + path + ": " + reason + ".". A MAC text that cannot name a section
// (empty, or holding "]" or a line break) writes nothing: that is the case of no selected device.
BackupResult WriteBackup(const std::string &folder, std::string_view name, std::string_view macText,
                         const DeviceRecord &record);

// --- Reading
// ---------------------------------------------------------------------------------------

// What a backup file holds for one device: the MAC text of its [NDX] section and the record.
struct BackupContent
{
    std::string macText;
    DeviceRecord record{};
};

struct BackupReadResult
{
    std::optional<BackupContent> content;
    std::string reason; // why there is no content: the file or the line that is wrong
};

// Reads a backup: the MAC text of section "NDX" (the device WriteBackup saved last), the byte
// count (3000, the highest index), and every dump line of the MAC's section, each exactly its
// bytes' hexadecimal digits; with macText, that device's section instead (a file keeps the
// sections of every device saved into it). Anything missing or damaged gives no content and
// the reason.
BackupReadResult ReadBackup(const std::string &path, std::string_view macText = {});

// The devices whose records the backup file holds: the names of its sections other than "NDX",
// in file order; empty when the file cannot be read.
std::vector<std::string> BackupDevices(const std::string &path);

} // namespace netvora
