#pragma once
// Texts from records and packets are byte strings; the windows show them as Latin-1.

#include <QString>
#include <string>
#include <string_view>

namespace netvora {

inline QString Latin1(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string ToLatin1(const QString &text)
{
    return text.toLatin1().toStdString();
}

} // namespace netvora
