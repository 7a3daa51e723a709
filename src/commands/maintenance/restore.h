#pragma once
// Putting a backup in place of the live database while the program keeps running.
#include <functional>
#include <memory>
#include <string>

#include "db/app_state.h"
#include "lib/app_handle.h"

namespace tavrine {

// The two steps of a restore that can fail after the live connection is closed. The command uses the
// real ones; tests pass failing ones to reach the recovery.
struct RestoreSteps {
    std::function<Status(const std::string& staged, const std::string& db_path)> move_into_place;
    std::function<Result<std::unique_ptr<Db>>(const std::string& db_path)> open_database;
    static RestoreSteps real();
};

Status restore_backup(AppState& state, const AppHandle& app, const std::string& backup_file_path,
                      const RestoreSteps& steps);

}  // namespace tavrine
