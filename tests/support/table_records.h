#pragma once
// What the page's bridge makes of a list sent as one table (commands/accounts/record_table.h): the
// records again, keys in the order of `fields`, a shared field's index looked up in its list (any other
// value as it stands), a missing value null. The page's own decoder (frontend/src/store/tableRecords.ts)
// and this one read the same cases (frontend/src/store/tableRecords.cases.json, table_records_test.cpp):
// a change to either that the other does not follow fails a test.
#include "lib/json.h"

namespace tavrine::testing {

inline Json records_of(const Json& table) {
    Json out = Json::array();
    const Json& fields = table.at("fields");
    const Json none = Json::object();
    const Json& shared = table.contains("shared") ? table.at("shared") : none;
    for (const Json& row : table.at("rows")) {
        Json record = Json::object();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const std::string column = std::to_string(i);
            const bool listed = shared.contains(column) && row.at(i).is_number();
            record[fields[i].get<std::string>()] =
                listed ? shared.at(column).at(row.at(i).get<std::size_t>()) : row.at(i);
        }
        out.push_back(std::move(record));
    }
    return out;
}

}  // namespace tavrine::testing
