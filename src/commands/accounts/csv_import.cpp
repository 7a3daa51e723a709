// Imports the rows that the import page parsed into one account, in one database transaction. Rows that
// cannot be taken are reported in `failed_rows` and skipped without writing anything; the rows that were
// taken, and the categories made for them, commit together or not at all. A file too large for one call
// arrives in parts (csv_staging.h): the import call that names their token imports them all, ahead of
// its own rows, in the same one transaction.
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>

#include "commands/accounts/csv_row_checks.h"
#include "commands/accounts/csv_staging.h"
#include "commands/accounts/ledger.h"
#include "commands/accounts/posting.h"
#include "commands/accounts/register.h"
#include "commands/accounts/transaction_rows.h"
#include "commands/core/currency_conversion.h"
#include "lib/text_case.h"
#include "db/row_reader.h"
#include "lib/clock.h"
#include "lib/errors.h"
#include "lib/money.h"
#include "models/csv_import.h"

namespace tavrine {
namespace {

// The amount as sent, in plain decimal form with no more digits than needed (-5, 0, 12.5).
std::string plain_number(double value) {
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc()) return std::to_string(value);
    return std::string(buffer, end);
}

// "income" or "expense" for any ASCII letter case; only ASCII letters can spell them.
std::optional<std::string_view> row_kind(std::string_view type) {
    std::string lower(type);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (lower == "income") return ledger_movement::kIncome;
    if (lower == "expense") return ledger_movement::kExpense;
    return std::nullopt;
}

// SQLite's LOWER folds ASCII letters only; the cache key folds the same way so it finds what the
// lookup would find.
std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// True when SQLite rolled the whole transaction back on its own (a full disk, say): going on would
// commit the remaining rows one by one, so the import must stop instead.
bool transaction_lost(Db& db) { return sqlite3_get_autocommit(db.handle()) != 0; }

// Category of a row by name: the first match ignoring ASCII case, else a new category of the row's
// kind, else the import's default. Answers are remembered for the import, so each distinct name costs
// one lookup. An error only stops the import when SQLite has dropped the whole transaction.
class CategoryResolver {
public:
    explicit CategoryResolver(Db& db) : db_(db) {}

    Result<std::optional<std::int64_t>> resolve(std::string_view name, std::string_view kind,
                                                std::optional<std::int64_t> fallback) {
        std::string key = ascii_lower(name);
        if (auto it = known_.find(key); it != known_.end()) return std::optional<std::int64_t>(it->second);
        auto found = lookup(name);
        if (found && *found) return std::optional<std::int64_t>(known_[key] = **found);
        if (!found && transaction_lost(db_)) return found.take_error();
        Status inserted = db_.run(
            "INSERT INTO categories (name, kind, parent_id, icon, color) VALUES (?1, ?2, NULL, 'Tag', '#10b981')", name,
            kind);
        if (inserted) return std::optional<std::int64_t>(known_[key] = db_.last_insert_rowid());
        if (transaction_lost(db_)) return inserted.take_error();
        return fallback;
    }

private:
    Result<std::optional<std::int64_t>> lookup(std::string_view name) {
        TAV_ASSIGN(Stmt stmt, db_.prepare("SELECT id FROM categories WHERE LOWER(name) = LOWER(?1) LIMIT 1"));
        stmt.bind(1, name);
        TAV_ASSIGN(bool row, stmt.step());
        if (!row) return std::optional<std::int64_t>();
        TAV_ASSIGN(std::int64_t id, column_int64(stmt, 0));
        return std::optional<std::int64_t>(id);
    }

    Db& db_;
    std::unordered_map<std::string, std::int64_t> known_;
};

// One row's writes, undone alone when the row fails, so a refused row leaves nothing behind.
class RowSavepoint {
public:
    static Status begin(Db& db) { return db.run("SAVEPOINT csv_row"); }
    static Status keep(Db& db) { return db.run("RELEASE csv_row"); }
    static Status undo(Db& db) {
        TAV_TRY(db.run("ROLLBACK TO csv_row"));
        return db.run("RELEASE csv_row");
    }
};

// The rows of one import, fed one at a time in file order: each is checked, resolved and posted, or
// reported in `failed_rows`. A failure returned by add() ends the whole import (SQLite dropped the
// transaction, or a row's writes could not be undone).
class RowImporter {
public:
    RowImporter(Db& db, const CsvImportPayload& payload, double rate)
        : db_(db), default_category_(payload.default_category_id), categories_(db) {
        TransactionRow& txn_row = posting_.row;
        txn_row.account_id = payload.target_account_id;
        txn_row.exchange_rate_used = rate;
        txn_row.is_confirmed = true;
        rate_ = rate;
    }

