#include "commands/core/pin.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "commands/core/pin_hash.h"
#include "commands/core/register.h"
#include "lib/text_case.h"
#include "db/row_reader.h"
#include "db/seed_defaults.h"
#include "lib/clock.h"
#include "lib/errors.h"

namespace tavrine {

namespace {

// Whole seconds since the Unix epoch; a clock set before the epoch counts as 0.
std::int64_t unix_now() {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(clock::now().time_since_epoch()).count();
    return std::max<std::int64_t>(seconds, 0);
}

bool is_blank(const std::optional<std::string>& hash) { return !hash || trim_white_space(*hash).empty(); }

// The stored hash; nullopt when there is no settings row or no hash in it.
Result<std::optional<std::string>> read_pin_hash(Db& db) {
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT pin_hash FROM app_settings WHERE id = 1"));
    TAV_ASSIGN(bool row, stmt.step());
    if (!row) return std::optional<std::string>{};
    return column_opt_text(stmt, 0);
}

struct PinState {
    std::optional<std::string> hash;
    // Absent when the stored value is no whole number (a damaged row): such a value counts as the longest
    // lock-out from now, never as a lasting failure to read.
    std::optional<std::int64_t> failed_attempts;
    std::optional<std::int64_t> locked_until;
};

// The column as a whole number; NULL counts as 0, any other kind of value as unreadable.
std::optional<std::int64_t> counter_column(const Stmt& stmt, int col) {
    std::optional<std::int64_t> value;
    if (!RowReader(stmt).opt_int64(col, value).status()) return std::nullopt;
    return value.value_or(0);
}

Result<PinState> read_pin_state(Db& db) {
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT pin_hash, failed_pin_attempts, pin_locked_until FROM app_settings WHERE id = 1"));
    TAV_ASSIGN(bool row, stmt.step());
    if (!row) return Error{Db::kNoRows};
    PinState s;
    TAV_ASSIGN(s.hash, column_opt_text(stmt, 0));
    s.failed_attempts = counter_column(stmt, 1);
    s.locked_until = counter_column(stmt, 2);
    return s;
}

// The fewest failures in a row that lock for the longest step of the schedule.
std::int64_t failures_for_longest_lockout() {
    std::int64_t n = PIN_MAX_ATTEMPTS;
    while (pin_lockout_seconds(n) < PIN_LOCKOUT_MAX_SECONDS) ++n;
    return n;
}

// A stored lock-out never lasts longer than the longest step from now: one written under a clock set far
// ahead ends once that step has passed, and an unreadable counter or lock locks for that step (closed, then
// open again) instead of refusing every check for good. True when the state had to be mended.
bool mend_lockout(PinState& state, std::int64_t now) {
    const std::int64_t longest = now + PIN_LOCKOUT_MAX_SECONDS;
    bool mended = false;
    if (!state.failed_attempts) {
        state.failed_attempts = failures_for_longest_lockout();
        state.locked_until = longest;
        mended = true;
    }
    if (!state.locked_until || *state.locked_until > longest) {
        state.locked_until = longest;
        mended = true;
    }
    return mended;
}

Result<std::string> hash_new_pin(std::string_view pin) {
    auto hash = bcrypt_hash(trim_white_space(pin));
    if (!hash) return with_lead("Failed to hash PIN: ", hash.error());
    return hash;
}

Status set_initial_pin(AppState& state, const std::string& pin) {
    if (!is_six_digit_pin(pin)) return Error{"PIN must be exactly 6 digits (0-9)"};
    auto db = state.conn();  // held over the hashing too, so nothing slips in between check and write
    (void)seed_defaults(*db);  // makes sure the row exists; the write below creates it otherwise
    TAV_ASSIGN(std::optional<std::string> stored, read_pin_hash(*db));
    if (!is_blank(stored)) return Error{"A PIN is already configured. Use PIN verification or reset."};
    TAV_ASSIGN(std::string hash, hash_new_pin(pin));
    Status saved = db->run(
        "INSERT INTO app_settings (id, pin_hash) VALUES (1, ?1)\n"
        "         ON CONFLICT(id) DO UPDATE SET pin_hash = excluded.pin_hash, failed_pin_attempts = 0, "
        "pin_locked_until = 0",
        hash);
    if (!saved) return with_lead("Failed to save PIN: ", saved.error());
    return {};
}

Result<PinVerifyResult> verify_pin(AppState& state, const std::string& pin) {
    auto db = state.conn();
    return check_pin_with_lockout(*db, pin);
}

Status change_pin(AppState& state, const ChangePinPayload& payload) {
    // Checked before the lock: a malformed new PIN must never count as a failed attempt.
    if (!is_six_digit_pin(payload.new_pin)) return Error{"New PIN must be exactly 6 digits"};
    auto db = state.conn();
    (void)seed_defaults(*db);
    TAV_ASSIGN(std::optional<std::string> stored, read_pin_hash(*db));
    // Without a stored PIN the current one is not examined (the settings page sets a first PIN this way).
    if (!is_blank(stored)) {
        TAV_ASSIGN(PinVerifyResult check, check_pin_with_lockout(*db, payload.current_pin));
        if (!check.valid) {
            if (check.lockout_seconds > 0)
                return Error{"Too many incorrect attempts. Try again in " + std::to_string(check.lockout_seconds) +
                             " seconds."};
            return Error{"Current PIN is incorrect"};
        }
    }
    TAV_ASSIGN(std::string hash, hash_new_pin(payload.new_pin));
    return db->run(
        "INSERT INTO app_settings (id, pin_hash) VALUES (1, ?1)\n"
        "         ON CONFLICT(id) DO UPDATE SET pin_hash = excluded.pin_hash, failed_pin_attempts = 0, "
        "pin_locked_until = 0",
        hash);
}

}  // namespace

bool is_six_digit_pin(std::string_view text) {
    const std::string_view pin = trim_white_space(text);
    return pin.size() == 6 && std::all_of(pin.begin(), pin.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::int64_t pin_lockout_seconds(std::int64_t failures_in_a_row) {
    if (failures_in_a_row < PIN_MAX_ATTEMPTS) return 0;
    const std::int64_t doublings = std::min<std::int64_t>(failures_in_a_row - PIN_MAX_ATTEMPTS, 10);
    return std::min(PIN_LOCKOUT_BASE_SECONDS << doublings, PIN_LOCKOUT_MAX_SECONDS);
}

Result<PinVerifyResult> check_pin_with_lockout(Db& db, std::string_view entered) {
    auto state = read_pin_state(db);
    if (!state) return with_lead("Failed to read PIN settings: ", state.error());
    if (is_blank(state->hash)) return Error{"No PIN has been configured yet"};

    const std::int64_t now = unix_now();
    if (mend_lockout(*state, now)) {
        Status written = db.run("UPDATE app_settings SET failed_pin_attempts = ?1, pin_locked_until = ?2 WHERE id = 1",
                                *state->failed_attempts, *state->locked_until);
        if (!written) return error_to_text(written.take_error());
    }
    // A lock in force refuses every check, the correct PIN too, without counting it or hashing.
    if (*state->locked_until > now) return PinVerifyResult{false, *state->locked_until - now, 0};

    const bool matches = is_six_digit_pin(entered) && bcrypt_verify(trim_white_space(entered), *state->hash);
    if (matches) {
        Status reset = db.run("UPDATE app_settings SET failed_pin_attempts = 0, pin_locked_until = 0 WHERE id = 1");
        if (!reset) return error_to_text(reset.take_error());
        return PinVerifyResult{true, 0, PIN_MAX_ATTEMPTS};
    }

    // Saturating, so a corrupted huge count still locks for the longest time instead of wrapping; a
    // corrupted negative count starts from none instead of granting extra tries.
    const std::int64_t before = std::max<std::int64_t>(*state->failed_attempts, 0);
    const std::int64_t failures = before == INT64_MAX ? INT64_MAX : before + 1;
    const std::int64_t lock = pin_lockout_seconds(failures);
    const std::int64_t locked_until = lock > 0 ? now + lock : 0;
    Status written = db.run("UPDATE app_settings SET failed_pin_attempts = ?1, pin_locked_until = ?2 WHERE id = 1",
                            failures, locked_until);
    if (!written) return error_to_text(written.take_error());
    return PinVerifyResult{false, lock, std::max<std::int64_t>(PIN_MAX_ATTEMPTS - failures, 0)};
}

void register_pin(CommandTable& table) {
    // Asynchronous: each runs bcrypt at cost 12 while holding the connection lock.
    table.async("set_initial_pin", needs_state, Arg<std::string>{"pin"}, set_initial_pin);
    table.async("verify_pin", needs_state, Arg<std::string>{"pin"}, verify_pin);
    table.async("change_pin", needs_state, Arg<ChangePinPayload>{"payload"}, change_pin);
}

}  // namespace tavrine
