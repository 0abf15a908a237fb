#pragma once
// One parameter value applied to a found device: its record bytes, its listed text and, for a
// second-generation adapter, its adapter record.

#include "core/protocol/adapter.h"
#include "core/protocol/found_devices.h"
#include "core/record/parameter_encoder.h"
#include "core/record/record_decoder.h"

#include <string_view>

namespace netvora {

// The whole apply of one parameter to the device at deviceIndex: the slot text becomes text,
// the value is encoded into the device's record, and for a second-generation adapter (its
// RecordVersion is "2") the name, serial number, password, model, company and address slots
// are also written into its adapter record through SetAdapterField. For the MAC address,
// version and date, and port status slots, and for a slot outside 0..32, nothing at all happens.
// A rejected text, or a deviceIndex whose row cannot be written (outside the table, or before
// the first search), changes nothing.
ApplyResult ApplyParameter(FoundDeviceTable &found, AdapterTable &adapters, ParameterTexts &texts,
                           int slot, std::string_view text, int deviceIndex);

} // namespace netvora
