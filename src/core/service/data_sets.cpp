// Reading the fill data-set files.

#include "core/service/data_sets.h"

#include "core/settings/whole_number.h"

namespace netvora {

std::string DataSetFileName(int set)
{
    // Only 1 .. kDataSetCount name a file; 0, negatives and larger numbers give an empty string.
    if (set < 1 || set > kDataSetCount)
        return {};
    return "FillDataSet" + std::to_string(set) + ".ini";
}

bool DataSetTakesMacAsServerName(int set)
{
    return set == 1 || set == 3 || set == 4;
}

LoadedIni LoadDataSet(const std::string &path)
{
    return IniDocument::Load(path, kDataSetMaxBytes);
}

std::optional<std::string> ReadDataSetValue(const IniDocument &dataSet, int set, int slot,
                                            std::string_view macSlotText)
{
    std::string value;
    // Slot 0 of a MAC set never reads the file: "02:00:5E:04:C8:1E" becomes "02005E04C81E".
    if (slot == 0 && DataSetTakesMacAsServerName(set)) {
        for (const char c : macSlotText) {
            if (c != ':')
                value += c;
        }
    } else {
        value = dataSet.Read(kDataSetSection, std::to_string(slot));
    }
    // Both branches are trimmed alike, so an all-space MAC text or file value gives nullopt and
    // the slot is left alone.
    const std::string_view trimmed = TrimSpaces(value);
    if (trimmed.empty())
        return std::nullopt;
    return std::string(trimmed);
}

std::optional<std::string> ReadDataSetValue(const std::string &path, int set, int slot,
                                            std::string_view macSlotText)
{
    // A file LoadDataSet refuses reads as an empty document, so each file slot gets the INI
    // missing-key text instead of a failure.
    return ReadDataSetValue(LoadDataSet(path).document.value_or(IniDocument()), set, slot,
                            macSlotText);
}

std::vector<SlotValue> ReadDataSetValues(const IniDocument &dataSet, int set, int slotCount,
                                         std::string_view macSlotText)
{
    std::vector<SlotValue> values;
    // Values are pushed as they are read, which keeps ascending slot order; slots giving nullopt
    // are absent, so the vector can be shorter than slotCount.
    for (int slot = 0; slot < slotCount; ++slot) {
        if (auto value = ReadDataSetValue(dataSet, set, slot, macSlotText))
            values.push_back({slot, std::move(*value)});
    }
    return values;
}

} // namespace netvora
