#pragma once
// What netvora-cli prints about found devices: a summary per device (the discover table and its
// JSON objects), a device's parameters as the window lists them, and finding a device by what
// the user typed.

#include "engine/engine.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <vector>

namespace netvora::cli {

struct DeviceSummary
{
    int row = 0; // the engine's table row (1..)
    QString mac; // as the tool lists it: "02:00:5E:12:34:56"
    QString ip;  // the record's own address, netmask and gateway
    QString netmask;
    QString gateway;
    QString name;       // the server name
    QString family;     // "LinkPuck", "KyraBox" or "" (by the hardware ID)
    QString kind;       // "segmented" (three fragments) or "compact" (the short reply)
    int generation = 1; // 2 when the device answered the second-generation adapter query
    QString hardwareId;
    QString model;         // segmented records only
    QString firmware;      // segmented records only: the firmware version
    QString interfaceName; // the PC's interface the device answered on ("" unknown)
    bool complete = false; // the whole record arrived
    // Other places (interface, sender address) its MAC answered from: another device shares
    // the MAC, and no command goes to either.
    std::vector<std::pair<QString, QString>> conflicts;
};

// Sums up the device of the row in the engine, read without selecting it.
DeviceSummary Summarize(const Engine &engine, int row);
// Every device of the last search, in the order they were first heard from.
std::vector<DeviceSummary> SummarizeAll(const Engine &engine);

QJsonObject SummaryJson(const DeviceSummary &device);
// An aligned table with a header line.
QString SummaryTable(const std::vector<DeviceSummary> &devices);

// The parameters of the device listed last, as the window lists them.
struct ListedParameter
{
    int slot = 0;
    QString name;  // the window's row name ("Server name:")
    QString key;   // a stable snake_case name ("server_name")
    QString value; // exactly the window's text
};
std::vector<ListedParameter> ListedParameters(const Engine &engine);
QJsonArray ParametersJson(const std::vector<ListedParameter> &parameters);
// One line per parameter: its name, padded, then its value.
QString ParametersText(const std::vector<ListedParameter> &parameters);

// A MAC address typed in any common form (colons or dashes between bytes of one or two digits,
// dots every four digits, or none; any case) as twelve upper-case hexadecimal digits; "" when
// the text is no MAC address.
QString MacDigits(const QString &text);

// An IPv4 address typed as a dotted quad (each part one to three decimal digits, at most 255, so
// "192.168.001.003" is 192.168.1.3) in the form the tool lists it; "" when the text is none.
QString DottedQuad(const QString &text);

// What a typed DEVICE (also --to, --device) names, decided by its form alone: text that reads as
// a MAC address names MAC addresses only, a dotted quad IP addresses only, anything else server
// names only. A device whose name reads as a MAC or an address is reached by its MAC.
struct DeviceSelector
{
    enum class Kind
    {
        Mac,
        Address,
        Name
    };
    Kind kind = Kind::Name;
    QString value; // the twelve MAC digits, the address as listed, or the name as typed
};
DeviceSelector ReadDeviceSelector(const QString &typed);
bool Selects(const DeviceSelector &selector, const DeviceSummary &device);

// What the user typed names the device (ReadDeviceSelector, then Selects).
bool NamesDevice(const QString &typed, const DeviceSummary &device);

} // namespace netvora::cli
