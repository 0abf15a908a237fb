/*
 * Turns the text of the settings file into the typed structs of settings_file.h. Each public read
 * loads the file afresh through Document, which records in m_readProblem why a file that is there
 * was refused and then gives an empty document, so every key reads as its default. The section
 * readers take an IniDocument, so ReadInitialisation loads the file once and hands it to all
 * three. Whole numbers go through IntegerSetting and texts through TrimSpaces.
 */
#include "core/settings/settings_file.h"

#include "core/settings/ini_file.h"
#include "core/settings/safe_file.h"
#include "core/settings/whole_number.h"

namespace netvora {
namespace {

constexpr const char *kRunMode = "RunMode";
constexpr const char *kModelSelection = "ModelSelection";
constexpr const char *kDefaultNetwork = "DefaultNetwork";
constexpr const char *kDefaultDeviceSetting = "DefaultDeviceSetting";
constexpr const char *kNetwork = "Network";

// Only spaces are trimmed, so a missing key still gives "0", and "  1 " gives "1".
std::string Trimmed(const IniDocument &doc, const char *section, const std::string &key)
{
    return std::string(TrimSpaces(doc.Read(section, key)));
}

// A missing key ("0"), a text with other characters, or a number outside the int16 range all give
// 0.
std::int16_t Integer(const IniDocument &doc, const char *section, const char *key)
{
    return IntegerSetting(doc.Read(section, key));
}

RunModeSettings RunModeOf(const IniDocument &doc)
{
    RunModeSettings s;
    s.startupAutoDeviceType = Integer(doc, kRunMode, "StartupAutoDeviceType");
    s.kyraCoolMode = Trimmed(doc, kRunMode, "KyraCoolMode");
    s.advancedMode = Trimmed(doc, kRunMode, "AdvancedMode");
    s.advLpkMode = Trimmed(doc, kRunMode, "AdvLPKMode");
    s.showPassword = Trimmed(doc, kRunMode, "ShowPassword");
    s.skipPassword = Integer(doc, kRunMode, "SkipPassword");
    s.passwordMask = Integer(doc, kRunMode, "PasswordMask");
    s.oemLogo = Trimmed(doc, kRunMode, "OEMLogo");
    return s;
}

ModelSelection ModelSelectionOf(const IniDocument &doc)
{
    ModelSelection s;
    // Count=40000 is out of the int16 range and reads as 0, so the list stays empty; Count=3 reads
    // the keys "1", "2" and "3".
    const std::int16_t count = Integer(doc, kModelSelection, "Count");
    if (count <= 0)
        return s;
    s.models.reserve(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i)
        s.models.push_back(Trimmed(doc, kModelSelection, std::to_string(i)));
    // Read only for a non-empty list. With Count=3, Default=2 selects models[1] and Default=5
    // selects 0.
    const std::int16_t defaultIndex = Integer(doc, kModelSelection, "Default");
    // A default that names no entry of the list selects "Undefined Device".
    s.defaultIndex = (defaultIndex >= 0 && defaultIndex <= count) ? defaultIndex : 0;
    // Trimmed, then compared with exact letter case, so " YES " is accepted and "Yes" is not.
    s.selectable = Trimmed(doc, kModelSelection, "Selectable") == "YES";
    return s;
}

DefaultNetwork DefaultNetworkOf(const IniDocument &doc)
{
    DefaultNetwork s;
    s.mode = Integer(doc, kDefaultNetwork, "Mode");
    s.parameter = Trimmed(doc, kDefaultNetwork, "Parameter");
    return s;
}

} // namespace

double RunModeSettings::AdvancedModeNumber() const
{
    return NumberSetting(advancedMode);
}

bool RunModeSettings::ShowPasswordIsOne() const
{
    return NumberSetting(showPassword) == 1.0;
}

IniDocument SettingsFile::Document() const
{
    LoadedIni loaded = IniDocument::Load(m_path, kIniFileMaxBytes);
    // Reset on every load, so ReadProblem tells of the last read only. It is mutable so that the
    // const reads can set it.
    m_readProblem = loaded.document ? std::string() : NotReadText(kSettingsFileName, loaded.reason);
    // A refused file gives an empty document, whose Read returns "0" for every key.
    return std::move(loaded.document).value_or(IniDocument());
}

std::int16_t SettingsFile::ReadStartupAutoDeviceType() const
{
    return Integer(Document(), kRunMode, "StartupAutoDeviceType");
}

RunModeSettings SettingsFile::ReadRunMode() const
{
    return RunModeOf(Document());
}

std::string SettingsFile::ReadSearchInterfaces() const
{
    // A new key: missing, it means every interface (not the text "0" of the older keys).
    const std::optional<std::string> value = Document().Find(kNetwork, "Interfaces");
    // Find, unlike Read, tells a missing key apart, so "Interfaces=" and a missing key both give
    // the empty text.
    return value ? std::string(TrimSpaces(*value)) : std::string();
}

ModelSelection SettingsFile::ReadModelSelection() const
{
    return ModelSelectionOf(Document());
}

DefaultNetwork SettingsFile::ReadDefaultNetwork() const
{
    return DefaultNetworkOf(Document());
}

InitialisationSettings SettingsFile::ReadInitialisation() const
{
    const IniDocument doc = Document();
    // One load for three sections, so all three come from the same content of the file.
    return {RunModeOf(doc), ModelSelectionOf(doc), DefaultNetworkOf(doc)};
}

DefaultDeviceSetting SettingsFile::ReadDefaultDeviceSetting() const
{
    const IniDocument doc = Document();
    DefaultDeviceSetting s;
    // Not trimmed: each value is kept as written, spaces included.
    s.dhcp = doc.Read(kDefaultDeviceSetting, "DHCP");
    s.ip = doc.Read(kDefaultDeviceSetting, "IP");
    s.subnet = doc.Read(kDefaultDeviceSetting, "Subnet");
    s.gateway = doc.Read(kDefaultDeviceSetting, "Gateway");
    s.password = doc.Read(kDefaultDeviceSetting, "PassWord");
    return s;
}

} // namespace netvora
