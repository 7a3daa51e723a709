/*
 * Keeps the command rows in a map keyed by name and words the errors for bad arguments.
 * Registration goes through insert, and refuse_duplicate_keys can flag a row only after that. Both
 * throw std::logic_error on a registration mistake, whereas an unknown name in find is an ordinary
 * null result.
 */
#include "commands/command_table.h"

#include <stdexcept>

namespace tavrine {

namespace detail {

std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason) {
    std::string text = "invalid args `";
    text += key;
    text += "` for command `";
    text += command;
    text += "`: ";
    text += reason;
    return text;
}

std::string missing_key(std::string_view command, std::string_view key) {
    std::string text = "command ";
    text += command;
    text += " missing required key ";
    text += key;
    return text;
}

}  // namespace detail

const CommandEntry* CommandTable::find(const std::string& name) const {
    auto it = entries_.find(name);
    // The pointer stays valid while further rows are added, because std::map does not move its
    // elements.
    return it == entries_.end() ? nullptr : &it->second;
}

void CommandTable::refuse_duplicate_keys(const std::string& name) {
    auto it = entries_.find(name);
    if (it == entries_.end()) throw std::logic_error("no such command: " + name);
    it->second.refuses_duplicate_keys = true;
}

void CommandTable::insert(const std::string& name, CommandEntry entry) {
    // Two rows with one name is a programming error caught by the first test run.
    if (!entries_.emplace(name, std::move(entry)).second)
        throw std::logic_error("command registered twice: " + name);
}

}  // namespace tavrine
