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
    // The rows staged under this token by stage_csv_import_rows come before `rows`, numbered from 1.
    std::optional<std::string> staging_token;
};

// One part of a file too large for one call: staged on the back end until the import call that names
// its token. `staging_token` is null for the first part, which starts a new staging.
struct CsvStagePart {
    std::optional<std::string> staging_token;
    std::int64_t part = 0;
    std::vector<CsvParsedRow> rows;
};

struct CsvStaged {
    std::string staging_token;
    std::int64_t staged_rows = 0;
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
                                                   field("rows", &CsvImportPayload::rows),
                                                   field("staging_token", &CsvImportPayload::staging_token));
};

template <>
struct RecordFields<CsvStagePart> {
    static constexpr auto fields = std::make_tuple(field("staging_token", &CsvStagePart::staging_token),
                                                   field("part", &CsvStagePart::part),
                                                   field("rows", &CsvStagePart::rows));
};

template <>
struct RecordFields<CsvStaged> {
    static constexpr auto fields = std::make_tuple(field("staging_token", &CsvStaged::staging_token),
                                                   field("staged_rows", &CsvStaged::staged_rows));
};

template <>
struct RecordFields<CsvImportResult> {
    static constexpr auto fields = std::make_tuple(field("imported_count", &CsvImportResult::imported_count),
                                                   field("failed_rows", &CsvImportResult::failed_rows));
};

}  // namespace tavrine
