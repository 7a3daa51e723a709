// Writes an exported CSV text into the user's Downloads folder (else the home folder) under a name that
// never replaces anything: the file is created exclusively, relative to the opened folder, and a clash
// (a file, a folder or a link planted meanwhile) moves on to "name (1).csv", "name (2).csv", ...
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "commands/accounts/register.h"
#include "db/connection.h"
#include "lib/file_descriptor.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxNameBytes = 200;

std::string quoted(const fs::path& path) { return quoted_path(path.string()); }

// Length of the UTF-8 character at `i` (1 for a stray byte), so that each character becomes one "_".
std::size_t char_length(std::string_view s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
    if (i + n > s.size()) return 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

bool is_safe_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

// Only [A-Za-z0-9._-] survive and no leading dot, so the name has no separator, is never "." or "..",
// and cannot leave the folder or hide itself.
Result<std::string> sanitise_file_name(std::string_view given) {
    std::string name;
    for (std::size_t i = 0; i < given.size();) {
        const std::size_t n = char_length(given, i);
        name += (n == 1 && is_safe_char(given[i])) ? given[i] : '_';
        i += n;
    }
    name.erase(0, name.find_first_not_of('.'));
    if (name.empty() || name.size() > kMaxNameBytes) return Error{"Invalid export file name"};
    return name;
}

Result<fs::path> export_folder(const AppHandle& app) {
    if (auto downloads = app.download_dir()) return *downloads;
    if (auto home = app.home_dir()) return *home;
    return Error{"Could not find a folder to save into: unknown path"};
}

// The n-th candidate: the name itself, then "stem (n)ext".
std::string candidate_name(const std::string& name, std::uint64_t n) {
    if (n == 0) return name;
    const auto dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    return stem + " (" + std::to_string(n) + ")" + ext;
}

Result<std::string> save_export_file(AppHandle& app, const std::string& file_name, const std::string& contents) {
    TAV_ASSIGN(const std::string name, sanitise_file_name(file_name));
    TAV_ASSIGN(const fs::path folder, export_folder(app));

    std::error_code ec;
    fs::create_directories(folder, ec);  // mode 0777 less the process's umask
    if (ec) return Error{"Failed to create " + quoted(folder) + ": " + ec.message()};

    UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) return Error{"Failed to create " + quoted(folder) + ": " + system_error_text(errno)};

    // O_EXCL refuses any existing entry, a dangling link included, so nothing is followed or overwritten.
    std::string chosen;
    int fd = -1;
    for (std::uint64_t n = 0;; ++n) {
        chosen = candidate_name(name, n);
        fd = ::openat(dir.get(), chosen.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) break;
    }
    const fs::path path = folder / chosen;
    if (fd < 0) return Error{"Failed to save " + quoted(path) + ": " + system_error_text(errno)};

    UniqueFd file(fd);
    Status written = write_all(file.get(), contents);
    if (written && file.close() != 0) written = Error{system_error_text(errno)};
    if (!written) {
        // The file is ours (created just now); leave no truncated export behind.
        ::unlinkat(dir.get(), chosen.c_str(), 0);
        return Error{"Failed to save " + quoted(path) + ": " + written.error()};
    }
    // The writer turns bytes that are not UTF-8 into U+FFFD when the answer is serialised.
    return path.string();
}

}  // namespace

void register_export_file(CommandTable& table) {
    table.async("save_export_file", needs_app, Arg<std::string>{"fileName"}, Arg<std::string>{"contents"},
                save_export_file);
}

}  // namespace tavrine
