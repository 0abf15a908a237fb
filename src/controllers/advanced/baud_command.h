#pragma once
// "SetBaud" of the Misc. panel: connects the baud command stream TCP5300Cmd to the listed
// device's address on port 5300 and, once connected, sends it the setbaud packet. The connection
// stays open until the next click (which closes it first), the device closes it, or the window
// closes.

#include <QObject>

class QEventLoop;
class QWidget;

namespace netvora {

class AdvancedPanel;
class DeviceTransport;
class MiscPanel;
struct RunState;
struct ToolState;

// How long a click waits for the device to take the connection before giving up silently, as
// after a refused connection. The system's own limit for an unanswered connection is minutes.
inline constexpr int kBaudConnectLimitMs = 5000; // milliseconds

class BaudCommand : public QObject
{
    Q_OBJECT
public:
    struct Parts
    {
        RunState &run;
        ToolState &state;
        DeviceTransport &transport;
        AdvancedPanel &advanced;
        MiscPanel &misc;
        QWidget &window; // its closing ends a connection wait and closes the stream
    };
    explicit BaudCommand(const Parts &parts, QObject *parent = nullptr);

    void SetBaud(); // Command19 "SetBaud"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Connects the stream to host on the baud command port, waiting while the window keeps
    // running; false when it did not connect (failed, time limit, window closing).
    bool Connect(const QString &host);

    Parts m_;
    QEventLoop *m_wait = nullptr; // set while a click waits for its connection
};

} // namespace netvora
