#pragma once
// Texts from records and packets are byte strings; the windows and the command line show them
// as Latin-1.

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace netvora {

inline QString Latin1(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// For texts that came from records and packets (list items, labels): they hold Latin-1 only.
inline std::string ToLatin1(const QString &text)
{
    return text.toLatin1().toStdString();
}

// Typed text as the bytes a record holds: every character as its single byte, or nothing when a
// character has no single-byte code ("\u20AC", an emoji, a combining accent). Every path from a
// typed field into record bytes goes through here, so such text is refused, never written as "?".
inline std::optional<std::string> ExactLatin1(const QString &text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return std::nullopt;
        bytes.push_back(static_cast<char>(c.unicode()));
    }
    return bytes;
}

} // namespace netvora
