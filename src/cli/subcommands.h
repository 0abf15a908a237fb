#pragma once
// The subcommands of netvora-cli. Each reads its own options (the program's name is not among
// the arguments) and returns the exit code.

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

} // namespace netvora::cli
