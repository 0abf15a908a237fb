#include "controllers/advanced/baud_command.h"

#include "controllers/latin1.h"
#include "core/protocol/packets.h"
#include "core/record/record_decoder.h"
#include "engine/run_state.h"
#include "engine/tool_state.h"
#include "net/device_transport.h"
#include "ui/advanced_panel.h"

#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace netvora {
namespace {

constexpr const char *kSendingSetBaudText = "Sending Setbuad command...";

} // namespace

BaudCommand::BaudCommand(const Parts &parts, QObject *parent) : QObject(parent), m_(parts)
{
    connect(m_.misc.Command19, &QPushButton::clicked, this, &BaudCommand::SetBaud);
    m_.window.installEventFilter(this);
}

void BaudCommand::SetBaud()
{
    // The click waits for its connection while the window keeps running: a second click in
    // that time would close the stream under the first one, so it is ignored.
    if (m_wait)
        return;
    m_.transport.TCP5300Cmd().Close();
    // Slot 4 holds the address of the device listed last (empty before any listing, which
    // then fails to connect like any other unusable address).
    const QString host = Latin1(m_.state.parameterTexts[kIpAddressSlot]);
    if (!Connect(host))
        return;
    m_.advanced.Label1->setText(kSendingSetBaudText);
    m_.transport.SendDeviceCommand(host, static_cast<std::int16_t>(CommandKind::SetBaud),
                                   m_.state.found.SelectedDeviceIndex, QString());
}

bool BaudCommand::Connect(const QString &host)
{
    TcpEndpoint &stream = m_.transport.TCP5300Cmd();
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&stream, &TcpEndpoint::connected, &loop, &QEventLoop::quit);
    connect(&stream, &TcpEndpoint::failed, &loop, &QEventLoop::quit);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);

    stream.ConnectTo(host, kBaudCommandPort);
    if (stream.State() == StreamState::Connecting) {
        m_wait = &loop;
        limit.start(kBaudConnectLimitMs);
        loop.exec();
        m_wait = nullptr;
    }
    if (m_.run.closingFlag) {
        stream.Close(); // nothing is sent from a closing window
        return false;
    }
    if (stream.State() == StreamState::Connecting)
        stream.Close(); // the time limit ran out: the attempt is abandoned
    return stream.State() == StreamState::Connected;
}

bool BaudCommand::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_.window && event->type() == QEvent::Close) {
        m_.transport.TCP5300Cmd().Close();
        if (m_wait)
            m_wait->quit();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace netvora
