// The tests read every list answered as a table through records_of; these are the cases the page's
// decoder is held to as well, so that reader stays the page's.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/table_records.h"

namespace tavrine {
namespace {

Json shared_cases() {
    std::ifstream in(std::string(TAVRINE_SOURCE_DIR) + "/frontend/src/store/tableRecords.cases.json");
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str());
}

TEST(TableRecords, MakesOfEachTableTheRecordsThePageMakes) {
    const Json fixture = shared_cases();
    ASSERT_FALSE(fixture.at("cases").empty());
    for (const Json& c : fixture.at("cases")) {
        // Ordered JSON compares keys in order too: the records' keys follow the table's fields.
        EXPECT_EQ(testing::records_of(c.at("table")), c.at("records")) << c.at("name").get<std::string>();
    }
}

}  // namespace
}  // namespace tavrine
