// Fuzzes the typed reader of "Setting.ini" on any file content: every typed value agrees with the
// raw value the INI reader finds for its key, trimmed and converted by the settings' rules, and
// the model list has exactly the announced number of entries.
//
// Input: the whole input is the file content.

#include "core/settings/ini_file.h"
#include "core/settings/settings_file.h"
#include "core/settings/whole_number.h"
#include "fuzz_support.h"

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace netvora {
namespace {

// One file per fuzzing process, removed when it ends; in memory where the machine has
// /dev/shm, since the file is written and read again for every input.
std::string TemporaryFolder()
{
    // A set, non-empty TMPDIR wins. Otherwise /dev/shm is used when it is writable, else /tmp.
    const char *folder = std::getenv("TMPDIR");
    if (folder && *folder) {
        return folder;
    }
    return ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
}

const std::string &SettingsPath()
{
    // Made once per process. mkstemp replaces the XXXXXX to create a file with a unique name; the
    // descriptor is closed at once because every input reopens the file by name.
    static const std::string path = [] {
        std::string pattern = TemporaryFolder() + "/netvora-fuzz-settings-XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        NETVORA_FUZZ_CHECK(fd >= 0);
        ::close(fd);
        return pattern;
    }();
    // Registers the unlink once, on the first call. Because path is initialised before this
    // registration, the handler runs before path is destroyed, and its call to SettingsPath just
    // returns the existing string.
    static const bool cleanup = [] {
        std::atexit([] { ::unlink(SettingsPath().c_str()); });
        return true;
    }();
    (void)cleanup;
    return path;
}

std::string Trimmed(const IniDocument &doc, const char *section, const std::string &key)
{
    // Copies the trimmed view into an owning string, so it can be compared with the typed value.
    return std::string(TrimSpaces(doc.Read(section, key)));
}

std::int16_t Number(const IniDocument &doc, const char *section, const char *key)
{
    // IntegerSetting is held by the text-rules target to ParseWholeNumber's result, or 0 when the
    // text is not a whole number.
    return IntegerSetting(doc.Read(section, key));
}

void CheckTrimmed(const std::string &text)
{
    NETVORA_FUZZ_CHECK(text.empty() || (text.front() != ' ' && text.back() != ' '));
}

} // namespace
} // namespace netvora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace netvora;
    const std::string content(reinterpret_cast<const char *>(data), size);
    {
        // The inner scope closes the stream, so the file is complete on disk before SettingsFile
        // reads it. The same content also goes to IniDocument in memory as the reference.
        std::ofstream out(SettingsPath(), std::ios::binary | std::ios::trunc);
        out << content;
        NETVORA_FUZZ_CHECK(out.good());
    }
    const SettingsFile settings(SettingsPath());
    const IniDocument doc(content);

    const RunModeSettings run = settings.ReadRunMode();
    // The start-up family read on its own must match the one in the full run-mode read.
    NETVORA_FUZZ_CHECK(settings.ReadStartupAutoDeviceType() == run.startupAutoDeviceType);
    NETVORA_FUZZ_CHECK(run.startupAutoDeviceType ==
                       Number(doc, "RunMode", "StartupAutoDeviceType"));
    NETVORA_FUZZ_CHECK(run.skipPassword == Number(doc, "RunMode", "SkipPassword"));
    NETVORA_FUZZ_CHECK(run.passwordMask == Number(doc, "RunMode", "PasswordMask"));
    NETVORA_FUZZ_CHECK(run.advancedMode == Trimmed(doc, "RunMode", "AdvancedMode"));
    NETVORA_FUZZ_CHECK(run.oemLogo == Trimmed(doc, "RunMode", "OEMLogo"));
    // Only trimming is checked for kyraCoolMode, advLpkMode and showPassword; advancedMode and
    // oemLogo are also matched to their keys above.
    for (const std::string *text :
         {&run.kyraCoolMode, &run.advancedMode, &run.advLpkMode, &run.showPassword, &run.oemLogo}) {
        CheckTrimmed(*text);
    }
    NETVORA_FUZZ_CHECK(run.AdvancedModeNumber() == NumberSetting(run.advancedMode));
    NETVORA_FUZZ_CHECK(run.ShowPasswordIsOne() == (NumberSetting(run.showPassword) == 1.0));

    const ModelSelection models = settings.ReadModelSelection();
    // A missing or non-numeric count reads as 0 and, like any negative count, must give an empty,
    // unselectable list with default index 0.
    const int count = Number(doc, "ModelSelection", "Count");
    if (count <= 0) {
        NETVORA_FUZZ_CHECK(models.models.empty() && models.defaultIndex == 0 && !models.selectable);
    } else {
        NETVORA_FUZZ_CHECK(static_cast<int>(models.models.size()) == count);
        for (int i = 0; i < count; ++i) {
            NETVORA_FUZZ_CHECK(models.models[i] ==
                               Trimmed(doc, "ModelSelection", std::to_string(i + 1)));
        }
        // The default index may reach count itself, one past the last entry's zero-based index.
        NETVORA_FUZZ_CHECK(models.defaultIndex >= 0 && models.defaultIndex <= count);
        // Only an exact, case-sensitive "YES" after trimming makes the list selectable.
        NETVORA_FUZZ_CHECK(models.selectable ==
                           (Trimmed(doc, "ModelSelection", "Selectable") == "YES"));
    }

    const DefaultNetwork network = settings.ReadDefaultNetwork();
    NETVORA_FUZZ_CHECK(network.mode == Number(doc, "DefaultNetwork", "Mode"));
    NETVORA_FUZZ_CHECK(network.parameter == Trimmed(doc, "DefaultNetwork", "Parameter"));

    const DefaultDeviceSetting device = settings.ReadDefaultDeviceSetting();
    // These values are compared untrimmed. DHCP counts as enabled only for exactly "1", so " 1"
    // reads as off.
    NETVORA_FUZZ_CHECK(device.dhcp == doc.Read("DefaultDeviceSetting", "DHCP"));
    NETVORA_FUZZ_CHECK(device.ip == doc.Read("DefaultDeviceSetting", "IP"));
    NETVORA_FUZZ_CHECK(device.password == doc.Read("DefaultDeviceSetting", "Password"));
    NETVORA_FUZZ_CHECK(device.DhcpEnabled() == (device.dhcp == "1"));
    return 0;
}
