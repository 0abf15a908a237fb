// Inventory of a LAN by the engine's search: how many devices each search lists with their whole
// record, the datagrams the tool sent for it, the time until the inventory was complete, and the
// tool's CPU. Run it on the test LAN, with the simulator on the device side, for example
//   scripts/test-lan --device-side "exec build/release/src/devsim/netvora-devsim --bind 0.0.0.0
//       --generate 255 --drop-percent 10 --seed 3" -- build/release/bench/netvora-bench-inventory
//       20 255
// (the device-side command on one line). Arguments: searches (default 20), devices expected
// (default 255), rounds (default 2).

#include "core/protocol/found_devices.h"
#include "cpu_seconds.h"
#include "engine/engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>

using namespace netvora;
using netvora::bench::CpuSeconds;

namespace {

int CompleteRecords(const Engine &engine)
{
    int complete = 0;
    const FoundDeviceTable &found = engine.state().found;
    for (int index = 1; index <= found.FoundCount; ++index)
        complete += RecordComplete(found.entries[static_cast<std::size_t>(index)]) ? 1 : 0;
    return complete;
}

qint64 SentDatagrams(const Engine &engine)
{
    qint64 sent = 0;
    for (const char *name : {"UDP8888", "UDPsck"})
        sent += engine.findChild<UdpEndpoint *>(name)->sentDatagrams();
    return sent;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int searches = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    const int expected = argc > 2 ? std::max(1, atoi(argv[2])) : 255;
    const int rounds = argc > 3 ? atoi(argv[3]) : 2;
    RunState run;
    Engine engine(run);
    engine.setConnection({"255.255.255.255", "8888", true});
    engine.setSearchRounds(rounds);

    int whole = 0;
    for (int search = 1; search <= searches; ++search) {
        const qint64 sentBefore = SentDatagrams(engine);
        const double cpuBefore = CpuSeconds();
        QElapsedTimer clock;
        qint64 completeAt = -1;
        QEventLoop loop;
        // The moment the inventory is complete: every expected device with its whole record.
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (completeAt < 0 && CompleteRecords(engine) >= expected)
                completeAt = clock.elapsed();
        });
        QObject::connect(&engine, &Engine::commandsReadyChanged, &loop, [&](bool ready) {
            if (ready)
                loop.quit();
        });
        QTimer::singleShot(30000, &loop, [&loop] { loop.exit(1); });
        clock.start();
        poll.start();
        if (!engine.startSearch() || loop.exec() != 0) {
            std::printf("search %d: did not end\n", search);
            return 1;
        }
        poll.stop();
        const double cpu = CpuSeconds() - cpuBefore;
        const double seconds = double(clock.elapsed()) / 1000.0;
        const int listed = engine.state().found.FoundCount;
        const int complete = CompleteRecords(engine);
        whole += complete >= expected ? 1 : 0;
        std::printf("search %2d: %3d listed, %3d complete records, %lld datagrams sent, "
                    "complete after %s, CPU %.3f s in %.1f s (%.2f %% of a core)\n",
                    search, listed, complete,
                    static_cast<long long>(SentDatagrams(engine) - sentBefore),
                    completeAt < 0 ? "-" : qPrintable(QString::number(completeAt) + " ms"), cpu,
                    seconds, 100.0 * cpu / seconds);
        std::fflush(stdout);
    }
    std::printf("%d of %d searches listed all %d records whole (rounds %d)\n", whole, searches,
                expected, rounds);
    return 0;
}
