#pragma once
// A batch of income and expense rows parsed by the import page, and what the import made of them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/record.h"

namespace tavrine {

struct CsvParsedRow {
    std::string date;
    double amount = 0;
    std::string txn_type;
    std::optional<std::string> category_name;
    std::optional<std::string> note;
    std::optional<std::string> payment_type;
};

struct CsvImportPayload {
    std::int64_t target_account_id = 0;
    std::optional<std::int64_t> default_category_id;
    std::vector<CsvParsedRow> rows;
};

struct CsvImportResult {
    std::int64_t imported_count = 0;
    std::vector<std::string> failed_rows;
};

template <>
struct RecordFields<CsvParsedRow> {
    static constexpr auto fields = std::make_tuple(
        field("date", &CsvParsedRow::date), field("amount", &CsvParsedRow::amount),
        field("txn_type", &CsvParsedRow::txn_type), field("category_name", &CsvParsedRow::category_name),
        field("note", &CsvParsedRow::note), field("payment_type", &CsvParsedRow::payment_type));
};

template <>
struct RecordFields<CsvImportPayload> {
    static constexpr auto fields = std::make_tuple(field("target_account_id", &CsvImportPayload::target_account_id),
                                                   field("default_category_id", &CsvImportPayload::default_category_id),
                                                   field("rows", &CsvImportPayload::rows));
};

template <>
struct RecordFields<CsvImportResult> {
    static constexpr auto fields = std::make_tuple(field("imported_count", &CsvImportResult::imported_count),
                                                   field("failed_rows", &CsvImportResult::failed_rows));
};

}  // namespace tavrine
