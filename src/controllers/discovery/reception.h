#pragma once
// What arrives on the endpoints: discovery replies into the found-device table and its list,
// the record-write acknowledgement, and the second-generation adapters' answers.

#include "core/protocol/packets.h"

#include <QObject>

namespace netvora {

class AdvancedPanel;
class DeviceTransport;
class Simple2Panel;
struct ToolState;

class Reception : public QObject
{
    Q_OBJECT
public:
    Reception(ToolState &state, DeviceTransport &transport, AdvancedPanel &advanced,
              Simple2Panel &simple2, QObject *parent = nullptr);

private:
    // Handlers run for every datagram; they never wait.
    void discoveryReplyReceived(const QByteArray &data);
    void commandReplyReceived(const QByteArray &data);
    void adapterAnswerReceived(const QByteArray &data);
    void discoveryStarting(CommandKind kind);

    ToolState &m_state;
    AdvancedPanel &m_advanced;
    Simple2Panel &m_simple2;
};

} // namespace netvora