    Status add(const CsvParsedRow& row) {
        const std::int64_t n = ++n_;
        const auto label = [n] { return "Row " + std::to_string(n) + ": "; };
        if (!(row.amount > 0)) {
            result_.failed_rows.push_back(label() + "Amount must be greater than 0 (got " + plain_number(row.amount) + ")");
            return {};
        }
        if (!fits_in_money(row.amount)) {
            result_.failed_rows.push_back(label() + "Amount is too large (got " + plain_number(row.amount) + ")");
            return {};
        }
        const auto kind = row_kind(row.txn_type);
        if (!kind) {
            result_.failed_rows.push_back(label() + "Invalid transaction type '" + row.txn_type +
                                          "' (must be 'income' or 'expense')");
            return {};
        }
        if (auto bad_date = csv_date_problem(row.date)) {
            result_.failed_rows.push_back(label() + *bad_date);
            return {};
        }
        const double amount = round2(row.amount);
        const double base_amount = round2(amount * rate_);
        if (!fits_in_money(base_amount)) {
            result_.failed_rows.push_back(label() + "Amount is too large (got " + plain_number(row.amount) + ")");
            return {};
        }

        std::optional<std::int64_t> category_id = default_category_;
        if (row.category_name) {
            const std::string_view name = trim_white_space(*row.category_name);
            if (!name.empty()) {
                TAV_ASSIGN(category_id, categories_.resolve(name, *kind, default_category_));
            }
        }
        const std::string_view trimmed_date = trim_white_space(row.date);
        TransactionRow& txn_row = posting_.row;
        txn_row.type = *kind;
        txn_row.category_id = category_id;
        txn_row.amount = amount;
        txn_row.base_amount = base_amount;
        txn_row.payment_type = row.payment_type.value_or("other");
        txn_row.txn_date = trimmed_date.empty() ? clock::now_timestamp() : std::string(trimmed_date);
        txn_row.note = row.note;

        TAV_TRY(RowSavepoint::begin(db_));
        PostingFailure failure;
        if (post_transaction(db_, posting_, &balances_, failure)) {
            TAV_TRY(RowSavepoint::keep(db_));
            ++result_.imported_count;
            return {};
        }
        if (transaction_lost(db_)) return failure.cause;
        // The row must leave nothing behind; if even that fails, nothing of the import is kept.
        TAV_TRY(RowSavepoint::undo(db_));
        if (failure.step == PostingStep::Balance) {
            result_.failed_rows.push_back(label() + "Amount is too large (got " + plain_number(row.amount) + ")");
            return {};
        }
        const char* lead = failure.step == PostingStep::Row ? "Database insert failed: " : "Ledger insertion failed: ";
        result_.failed_rows.push_back(label() + lead + failure.cause.text);
        return {};
    }

    // One rebuild for the whole file, after the last row.
    Status finish() { return balances_.run(db_); }
    CsvImportResult& result() { return result_; }

private:
    Db& db_;
    std::optional<std::int64_t> default_category_;
    double rate_ = 1;
    CategoryResolver categories_;
    BalanceRebuild balances_;
    // The inserts are prepared once and come back from the connection's statement cache for every row.
    Posting posting_;
    CsvImportResult result_;
    std::int64_t n_ = 0;
};

Result<CsvImportResult> import_rows(Db& db, const CsvImportPayload& payload) {
    auto txn = DbTransaction::begin(db);
    if (!txn) return error_to_text(txn.take_error());

    auto currency = read_account_currency(db, payload.target_account_id);
    if (!currency) return Error{"Target account not found"};
    // Read once for the whole file.
    RowImporter importer(db, payload, get_exchange_rate(db, *currency, read_base_currency(db)));
    if (payload.staging_token) {
        Status staged = for_each_staged_row(db, *payload.staging_token, [&](const CsvParsedRow& row) { return importer.add(row); });
        if (!staged) return staged.error() == kCsvStagingGone ? staged.take_error() : error_to_text(staged.take_error());
    }
    for (const CsvParsedRow& row : payload.rows)
        if (Status added = importer.add(row); !added) return error_to_text(added.take_error());

    if (auto rebuilt = importer.finish(); !rebuilt) return error_to_text(rebuilt.take_error());
    if (Status committed = txn->commit(); !committed) return error_to_text(committed.take_error());
    return std::move(importer.result());
}

// The staged parts are used once: whatever the outcome, they are dropped afterwards, so a failed import
// can only be tried again from its first part.
Result<CsvImportResult> import_csv_transactions(Db& db, const CsvImportPayload& payload) {
    Result<CsvImportResult> result = import_rows(db, payload);
    if (payload.staging_token) (void)drop_csv_staging(db, *payload.staging_token);
    return result;
}

Result<CsvStaged> stage_csv_import_rows(Db& db, const CsvStagePart& part) { return stage_csv_part(db, part); }

Status discard_csv_import(Db& db, const std::string& token) { return drop_csv_staging(db, token); }

}  // namespace

void register_csv_import(CommandTable& table) {
    table.async("import_csv_transactions", needs_db, Arg<CsvImportPayload>{"payload"}, import_csv_transactions);
    table.async("stage_csv_import_rows", needs_db, Arg<CsvStagePart>{"part"}, stage_csv_import_rows);
    table.async("discard_csv_import", needs_db, Arg<std::string>{"stagingToken"}, discard_csv_import);
}

}  // namespace tavrine
