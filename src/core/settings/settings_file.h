#pragma once
// Typed access to every key of "Setting.ini", with each key's trimming and conversion.

#include <cstdint>
#include <string>
#include <vector>

namespace netvora {

class IniDocument;

constexpr const char *kSettingsFileName = "Setting.ini";

// Section "RunMode" (every value trimmed).
struct RunModeSettings
{
    std::int16_t startupAutoDeviceType = 0; // 1 LinkPuck, 2 KyraBox, else ask the user
    std::string kyraCoolMode = "0";         // family 1: "1" Master IP fan unit, "2" Master EC box
    std::string advancedMode = "0"; // initial view: "1" advanced, "2" Simple 1, else Simple 2
    std::string advLpkMode = "0";   // exactly "0": reduced advanced command panel
    std::string showPassword = "0"; // 1 as a number: authentication panel shown
    std::int16_t skipPassword = 0;  // 1: selecting a device fills in its password
    std::int16_t passwordMask = 0;  // > 0 mask, 0 plain, < 0 keep the designed mask
    std::string oemLogo = "0";      // "0"/empty hidden, "1" by family and mode, else plain

    // "AdvancedMode" in its numeric use (NumberSetting: "1.0" is 1, a text that is no number 0).
    double AdvancedModeNumber() const;
    // "ShowPassword" read as a number (NumberSetting) and compared with 1.
    bool ShowPasswordIsOne() const;

    bool operator==(const RunModeSettings &) const = default;
};

// Section "ModelSelection": the model filter list (without its fixed first entry).
struct ModelSelection
{
    std::vector<std::string> models; // keys "1".."Count", trimmed; a missing key gives "0"
    std::int16_t defaultIndex = 0;   // 0 = "Undefined Device", i = models[i - 1]
    bool selectable = false;         // "Selectable" exactly "YES"

    bool operator==(const ModelSelection &) const = default;
};

// Section "DefaultNetwork": the preset search target.
struct DefaultNetwork
{
    std::int16_t mode = 0;       // 1 any network, 2 specified network, 3 specified address
    std::string parameter = "0"; // trimmed

    bool operator==(const DefaultNetwork &) const = default;
};

// Section "DefaultDeviceSetting": values of the network settings' "Default" (not trimmed).
struct DefaultDeviceSetting
{
    std::string dhcp = "0";
    std::string ip = "0";
    std::string subnet = "0";
    std::string gateway = "0";
    std::string password = "0";

    bool DhcpEnabled() const { return dhcp == "1"; }

    bool operator==(const DefaultDeviceSetting &) const = default;
};

// What the main window's initialisation reads, from one reading of the file.
struct InitialisationSettings
{
    RunModeSettings runMode;
    ModelSelection models;
    DefaultNetwork network;
};

// Reads the settings file; every call reads the file afresh, so edits made while the tool runs
// are seen by the next read. A file that is there but cannot be used (not a regular file, larger
// than kIniFileMaxBytes = 64 MiB, unreadable) reads as a missing file does: every key at its
// default.
class SettingsFile
{
public:
    explicit SettingsFile(std::string path) : m_path(std::move(path)) {}

    const std::string &Path() const { return m_path; }

    // What to tell the user when the last read took the file as missing although it is there
    // ("Setting.ini not read: <reason>."); empty when the file was read or is missing.
    const std::string &ReadProblem() const { return m_readProblem; }

    std::int16_t ReadStartupAutoDeviceType() const;
    RunModeSettings ReadRunMode() const;
    ModelSelection ReadModelSelection() const;
    DefaultNetwork ReadDefaultNetwork() const;
    DefaultDeviceSetting ReadDefaultDeviceSetting() const;
    // Sections "RunMode", "ModelSelection" and "DefaultNetwork" at once.
    InitialisationSettings ReadInitialisation() const;
    // [Network] Interfaces: the network interfaces searches go out on, as the user wrote them
    // ("eth0, wlan0"), trimmed; empty (also when the key is missing) for every usable one.
    std::string ReadSearchInterfaces() const;

private:
    IniDocument Document() const;

    std::string m_path;
    mutable std::string m_readProblem;
};

} // namespace netvora
