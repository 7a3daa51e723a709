#include "app/startup.h"

#include "commands/maintenance/staging_files.h"
#include "db/connection.h"

namespace tavrine {

Result<std::unique_ptr<AppState>> open_app_state(const AppHandle& app, std::FILE* err) {
    auto path = get_db_path(app);
    if (path) remove_leftovers_at_start(*path);  // what killed backups and restores left behind
    auto db = path ? init_database(*path) : Result<std::unique_ptr<Db>>(path.take_error());
    if (db) return std::make_unique<AppState>(std::nullopt, std::move(db).value());

    const std::string reason = db.error();
    std::fprintf(err, "[tavrine] database startup failed: %s\n", reason.c_str());
    std::fflush(err);
    auto placeholder = Db::open(":memory:");
    if (!placeholder) return Error{"Failed to open placeholder database: " + placeholder.error()};
    return std::make_unique<AppState>(reason, std::move(placeholder).value());
}

}  // namespace tavrine
