#pragma once
// The pure parts of the self-update: the compiled-in release locations, which URLs may be downloaded,
// the version rule, reading the version feed and the published checksum list.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/record.h"

namespace tavrine {

inline constexpr const char* CURRENT_APP_VERSION = "0.1.9";
// The release repository's web address and its raw-file address.
inline constexpr const char* TRUSTED_UPDATE_URL_PREFIXES[2] = {
    "https://code.tavrine.app/tavrine/desktop/",
    "https://raw.code.tavrine.app/tavrine/desktop/",
};
inline constexpr const char* kRawFilePrefix = TRUSTED_UPDATE_URL_PREFIXES[1];
inline const std::string UPDATE_FEED_URL = std::string(kRawFilePrefix) + "main/version.json";

struct AppUpdateInfo {
    bool has_update = false;
    std::string current_version = CURRENT_APP_VERSION;
    std::string latest_version = CURRENT_APP_VERSION;
    std::string release_notes;
    std::string published_at;
    std::string download_url;
    std::string install_mode = "none";
};

template <>
struct RecordFields<AppUpdateInfo> {
    static constexpr auto fields = std::make_tuple(
        field("has_update", &AppUpdateInfo::has_update), field("current_version", &AppUpdateInfo::current_version),
        field("latest_version", &AppUpdateInfo::latest_version), field("release_notes", &AppUpdateInfo::release_notes),
        field("published_at", &AppUpdateInfo::published_at), field("download_url", &AppUpdateInfo::download_url),
        field("install_mode", &AppUpdateInfo::install_mode));
};

// https, the host and the start of the path of one trusted prefix, and none of the characters that
// let a URL mean something other than it reads ("..", "%", "\", "@", "?", "#", blanks, controls).
bool is_trusted_update_url(std::string_view url);

// Leading "v"s dropped, dot-separated unsigned numbers compared position by position (missing = 0);
// parts that are not numbers are skipped.
bool is_version_greater(std::string_view latest, std::string_view current);

// The check's answer for a feed body; the unusable-feed answer when it is not JSON, lacks a string
// "version" or names an untrusted package.
AppUpdateInfo read_update_feed(std::string_view body);
AppUpdateInfo unusable_feed();

// The digest listed for `file_name` (first matching line), lower-cased; none when no line matches.
std::optional<std::string> find_published_digest(std::string_view sums, std::string_view file_name);

std::string sha256_hex(std::string_view bytes);

}  // namespace tavrine
