// The source folders form layers that point one way: the basics (lib) under the database (db) and the
// records (models), the commands above them, the desktop layer (platform) beside the commands on the
// basics alone, and the start-up and command wiring (app) on top. No file includes from a layer above
// its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace tavrine {
namespace {

// What each folder may include besides itself.
const std::map<std::string, std::set<std::string>> kMayInclude = {
    {"lib", {}},
    {"db", {"lib"}},
    {"models", {"lib"}},
    {"commands", {"lib", "db", "models"}},
    {"platform", {"lib", "config"}},
    {"app", {"lib", "db", "models", "commands", "platform"}},
};

TEST(Layering, NoSourceFileIncludesFromALayerAboveItsOwn) {
    const std::filesystem::path src = std::filesystem::path(TAVRINE_SOURCE_DIR) / "src";
    const std::regex include(R"(^\s*#include\s+"([a-z_]+)/)");
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const auto relative = std::filesystem::relative(entry.path(), src);
        const std::string layer = relative.begin()->string();
        ASSERT_TRUE(kMayInclude.count(layer)) << "a folder of src/ with no place among the layers: " << layer;
        std::ifstream in(entry.path());
        std::string line;
        ++files;
        while (std::getline(in, line)) {
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string target = m[1];
            if (target == layer) continue;
            EXPECT_TRUE(kMayInclude.at(layer).count(target)) << relative.string() << " includes from " << target;
        }
    }
    EXPECT_GT(files, 50u);
}

}  // namespace
}  // namespace tavrine
