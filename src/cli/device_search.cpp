#include "cli/device_search.h"

#include "core/protocol/found_devices.h"
#include "core/protocol/packets.h"
#include "core/settings/safe_file.h"
#include "net/lan_interfaces.h"
#include "net/udp_endpoint.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTimer>

namespace netvora::cli {
namespace {

// What a search sent and heard, for diagnostics and the benchmarks:
// QT_LOGGING_RULES="netvora.search.info=true".
Q_LOGGING_CATEGORY(lcSearch, "netvora.search", QtWarningMsg)

// A device beyond the table's last row is dropped by the reception (as the window drops it).
bool g_tableOverflowed = false;

// The command kind whose endpoint failed to bind, by the message the transport gave.
std::optional<CommandKind> KindOfFailure(const QString &failure)
{
    for (std::int16_t number = 0;; ++number) {
        const std::optional<CommandKind> kind = CommandKindFromNumber(number);
        if (!kind)
            return std::nullopt;
        const std::string_view text = CommandKindDetails(*kind).failureMessage;
        if (!text.empty() && failure == QLatin1StringView(text.data(), text.size()))
            return kind;
    }
}

} // namespace

bool TableOverflowed()
{
    return g_tableOverflowed;
}

QString EndpointFailure(const QString &failure)
{
    const std::optional<CommandKind> kind = KindOfFailure(failure);
    if (!kind || CommandKindDetails(*kind).localPort == 0)
        return failure;
    return QString("UDP port %1 is in use (%2): another search or write (netvora or "
                   "netvora-cli) may be running; try again once it has ended")
        .arg(CommandKindDetails(*kind).localPort)
        .arg(failure);
}

DeviceSearch::DeviceSearch(Engine &engine, const SearchSettings &settings,
                           std::function<bool()> enough)
    : m_engine(engine), m_settings(settings), m_enough(std::move(enough))
{
}

int DeviceSearch::run(QString *error)
{
    if (const QString problem = SearchEnvironmentProblem(m_settings); !problem.isEmpty()) {
        *error = problem;
        return kExitEnvironment;
    }
    m_engine.setConnection(m_settings.connection);
    m_engine.setInterfaceNames(m_settings.interfaceNames);
    m_engine.setSearchRounds(m_settings.rounds);
    // The adapters are asked at once, so that a quiet network means their answers are in too.
    m_engine.setAdapterQueryAtStart(true);
    m_engine.setKindByReply(true);
    // The command line waits for the answers: it asks again as soon as a burst of replies has
    // gone quiet, sends each broadcast once per interface (every copy is answered by every
    // device), reads the datagrams on a thread as they come (a stock kernel buffers only a few
    // milliseconds of a segment of thousands answering), and lists as many devices as the user
    // allows.
    m_engine.setAdaptiveRounds(true);
    m_engine.setOneBroadcastCopy(true);
    m_engine.setReadOnThread(true);
    m_engine.setLastRow(m_settings.maxDevices);

    QEventLoop loop;
    // The quiet that may end a search: no datagram for quietMs. Timed by a clock read at every
    // datagram and looked at a few times per quiet period, rather than a timer restarted by each
    // of thousands of datagrams.
    QElapsedTimer sinceDatagram;
    QTimer quiet;
    quiet.setInterval(std::clamp(m_settings.quietMs / 4, 1, 20));
    QTimer limit;
    limit.setSingleShot(true);
    limit.setInterval(m_settings.timeoutMs);
    QString failure;
    bool running = false;

    connect(&m_engine, &Engine::preparationFailed, &loop,
            [&failure](const QString &message) { failure = message; });
    connect(&m_engine, &Engine::datagramArrived, &loop,
            [&sinceDatagram] { sinceDatagram.start(); });
    // The quiet that may end a search counts from its last round too, for a condition that
    // waits for the rounds.
    connect(&m_engine, &Engine::searchRoundsSent, &loop,
            [&sinceDatagram] { sinceDatagram.start(); });
    connect(&quiet, &QTimer::timeout, &loop, [this, &sinceDatagram] {
        if (sinceDatagram.elapsed() >= m_settings.quietMs && m_enough())
            m_engine.endSearch();
    });
    connect(&limit, &QTimer::timeout, &loop, [this] { m_engine.endSearch(); });
    connect(&m_engine, &Engine::commandsReadyChanged, &loop, [&](bool ready) {
        if (ready && running)
            loop.quit();
    });
    bool overflowed = false;
    connect(&m_engine, &Engine::receptionFailed, &loop, [this, &overflowed] {
        overflowed = overflowed || m_engine.deviceCount() >= m_engine.lastRow();
    });
    connect(&m_engine, &Engine::deviceFound, &loop, [this] {
        const int count = m_engine.deviceCount();
        ShowProgress(
            QString("searching... %1 device%2 heard").arg(count).arg(count == 1 ? "" : "s"));
    });

    ShowProgress("searching...");
    if (!m_engine.startSearch()) {
        EndProgress();
        *error =
            failure.isEmpty() ? QString("the search could not be sent") : EndpointFailure(failure);
        return kExitEnvironment;
    }
    for (const QString &host : m_alsoAsk)
        m_engine.askAt(host);
    running = true;
    sinceDatagram.start();
    quiet.start();
    limit.start();
    loop.exec();
    m_engine.endSearch();
    EndProgress();
    const auto rounds = m_engine.adaptiveRoundsSent();
    qCInfo(lcSearch,
           "search: %d devices, %s; %d broadcasts after the first request, %d asks "
           "at a device's address (%d devices, at most %d each); %u replies dropped by the "
           "PC's system",
           m_engine.deviceCount(),
           m_engine.recordsComplete() ? "every record whole" : "records incomplete",
           rounds.broadcasts, rounds.unicasts, rounds.devicesAsked, rounds.mostAsks,
           rounds.dropped);
    if (overflowed && !g_tableOverflowed) {
        g_tableOverflowed = true;
        PrintMessage(QString("more devices answered than the table holds (%1): the others were "
                             "not listed; search fewer at a time (--target, --interface) or "
                             "allow more (--max-devices)")
                         .arg(m_engine.lastRow()));
    }
    return kExitDone;
}

std::optional<std::vector<DeviceSummary>>
SearchAllDevices(Engine &engine, const SearchSettings &settings, int *code)
{
    // The rounds follow the replies: once they are all sent, nothing more will be asked, and
    // the search ends when the segment is quiet, every record complete or not.
    DeviceSearch search(engine, settings, [&engine] { return engine.roundsSent(); });
    QString error;
    if (const int searched = search.run(&error); searched != kExitDone) {
        PrintMessage(error);
        *code = searched;
        return std::nullopt;
    }
    return SummarizeAll(engine);
}

std::optional<DeviceSummary> FindDevice(Engine &engine, const SearchSettings &settings,
                                        const QString &wanted, int *code, FindScope scope)
{
    const DeviceSelector selector = ReadDeviceSelector(wanted);
    // A MAC address names one device, so its search may end once that device is whole. A name or
    // an address is unique only among every device of the segment, which the search has heard
    // once its last round was answered; so is a check against every device.
    const bool wholeSearch = scope.wholeSearch || selector.kind != DeviceSelector::Kind::Mac;
    // The device named by its MAC address, looked up (not every device summarized: this is
    // asked again and again while the search waits, on a segment of thousands), in the text the
    // table keys its rows by.
    const QByteArray macBytes = QByteArray::fromHex(selector.value.toLatin1());
    const DeviceHandle named{
        macBytes.size() == kMacSize
            ? MacTextFromBytes(std::span<const std::uint8_t, kMacSize>(
                  reinterpret_cast<const std::uint8_t *>(macBytes.constData()), kMacSize))
            : std::string()};
    DeviceSearch search(engine, settings, [&] {
        if (engine.roundsSent())
            return true;
        const auto view = wholeSearch ? std::nullopt : engine.view(named);
        return view && view->complete;
    });
    QString error;
    if (const int searched = search.run(&error); searched != kExitDone) {
        PrintMessage(error);
        *code = searched;
        return std::nullopt;
    }
    *code = kExitNotFound;
    std::vector<DeviceSummary> found;
    for (const DeviceSummary &device : SummarizeAll(engine)) {
        if (Selects(selector, device))
            found.push_back(device);
    }
    if (found.empty()) {
        PrintMessage(QString("no device \"%1\" answered").arg(wanted));
        return std::nullopt;
    }
    if (found.size() > 1) {
        QStringList macs;
        for (const DeviceSummary &device : found)
            macs << device.mac;
        PrintMessage(QString("%1 devices answer to \"%2\" (%3); name one by its MAC address")
                         .arg(found.size())
                         .arg(wanted, macs.join(", ")));
        return std::nullopt;
    }
    const DeviceSummary &device = found.front();
    if (!device.conflicts.empty()) {
        QStringList places{QString("%1 on %2").arg(device.ip, device.interfaceName)};
        for (const auto &[interfaceName, ip] : device.conflicts)
            places << QString("%1 on %2").arg(ip, interfaceName);
        PrintMessage(QString("%1 answers from %2 places (%3): two devices share this MAC "
                             "address; nothing was sent")
                         .arg(device.mac)
                         .arg(places.size())
                         .arg(places.join(", ")));
        return std::nullopt;
    }
    engine.listDevice(device.row);
    if (scope.needComplete && !device.complete) {
        PrintMessage(QString("the record of %1 is incomplete: replies were lost; search again")
                         .arg(device.mac));
        return std::nullopt;
    }
    *code = kExitDone;
    return device;
}

QString SearchEnvironmentProblem(const SearchSettings &settings)
{
    if (QHostAddress(settings.connection.host).isLoopback())
        return {};
    if (LoopbackOnly())
        return QString("%1=1 allows loopback addresses only; search one with --target 127.0.0.1")
            .arg(kLoopbackOnlyEnv);
    QString why;
    if (ChosenInterfaces(settings.interfaceNames, &why).empty())
        return why.isEmpty() ? QString("no network interface is up with an IPv4 address") : why;
    return {};
}

void RememberDiscovered(const std::vector<DeviceSummary> &devices)
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (devices.empty() || cache.isEmpty() || !QDir().mkpath(cache + QStringLiteral("/netvora")))
        return;
    const QString path = cache + QStringLiteral("/netvora/discovered");
    std::string content;
    for (const DeviceSummary &device : devices)
        content += device.mac.toStdString() + '\n';
    (void)ReplaceFile(QFile::encodeName(path).toStdString(), content);
}

} // namespace netvora::cli
