// The update check, the install of the package the check offered, and the restart into it.
// The latest usable check is remembered in memory only: an install takes exactly the package URL that
// check offered, and only when it was a newer version.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <chrono>
#include <mutex>
#include <optional>
#include <system_error>

#include "commands/maintenance/file_ops.h"
#include "commands/maintenance/register.h"
#include "commands/maintenance/update_feed.h"
#include "commands/maintenance/update_install.h"
#include "lib/clock.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;

class LatestOffer {
public:
    void remember(const AppUpdateInfo& info) {
        std::lock_guard lock(mutex_);
        url_ = info.has_update ? std::optional<std::string>(info.download_url) : std::nullopt;
    }
    bool offers(const std::string& url) const {
        std::lock_guard lock(mutex_);
        return url_ && *url_ == url;
    }

private:
    mutable std::mutex mutex_;
    std::optional<std::string> url_;
};

LatestOffer& latest_offer() {
    static LatestOffer offer;
    return offer;
}

Result<AppUpdateInfo> check_app_update() {
    auto body = run_curl("8", kFeedDownloadCap, UPDATE_FEED_URL);
    if (!body) return unusable_feed();
    AppUpdateInfo info = read_update_feed(*body);
    if (info.install_mode == "in_app") latest_offer().remember(info);
    return info;
}

std::int64_t unix_seconds_now() {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(clock::now().time_since_epoch()).count();
    return seconds < 0 ? 0 : seconds;
}

// Removes the staging folder when the install ends, whatever the outcome.
struct StagingFolder {
    fs::path path;
    ~StagingFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

Result<std::string> install_app_update(AppHandle& app, const std::optional<std::string>& download_url) {
    if (!download_url) return Error{"No update package URL provided"};
    const std::string& url = *download_url;
    if (!is_trusted_update_url(url))
        return Error{"Untrusted update source. Update binaries must originate from the verified official repository."};
    const std::string file_name = url.substr(url.rfind('/') + 1);
    if (file_name.size() < 7 || file_name.compare(file_name.size() - 7, 7, ".tar.gz") != 0)
        return Error{"Update URL does not point to a .tar.gz package"};
    if (!latest_offer().offers(url))
        return Error{"This package is not a newer version offered by the latest update check. Check for updates "
                     "again."};

    const auto home = app.home_dir();
    if (!home || home->empty()) return Error{"Could not find HOME directory"};
    const fs::path cache = *home / ".cache" / "tavrine";
    std::error_code ec;
    fs::create_directories(cache, ec);
    if (ec) return Error{"Failed to create cache directory: " + ec.message()};

    const fs::path staging =
        cache / ("update-" + std::to_string(::getpid()) + "-" + std::to_string(unix_seconds_now()));
    if (::mkdir(staging.c_str(), 0700) != 0) return Error{"Failed to create staging directory: " + system_error_text(errno)};
    StagingFolder remove_at_end{staging};
    ::chmod(staging.c_str(), 0700);

    const InstallPaths paths{staging, *home / ".local" / "bin", *home / ".local" / "bin" / "tavrine"};
    auto result = install_update_worker(url, file_name, paths);
    if (result) app.note_installed_update(paths.target);
    return result;
}

// The desktop layer ends this process on its main loop and starts the installed update, if any.
Status restart_application(AppHandle& app) {
    app.restart();
    return {};
}

}  // namespace

void register_self_update(CommandTable& table) {
    table.async("check_app_update", needs_nothing, check_app_update);
    table.async("install_app_update", needs_app, Arg<std::optional<std::string>>{"downloadUrl"}, install_app_update);
    table.sync("restart_application", needs_app, restart_application);
}

}  // namespace tavrine
