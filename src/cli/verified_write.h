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
#include <optional>
#include <vector>

namespace netvora::cli {

// One parameter that the device holds otherwise than it was sent; or (slot -1) a stretch of the
// record bytes the write carried that differs where no parameter shows it: key "record bytes
// FIRST..LAST", wanted and got in hexadecimal.
struct SlotDifference
{
    int slot = 0;
    QString key;
    QString wanted;
    QString got;
};

// What a device should report once it took a write: the texts it lists and, for a record write,
// every record byte the write carried, as it carried them (the port stamps included).
struct Expectation
{
    ParameterTexts texts;
    std::optional<DeviceRecord> record; // none: an adapter update, compared on what it carries
};

Expectation ExpectationOf(const WritePlan &plan);

// The differences between what was sent and what the device reports (its listed texts and its
// record): every slot that lists otherwise (an adapter update: of the slots it carries), then
// every stretch of the carried bytes (record 8..1007 and 1016..1989) that differs where no slot
// shows it.
std::vector<SlotDifference> DifferencesFrom(const Expectation &wanted, const ParameterTexts &got,
                                            const DeviceRecord &gotRecord);

// A device waited for after its write or reset.
struct AwaitedDevice
{
    DeviceSummary device;              // as it was found before: its address and its interface
    std::optional<Expectation> wanted; // none: only its answer is waited for (a reset)
    qint64 started = 0;                // the verification clock's time when its write left
    qint64 firstAnswer = -1;           // when it first answered otherwise than wanted (clock time)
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
                          const SearchSettings &settings, int waitMs, const Expectation *wanted,
                          const QElapsedTimer &clock);

// A datagram's bytes in hexadecimal, one text per byte; "**" for the bytes that carry a password
// (see PasswordBytes) unless --show-secrets was given.
QStringList PrintedBytes(const std::vector<std::uint8_t> &datagram);
// "--dry-run": the datagrams the write would send, one block per datagram (what, where, size,
// then its bytes as PrintedBytes, 32 per line).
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

// Devices written (or reset) at once: looks for all of them together until each lists as wanted,
// answered otherwise for a few seconds, or waitMs passed. A look asks each device by unicast at
// the address it should have now and at its old one; a broadcast (as the search went) only
// while some device answers at neither, and at most every third look. Where the search went to
// a target that is not the device's own address (a relay, the loopback test mode), every look
// goes there. One report per device's MAC text.
// Each device's wait and time count from its own start. untilOneEnds: returns once a look ended
// the wait of at least one device, leaving the devices still waited for in *awaited (as they
// stand, to be given again with more); otherwise *awaited ends empty.
std::map<QString, WriteReport> VerifyAll(Engine &engine, const SearchSettings &settings,
                                         std::vector<AwaitedDevice> &awaited, int waitMs,
                                         const QElapsedTimer &clock, bool untilOneEnds = false);

} // namespace netvora::cli
