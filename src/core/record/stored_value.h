#pragma once
// Whether a value typed for a parameter is what the device will hold: the editor takes some
// values that the record cannot keep as typed (a text cut to its field, a table text that leaves
// the byte as it was, data/stop bits that read back differently). A front end that promises a
// verified write refuses those before anything is sent.

#include "core/record/device_record.h"

#include <optional>
#include <string>
#include <string_view>

namespace netvora {

// Slots that the device reports about itself rather than settings it keeps: the MAC address, the
// firmware version and date, the link and port status. A write never changes them, and a device
// may report a new status at any time.
bool IsReportedSlot(int slot);

// The listed text of one slot of a segmented record.
std::string SlotText(const DeviceRecord &record, int slot);

// Nothing when text, applied to the slot of the record, is stored so that the record lists it as
// the same value again (an address or number may list in its plain form: "010.0.0.1" lists as
// "10.0.0.1"); else why not, as a short reason ("at most 16 characters", "not one of: ...").
// Only the value's own rules: whether the slot may be edited at all is the caller's question.
std::optional<std::string> StoredValueProblem(int slot, std::string_view text,
                                              const DeviceRecord &record);

} // namespace netvora
