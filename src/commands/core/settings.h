#pragma once
// The settings record, also read by other areas after their own writes to the settings row.
#include "db/app_state.h"
#include "lib/result.h"
#include "models/settings.h"

namespace tavrine {

// Takes the connection lock itself: a caller must release its own hold first (the lock is not re-entrant).
Result<AppSettings> get_app_settings(AppState& state);

}  // namespace tavrine
