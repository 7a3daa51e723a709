#pragma once
// Putting a backup in place of the live database while the program keeps running.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "db/app_state.h"
#include "lib/app_handle.h"

namespace tavrine {

// The two steps of a restore that can fail once the safety copy exists, and the free-space figure it
// checks before copying. The command uses the real ones; tests pass failing ones to reach the
// recovery, and a figure of their own so that no test has to fill a disk.
struct RestoreSteps {
    // Writes the database file at `from` into the open book, whole or not at all (the staged copy, or
    // the safety copy when a restore is undone).
    std::function<Status(Db& book, const std::string& from)> write_into_book;
    std::function<Result<std::unique_ptr<Db>>(const std::string& db_path)> open_database;
    // The bytes free beside the database; nothing when the file system cannot say.
    std::function<std::optional<std::uint64_t>(const std::filesystem::path& folder)> free_space = real_free_space;
    static RestoreSteps real();
    static Status real_write_into_book(Db& book, const std::string& from);
    static std::optional<std::uint64_t> real_free_space(const std::filesystem::path& folder);
};

Status restore_backup(AppState& state, const AppHandle& app, const std::string& backup_file_path,
                      const RestoreSteps& steps);

}  // namespace tavrine
