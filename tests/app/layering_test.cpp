// The source folders form layers that point one way: the basics (lib) under the database (db) and the
// records (models), the command table above them, the command areas above the table in the order they
// build on one another, the desktop layer (platform) beside the commands on the basics alone, and the
// start-up and command wiring (app) on top. No file includes from a layer above its own or beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace tavrine {
namespace {

// Each layer and the layers it is built on directly; a command area is "commands/<area>", the table and
// the other files directly in src/commands are "commands".
const std::map<std::string, std::vector<std::string>> kBuiltOn = {
    {"lib", {}},
    {"db", {"lib"}},
    {"models", {"lib"}},
    {"commands", {"db", "models"}},
    {"commands/core", {"commands"}},
    {"commands/accounts", {"commands/core"}},
    {"commands/budgets", {"commands/accounts"}},
    {"commands/debts", {"commands/accounts"}},
    {"commands/goals", {"commands/accounts"}},
    {"commands/lists", {"commands/accounts"}},
    {"commands/maintenance", {"commands/accounts"}},
    {"commands/investments", {"commands/debts"}},
    {"commands/reports", {"commands/investments"}},
    {"platform", {"lib", "config"}},
    {"config", {}},  // outside src/: the application's configuration, compiled in beside the platform layer
    {"app",
     {"commands/budgets", "commands/goals", "commands/lists", "commands/maintenance", "commands/reports", "platform"}},
};

// Everything a layer may include from: what it is built on, and all that those are built on.
std::set<std::string> may_include(const std::string& layer) {
    std::set<std::string> out;
    std::vector<std::string> todo = kBuiltOn.at(layer);
    while (!todo.empty()) {
        const std::string next = todo.back();
        todo.pop_back();
        if (!out.insert(next).second) continue;
        for (const std::string& below : kBuiltOn.at(next)) todo.push_back(below);
    }
    return out;
}

// The layer of a path under src/ ("commands/debts/debt_links.cpp", or an include's "commands/core/pin.h").
std::string layer_of(const std::filesystem::path& relative) {
    auto part = relative.begin();
    const std::string top = part->string();
    if (top != "commands") return top;
    ++part;
    if (part == relative.end() || std::next(part) == relative.end()) return top;  // a file of the table
    return top + "/" + part->string();
}

TEST(Layering, NoSourceFileIncludesFromALayerAboveItsOwn) {
    const std::filesystem::path src = std::filesystem::path(TAVRINE_SOURCE_DIR) / "src";
    const std::regex include(R"(^\s*#include\s+"([a-z_]+/[^"]+)\")");
    std::size_t files = 0;
    std::set<std::string> areas_seen;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const auto relative = std::filesystem::relative(entry.path(), src);
        const std::string layer = layer_of(relative);
        ASSERT_TRUE(kBuiltOn.count(layer)) << "a folder of src/ with no place among the layers: " << layer;
        areas_seen.insert(layer);
        const std::set<std::string> allowed = may_include(layer);
        std::ifstream in(entry.path());
        std::string line;
        ++files;
        while (std::getline(in, line)) {
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string target = layer_of(std::filesystem::path(m[1].str()));
            if (target == layer) continue;
            EXPECT_TRUE(allowed.count(target)) << relative.string() << " includes from " << target;
        }
    }
    EXPECT_GT(files, 50u);
    // Every command area was read as a layer of its own.
    for (const auto& [layer, below] : kBuiltOn)
        if (layer.rfind("commands/", 0) == 0) EXPECT_TRUE(areas_seen.count(layer)) << "no files in " << layer;
}

}  // namespace
}  // namespace tavrine
