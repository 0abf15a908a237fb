#pragma once
// Applying a plan (a table of MAC addresses and parameter values) to the devices: shared by
// "plan apply" and "rollback".

#include "cli/cli_session.h"
#include "cli/command_line.h"
#include "cli/parameter_edits.h"
#include "core/fleet/csv_table.h"

namespace netvora::cli {

struct PlanOptions
{
    bool dryRun = false;
    int parallel = 16;           // devices written at a time
    int waitSeconds = 30;        // for the devices after their restart
    bool allowPortReset = false; // write devices whose ports the record write changes
};

// The options of the subcommands that apply a plan: --dry-run, --parallel, --wait.
class PlanOptionSet
{
public:
    explicit PlanOptionSet(Invocation &invocation);
    // The options read; nothing after a usage error (told, *code set).
    std::optional<PlanOptions> read(const Invocation &invocation, int *code) const;

private:
    QCommandLineOption m_dryRun{"dry-run", "Print the changes per device; send nothing."};
    QCommandLineOption m_parallel{"parallel", "Devices written at a time (default 16).", "n", "16"};
    QCommandLineOption m_wait{"wait",
                              "Seconds to wait for the devices after their restart (default 30).",
                              "seconds", "30"};
    QCommandLineOption m_allowPortReset{kAllowPortResetOption, kAllowPortResetHelp};
};

// Searches (the session's settings read), checks every cell of the table (a header "mac" and
// parameter keys, one row per device; an empty cell leaves the parameter) before anything is sent,
// and writes and verifies the devices with changes; the exit code. See "plan apply --help".
int ApplyPlan(CliSession &session, const CsvTable &table, const PlanOptions &options);

} // namespace netvora::cli
