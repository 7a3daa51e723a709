#pragma once
// What the page's bridge makes of a list sent as one table (commands/accounts/record_table.h): the
// records again, keys in the order of `fields`, a shared field's index looked up in its list, a missing
// value null.
#include "lib/json.h"

namespace tavrine::testing {

inline Json records_of(const Json& table) {
    Json out = Json::array();
    const Json& fields = table.at("fields");
    const Json& shared = table.at("shared");
    for (const Json& row : table.at("rows")) {
        Json record = Json::object();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const std::string column = std::to_string(i);
            const bool listed = shared.contains(column) && !row[i].is_null();
            record[fields[i].get<std::string>()] = listed ? shared[column][row[i].get<std::size_t>()] : row[i];
        }
        out.push_back(std::move(record));
    }
    return out;
}

}  // namespace tavrine::testing
