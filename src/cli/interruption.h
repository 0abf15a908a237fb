#pragma once
// SIGINT, SIGTERM and SIGHUP while devices are being written (Ctrl-C, a kill, a closed SSH
// session). A device whose write began gets the rest of its sequence (a cleared device its
// record and reset), since a device left cleared is worse than one written; no new device is
// started, the waits for restarts end early, the journal keeps what left, and the tool tells
// which devices were written and exits with status 1.

namespace netvora::cli {

// From here on the three signals only mark the run as interrupted (see Interrupted()). Called
// once the writes are confirmed: before that, a signal ends the tool at once, nothing sent.
void CatchInterruptions();

// A signal came since CatchInterruptions().
bool Interrupted();

// Writes to standard output and error never end the tool: a reader that went away (a closed
// pipe, a hung-up terminal) makes them fail quietly instead of raising SIGPIPE.
void IgnoreBrokenPipes();

} // namespace netvora::cli
