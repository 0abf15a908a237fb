#pragma once
// Applying a plan (a table of MAC addresses and parameter values) to the devices: shared by
// "plan apply" and "rollback".

#include "cli/command_line.h"
#include "core/fleet/csv_table.h"

namespace netvora::cli {

struct PlanOptions
{
    bool dryRun = false;
    int parallel = 16;    // devices written at a time
    int waitSeconds = 30; // for the devices after their restart
};

// Searches, checks every cell of the table (a header "mac" and parameter keys, one row per
// device; an empty cell leaves the parameter) before anything is sent, and writes and verifies
// the devices with changes; the exit code. See "plan apply --help".
int ApplyPlan(Invocation &invocation, const SearchSettings &settings, const CsvTable &table,
              const PlanOptions &options);

} // namespace netvora::cli
