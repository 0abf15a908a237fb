#include "net/lan_interfaces.h"

#include <QNetworkInterface>
#include <QRegularExpression>

namespace netvora {
namespace {

// Running as well as up, so an interface that is up but has no link is skipped.
bool IsUp(const QNetworkInterface &interface)
{
    const auto flags = interface.flags();
    return flags.testFlag(QNetworkInterface::IsUp) &&
           flags.testFlag(QNetworkInterface::IsRunning) &&
           !flags.testFlag(QNetworkInterface::IsLoopBack);
}

// The interface's first IPv4 entry, if it has one.
std::optional<LanInterface> Usable(const QNetworkInterface &interface)
{
    for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
        const QHostAddress address = entry.ip();
        if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback())
            continue;
        LanInterface lan;
        lan.name = interface.name();
        lan.index = interface.index();
        lan.address = address;
        lan.prefixLength = entry.prefixLength();
        lan.broadcast = entry.broadcast();
        if (lan.broadcast.isNull()) {
            // A point-to-point link has no broadcast address of its own: the limited broadcast
            // out of that interface still reaches its peer.
            lan.broadcast = QHostAddress(QHostAddress::Broadcast);
        }
        return lan;
    }
    return std::nullopt;
}

} // namespace

bool LanInterface::holds(const QHostAddress &other) const
{
    return other.isInSubnet(address, prefixLength);
}

std::vector<LanInterface> UsableInterfaces()
{
    std::vector<LanInterface> usable;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        if (!IsUp(interface))
            continue;
        if (auto lan = Usable(interface))
            usable.push_back(*lan);
    }
    return usable;
}

// Unlike UsableInterfaces, there is no up or running check, so a named interface that is down but
// has an IPv4 address is still returned.
std::vector<LanInterface> ChosenInterfaces(const QStringList &names, QString *error)
{
    if (names.isEmpty())
        return UsableInterfaces();
    std::vector<LanInterface> chosen;
    for (const QString &name : names) {
        const QNetworkInterface interface = QNetworkInterface::interfaceFromName(name);
        if (!interface.isValid()) {
            if (error)
                *error = QStringLiteral("no interface \"%1\"").arg(name);
            // One bad name empties the whole result, so the caller never gets a partial list; a
            // null error pointer is simply not filled.
            return {};
        }
        if (interface.flags().testFlag(QNetworkInterface::IsLoopBack)) {
            if (error)
                *error =
                    QStringLiteral("interface \"%1\" is the loopback: no devices there").arg(name);
            return {};
        }
        const auto lan = Usable(interface);
        if (!lan) {
            if (error)
                *error = QStringLiteral("interface \"%1\" has no IPv4 address").arg(name);
            return {};
        }
        chosen.push_back(*lan);
    }
    return chosen;
}

QStringList InterfaceNamesFromText(const QString &text)
{
    // Static, so the pattern is compiled once; a run of commas and whitespace counts as one
    // separator, so "eth0,, wlan0" gives two names.
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    return text.split(separators, Qt::SkipEmptyParts);
}

QString InterfaceName(int index)
{
    // An index of 0 or below gives an empty name without asking the system.
    return index > 0 ? QNetworkInterface::interfaceNameFromIndex(index) : QString();
}

QString InterfaceListing()
{
    QString listing;
    for (const LanInterface &lan : UsableInterfaces()) {
        listing += QStringLiteral("%1\t%2/%3\tbroadcast %4\n")
                       .arg(lan.name, lan.address.toString())
                       .arg(lan.prefixLength)
                       .arg(lan.broadcast.toString());
    }
    return listing;
}

} // namespace netvora
