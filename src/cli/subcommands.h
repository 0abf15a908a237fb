#pragma once
// The subcommands of netvora-cli. Each reads its own options (the program's name is not among
// the arguments) and returns the exit code.

#include <QJsonDocument>
#include <QStringList>
#include <span>

namespace netvora::cli {

struct Subcommand
{
    const char *name;
    const char *summary; // one line for netvora-cli --help
    int (*run)(const QStringList &arguments);
};

// In the order netvora-cli --help lists them.
std::span<const Subcommand> Subcommands();

int RunInterfaces(const QStringList &arguments);
int RunDiscover(const QStringList &arguments);
int RunShow(const QStringList &arguments);
int RunSet(const QStringList &arguments);
int RunBackup(const QStringList &arguments);
int RunRestore(const QStringList &arguments);
int RunReset(const QStringList &arguments);
int RunClear(const QStringList &arguments);
int RunPing(const QStringList &arguments);
int RunJournal(const QStringList &arguments);
int RunPlan(const QStringList &arguments);
int RunSnapshot(const QStringList &arguments);
int RunDrift(const QStringList &arguments);
int RunRollback(const QStringList &arguments);

// Shared by the subcommands.
inline constexpr const char *kDeviceArgumentHelp =
    "The device, by the form of the text: a MAC address (colons, dashes, dots or none; any "
    "case) names MAC addresses only, an IP address addresses only, anything else server names "
    "only.";
inline constexpr const char *kMissingDevice = "missing DEVICE (a MAC address, IP address or name)";
void PrintJson(const QJsonDocument &document);

} // namespace netvora::cli
