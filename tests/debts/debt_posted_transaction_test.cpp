// The transactions a debt posts belong to the debt as well as to the account: on the Transactions page
// their money cannot be changed behind the debt's back, and deleting one takes its movement with it, so
// the debt's figures are as if the movement had never been made.
#include <functional>
#include <vector>

#include "debts/debt_fixture.h"

namespace tavrine::testing {
namespace {

// The transaction each history row of the debt posted, oldest first ("" for none).
Rows linked_transactions(TestApp& app, std::int64_t debt) {
    Rows out;
    auto db = app.db();
    auto stmt = db->prepare("SELECT coalesce(transaction_id, '') FROM debt_transactions WHERE debt_id = ?1 ORDER BY id");
    EXPECT_TRUE(stmt.ok());
    stmt->bind_all(debt);
    while (*stmt->step()) out.push_back(stmt->text(0));
    return out;
}

std::int64_t last_transaction(TestApp& app) { return std::stoll(app.scalar("SELECT max(id) FROM transactions")); }

struct Book {
    FrozenClock clock{kNoonMay15};
    TestApp app;
    std::int64_t bank = add_account(app, "Bank", "INR", 1000);
    std::int64_t debt = 0;
    std::int64_t draw_txn = 0;

    // "Car Loan" with an initial draw of `drawn` into the bank.
    explicit Book(double drawn) {
        Json p = debt_payload("Car Loan", 100000);
        p["initial_draw"] = drawn;
        p["deposit_account_id"] = bank;
        debt = add_debt(app, p);
        draw_txn = last_transaction(app);
    }
    std::int64_t move(const char* command, double amount) {
        Json m = movement(debt, amount);
        m["account_id"] = bank;
        app.ok(command, {{"payload", m}});
        return last_transaction(app);
    }
};

TEST(DebtPostedTransaction, EveryPostingIsLinkedToItsMovement) {
    Book b(400);
    const auto repaid = b.move("record_debt_payment", 100);
    const auto drawn = b.move("draw_debt_funds", 50);
    b.app.ok("spend_from_debt", {{"payload", movement(b.debt, 30)}});
    EXPECT_EQ(linked_transactions(b.app, b.debt),
              (Rows{std::to_string(b.draw_txn), std::to_string(repaid), std::to_string(drawn), ""}));
    EXPECT_EQ(b.app.ok("get_transaction_debt", {{"transactionId", repaid}}),
              (Json{{"debt_id", b.debt}, {"debt_name", "Car Loan"}, {"txn_type", "payment"}}));
    EXPECT_TRUE(b.app.ok("get_transaction_debt", {{"transactionId", add_transaction(b.app, payload(b.bank, "expense", 5))}})
                    .is_null());
}

// Each case deletes one posted transaction and compares the debt with one that never had that movement.
TEST(DebtPostedTransaction, DeletingItLeavesTheDebtAsIfTheMovementWasNeverMade) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, double>> before;  // movements after an initial draw of 100
        std::size_t deleted;                                  // 0 the initial draw, 1.. the movements
        const char* figures;                                  // balance borrowed paid active afterwards
    };
    const Case cases[] = {
        {"the initial draw", {}, 0, "0.0 0.0 0.0 1"},
        {"a repayment", {{"record_debt_payment", 30}}, 1, "100.0 100.0 0.0 1"},
        // It lowered the balance by 100 only; deleting it gives back those 100, not 150.
        {"a repayment beyond the balance", {{"record_debt_payment", 150}}, 1, "100.0 100.0 0.0 1"},
        {"a repayment beyond the balance, with a draw after it",
         {{"record_debt_payment", 150}, {"draw_debt_funds", 40}}, 1, "140.0 140.0 0.0 1"},
        {"a draw that reopened a settled debt", {{"record_debt_payment", 100}, {"draw_debt_funds", 40}}, 2,
         "0.0 100.0 100.0 0"},
        {"a draw under a later repayment", {{"draw_debt_funds", 60}, {"record_debt_payment", 20}}, 1, "80.0 100.0 20.0 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Book b(100);
        std::vector<std::int64_t> posted{b.draw_txn};
        for (const auto& [command, amount] : c.before) posted.push_back(b.move(command, amount));
        const double bank_before = balance(b.app, b.bank);
        const std::int64_t txn = posted[c.deleted];
        const double amount = std::stod(b.app.scalar("SELECT amount FROM transactions WHERE id = " + std::to_string(txn)));
        const bool income = b.app.scalar("SELECT type FROM transactions WHERE id = " + std::to_string(txn)) == "income";

        b.app.ok("delete_transaction", {{"id", txn}});
        EXPECT_EQ(debt_figures(b.app, b.debt), c.figures);
        EXPECT_EQ(debt_history(b.app, b.debt).size(), c.before.size());
        EXPECT_EQ(b.app.scalar("SELECT count(*) FROM debt_transactions WHERE transaction_id = " + std::to_string(txn)), "0");
        EXPECT_EQ(balance(b.app, b.bank), bank_before + (income ? -amount : amount));
    }
}

// The debt's figures edited on the Debts page write no history; deleting a movement afterwards takes off
// only what the movement did, so the edit stands.
TEST(DebtPostedTransaction, DeletingItKeepsAnEditOfTheDebtMadeSince) {
    Book b(100);
    const auto edit_debt = [&](double balance, int active) {
        b.app.ok("update_debt", {{"id", b.debt},
                                 {"payload", {{"name", "Car Loan"}, {"principal", 100000}, {"current_balance", balance},
                                              {"total_borrowed", 100}, {"total_paid", 0}, {"interest_rate", 12.5},
                                              {"is_active", active}}}});
    };
    edit_debt(80, 1);
    const auto repaid = b.move("record_debt_payment", 30);
    ASSERT_EQ(debt_figures(b.app, b.debt), "50.0 100.0 30.0 1");
    b.app.ok("delete_transaction", {{"id", repaid}});
    EXPECT_EQ(debt_figures(b.app, b.debt), "80.0 100.0 0.0 1");

    // Settled by hand: the draw's deletion does not reopen it.
    edit_debt(80, 0);
    b.app.ok("delete_transaction", {{"id", b.draw_txn}});
    EXPECT_EQ(debt_figures(b.app, b.debt), "0.0 0.0 0.0 0");
}

TEST(DebtPostedTransaction, AFailedDeleteKeepsTheMovementAndTheDebt) {
    Book b(100);
    const auto repaid = b.move("record_debt_payment", 30);
    const std::string figures = debt_figures(b.app, b.debt);
    {
        FailingStep failing(b.app, "BEFORE DELETE ON transactions");
        EXPECT_EQ(b.app.err("delete_transaction", {{"id", repaid}}), "boom");
    }
    EXPECT_EQ(debt_figures(b.app, b.debt), figures);
    EXPECT_EQ(linked_transactions(b.app, b.debt), (Rows{std::to_string(b.draw_txn), std::to_string(repaid)}));
    EXPECT_EQ(balance(b.app, b.bank), 1070.0);
}

TEST(DebtPostedTransaction, AnEditMayNotChangeItsMoneyButMayChangeTheRest) {
    Book b(400);
    // 865 repaid from a dollar account at the seeded 86.5: $10.00 leave it.
    const auto dollars = add_account(b.app, "Dollars", "USD", 100);
    Json m = movement(b.debt, 865);
    m["account_id"] = dollars;
    b.app.ok("record_debt_payment", {{"payload", m}});
    const auto repaid = last_transaction(b.app);
    const auto edit = [&](const std::function<void(Json&)>& change) {
        Json p = payload(dollars, "expense", 10, "2024-05-20");
        change(p);
        return b.app.call("update_transaction", {{"id", repaid}, {"payload", p}});
    };
    const std::string refusal =
        "This transaction is a repayment of the debt \"Car Loan\": its amount, type and account cannot be changed "
        "here. Delete it and record the movement again on the Debts page.";
    const std::pair<const char*, std::function<void(Json&)>> refused[] = {
        {"amount", [](Json& p) { p["amount"] = 7.77; }},
        {"type", [](Json& p) { p["type"] = "income"; }},
        {"account", [&](Json& p) { p["account_id"] = b.bank; }},
        {"into a transfer", [&](Json& p) {
             p["type"] = "transfer";
             p["transfer_to_account_id"] = b.bank;
         }},
    };
    for (const auto& [name, change] : refused) {
        auto r = edit(change);
        ASSERT_FALSE(r.ok()) << name;
        EXPECT_EQ(r.error(), refusal) << name;
    }
    EXPECT_EQ(b.app.err("update_transaction", {{"id", b.draw_txn}, {"payload", payload(b.bank, "income", 1)}}),
              "This transaction is a draw on the debt \"Car Loan\": its amount, type and account cannot be changed "
              "here. Delete it and record the movement again on the Debts page.");

    // The date, note, category and tags change; the money (its base amount at the rate it was posted
    // with included), the link and the ledger's reference stay. An amount that rounds to the stored one
    // is the same amount.
    set_rate(b.app, "USD", "INR", 90);
    auto r = edit([&](Json& p) {
        p["amount"] = 10.001;
        p["txn_date"] = "2024-06-01";
        p["note"] = "Car loan, June";
        p["category_id"] = category_id(b.app, "Bills & Utilities");
        p["tags"] = Json::array({"loan"});
    });
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(b.app.scalar("SELECT txn_date || ' ' || note || ' ' || amount || ' ' || base_amount || ' ' ||"
                           " exchange_rate_used FROM transactions WHERE id = " + std::to_string(repaid)),
              "2024-06-01 Car loan, June 10.0 865.0 86.5");
    EXPECT_EQ(r.value()["tags"], Json::array({"loan"}));
    EXPECT_EQ(b.app.scalar("SELECT group_concat(reference_type) FROM account_ledger WHERE reference_id = " +
                           std::to_string(repaid) + " AND reference_type != 'account'"),
              "debt_payment");
    EXPECT_EQ(linked_transactions(b.app, b.debt), (Rows{std::to_string(b.draw_txn), std::to_string(repaid)}));
    EXPECT_EQ(balance(b.app, dollars), 90.0);
    EXPECT_EQ(debt_figures(b.app, b.debt), "0.0 400.0 865.0 0");
}

TEST(DebtPostedTransaction, DeletingTheDebtKeepsItsTransactionsFreeToEdit) {
    Book b(400);
    const auto repaid = b.move("record_debt_payment", 100);
    b.app.ok("delete_debt", {{"id", b.debt}});
    EXPECT_EQ(b.app.scalar("SELECT count(*) FROM transactions"), "2");
    EXPECT_EQ(balance(b.app, b.bank), 1300.0);
    // No debt counts that money any more: it is the account's alone.
    b.app.ok("update_transaction", {{"id", repaid}, {"payload", payload(b.bank, "expense", 150)}});
    b.app.ok("delete_transaction", {{"id", b.draw_txn}});
    EXPECT_EQ(balance(b.app, b.bank), 850.0);
}

}  // namespace
}  // namespace tavrine::testing
