#include "commands/maintenance/update_install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <optional>

#include "lib/child_process.h"
#include "commands/maintenance/file_ops.h"
#include "commands/maintenance/update_feed.h"

namespace tavrine {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kListingCap = 16u << 20;
const char* const kExtractFailed = "Failed to extract update archive";
const char* const kStreamTooLarge = "Update package unpacks to more than 200 MB. Update aborted for safety.";
const char* const kMembersTooLarge = "Update package holds more than 200 MB of files. Update aborted for safety.";

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool is_unsafe_name(std::string_view name) {
    if (name.empty() || name.front() == '/') return true;
    while (true) {
        const std::size_t slash = name.find('/');
        if (name.substr(0, slash) == "..") return true;
        if (slash == std::string_view::npos) return false;
        name.remove_prefix(slash + 1);
    }
}

// The size column of a verbose listing line ("-rw-r--r-- 0/0  1234 2024-01-01 00:00 name"): the third
// field, as LC_ALL=C and --numeric-owner print it. A field that is not a number counts as past any cap.
std::uint64_t listed_size(std::string_view line) {
    for (int field = 0; field < 2; ++field) {
        const std::size_t start = line.find_first_not_of(' ');
        if (start == std::string_view::npos) return UINT64_MAX;
        line.remove_prefix(start);
        line.remove_prefix(std::min(line.find(' '), line.size()));
    }
    line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
    std::uint64_t size = 0;
    const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), size);
    if (ec != std::errc{} || end == line.data()) return UINT64_MAX;
    return size;
}

// The package with its gzip layer undone by gzip itself, which is what tar -z runs: a stream of more
// than kUnpackCap bytes ends it, so nothing past the cap is held or written.
Result<std::string> unpacked_archive(const fs::path& package) {
    ChildOptions options;
    options.capture_stdout = true;
    options.output_cap = kUnpackCap;
    auto run = run_child({"gzip", "-dc", "--", package.string()}, options);
    if (!run) return Error{"Failed to extract update package: " + run.error()};
    if (run->output_too_large) return Error{kStreamTooLarge};
    if (run->exit_status != 0) return Error{kExtractFailed};
    return std::move(run->stdout_bytes);
}

// tar with the archive, the listing switches and nothing else; the listing or tar's failure.
Result<std::string> list_archive(const fs::path& package, const char* switches) {
    ChildOptions options;
    options.capture_stdout = true;
    options.output_cap = kListingCap;
    options.env_overrides = {"LC_ALL=C"};  // a fixed listing format and unescaped-ASCII names
    auto run = run_child({"tar", "--numeric-owner", switches, package.string()}, options);
    if (!run) return Error{"Failed to extract update package: " + run.error()};
    if (run->exit_status != 0 || run->output_too_large) return Error{kExtractFailed};
    return std::move(run->stdout_bytes);
}

