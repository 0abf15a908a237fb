// netvora-cli: finds and shows LinkPuck adapters and KyraBox rack boxes from the command line,
// on the same engine as the window, without a display. The program lives in the netvora_cli
// library (cli/program.h); this is only its entry point.

#include "cli/program.h"

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    return netvora::cli::RunProgram(app);
}
