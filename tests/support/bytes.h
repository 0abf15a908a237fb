#pragma once
// Datagram and record bytes between the core's byte vectors and Qt's byte arrays.

#include "core/protocol/packets.h"

#include <QByteArray>
#include <cstdint>
#include <span>

namespace netvora::test {

inline QByteArray Q(std::span<const std::uint8_t> bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

inline Bytes ToBytes(const QByteArray &bytes)
{
    return Bytes(bytes.begin(), bytes.end());
}

} // namespace netvora::test
