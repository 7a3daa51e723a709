// Bills: reminders that an amount falls due on a date, listed with their overdue flag and recorded
// payments, created and edited. None of this moves money; only paying a bill does (bill_payment.cpp).
#include <string>
#include <unordered_map>
#include <vector>

#include "models/bill.h"
#include "commands/budgets/register.h"
#include "lib/text_case.h"
#include "db/row_reader.h"
#include "lib/clock.h"
#include "lib/money.h"
#include "db/row_found.h"

namespace tavrine {

namespace {

// Unpaid bills first, each group by due date (compared as text). A currency that cannot be read as
// text is no currency: the bill is still listed.
constexpr const char* kListBills =
    "SELECT b.id, b.name, b.amount, b.due_date, b.account_id, a.name, b.category_id, c.name, b.is_paid,"
    " b.recurrence, CASE WHEN typeof(a.currency) = 'text' THEN a.currency END"
    " FROM bills b LEFT JOIN accounts a ON a.id = b.account_id"
    " LEFT JOIN categories c ON c.id = b.category_id ORDER BY b.is_paid ASC, b.due_date ASC";

// Every recorded payment, read once for the whole list.
Status add_recorded_payments(Db& db, std::vector<BillItem>& bills) {
    std::unordered_map<std::int64_t, BillItem*> by_id;
    for (BillItem& b : bills) by_id.emplace(b.id, &b);
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT bill_id, transaction_id FROM bill_payments ORDER BY transaction_id"));
    while (true) {
        TAV_ASSIGN(bool row, stmt.step());
        if (!row) break;
        std::int64_t bill_id = 0, transaction_id = 0;
        TAV_TRY(RowReader(stmt).int64(0, bill_id).int64(1, transaction_id).status());
        if (auto found = by_id.find(bill_id); found != by_id.end())
            found->second->payment_transaction_ids.push_back(transaction_id);
    }
    return {};
}

Result<std::vector<BillItem>> get_bills(Db& db) {
    const std::string today = clock::today();
    TAV_ASSIGN(Stmt stmt, db.prepare(kListBills));
    std::vector<BillItem> out;
    while (true) {
        TAV_ASSIGN(bool row, stmt.step());
        if (!row) break;
        BillItem b;
        RowReader r(stmt);
        r.int64(0, b.id).text(1, b.name).number(2, b.amount).text(3, b.due_date).opt_int64(4, b.account_id);
        r.opt_text(5, b.account_name).opt_int64(6, b.category_id).opt_text(7, b.category_name).int64(8, b.is_paid);
        r.opt_text(9, b.recurrence).opt_text(10, b.account_currency);
        TAV_TRY(r.status());
        // Byte by byte, so a date written 2025-3-9 sorts after 2025-03-10 and is not overdue then.
        b.is_overdue = b.is_paid == 0 && b.due_date < today;
        out.push_back(std::move(b));
    }
    TAV_TRY(add_recorded_payments(db, out));
    return out;
}

Result<BillItem> listed_bill(Db& db, std::int64_t id, const char* missing) {
    TAV_ASSIGN(std::vector<BillItem> all, get_bills(db));
    for (BillItem& b : all)
        if (b.id == id) return std::move(b);
    return Error{missing};
}

Result<std::string> checked_bill(const std::string& name, double amount) {
    std::string trimmed(trim_white_space(name));
    if (trimmed.empty()) return Error{"Bill name cannot be empty"};
    if (!(amount > 0)) return Error{"Bill amount must be greater than zero"};
    if (!fits_in_money(amount)) return Error{"Bill amount is too large"};
    return trimmed;
}

Result<BillItem> create_bill(Db& db, const CreateBillPayload& payload) {
    TAV_ASSIGN(std::string name, checked_bill(payload.name, payload.amount));
    if (auto s = db.run("INSERT INTO bills (name, amount, due_date, account_id, category_id, is_paid, recurrence)"
                        " VALUES (?1, ?2, ?3, ?4, ?5, 0, ?6)",
                        name, payload.amount, payload.due_date, payload.account_id, payload.category_id,
                        payload.recurrence);
        !s)
        return with_lead("Failed to create bill: ", s.error());
    return listed_bill(db, db.last_insert_rowid(), "Failed to load created bill");
}

// Marking a bill paid or unpaid here neither posts nor reverts a payment.
Result<BillItem> update_bill(Db& db, std::int64_t id, const UpdateBillPayload& payload) {
    TAV_ASSIGN(std::string name, checked_bill(payload.name, payload.amount));
    if (auto s = db.run("UPDATE bills SET name = ?1, amount = ?2, due_date = ?3, account_id = ?4, category_id = ?5,"
                        " is_paid = ?6, recurrence = ?7 WHERE id = ?8",
                        name, payload.amount, payload.due_date, payload.account_id, payload.category_id,
                        payload.is_paid, payload.recurrence, id);
        !s)
        return with_lead("Failed to update bill: ", s.error());
    TAV_TRY(row_was_there(db, "Bill"));
    return listed_bill(db, id, "Failed to load updated bill");
}

}  // namespace

void register_bills(CommandTable& table) {
    table.sync("get_bills", needs_db, get_bills);
    table.sync("create_bill", needs_db, Arg<CreateBillPayload>{"payload"}, create_bill);
    table.sync("update_bill", needs_db, Arg<std::int64_t>{"id"}, Arg<UpdateBillPayload>{"payload"}, update_bill);
}

}  // namespace tavrine
