// The layer rule of the source tree: every #include "..." under src/ may reach only its own
// folder or a layer below it.
//
//   core  <-  net  <-  engine  <-  controllers  <-  app
//                                  ui (beside controllers, on core only)
//   devsim on core and net; cli on engine
//
// Inside core and controllers the sub-folders are layered too (a folder reaches its own files
// and lower sub-folders; folders on the same level do not reach each other). A folder or a
// sub-folder that is not placed here is an error, so a new one must be given its place.
//
// Usage: layers SOURCE_DIR. Prints every include against the order and exits 1 if there is one.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::map<std::string, std::set<std::string>> kAllowedFolders = {
    {"core", {"core"}},
    {"net", {"core", "net"}},
    {"engine", {"core", "net", "engine"}},
    {"ui", {"core", "ui"}},
    {"controllers", {"core", "net", "engine", "ui", "controllers"}},
    {"app", {"core", "net", "engine", "ui", "controllers", "app"}},
    {"devsim", {"core", "net", "devsim"}},
    {"cli", {"core", "net", "engine", "cli"}},
};

// Sub-folder levels; "" is the folder's own top-level files.
const std::map<std::string, std::map<std::string, int>> kSubLevels = {
    {"core",
     {{"validation", 0},
      {"settings", 1},
      {"record", 2},
      {"service", 3},
      {"fleet", 3},
      {"protocol", 4},
      {"devices", 5}}},
    {"controllers",
     {{"", 0}, {"advanced", 1}, {"discovery", 2}, {"simple", 3}, {"tools", 3}, {"shell", 4}}},
};

struct Place
{
    std::string folder;
    std::string sub; // "" for a file directly in the folder
};

Place PlaceOf(const std::vector<std::string> &parts)
{
    Place place;
    if (!parts.empty())
        place.folder = parts[0];
    if (parts.size() > 2)
        place.sub = parts[1];
    return place;
}

std::vector<std::string> Split(const std::string &path)
{
    std::vector<std::string> parts;
    for (const auto &part : fs::path(path))
        parts.push_back(part.string());
    return parts;
}

std::optional<std::string> Violation(const Place &from, const Place &to)
{
    const auto allowed = kAllowedFolders.find(from.folder);
    if (allowed == kAllowedFolders.end())
        return "the folder " + from.folder + " has no place in the layers";
    if (!allowed->second.count(to.folder))
        return from.folder + " may not include " + to.folder;
    if (from.folder != to.folder)
        return std::nullopt;
    const auto levels = kSubLevels.find(from.folder);
    if (levels == kSubLevels.end() || from.sub == to.sub)
        return std::nullopt;
    const auto fromLevel = levels->second.find(from.sub);
    const auto toLevel = levels->second.find(to.sub);
    if (fromLevel == levels->second.end())
        return from.folder + "/" + from.sub + " has no place in the layers";
    if (toLevel == levels->second.end())
        return from.folder + "/" + to.sub + " has no place in the layers";
    if (toLevel->second >= fromLevel->second)
        return from.folder + "/" + from.sub + " may not include " + to.folder + "/" + to.sub;
    return std::nullopt;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: layers SOURCE_DIR\n");
        return 2;
    }
    const fs::path root(argv[1]);
    const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    int files = 0;
    int violations = 0;
    for (const auto &entry : fs::recursive_directory_iterator(root)) {
        const auto extension = entry.path().extension();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
            continue;
        ++files;
        const std::string relative = fs::relative(entry.path(), root).generic_string();
        const Place from = PlaceOf(Split(relative));
        std::ifstream in(entry.path());
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            std::smatch match;
            if (!std::regex_search(line, match, include))
                continue;
            const std::string target = match[1].str();
            if (target.find('/') == std::string::npos)
                continue; // generated or local headers (moc files, "version.h" beside the file)
            const std::vector<std::string> parts = Split(target);
            if (!kAllowedFolders.count(parts[0]) && !fs::exists(root / parts[0]))
                continue; // not a source folder (for example "app/version.h" made by the build)
            Place to = PlaceOf(parts);
            if (const auto why = Violation(from, to)) {
                std::printf("%s:%d: #include \"%s\": %s\n", relative.c_str(), number,
                            target.c_str(), why->c_str());
                ++violations;
            }
        }
    }
    std::printf("layers: %d files read, %d includes against the layer order\n", files, violations);
    return violations == 0 && files > 0 ? 0 : 1;
}
