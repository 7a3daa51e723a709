// The back end's command table and the pages' typed command map describe one interface: every command on
// one side is on the other, with the same argument keys, so neither can drift from the other unseen.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "commands/command_table.h"
#include "app/commands.h"

namespace tavrine {
namespace {

// name -> argument keys, read from frontend/src/store/commands.ts ("name: Cmd<{ a: T; b?: U }, R>;" or
// "name: Cmd<None, R>;").
std::map<std::string, std::set<std::string>> pages_command_map() {
    std::ifstream in(std::string(TAVRINE_SOURCE_DIR) + "/frontend/src/store/commands.ts");
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    std::map<std::string, std::set<std::string>> out;
    const std::regex row(R"(\n\s*([a-z_]+): Cmd<(None|\{([^}]*)\}),)");
    const std::regex key(R"(([A-Za-z_]+)\??:)");
    for (auto it = std::sregex_iterator(source.begin(), source.end(), row); it != std::sregex_iterator(); ++it) {
        std::set<std::string> keys;
        const std::string args = (*it)[3];
        for (auto k = std::sregex_iterator(args.begin(), args.end(), key); k != std::sregex_iterator(); ++k)
            keys.insert((*k)[1]);
        out[(*it)[1]] = keys;
    }
    return out;
}

TEST(CommandContract, TheTableAndThePagesNameTheSameCommandsAndKeys) {
    CommandTable table;
    register_all_commands(table);
    const auto pages = pages_command_map();
    ASSERT_GT(pages.size(), 50u) << "the pages' command map was not found or not read";

    for (const auto& [name, entry] : table.entries()) {
        auto it = pages.find(name);
        if (it == pages.end()) {
            ADD_FAILURE() << name << " is a command the pages do not know";
            continue;
        }
        const std::set<std::string> keys(entry.arg_keys.begin(), entry.arg_keys.end());
        EXPECT_EQ(keys, it->second) << "argument keys of " << name;
    }
    for (const auto& [name, keys] : pages)
        EXPECT_NE(table.find(name), nullptr) << name << " is in the pages' command map but not in the table";
}

}  // namespace
}  // namespace tavrine
