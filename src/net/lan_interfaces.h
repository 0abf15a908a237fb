#pragma once
// The PC's network interfaces that can reach devices: up, not loopback, with an IPv4 address.
// A search goes out on each of them; a device remembers the one its reply came in on, and every
// later command to it leaves by that one.

#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <vector>

namespace netvora {

struct LanInterface
{
    QString name;  // "eth0"
    int index = 0; // the system's interface index
    QHostAddress address;
    int prefixLength = 0;
    QHostAddress broadcast; // the subnet's broadcast address ("192.168.1.255")

    // Whether the address lies in this interface's subnet.
    bool holds(const QHostAddress &other) const;
};

// Every usable interface, in the system's order (first IPv4 address of each).
std::vector<LanInterface> UsableInterfaces();

// The interfaces named in `names`, in that order; every interface when `names` is empty. A name
// that is no interface, the loopback, or one without an IPv4 address fills `error` with a
// message naming it ("no interface \"eth9\"", "interface \"eth1\" has no IPv4 address") and
// gives nothing.
std::vector<LanInterface> ChosenInterfaces(const QStringList &names, QString *error);

// Interface names from a text such as "eth0, wlan0" (commas or spaces between).
QStringList InterfaceNamesFromText(const QString &text);

// The interface's name for its index ("" for 0 or an index the system no longer knows).
QString InterfaceName(int index);

// One line per usable interface: name, address/prefix and broadcast address.
QString InterfaceListing();

} // namespace netvora