bool is_regular_file_here(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_folder_here(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "tavrine" at the top of the staging folder, else one folder down (first in directory order).
// Nothing is followed through a link, so what is found lies inside the staging folder.
std::optional<fs::path> find_new_executable(const fs::path& staging) {
    if (is_regular_file_here(staging / "tavrine")) return staging / "tavrine";
    std::error_code ec;
    for (fs::directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path candidate = it->path() / "tavrine";
        if (is_folder_here(it->path()) && is_regular_file_here(candidate)) return candidate;
    }
    return std::nullopt;
}

Status put_in_place(const fs::path& executable, const InstallPaths& paths) {
    std::error_code ec;
    fs::create_directories(paths.bin_folder, ec);
    if (ec) return Error{"Failed to ensure ~/.local/bin exists: " + ec.message()};

    const fs::path staged = paths.bin_folder / "tavrine.new";
    const int from = ::open(executable.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (from < 0) return Error{"Failed to stage binary: " + system_error_text(errno)};
    const Status copied = copy_fd_to_new_file(from, staged, 0700);
    ::close(from);
    if (!copied) return Error{"Failed to stage binary: " + copied.error()};
    if (::chmod(staged.c_str(), 0755) != 0) return Error{"Failed to mark binary executable: " + system_error_text(errno)};
    if (::rename(staged.c_str(), paths.target.c_str()) != 0)
        return Error{"Failed to replace tavrine executable: " + system_error_text(errno)};
    sync_folder(paths.bin_folder);
    return {};
}

}  // namespace

Result<std::string> run_curl(std::string_view max_time, std::size_t max_bytes, const std::string& url) {
    ChildOptions options;
    options.capture_stdout = true;
    options.output_cap = max_bytes;
    auto run = run_child({"curl", "-fsSL", "--proto", "=https", "--tlsv1.2", "--connect-timeout", "10", "--max-time",
                          std::string(max_time), "--max-filesize", std::to_string(max_bytes), url},
                         options);
    if (!run) return Error{"Failed to run curl: " + run.error()};
    if (run->exit_status != 0 || run->output_too_large)
        return Error{"Download failed. Please check your internet connection."};
    return std::move(run->stdout_bytes);
}

Status check_archive_members(std::string_view verbose_listing, std::string_view name_listing, std::uint64_t size_cap) {
    const auto entries = lines_of(verbose_listing);
    const auto names = lines_of(name_listing);
    if (entries.size() != names.size() || names.empty())
        return Error{"Update package could not be listed. Update aborted for safety."};
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const char type = entries[i].empty() ? '?' : entries[i].front();
        if ((type != '-' && type != 'd') || is_unsafe_name(names[i]))
            return Error{"Update package holds an unsafe entry (" + std::string(names[i]) +
                         "). Update aborted for safety."};
        // A sparse member is listed at the size it unpacks to, larger than what the archive stores.
        const std::uint64_t size = listed_size(entries[i]);
        if (size > size_cap - total) return Error{kMembersTooLarge};
        total += size;
    }
    return {};
}

Result<std::string> install_update_worker(const std::string& url, const std::string& file_name,
                                          const InstallPaths& paths) {
    TAV_ASSIGN(const std::string package, run_curl("300", kPackageDownloadCap, url));

    const std::string sums_url = url.substr(0, url.rfind('/') + 1) + "SHA256SUMS";
    auto sums = run_curl("20", kFeedDownloadCap, sums_url);
    if (!sums) return Error{"Could not download SHA256SUMS to verify the update. Update aborted for safety."};

    const auto digest = find_published_digest(*sums, file_name);
    if (!digest) return Error{"No checksum published for " + file_name + ". Update aborted for safety."};
    if (sha256_hex(package) != *digest)
        return Error{"Update package failed checksum verification (file corrupted or tampered). Update aborted."};

    const fs::path package_path = paths.staging / "package.tar.gz";
    if (auto s = write_new_file(package_path, package, 0600); !s)
        return Error{"Failed to save update package: " + s.error()};

    // The archive is unpacked in two bounded layers: its gzip stream to at most kUnpackCap bytes, and the
    // members of that archive, whose listed sizes must add up to no more. Every member is looked at
    // before anything is unpacked.
    const fs::path archive_path = paths.staging / "package.tar";
    {
        TAV_ASSIGN(const std::string archive, unpacked_archive(package_path));
        if (auto s = write_new_file(archive_path, archive, 0600); !s)
            return Error{"Failed to extract update package: " + s.error()};
    }
    TAV_ASSIGN(const std::string verbose, list_archive(archive_path, "-tvf"));
    TAV_ASSIGN(const std::string names, list_archive(archive_path, "-tf"));
    TAV_TRY(check_archive_members(verbose, names, kUnpackCap));

    auto extract = run_child({"tar", "--no-same-owner", "-xf", archive_path.string(), "-C", paths.staging.string()},
                             ChildOptions{});
    if (!extract) return Error{"Failed to extract update package: " + extract.error()};
    if (extract->exit_status != 0) return Error{kExtractFailed};

    const auto executable = find_new_executable(paths.staging);
    if (!executable) return Error{"Extracted package is missing 'tavrine' executable"};
    TAV_TRY(put_in_place(*executable, paths));
    return std::string("Update installed successfully!");
}

}  // namespace tavrine
