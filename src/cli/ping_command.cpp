// ping: one address, or a range of addresses as the window's scan pings them.

#include "cli/command_line.h"
#include "cli/subcommands.h"
#include "core/service/ping_texts.h"
#include "engine/latin1.h"
#include "net/icmp_echo.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace netvora::cli {
namespace {

// Milliseconds each echo waits when --timeout is not given; it is also the default text the option
// shows in its help.
constexpr int kDefaultEchoWaitMs = 1000;
// Upper bound for --timeout; anything above it, like 60001, is a usage error.
constexpr int kMaxEchoWaitMs = 60000;

// One /24 range: prefix keeps its trailing dot, and first..last are the last octets, both
// inclusive.
struct Range
{
    QString prefix; // "192.168.1."
    int first = 0;
    int last = 0;
};

// "192.168.1.10-20" or "192.168.1.10-192.168.1.20": the addresses of one /24, first to last.
std::optional<Range> ReadRange(const QString &text)
{
    static const QRegularExpression form(
        "^(\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.)(\\d{1,3})-(?:(\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.))?"
        "(\\d{1,3})$");
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    if (!match.captured(3).isEmpty() && match.captured(3) != match.captured(1))
        return std::nullopt;
    Range range{match.captured(1), match.captured(2).toInt(), match.captured(4).toInt()};
    // A reversed range such as 20-10 is refused, and since first <= last <= 255 the first octet
    // needs no own check; "5-5" yields one address.
    if (range.first > range.last || range.last > 255)
        return std::nullopt;
    for (const QString &part : range.prefix.split('.', Qt::SkipEmptyParts)) {
        if (part.toInt() > 255)
            return std::nullopt;
    }
    return range;
}

bool IsDottedAddress(const QString &text)
{
    // Unanchored whitespace is not accepted, so the caller trims before calling.
    static const QRegularExpression form("^\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$");
    if (!form.match(text).hasMatch())
        return false;
    for (const QString &part : text.split('.')) {
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

} // namespace

int RunPing(const QStringList &arguments)
{
    Invocation invocation(
        "ping", "ping ADDR | ping --scan FIRST-LAST [--json] [--timeout MS]",
        "Sends an ICMP echo to ADDR, or to every address of FIRST-LAST in turn (one /24: "
        "\"192.168.1.1-20\" or \"192.168.1.1-192.168.1.20\"), and prints each status as the "
        "window's ping tool reports it (\"0 [ ip success ]\", \"11010 [ ip req timed out ]\", "
        "...). Exit status 0 when an address answered, 1 when none did, 3 when no echo could be "
        "sent (no permission for ICMP sockets, or the test mode's loopback-only rule).",
        Invocation::Json | Invocation::Folder);
    invocation.addPositional("ADDR", "The address to ping.");
    const QCommandLineOption scan("scan", "Ping every address of the range.", "first-last");
    const QCommandLineOption timeout(
        "timeout", "Milliseconds to wait for each answer (default 1000; the window waits 10).",
        "ms", QString::number(kDefaultEchoWaitMs));
    invocation.addOption(scan);
    invocation.addOption(timeout);
    // Whether --scan is present must be known before parsing, because it sets the positional
    // count: none with --scan, exactly one without; both "--scan X" and "--scan=X" count.
    const bool scanning =
        arguments.contains("--scan") || !arguments.filter(QRegularExpression("^--scan=")).isEmpty();
    if (const auto done = invocation.parse(arguments, scanning ? 0 : 1, scanning ? 0 : 1,
                                           "missing ADDR (or --scan FIRST-LAST)"))
        return *done;
    bool ok = false;
    const int waitMs = invocation.parser().value(timeout).trimmed().toInt(&ok);
    // toInt fails on text such as "1s", and zero or negative waits are refused as well.
    if (!ok || waitMs < 1 || waitMs > kMaxEchoWaitMs)
        return invocation.usageError(
            QString("--timeout \"%1\" is not a whole number of milliseconds 1..%2")
                .arg(invocation.parser().value(timeout))
                .arg(kMaxEchoWaitMs));
    QStringList addresses;
    if (scanning) {
        const auto range = ReadRange(invocation.parser().value(scan));
        if (!range)
            return invocation.usageError(QString("--scan \"%1\" is no range such as 192.168.1.1-20")
                                             .arg(invocation.parser().value(scan)));
        for (int n = range->first; n <= range->last; ++n)
            addresses << range->prefix + QString::number(n);
    } else {
        const QString address = invocation.positional().constFirst().trimmed();
        if (!IsDottedAddress(address))
            return invocation.usageError(
                QString("\"%1\" is no IPv4 address (four numbers 0..255)").arg(address));
        addresses << address;
    }

    EchoOptions options;
    options.timeoutMs = waitMs;
    QJsonArray results;
    int answered = 0;
    QString cannotSend;
    for (const QString &address : addresses) {
        ShowProgress(QString("pinging %1...").arg(address));
        const EchoReply reply = Ping(address.toStdString(), options);
        // Successes are only counted; the count alone picks the exit status at the end.
        answered += reply.status == kEchoSuccess ? 1 : 0;
        // Only the last non-empty diagnostic is kept, and it is printed only when no address
        // answered.
        if (!reply.diagnostic.empty())
            cannotSend = QString::fromLocal8Bit(reply.diagnostic);
        // Text output uses PingStatusText, while the JSON "text" field uses IcmpStatusText next to
        // the numeric status.
        const QString text = Latin1(PingStatusText(reply.status));
        if (invocation.json())
            results.append(QJsonObject{{"address", address},
                                       {"status", static_cast<qint64>(reply.status)},
                                       {"text", Latin1(IcmpStatusText(reply.status))}});
        else
            PrintResult(QString("%1  %2\n").arg(address.leftJustified(15), text));
    }
    EndProgress();
    if (invocation.json())
        PrintJson(scanning ? QJsonDocument(results) : QJsonDocument(results.first().toObject()));
    // The environment status needs both conditions: a scan where any address answered ends with
    // kExitDone even if other echoes could not be sent.
    if (!cannotSend.isEmpty() && answered == 0) {
        PrintMessage(cannotSend);
        return kExitEnvironment;
    }
    return answered > 0 ? kExitDone : kExitNotFound;
}

} // namespace netvora::cli
