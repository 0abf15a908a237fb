#pragma once
// The engine's parts that a test reaches by name, as it reaches a window's controls: the
// endpoints ("UDP8888", "UDP8890", "UDPsck", "TCP5300Cmd") and the transport, to deliver
// datagrams as if devices had sent them, and a record changed as a device would change it.

#include "engine/engine.h"
#include "net/device_transport.h"

#include <QHostAddress>
#include <QObject>
#include <span>

namespace netvora::test {

template <typename T> T &Part(const QObject &owner, const char *name = nullptr)
{
    T *part = name ? owner.findChild<T *>(name) : owner.findChild<T *>();
    if (!part)
        qFatal("no part %s", name ? name : "of that type");
    return *part;
}

// Hands the engine (or the window holding it) a datagram as a reply on the discovery endpoint.
inline void DeliverDiscoveryReply(const QObject &owner, const QByteArray &datagram,
                                  const QHostAddress &sender = QHostAddress::LocalHost,
                                  int interfaceIndex = 0)
{
    emit Part<UdpEndpoint>(owner, "UDP8888")
        .datagramReceived(datagram, sender, 8888, interfaceIndex);
}

// The record bytes of the device of row index (1..) change, as if the device had sent them.
inline void SetRecordBytes(Engine &engine, int index, int offset,
                           std::span<const std::uint8_t> bytes)
{
    const auto device = engine.handleOf(index);
    if (!device || !engine.setRecordBytes(*device, offset, bytes))
        qFatal("row %d holds no device whose record takes these bytes", index);
}

inline void SetRecordByte(Engine &engine, int index, int offset, std::uint8_t byte)
{
    SetRecordBytes(engine, index, offset, std::span<const std::uint8_t>(&byte, 1));
}

} // namespace netvora::test
