/*
 * Runs the payment method commands against a TestApp database and checks both their replies and
 * what the table then holds. Two tests cover create, update, delete and the refusals; two apply
 * the regional presets, first to an emptied table and then to one that already has methods.
 * Several checks rely on the list order, the default first and then by id, which listed() keeps as
 * it turns each method into one line of text.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "support/test_app.h"

namespace tavrine {
namespace {

using testing::TestApp;

// "name|type_key|icon|color|is_default|is_active|currency" of every listed method, in list order.
std::vector<std::string> listed(TestApp& app) {
    std::vector<std::string> out;
    for (const auto& m : app.ok("get_payment_methods")) {
        std::ostringstream line;
        // get<std::string>() gives the bare text, where streaming the Json itself would add
        // quotes. A null currency prints as null, apart from the empty text that the general
        // presets store.
        line << m["name"].get<std::string>() << "|" << m["type_key"].get<std::string>() << "|"
             << m["icon"].get<std::string>() << "|" << m["color"].get<std::string>() << "|" << m["is_default"] << "|"
             << m["is_active"] << "|" << (m["currency"].is_null() ? "null" : m["currency"].get<std::string>());
        out.push_back(line.str());
    }
    return out;
}

// Empties the table so that a preset's whole list is inserted; with the base methods in place,
// names such as Cash would be matched and kept. A failed ASSERT returns from this helper only.
void clear_methods(TestApp& app) {
    auto db = app.db();
    ASSERT_TRUE(db->exec("DELETE FROM payment_methods").ok());
}

TEST(PaymentMethods, DefaultsFillAndTheSingleDefaultRule) {
    TestApp app;  // base methods: Cash (default), Bank Account, Credit Card, Debit Card
    const auto plain = app.ok("create_payment_method", {{"payload", {{"name", "  Petty  "}}}});
    ASSERT_TRUE(plain.is_number_integer());
    // The new method is not the default and has the highest id, so it is last in the list.
    auto item = app.ok("get_payment_methods").back();
    EXPECT_EQ(item["id"], plain);
    // created_at changes from run to run, so it is removed before the comparison. Comparing the
    // dumped text also pins the key order and the flags as integers, not booleans.
    item.erase("created_at");
    EXPECT_EQ(item.dump(), R"({"id":)" + plain.dump() +
                               R"(,"name":"Petty","type_key":"custom","currency":null,"icon":"Wallet","color":"#8b5cf6","is_default":0,"is_active":1})");

    // 2 is stored as given and takes the mark from nobody.
    app.ok("create_payment_method", {{"payload", {{"name", "Two"}, {"is_default", 2}}}});
    EXPECT_EQ(app.scalar("SELECT COUNT(*) FROM payment_methods WHERE is_default = 1"), "1");
    // Wallet fills in only for a missing icon; the empty text given here is stored as it is.
    const auto fresh = app.ok("create_payment_method", {{"payload", {{"name", "Fresh"}, {"is_default", 1}, {"icon", ""}}}});
    EXPECT_EQ(app.scalar("SELECT group_concat(name) FROM payment_methods WHERE is_default = 1"), "Fresh");
    EXPECT_EQ(app.scalar("SELECT icon FROM payment_methods WHERE name = 'Fresh'"), "");

    // Updating method 3 to default clears every other mark (the 2 included) and lists it first.
    app.ok("update_payment_method", {{"id", 3}, {"payload", {{"name", "Card"}, {"is_default", 1}, {"is_active", 0}}}});
    EXPECT_EQ(app.scalar("SELECT group_concat(id) FROM payment_methods WHERE is_default != 0"), "3");
    // The payload has no type_key, icon or color, so the update writes the same defaults as a
    // create does. Being inactive neither bars a method from being the default nor hides it from
    // this list.
    EXPECT_EQ(listed(app).front(), "Card|custom|Wallet|#8b5cf6|1|0|null");
    EXPECT_EQ(app.scalar("SELECT is_default FROM payment_methods WHERE id = " + fresh.dump()), "0");

    // Deleting the default leaves none; the list then starts with the lowest id.
    EXPECT_TRUE(app.ok("delete_payment_method", {{"id", 3}}).is_null());
    EXPECT_EQ(app.ok("get_payment_methods").front()["id"], 1);
    EXPECT_EQ(app.scalar("SELECT COUNT(*) FROM payment_methods WHERE is_default = 1"), "0");
    EXPECT_EQ(app.err("delete_payment_method", {{"id", 999}}), "Payment method not found");
}

TEST(PaymentMethods, RefusalsAndUnreadableRows) {
    TestApp app;
    struct Case {
        const char* command;
        Json args;
        const char* error;
    };
    // U+3000, the ideographic space, is trimmed like a plain one, so that name counts as empty.
    // The flags must be integers, so true is refused, and is_active may be left out of a create
    // but not of an update.
    const Case cases[] = {
        {"create_payment_method", {{"payload", {{"name", " \u3000"}}}}, "Payment method name cannot be empty"},
        {"update_payment_method", {{"id", 1}, {"payload", {{"name", ""}, {"is_active", 1}}}},
         "Payment method name cannot be empty"},
        {"create_payment_method", {{"payload", {{"name", "x"}, {"is_default", true}}}},
         "invalid args `payload` for command `create_payment_method`: invalid type: boolean, expected an integer "
         "(field `is_default`)"},
        {"update_payment_method", {{"id", 1}, {"payload", {{"name", "x"}}}},
         "invalid args `payload` for command `update_payment_method`: missing field `is_active`"},
    };
    for (const auto& c : cases) EXPECT_EQ(app.err(c.command, c.args), c.error) << c.args.dump();

    // An update without currency stores null; an unknown id still succeeds.
    {
        // Method 2 gets a currency first, so that the null found after the update shows it was
        // cleared. The braces end this database handle before the next command runs.
        auto db = app.db();
        ASSERT_TRUE(db->exec("UPDATE payment_methods SET currency = 'INR' WHERE id = 2").ok());
        // A row whose flag is not an integer is left out of the list, not fatal.
        ASSERT_TRUE(db->exec("INSERT INTO payment_methods (name, is_default) VALUES ('Broken', 'yes')").ok());
    }
    app.ok("update_payment_method", {{"id", 2}, {"payload", {{"name", "Bank"}, {"type_key", "bank"}, {"is_active", 1}}}});
    EXPECT_EQ(app.scalar("SELECT IFNULL(currency, 'null') FROM payment_methods WHERE id = 2"), "null");
    EXPECT_EQ(app.err("update_payment_method", {{"id", 777}, {"payload", {{"name", "Nobody"}, {"is_active", 1}}}}),
              "Payment method not found");
    // The four base methods are listed: the refused creates added nothing, and Broken, the fifth
    // row, is skipped.
    EXPECT_EQ(listed(app).size(), 4u);
}

struct PresetCase {
    const char* given;
    std::vector<std::string> methods;  // name|type_key|icon|color|is_default, in list order after a clean apply
    const char* currency;
};

TEST(PaymentPresets, EachRegionInstallsItsTableWithTheNormalisedCode) {
    // In each filled list the first entry alone is the default. Codes are trimmed and put in
    // capitals before the lookup, so a tab followed by brl gives the BRL list.
    const PresetCase cases[] = {
        {" inr ",
         {"UPI (GPay / PhonePe)|upi|Smartphone|#8b5cf6|1", "Cash|cash|Coins|#10b981|0",
          "Bank Account|bank|Building2|#3b82f6|0", "Credit Card|credit_card|CreditCard|#f43f5e|0",
          "Debit Card|debit_card|CreditCard|#06b6d4|0", "Paytm Wallet|wallet|Wallet|#0284c7|0",
          "Net Banking|bank|Globe|#4f46e5|0"},
         "INR"},
        {"USD",
         {"Checking Account|bank|Building2|#3b82f6|1", "Cash|cash|Coins|#10b981|0",
          "Credit Card|credit_card|CreditCard|#f43f5e|0", "Debit Card|debit_card|CreditCard|#06b6d4|0",
          "Apple Pay|wallet|Smartphone|#94a3b8|0", "Google Pay|wallet|Smartphone|#4285f4|0",
          "Venmo|wallet|Send|#008cff|0", "Zelle|bank|Zap|#7414ca|0", "PayPal|wallet|Wallet|#003087|0"},
         "USD"},
        {"eur",
         {"Bank Account (SEPA)|bank|Building2|#3b82f6|1", "Cash|cash|Coins|#10b981|0",
          "Credit Card|credit_card|CreditCard|#f43f5e|0", "Debit Card|debit_card|CreditCard|#06b6d4|0",
          "Apple Pay|wallet|Smartphone|#94a3b8|0", "Google Pay|wallet|Smartphone|#4285f4|0",
          "Revolut|bank|Wallet|#0075eb|0", "PayPal|wallet|Wallet|#003087|0"},
         "EUR"},
        {"GBP",
         {"Bank Account|bank|Building2|#3b82f6|1", "Cash|cash|Coins|#10b981|0",
          "Credit Card|credit_card|CreditCard|#f43f5e|0", "Debit Card|debit_card|CreditCard|#06b6d4|0",
          "Apple Pay|wallet|Smartphone|#94a3b8|0", "Google Pay|wallet|Smartphone|#4285f4|0",
          "Monzo / Revolut|bank|Wallet|#ff3366|0"},
         "GBP"},
        {"JPY",
         {"現金 (Cash)|cash|Coins|#10b981|1", "銀行振込 (Bank)|bank|Building2|#3b82f6|0",
          "クレジットカード (Credit Card)|credit_card|CreditCard|#f43f5e|0", "PayPay|wallet|Smartphone|#ff0033|0",
          "Suica / Pasmo (交通系IC)|wallet|CreditCard|#22c55e|0", "LINE Pay|wallet|Smartphone|#06c755|0"},
         "JPY"},
        {"\tbrl",
         {"Pix|upi|Zap|#32bcad|1", "Dinheiro (Cash)|cash|Coins|#10b981|0", "Conta Bancária|bank|Building2|#3b82f6|0",
          "Cartão de Crédito|credit_card|CreditCard|#f43f5e|0", "Cartão de Débito|debit_card|CreditCard|#06b6d4|0",
          "Boleto|custom|FileText|#f59e0b|0"},
         "BRL"},
        {"cad",
         {"Cash|cash|Coins|#10b981|1", "Bank Account|bank|Building2|#3b82f6|0",
          "Credit Card|credit_card|CreditCard|#f43f5e|0", "Debit Card|debit_card|CreditCard|#06b6d4|0",
          "Mobile Payment|wallet|Smartphone|#8b5cf6|0", "Digital Wallet|wallet|Wallet|#06b6d4|0"},
         "CAD"},
        {"", {}, ""},     // the general list, with an empty currency text
        {"Inrx", {}, "INRX"},  // only an exact code picks a regional list
    };
    // Index 6 is the cad case, whose list is the general one; a case added above it would shift
    // the index.
    const std::vector<std::string>& general = cases[6].methods;
    for (const auto& c : cases) {
        TestApp app;
        clear_methods(app);
        app.ok("apply_regional_payment_presets", {{"currency", c.given}});
        const auto& expected = c.methods.empty() ? general : c.methods;
        std::vector<std::string> want;
        // Adds the active flag and the currency: for CAD, Cash|cash|Coins|#10b981|1 becomes
        // Cash|cash|Coins|#10b981|1|1|CAD. With the empty code the line ends in a bare bar.
        for (const auto& m : expected) want.push_back(m + "|1|" + c.currency);
        EXPECT_EQ(listed(app), want) << "presets for '" << c.given << "'";
        // A second apply finds every name and inserts nothing.
        const Json again = app.ok("apply_regional_payment_presets", {{"currency", c.given}});
        EXPECT_EQ(again.size(), want.size()) << c.given;
    }
}

TEST(PaymentPresets, ExistingNamesAreReenabledNotReplaced) {
    TestApp app;  // base methods 1-4, Cash default
    {
        auto db = app.db();
        // The name differs from the preset's Cash only in ASCII case, which the match ignores. XYZ
        // would be lost if the apply replaced the row.
        ASSERT_TRUE(db->exec("UPDATE payment_methods SET name = 'cash', is_active = 0, currency = 'XYZ' WHERE id = 1").ok());
        ASSERT_TRUE(db->exec("INSERT INTO payment_methods (name, is_active) VALUES ('CONTA BANCÁRIA', 0)").ok());
    }
    const Json list = app.ok("apply_regional_payment_presets", {{"currency", "INR"}});
    // Cash (id 1) keeps its mark, colour and currency; the new UPI entry is a second default.
    EXPECT_EQ(list[0]["id"], 1);
    EXPECT_EQ(listed(app)[0], "cash|cash|Coins|#10b981|1|1|XYZ");
    EXPECT_EQ(listed(app)[1], "UPI (GPay / PhonePe)|upi|Smartphone|#8b5cf6|1|1|INR");
    // 4 base methods, the capitalised Conta row and 3 new ones make 8: of the 7 INR presets, Cash,
    // Bank Account, Credit Card and Debit Card were already there.
    EXPECT_EQ(app.scalar("SELECT COUNT(*) FROM payment_methods"), "8");
    // The subquery sorts by id first, because group_concat alone promises no order. The base
    // methods that matched are absent, as they did not take INR.
    EXPECT_EQ(app.scalar("SELECT group_concat(name, ',') FROM (SELECT name FROM payment_methods WHERE currency = 'INR' ORDER BY id)"),
              "UPI (GPay / PhonePe),Paytm Wallet,Net Banking");

    // The accented letter is not folded, so the capitalised name does not match its entry.
    app.ok("apply_regional_payment_presets", {{"currency", "BRL"}});
    // IN compares exactly here, so 2 means that the preset was inserted beside the old row.
    EXPECT_EQ(app.scalar("SELECT COUNT(*) FROM payment_methods WHERE name IN ('Conta Bancária', 'CONTA BANCÁRIA')"), "2");
    EXPECT_EQ(app.scalar("SELECT is_active FROM payment_methods WHERE name = 'CONTA BANCÁRIA'"), "0");
}

}  // namespace
}  // namespace tavrine
