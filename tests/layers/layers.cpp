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
// Above core, files must not include each other in a circle either. A file and its header count
// as one unit (engine/device_table.cpp and .h are "engine/device_table"), so a circle through the
// sources is found too, not only one through the headers. (In core the found-device table and the
// adapter table beside it fill and reset each other: one part in two files.)
//
// Usage: layers SOURCE_DIR. Prints every include against the order and every circle, and exits 1
// if there is one.

#include <algorithm>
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

// The units a unit includes, by name ("engine/device_table").
using UnitGraph = std::map<std::string, std::set<std::string>>;

std::string UnitOf(const std::string &path)
{
    return fs::path(path).replace_extension().generic_string();
}

// Every circle of units, each told once as the path that closes it.
std::vector<std::vector<std::string>> Circles(const UnitGraph &graph)
{
    std::vector<std::vector<std::string>> circles;
    std::map<std::string, int> state; // 0 unseen, 1 on the path, 2 done
    std::vector<std::string> path;
    const auto visit = [&](const auto &self, const std::string &unit) -> void {
        state[unit] = 1;
        path.push_back(unit);
        const auto edges = graph.find(unit);
        if (edges != graph.end()) {
            for (const std::string &next : edges->second) {
                if (state[next] == 1) {
                    const auto start = std::find(path.begin(), path.end(), next);
                    std::vector<std::string> circle(start, path.end());
                    circle.push_back(next);
                    circles.push_back(circle);
                } else if (state[next] == 0) {
                    self(self, next);
                }
            }
        }
        path.pop_back();
        state[unit] = 2;
    };
    for (const auto &[unit, edges] : graph) {
        if (state[unit] == 0)
            visit(visit, unit);
    }
    return circles;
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
    UnitGraph units;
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
            if (from.folder != "core" && UnitOf(target) != UnitOf(relative) &&
                fs::exists(root / target))
                units[UnitOf(relative)].insert(UnitOf(target));
            if (const auto why = Violation(from, to)) {
                std::printf("%s:%d: #include \"%s\": %s\n", relative.c_str(), number,
                            target.c_str(), why->c_str());
                ++violations;
            }
        }
    }
    const auto circles = Circles(units);
    for (const auto &circle : circles) {
        std::string text;
        for (const std::string &unit : circle)
            text += (text.empty() ? "" : " -> ") + unit;
        std::printf("include circle: %s\n", text.c_str());
    }
    std::printf("layers: %d files read, %d includes against the layer order, %zu circles\n", files,
                violations, circles.size());
    return violations == 0 && circles.empty() && files > 0 ? 0 : 1;
}
