#pragma once
// The settings record, also read by other areas after their own writes to the settings row.
#include "db/database.h"
#include "lib/result.h"
#include "models/settings.h"

namespace tavrine {

// Runs on the caller's locked connection; a settings row that cannot be read gives the default record.
Result<AppSettings> get_app_settings(Db& db);

}  // namespace tavrine
