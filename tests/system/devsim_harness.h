#pragma once
// Shared pieces of the system tests: running netvora-devsim, collecting its answers on a real
// socket, reading its traffic log, and what the eight-device fixture must answer.

#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <functional>
#include <optional>

namespace netvora::systemtest {

// The tool's discovery request: "Vantrel Datalinks Inc." and one 0x00.
inline QByteArray DiscoveryRequest()
{
    return QByteArray("Vantrel Datalinks Inc.", 22) + '\0';
}

// How long a test waits for something that should take well under a second. Only a bound:
// tests check what arrived, never how fast.
constexpr int kPatienceMs = 20000;

// --- Answers -------------------------------------------------------------------------------------

constexpr int kShortReplySize = 98;
constexpr int kShortReply = -1; // "fragment number" of a short reply

struct Answer
{
    QByteArray data;
    QHostAddress sender;
    quint16 senderPort = 0;
};

// The MAC address an answer carries, as AA:BB:CC:DD:EE:FF ("" for a datagram of neither form).
inline QString MacOf(const QByteArray &data)
{
    int offset = -1;
    if (data.size() == kShortReplySize)
        offset = 56;
    else if (data.size() >= 8 && static_cast<quint8>(data[0]) == 0x50)
        offset = 1;
    if (offset < 0)
        return {};
    return QString::fromLatin1(data.mid(offset, 6).toHex(':').toUpper());
}

// kShortReply for a 98-byte datagram, else the fragment number in byte 7.
inline int FormOf(const QByteArray &data)
{
    return data.size() == kShortReplySize ? kShortReply : static_cast<quint8>(data[7]);
}

// A socket standing for the tool: sends requests and keeps every datagram that comes back.
class ReplyCollector
{
public:
    bool Bind(const QHostAddress &address, quint16 port = 0)
    {
        QObject::connect(&m_socket, &QUdpSocket::readyRead, [this] {
            while (m_socket.hasPendingDatagrams()) {
                const QNetworkDatagram d = m_socket.receiveDatagram();
                answers.append({d.data(), d.senderAddress(), quint16(d.senderPort())});
            }
        });
        return m_socket.bind(address, port);
    }

    bool Send(const QByteArray &data, const QHostAddress &to, quint16 port)
    {
        return m_socket.writeDatagram(data, to, port) == data.size();
    }

    // Waits until the condition holds or the patience runs out; returns the condition.
    bool WaitUntil(const std::function<bool()> &condition, int timeoutMs = kPatienceMs)
    {
        return QTest::qWaitFor(condition, timeoutMs);
    }

    int CountFrom(const QString &mac) const
    {
        int n = 0;
        for (const auto &a : answers)
            n += MacOf(a.data) == mac;
        return n;
    }

    QList<int> FormsFrom(const QString &mac) const
    {
        QList<int> forms;
        for (const auto &a : answers) {
            if (MacOf(a.data) == mac)
                forms.append(FormOf(a.data));
        }
        return forms;
    }

    QUdpSocket &Socket() { return m_socket; }
    QList<Answer> answers;

private:
    QUdpSocket m_socket;
};

// --- Records rebuilt from answers ----------------------------------------------------------------

// Places fragments as the tool does: fragment n at record offset 0, 1008 or 1990.
inline QByteArray RecordFromFragments(const QList<Answer> &answers, const QString &mac)
{
    static const int kOffsets[] = {0, 1008, 1990};
    static const int kSizes[] = {1008, 982, 845};
    QByteArray record(3001, '\0');
    for (const auto &a : answers) {
        if (MacOf(a.data) != mac || a.data.size() == kShortReplySize)
            continue;
        const int n = FormOf(a.data);
        if (n >= 0 && n <= 2 && a.data.size() >= kSizes[n])
            record.replace(kOffsets[n], kSizes[n], a.data.left(kSizes[n]));
    }
    return record;
}

inline QByteArray ShortReplyFrom(const QList<Answer> &answers, const QString &mac)
{
    for (const auto &a : answers) {
        if (MacOf(a.data) == mac && a.data.size() == kShortReplySize)
            return a.data;
    }
    return {};
}

// A text field as stored: the bytes, then 0x00 up to the field size.
inline QByteArray Padded(const QByteArray &text, int size)
{
    return text + QByteArray(size - text.size(), '\0');
}

// --- The eight-device fixture --------------------------------------------------------------------

struct FixtureDevice
{
    const char *section;
    const char *mac;
    const char *ip;
    QList<int> forms; // the answer to one request, in sending order
};

inline const QList<FixtureDevice> &EightDevices()
{
    static const QList<FixtureDevice> devices = {
        {"Device1", "00:1A:2B:3C:4D:01", "192.168.1.2", {0, 1, 2}},
        {"Device2", "00:1A:2B:3C:4D:02", "192.168.1.3", {0, 1, 2}},
        {"Device3", "00:1A:2B:3C:4D:03", "192.168.1.4", {kShortReply}},
        {"Device4", "00:1A:2B:3C:4D:04", "192.168.1.5", {kShortReply}},
        {"Device5", "00:1A:2B:3C:4D:05", "192.168.1.6", {0}},
        {"Device6", "00:1A:2B:3C:4D:06", "192.168.1.7", {2, 1, 0}},
        {"Device7", "00:1A:2B:3C:4D:07", "192.168.1.8", {kShortReply, kShortReply}},
        {"Device8", "00:1A:2B:3C:4D:08", "192.168.1.9", {0, 1, 2, 0, 1, 2}},
    };
    return devices;
}

inline int EightDevicesAnswerCount()
{
    int n = 0;
    for (const auto &d : EightDevices())
        n += static_cast<int>(d.forms.size());
    return n;
}

// True once every fixture device has sent its whole answer `times` times.
inline bool AllEightAnswered(const ReplyCollector &collector, int times = 1)
{
    for (const auto &d : EightDevices()) {
        if (collector.CountFrom(d.mac) < times * d.forms.size())
            return false;
    }
    return true;
}

// --- The traffic log -----------------------------------------------------------------------------

struct LogLine
{
    QByteArray kind; // RX, TX, TXERR
    quint16 localPort = 0;
    QByteArray peer; // ip:port
    QByteArray local;
    int size = 0;
    QByteArray data; // the bytes (RX and TX)
};

inline QList<LogLine> ReadLog(const QString &path)
{
    QList<LogLine> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QList<QByteArray> f = raw.split(' ');
        if (f.size() != 7 || raw.startsWith('#'))
            continue;
        LogLine line{f[0], quint16(f[2].toUInt()), f[3], f[4], f[5].toInt(), {}};
        if (line.kind != "TXERR")
            line.data = QByteArray::fromHex(f[6]);
        lines.append(line);
    }
    return lines;
}

