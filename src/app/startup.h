#pragma once
// The start-up hook: open the database, or fall back to an empty in-memory placeholder and keep the
// error text for get_startup_status.
#include <cstdio>
#include <memory>

#include "db/app_state.h"
#include "lib/app_handle.h"

namespace tavrine {

// Writes the one "[tavrine] database startup failed: " line to `err` on a degraded start.
// Fails only when even the placeholder cannot be opened.
Result<std::unique_ptr<AppState>> open_app_state(const AppHandle& app, std::FILE* err);

// Writes the unfiltered transaction list ahead, for the page's first ask (a failure only means the page's
// own read runs), through a page cache of SQLite's own size; the connection keeps its own size afterwards.
void read_ahead_transaction_list(AppState& state);

}  // namespace tavrine
