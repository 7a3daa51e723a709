// Accounts: listing, creation with the opening ledger row, editing, archiving, and deletion behind its
// reference guards; and the ledger read of one account.
#include <string>
#include <vector>

#include "commands/accounts/ledger.h"
#include "commands/accounts/register.h"
#include "lib/text_case.h"
#include "db/row_reader.h"
#include "lib/money.h"
#include "models/account.h"
#include "db/row_found.h"

namespace tavrine {

namespace {

// read_account picks these ten columns by position, 0 to 9, so a column added or moved here must
// change there too. The text ends without a filter or order because callers append their own.
constexpr const char* kAccountColumns =
    "SELECT id, name, type, currency, opening_balance, current_balance, icon, color, is_archived, created_at"
    " FROM accounts";

// The comparison is exact, so "Bank" or a type with a space around it is refused.
bool is_account_type(const std::string& type) {
    return type == "bank" || type == "cash" || type == "other" || type == "investment" || type == "credit_card";
}

// Name trimmed and type known, before the connection is locked.
Result<std::string> checked_name(const std::string& name, const std::string& type) {
    // Callers store this trimmed text, not the payload's: "  Cash " is kept as "Cash", and a name
    // of blanks only becomes empty and is refused below.
    std::string trimmed(trim_white_space(name));
    if (trimmed.empty()) return Error{"Account name cannot be empty"};
    if (!is_account_type(type)) return Error{"Invalid account type: " + type};
    return trimmed;
}

// Column by column in record order; a stored value of the wrong kind fails the read.
Result<Account> read_account(const Stmt& stmt) {
    Account a;
    RowReader r(stmt);
    r.int64(0, a.id).text(1, a.name).text(2, a.type).text(3, a.currency).number(4, a.opening_balance);
    r.number(5, a.current_balance).opt_text(6, a.icon).opt_text(7, a.color).int64(8, a.is_archived);
    r.text(9, a.created_at);
    // The chained reads above are not checked one by one; their shared status is asked here,
    // before a partly filled account could be returned.
    TAV_TRY(r.status());
    return a;
}

// Gives create_account and update_account the row as the database holds it, rather than an echo of
// the payload. An id without a row is an error here, not an empty result.
Result<Account> read_account_by_id(Db& db, std::int64_t id) {
    TAV_ASSIGN(Stmt stmt, db.prepare(std::string(kAccountColumns) + " WHERE id = ?1"));
    stmt.bind_all(id);
    TAV_ASSIGN(bool row, stmt.step());
    if (!row) return Error{Db::kNoRows};
    return read_account(stmt);
}

Result<std::vector<Account>> list_accounts(Db& db, bool include_archived) {
    // Archived accounts carry 1 and active ones 0, so the ascending sort puts the active accounts
    // first, each group by id. Without the flag the archived rows are filtered out by the query
    // itself.
    TAV_ASSIGN(Stmt stmt, db.prepare(std::string(kAccountColumns) +
                                     (include_archived ? " ORDER BY is_archived ASC, id ASC"
                                                       : " WHERE is_archived = 0 ORDER BY id ASC")));
    std::vector<Account> out;
    while (true) {
        // A failed step or an unreadable row leaves the function at once, so the caller gets the
        // full list or an error, never part of a list.
        TAV_ASSIGN(bool row, stmt.step());
        if (!row) break;
        TAV_ASSIGN(Account account, read_account(stmt));
        out.push_back(std::move(account));
    }
    return out;
}

// Inserts the account, writes its opening ledger row, recomputes the balance and reads the account
// back, in that order. Commit comes last, so every failure on the way returns before anything is
// made permanent.
Result<Account> create_account(Db& db, const CreateAccountPayload& payload) {
    TAV_ASSIGN(std::string name, checked_name(payload.name, payload.type));
    // Tested before the database transaction begins, so a refused amount costs no write.
    if (!fits_in_money(payload.opening_balance)) return Error{"Opening balance is too large"};
    // The same rounded value goes into the account's opening_balance and into the ledger row, so
    // the two cannot differ by a fraction of a cent.
    const double opening = round2(payload.opening_balance);
    TAV_ASSIGN(DbTransaction txn, DbTransaction::begin(db));
    const std::string currency = to_upper(payload.currency);
    if (auto s = db.run("INSERT INTO accounts (name, type, currency, opening_balance, current_balance, icon, color,"
                         " is_archived) VALUES (?1, ?2, ?3, ?4, 0, ?5, ?6, 0)",
                         name, payload.type, currency, opening, payload.icon, payload.color);
        !s)
        return with_lead("Failed to insert account: ", s.error());
    // Must be taken before the ledger insert, because the connection remembers only the latest
    // inserted row id.
    const std::int64_t id = db.last_insert_rowid();

    // The account id appears twice: once as the account the row belongs to, once as the record the
    // row refers to, since an opening row has no transaction behind it.
    LedgerRow opening_row{id, ledger_movement::kOpening, opening, ledger_reference::kAccount, id, std::nullopt,
                          opening};
    if (auto r = insert_ledger_row(db, opening_row); !r)
        return with_lead("Failed to insert opening ledger row: ", r.error());
    // The insert above put 0 in current_balance. The recompute therefore has to follow the opening
    // ledger row and precede the read below, or the returned account would still show 0.
    TAV_TRY(recompute_account_balance(db, id));

    auto account = read_account_by_id(db, id);
    if (!account) return with_lead("Failed to fetch created account: ", account.error());
    TAV_TRY(txn.commit());
    return account;
}

// One statement, no database transaction: the ledger and the balances are never touched, so a new
// currency relabels the amounts without converting them.
Result<Account> update_account(Db& db, std::int64_t id, const UpdateAccountPayload& payload) {
    TAV_ASSIGN(std::string name, checked_name(payload.name, payload.type));
    const std::string currency = to_upper(payload.currency);
    if (auto s = db.run("UPDATE accounts SET name = ?1, type = ?2, currency = ?3, icon = ?4, color = ?5 WHERE id = ?6",
                         name, payload.type, currency, payload.icon, payload.color, id);
        !s)
        return with_lead("Failed to update account: ", s.error());
    // An UPDATE that matches no row is a success for SQLite, so an unknown id is only noticed by
    // this check.
    TAV_TRY(row_was_there(db, "Account"));
    auto account = read_account_by_id(db, id);
    if (!account) return with_lead("Failed to fetch updated account: ", account.error());
    return account;
}

// Serves both directions: true archives, false brings the account back. The row is matched by id
// alone, so repeating the same call still finds it.
Status archive_account(Db& db, std::int64_t id, bool archive) {
    if (auto s = db.run("UPDATE accounts SET is_archived = ?1 WHERE id = ?2", archive ? 1 : 0, id); !s)
        return with_lead("Failed to archive account: ", s.error());
    return row_was_there(db, "Account");
}

// Counted in this order; a count that cannot be read counts as none, and the foreign keys refuse what
// the guards do not count.
struct DeleteGuard {
    // Takes the account id as ?1 and yields a single number; anything above 0 refuses the
    // deletion.
    const char* count_sql;
    const char* refusal;
};
// The order decides which message is shown: an account with both transactions and bills hears only
// about the transactions. The first query also counts transfers that arrive in the account, not
// just those that leave it.
constexpr DeleteGuard kDeleteGuards[] = {
    {"SELECT count(*) FROM transactions WHERE account_id = ?1 OR transfer_to_account_id = ?1",
     "Cannot delete account with existing transactions. Please archive it instead to preserve financial history."},
    {"SELECT count(*) FROM bills WHERE account_id = ?1",
     "Cannot delete account associated with existing bills. Please reassign or delete those bills first."},
    {"SELECT count(*) FROM recurring_rules WHERE account_id = ?1",
     "Cannot delete account associated with recurring rules. Please reassign or delete those rules first."},
    {"SELECT count(*) FROM debts WHERE account_id = ?1",
     "Cannot delete account associated with debt tracking. Please settle or delete those debts first."},
    {"SELECT count(*) FROM goals WHERE account_id = ?1",
     "Cannot delete account associated with savings goals. Please reassign or delete those goals first."},
    {"SELECT count(*) FROM investment_holdings WHERE account_id = ?1",
     "Cannot delete account associated with investment holdings. Please move or delete those holdings first."},
};

// Runs the guards first and opens the database transaction only once none of them refuses. The
// ledger is not a guard, because create_account gives each account an opening row; those rows are
// deleted along with the account.
Status delete_account(Db& db, std::int64_t id) {
    for (const DeleteGuard& guard : kDeleteGuards) {
        auto count = db.query_int64(guard.count_sql, id);
        if (count && *count > 0) return Error{guard.refusal};
    }
    TAV_ASSIGN(DbTransaction txn, DbTransaction::begin(db));
    if (auto s = db.run("DELETE FROM account_ledger WHERE account_id = ?1", id); !s)
        return with_lead("Failed to clean account ledger: ", s.error());
    if (auto s = db.run("DELETE FROM accounts WHERE id = ?1", id); !s)
        return with_lead("Failed to delete account: ", s.error());
    // Placed after the accounts statement, since deleting no ledger rows is no error. For an
    // unknown id both deletes match nothing, and this returns before the commit.
    TAV_TRY(row_was_there(db, "Account"));
    return txn.commit();
}

}  // namespace

// The Arg entries stand in the order of the handler's parameters after the database, and their
// texts are the argument names a caller has to send. Renaming one here breaks callers that use the
// old name.
void register_accounts(CommandTable& table) {
    table.sync("get_accounts", needs_db, Arg<bool>{"includeArchived"}, list_accounts);
    table.sync("create_account", needs_db, Arg<CreateAccountPayload>{"payload"}, create_account);
    table.sync("update_account", needs_db, Arg<std::int64_t>{"id"}, Arg<UpdateAccountPayload>{"payload"},
               update_account);
    table.sync("archive_account", needs_db, Arg<std::int64_t>{"id"}, Arg<bool>{"archive"}, archive_account);
    table.sync("delete_account", needs_db, Arg<std::int64_t>{"id"}, delete_account);
    table.sync("get_account_ledger", needs_db, Arg<std::int64_t>{"accountId"}, get_account_ledger);
}

}  // namespace tavrine
