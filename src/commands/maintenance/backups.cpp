// Backups on demand (into the backups folder or a folder the user names) and the daily one.
#include <sys/stat.h>

#include <optional>
#include <string>
#include <system_error>

#include "lib/text_case.h"
#include "commands/maintenance/backup_files.h"
#include "commands/maintenance/register.h"
#include "db/connection.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;

struct BackupTarget {
    fs::path folder;
    bool regular = true;  // into the backups folder, so pruned afterwards
};

Result<BackupTarget> choose_backup_folder(const AppHandle& app, const std::optional<std::string>& custom) {
    const std::string folder = custom ? std::string(trim_white_space(*custom)) : std::string();
    if (folder.empty()) {
        TAV_ASSIGN(fs::path dir, get_backups_dir(app));
        return BackupTarget{dir, true};
    }
    const fs::path path(folder);
    if (!path.is_absolute()) return Error{"Backup folder must be an absolute path (e.g. /home/you/Backups)"};
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        std::error_code ec;
        fs::create_directories(path, ec);
        if (ec) return Error{"Failed to create destination folder: " + ec.message()};
    }
    return BackupTarget{path, false};
}

// The copy is read through a connection of its own: a large book takes seconds to copy, and the
// commands meanwhile go on. Only the mark is written through the command connection.
Result<fs::path> write_backup(AppState& state, const AppHandle& app, Db& source, const std::optional<std::string>& custom) {
    const clock::TimePoint now = clock::now();
    TAV_ASSIGN(const BackupTarget target, choose_backup_folder(app, custom));
    TAV_ASSIGN(const fs::path data_folder, get_data_folder(app));
    const fs::path destination = target.folder / backup_file_name(kRegularBackupPrefix, now);
    TAV_TRY(snapshot_database(source, destination, data_folder));
    auto db = state.conn();
    TAV_TRY(db->run("UPDATE app_settings SET last_backup_at = ?1 WHERE id = 1", clock::local_timestamp(now)));
    return destination;
}

Result<std::unique_ptr<Db>> open_book_copy_source(const AppHandle& app) {
    TAV_ASSIGN(const std::string db_path, get_db_path(app));
    return open_copy_source(db_path);
}

Result<std::string> backup_from(AppState& state, AppHandle& app, Db& source, const std::optional<std::string>& custom) {
    TAV_ASSIGN(const fs::path written, write_backup(state, app, source, custom));
    const bool regular = !custom || trim_white_space(*custom).empty();
    if (regular) prune_internal_backups(app);
    return written.string();
}

Result<std::string> create_backup(AppState& state, AppHandle& app, const std::optional<std::string>& custom) {
    TAV_ASSIGN(auto source, open_book_copy_source(app));
    return backup_from(state, app, *source, custom);
}

// A mark that begins with today's local date means today's copy exists; anything else (no row, NULL,
// a failed read) means it is due.
bool backed_up_today(Db& db) {
    auto mark = db.query_opt_text("SELECT last_backup_at FROM app_settings WHERE id = 1");
    if (!mark || !*mark) return false;
    return (*mark)->rfind(clock::today(), 0) == 0;
}

Result<std::optional<std::string>> check_and_run_daily_backup(AppState& state, AppHandle& app) {
    TAV_ASSIGN(auto source, open_book_copy_source(app));
    if (backed_up_today(*source)) return std::optional<std::string>();
    TAV_ASSIGN(std::string path, backup_from(state, app, *source, std::nullopt));
    return std::optional<std::string>(std::move(path));
}

Result<std::vector<BackupFileInfo>> get_backups_list(AppHandle& app) { return list_backups(app); }

}  // namespace

void register_backups(CommandTable& table) {
    table.async("create_backup", needs_state_and_app, Arg<std::optional<std::string>>{"customDestFolder"},
                create_backup);
    table.async("get_backups_list", needs_app, get_backups_list);
    table.async("check_and_run_daily_backup", needs_state_and_app, check_and_run_daily_backup);
}

}  // namespace tavrine
