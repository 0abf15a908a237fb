/*
 * Waits by running a nested event loop that a single-shot precise timer quits.
 */
#include "net/wait_seconds.h"

#include <QEventLoop>
#include <QTimer>
#include <cmath>

namespace netvora {

void WaitSeconds(double seconds)
{
    // Zero, negative and NaN seconds fail this test and return at once.
    if (!(seconds > 0))
        return;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(static_cast<int>(std::lround(seconds * 1000.0)));
    loop.exec();
}

} // namespace netvora
