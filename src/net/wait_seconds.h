#pragma once
// Waiting while the tool stays responsive.

namespace netvora {

// Returns after the given time (fractions allowed) while clicks, timer ticks and datagrams keep
// being handled. A nested event loop ended by a timer on the monotonic clock: no CPU is burnt
// and the wait is not cut short at midnight. Never call it from a datagram handler.
void WaitSeconds(double seconds);

} // namespace netvora
