#pragma once
// A write that is read back: the device's edited record is sent as the window's "Update" sends
// it, the device restarts, and the tool searches for it again until it answers with the record
// it was sent, or until it is plain that it will not.

#include "cli/command_line.h"
#include "cli/device_report.h"
#include "core/record/record_decoder.h"
#include "engine/engine.h"
#include "engine/journal.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <map>
#include <vector>

namespace netvora::cli {

// One parameter that the device holds otherwise than it was sent.
struct SlotDifference
{
    int slot = 0;
    QString key;
    QString wanted;
    QString got;
};

enum class WriteResult
{
    Verified, // the device answered with every parameter as sent
    NotTaken, // it answered, with other values (see the differences)
    NotBack,  // it did not answer again in time
    NotSent,  // nothing could be sent (see the message)
    // The tool was interrupted (SIGINT, SIGTERM, SIGHUP) after the write left, before the
    // device was verified.
    Interrupted,
};

struct WriteReport
{
    WriteResult result = WriteResult::NotSent;
    std::vector<SlotDifference> differences;
    qint64 milliseconds = 0; // from the first datagram sent to the result
    QString message;
    QString journal; // "written", why a journal line was not written, or empty: none written
    int exitCode() const;
};

// How long the verification waits for a device that does not answer after its restart.
inline constexpr int kDefaultRestartWaitSeconds = 30;

// The differences between what was sent and what the device lists now (the same slots).
std::vector<SlotDifference> DifferencesBetween(const ParameterTexts &wanted,
                                               const ParameterTexts &got);

// Sends the planned write, then finds the device again by its MAC address and compares what it
// lists with what the plan wants. waitMs bounds the wait for a device that stays silent; a device
// that answers with other values is given a few more seconds (it may have answered before its
// restart). leaving runs right before the first datagram leaves. An interruption ends the wait
// (Interrupted).
WriteReport WriteAndVerify(Engine &engine, const WritePlan &plan, const DeviceSummary &device,
                           const SearchSettings &settings, int waitMs,
                           const std::function<void()> &leaving = {});

// Looks for the device (by its MAC address) until it answers with a whole record, and with
// wanted, until that record lists as wanted; a device that answers otherwise is given a few more
// seconds. Verified when it did; the times count from the clock's start.
WriteReport WaitUntilBack(Engine &engine, const DeviceSummary &device,
                          const SearchSettings &settings, int waitMs, const ParameterTexts *wanted,
                          const QElapsedTimer &clock);

// "--dry-run": the datagrams the write would send, one block per datagram (what, where, size,
// then its bytes in hexadecimal, 32 per line).
QString PlannedDatagramsText(const std::vector<PlannedDatagram> &planned);

// The changes as a person reads them: "key (slot N): "old" -> "new"".
QString ChangesText(const std::vector<SlotChange> &changes, const QString &indent = {});
QString DifferencesText(const std::vector<SlotDifference> &differences);
// The JSON of a write, every key always there: mac, changes, result ("verified",
// "not_verified", "sent", "not_sent"; "dry_run" without a report), differences, seconds
// (null without a report or when nothing was sent), message (null when there is none) and
// journal ("written", why not, or null when nothing was journaled).
QString ResultName(WriteResult result);
QJsonObject WriteJson(const DeviceSummary &device, const std::vector<SlotChange> &changes,
                      const WriteReport *report);

} // namespace netvora::cli

namespace netvora::cli {

// Several devices written at once: looks for all of them (by the search's broadcast) until each
// lists as wanted, answered otherwise for a few seconds, or waitMs passed. One report per MAC
// text of wanted.
std::map<QString, WriteReport> VerifyAll(Engine &engine, const SearchSettings &settings,
                                         const std::map<QString, ParameterTexts> &wanted,
                                         int waitMs, const QElapsedTimer &clock);

} // namespace netvora::cli
