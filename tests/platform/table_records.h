#pragma once
// What the page's bridge makes of a table (reply_tables.h): the records again, keys in the order of
// `fields`, a shared column's index looked up in its list.
#include "lib/json.h"

namespace tavrine::platform {

inline Json records_of(const Json& table) {
    Json out = Json::array();
    for (const Json& row : table["rows"]) {
        Json record = Json::object();
        for (std::size_t i = 0; i < table["fields"].size(); ++i) {
            const std::string column = std::to_string(i);
            const bool shared = table["shared"].contains(column);
            record[table["fields"][i].get<std::string>()] = shared ? table["shared"][column][row[i].get<std::size_t>()] : row[i];
        }
        out.push_back(record);
    }
    return out;
}

}  // namespace tavrine::platform
