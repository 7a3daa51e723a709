// Regional payment presets: installs the recommended methods of a currency's region. Existing methods of
// the same name (ASCII case folded, as SQLite's LOWER) are only re-enabled; nothing is removed or
// stripped of its default mark. Each statement stands alone and a failed one is skipped.
#include <span>
#include <string>
#include <string_view>

#include "commands/accounts/payment_methods.h"
#include "commands/accounts/register.h"
#include "lib/text_case.h"

namespace tavrine {
namespace {

// One method of a preset table. The views point at string literals, so entries can be constexpr
// and are never freed; apply_entry turns is_default into the 0 or 1 that the column stores.
struct PresetEntry {
    std::string_view name;
    std::string_view type_key;
    std::string_view icon;
    std::string_view color;
    bool is_default;
};

// Entries are applied from top to bottom, so new rows normally get rising ids and
// list_payment_methods shows them in this order behind the defaults. Each table marks exactly one
// entry as default.
constexpr PresetEntry kInr[] = {
    {"Cash", "cash", "Coins", "#10b981", false},
    {"Bank Account", "bank", "Building2", "#3b82f6", false},
    {"UPI (GPay / PhonePe)", "upi", "Smartphone", "#8b5cf6", true},
    {"Credit Card", "credit_card", "CreditCard", "#f43f5e", false},
    {"Debit Card", "debit_card", "CreditCard", "#06b6d4", false},
    {"Paytm Wallet", "wallet", "Wallet", "#0284c7", false},
    {"Net Banking", "bank", "Globe", "#4f46e5", false},
};

constexpr PresetEntry kUsd[] = {
    {"Cash", "cash", "Coins", "#10b981", false},
    {"Checking Account", "bank", "Building2", "#3b82f6", true},
    {"Credit Card", "credit_card", "CreditCard", "#f43f5e", false},
    {"Debit Card", "debit_card", "CreditCard", "#06b6d4", false},
    {"Apple Pay", "wallet", "Smartphone", "#94a3b8", false},
    {"Google Pay", "wallet", "Smartphone", "#4285f4", false},
    {"Venmo", "wallet", "Send", "#008cff", false},
    {"Zelle", "bank", "Zap", "#7414ca", false},
    {"PayPal", "wallet", "Wallet", "#003087", false},
};

constexpr PresetEntry kEur[] = {
    {"Cash", "cash", "Coins", "#10b981", false},
    {"Bank Account (SEPA)", "bank", "Building2", "#3b82f6", true},
    {"Credit Card", "credit_card", "CreditCard", "#f43f5e", false},
    {"Debit Card", "debit_card", "CreditCard", "#06b6d4", false},
    {"Apple Pay", "wallet", "Smartphone", "#94a3b8", false},
    {"Google Pay", "wallet", "Smartphone", "#4285f4", false},
    {"Revolut", "bank", "Wallet", "#0075eb", false},
    {"PayPal", "wallet", "Wallet", "#003087", false},
};

constexpr PresetEntry kGbp[] = {
    {"Cash", "cash", "Coins", "#10b981", false},
    {"Bank Account", "bank", "Building2", "#3b82f6", true},
    {"Credit Card", "credit_card", "CreditCard", "#f43f5e", false},
    {"Debit Card", "debit_card", "CreditCard", "#06b6d4", false},
    {"Apple Pay", "wallet", "Smartphone", "#94a3b8", false},
    {"Google Pay", "wallet", "Smartphone", "#4285f4", false},
    {"Monzo / Revolut", "bank", "Wallet", "#ff3366", false},
};

constexpr PresetEntry kJpy[] = {
    {"現金 (Cash)", "cash", "Coins", "#10b981", true},
    {"銀行振込 (Bank)", "bank", "Building2", "#3b82f6", false},
    {"クレジットカード (Credit Card)", "credit_card", "CreditCard", "#f43f5e", false},
    {"PayPay", "wallet", "Smartphone", "#ff0033", false},
    {"Suica / Pasmo (交通系IC)", "wallet", "CreditCard", "#22c55e", false},
    {"LINE Pay", "wallet", "Smartphone", "#06c755", false},
};

// Only ASCII letters fold when names are compared: a stored "PIX" matches "Pix", but "CARTÃO DE
// CRÉDITO" keeps its capital accented letters, does not match "Cartão de Crédito", and a second
// row is inserted.
constexpr PresetEntry kBrl[] = {
    {"Dinheiro (Cash)", "cash", "Coins", "#10b981", false},
    {"Conta Bancária", "bank", "Building2", "#3b82f6", false},
    {"Pix", "upi", "Zap", "#32bcad", true},
    {"Cartão de Crédito", "credit_card", "CreditCard", "#f43f5e", false},
    {"Cartão de Débito", "debit_card", "CreditCard", "#06b6d4", false},
    {"Boleto", "custom", "FileText", "#f59e0b", false},
};

// For every code without a table of its own. The rows inserted from it still carry the caller's
// code as their currency, not a neutral one.
constexpr PresetEntry kGeneral[] = {
    {"Cash", "cash", "Coins", "#10b981", true},
    {"Bank Account", "bank", "Building2", "#3b82f6", false},
    {"Credit Card", "credit_card", "CreditCard", "#f43f5e", false},
    {"Debit Card", "debit_card", "CreditCard", "#06b6d4", false},
    {"Mobile Payment", "wallet", "Smartphone", "#8b5cf6", false},
    {"Digital Wallet", "wallet", "Wallet", "#06b6d4", false},
};

// Compares exactly, so the code must already be trimmed and in upper case; "inr" would get the
// general table. The spans refer to constexpr arrays at namespace scope and stay valid for the
// whole run.
std::span<const PresetEntry> presets_for(std::string_view code) {
    if (code == "INR") return kInr;
    if (code == "USD") return kUsd;
    if (code == "EUR") return kEur;
    if (code == "GBP") return kGbp;
    if (code == "JPY") return kJpy;
    if (code == "BRL") return kBrl;
    return kGeneral;
}

// Looks the entry up by name alone: type, currency and icon play no part. A match is re-enabled,
// anything else is inserted.
void apply_entry(Db& db, const PresetEntry& entry, const std::string& code) {
    // Stays empty when the lookup itself fails, so a failed SELECT is treated like a missing
    // method and the insert is tried.
    std::optional<std::int64_t> existing;
    if (auto stmt = db.prepare("SELECT id FROM payment_methods WHERE LOWER(name) = LOWER(?1)")) {
        stmt->bind(1, entry.name);
        // Takes the first matching row only; of several methods with the same name one is
        // re-enabled, and without an ORDER BY the query does not say which.
        if (auto row = stmt->step(); row && *row) existing = stmt->int64(0);
    }
    if (existing) {
        (void)db.run("UPDATE payment_methods SET is_active = 1 WHERE id = ?1", *existing);
        // The existing row keeps its own type, currency, icon, color and default mark; the entry's
        // values are used for new rows only.
        return;
    }
    (void)insert_payment_method(db, NewPaymentMethod{entry.name, entry.type_key, std::string_view(code), entry.icon,
                                                      entry.color, entry.is_default ? 1 : 0});
}

// For " usd " the code becomes "USD". After the INR preset, its table finds Cash, Credit Card and
// Debit Card by name and re-enables them with INR still as their currency, while the other six
// entries are inserted with USD. A second run finds all the names and inserts nothing.
Result<std::vector<PaymentMethodItem>> apply_regional_payment_presets(Db& db, const std::string& currency) {
    const std::string code = to_upper(trim_white_space(currency));
    for (const PresetEntry& entry : presets_for(code)) apply_entry(db, entry, code);
    // Answers the whole table, with methods outside the preset and disabled ones too, so the
    // caller can replace its list at once.
    return list_payment_methods(db);
}

}  // namespace

void register_payment_presets(CommandTable& table) {
    table.sync("apply_regional_payment_presets", needs_db, Arg<std::string>{"currency"},
               apply_regional_payment_presets);
}

}  // namespace tavrine
