#pragma once
// Downloading, checking, unpacking and putting in place an update package. Nothing here looks at
// versions or the database; self_update.cpp decides what may be installed.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.h"

namespace tavrine {

inline constexpr std::size_t kFeedDownloadCap = 1u << 20;        // the feed and the checksum list
inline constexpr std::size_t kPackageDownloadCap = 256u << 20;  // the package
// What a package may unpack to, held twice: the archive its gzip layer opens to, and the sizes its
// members list, added up. A release is a few MB; a small download can expand to gigabytes.
inline constexpr std::size_t kUnpackCap = 200u << 20;

// curl with the fixed safe arguments, then "--max-time" `max_time`, the size cap and the URL.
// Errors: "Failed to run curl: ..." or "Download failed. Please check your internet connection.".
Result<std::string> run_curl(std::string_view max_time, std::size_t max_bytes, const std::string& url);

// Refuses an archive listing that holds anything but plain files and folders, or a member whose name is
// absolute or has a ".." part (the error names the first such member), or members whose listed sizes
// add up to more than `size_cap`.
Status check_archive_members(std::string_view verbose_listing, std::string_view name_listing, std::uint64_t size_cap);

struct InstallPaths {
    std::filesystem::path staging;     // fresh, owner-only, removed by the caller
    std::filesystem::path bin_folder;  // ~/.local/bin
    std::filesystem::path target;      // ~/.local/bin/tavrine
};

// Download, digest check, unpacking and replacement; answers "Update installed successfully!".
Result<std::string> install_update_worker(const std::string& url, const std::string& file_name,
                                          const InstallPaths& paths);

}  // namespace tavrine
