#include "commands/core/settings.h"

#include <algorithm>

#include "commands/core/register.h"
#include "lib/text_case.h"
#include "db/row_reader.h"
#include "db/seed_defaults.h"

namespace tavrine {

namespace {

constexpr const char* kSelectSettings =
    "SELECT id, base_currency, pin_hash, theme, last_backup_at, last_networth_snapshot_at, notify_os, "
    "notify_advance_days, last_notification_check_at FROM app_settings WHERE id = 1";

bool hash_present(const std::optional<std::string>& hash) {
    return hash.has_value() && !trim_white_space(*hash).empty();
}

// Whether a PIN is stored, read on its own. Used when the full row could not be read: reporting
// "no PIN" then would let the pages skip the lock screen although a hash is stored, so anything
// short of a clean read (a missing row, NULL or blank) counts as a PIN being set.
bool pin_stored_or_unknown(Db& db) {
    auto stmt = db.prepare("SELECT pin_hash FROM app_settings WHERE id = 1");
    if (!stmt) return true;
    auto row = stmt->step();
    if (!row) return true;
    if (!*row) return false;
    auto hash = column_opt_text(*stmt, 0);
    return !hash || hash_present(*hash);
}

// Maps the first row; an error means one of the columns that must read cleanly did not.
Result<AppSettings> map_settings_row(const Stmt& row) {
    AppSettings s;
    TAV_ASSIGN(s.id, column_int64(row, 0));
    TAV_ASSIGN(s.base_currency, column_text(row, 1));
    TAV_ASSIGN(std::optional<std::string> pin_hash, column_opt_text(row, 2));
    TAV_ASSIGN(std::optional<std::string> theme, column_opt_text(row, 3));
    TAV_ASSIGN(s.last_backup_at, column_opt_text(row, 4));
    TAV_ASSIGN(s.last_networth_snapshot_at, column_opt_text(row, 5));
    TAV_ASSIGN(s.last_notification_check_at, column_opt_text(row, 8));
    s.has_pin = hash_present(pin_hash);
    s.theme = theme.value_or("dark");
    // The two notification fields fall back to their own defaults without spoiling the record.
    auto notify_os = column_int64(row, 6);
    s.notify_os = notify_os ? *notify_os == 1 : true;
    auto advance_days = column_int64(row, 7);
    s.notify_advance_days = advance_days ? *advance_days : 1;
    return s;
}

}  // namespace

Result<AppSettings> get_app_settings(Db& db) {
    TAV_ASSIGN(Stmt stmt, db.prepare(kSelectSettings));
    auto row = stmt.step();
    if (row && *row) {
        auto settings = map_settings_row(stmt);
        if (settings) return settings;
    }
    // No row, or a row that does not read: the default record, which is no error.
    AppSettings defaults;
    defaults.has_pin = pin_stored_or_unknown(db);
    return defaults;
}

Status set_app_theme(Db& db, const std::string& theme) {
    const std::string name = to_lower(trim_white_space(theme));
    if (name != "dark" && name != "light") return Error{"Theme must be 'dark' or 'light'"};
    (void)seed_defaults(db);  // re-creates a missing row and empty default lists; best effort
    return db.run("INSERT INTO app_settings (id, theme) VALUES (1, ?1) "
                  "ON CONFLICT(id) DO UPDATE SET theme = excluded.theme",
                  name);
}

Status set_base_currency(Db& db, const std::string& new_currency) {
    const std::string code = to_upper(trim_white_space(new_currency));
    // Three or four letters A-Z once upper-cased, as the settings dialog says; "XY1" or "AB" is no code.
    const bool letters = std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    if (code.size() < 3 || code.size() > 4 || !letters) return Error{"Currency code must be 3-4 letters (e.g. INR, USD, EUR)"};
    (void)seed_defaults(db);
    return db.run("INSERT INTO app_settings (id, base_currency) VALUES (1, ?1) "
                  "ON CONFLICT(id) DO UPDATE SET base_currency = excluded.base_currency",
                  code);
}

void register_settings(CommandTable& table) {
    table.sync("get_app_settings", needs_db, get_app_settings);
    table.sync("set_app_theme", needs_db, Arg<std::string>{"theme"}, set_app_theme);
    table.sync("set_base_currency", needs_db, Arg<std::string>{"newCurrency"}, set_base_currency);
}

}  // namespace tavrine
