#pragma once
// Test data: the fill data-set files, the fill buttons' model stamps and the "Fake" device list.

#include "core/settings/ini_file.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace netvora {

// --- Files, buttons and texts --------------------------------------------------------------------

inline constexpr int kDataSetCount = 4; // "FillDataSet1.ini" .. "FillDataSet4.ini"
inline constexpr std::string_view kDataSetSection = "Default";
// Largest data-set file read: a set holds a few dozen short values.
inline constexpr std::uint64_t kDataSetMaxBytes = 1024 * 1024;

// A fill button of the advanced command panel: its data set and the model text it stamps into the
// model number slot afterwards (empty: no stamp).
struct FillButton
{
    std::string_view button;
    std::string_view caption;
    int dataSet;
    std::string_view modelText;
};

inline constexpr std::array<FillButton, 7> kFillButtons = {{
    {"Command38", "Fill Kyra-2200", 1, "Kyra-2200"},
    {"Command37", "Fill Kyra-820", 1, "Kyra-820"},
    {"Command36", "Fill Kyra-2400", 1, "Kyra-2400"},
    {"Command7", "Fill Kyra-840", 1, "Kyra-840"},
    {"Command20", "Fill LinkPuck", 2, "KyraPower"},
    {"Command25", "Fill WIFI", 3, ""},
    {"Command28", "Fill LAN Upgrade", 4, ""},
}};
inline constexpr std::string_view kFillUpgradeShortCaption = "Fill Upgrade";

// The "Fake" button's demonstration list and the texts it puts into the simple view.
inline constexpr std::string_view kFakeButtonCaption = "Fake";
inline constexpr std::array<std::string_view, 8> kFakeMacTexts = {
    "02:00:5E:04:C8:1E", "02:00:5E:04:C8:1F", "02:00:5E:04:C8:20", "02:00:5E:04:C8:21",
    "02:00:5E:04:C8:22", "02:00:5E:04:C8:23", "02:00:5E:04:C8:24", "02:00:5E:04:C8:25",
};
inline constexpr std::string_view kFakeStatusText = "Found...8 LinkPuck(s)!";
inline constexpr std::string_view kFakeIpAddress = "192.168.0.1";     // Text12(0)
inline constexpr std::string_view kFakeNetmask = "255.255.255.0";     // Text12(1)
inline constexpr std::string_view kFakeGateway = "192.168.0.254";     // Text12(2)
inline constexpr std::string_view kFakeGroupName = "PDU group 1";     // Text12(6)
inline constexpr std::string_view kFakeLevelName = "First PDU level"; // Text12(7)

// --- Reading -------------------------------------------------------------------------------------

// "FillDataSet1.ini" .. "FillDataSet4.ini" for sets 1..4; empty for any other number.
std::string DataSetFileName(int set);

// Sets 1, 3 and 4 take the server name (slot 0) from the device's MAC address, not from the file.
bool DataSetTakesMacAsServerName(int set);

// Loads a data-set file of at most kDataSetMaxBytes: a missing file gives an empty document (every
// key then reads "0"); a file that cannot be used gives no document and the reason to tell
// (NotReadText of safe_file.h).
LoadedIni LoadDataSet(const std::string &path);

// The value a data set gives one parameter slot, or nothing when the slot is to be left alone.
// Slot 0 of sets 1, 3 and 4: macSlotText (the MAC address slot's text) with every ":" removed.
// Any other slot: key "<slot>" of section "Default", trimmed of spaces; a missing file, section
// or key gives "0" (the INI rule); a value that is empty after trimming gives nothing. The path
// form takes a file that LoadDataSet refuses as missing.
std::optional<std::string> ReadDataSetValue(const IniDocument &dataSet, int set, int slot,
                                            std::string_view macSlotText);
std::optional<std::string> ReadDataSetValue(const std::string &path, int set, int slot,
                                            std::string_view macSlotText);

// One value to apply to a parameter slot.
struct SlotValue
{
    int slot;
    std::string text;

    bool operator==(const SlotValue &) const = default;
};

// The values of slots 0 .. slotCount - 1 in ascending order, skipping slots without a value: what
// a fill applies before any model stamp.
std::vector<SlotValue> ReadDataSetValues(const IniDocument &dataSet, int set, int slotCount,
                                         std::string_view macSlotText);

} // namespace netvora
