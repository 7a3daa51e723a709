/*
 * Describes the settings record and lists its members for JSON in both directions.
 */
#pragma once
// The settings row as the pages see it. The PIN hash never leaves the back end: only `has_pin` does.
#include <cstdint>
#include <optional>
#include <string>

#include "lib/errors.h"
#include "models/record.h"

namespace tavrine {

// The defaults serve only a record built in code: read_json reports a missing non-optional key,
// such as theme, as an error instead of keeping "dark".
struct AppSettings {
    std::int64_t id = 1;
    std::string base_currency{kFallbackBaseCurrency};
    bool has_pin = false;
    std::string theme = "dark";
    std::optional<std::string> last_backup_at;
    std::optional<std::string> last_networth_snapshot_at;
    bool notify_os = true;
    std::int64_t notify_advance_days = 1;
    std::optional<std::string> last_notification_check_at;
};

template <>
struct RecordFields<AppSettings> {
    // A member added here is written out with the rest of the record, so the list must hold
    // nothing that has to stay in the back end.
    static constexpr auto fields = std::make_tuple(
        field("id", &AppSettings::id), field("base_currency", &AppSettings::base_currency),
        field("has_pin", &AppSettings::has_pin), field("theme", &AppSettings::theme),
        field("last_backup_at", &AppSettings::last_backup_at),
        field("last_networth_snapshot_at", &AppSettings::last_networth_snapshot_at),
        field("notify_os", &AppSettings::notify_os), field("notify_advance_days", &AppSettings::notify_advance_days),
        field("last_notification_check_at", &AppSettings::last_notification_check_at));
};

}  // namespace tavrine