// --- Running the simulator -----------------------------------------------------------------------

inline QString DevsimPath()
{
    const QByteArray fromEnv = qgetenv("NETVORA_DEVSIM");
    return fromEnv.isEmpty() ? QStringLiteral(NETVORA_DEVSIM_PATH)
                             : QString::fromLocal8Bit(fromEnv);
}

inline QString FixturePath(const QString &name)
{
    const QByteArray root = qgetenv("NETVORA_TEST_FIXTURES");
    return QString::fromLocal8Bit(root.isEmpty() ? QByteArray(NETVORA_FIXTURES_PATH) : root) +
           "/devsim/" + name;
}

// One netvora-devsim run on loopback with ports chosen by the system, files in a temporary
// folder; ended (SIGTERM, then SIGKILL) when the object goes.
class SimulatorProcess
{
public:
    ~SimulatorProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(kPatienceMs))
                process.kill();
            process.waitForFinished();
        }
    }

    QString LogPath() const { return dir.filePath("devsim.log"); }
    QString ReadyPath() const { return dir.filePath("devsim.ready"); }

    // Writes a configuration file into the temporary folder and returns its path.
    QString WriteConfig(const QByteArray &content)
    {
        QFile file(dir.filePath("devsim.ini"));
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        return file.fileName();
    }

    void Start(const QStringList &arguments)
    {
        process.setProgram(DevsimPath());
        process.setArguments(QStringList{"--bind", "127.0.0.1", "--discovery-port", "0",
                                         "--command-port", "0", "--adapter-port", "0", "--log",
                                         LogPath(), "--ready", ReadyPath(), "--timeout", "120"} +
                             arguments);
        process.start();
    }

    // Waits for the ready file and reads the ports from it; false if the simulator ended.
    bool WaitReady()
    {
        const bool ready = QTest::qWaitFor(
            [this] {
                return QFile::exists(ReadyPath()) || process.state() == QProcess::NotRunning;
            },
            kPatienceMs);
        QFile file(ReadyPath());
        if (!ready || !file.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.startsWith("discovery-port="))
                discoveryPort = quint16(line.mid(15).toUInt());
            else if (line.startsWith("command-port="))
                commandPort = quint16(line.mid(13).toUInt());
        }
        return discoveryPort != 0 && commandPort != 0;
    }

    // Runs the simulator to its end (for options that make it exit by itself).
    int RunToEnd(const QStringList &arguments)
    {
        process.setProgram(DevsimPath());
        process.setArguments(arguments);
        process.start();
        if (!process.waitForFinished(kPatienceMs))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QTemporaryDir dir;
    QProcess process;
    quint16 discoveryPort = 0;
    quint16 commandPort = 0;
};

// One generated device as `netvora-devsim --list` prints it.
struct ListedDevice
{
    QString mac;
    QString ip;
    int answers = 0; // datagrams in its answer to one discovery request
};

// The devices a simulator with these options stands for (--list sends nothing).
inline QList<ListedDevice> ListDevices(const QStringList &options)
{
    SimulatorProcess run;
    QList<ListedDevice> devices;
    if (run.RunToEnd(options + QStringList{"--list"}) != 0)
        return devices;
    for (const QByteArray &line : run.process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() >= 4)
            devices.append({QString(f[1]), QString(f[2]), f[3] == "short" ? 1 : 3});
    }
    return devices;
}

// Starts netvora-devsim bound to all addresses of a device side, given by the command prefix
// in the environment variable (TEST_LAN_DEV_EXEC or TEST_LAN_DEV2_EXEC).
inline bool StartOnDeviceSide(SimulatorProcess &run, const char *execVariable,
                              const QStringList &options)
{
    QStringList command = QProcess::splitCommand(qEnvironmentVariable(execVariable));
    if (command.isEmpty())
        return false;
    run.process.setProgram(command.takeFirst());
    run.process.setArguments(command +
                             QStringList{DevsimPath(), "--bind", "0.0.0.0", "--log", run.LogPath(),
                                         "--ready", run.ReadyPath(), "--timeout", "120"} +
                             options);
    run.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.process.start();
    return run.WaitReady();
}

} // namespace netvora::systemtest
